// Reports of the test set reaching the hooks: output steps, binary-input events from the
// device under test, run time, device information, survival of line noise, and outputs the
// line lost.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>

#include "graphlib/core/NumericUtils.h"
#include "tests/support/AwaitEvent.h"
#include "tests/testsys/shell/link/LinkFixture.h"

namespace {

class ReportsFixture : public LinkFixture {
protected:
    void SetUp() override {
        LinkFixture::SetUp();
        ASSERT_TRUE(Connect());
        ASSERT_TRUE(loop.AdvanceUntil([&] { return link->ConfigurationReceived; }, 1000));
        link->OnBinaryInputEvents = [this] {
            events.push_back(link->BinaryInputEvents);
            eventTimes.push_back(link->BinaryInputEventTime);
        };
    }

    /// Sends a stop and waits for the link's word on it: how long after the stop the word came
    /// (-1: it did not come), whether the test set ran then and how many stops it had taken.
    struct StopWord {
        int64_t AfterMs = -1;
        bool Running = true;
        uint8_t StopsTaken = 0;
    };
    StopWord StopAndAwaitWord() {
        StopWord w;
        const int64_t stopped = loop.NowMs();
        link->StopOutput();
        Timer watch(1, {}, &loop);
        watch.OnTimer = [&] {
            if (link->StopUnconfirmed()) return;
            watch.SetEnabled(false);
            w.AfterMs = loop.NowMs() - stopped;
            w.Running = emulator.Running();
            w.StopsTaken = emulator.StopsTaken();
        };
        watch.SetEnabled(true);
        EXPECT_TRUE(Await(
            loop, [&] { return w.AfterMs >= 0; }, "the stop's word", 10000));
        return w;
    }

    /// Ua..Uc `voltage` V, Ia..Ic `current` A, balanced, 50 Hz, sent as the output.
    void SendAC(double current, bool live, double voltage = 57.735) {
        TOutputPhasors p;
        p.Magnitude = {voltage, voltage, voltage, current, current, current};
        p.Angle = {0, -120, 120, -30, -150, 90};
        p.Frequency.fill(50);
        Bytes data;
        PackVectorOutput(
            TOutputScaling{}, false, live ? 1 : 0, p,
            {&running[0], &running[1], &running[2], &running[3], &running[4], &running[5]}, data);
        link->SendACOutput(data, live);
    }

    /// Ia..Ic 2 A (no voltages) as the first output, and the test set's report that it applied
    /// them.
    ::testing::AssertionResult CurrentOutputApplied() {
        SendAC(2.0, false, 0);
        return Await(
            loop, [&] { return link->OutputStepsAC[0].StartTime >= 0; }, "the output's report",
            3000);
    }

    std::vector<std::vector<TBinaryInputEvent>> events;
    std::vector<double> eventTimes;
    std::array<double, 6> running{};
};

}  // namespace

TEST_F(ReportsFixture, DeviceUnderTestTripsAndTheEventReachesTheHookWithItsTime) {
    // Input 2 closes 50 ms after Ia exceeds 1 A and opens again below 0.95 A.
    emulator.Device.AddElement({1, 3, 1.0, false, 0.050, 0.95, 0.0});
    int started = 0;
    std::vector<double> runTimes;
    link->OnRegimeStart = [&] { ++started; };
    link->OnRunTime = [&](double t) { runTimes.push_back(t); };
    link->RegimeActive = true;

    SendAC(2.0, false);
    loop.Advance(300);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(link->OutputKind, 1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], (std::vector<TBinaryInputEvent>{{1, 1}}));
    EXPECT_NEAR(eventTimes[0], 0.050, 0.0015);
    EXPECT_TRUE(runTimes.empty());  // the run time comes with the end of the run

    // The recorded output step: what was sent, and when the test set applied it.
    ASSERT_EQ(link->OutputStepsAC.size(), 1u);
    EXPECT_EQ(link->OutputStepsAC[0].StartTime, 0);
    EXPECT_NEAR(link->OutputStepsAC[0].Outputs[3].Magnitude, 2.0, 0.001);
    EXPECT_NEAR(link->OutputStepsAC[0].Outputs[3].Angle, -30, 0.01);
    EXPECT_NEAR(link->OutputStepsAC[0].Outputs[0].Frequency, 50, 0.001);

    // A live change below the return level: the contact opens again; the step is recorded
    // with its time and the angles as they stand.
    SendAC(0.5, true);
    loop.Advance(100);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1], (std::vector<TBinaryInputEvent>{{1, 0}}));
    ASSERT_EQ(link->OutputStepsAC.size(), 2u);
    EXPECT_NEAR(link->OutputStepsAC[1].StartTime, 0.3, 0.002);
    EXPECT_NEAR(link->OutputStepsAC[1].Outputs[3].Magnitude, 0.5, 0.001);
    EXPECT_NEAR(link->OutputStepsAC[1].Outputs[5].Angle, 90, 0.01);
    EXPECT_NEAR(emulator.ACMagnitude()[3], 0.5, 0.001);

    // The stop: the test set confirms the end, which is no news for the window.
    int ended = 0;
    link->OnRegimeEnd = [&] { ++ended; };
    link->StopOutput();
    loop.Advance(110);
    EXPECT_EQ(ended, 0);
    EXPECT_NEAR(link->RunEndTime, 0.4, 0.002);
    ASSERT_EQ(runTimes.size(), 1u);
    EXPECT_NEAR(runTimes[0], 0.4, 0.002);
    EXPECT_EQ(link->OutputKind, 0);
    EXPECT_FALSE(emulator.Running());
}

TEST_F(ReportsFixture, LiveChangeKeepsTheRunningPhaseAndTurnsOnlyWhatChanged) {
    SendAC(1.0, false);
    loop.Advance(33);  // the phases run on
    const auto before = emulator.ACPhaseNow();
    // Ua turned by +10 degrees, everything else as it was.
    TOutputPhasors p;
    p.Magnitude = {57.735, 57.735, 57.735, 1, 1, 1};
    p.Angle = {10, -120, 120, -30, -150, 90};
    p.Frequency.fill(50);
    Bytes data;
    PackVectorOutput(TOutputScaling{}, false, 1, p,
                     {&running[0], &running[1], &running[2], &running[3], &running[4], &running[5]},
                     data);
    link->SendACOutput(data, true);
    Settle(0);
    loop.ProcessPending();
    const auto after = emulator.ACPhaseNow();
    EXPECT_NEAR(NormalizeAngle180(after[0] - before[0]), 10, 0.02);
    for (int k = 1; k < 6; ++k) EXPECT_NEAR(NormalizeAngle180(after[k] - before[k]), 0, 0.02) << k;
    EXPECT_NEAR(link->OutputStepsAC.back().Outputs[0].Angle, 10, 0.01);
}

TEST_F(ReportsFixture, StopOfTheDeviceByABinaryInputEndsTheRegime) {
    emulator.Device.AddElement({0, 0, 50.0, false, 0.020, 0.95, 0.0});
    link->SendBytes({CmdStopDeviceInputs, 0x01, 0x01, CmdStartDeviceInputs, 0, 0});
    int ended = 0;
    link->OnRegimeEnd = [&] { ++ended; };
    link->RegimeActive = true;
    link->ArmWatchdog();
    SendAC(1.0, false);
    ASSERT_TRUE(loop.AdvanceUntil([&] { return ended > 0; }, 500));
    EXPECT_FALSE(link->RegimeActive);
    EXPECT_TRUE(link->DeviceStopped);
    EXPECT_FALSE(link->TimerControlConnectInActiveRegim.Enabled());
    EXPECT_NEAR(link->RunEndTime, 0.020, 0.002);
}

TEST_F(ReportsFixture, StateRequestReportsTheLampsEvenWhenNothingChanged) {
    std::vector<int> inputs, outputs;
    link->OnBinaryInputState = [&](uint8_t s) { inputs.push_back(s); };
    link->OnBinaryOutputState = [&](uint8_t s) { outputs.push_back(s); };
    loop.Advance(2000);  // polls and heartbeats: nothing changed, nothing reported
    EXPECT_TRUE(inputs.empty());
    link->SendStateRequest();
    ASSERT_TRUE(Await(
        loop, [&] { return !outputs.empty(); }, "the state report", 1000));
    EXPECT_EQ(inputs, std::vector<int>{0});
    EXPECT_EQ(outputs, std::vector<int>{0});
    emulator.Device.ForceInput(4, 1);
    ASSERT_TRUE(Await(
        loop, [&] { return !events.empty(); }, "the event of input 5", 1000));
    EXPECT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], (std::vector<TBinaryInputEvent>{{4, 1}}));
}

TEST_F(ReportsFixture, DeviceInformationIsHandedToTheMainWindow) {
    std::string text;
    link->OnDeviceInfo = [&](const std::string& t) { text = t; };
    link->SendByte(CmdAboutDevice);
    ASSERT_TRUE(Await(
        loop, [&] { return !text.empty(); }, "the device information", 1000));
    EXPECT_EQ(text, emulator.DeviceInfoText);
    EXPECT_EQ(link->DeviceInfo, emulator.DeviceInfoText);
}

TEST_F(ReportsFixture, LinkStaysUpWhileTheDeviceInformationBoxIsOpen) {
    // The box is modal: it stays open over the reply that raised it for ten seconds of polls.
    std::vector<bool> states;
    link->OnLinkState = [&] { states.push_back(link->Connected); };
    int shown = 0;
    link->OnDeviceInfo = [&](const std::string&) {
        ++shown;
        loop.Advance(10000);
        EXPECT_TRUE(link->Connected);
    };
    link->SendByte(CmdAboutDevice);
    ASSERT_TRUE(Await(
        loop, [&] { return shown > 0; }, "the device information", 1000));
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(states.empty());
    EXPECT_TRUE(link->Connected);
}

TEST_F(ReportsFixture, SurvivesABurstOfNoiseAndReadsOnCorrectly) {
    std::mt19937 rng(2024);
    Bytes noise(8192);
    for (auto& b : noise) b = static_cast<uint8_t>(rng() % 5 == 0 ? ReplyStart : rng());
    emulator.SendRaw(noise);
    // A frame cut off after its length byte, then a good report right behind it.
    const Bytes cut = EncodeReply(TDeviceInfoReply{std::string(40, 'x')});
    emulator.SendRaw(Bytes(cut.begin(), cut.begin() + 10));
    emulator.Send(TInputEventsReply{12345, 0x05, 0x05});
    ASSERT_TRUE(Await(
        loop, [&] { return !events.empty(); }, "the report behind the noise", 1000));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], (std::vector<TBinaryInputEvent>{{0, 1}, {2, 1}}));
    EXPECT_DOUBLE_EQ(eventTimes[0], 0.12345);
    EXPECT_GT(link->Replies().DroppedFrames(), 0u);
    EXPECT_GT(link->Replies().SkippedBytes(), 0u);
    loop.Advance(3000);
    EXPECT_TRUE(link->Connected);
    EXPECT_FALSE(link->PortUnusable);
}

TEST_F(ReportsFixture, MeasuringWindowsGetTheirTexts) {
    std::map<std::pair<int, int>, std::string> panels, angles;
    link->AnalogInputPanel = [&](int i, int c, const std::string& t) { panels[{i, c}] = t; };
    link->AnglePanel = [&](int i, int o, const std::string& t) { angles[{i, o}] = t; };
    emulator.Send(TAnalogValueReply{2, 4, 50012});
    emulator.Send(TAnalogValueReply{4, 5, 1234});
    emulator.Send(TAngleReply{1, 3, -120500});
    ASSERT_TRUE(Await(
        loop, [&] { return !angles.empty(); }, "the angle report", 1000));
    EXPECT_EQ((panels[{2, 4}]), "50.012");
    EXPECT_EQ((panels[{4, 5}]), "1.234");
    EXPECT_EQ((angles[{1, 3}]), "-120.50°");
}

TEST_F(ReportsFixture, EmulatorSeesTheSetPhasorsOfAnACOutput) {
    link->RegimeActive = true;
    SendAC(2.0, false);
    ASSERT_TRUE(Await(
        loop, [&] { return std::abs(emulator.Phasors()[3]) > 0; }, "the output", 1000));
    const auto p = emulator.Phasors();
    EXPECT_NEAR(std::abs(p[0]), 57.735, 0.01);
    EXPECT_NEAR(std::abs(p[3]), 2.0, 0.001);
    // Ia lags Ua by 30 degrees whatever the running phase.
    EXPECT_NEAR(std::arg(p[3] / p[0]) * 180 / M_PI, -30, 0.05);
    EXPECT_NEAR(std::arg(p[1] / p[0]) * 180 / M_PI, -120, 0.05);
}

TEST_F(ReportsFixture, ATripReportedLateIsFoundAtTheStepTheTestSetHadOut) {
    // Every report reaches the line 200 ms late, nearly four ramp steps: the ramp has gone on
    // when the trip is heard. Input 2 closes 20 ms after Ia exceeds 1 A.
    emulator.ReplyDelayMs = 200;
    emulator.Device.AddElement({1, 3, 1.0, false, 0.020, 0.95, 0.0});
    link->RegimeActive = true;
    SendAC(0.5, false);
    double current = 0.5;
    while (events.empty() && current < 3) {
        loop.Advance(55);
        current += 0.2;
        SendAC(current, true);
    }
    ASSERT_EQ(events.size(), 1u);
    EXPECT_GT(current, 1.6);  // the ramp's value when the report came
    // The test set applied 1.1 A at 0.165 s; the contact closed 20 ms later.
    EXPECT_NEAR(eventTimes[0], 0.185, 0.0015);
    const TOutputStepAC* step = link->OutputStepACAt(eventTimes[0]);
    ASSERT_NE(step, nullptr);
    EXPECT_NEAR(step->Outputs[3].Magnitude, 1.1, 0.001);
    EXPECT_NEAR(step->StartTime, 0.165, 0.002);
    // The steps after it have no start yet, or a later one.
    EXPECT_EQ(link->OutputStepACAt(0.1)->Outputs[3].Magnitude,
              link->OutputStepsAC[1].Outputs[3].Magnitude);
    EXPECT_EQ(link->OutputStepACAt(-0.001), nullptr);

    // A new output while the reports of the old steps are still on the line: they start
    // none of the new steps, which get their own times.
    SendAC(0.2, false);
    loop.Advance(55);
    SendAC(0.3, true);
    ASSERT_TRUE(loop.AdvanceUntil(
        [&] { return link->OutputStepsAC.size() == 2 && link->OutputStepsAC[1].StartTime >= 0; },
        1000));
    EXPECT_EQ(link->OutputStepsAC[0].StartTime, 0);
    EXPECT_NEAR(link->OutputStepsAC[1].StartTime, 0.055, 0.002);
}

TEST_F(ReportsFixture, AContactChangeCountsForThePointOnceTheTestSetAppliedItsOutput) {
    // Reports 300 ms late. A point begins with a change of the output 0.3 s into the run.
    emulator.ReplyDelayMs = 300;
    link->ComTimer.SetEnabled(false);
    EXPECT_TRUE(link->Credited(0.1));  // no point under way: every change counts
    SendAC(1.0, false);
    loop.Advance(300);
    link->CreditFromNextOutput();
    EXPECT_TRUE(link->OutputAwaitingStart());
    EXPECT_FALSE(link->Credited(0.1));  // nothing of the point went out yet
    SendAC(1.5, true);
    loop.Advance(100);
    // Its report is still on the line: whatever comes meanwhile the test set saw before.
    EXPECT_TRUE(link->OutputAwaitingStart());
    EXPECT_FALSE(link->Credited(0.35));
    ASSERT_TRUE(Await(
        loop, [&] { return link->CreditStartTime() >= 0; }, "the point's output applied", 2000));
    const double start = link->CreditStartTime();
    EXPECT_NEAR(start, 0.3, 0.002);
    EXPECT_FALSE(link->OutputAwaitingStart());
    EXPECT_NEAR(static_cast<double>(link->CreditLagMs()), 300, 5);
    // By the test set's own time of the change, however late its report comes.
    EXPECT_FALSE(link->Credited(start - 0.001));
    EXPECT_TRUE(link->Credited(start));
    EXPECT_TRUE(link->Credited(start + 5));
    // Later changes of the point's output are the point's.
    SendAC(1.6, true);
    EXPECT_TRUE(link->Credited(start + 0.1));
    // A new steady output within the point starts the test set's time anew, and the point.
    SendAC(2.0, false);
    EXPECT_FALSE(link->Credited(start + 0.1));
    ASSERT_TRUE(Await(
        loop, [&] { return link->CreditStartTime() >= 0; }, "the new output applied", 2000));
    EXPECT_TRUE(link->Credited(0));
    // The run ends: every change counts again.
    link->StopOutput();
    EXPECT_TRUE(link->Credited(0));
}

TEST_F(ReportsFixture, TheAnswerToAStateRequestComesBehindWhatTheTestSetReportedBefore) {
    // Reports 300 ms late; no polls. Input 2 closes 510 ms into the output: after the test
    // set's own status report of 500 ms of silence, just before the program asks.
    emulator.ReplyDelayMs = 300;
    link->ComTimer.SetEnabled(false);
    emulator.Device.AddElement({1, 3, 1.0, false, 0.510, 0.95, 0.0});
    link->RegimeActive = true;
    link->ArmWatchdog();
    SendAC(2.0, false);
    loop.Advance(515);
    ASSERT_TRUE(events.empty());
    EXPECT_TRUE(link->ConfirmAnswering());
    ASSERT_EQ(events.size(), 1u);
    EXPECT_NEAR(eventTimes[0], 0.511, 0.0015);

    // A test set that answers nothing: no confirmation, the link lost.
    emulator.Mute = true;
    loop.Advance(1000);
    EXPECT_FALSE(link->ConfirmAnswering());
    EXPECT_FALSE(link->Connected);
}

TEST_F(ReportsFixture, AStepTheTestSetNeverTookStartsNoneOfTheNextOnes) {
    SendAC(1.0, false);
    loop.Advance(100);
    // A change that stays on a stalled line: the link gives the test set up and opens the
    // port afresh, which drops it.
    emulator.StallLine(true);
    SendAC(1.2, true);
    ASSERT_TRUE(loop.AdvanceUntil([&] { return !link->Connected; }, 5000));
    emulator.StallLine(false);
    ASSERT_TRUE(Connect(5000));
    ASSERT_TRUE(link->OutputStepsAC[1].StartTime < 0);
    // The next output and its change get their own starts.
    SendAC(0.5, false);
    loop.Advance(55);
    SendAC(0.6, true);
    ASSERT_TRUE(loop.AdvanceUntil(
        [&] { return link->OutputStepsAC.size() == 2 && link->OutputStepsAC[1].StartTime >= 0; },
        1000));
    EXPECT_EQ(link->OutputStepsAC[0].StartTime, 0);
    EXPECT_NEAR(link->OutputStepsAC[1].StartTime, 0.055, 0.002);
}

TEST_F(ReportsFixture, OnALineSlowerThanTheTestSetsOwnStatusesTheAnswerComesBehindWhatItTook) {
    // Reports 2 s late: four of the test set's own statuses are on the line at any time. The
    // answer to a state request comes behind them and behind the report of an output it took,
    // which is then not taken for lost.
    SlowLine(2000);
    link->ComTimer.SetEnabled(false);
    SendAC(1.0, false);
    ASSERT_TRUE(Await(
        loop,
        [&] { return link->OutputStepsAC.size() == 1 && link->OutputStepsAC[0].StartTime >= 0; },
        "the first output's report", 5000));
    loop.Advance(1000);  // the test set's own statuses on their way
    SendAC(2.0, true);
    ASSERT_TRUE(link->ConfirmAnswering());
    EXPECT_FALSE(link->DropUntakenOutputs());
    ASSERT_EQ(link->OutputStepsAC.size(), 2u);
    EXPECT_GT(link->OutputStepsAC[1].StartTime, 0);
    EXPECT_NEAR(emulator.ACMagnitude()[3], 2.0, 0.001);
    // An output waits its 1.5 s and the line's loop time before it counts as lost.
    emulator.LoseCommands(CmdACOutput);
    SendAC(3.0, true);
    const int64_t sent = loop.NowMs();
    ASSERT_TRUE(loop.AdvanceUntil([&] { return link->OutputReportOverdue(1500); }, 10000));
    EXPECT_GE(loop.NowMs() - sent, 3500);
}

TEST_F(ReportsFixture, ReportsOfAnOutputSentBeforeTheStopDoNotTurnItBackOn) {
    // Reports 1.2 s late: after the stop the test set's statuses of the output still running
    // come in for a while. They do not make the output count as on, so no live change goes to
    // an idle test set on their word; the next output is on as soon as it is reported.
    SlowLine(1200);
    link->ComTimer.SetEnabled(false);
    SendAC(1.0, false);
    ASSERT_TRUE(Await(
        loop, [&] { return link->OutputKind == 1 && link->OutputStepsAC[0].StartTime >= 0; },
        "the output's report", 5000));
    loop.Advance(1000);  // statuses of the running output on their way
    link->StopOutput();
    EXPECT_FALSE(loop.AdvanceUntil([&] { return link->OutputKind != 0; }, 2500));
    EXPECT_TRUE(Await(
        loop, [&] { return !emulator.Running(); }, "the test set's stop", 5000));
    SendAC(2.0, false);
    ASSERT_TRUE(Await(
        loop, [&] { return link->OutputKind == 1; }, "the new output's status", 5000));
}

TEST_F(ReportsFixture, AnOutputTheLineLostIsFoundOnceTheTestSetAnsweredAndIsSentAgain) {
    // Reports 300 ms late: an output whose report is slow is not taken for lost.
    emulator.ReplyDelayMs = 300;
    link->ComTimer.SetEnabled(false);
    SendAC(1.0, false);
    loop.Advance(200);
    EXPECT_FALSE(link->OutputReportOverdue(1500));
    ASSERT_TRUE(link->ConfirmAnswering());
    EXPECT_FALSE(link->DropUntakenOutputs());  // its report came before the answer
    ASSERT_EQ(link->OutputStepsAC.size(), 1u);
    EXPECT_EQ(link->OutputStepsAC[0].StartTime, 0);

    // The line loses the next change whole: nothing of it comes, however long one waits.
    // It counts as overdue 1.5 s and the line's loop time (300 ms and the bytes' way) after it.
    emulator.LoseCommands(CmdACOutput);
    SendAC(2.0, true);
    const int64_t sent = loop.NowMs();
    ASSERT_TRUE(loop.AdvanceUntil([&] { return link->OutputReportOverdue(1500); }, 5000));
    EXPECT_GE(loop.NowMs() - sent, 1800);
    ASSERT_TRUE(link->ConfirmAnswering());
    EXPECT_TRUE(link->DropUntakenOutputs());
    EXPECT_EQ(link->OutputStepsAC.size(), 1u);  // the change never was
    EXPECT_FALSE(link->OutputReportOverdue(0));
    EXPECT_NEAR(emulator.ACMagnitude()[3], 1.0, 0.001);

    // Sent again as it was: the test set applies it and reports it.
    link->ResendLastOutput();
    ASSERT_TRUE(Await(
        loop,
        [&] { return link->OutputStepsAC.size() == 2 && link->OutputStepsAC[1].StartTime > 0; },
        "the change's report", 2000));
    EXPECT_NEAR(emulator.ACMagnitude()[3], 2.0, 0.001);
    EXPECT_NEAR(link->OutputStepsAC[1].Outputs[3].Magnitude, 2.0, 0.001);
    EXPECT_NEAR(link->OutputStepsAC[1].Outputs[3].Angle, -30, 0.01);
    EXPECT_FALSE(link->OutputReportOverdue(0));
}

TEST_F(ReportsFixture, AStepTheTestSetNeverTookIsPassedOverByTheReportOfTheNextOne) {
    // A ramp of changes 55 ms apart on a line whose reports come 300 ms late; the line loses
    // the fourth change whole. Each report names the output it applied: the lost change never
    // starts, every later change starts at its own time, and the loss is known as soon as the
    // next change's report comes, not only when the last output's report is overdue.
    emulator.ReplyDelayMs = 300;
    link->ComTimer.SetEnabled(false);
    SendAC(1.0, false);
    const uint64_t untaken = link->UntakenOutputs();
    for (int k = 1; k <= 8; ++k) {
        if (k == 4) emulator.LoseCommands(CmdACOutput);
        SendAC(1.0 + 0.1 * k, true);
        loop.Advance(55);
    }
    ASSERT_TRUE(Await(
        loop, [&] { return link->OutputStepsAC.back().StartTime >= 0; }, "the last change's report",
        5000));
    const auto& steps = link->OutputStepsAC;
    ASSERT_EQ(steps.size(), 9u);
    EXPECT_EQ(steps[4].StartTime, kStepStartLost);
    EXPECT_EQ(link->UntakenOutputs(), untaken + 1);
    for (size_t k = 5; k < steps.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_GT(steps[k].StartTime, steps[k - 1 == 4 ? 3 : k - 1].StartTime);
        // The step the test set had out at a change's start is that change, with its value.
        const TOutputStepAC* at = link->OutputStepACAt(steps[k].StartTime + 0.001);
        ASSERT_NE(at, nullptr);
        EXPECT_NEAR(at->Outputs[3].Magnitude, 1.0 + 0.1 * static_cast<double>(k), 1e-3);
    }
    // The step before the lost one stayed out until the next one came.
    EXPECT_NEAR(link->OutputStepACAt(steps[5].StartTime - 0.001)->Outputs[3].Magnitude, 1.3, 1e-3);
    // The run learns it at once, asks, and hears of it once.
    EXPECT_TRUE(link->OutputReportOverdue(1500));
    ASSERT_TRUE(link->ConfirmAnswering());
    EXPECT_TRUE(link->DropUntakenOutputs());
    EXPECT_FALSE(link->OutputReportOverdue(0));
    EXPECT_FALSE(link->DropUntakenOutputs());
    EXPECT_FALSE(link->OffCourse());
}

TEST_F(ReportsFixture, NoiseHoldingADownloadCommandIsFoundAndTheTestSetBroughtBack) {
    // Noise on the line towards the test set holds a waveform command: the test set takes
    // what follows for a waveform, the program's change among it, and the poll every second
    // would keep that stream from ever timing out. The status reports show a stream the
    // program never began: the next state request brings the test set back (a silence in
    // which nothing is sent, so that the stream drops, then the stop) before it answers.
    link->ComTimer.SetEnabled(true);
    SendAC(1.0, false);
    ASSERT_TRUE(Await(
        loop, [&] { return link->OutputStepsAC[0].StartTime >= 0; }, "the output's report", 2000));
    NoiseTowardsTheTestSet();
    SendAC(1.5, true);
    ASSERT_TRUE(Await(
        loop, [&] { return link->OffCourse(); }, "a status of the stray stream", 3000));
    EXPECT_TRUE(emulator.Receiving());
    EXPECT_TRUE(link->OutputReportOverdue(1500));  // the run asks at once

    const size_t mark = emulator.Received().size();
    ASSERT_TRUE(link->ConfirmAnswering());
    EXPECT_FALSE(link->OffCourse());
    EXPECT_TRUE(link->NoiseMet());
    EXPECT_FALSE(emulator.Receiving());
    EXPECT_FALSE(emulator.Running());
    EXPECT_EQ(emulator.Effective()[3], 0);
    EXPECT_EQ(link->OutputKind, 0);
    // Nothing for the silence (no end sequence, no poll), then the stop and the requests.
    const Bytes sent = ReceivedFrom(mark);
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(Bytes(sent.begin(), sent.begin() + 3), StopAsked());
    EXPECT_GE(emulator.ArrivalTime(mark) - emulator.ArrivalTime(mark - 1), link->StreamDropMs);

    // The change went into the stream: lost, and sent again as a new output of its values.
    EXPECT_TRUE(link->DropUntakenOutputs());
    link->ResendLastOutput();
    ASSERT_TRUE(Await(
        loop,
        [&] { return !link->OutputStepsAC.empty() && link->OutputStepsAC.back().StartTime >= 0; },
        "the output sent again", 2000));
    EXPECT_NEAR(emulator.ACMagnitude()[3], 1.5, 0.001);
    EXPECT_NEAR(emulator.ACMagnitude()[0], 57.735, 0.01);
    EXPECT_FALSE(link->OffCourse());
}

TEST_F(ReportsFixture, AnOutputTheProgramNeverSentPutsTheTestSetOffCourse) {
    // A report of an applied output that names none the program sent: the line garbled one
    // into another. A late report of an output whose wait ended (dropped as untaken) is not.
    link->ComTimer.SetEnabled(false);
    SendAC(1.0, false);
    ASSERT_TRUE(Await(
        loop, [&] { return link->OutputStepsAC[0].StartTime >= 0; }, "the output's report", 2000));
    ASSERT_FALSE(link->OffCourse());
    emulator.Send(TOutputAppliedReply{1, 100, 0x1234});
    ASSERT_TRUE(Await(
        loop, [&] { return link->OffCourse(); }, "the stray output's report", 2000));
}

TEST_F(ReportsFixture, APointBegunByTheOutputMaskStartsWithItsStepTimeOnly) {
    // Reports 700 ms late: a new output's regime start and applied report are still on their
    // way when the mask goes out; the point the mask begins starts with the mask's step time.
    emulator.ReplyDelayMs = 700;
    link->ComTimer.SetEnabled(false);
    Bytes sample;
    int pos = 0;
    PackSample(TOutputScaling{}, sample, pos, -50, -50, -50, 0, 0, 0);
    link->SendDCOutput(sample, false);
    loop.Advance(200);
    link->CreditFromNextStepTime();
    link->SendBytes({CmdRelayChannelMask, 0x7A});
    ASSERT_TRUE(Await(
        loop, [&] { return link->StepTimeCount > 0; }, "the mask's step time", 3000));
    EXPECT_NEAR(link->CreditStartTime(), link->StepTimes[1].Time, 1e-9);
    EXPECT_GT(link->CreditStartTime(), 0.15);
    EXPECT_FALSE(link->Credited(0.1));
}

TEST_F(ReportsFixture, NoiseAfterADownloadNoStatusShowedIsFoundWhateverTheDownload) {
    // Earlier, a download so short that no status of the test set showed its stream: a
    // one-period harmonic regime, a timed waveform or swing, a composite regime. Noise holding
    // a waveform command during a later steady output, right after it or long after, begins
    // a stream the program never began: it is found, and the test set brought back.
    for (const uint8_t download : {CmdWaveform, CmdWaveformTimed, CmdCompositeRegime})
        for (const int afterMs : {0, 250, 700}) {
            SCOPED_TRACE("download " + std::to_string(download) + ", noise " +
                         std::to_string(afterMs) + " ms into the output");
            ShortDownloadAndStop(download);
            SendAC(1.0, false);
            loop.Advance(afterMs);
            NoiseTowardsTheTestSet();
            ASSERT_TRUE(Await(
                loop, [&] { return link->OffCourse(); }, "a status of the stray stream", 3000));
            ASSERT_TRUE(link->ConfirmAnswering());
            EXPECT_FALSE(emulator.Receiving());
            EXPECT_FALSE(emulator.Running());
        }
}

TEST_F(ReportsFixture, NoiseOpenedByAnyDownloadCommandIsNeitherLoadedNorPlayed) {
    // Noise holding a timed waveform's, a waveform's or a composite regime's command reaches
    // the test set during a steady output. The bring-back ends that stream by the silence that
    // drops it, never by an end sequence that would complete the noise into a waveform the
    // test set loads or plays: nothing is loaded, no regime begins, the test set is left
    // neither receiving nor running. A Stop pressed during the silence stays off the line (a
    // byte would keep the stream alive and be lost in it): one silence, then one stop.
    link->ComTimer.SetEnabled(false);
    for (const uint8_t command : {CmdWaveformTimed, CmdWaveform, CmdCompositeRegime})
        for (const bool stopPressed : {false, true}) {
            SCOPED_TRACE("noise with " + std::to_string(command) +
                         (stopPressed ? ", Stop pressed in the silence" : ""));
            SendAC(1.0, false);
            ASSERT_TRUE(Await(
                loop, [&] { return link->OutputStepsAC[0].StartTime >= 0; }, "the output's report",
                2000));
            int regimes = 0;
            link->OnRegimeStart = [&] { ++regimes; };
            emulator.ClearLog();
            NoiseTowardsTheTestSet(57, command);
            ASSERT_TRUE(Await(
                loop, [&] { return link->OffCourse(); }, "a status of the stray stream", 3000));
            const size_t mark = emulator.Received().size();
            Timer stop(1000, {}, &loop);
            stop.OnTimer = [&] {
                stop.SetEnabled(false);
                link->StopOutput();
            };
            stop.SetEnabled(stopPressed);
            ASSERT_TRUE(link->ConfirmAnswering());
            Settle();
            EXPECT_FALSE(emulator.Receiving());
            EXPECT_FALSE(emulator.Running());
            EXPECT_FALSE(emulator.Loaded());
            EXPECT_EQ(emulator.WaveformSamples(), 0u);
            EXPECT_TRUE(emulator.Program().empty());
            EXPECT_EQ(regimes, 0);
            for (const auto& taken : emulator.Log())
                EXPECT_FALSE(taken.Cmd.Code == command && taken.Cmd.Complete);
            EXPECT_EQ(link->OutputKind, 0);
            const Bytes sent = ReceivedFrom(mark);
            ASSERT_FALSE(sent.empty());
            EXPECT_EQ(sent.front(), CmdStop);
            EXPECT_EQ(std::count(sent.begin(), sent.end(), CmdStop), 1);
            EXPECT_GE(emulator.ArrivalTime(mark) - emulator.ArrivalTime(mark - 1),
                      link->StreamDropMs);
            link->OnRegimeStart = nullptr;
        }
}

TEST_F(ReportsFixture, ATestSetStillReceivingAfterTheFirstBringBackGetsASecondNeverAThird) {
    // Noise comes again during the bring-back's silence: the test set is still receiving
    // after it, and gets a second one, which brings it back. Noise yet again in the second
    // silence: the test set is given up for lost after the second, and no third comes, from
    // the run or from the poll; the next Start brings it back.
    link->ComTimer.SetEnabled(false);
    std::vector<std::pair<size_t, size_t>> noises;  // where the noise lies in what it got
    const auto noise = [&](unsigned seed) {
        const size_t from = emulator.Received().size();
        NoiseTowardsTheTestSet(seed);
        noises.emplace_back(from, from + 300);
    };
    // The bring-backs since `mark`: silences of the program, a stop after each.
    const auto silences = [&](size_t mark) {
        int gaps = 0;
        int64_t last = -1;
        for (size_t i = mark; i < emulator.Received().size(); ++i) {
            if (std::any_of(noises.begin(), noises.end(),
                            [i](const auto& n) { return i >= n.first && i < n.second; }))
                continue;
            const int64_t at = emulator.ArrivalTime(i);
            if (last >= 0 && at - last >= link->StreamDropMs) ++gaps;
            last = at;
        }
        return gaps;
    };
    for (const int times : {2, 3}) {
        SCOPED_TRACE(std::to_string(times) + " noises");
        const size_t mark = emulator.Received().size();
        SendAC(1.0, false);
        noise(57);
        ASSERT_TRUE(Await(
            loop, [&] { return link->OffCourse(); }, "a status of the stray stream", 3000));
        // 1 s into the first silence, and 1 s into the second (which begins once two statuses
        // of the test set have said it still receives, at most 1 s after the first).
        std::vector<std::unique_ptr<Timer>> again;
        for (int k = 1; k < times; ++k) {
            again.push_back(std::make_unique<Timer>(k == 1 ? 1000 : 4500, nullptr, &loop));
            again.back()->OnTimer = [&noise, t = again.back().get(), k] {
                t->SetEnabled(false);
                noise(57 + static_cast<unsigned>(k));
            };
            again.back()->SetEnabled(true);
        }
        const bool back = link->ConfirmAnswering();
        EXPECT_EQ(silences(mark), 2);
        if (times == 2) {
            EXPECT_TRUE(back);
            EXPECT_FALSE(emulator.Receiving());
            EXPECT_FALSE(emulator.Running());
            continue;
        }
        EXPECT_FALSE(back);
        EXPECT_TRUE(emulator.Receiving());
        // The poll finds the link again and the stray stream in its statuses: no third.
        link->ComTimer.SetEnabled(true);
        loop.Advance(10000);
        EXPECT_EQ(silences(mark), 2);
        link->ComTimer.SetEnabled(false);
        ASSERT_TRUE(link->LinkUp());
        EXPECT_FALSE(emulator.Receiving());
        EXPECT_FALSE(emulator.Running());
    }
}

TEST_F(ReportsFixture, AStopTheTestSetDidNotTakeIsSentAgainAndATestSetSaidNotStoppedIsStopped) {
    // The line loses the stop that ends a current output, on a fast line and on one whose
    // reports come 300 ms late. Lost once: the test set's answer shows the output still on,
    // the stop goes again, and the test set is idle within a moment, no box. Lost on all three
    // sends: one box names the outputs the program had on; then, while the statuses show the
    // output on, the stop goes again, once a second at most, and with the line good again
    // (after 3 lost) the test set is idle within about 2 s of the box and said so. Lost on the
    // first round of those too (6 lost), the box is not said again.
    link->ComTimer.SetEnabled(false);
    const std::string notStopped =
        "Установка не остановилась!\nМогут оставаться включёнными выходы: Ia, Ib, Ic.";
    for (const int delayMs : {0, 300})
        for (const int lost : {1, 3, 6}) {
            SCOPED_TRACE(std::to_string(lost) + " lost, reports " + std::to_string(delayMs) +
                         " ms late");
            emulator.ReplyDelayMs = delayMs;
            messages.Clear();
            ASSERT_TRUE(CurrentOutputApplied());
            emulator.LoseCommands(CmdStop, lost);
            const int64_t stopped = loop.NowMs();
            const size_t mark = emulator.Received().size();
            link->StopOutput();
            if (lost == 1) {
                ASSERT_TRUE(Await(
                    loop, [&] { return !emulator.Running(); }, "the stop sent again", 5000));
                EXPECT_LT(loop.NowMs() - stopped, 200 + 3 * delayMs);
                EXPECT_EQ(emulator.Effective(), (std::array<double, 6>{}));
                EXPECT_TRUE(Await(
                    loop, [&] { return !link->StopUnconfirmed(); }, "the stop's word", 5000));
                EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
                continue;
            }
            ExpectNotStoppedThenStopped(notStopped, (lost == 3 ? 2000 : 3500) + delayMs);
            // Every send of the stop the line lost, then the one it let through; a round of
            // sends again at most once a second.
            const Bytes sent = ReceivedFrom(mark);
            EXPECT_EQ(std::count(sent.begin(), sent.end(), CmdStop), lost + 1);
            EXPECT_GE(emulator.ArrivalTime(emulator.Received().size() - 1) - stopped,
                      (lost - 3) / 3 * 1000);
        }
}

TEST_F(ReportsFixture, ARunsPauseRunsFromTheStopTheTestSetTookAndNothingBeginsOverOneNeverTaken) {
    // A run's pause of 300 ms after the stop of a current output, on a good line and on one
    // whose reports come 300 ms late. The line loses none, one or two of the stop's sends: the
    // run goes on once the test set took one and the pause has passed since that send, with no
    // box. Lost on all three sends, the test set runs on: the run learns it and ends with the
    // link's box as its own, which says the line's noise and what was cut, and that the test
    // set stopped once the run's own stop got through before it opened.
    link->ComTimer.SetEnabled(false);
    constexpr int64_t kPauseMs = 300;
    const auto pause = [](unsigned ms) {
        AppLoop().Delay(ms);
        return true;
    };
    for (const int delayMs : {0, 300})
        for (const int lost : {0, 1, 2, 3}) {
            SCOPED_TRACE(std::to_string(lost) + " lost, reports " + std::to_string(delayMs) +
                         " ms late");
            emulator.ReplyDelayMs = delayMs;
            ASSERT_TRUE(RunBeforeSettled());
            messages.Clear();
            emulator.ClearLog();
            ASSERT_TRUE(CurrentOutputApplied());
            emulator.LoseCommands(CmdStop, lost);
            link->StopOutput();
            const TStopWord word = PauseAfterStop(link.get(), kPauseMs, pause, [] { return true; });
            if (lost == 3) {
                ASSERT_EQ(word, TStopWord::NotStopped);
                EXPECT_TRUE(emulator.Running());
                EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
                EndStopNotTaken(CutPointText(1, 2), [&] { link->StopOutput(); });
                // The run's own stop got through before its box opened: the box says so.
                EXPECT_EQ(SettledBoxes(),
                          std::vector<std::string>{std::string(kLineNoiseText) +
                                                   "\nПрервана проверка точки 2 из 2."});
                EXPECT_FALSE(emulator.Running());
                continue;
            }
            EXPECT_EQ(word, TStopWord::Go);
            EXPECT_FALSE(emulator.Running());
            // The line lost the sends before: the stop in the log is the one the test set took.
            int64_t takenMs = -1;
            for (const auto& l : emulator.Log())
                if (l.Cmd.Code == CmdStop) takenMs = l.TimeMs;
            ASSERT_GE(takenMs, 0);
            EXPECT_GE(loop.NowMs() - takenMs, kPauseMs);
            EXPECT_LE(loop.NowMs() - takenMs, kPauseMs + delayMs + 30);
            EXPECT_TRUE(SettledBoxes().empty()) << messages.Texts().front();
        }
}

TEST_F(ReportsFixture, AStopTheTestSetTookNoneOfIsSaidWithin2sWhateverThePauseAfterIt) {
    // The line loses every stop, the one before a run's pause of 10 s included, on a good line
    // and on one whose reports come 300 ms late. The run learns that the test set runs on as
    // soon as the check has sent the stop again, not when its pause would end, and ends with
    // the link's box as its own: the line's noise, the outputs that may be on, what was cut;
    // or the user stops the run early in its pause, and the link's box comes with its end.
    // Either within 2 s of the stop. The line good again, the test set is stopped and said so.
    link->ComTimer.SetEnabled(false);
    for (const int delayMs : {0, 300})
        for (const bool userStops : {false, true}) {
            SCOPED_TRACE(std::string(userStops ? "the user stops" : "the run ends") + ", reports " +
                         std::to_string(delayMs) + " ms late");
            emulator.ReplyDelayMs = delayMs;
            ASSERT_TRUE(RunBeforeSettled());
            messages.Clear();
            ASSERT_TRUE(CurrentOutputApplied());
            emulator.LoseCommands(CmdStop, 1000);
            link->StopOutput();
            const int64_t stoppedMs = loop.NowMs();
            bool goesOn = true;
            Timer userStop(20, {}, &loop);
            userStop.OnTimer = [&] {
                userStop.SetEnabled(false);
                goesOn = false;
            };
            userStop.SetEnabled(userStops);
            const TStopWord word = PauseAfterStop(
                link.get(), 10000,
                [&](unsigned ms) {
                    AppLoop().Delay(ms);
                    return goesOn;
                },
                [&] { return goesOn; });
            EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
            std::string box = NotStoppedBox("Ia, Ib, Ic");
            if (userStops) {
                EXPECT_EQ(word, TStopWord::Ended);
            } else {
                ASSERT_EQ(word, TStopWord::NotStopped);
                EndStopNotTaken(CutPointText(0, 4), [&] { link->StopOutput(); });
                box = std::string(kLineNoiseText) + "\n" + box + "\n" + CutPointText(0, 4);
            }
            ASSERT_TRUE(Await(
                loop, [&] { return messages.Count() > 0; }, "the box", 10000));
            EXPECT_LE(messages.All()[0].openedMs - stoppedMs, 2000);
            EXPECT_TRUE(emulator.Running());
            emulator.LoseCommands(CmdStop, 0);
            ASSERT_TRUE(Await(
                loop, [&] { return !emulator.Running(); }, "the test set stopped", 5000));
            EXPECT_EQ(SettledBoxes(), (std::vector<std::string>{box, kStoppedAfterAllText}));
        }
}

TEST_F(LinkFixture, ARegimeNoRunOfTheProgramBeganIsStoppedAndSaid) {
    // The test set runs an output when the program opens the port: one that something else
    // left on (a session before, another program). The program stops it and says so.
    {
        TOutputPhasors p;
        p.Magnitude = {0, 0, 0, 3, 0, 0};
        p.Frequency.fill(50);
        Bytes block;
        PackVectorOutput(TOutputScaling{}, false, 0, p, {}, block);
        const Bytes command = Concat({{CmdACOutput}, block});
        const int other = ::open(path.c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(other, 0);
        ASSERT_EQ(::write(other, command.data(), command.size()), ssize_t(command.size()));
        ::close(other);
        ASSERT_TRUE(Await(
            loop, [&] { return emulator.Running(); }, "the output left on", 2000));
    }
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(Await(
        loop, [&] { return !messages.Texts().empty(); }, "the box", 5000));
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"Установка выполняла режим, которого программа не "
                                       "запускала!\nРежим остановлен."});
    EXPECT_FALSE(emulator.Running());
    EXPECT_EQ(emulator.Effective(), (std::array<double, 6>{}));
}

TEST_F(ReportsFixture, OnlyAStatusTheTestSetSentAfterItTookTheStopConfirmsIt) {
    // Reports come 700 ms late. The stop goes out right after the output, before any output
    // has measured the line's loop: the statuses that come meanwhile left the test set before
    // it took the output and the stop, and show it idle. Or the stop goes out while the
    // statuses of the running output are still on their way. None of them confirms the stop,
    // nor is the program's running output taken for a regime it never began; the status the
    // test set sent after it took the stop confirms it, the line's delay later. The stop lost
    // once, it goes again: no box either way, and the test set ends idle.
    link->ComTimer.SetEnabled(false);
    emulator.ReplyDelayMs = 700;
    for (const bool reported : {false, true})
        for (const int lost : {0, 1}) {
            SCOPED_TRACE(std::string(reported ? "the output reported" : "right after the output") +
                         ", " + std::to_string(lost) + " lost");
            ASSERT_TRUE(ReportsIn());
            messages.Clear();
            SendAC(2.0, false, 0);
            if (reported) {
                ASSERT_TRUE(Await(
                    loop, [&] { return link->OutputStepsAC[0].StartTime >= 0; },
                    "the output's report", 3000));
                loop.Advance(1200);  // statuses of the running output on their way
            } else {
                loop.Advance(10);
            }
            emulator.LoseCommands(CmdStop, lost);
            const uint8_t stopsBefore = emulator.StopsTaken();
            // When the word came, the test set had taken a stop, and a report of that can only
            // have come the line's delay after it.
            const StopWord word = StopAndAwaitWord();
            ASSERT_GE(word.AfterMs, 700);
            EXPECT_FALSE(word.Running);
            EXPECT_NE(word.StopsTaken, stopsBefore);
            loop.Advance(3000);
            EXPECT_FALSE(emulator.Running());
            EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
        }
}

TEST_F(ReportsFixture, AStatusOlderThanTheStopDoesNotConfirmItThoughNoOutputIsAwaited) {
    // Reports come 700 ms late, and the test set is idle: no output, launch or download of the
    // program's awaits its report, and none has measured the line's loop since the link came
    // up. The statuses that come within 700 ms of a stop left the test set before it took the
    // stop, all showing it idle, the first of them right after the state requests: none
    // confirms the stop, for none counts it. The word comes with a status the test set sent
    // after it took a stop, the line's delay later; a stop the line lost goes again first.
    link->ComTimer.SetEnabled(false);
    emulator.ReplyDelayMs = 700;
    for (const int lost : {0, 1}) {
        SCOPED_TRACE(std::to_string(lost) + " lost");
        ASSERT_TRUE(ReportsIn());
        ASSERT_FALSE(link->StopUnconfirmed());
        messages.Clear();
        emulator.LoseCommands(CmdStop, lost);
        const uint8_t stopsBefore = emulator.StopsTaken();
        const StopWord word = StopAndAwaitWord();
        ASSERT_GE(word.AfterMs, 700);
        EXPECT_NE(word.StopsTaken, stopsBefore);
        loop.Advance(3000);
        EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
    }
}

TEST_F(ReportsFixture, TwoStopsInARowThatTheTestSetNeverTakesAreSaidInOneBox) {
    // The line loses every stop: the one that ends the output, and the user's Stop pressed a
    // few seconds later. The first is said in one box; the second, and the stops the link sends
    // again meanwhile, say nothing more while the output runs on. The line good again, the
    // test set is stopped and said so once.
    link->ComTimer.SetEnabled(false);
    ASSERT_TRUE(CurrentOutputApplied());
    emulator.LoseCommands(CmdStop, 1000);
    link->StopOutput();
    ASSERT_TRUE(Await(
        loop, [&] { return !messages.Texts().empty(); }, "the box", 10000));
    loop.Advance(3000);
    link->StopOutput();
    loop.Advance(8000);
    const std::string notStopped =
        "Установка не остановилась!\nМогут оставаться включёнными выходы: Ia, Ib, Ic.";
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{notStopped});
    EXPECT_TRUE(emulator.Running());
    emulator.LoseCommands(CmdStop, 0);
    ExpectNotStoppedThenStopped(notStopped, 20000);
}

TEST_F(ReportsFixture, AnyEventReportOfAPointTheLineLosesIsFoundAndStopsTheTestSet) {
    // A point's output puts 2 A on; the relay closes input 1 after 20 ms, and input 1 stops
    // the test set (its end comes with the run time). The line loses one of the point's event
    // reports: its regime start, the contact change, the run time or the regime end; or, with
    // the relay output mask acting in the point, its step time. The next report that carries
    // a number or the count finds the gap: the point lost a report, the run is to ask at once,
    // and the test set is stopped (a regime the loss left on goes off); asked, the point goes
    // again. A loss between points only counts.
    link->ComTimer.SetEnabled(false);
    emulator.Device.AddElement({0, 3, 1.0, false, 0.020, 0.95, 0.0});
    struct Case {
        const char* name;
        ReplyType type;
        bool mask;  // the relay output mask in the point, no stop by the input
    };
    for (const Case c : {Case{"regime start", ReplyType::RegimeStart, false},
                         Case{"contact change", ReplyType::InputEvents, false},
                         Case{"run time", ReplyType::RunTime, false},
                         Case{"regime end", ReplyType::RegimeEnd, false},
                         Case{"step time", ReplyType::StepTime, true}}) {
        SCOPED_TRACE(c.name);
        link->SendConfiguration({CmdStopDeviceInputs, c.mask ? uint8_t(0) : uint8_t(1),
                                 c.mask ? uint8_t(0) : uint8_t(1), CmdStartDeviceInputs, 0, 0});
        ASSERT_TRUE(RunBeforeSettled());
        ASSERT_TRUE(link->AwaitSettings());
        const uint64_t lost = link->ReportsLost();
        const uint8_t stops = emulator.StopsTaken();
        link->CreditFromNextOutput();
        emulator.LoseReports(c.type);
        SendAC(2.0, false, 0);
        if (c.mask) {
            loop.Advance(100);
            link->SendBytes({CmdRelayChannelMask, 0x02});
        }
        ASSERT_TRUE(Await(
            loop, [&] { return link->PointReportLost(); }, "the loss found", 3000));
        EXPECT_EQ(link->ReportsLost() - lost, 1u);
        EXPECT_TRUE(link->NoiseMet());
        EXPECT_TRUE(link->OutputReportOverdue(1500));
        ASSERT_TRUE(Await(
            loop, [&] { return emulator.StopsTaken() != stops && !emulator.Running(); },
            "the test set stopped", 3000));
        ASSERT_TRUE(link->ConfirmAnswering());
        EXPECT_TRUE(link->DropUntakenOutputs());
        EXPECT_GT(link->PointUntaken(), 0);
        // Between points: counted, and nothing else.
        link->CreditEverything();
        emulator.LoseReports(ReplyType::InputEvents);
        emulator.Device.ForceInput(5, 1);
        link->SendStateRequest();
        ASSERT_TRUE(Await(
            loop, [&] { return link->ReportsLost() - lost == 2; }, "the loss between points",
            3000));
        EXPECT_FALSE(link->PointReportLost());
        EXPECT_FALSE(link->OutputReportOverdue(1500));
        emulator.Device.ForceInput(5, -1);
    }
}

TEST_F(ReportsFixture, ATestSetSaidNotStoppedIsStoppedWhileItsBoxStands) {
    // The line loses the stop that ends a current output, its two sends again, and as many more
    // (3, 4, 5 or 8 in all); the user reads the box that says so for 10 s. The loop runs under
    // it, and the link goes on as when no box stands: the stop goes again as the line lets it,
    // the test set is idle before the box is answered, and that it stopped is said once, after
    // it.
    link->ComTimer.SetEnabled(false);
    int64_t lastOnMs = -1;  // the last moment the test set ran the output
    emulator.AddModel([&] {
        if (emulator.Running()) lastOnMs = emulator.DeviceMs();
    });
    for (const int lost : {3, 4, 5, 8}) {
        SCOPED_TRACE(std::to_string(lost) + " lost");
        ASSERT_TRUE(RunBeforeSettled());
        messages.Clear();
        messages.HoldOpen(10000);
        ASSERT_TRUE(CurrentOutputApplied());
        emulator.LoseCommands(CmdStop, lost);
        link->StopOutput();
        ASSERT_TRUE(Await(
            loop, [&] { return messages.Count() >= 2 && !messages.Standing(); }, "the boxes",
            60000));
        messages.HoldOpen(0);
        loop.Advance(3000);
        ASSERT_EQ(messages.Texts(),
                  (std::vector<std::string>{NotStoppedBox("Ia, Ib, Ic"), kStoppedAfterAllText}));
        const auto& box = messages.All()[0];
        EXPECT_GT(lastOnMs, box.openedMs);
        EXPECT_LT(lastOnMs, box.closedMs);
        EXPECT_GE(messages.All()[1].openedMs, box.closedMs);
        EXPECT_EQ(emulator.Effective(), (std::array<double, 6>{}));
    }
}

TEST_F(ReportsFixture, TheLinksRulesTakeEveryReportWhileAHooksBoxStands) {
    // The relay trips under a current output, and the window's hook shows a box that the user
    // reads for 10 s. Meanwhile the output's stop goes, and the line loses it, its two sends
    // again and one more. The link takes the test set's reports under that box as when none
    // stands: the stop goes again, the test set is idle before the box is answered, the box
    // that it did not stop stands on top of it, and that it stopped follows both. The hook is
    // not run again under its own box: the relay's reset reaches the window after it.
    link->ComTimer.SetEnabled(false);
    link->RegimeActive = true;
    emulator.Device.AddElement({0, 3, 1.0, false, 0.020, 0.95, 0.0});
    int64_t lastOnMs = -1;
    emulator.AddModel([&] {
        if (emulator.Running()) lastOnMs = emulator.DeviceMs();
    });
    messages.HoldOpen(10000);
    Timer stop(200, {}, &loop);
    stop.OnTimer = [&] {
        stop.SetEnabled(false);
        emulator.LoseCommands(CmdStop, 4);
        link->StopOutput();
    };
    std::vector<int64_t> heard;  // when the hook heard of the contact
    link->OnBinaryInputEvents = [&] {
        heard.push_back(loop.NowMs());
        if (heard.size() > 1) return;
        stop.SetEnabled(true);
        ShowWarning("Реле сработало.");
    };
    SendAC(2.0, false, 0);
    ASSERT_TRUE(Await(
        loop, [&] { return messages.Count() >= 3 && !messages.Standing(); }, "the boxes", 60000));
    messages.HoldOpen(0);
    loop.Advance(3000);
    ASSERT_EQ(messages.Texts(),
              (std::vector<std::string>{"Реле сработало.", NotStoppedBox("Ia, Ib, Ic"),
                                        kStoppedAfterAllText}));
    const auto& hook = messages.All()[0];
    const auto& notStopped = messages.All()[1];
    EXPECT_GT(lastOnMs, hook.openedMs);
    EXPECT_LT(lastOnMs, hook.closedMs);
    EXPECT_LT(notStopped.openedMs, hook.closedMs);
    EXPECT_GE(messages.All()[2].openedMs, std::max(hook.closedMs, notStopped.closedMs));
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_GE(heard[1], hook.closedMs);
    EXPECT_EQ(link->BinaryInputEvents, (std::vector<TBinaryInputEvent>{{0, 0}}));
}

TEST_F(ReportsFixture, ThePollsGoOnUnderTheBoxOfARunTheLinkCut) {
    // A run's current output is on and the link is cut: the cable is pulled (the port drops),
    // or the line hangs and the test set says nothing for 15 s. The run ends with its box, which
    // the user reads for 10 s; its poll was off, as during any run. A second into the box the
    // cable is back, on a terminal of its own after the hung line was plugged out and in: the
    // poll opens the port under the box, the link gets the test set back and stops the output
    // the cut run left on, and says so.
    struct Case {
        const char* name;
        Cut cut;
    };
    for (const Case& c : {Case{"the port dropped", Cut::Vanish}, Case{"15 s silent", Cut::Stall}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(RunBeforeSettled());
        messages.Clear();
        link->ComTimer.SetEnabled(false);
        link->RegimeActive = true;
        link->ArmWatchdog();
        int64_t lastOnMs = -1;
        const int model = emulator.AddModel([&] {
            if (emulator.Running()) lastOnMs = emulator.DeviceMs();
        });
        messages.HoldOpen(10000);
        Timer back(1000, {}, &loop);
        back.OnTimer = [&] {
            back.SetEnabled(false);
            if (c.cut == Cut::Stall) CutTestSet(Cut::Vanish);
            Restore(Cut::Vanish);
        };
        link->OnRegimeAbort = [&] {
            back.SetEnabled(true);
            ShowLinkCut(CutPointText(0, 1));
        };
        ASSERT_TRUE(CurrentOutputApplied());
        CutTestSet(c.cut);
        ASSERT_TRUE(Await(
            loop, [&] { return messages.Count() >= 2 && !messages.Standing(); }, "the boxes",
            60000));
        messages.HoldOpen(0);
        link->OnRegimeAbort = nullptr;
        emulator.RemoveModel(model);
        const auto& cut = messages.All()[0];
        EXPECT_EQ(cut.text,
                  "Нет связи с устройством!\nМогут оставаться включёнными выходы: Ia, Ib, Ic.\n"
                  "Прервана проверка точки 1 из 1.");
        EXPECT_EQ(messages.All()[1].text, kCutRunText);
        EXPECT_LT(messages.All()[1].openedMs, cut.closedMs);
        EXPECT_LT(lastOnMs, cut.closedMs);
        EXPECT_FALSE(emulator.Running());
        EXPECT_TRUE(link->Connected);
    }
}

TEST_F(ReportsFixture, AStopThatEndsARunOnASilentTestSetIsSaidOnce) {
    // A run ends, or the user stops it, and the test set says nothing more: the stop's check
    // finds it silent, the link counts as lost, and one box says so, naming the outputs the
    // silent test set may hold and what the stop cut. A run that said the link lost in its own
    // box first is not said again; a stop that ends no run is said without a cut.
    link->ComTimer.SetEnabled(false);
    const std::string lost =
        "Нет связи с устройством!\nМогут оставаться включёнными выходы: Ia, Ib, Ic.";
    struct Case {
        const char* name;
        bool endsRun;
        const char* cut;
        bool runSaysIt;
        std::vector<std::string> boxes;
    };
    for (const Case& c : {Case{"the user's Stop",
                               true,
                               "Прервана проверка точки 2 из 6.",
                               false,
                               {lost + "\nПрервана проверка точки 2 из 6."}},
                          Case{"a complete run's end", true, "", false, {lost}},
                          Case{"the run said it",
                               true,
                               "Прервана проверка точки 2 из 6.",
                               true,
                               {lost + "\nПрервана проверка точки 2 из 6."}},
                          Case{"no run's end", false, "", false, {lost}}}) {
        SCOPED_TRACE(c.name);
        emulator.Mute = false;
        ASSERT_TRUE(Await(
            loop, [&] { return link->Connected && !link->StopUnconfirmed(); },
            "the test set answering", 10000));
        messages.Clear();
        ASSERT_TRUE(CurrentOutputApplied());
        emulator.Mute = true;
        const int64_t stopped = loop.NowMs();
        link->StopOutput();
        if (c.endsRun) link->SayIfSilent(c.cut);
        if (c.runSaysIt) ShowLinkCut(c.cut);
        ASSERT_TRUE(Await(
            loop, [&] { return !link->Connected; }, "the link lost", 5000));
        EXPECT_LE(loop.NowMs() - stopped, 2100);
        loop.Advance(3000);
        EXPECT_EQ(messages.Texts(), c.boxes);
        if (!c.boxes.empty() && !c.runSaysIt) {
            EXPECT_LE(messages.All()[0].openedMs - stopped, 2100);
        }
    }
}

TEST_F(ReportsFixture, ATestSetSwitchedOffAndOnIsKnownAtOnceWhateverItsCounts) {
    // The test set switched off and on within a poll, the line kept, with its counts as a short
    // session and as a long one leaves them (200 streams begun, 150 event reports): its first
    // status carries another mark of its start and counts from 0. No report counts as lost. In
    // a point (its output on, the relay not operated yet) the point is cut: never judged on
    // the fresh test set, it goes again from a stop (the run asks at once), and the box of a
    // second time says what happened. Between points nothing else changes.
    link->ComTimer.SetEnabled(false);
    emulator.Device.AddElement({0, 3, 1.0, false, 0.5, 0.95, 0.0});
    struct Case {
        const char* name;
        bool longSession;
        bool inPoint;
    };
    for (const Case c : {Case{"short session, in a point", false, true},
                         Case{"long session, in a point", true, true},
                         Case{"long session, between points", true, false}}) {
        SCOPED_TRACE(c.name);
        if (c.longSession) emulator.SetCounts(200, 150, 0);
        link->SendStateRequest();
        ASSERT_TRUE(RunBeforeSettled());
        const uint64_t lost = link->ReportsLost();
        if (c.inPoint) {
            link->CreditFromNextOutput();
            SendAC(2.0, false, 0);
            ASSERT_TRUE(Await(
                loop, [&] { return link->CreditStartTime() >= 0; }, "the point's output", 3000));
        } else {
            link->CreditEverything();
        }
        const uint16_t mark = emulator.StartMark();
        emulator.Restart();
        EXPECT_NE(emulator.StartMark(), mark);
        if (c.inPoint) {
            ASSERT_TRUE(Await(
                loop, [&] { return link->PointReportLost(); }, "the cut point", 1000));
            EXPECT_TRUE(link->RestartMet());
            EXPECT_FALSE(link->NoiseMet());
            EXPECT_TRUE(link->OutputReportOverdue(1500));
            ASSERT_TRUE(Await(
                loop, [&] { return emulator.StopsTaken() == 1; }, "the stop", 1000));
            ASSERT_TRUE(link->ConfirmAnswering());
            EXPECT_TRUE(link->DropUntakenOutputs());
            EXPECT_EQ(OutputLostHeadline(), kTestSetRestartedText);
        } else {
            link->SendStateRequest();
            ASSERT_TRUE(RunBeforeSettled());
            EXPECT_FALSE(link->PointReportLost());
            EXPECT_FALSE(link->OutputReportOverdue(1500));
            EXPECT_EQ(emulator.StopsTaken(), 0);
        }
        EXPECT_EQ(link->ReportsLost(), lost);
        EXPECT_FALSE(emulator.Running());
        EXPECT_TRUE(link->Connected);
        link->CreditEverything();
        ASSERT_TRUE(RunBeforeSettled());
    }
}

TEST_F(ReportsFixture, ARestartedTestSetGetsItsSettingsAgainProvenByItsStatuses) {
    // The program sent the binary inputs (input 1 stops the test set, input 3 starts it), the
    // binary outputs (output 2 on from the start), an analog input's function, the sound and
    // the mains synchronisation switched on, a GPS start time and the password. The test set is
    // switched off and on while idle, in a point (its output on), with the inputs or the analog
    // input's function it is sent again lost on the line once, or the inputs every time. The link
    // sends every setting again before anything else (the point's stop), the test set's statuses
    // prove each group taken, and then one notice says what went again, and that the password must
    // be given again; no box. A group the test set never takes is said in one box that names it,
    // and the notice leaves it out (the inputs and outputs, said as one, altogether; a service
    // switch by its name).
    link->ComTimer.SetEnabled(false);
    const Bytes inputs = {CmdStopDeviceInputs, 1, 1, CmdStartDeviceInputs, 4, 4};
    Bytes outputs = EmptyBinaryOutputConfig();
    outputs[1] = 0x02;
    const Bytes function = {AnalogInputCommand(0, AnalogInputOn), 1};
    for (const Bytes& m : {inputs, outputs, function, Bytes{CmdSoundOn}, Bytes{CmdNetworkSyncOn},
                           GpsStartTimeCommand(10, 30, 15)})
        link->SendConfiguration(m);
    std::vector<std::string> notices;
    link->OnLinkNotice = [&](const std::string& text) { notices.push_back(text); };
    const std::string again = std::string(kRestartNoticeText) + " " + kConfigurationAgainText +
                              " " + kServiceAgainText +
                              "звук, синхронизация от сети, время старта по GPS.";
    struct Case {
        const char* name;
        bool inPoint;
        uint8_t lostCode;
        int lost;
    };
    for (const Case c :
         {Case{"idle", false, 0, 0}, Case{"in a point", true, 0, 0},
          Case{"its inputs lost once", false, CmdStopDeviceInputs, 1},
          Case{"its analog function lost once", false, function[0], 1},
          Case{"its inputs lost every time", false, CmdStopDeviceInputs, 3},
          Case{"its mains synchronisation lost every time", false, CmdNetworkSyncOn, 3}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(RunBeforeSettled());
        ASSERT_TRUE(Await(
            loop, [&] { return link->SentSettings().Held().Holds(); }, "the settings held", 3000));
        notices.clear();
        messages.Clear();
        link->PasswordSent();
        if (c.inPoint) {
            link->CreditFromNextOutput();
            SendAC(2.0, false, 0);
            ASSERT_TRUE(Await(
                loop, [&] { return link->CreditStartTime() >= 0; }, "the point's output", 3000));
        }
        emulator.LoseCommands(c.lostCode, c.lost);
        emulator.ClearLog();
        emulator.Restart();
        EXPECT_EQ(emulator.StopMask(), 0);
        EXPECT_FALSE(emulator.NetworkSyncOn());
        ASSERT_TRUE(Await(
            loop, [&] { return !link->Restart().Pending(); }, "the test set's word", 10000));
        loop.Advance(100);
        const bool failed = c.lost > 2;
        const bool syncFailed = failed && c.lostCode == CmdNetworkSyncOn;
        EXPECT_EQ(emulator.StopMask(), failed && !syncFailed ? 0 : 1);
        EXPECT_EQ(emulator.StartMask(), 4);
        EXPECT_EQ(emulator.OutputConfig().StartMask, 2);
        EXPECT_TRUE(emulator.SoundOn());
        EXPECT_EQ(emulator.NetworkSyncOn(), !syncFailed);
        EXPECT_EQ(emulator.GpsStartTime(), (std::array<int, 3>{10, 30, 15}));
        EXPECT_EQ(link->SentSettings().SoundReported(), 1);
        EXPECT_EQ(link->SentSettings().NetworkSyncReported(), syncFailed ? 0 : 1);
        // The settings before anything else that stops or starts something.
        const std::vector<uint8_t> codes = emulator.Codes();
        const auto first = std::find_if(codes.begin(), codes.end(), [](uint8_t code) {
            return code == CmdStop || code == CmdACOutput;
        });
        EXPECT_EQ(std::count(codes.begin(), first, CmdBinaryOutputConfig), 1);
        if (syncFailed) {
            EXPECT_EQ(notices,
                      std::vector<std::string>{again.substr(0, again.find(kServiceAgainText)) +
                                               kServiceAgainText + "звук, время старта по GPS. " +
                                               kPasswordNotKeptText});
            ASSERT_TRUE(Await(
                loop, [&] { return !messages.Texts().empty(); }, "the box", 3000));
            EXPECT_EQ(messages.Texts(),
                      std::vector<std::string>{"Установка не приняла настройки: синхронизация от "
                                               "сети."});
            link->SendConfiguration({CmdNetworkSyncOn});
            ASSERT_TRUE(Await(
                loop, [&] { return link->SentSettings().Held().Holds(); }, "held", 3000));
        } else if (failed) {
            EXPECT_EQ(notices, std::vector<std::string>{
                                   std::string(kRestartNoticeText) + " " + kServiceAgainText +
                                   "звук, синхронизация от сети, время старта по GPS. " +
                                   kPasswordNotKeptText});
            ASSERT_TRUE(Await(
                loop, [&] { return !messages.Texts().empty(); }, "the box", 3000));
            EXPECT_EQ(messages.Texts(),
                      std::vector<std::string>{"Установка не приняла настройки: бинарные входы."});
            EXPECT_FALSE(link->SentSettings().Held().Holds());
            // Given back by hand: held again.
            link->SendConfiguration(inputs);
            ASSERT_TRUE(Await(
                loop, [&] { return link->SentSettings().Held().Holds(); }, "held", 3000));
            EXPECT_EQ(emulator.StopMask(), 1);
        } else {
            EXPECT_EQ(notices, std::vector<std::string>{again + " " + kPasswordNotKeptText});
            EXPECT_TRUE(messages.Texts().empty());
        }
        // What the test set holds is what the link believes it holds.
        for (int g = 0; g < kConfigRegisters; ++g)
            EXPECT_EQ(emulator.Registers().Kept[static_cast<size_t>(g)],
                      link->SentSettings().Held().Register(static_cast<TConfigGroup>(g)));
        if (c.inPoint) EXPECT_TRUE(link->PointReportLost());
        EXPECT_TRUE(link->Connected);
        link->CreditEverything();
    }
}

TEST_F(ReportsFixture, ARunEndedWhileASettingGoesAgainSaysItInItsOneBox) {
    // The line loses every send of the binary inputs; a run ends with its box while they still
    // go again (its output was not sent on a test set lacking them), on a line whose reports
    // come 300 ms late: the box waits for the test set's word on them and names them in its
    // first line; no box of their own follows.
    link->ComTimer.SetEnabled(false);
    SlowLine(300);
    ASSERT_TRUE(RunBeforeSettled());
    emulator.LoseCommands(CmdStopDeviceInputs, 3);
    link->SendConfiguration({CmdStopDeviceInputs, 1, 1, CmdStartDeviceInputs, 0, 0});
    loop.Advance(100);
    ASSERT_FALSE(link->SentSettings().Settled());
    ShowOutputLost("Прервана проверка точки 1 из 4.");
    ASSERT_TRUE(Await(
        loop, [&] { return messages.Count() > 0; }, "the run's box", 10000));
    loop.Advance(2000);  // no box of their own after it
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Установка не приняла настройки: "
                                                         "бинарные входы.\nПрервана проверка "
                                                         "точки 1 из 4."});
    emulator.LoseCommands(0, 0);
    emulator.ReplyDelayMs = 0;
}

TEST_F(ReportsFixture, ATestSetThatFallsSilentIsSaidWithin2sOfItsLastReportWhereverItDoes) {
    // An output is on and nothing asks the test set anything (no run's question, no stop's
    // check): it falls silent, taking what it is sent and answering nothing, or its line
    // stalls. Within 2 s of its last report the link counts as lost and one box names the
    // outputs it may hold, also under another box the user reads meanwhile. An idle test set
    // that falls silent is only shown lost. Back again, what it ran is stopped.
    link->ComTimer.SetEnabled(false);
    struct Case {
        const char* name;
        bool outputOn;
        bool underBox;
        bool stall;
    };
    for (const Case& c : {Case{"an output on", true, false, false},
                          Case{"an output on, the line stalled", true, false, true},
                          Case{"an output on, under another box", true, true, false},
                          Case{"idle", false, false, false}}) {
        SCOPED_TRACE(c.name);
        emulator.Mute = false;
        emulator.StallLine(false);
        link->OnRegimeAbort = nullptr;
        ASSERT_TRUE(RunBeforeSettled());
        messages.HoldOpen(0);
        messages.Clear();
        if (c.outputOn) ASSERT_TRUE(CurrentOutputApplied());
        loop.Advance(700);  // the test set's own statuses go on meanwhile
        int64_t lastReport = -1, lostMs = -1;
        link->OnLinkState = [&] {
            if (!link->Connected && lostMs < 0) lostMs = loop.NowMs();
        };
        Timer cut(c.underBox ? 500 : 1, {}, &loop);
        cut.OnTimer = [&] {
            cut.SetEnabled(false);
            if (c.stall)
                emulator.StallLine(true);
            else
                emulator.Mute = true;
            lastReport = emulator.LastSentMs();
        };
        cut.SetEnabled(true);
        Timer other(1, {}, &loop);
        other.OnTimer = [&] {
            other.SetEnabled(false);
            ShowInfo("Другое окно.");
        };
        if (c.underBox) {
            messages.HoldOpen(10000);
            other.SetEnabled(true);
        }
        ASSERT_TRUE(Await(
            loop, [&] { return lostMs >= 0; }, "the link lost", 15000));
        link->OnLinkState = nullptr;
        EXPECT_LE(lostMs - lastReport, 2000);
        const size_t before = c.underBox ? 1 : 0;
        if (!c.outputOn) {
            loop.Advance(3000);
            EXPECT_EQ(messages.Count(), before);
            continue;
        }
        ASSERT_TRUE(Await(
            loop, [&] { return messages.Count() > before; }, "the box", 5000));
        const auto& box = messages.All()[before];
        EXPECT_EQ(box.text,
                  "Нет связи с устройством!\n"
                  "Могут оставаться включёнными выходы: Ia, Ib, Ic.");
        EXPECT_EQ(box.kind, MsgKind::Warning);
        EXPECT_LE(box.openedMs - lastReport, 2000);
        if (c.underBox) EXPECT_LT(box.openedMs, messages.All()[0].closedMs);
        ASSERT_TRUE(Await(
            loop, [&] { return !messages.Standing(); }, "the boxes read", 30000));
        messages.HoldOpen(0);
        emulator.Mute = false;
        emulator.StallLine(false);
        ASSERT_TRUE(Await(
            loop, [&] { return !emulator.Running() && link->Connected; }, "the output stopped",
            10000));
        EXPECT_TRUE(Await(
            loop, [&] { return messages.Texts().back() == kCutRunText; },
            "the word that the cut regime was stopped", 3000));
    }
}

TEST_F(ReportsFixture, ASilentTestSetsBoxIsTrueWhenItOpens) {
    // An output on, the test set falls silent while a wait of the program's is under way (a
    // run's pause, 6 s), under which the link's box waits. Silent still when the wait ends:
    // the box says so. Answering again before that: "Нет связи с устройством!" would be untrue
    // and never opens; the stop owed goes, and the box says what the test set was found doing.
    link->ComTimer.SetEnabled(false);
    for (const bool back : {false, true}) {
        SCOPED_TRACE(back ? "back before the box" : "silent still");
        emulator.Mute = false;
        ASSERT_TRUE(RunBeforeSettled());
        messages.Clear();
        ASSERT_TRUE(CurrentOutputApplied());
        int64_t waitEnded = -1;
        Timer wait(1, {}, &loop);
        wait.OnTimer = [&] {
            wait.SetEnabled(false);
            emulator.Mute = true;
            loop.Delay(6000);
            waitEnded = loop.NowMs();
        };
        Timer answer(4000, {}, &loop);
        answer.OnTimer = [&] {
            answer.SetEnabled(false);
            emulator.Mute = false;
        };
        wait.SetEnabled(true);
        answer.SetEnabled(back);
        ASSERT_TRUE(Await(
            loop, [&] { return waitEnded >= 0; }, "the wait's end", 10000));
        EXPECT_EQ(link->Connected, back);
        if (!back) {
            ASSERT_TRUE(Await(
                loop, [&] { return messages.Count() > 0; }, "the box", 1000));
            EXPECT_EQ(messages.Texts(),
                      std::vector<std::string>{"Нет связи с устройством!\n"
                                               "Могут оставаться включёнными выходы: Ia, Ib, Ic."});
            continue;
        }
        ASSERT_TRUE(Await(
            loop, [&] { return !emulator.Running(); }, "the output stopped", 3000));
        ASSERT_TRUE(Await(
            loop, [&] { return messages.Count() > 0; }, "the run's box", 3000));
        loop.Advance(2000);  // and no other box
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{kCutRunText});
    }
    emulator.Mute = false;
}

TEST_F(ReportsFixture, AWindowsBoxOfAReportOpensOnceNoWaitIsUnderWay) {
    // The device information comes while a wait of the program's is under way (a run's pause,
    // 3 s): its box opens at the first turn of the loop after that wait, which ends on time
    // though the user reads the box for 10 s. With no wait under way it opens at once.
    link->OnDeviceInfo = [&](const std::string& text) {
        link->ShowWhenFree(MsgKind::Information, [text] { return text; });
    };
    messages.HoldOpen(10000);
    for (const unsigned waitMs : {3000u, 0u}) {
        SCOPED_TRACE(std::to_string(waitMs) + " ms wait");
        messages.Clear();
        int64_t asked = -1, waitEnded = -1;
        Timer wait(1, {}, &loop);
        wait.OnTimer = [&] {
            wait.SetEnabled(false);
            asked = loop.NowMs();
            link->SendByte(CmdAboutDevice);
            if (waitMs > 0) loop.Delay(waitMs);
            waitEnded = loop.NowMs();
        };
        wait.SetEnabled(true);
        ASSERT_TRUE(Await(
            loop, [&] { return messages.Count() > 0; }, "the box", 10000));
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{emulator.DeviceInfoText});
        const auto& box = messages.All()[0];
        EXPECT_EQ(box.kind, MsgKind::Information);
        EXPECT_EQ(waitEnded - asked, waitMs);
        EXPECT_GE(box.openedMs, waitEnded);
        EXPECT_LE(box.openedMs - waitEnded, 100);
        ASSERT_TRUE(Await(
            loop, [&] { return !messages.Standing(); }, "the box read", 20000));
    }
}
