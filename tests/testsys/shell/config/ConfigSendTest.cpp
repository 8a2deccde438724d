// The binary-input and binary-output settings sent through the real link to the emulated test
// set, byte for byte, and what the test set makes of them.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "platform/EventLoop.h"
#include "platform/MessageService.h"
#include "tests/emulators/testset/TestSetEmulator.h"
#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/shell/link/DataModuleCom.h"
#include "testsys/shell/service/AnalogInputs.h"
#include "testsys/shell/settings/Settings.h"

namespace {

class ConfigSend : public ::testing::Test {
protected:
    void SetUp() override {
        // As the program has them after start-up: port 1 at 115200 baud, default relay delays.
        Settings = DefaultSettings();
        SetDefaultCalibration(Calibration);
        AnalogInputConfig = {};
        AnalogInputCount = 6;
        path = emulator.OpenPty();
        link = std::make_unique<TDataModuleCom>(&loop);
        link->PortDevice = [this](int) { return path; };
    }
    void TearDown() override {
        link.reset();
        Calibration = {};
        Settings = {};
        AnalogInputCount = 6;
    }

    /// The test set answers, and the program's session has begun (its configuration asked).
    bool Connect() {
        return loop.AdvanceUntil([&] { return link->Connected && link->ConfigurationReceived; },
                                 5000);
    }
    /// Everything sent so far has reached the emulator.
    void Settle() { loop.Advance(20); }
    Bytes ReceivedFrom(size_t mark) const {
        const Bytes& all = emulator.Received();
        return Bytes(all.begin() + static_cast<std::ptrdiff_t>(std::min(mark, all.size())),
                     all.end());
    }

    /// Inputs 1 and 8 stop the device, 4 starts it; output 2 timed (T 0.1 s, P 0.05 s), outputs
    /// 1 and 3 driven by binary input 2 (output 3 starts closed), output 7 by analog input 3.
    static TConfigGeneral Example() {
        TConfigGeneral c;
        for (int i : {0, 7}) c.BinaryIn[i] = {.Enabled = true, .Action = InputActionStopDevice};
        c.BinaryIn[3] = {.Enabled = true, .Action = InputActionStartDevice};
        c.BinaryIn[5] = {.Enabled = true, .Action = InputActionStopRegime};
        c.BinaryOut[1] = {.Enabled = true, .Mode = OutputModeTime, .Value = 0.1, .Pulse = 0.05};
        c.BinaryOut[0] = {.Enabled = true, .Mode = OutputModeBinaryInput, .Value = 1};
        c.BinaryOut[2] = {.Enabled = true, .State = 1, .Mode = OutputModeBinaryInput, .Value = 1};
        c.BinaryOut[6] = {.Enabled = true, .Mode = OutputModeAnalogInput, .Value = 2};
        return c;
    }

    VirtualEventLoop loop;
    ScriptedMessages messages;
    testset::Emulator emulator{&loop};
    std::string path;
    std::unique_ptr<TDataModuleCom> link;
};

}  // namespace

TEST_F(ConfigSend, InputsThenOutputsReachTheTestSet) {
    ASSERT_TRUE(Connect());
    const size_t mark = emulator.Received().size();
    emulator.ClearLog();
    TConfigGeneral c = Example();
    EXPECT_TRUE(c.SendBinaryInputConfig());
    EXPECT_TRUE(c.SendBinaryOutputConfig());
    Settle();

    Bytes want = {0x23, 0x81, 0x81, 0x24, 0x08, 0x08,  // inputs
                  0x03, 0x04, 0x21};                   // outputs: start mask (output 3)
    const Bytes table = {0x00, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    want.insert(want.end(), table.begin(), table.end());
    want.insert(want.end(), table.begin(), table.end());
    want.insert(want.end(), {0x22, 0x02, 0x02});
    for (int32_t steps : {0, 944, 0, 0, 0, 0, 0, 0, 0, 1430, 0, 0, 0, 0, 0, 0})
        for (int k = 0; k < 4; ++k) want.push_back(static_cast<uint8_t>(steps >> (8 * k)));
    ASSERT_EQ(want.size(), 6 + kBinaryOutputConfigSize);
    // Then per analog input the outputs it starts: output 7 on input 3 with the mode byte of
    // the (zero) binary-output condition, 1, and two thresholds of 0 (0x8000, low byte first).
    for (int a = 0; a < 6; ++a) {
        want.push_back(static_cast<uint8_t>(0x37 + 0x10 * a));
        for (int o = 0; o < 8; ++o) {
            if (a == 2 && o == 6)
                want.insert(want.end(), {0x01, 0x00, 0x80, 0x00, 0x80});
            else
                want.insert(want.end(), 5, 0x00);
        }
    }
    // Then the two state requests whose answer shows whether the test set took them.
    want.insert(want.end(), {CmdStateRequest, CmdStateRequest});
    EXPECT_EQ(ReceivedFrom(mark), want);
    EXPECT_EQ(emulator.Codes(), (std::vector<uint8_t>{0x23, 0x24, 0x03, 0x37, 0x47, 0x57, 0x67,
                                                      0x77, 0x87, 0xF2, 0xF2}));

    // What the test set understood.
    EXPECT_EQ(emulator.StopMask(), 0x81);
    EXPECT_EQ(emulator.StartMask(), 0x08);
    const testset::BinaryOutputConfig& cfg = emulator.OutputConfig();
    EXPECT_EQ(cfg.StartMask, 0x04);
    EXPECT_EQ(cfg.Table, (std::array<uint8_t, 8>{0, 0x05, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(cfg.TimeMask, 0x02);
    EXPECT_EQ(cfg.PulseMask, 0x02);
    EXPECT_EQ(cfg.SwitchTicks[1], 944);
    EXPECT_EQ(cfg.PulseEndTicks[1], 1430);
    EXPECT_EQ(emulator.BinaryOutputs(), 0x04);  // idle: the outputs take their start states
    EXPECT_EQ(messages.Count(), 0u);
}

TEST_F(ConfigSend, CalibratedDelaysAndAnalogInputCount) {
    ASSERT_TRUE(Connect());
    TConfigGeneral c = Example();
    Calibration.TimeTripOut[1] = 10.0;
    Calibration.TimeReturnOut[1] = 20.0;
    AnalogInputCount = 2;
    const size_t mark = emulator.Received().size();
    emulator.ClearLog();
    EXPECT_TRUE(c.SendBinaryOutputConfig());
    Settle();
    EXPECT_EQ(emulator.Codes(), (std::vector<uint8_t>{0x03, 0x37, 0x47, 0xF2, 0xF2}));
    EXPECT_EQ(ReceivedFrom(mark).size(), kBinaryOutputConfigSize + 2 * 41 + 2);
    EXPECT_EQ(emulator.OutputConfig().SwitchTicks[1], 893);     // Round((0.1 - 0.010) / step)
    EXPECT_EQ(emulator.OutputConfig().PulseEndTicks[1], 1289);  // Round((0.15 - 0.020) / step)

    AnalogInputCount = 0;
    emulator.ClearLog();
    EXPECT_TRUE(c.SendBinaryOutputConfig());
    Settle();
    EXPECT_EQ(emulator.Codes(), (std::vector<uint8_t>{0x03, 0xF2, 0xF2}));
}

TEST_F(ConfigSend, NothingIsSentWhileTheLinkIsDown) {
    TConfigGeneral c = Example();
    c.BinaryOut[1].RunState = 2;
    loop.Advance(50);
    ASSERT_FALSE(link->Connected);
    const size_t mark = emulator.Received().size();
    EXPECT_TRUE(c.SendBinaryInputConfig());
    EXPECT_TRUE(c.SendBinaryOutputConfig(true));
    Settle();
    EXPECT_TRUE(ReceivedFrom(mark).empty());
    EXPECT_EQ(c.BinaryOut[1].RunState, 2);  // nothing happened at all

    // Once the test set answers, the next call sends everything.
    ASSERT_TRUE(Connect());
    emulator.ClearLog();
    EXPECT_TRUE(c.SendBinaryOutputConfig(true));
    Settle();
    EXPECT_EQ(emulator.Codes().front(), CmdBinaryOutputConfig);
    EXPECT_EQ(c.BinaryOut[1].RunState, 0);
}

TEST_F(ConfigSend, PortErrorInTheMiddleIsReported) {
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(loop.AdvanceUntil([&] { return link->ConfigurationReceived; }, 1000));
    link->ComTimer.SetEnabled(false);  // nothing else goes out meanwhile
    // The test set stops the line outright; the port holds what it is given, and has room for
    // 40 more bytes only.
    Settle();
    const size_t mark = emulator.Received().size();
    emulator.StallLine(true);
    SerialPort& port = link->dComPort;
    const Bytes polls(1000, CmdPoll);
    port.PutBytes(polls.data(), polls.size());
    ASSERT_EQ(port.OutBuffUsed(), polls.size());
    port.OutputBufferSize = port.OutBuffUsed() + 40;

    TConfigGeneral c = Example();
    const Bytes message = c.BinaryOutputConfigMessage();
    EXPECT_FALSE(c.SendBinaryOutputConfig());
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.All()[0].kind, MsgKind::Error);
    EXPECT_EQ(messages.Texts()[0],
              "Ошибка COM-порта! Настройки бинарных выходов не переданы в устройство.");

    // After the polls the test set gets the start of the message and nothing after the
    // byte that failed but the link's question whether it took it.
    port.OutputBufferSize = 1 << 20;
    emulator.StallLine(false);
    loop.Advance(200);
    const Bytes& got = emulator.Received();
    const auto start = std::find_if(got.begin() + static_cast<std::ptrdiff_t>(mark), got.end(),
                                    [](uint8_t b) { return b != CmdPoll; });
    Bytes sent(start, got.end());
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(Bytes(sent.end() - 2, sent.end()), (Bytes{CmdStateRequest, CmdStateRequest}));
    sent.resize(sent.size() - 2);
    EXPECT_GE(sent.size(), 40u);
    EXPECT_LT(sent.size(), kBinaryOutputConfigSize);
    EXPECT_EQ(sent,
              Bytes(message.begin(), message.begin() + static_cast<std::ptrdiff_t>(sent.size())));

    // The line gone altogether: the input message is reported the same way.
    port.Close();
    link->Connected = true;  // the poll tick has not noticed yet
    EXPECT_FALSE(c.SendBinaryInputConfig());
    ASSERT_EQ(messages.Count(), 2u);
    EXPECT_EQ(messages.Texts()[1],
              "Ошибка COM-порта! Настройки бинарных входов не переданы в устройство.");
}

TEST_F(ConfigSend, SettingsSentWhileAnOutputRunsHoldNoStop) {
    // The settings go out while an output runs; their data bytes hold 08 (input 4 starts the
    // device), the stop's code. No stop went out: the next output is no point begun without
    // the stop before it, and no stop waits for the test set's word.
    ASSERT_TRUE(Connect());
    const auto output = [&](double current) {
        TOutputPhasors p;
        p.Magnitude = {0, 0, 0, current, 0, 0};
        p.Frequency.fill(50);
        Bytes block;
        PackVectorOutput(TOutputScaling{}, false, 0, p, {}, block);
        link->SendACOutput(block, false);
    };
    output(1.0);
    ASSERT_TRUE(loop.AdvanceUntil(
        [&] { return !link->OutputStepsAC.empty() && link->OutputStepsAC[0].StartTime >= 0; },
        2000));
    EXPECT_TRUE(Example().SendBinaryInputConfig());
    EXPECT_FALSE(link->StopUnconfirmed());
    link->CreditFromNextOutput();
    output(2.0);
    ASSERT_TRUE(loop.AdvanceUntil([&] { return link->CreditStartTime() >= 0; }, 2000));
    EXPECT_FALSE(link->PointBeganWithoutStop());
    EXPECT_TRUE(emulator.Running());
}
