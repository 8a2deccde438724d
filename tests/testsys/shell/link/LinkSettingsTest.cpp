// The settings the test set holds, proven by the answers to state requests, against the
// emulated test set's own account of them: on lines of any delay and rate, whatever order the
// kinds of an item went in, from a program run after another, and never an output, launch or
// download before the test set is shown to hold them.

#include <algorithm>
#include <memory>

#include "tests/support/AwaitEvent.h"
#include "tests/testsys/shell/link/LinkFixture.h"
#include "testsys/shell/link/TestSetPacking.h"

namespace {

class SettingsFixture : public LinkFixture {
protected:
    void SetUp() override {
        LinkFixture::SetUp();
        ASSERT_TRUE(Connected());
    }

    /// The link answering and its session begun (the configuration report in).
    ::testing::AssertionResult Connected() {
        if (!Connect()) return ::testing::AssertionFailure() << "no link";
        return Await(
            loop, [&] { return link->ConfigurationReceived; }, "the configuration", 3000);
    }

    /// The program started again: a link of its own, nothing sent yet, the line's delay not
    /// learned.
    ::testing::AssertionResult NewProgramRun() {
        link.reset();
        link = std::make_unique<TDataModuleCom>(&loop);
        link->PortDevice = [this](int) { return path; };
        link->OnBinaryInputEvents = [this] { events += link->BinaryInputEvents.size(); };
        return Connected();
    }

    ::testing::AssertionResult Held(int64_t maxMs = 5000) {
        return Await(
            loop, [&] { return link->SentSettings().Held().Holds(); }, "the settings held", maxMs);
    }

    /// How often the test set took commands with this code.
    int Taken(uint8_t code) const {
        const auto& log = emulator.Log();
        return static_cast<int>(std::count_if(
            log.begin(), log.end(), [code](const auto& l) { return l.Cmd.Code == code; }));
    }

    /// Index in the emulator's log of the first command with this code; -1 none.
    int FirstTaken(uint8_t code) const {
        const auto& log = emulator.Log();
        for (size_t i = 0; i < log.size(); ++i)
            if (log[i].Cmd.Code == code) return static_cast<int>(i);
        return -1;
    }

    /// Ia..Ic `current` A, no voltages, as a new output.
    void SendCurrents(double current) {
        TOutputPhasors p;
        p.Magnitude = {0, 0, 0, current, current, current};
        p.Angle = {0, -120, 120, -30, -150, 90};
        p.Frequency.fill(50);
        std::array<double, 6> running{};
        Bytes data;
        PackVectorOutput(
            TOutputScaling{}, false, 0, p,
            {&running[0], &running[1], &running[2], &running[3], &running[4], &running[5]}, data);
        link->SendACOutput(data, false);
    }

    /// The binary outputs (output 2 on from the start) with the part of each of `inputs` analog
    /// inputs, as the program sends them: 86 bytes and 41 for each input.
    static Bytes Outputs(int inputs) {
        Bytes m = EmptyBinaryOutputConfig();
        m[1] = 0x02;
        for (int a = 0; a < inputs; ++a) {
            m.push_back(AnalogInputCommand(a, AnalogInputOutputs));
            m.insert(m.end(), 40, 0);
        }
        return m;
    }

    size_t events = 0;
};

const Bytes kInputs = {CmdStopDeviceInputs, 1, 1, CmdStartDeviceInputs, 4, 4};

}  // namespace

TEST_F(SettingsFixture,
       OnAnySlowLineEachSettingGoesOnceAndOnlyTheStatusThatCountsTheRequestAnswers) {
    // A program run on a line whose reports come 1.3, 2 or 4 s late, the last taking 100
    // bytes/s (a line of 1200 baud): the binary inputs (input 1 stops the test set) and the
    // binary outputs with six analog inputs' parts (332 bytes) go once each and are proven held,
    // no box, though nothing had taught the link the line's delay. Asked for its state while
    // the report of a contact change it saw before the request is on its way, the test set's
    // answer comes behind it: the statuses it sent on its own before are no answer.
    struct Line {
        const char* name;
        int delayMs;
        double rate;
    };
    for (const Line l :
         {Line{"1.3 s", 1300, 0}, Line{"2 s", 2000, 0}, Line{"4 s at 1200 baud", 4000, 100}}) {
        SCOPED_TRACE(l.name);
        emulator.ReplyDelayMs = 0;
        emulator.LineRate = 0;
        ASSERT_TRUE(NewProgramRun());
        SlowLine(l.delayMs);
        emulator.LineRate = l.rate;
        messages.Clear();
        emulator.ClearLog();
        link->SendConfiguration(kInputs);
        link->SendConfiguration(Outputs(6));
        ASSERT_TRUE(Held(30000));
        loop.Advance(2 * l.delayMs);
        for (const uint8_t code : {CmdStopDeviceInputs, CmdStartDeviceInputs, CmdBinaryOutputConfig,
                                   AnalogInputCommand(5, AnalogInputOutputs)})
            EXPECT_EQ(Taken(code), 1) << int(code);
        EXPECT_TRUE(messages.Texts().empty());
        EXPECT_EQ(emulator.StopMask(), 1);

        emulator.Device.AddElement({0, 3, 1.0, false, 0.2, 0.95, 0.0});
        events = 0;
        SendCurrents(2.0);
        ASSERT_TRUE(loop.AdvanceUntil([&] { return (emulator.Device.Inputs() & 1) != 0; }, 10000));
        const int64_t asked = loop.NowMs();
        ASSERT_TRUE(link->ConfirmAnswering());
        EXPECT_EQ(events, 1u);
        EXPECT_GE(loop.NowMs() - asked, l.delayMs);
        emulator.Device.Clear();
        link->StopOutput();
        ASSERT_TRUE(RunBeforeSettled(30000));
        EXPECT_TRUE(messages.Texts().empty());
    }
}

TEST_F(SettingsFixture, AnItemWhoseKindsWentInAnotherOrderIsProvenHeldAtOnce) {
    // The stop-device inputs after the start-device ones, as two messages: the test set files
    // them by its own account, and shows what the program expects of them.
    emulator.ClearLog();
    link->SendConfiguration({CmdStartDeviceInputs, 4, 4});
    link->SendConfiguration({CmdStopDeviceInputs, 1, 1});
    ASSERT_TRUE(Held());
    loop.Advance(1000);
    EXPECT_EQ(Taken(CmdStopDeviceInputs), 1);
    EXPECT_EQ(Taken(CmdStartDeviceInputs), 1);
    EXPECT_TRUE(messages.Texts().empty());
}

TEST_F(SettingsFixture, NoOutputLaunchOrDownloadGoesWhileASettingIsNotShownHeld) {
    // The binary outputs go, and a new output right behind them, as a step that changes them
    // as it begins. The line loses the outputs' block once, twice, or every time. The output
    // waits for the answer to the request after the block (what went again first) and reaches
    // the test set only once it holds the block; lost every time, one box names the outputs,
    // and neither that output nor any output, launch or download after the box reaches it.
    struct Row {
        const char* name;
        int lost;
    };
    for (const Row r : {Row{"taken", 0}, Row{"lost once", 1}, Row{"lost twice", 2},
                        Row{"lost every time", 1000}}) {
        SCOPED_TRACE(r.name);
        const bool failed = r.lost > 2;
        ASSERT_TRUE(NewProgramRun());
        messages.Clear();
        emulator.LoseCommands(CmdBinaryOutputConfig, r.lost);
        emulator.ClearLog();
        const uint64_t untaken = link->UntakenOutputs();
        link->SendConfiguration(Outputs(1));
        SendCurrents(1.0);
        Settle();
        const int output = FirstTaken(CmdACOutput);
        if (failed) {
            ASSERT_TRUE(Await(
                loop, [&] { return !messages.Texts().empty(); }, "the box", 20000));
            EXPECT_EQ(messages.Texts().front(), "Установка не приняла настройки: бинарные выходы.");
            EXPECT_EQ(output, -1);
            EXPECT_EQ(link->UntakenOutputs(), untaken + 1);
            SendCurrents(1.0);
            Bytes sample;
            int pos = 0;
            PackSample(sample, pos, -10, 0, 0, 0, 0, 0);
            link->SendDCOutput(sample, false);
            link->SendByte(CmdLaunch);
            link->SendByte(CmdLaunchPlayback);
            Bytes stream;
            pos = 0;
            for (int i = 0; i < 20; ++i) PackSample(stream, pos, -10, 0, 0, 0, 0, 0);
            EXPECT_FALSE(link->DownloadWaveform(stream, CmdWaveform));
            loop.Advance(3000);
            for (const uint8_t code :
                 {CmdACOutput, CmdDCStep, CmdLaunch, CmdLaunchPlayback, CmdWaveform})
                EXPECT_EQ(Taken(code), 0) << int(code);
            EXPECT_FALSE(emulator.Running());
            emulator.LoseCommands(CmdBinaryOutputConfig, 0);
            continue;
        }
        // The output went behind the block the test set holds, and nothing was said.
        ASSERT_GE(output, 0);
        EXPECT_EQ(Taken(CmdBinaryOutputConfig), 1);
        EXPECT_LT(FirstTaken(CmdBinaryOutputConfig), output);
        EXPECT_EQ(emulator.OutputConfig().StartMask, 2);
        EXPECT_EQ(link->UntakenOutputs(), untaken);
        link->StopOutput();
        ASSERT_TRUE(RunBeforeSettled());
        EXPECT_TRUE(messages.Texts().empty());
    }
}

TEST_F(SettingsFixture, ATestSetKeptOnFromAnEarlierProgramRunWorksAtOnce) {
    // The first run sent the binary outputs before the test set's configuration told its two
    // analog inputs (a part for each of six), an analog input's function and its condition;
    // the second run, on the test set left on, sends the outputs with the parts of its two
    // inputs and the condition alone. What the test set shows is what it took in this run's
    // session: held at once, each sent once, no box, and the output goes.
    emulator.Configuration.AnalogInputCount = 2;
    const Bytes function = {AnalogInputCommand(0, AnalogInputOn), 1};
    const Bytes condition = {AnalogInputCommand(0, AnalogInputStopCondition), 1, 0x40, 0x81};
    link->SendConfiguration(Outputs(6));
    link->SendConfiguration(function);
    link->SendConfiguration(condition);
    ASSERT_TRUE(Held());
    ASSERT_TRUE(NewProgramRun());
    EXPECT_EQ(AnalogInputCount, 2);
    messages.Clear();
    emulator.ClearLog();
    link->SendConfiguration(Outputs(2));
    link->SendConfiguration(condition);
    ASSERT_TRUE(Held());
    SendCurrents(1.0);
    ASSERT_TRUE(Await(
        loop, [&] { return Taken(CmdACOutput) > 0; }, "the output", 10000));
    EXPECT_EQ(Taken(CmdBinaryOutputConfig), 1);
    EXPECT_EQ(Taken(condition[0]), 1);
    EXPECT_EQ(Taken(CmdACOutput), 1);
    EXPECT_TRUE(messages.Texts().empty());
}
