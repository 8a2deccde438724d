// The link coming up, polling, reopening, dropping and the watchdog, against the emulator.

#include "tests/support/AwaitEvent.h"
#include "tests/testsys/shell/link/LinkFixture.h"

TEST_F(LinkFixture, ComesUpByItselfAfterCreation) {
    // Nothing else starts polling: the module does so itself.
    EXPECT_TRUE(link->ComTimer.Enabled());
    EXPECT_TRUE(link->PortUnusable);
    ASSERT_TRUE(Connect());
    EXPECT_FALSE(link->PortUnusable);
    EXPECT_EQ(link->MissedPolls, 0);
    // The answered link polls every second and asks once for the configuration.
    const size_t mark = emulator.Received().size();
    loop.Advance(3000);
    const Bytes after = ReceivedFrom(mark);
    EXPECT_GE(std::count(after.begin(), after.end(), CmdPoll), 2);
    EXPECT_TRUE(link->Connected);
    EXPECT_TRUE(link->ConfigurationReceived);
    const auto codes = emulator.Codes();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), CmdGetConfig), 1);
}

TEST_F(LinkFixture, ConfigurationReportSetsTheCapabilities) {
    emulator.Configuration = {3, ConfigSoundOn | ConfigGpsAvailable, 110};
    int heard = 0;
    link->OnConfiguration = [&] { ++heard; };
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(loop.AdvanceUntil([&] { return link->ConfigurationReceived; }, 2000));
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(AnalogInputCount, 3);
    EXPECT_FALSE(AnalogFunctionsAvailable);
    EXPECT_EQ(link->DeviceConfig.AuxSupplyVoltage, 110);
    EXPECT_TRUE(link->DeviceConfig.GpsAvailable);
    EXPECT_FALSE(link->DeviceConfig.NetworkSyncAvailable);
    EXPECT_FALSE(link->DeviceConfig.OutputMaskAvailable);
}

TEST_F(LinkFixture, SilentTestSetIsReopenedEveryTickAndNeverPolled) {
    emulator.Mute = true;
    loop.Advance(5500);
    EXPECT_FALSE(link->Connected);
    EXPECT_FALSE(link->PortUnusable);
    EXPECT_EQ(link->MissedPolls, 0);  // counted, then cleared by the reopening
    EXPECT_EQ(deviceLookups, 2 * 5);  // an availability test and a reopening per tick
    const Bytes& got = emulator.Received();
    EXPECT_EQ(std::count(got.begin(), got.end(), CmdPoll), 0);
}

TEST_F(LinkFixture, MissingPortMarksTheLinkUnusableWithoutAMessage) {
    link->PortDevice = [](int) { return std::string("/dev/no-such-test-set"); };
    int lost = 0;
    link->OnLinkLost = [&] { ++lost; };
    loop.Advance(1000);
    EXPECT_TRUE(link->PortUnusable);
    EXPECT_FALSE(link->dComPort.IsOpen());
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(messages.Count(), 0u);
}

TEST_F(LinkFixture, AnyFailureInThePollTickLeavesTheLinkDownAndTheProgramRunning) {
    ASSERT_TRUE(Connect());
    link->PortDevice = [](int) -> std::string { throw std::runtime_error("no device table"); };
    loop.Advance(1000);
    EXPECT_TRUE(link->PortUnusable);
    EXPECT_FALSE(link->dComPort.IsOpen());
    // The next ticks try again and find the test set once its device can be named.
    link->PortDevice = [this](int) { return path; };
    ASSERT_TRUE(Connect());
}

TEST_F(LinkFixture, VanishedTestSetDropsTheLinkAndIsLookedForEveryTick) {
    ASSERT_TRUE(Connect());
    int aborted = 0, lost = 0;
    link->OnRegimeAbort = [&] { ++aborted; };
    link->OnLinkLost = [&] { ++lost; };
    link->RegimeActive = true;

    emulator.Vanish();
    loop.Advance(10);
    EXPECT_FALSE(link->Connected);
    EXPECT_TRUE(link->PortUnusable);
    EXPECT_FALSE(link->RegimeActive);
    EXPECT_EQ(aborted, 1);

    const int lookups = deviceLookups;
    loop.Advance(4000);
    EXPECT_EQ(deviceLookups - lookups, 4);  // every tick looks for the port again
    EXPECT_EQ(lost, 4);                     // and finds it gone
    EXPECT_TRUE(link->PortUnusable);

    // The test set comes back on another device: the next ticks find it and it answers.
    path = emulator.OpenPty();
    ASSERT_TRUE(Connect(5000));
    EXPECT_FALSE(link->PortUnusable);

    // Gone while a window has the poll off (a regime loaded, waiting for its launch): looked
    // for all the same, and found as soon as it is back.
    link->ComTimer.SetEnabled(false);
    emulator.Vanish();
    loop.Advance(300);
    EXPECT_TRUE(link->PortUnusable);
    path = emulator.OpenPty();
    ASSERT_TRUE(Connect(1600));
    EXPECT_FALSE(link->PortUnusable);
}

TEST_F(LinkFixture, ARegimeWhoseTestSetFallsSilentIsAbortedWithin2s) {
    // A launch: the run stops polling and arms the watchdog. Reports keep the regime; a test
    // set that falls silent, whether it was launched long before or at that moment, is found
    // within 2 s of its last report (its own statuses leave it silent for 500 ms at most), long
    // before the 15 s watchdog: the regime is aborted once, the link lost, the polls on.
    ASSERT_TRUE(Connect());
    int aborted = 0;
    link->OnRegimeAbort = [&] { ++aborted; };
    for (const bool launchedSilent : {false, true}) {
        SCOPED_TRACE(launchedSilent ? "launched at a silent test set" : "silent in the regime");
        emulator.Mute = false;
        ASSERT_TRUE(Connect());
        aborted = 0;
        link->ComTimer.SetEnabled(false);
        if (launchedSilent) emulator.Mute = true;
        link->RegimeActive = true;
        link->ArmWatchdog();
        if (!launchedSilent) {
            loop.Advance(20000);
            EXPECT_EQ(aborted, 0);
            EXPECT_TRUE(link->RegimeActive);
            emulator.Mute = true;
        }
        const int64_t lastReport = emulator.LastSentMs();
        ASSERT_TRUE(Await(
            loop, [&] { return aborted > 0; }, "the regime aborted", 16000));
        EXPECT_LE(loop.NowMs() - lastReport, 2000);
        loop.Advance(3000);
        EXPECT_EQ(aborted, 1);
        EXPECT_FALSE(link->RegimeActive);
        EXPECT_FALSE(link->Connected);
        EXPECT_TRUE(link->ComTimer.Enabled());
        EXPECT_FALSE(link->TimerControlConnectInActiveRegim.Enabled());
    }
}

TEST_F(LinkFixture, AWatchdogEndsARegimeWhoseLineBringsBytesButNoReportFor15s) {
    // The backstop behind the silence watch: a line that brings bytes (noise, every frame
    // spoilt) but no whole report keeps the watch quiet, as bytes that arrive are something.
    // Reports restart the watchdog while a regime runs; without any for 15 s it aborts the
    // regime once, the link lost, the polls on.
    ASSERT_TRUE(Connect());
    int aborted = 0, lost = 0;
    link->OnRegimeAbort = [&] { ++aborted; };
    link->OnLinkLost = [&] { ++lost; };
    link->ComTimer.SetEnabled(false);
    link->RegimeActive = true;
    link->ArmWatchdog();
    loop.Advance(20000);
    EXPECT_EQ(aborted, 0);
    EXPECT_TRUE(link->RegimeActive);

    emulator.Mute = true;
    const int64_t lastReport = emulator.LastSentMs();
    Timer noise(
        200,
        [&] {
            emulator.Mute = false;
            emulator.SendRaw({0x55, 0xAA, 0x00});
            emulator.Mute = true;
        },
        &loop);
    noise.SetEnabled(true);
    ASSERT_TRUE(Await(
        loop, [&] { return aborted > 0; }, "the regime aborted", 17000));
    EXPECT_GE(loop.NowMs() - lastReport, 15000);
    EXPECT_LE(loop.NowMs() - lastReport, 15000 + emulator.HeartbeatMs + 100);
    loop.Advance(2000);
    EXPECT_EQ(aborted, 1);
    EXPECT_EQ(lost, 1);
    EXPECT_FALSE(link->RegimeActive);
    EXPECT_FALSE(link->Connected);
    EXPECT_TRUE(link->ComTimer.Enabled());
    EXPECT_FALSE(link->TimerControlConnectInActiveRegim.Enabled());
}

TEST_F(LinkFixture, ALostLinkIsUpAgainWithTheTestSetsFirstReport) {
    // During a run nothing polls: the test set's reports alone say that it is back, and the
    // main window hears of it at once.
    ASSERT_TRUE(Connect());
    link->ComTimer.SetEnabled(false);
    std::vector<bool> heard;
    link->OnLinkState = [&] { heard.push_back(link->Connected); };
    link->MarkLinkLost();  // a run that heard nothing in time
    EXPECT_FALSE(link->Connected);
    ASSERT_TRUE(Await(
        loop, [&] { return link->Connected; }, "the test set's next report",
        emulator.HeartbeatMs + 1000));
    EXPECT_EQ(heard, (std::vector<bool>{false, true}));
}

TEST_F(LinkFixture, LinkUpReachesTheTestSetBeforeThePollDoes) {
    // A port chosen a moment ago, or a test set just back: the port is opened and the test
    // set asked there and then.
    ASSERT_TRUE(Connect());
    link->Disconnect();
    link->ComTimer.SetEnabled(false);
    int64_t start = loop.NowMs();
    EXPECT_TRUE(link->LinkUp());
    EXPECT_TRUE(link->Connected);
    EXPECT_FALSE(link->PortUnusable);
    EXPECT_LT(loop.NowMs() - start, 100);
    // A test set that answers nothing: false when the answer's time is out, the link lost.
    link->Disconnect();
    emulator.Mute = true;
    EXPECT_FALSE(link->LinkUp());
    EXPECT_FALSE(link->Connected);
    // No device at all: false at once.
    link->PortDevice = [](int) { return std::string("/dev/no-such-test-set"); };
    link->Disconnect();
    start = loop.NowMs();
    EXPECT_FALSE(link->LinkUp());
    EXPECT_EQ(loop.NowMs(), start);
}

TEST_F(LinkFixture, DisconnectClosesThePortAndAbortsOnlyARunningRegime) {
    ASSERT_TRUE(Connect());
    int aborted = 0;
    link->OnRegimeAbort = [&] { ++aborted; };
    link->Disconnect();
    EXPECT_FALSE(link->Connected);
    EXPECT_TRUE(link->PortUnusable);
    EXPECT_FALSE(link->dComPort.IsOpen());
    EXPECT_EQ(aborted, 0);

    ASSERT_TRUE(Connect());
    link->RegimeActive = true;
    link->ArmWatchdog();
    link->Disconnect();
    EXPECT_EQ(aborted, 1);
    EXPECT_FALSE(link->RegimeActive);
    EXPECT_FALSE(link->TimerControlConnectInActiveRegim.Enabled());
}

namespace {

/// A message box during which the serial events keep coming, as under a modal dialog.
class ReentrantMessages : public MessageService {
public:
    std::function<void()> WhileShown;
    std::vector<std::string> Shown;
    MessageService* previous = &Messages();
    ReentrantMessages() { SetMessageService(this); }
    ~ReentrantMessages() override { SetMessageService(previous); }
    int Show(const std::string& text, const std::string&, MsgKind, unsigned) override {
        Shown.push_back(text);
        if (WhileShown) WhileShown();
        return mrOk;
    }
};

}  // namespace

TEST_F(LinkFixture, LineErrorsAreSaidFromTheLinksOwnTurnOneBoxAtATime) {
    // The port's driver counts a line error; it comes with the next bytes that arrive, in the
    // port's handler, which may run inside a wait of the program's (a run's point, a pause): the
    // box is not shown there, where it would hold that wait until answered, but at the first
    // turn of the loop under no wait. More errors while it stands are said by it.
    ASSERT_TRUE(Connect());
    ReentrantMessages boxes;
    int nested = 0;
    int64_t shownMs = -1;
    boxes.WhileShown = [&] {
        if (shownMs < 0) shownMs = loop.NowMs();
        // Two more errors arrive while the first box is open.
        if (++nested < 3) link->dComPortTriggerLineError(LineErrorParity, false);
    };
    int64_t errorMs = -1;
    const auto handler = link->dComPort.OnLineError;
    link->dComPort.OnLineError = [&](int code, bool brk) {
        if (errorMs < 0) errorMs = loop.NowMs();
        handler(code, brk);
    };
    link->dComPort.InjectLineError(LineErrorFraming, false);
    const int64_t start = loop.NowMs();
    loop.Delay(1500);  // a wait of the program's: a report comes within it, and the error
    ASSERT_GE(errorMs, start);
    EXPECT_LT(errorMs, start + 1500);
    EXPECT_TRUE(boxes.Shown.empty());
    ASSERT_TRUE(Await(
        loop, [&] { return !boxes.Shown.empty(); }, "the box", 1000));
    EXPECT_GE(shownMs, start + 1500);
    EXPECT_EQ(boxes.Shown, std::vector<std::string>{"Ошибка COM-порта!"});

    // Once answered, the next error has its box again; a break adds its own after it.
    boxes.WhileShown = nullptr;
    link->dComPort.InjectLineError(LineErrorOverrun, true);
    ASSERT_TRUE(Await(
        loop, [&] { return boxes.Shown.size() == 3; }, "the boxes of the second error", 2000));
    const std::vector<std::string> expected = {"Ошибка COM-порта!", "Ошибка COM-порта!",
                                               "Разрыв связи с COM-портом!"};
    EXPECT_EQ(boxes.Shown, expected);
    EXPECT_TRUE(link->Connected);  // the link state stays as it was
}

TEST_F(LinkFixture, AnalogInputPollEntersMultimeterModeThenReads) {
    ASSERT_TRUE(Connect());
    std::string shown;
    link->MultimeterPanel = [&](const std::string& t) { shown = t; };
    link->TimerAInput.SetEnabled(true);
    ASSERT_TRUE(Await(
        loop, [&] { return link->MultimeterMode; }, "multimeter mode", 2000));
    ASSERT_TRUE(Await(
        loop, [&] { return !shown.empty(); }, "the first reading", 2000));
    const auto codes = emulator.Codes();
    EXPECT_NE(std::find(codes.begin(), codes.end(), CmdMultimeterMode), codes.end());
    EXPECT_NE(std::find(codes.begin(), codes.end(), CmdMultimeterRead), codes.end());
    EXPECT_EQ(shown, "0.000 В");

    // Silent while a download runs.
    const size_t mark = emulator.Received().size();
    link->Downloading = true;
    loop.Advance(3000);
    link->Downloading = false;
    const Bytes after = ReceivedFrom(mark);
    EXPECT_EQ(std::count(after.begin(), after.end(), CmdMultimeterRead), 0);
}

TEST_F(LinkFixture, DeferredCommandIsSentOnceAndAcknowledged) {
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(loop.AdvanceUntil([&] { return link->ConfigurationReceived; }, 1000));
    Bytes sample(12, 0);
    int pos = 0;
    PackSample(sample, pos, -10, 0, 0, 0, 0, 0);
    link->EndCommand.Pending = true;
    link->EndCommand.Command = CmdDCStep;
    link->EndCommand.Data = DCOutputBlock(sample, false);
    link->EndCommand.Channels[0] = {0, -10, 0, 0};
    const size_t mark = emulator.Received().size();
    link->TimerNotRealize.SetEnabled(true);
    ASSERT_TRUE(Await(
        loop, [&] { return !link->EndCommand.Pending && !link->EndCommandBusy; },
        "the test set's acknowledgement of the deferred command", 1000));
    EXPECT_FALSE(link->TimerNotRealize.Enabled());
    ASSERT_EQ(link->OutputStepsDC.size(), 1u);
    EXPECT_EQ(link->OutputStepsDC[0].Values[0], -10);
    // The test set applied it and said so.
    EXPECT_FALSE(link->EndCommandBusy);
    EXPECT_EQ(link->OutputStepsDC[0].StartTime, 0);
    EXPECT_EQ(ReceivedFrom(mark).front(), CmdDCStep);
    EXPECT_NEAR(emulator.DCValues()[0], 10, 0.01);
}
