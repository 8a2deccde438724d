// The bytes of the link's own commands on the wire, and the operations that need no test set.

#include <map>

#include "tests/testsys/shell/link/LinkFixture.h"

TEST_F(LinkFixture, EmptyConfigurationsAreSentOnlyWhileTheLinkIsUp) {
    // Down: nothing at all.
    emulator.Mute = true;
    // Time enough for the link to open its port, yet without an answer it does not count as
    // connected. The checks below make sure that it is this state, and not a missing port, that
    // holds the commands back.
    loop.Advance(1500);
    ASSERT_FALSE(link->PortUnusable);
    ASSERT_FALSE(link->Connected);
    size_t mark = emulator.Received().size();
    link->ClearBinaryOutputConfig();
    link->ClearBinaryInputConfig();
    link->SendStateRequest();  // usable, but the test set does not answer
    Settle();
    EXPECT_TRUE(ReceivedFrom(mark).empty());

    emulator.Mute = false;
    ASSERT_TRUE(Connect());
    // The link asks for the configuration by itself after connecting. Waiting for it, and then
    // switching the poll off, keeps other requests out of the bytes compared below.
    ASSERT_TRUE(loop.AdvanceUntil([&] { return link->ConfigurationReceived; }, 1000));
    link->ComTimer.SetEnabled(false);
    Settle();
    mark = emulator.Received().size();
    link->ClearBinaryOutputConfig();
    Settle();
    // The command code and its 85 data bytes, zero but for the two set here.
    Bytes expected(86, 0);
    expected[0] = 0x03;
    expected[2] = 0x21;
    expected[19] = 0x22;
    // With the poll off, two state requests after it ask whether the test set took it.
    const Bytes asked = {CmdStateRequest, CmdStateRequest};
    expected.insert(expected.end(), asked.begin(), asked.end());
    EXPECT_EQ(ReceivedFrom(mark), expected);

    mark = emulator.Received().size();
    link->ClearBinaryInputConfig();
    Settle();
    // Both input commands go out with zero data, and the pair of state requests follows once,
    // after the second, not after each.
    EXPECT_EQ(ReceivedFrom(mark),
              (Bytes{0x23, 0, 0, 0x24, 0, 0, CmdStateRequest, CmdStateRequest}));
    EXPECT_EQ(emulator.OutputConfig().StartMask, 0);
    EXPECT_EQ(emulator.StopMask(), 0);
}

TEST_F(LinkFixture, StopPathSendsTheStopAndResetsTheRunState) {
    ASSERT_TRUE(Connect());
    link->ComTimer.SetEnabled(false);
    // The run state is set by hand, without a real run, so that each check after the stop sees a
    // value that the stop itself changed.
    link->RegimeActive = link->Downloading = true;
    link->OutputKind = 1;
    link->ArmWatchdog();
    // Whatever is still on its way must arrive before the mark is taken, or it would be compared
    // as part of the stop.
    Settle();
    const size_t mark = emulator.Received().size();
    link->StopOutput();
    Settle();
    EXPECT_EQ(ReceivedFrom(mark), StopAsked());
    EXPECT_TRUE(link->StopSent);
    EXPECT_FALSE(link->RegimeActive);
    EXPECT_FALSE(link->Downloading);
    EXPECT_EQ(link->OutputKind, 0);
    // Polling was switched off above, as during a run; the stop has to bring it back.
    EXPECT_TRUE(link->ComTimer.Enabled());
    EXPECT_FALSE(link->TimerControlConnectInActiveRegim.Enabled());

    // A path that sends only on a usable port still resets everything.
    link->Disconnect();
    link->RegimeActive = true;
    link->StopOutput(true);
    EXPECT_FALSE(link->RegimeActive);
}

TEST_F(LinkFixture, ServiceCommandsReachTheTestSetByteForByte) {
    ASSERT_TRUE(Connect());
    const std::string password = "Пароль-проверки1";  // 16 characters
    const Bytes pw = PasswordCommand(password);
    // The code, a length byte and 16 characters. In UTF-8 the text takes 30 bytes, so both the
    // length and the characters must come from the code page 1251 form.
    ASSERT_EQ(pw.size(), 18u);
    EXPECT_EQ(pw[0], 0xE3);
    EXPECT_EQ(pw[1], 0x10);
    EXPECT_EQ(pw[2], 0xCF);  // "П" in code page 1251
    // An empty password gives no command at all, not one of length 0.
    EXPECT_TRUE(PasswordCommand("").empty());
    // A longer password is cut to 16 characters: 2 + 16 = 18 bytes, not 22.
    EXPECT_EQ(PasswordCommand(std::string(20, 'a')).size(), 18u);

    // 12:00:00 local time at UTC+2 is 10:00:00 UTC.
    EXPECT_EQ(GpsStartTimeCommand(10, 0, 0), (Bytes{0xEA, 0x00, 0x00, 0x0A}));
    EXPECT_EQ(RelayChannelMaskCommand(0x7C), (Bytes{0xED, 0x7C}));

    link->SendBytes(pw);
    link->SendBytes(GpsStartTimeCommand(23, 59, 58));
    link->SendBytes(RelayChannelMaskCommand(0x0E));
    link->SendByte(CmdSoundOn);
    link->SendByte(CmdNetworkSyncOn);
    Settle();
    EXPECT_EQ(emulator.Password(), password);
    // Three different numbers, so that fields swapped on the way would show.
    EXPECT_EQ(emulator.GpsStartTime(), (std::array<int, 3>{23, 59, 58}));
    EXPECT_EQ(emulator.RelayMask(), 0x0E);
    EXPECT_TRUE(emulator.SoundOn());
    EXPECT_TRUE(emulator.NetworkSyncOn());
}

TEST(DataModuleCom, StepTimeTable) {
    VirtualEventLoop loop;
    TDataModuleCom link(&loop);
    EXPECT_EQ(link.GetStepTime(1), 0);
    EXPECT_EQ(link.GetStepStartBefore(5.0), 0);  // empty table

    // Entries count from 1, and StepTimeCount is the number of the last valid one.
    link.StepTimes[1] = {1, 0.0};
    link.StepTimes[2] = {2, 0.5};
    link.StepTimes[3] = {3, 1.2};
    link.StepTimeCount = 3;
    const struct {
        double time, start;
    } rows[] = {{-1.0, 0.0}, {0.0, 0.0}, {0.49, 0.0}, {0.5, 0.5},
                {1.19, 0.5}, {1.2, 1.2}, {100, 1.2}};
    // The start found is that of the last entry not later than the time: 0.5 already belongs to
    // step 2, 1.19 still does, and 100 stays with the last step.
    for (const auto& r : rows) EXPECT_EQ(link.GetStepStartBefore(r.time), r.start) << r.time;
    // Earlier than every entry: entry 1's time.
    link.StepTimes[1] = {1, 0.3};
    EXPECT_EQ(link.GetStepStartBefore(0.1), 0.3);
    EXPECT_EQ(link.GetStepTime(2), 0.5);
    // A step beyond the count gives 0, not a value from an unused entry.
    EXPECT_EQ(link.GetStepTime(7), 0);
    // Nothing in this test assigns the global pointer: constructing the module sets it.
    EXPECT_EQ(DataModuleCom, &link);
    EXPECT_NE(link.Modbus.RelayPort(), nullptr);  // the Modbus exchange runs on the relay port
}

TEST(DataModuleCom, MeasuringWindowTexts) {
    VirtualEventLoop loop;
    TDataModuleCom link(&loop);
    // Closed windows: nothing happens.
    link.ShowAnalogInputText(1, 0, "x");
    link.ShowAngleText(1, 2, "x");

    std::map<std::pair<int, int>, std::string> panels, angles;
    link.AnalogInputPanel = [&](int i, int c, const std::string& t) { panels[{i, c}] = t; };
    link.AnglePanel = [&](int i, int o, const std::string& t) { angles[{i, o}] = t; };
    // Channel 0 addresses all the panels at once, which is how the window is cleared; the quantity
    // given with it does not matter, even one out of range.
    link.ShowAnalogInputText(0, 7, "");
    EXPECT_EQ(panels.size(), 36u);
    panels.clear();
    link.ShowAnalogInputText(3, 100, "0.125");
    link.ShowAnalogInputText(3, 4, "50.0");
    link.ShowAnalogInputText(3, 5, "bad quantity");
    link.ShowAnalogInputText(7, 0, "bad channel");
    // Two of the four calls land. Quantity 100 is shown in cell 5, while 5 itself is refused, so
    // the two numberings must not be mixed up.
    EXPECT_EQ(panels.size(), 2u);
    EXPECT_EQ((panels[{3, 5}]), "0.125");
    EXPECT_EQ((panels[{3, 4}]), "50.0");

    link.ShowAngleText(0, 0, "");
    // Each of six inputs against the other five: 6 x 5 = 30, the diagonal left out.
    EXPECT_EQ(angles.size(), 30u);
    angles.clear();
    link.ShowAngleText(2, 1, "diagonal");
    EXPECT_TRUE(angles.empty());
    link.ShowAngleText(2, 0, "12.5");
    EXPECT_EQ(angles.size(), 1u);
    // The second argument counts from 0 but reaches the callback counted from 1: 0 arrives as 1.
    // That is also why (2, 1) above was the diagonal, input 2 against itself.
    EXPECT_EQ((angles[{2, 1}]), "12.5");
}
