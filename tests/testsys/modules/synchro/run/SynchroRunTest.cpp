// The synchronizer's closed-loop run against the emulated test set on virtual time, with an
// emulated synchronizer that regulates system 2 and closes its breaker output inside its window.

#include <gtest/gtest.h>

#include <cmath>

#include "graphlib/core/NumericUtils.h"
#include "tests/emulators/testset/SynchronizerDevice.h"
#include "tests/support/AwaitEvent.h"
#include "tests/testsys/shell/link/LinkFixture.h"
#include "testsys/modules/synchro/SynchroGrid.h"
#include "testsys/modules/synchro/SynchroReportLines.h"
#include "testsys/modules/synchro/SynchroRun.h"

namespace {

/// The "|"-separated fields of a protocol line.
std::vector<std::string> SplitFields(const std::string& line) {
    std::vector<std::string> fields(1);
    for (char c : line)
        if (c == '|')
            fields.emplace_back();
        else
            fields.back() += c;
    return fields;
}

/// Records what the run asks of its window.
class FakeView : public TSynchroRunView {
public:
    std::string caption;
    std::vector<std::string> captions;
    bool enabled = true;
    std::vector<int> rows;
    int refreshes = 0, system2Shown = 0, planeRepaints = 0, scopes = 0;
    std::string elapsed, runTime;
    std::array<bool, 8> lamps{};
    std::function<void()> onRefresh;

    void SetStartCaption(TSynchroStart, const std::string& c) override {
        caption = c;
        captions.push_back(c);
    }
    void EnableRunControls(bool on, bool) override { enabled = on; }
    void SelectRow(int row) override { rows.push_back(row); }
    void ShowRunSystem2() override {}
    void ShowSystem2() override { ++system2Shown; }
    void ShowRunTime(const std::string& t) override { runTime = t; }
    void ShowElapsed(const std::string& t) override { elapsed = t; }
    void RefreshPoints() override {
        ++refreshes;
        if (onRefresh) onRefresh();
    }
    void RepaintPlane() override { ++planeRepaints; }
    void DrawSynchronoscope() override { ++scopes; }
    void SetLamp(int input, bool on) override { lamps[input] = on; }
};

class SynchroRun : public LinkFixture {
protected:
    void SetUp() override {
        LinkFixture::SetUp();
        DeviceRangeTable = MakeDeviceRangeTable();
        ASSERT_TRUE(Connect());
        DataModuleCom = link.get();
        emulator.KeepReceived = false;  // long runs
        object.PauseTime = 0.5;
        run = std::make_unique<TSynchroRun>(object, &plane, view, &loop);
        // As the window does: the marks (and the expected outcomes) and the paths anew.
        view.onRefresh = [this] {
            plane.BuildPointsGraph(false);
            plane.BuildTrajectoryGraphs(false);
        };
        link->OnBinaryInputEvents = [this] { run->RecordInputEvents(); };
        link->OnBinaryInputState = [this](uint8_t s) { run->ShowInputStates(s); };
        link->OnRegimeAbort = [this] { run->AbortRun(); };
    }
    void TearDown() override {
        run.reset();
        DataModuleCom = nullptr;
    }

    TPointControl& AddPoint(double dU, double dPhi, double df) {
        object.Points.push_back(
            std::make_unique<TPointControl>(object.U1 + dU, object.Phi1 + dPhi, object.F1 + df));
        return *object.Points.back();
    }

    /// Runs the point set to its end (or until maxMs passed).
    bool RunAll(int64_t maxMs) {
        run->StartClick(TSynchroStart::PointSet);
        return loop.AdvanceUntil([&] { return run->RunIdle; }, maxMs, 5);
    }

    TObjSynchro object;
    TGraphPreview preview{nullptr, {}, {}, {}};
    TSynchroPlane plane{preview, object};
    FakeView view;
    SynchronizerDevice device{emulator};
    std::unique_ptr<TSynchroRun> run;
};

TEST_F(SynchroRun, WindowModeEvaluatesEachCloseCommandAgainstTheTolerances) {
    object.SlipPeriods = 1;
    TPointControl& inside = AddPoint(0.5, 30, -0.08);  // inside: must close
    TPointControl& outside = AddPoint(5, 30, 0.2);     // outside: must not
    TPointControl& band = AddPoint(1.97, -20, 0.09);   // in the tolerance band
    ASSERT_TRUE(RunAll(60000));

    EXPECT_EQ(inside.Expected, 1);
    EXPECT_TRUE(inside.CmdCame);
    EXPECT_EQ(inside.Result, prPass);
    ASSERT_GE(device.CommandAngles.size(), 1u);
    // Measured at the test set's time of the command: within a step of the device's angle.
    EXPECT_NEAR(inside.AngleAtCmd, device.CommandAngles[0], 0.1);
    EXPECT_NEAR(inside.AngleAtClose, inside.AngleAtCmd + 360 * -0.08 * object.CBCloseTime, 0.01);
    EXPECT_NEAR(inside.UAtCmd, object.U1 + 0.5, 1e-9);
    EXPECT_NEAR(inside.FAtCmd, object.F1 - 0.08, 1e-9);

    EXPECT_EQ(outside.Expected, -1);
    EXPECT_FALSE(outside.CmdCame);
    EXPECT_EQ(outside.Result, prPass);
    EXPECT_EQ(outside.AngleAtCmd, kNoAngle);

    EXPECT_EQ(band.Expected, 0);
    EXPECT_TRUE(band.CmdCame);  // the device's window reaches into the band
    EXPECT_EQ(band.Result, prPass);

    EXPECT_EQ(view.rows, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(view.enabled);
    EXPECT_EQ(view.caption, "Старт");
    EXPECT_FALSE(link->RegimeActive);
    EXPECT_EQ(emulator.OutputKind(), 0);  // stopped
    EXPECT_FALSE(object.PointerLive);
    EXPECT_EQ(object.LastCmdAngle, band.AngleAtCmd);
}

TEST_F(SynchroRun, AWindowCommandOutsideTheSectorFails) {
    object.SlipPeriods = 1;
    device.CloseAngle = 60;  // the device's sector is far too wide
    device.LeadTime = -0.5;  // and it closes late: 0.5 s after the zero crossing
    TPointControl& p = AddPoint(0, 30, -0.08);
    ASSERT_TRUE(RunAll(60000));
    EXPECT_TRUE(p.CmdCame);
    EXPECT_NEAR(p.AngleAtCmd, -14.4, 0.2);  // 360 x 0.08 x 0.5
    EXPECT_EQ(p.Result, prFail);
}

TEST_F(SynchroRun, ACloseCommandShorterThanATickIsCaught) {
    object.SlipPeriods = 1;
    device.PulseMs = 5;
    TPointControl& p = AddPoint(0, 30, -0.08);
    ASSERT_TRUE(RunAll(60000));
    EXPECT_TRUE(p.CmdCame);
    EXPECT_EQ(p.Result, prPass);
}

TEST_F(SynchroRun, WindowPointWithoutSlipRunsItsLongestTime) {
    object.MaxTime = 10;
    TPointControl& p = AddPoint(0, 90, 0);  // standing at 90 degrees: never in the sector
    ASSERT_TRUE(RunAll(60000));
    EXPECT_EQ(p.Expected, 1);
    EXPECT_FALSE(p.CmdCame);
    EXPECT_EQ(p.Result, prFail);
    EXPECT_NEAR(run->ElapsedSeconds(), 10, 0.1);
}

TEST_F(SynchroRun, LinearModelFollowsTheRaiseAndLowerCommands) {
    object.Mode = smLinearModel;
    object.MaxTime = 120;
    device.Regulate = true;
    TPointControl& p = AddPoint(6, 0, -0.3);
    ASSERT_TRUE(RunAll(200000));
    EXPECT_TRUE(p.CmdCame);
    EXPECT_EQ(p.Result, prPass);
    EXPECT_LE(std::fabs(p.UAtCmd - object.U1), 2);
    EXPECT_LE(std::fabs(p.FAtCmd - object.F1), 0.1);
    // The path on the plane starts at the point and ends at the command.
    ASSERT_GT(p.Trajectory.size(), 10u);
    EXPECT_NEAR(p.Trajectory.front().Y, 6, 0.1);
    EXPECT_NEAR(p.Trajectory.back().Y, p.UAtCmd - object.U1, 1e-9);
    // System 2 is back at the point's values after the run.
    EXPECT_EQ(object.U2Begin, p.U);
    EXPECT_EQ(object.F2Begin, p.F);
    EXPECT_GE(view.system2Shown, 1);
}

TEST_F(SynchroRun, LinearModelWithoutCommandFailsAtMaxTime) {
    object.Mode = smLinearModel;
    object.MaxTime = 10;
    TPointControl& p = AddPoint(6, 0, -0.3);  // the device does not regulate: never inside
    ASSERT_TRUE(RunAll(60000));
    EXPECT_FALSE(p.CmdCame);
    EXPECT_EQ(p.Result, prFail);
    EXPECT_TRUE(p.Trajectory.empty());  // system 2 never moved
}

TEST_F(SynchroRun, APointHeldAtALimitOfTheTestSetEndsThereAndTheRunGoesOn) {
    object.Mode = smLinearModel;
    object.MaxTime = 120;
    object.dUdt = 10;
    object.dfdt = 0.5;
    device.Regulate = true;
    // The first point's synchronizer has its voltage commands wired the wrong way round: it
    // drives system 2 up to the test set's largest voltage and holds it there.
    TPointControl& held = AddPoint(6, 0, -0.3);
    TPointControl& fine = AddPoint(0.3, 30, -0.05);
    int64_t heldEnd = -1;
    Timer rewire(5, {}, &loop);
    rewire.OnTimer = [&] {
        const bool second = object.PointIndex == 1;
        device.InUUp = second ? 0 : 1;
        device.InUDown = second ? 1 : 0;
        if (heldEnd < 0 && held.Result != prNotTested) heldEnd = loop.NowMs();
    };
    rewire.SetEnabled(true);
    const int64_t start = loop.NowMs();
    ASSERT_TRUE(RunAll(200000));
    rewire.SetEnabled(false);
    // 19 V at 10 V/s after the pause: the point ended some 2.5 s after the start, far from its
    // 120 s.
    ASSERT_GT(heldEnd, 0);
    EXPECT_LT(heldEnd - start, 5000);
    EXPECT_EQ(held.Result, prLimit);
    EXPECT_EQ(held.Limit, TSynchroLimit::UMax);
    EXPECT_EQ(held.LimitValue, DeviceRangeTable.UMaxAC);
    EXPECT_FALSE(held.CmdCame);
    EXPECT_EQ(LimitText(held), "Достигнут предел устройства: U = 125.00 В");
    EXPECT_EQ(fine.Result, prPass);
    EXPECT_EQ(fine.Limit, TSynchroLimit::None);
    // The protocol names it under the point.
    const std::vector<std::string> lines = ModelTableLines(object);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(SplitFields(lines[0]).back(), "±");
    EXPECT_EQ(lines[2], "    Достигнут предел устройства: U = 125.00 В");
    // A new run forgets the limit.
    object.ResetResults(0);
    EXPECT_EQ(held.Limit, TSynchroLimit::None);
    EXPECT_EQ(LimitText(held), "");
}

TEST_F(SynchroRun, NonlinearModelReachesTheWindow) {
    object.Mode = smNonlinearModel;
    object.MaxTime = 200;
    object.dUdt = 2;
    object.dfdt = 0.2;
    device.Regulate = true;
    TPointControl& p = AddPoint(4, 0, -0.25);
    ASSERT_TRUE(RunAll(300000));
    EXPECT_TRUE(p.CmdCame);
    EXPECT_EQ(p.Result, prPass);
    EXPECT_GT(p.Trajectory.size(), 10u);
}

TEST_F(SynchroRun, TrajectoryPointsAreRecordedWithoutVerdict) {
    object.Mode = smTrajectory;
    object.ActivePoints = &object.ManualPoints;
    auto m = std::make_unique<TPointControlManual>(103, 0, 49.8);
    m->UEnd = 99;
    m->FEnd = 50.2;
    m->dUdt = 0.5;
    m->dfdt = 0.05;
    TPointControlManual& p = *m;
    object.ManualPoints.push_back(std::move(m));
    auto still = std::make_unique<TPointControlManual>(110, 0, 50);  // no rates: time 0
    still->UEnd = 110;
    still->FEnd = 50;
    object.ManualPoints.push_back(std::move(still));
    ASSERT_TRUE(RunAll(60000));
    EXPECT_EQ(p.Result, prRecorded);
    EXPECT_EQ(object.ManualPoints[1]->Result, prRecorded);
    EXPECT_FALSE(object.ManualPoints[1]->CmdCame);
    EXPECT_EQ(object.ManualPoints[1]->Trajectory.size(), 1u);  // the end position only
    EXPECT_EQ(preview.TestPointKind, 14);
    EXPECT_EQ(view.runTime, "");
    ASSERT_FALSE(p.Trajectory.empty());
}

TEST_F(SynchroRun, OnASlowLineTheValuesAtTheCommandAreThoseTheTestSetHadOut) {
    // System 2 moves along its trajectory (the angle comes back through zero after 1.2 s,
    // inside the window) while the close command's report comes, 200 ms late: 0.1 V and
    // 0.004 Hz further on by then.
    emulator.ReplyDelayMs = 200;
    object.Mode = smTrajectory;
    object.ActivePoints = &object.ManualPoints;
    auto m = std::make_unique<TPointControlManual>(object.U1 + 1, 30, object.F1 - 0.08);
    m->UEnd = object.U1 - 1;
    m->FEnd = object.F1 + 0.2;
    m->dUdt = 0.5;
    m->dfdt = 0.02;
    TPointControlManual& p = *m;
    object.ManualPoints.push_back(std::move(m));
    ASSERT_TRUE(RunAll(60000));
    ASSERT_TRUE(p.CmdCame);
    ASSERT_EQ(device.CommandAngles.size(), 1u);
    EXPECT_NEAR(p.UAtCmd - object.U1, device.CommandDU[0], 0.01);
    EXPECT_NEAR(p.FAtCmd - object.F1, device.CommandDF[0], 0.001);
    EXPECT_NEAR(NormalizeAngle180(p.AngleAtCmd), device.CommandAngles[0], 0.1);
}

TEST_F(SynchroRun, AChatteringCloseContactOnASlowLineCountsForItsOwnPointOnly) {
    // The close contact chatters (back after 60 ms, again after 120 ms) at its closing and at
    // its opening when the outputs go off; the reports come late, so that a point's chatter and
    // its contact still closed reach the program after the next point has begun. Points that
    // must close alternate with points outside the window, which must get no command.
    object.SlipPeriods = 1;
    emulator.ContactBounces = 2;
    TPointControl& in1 = AddPoint(0.5, 30, -0.08);
    TPointControl& out1 = AddPoint(5, 30, 0.2);
    TPointControl& in2 = AddPoint(-0.5, -30, 0.08);
    TPointControl& out2 = AddPoint(-5, 30, -0.2);
    for (const int delayMs : {200, 300, 700})
        for (const double pause : {0.0, 0.5}) {  // the window's shortest pause, and longer
            SCOPED_TRACE(std::to_string(delayMs) + " ms late, pause " + std::to_string(pause));
            emulator.ReplyDelayMs = delayMs;
            object.PauseTime = pause;
            device.CommandAngles.clear();
            ASSERT_TRUE(RunAll(120000));
            ASSERT_EQ(device.CommandAngles.size(), 2u);
            size_t k = 0;
            for (TPointControl* p : {&in1, &in2}) {
                EXPECT_TRUE(p->CmdCame);
                EXPECT_EQ(p->Result, prPass);
                EXPECT_NEAR(p->UAtCmd, p->U, 1e-9);
                EXPECT_NEAR(p->FAtCmd, p->F, 1e-9);
                EXPECT_NEAR(NormalizeAngle180(p->AngleAtCmd), device.CommandAngles[k++], 0.1);
            }
            for (TPointControl* p : {&out1, &out2}) {
                EXPECT_FALSE(p->CmdCame);
                EXPECT_EQ(p->Result, prPass);
            }
        }
}

TEST_F(SynchroRun, APointTheTestSetTookLateIsJudgedByItsOwnTime) {
    // A slow line brings the point's output to the test set some 0.7 s after it was sent: the
    // angle crosses zero 12.29 s into the point by the test set's clock, within its 12.5 s,
    // but past them by the program's. The synchronizer closed within the point.
    object.SlipPeriods = 1;
    object.PauseTime = 0;
    TPointControl& p = AddPoint(0.5, -6, -0.08);
    loop.Advance(300);
    emulator.LineRate = 60;  // bytes/s: the 50 bytes of the output
    ASSERT_TRUE(RunAll(60000));
    ASSERT_EQ(device.CommandAngles.size(), 1u);
    EXPECT_TRUE(p.CmdCame);
    EXPECT_EQ(p.Result, prPass);
    EXPECT_NEAR(NormalizeAngle180(p.AngleAtCmd), device.CommandAngles[0], 0.1);
}

TEST_F(SynchroRun, ACommandAfterATurnOfSlipReadsAsTheTesterSeesIt) {
    // System 2 starts 30 degrees behind and slips further behind. The synchronizer leads by the
    // breaker's closing time: its command comes 2.9 degrees before the zero crossing that
    // follows nearly a turn of slip, and the breaker closes at it, where the slip angle has run
    // to -360. The angles read within half a turn (2.9 and 0, not -357.1 and -360), on the
    // synchronoscope as in the point, and the point passes.
    object.SlipPeriods = 1;
    device.LeadTime = object.CBCloseTime;
    TPointControl& p = AddPoint(0.5, -30, -0.08);
    ASSERT_TRUE(RunAll(60000));
    ASSERT_EQ(device.CommandAngles.size(), 1u);
    EXPECT_TRUE(p.CmdCame);
    EXPECT_EQ(p.Result, prPass);
    EXPECT_NEAR(p.AngleAtCmd, device.CommandAngles[0], 0.1);
    EXPECT_NEAR(p.AngleAtCmd, 2.88, 0.1);
    EXPECT_NEAR(p.AngleAtClose, 0, 0.1);
    EXPECT_EQ(object.LastCmdAngle, p.AngleAtCmd);
    EXPECT_EQ(object.LastCloseAngle, p.AngleAtClose);
}

TEST_F(SynchroRun, APointsOutputTheLineLosesIsSentAgainAndLostTwiceCutsTheRun) {
    // The line loses or garbles the command that puts a point's systems on: the test set never
    // applies it and reports nothing of it, though it answers. The point is sent once more;
    // lost again, the run ends with one box naming it and saying what the line did, the link
    // not said lost. No point is judged on a synchronizer that never saw its voltages.
    object.SlipPeriods = 1;
    TPointControl& inside = AddPoint(0.5, 30, -0.08);
    TPointControl& outside = AddPoint(5, 30, 0.2);
    for (const OutputSpoil& c : OutputSpoils(CmdACOutput)) {
        SCOPED_TRACE(c.Name);
        messages.Clear();
        c.Spoil();
        ASSERT_TRUE(RunAll(60000));
        if (c.Cut) {
            EXPECT_EQ(messages.Texts(),
                      std::vector<std::string>{"Помехи на линии связи с установкой!\n"
                                               "Прервана проверка точки 1 из 2."});
            EXPECT_TRUE(link->Connected);
            EXPECT_EQ(inside.Result, prNotTested);
            EXPECT_EQ(outside.Result, prNotTested);
        } else {
            EXPECT_TRUE(messages.Texts().empty());
            EXPECT_TRUE(inside.CmdCame);
            EXPECT_EQ(inside.Result, prPass);
            EXPECT_EQ(outside.Result, prPass);
        }
    }
}

TEST_F(SynchroRun, AStopTheLineLosesHoldsTheNextPoint) {
    // The line loses the stop after the first point, in which the synchronizer gave its
    // command, once or on every send (the run's and the link's two sends again), on a good line
    // and on lines whose reports come 100 and 300 ms late. The second point's systems never go
    // over the first's (the synchronizer, armed again only while the outputs are off, would give
    // no command): the run waits for the test set's word on the stop. Taken at a send again,
    // the second point gets its command, without a box. Taken at none, the run ends there with
    // one box that says the line's noise and names the second point: the stop of the run's end
    // gets through before the box opens, and the box says so by saying nothing more.
    object.SlipPeriods = 1;
    emulator.KeepReceived = true;
    TPointControl& first = AddPoint(0.5, 30, -0.08);
    TPointControl& second = AddPoint(-0.5, -30, 0.08);
    for (const int delayMs : {0, 100, 300})
        for (const int lost : {1, 3}) {
            SCOPED_TRACE("reports " + std::to_string(delayMs) + " ms late, stop lost " +
                         std::to_string(lost) + " time(s)");
            emulator.ReplyDelayMs = delayMs;
            ASSERT_TRUE(RunBeforeSettled());
            messages.Clear();
            emulator.ClearLog();
            device.CommandAngles.clear();
            bool spoilt = false;
            Timer spoil(5, {}, &loop);
            spoil.OnTimer = [&] {
                if (spoilt || object.PointIndex != 0 || device.CommandAngles.empty()) return;
                emulator.LoseCommands(CmdStop, lost);
                spoilt = true;
            };
            spoil.SetEnabled(true);
            ASSERT_TRUE(RunAll(120000));
            ASSERT_TRUE(spoilt);
            EXPECT_EQ(BegunOverRunning(), 0);
            EXPECT_TRUE(first.CmdCame);
            EXPECT_EQ(first.Result, prPass);
            if (lost == 1) {
                EXPECT_TRUE(SettledBoxes().empty()) << messages.Texts().front();
                ASSERT_EQ(device.CommandAngles.size(), 2u);
                EXPECT_TRUE(second.CmdCame);
                EXPECT_EQ(second.Result, prPass);
                EXPECT_NEAR(NormalizeAngle180(second.AngleAtCmd), device.CommandAngles[1], 0.1);
            } else {
                EXPECT_EQ(SettledBoxes(), std::vector<std::string>{std::string(kLineNoiseText) +
                                                                   "\nПрервана проверка точки 2 "
                                                                   "из 2."});
                EXPECT_EQ(device.CommandAngles.size(), 1u);
                EXPECT_EQ(second.Result, prNotTested);
            }
            Settle(300);
            EXPECT_EQ(emulator.OutputKind(), 0);
        }
}

TEST_F(SynchroRun, APointTheSynchronizerDidNotBeginAtRestIsNotJudged) {
    object.SlipPeriods = 1;
    TPointControl& first = AddPoint(0.5, 30, -0.08);
    TPointControl& second = AddPoint(-0.5, -30, 0.08);
    // The close input, open at rest, closed again after the first point and held so (the
    // contact did not return): the second point, begun with it closed, gives no command of its
    // own; it goes again from a stop once, then one box.
    ASSERT_TRUE(RunBeforeSettled());
    messages.Clear();
    first.Result = prNotTested;
    Timer hold(5, {}, &loop);
    hold.OnTimer = [&] {
        if (first.Result == prNotTested || emulator.Running()) return;
        hold.SetEnabled(false);
        device.InClose = 6;
        emulator.Device.ForceInput(object.InCBClose, 1);
    };
    hold.SetEnabled(true);
    ASSERT_TRUE(RunAll(120000));
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{
                  "Реле не вернулось в исходное состояние!\nПрервана проверка точки 2 из 2."});
    EXPECT_EQ(first.Result, prPass);
    EXPECT_EQ(second.Result, prNotTested);

    // Held closed at rest too (wired to a contact that rests closed): the synchronizer gave no
    // command, and each point is judged so, without a box.
    ASSERT_TRUE(RunBeforeSettled());
    messages.Clear();
    ASSERT_TRUE(RunAll(120000));
    EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
    for (TPointControl* p : {&first, &second}) {
        EXPECT_FALSE(p->CmdCame);
        EXPECT_EQ(p->Result, prFail);
    }
}

TEST_F(SynchroRun, AStopDuringThePauseLeavesThePointUntested) {
    object.PauseTime = 5;
    TPointControl& p = AddPoint(0.5, 30, -0.08);
    object.U2Begin = 123;
    // A Stop press while the run waits before its first point.
    Timer stop(1000, {}, &loop);
    stop.OnTimer = [&] {
        stop.SetEnabled(false);
        run->StartClick(TSynchroStart::PointSet);
    };
    stop.SetEnabled(true);
    run->StartClick(TSynchroStart::PointSet);
    ASSERT_TRUE(Await(
        loop, [&] { return run->RunIdle; }, "the end of the stopped run", 10000, 5));
    loop.Advance(500);
    EXPECT_TRUE(run->RunIdle);
    EXPECT_EQ(p.Result, prNotTested);
    EXPECT_EQ(object.U2Begin, 123);  // the user's values are back
    EXPECT_EQ(emulator.OutputKind(), 0);
    EXPECT_TRUE(view.rows.empty());
}

TEST_F(SynchroRun, ANumericErrorOfTheGeneratorModelStopsTheRunWithAMessage) {
    object.Mode = smNonlinearModel;
    object.MaxTime = 200;
    TPointControl& p = AddPoint(4, 0, -0.25);
    run->StartClick(TSynchroStart::PointSet);
    loop.Advance(2000);
    ASSERT_FALSE(run->RunIdle);
    const double f = object.F2Run, u = object.U2Run;
    object.ModelParams.Td0 = std::nan("");  // the next step gives no number
    EXPECT_TRUE(loop.AdvanceUntil([&] { return run->RunIdle; }, 1000, 5));
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{
                                    "Ошибка вычисления модели генератора! Испытание остановлено."});
    EXPECT_EQ(object.F2Run, f);  // no jump to 50 Hz or 0 V
    EXPECT_EQ(object.U2Run, u);
    EXPECT_FALSE(p.CmdCame);
    EXPECT_NE(p.Result, prPass);
}

TEST_F(SynchroRun, ATestSetLostDuringARunEndsItKeepingThePointsDone) {
    object.SlipPeriods = 1;
    TPointControl& inside = AddPoint(0.5, 30, -0.08);  // closes within a few seconds
    TPointControl& outside = AddPoint(5, 30, 0.2);     // 5 s without a command
    object.PauseTime = 1;
    // Cut in the pause before the second point, or during it.
    for (const Cut how : {Cut::Stall, Cut::Vanish})
        for (const int64_t afterFirstMs : {300, 2500}) {
            SCOPED_TRACE(std::string(Name(how)) + " " + std::to_string(afterFirstMs));
            messages.Clear();
            run->StartClick(TSynchroStart::PointSet);
            ASSERT_TRUE(loop.AdvanceUntil([&] { return inside.Result != prNotTested; }, 60000, 5));
            loop.Advance(afterFirstMs);
            CutTestSet(how);
            ASSERT_TRUE(loop.AdvanceUntil([&] { return run->RunIdle; }, 60000, 5));
            // Every iteration but the first follows a complete run: nothing of it stays on the
            // cut point, nor in its protocol line (angles, outcome and mark blank).
            EXPECT_EQ(inside.Result, prPass);
            EXPECT_EQ(outside.Result, prNotTested);
            EXPECT_FALSE(outside.CmdCame);
            const std::vector<std::string> lines = WindowTableLines(object);
            ASSERT_EQ(lines.size(), 2u);
            const std::vector<std::string> fields = SplitFields(lines[1]);
            ASSERT_EQ(fields.size(), 12u);
            for (size_t k : {7u, 8u, 10u, 11u})
                EXPECT_EQ(fields[k].find_first_not_of(' '), std::string::npos) << lines[1];
            EXPECT_EQ(messages.Texts(),
                      std::vector<std::string>{
                          "Нет связи с устройством!\nМогут оставаться включёнными выходы: Ua, "
                          "Ub.\nПрервана проверка точки 2 из 2."});
            EXPECT_FALSE(link->Connected);
            EXPECT_EQ(view.caption, "Старт");
            EXPECT_TRUE(view.enabled);

            ASSERT_TRUE(BringBack(how));
            messages.Clear();
            ASSERT_TRUE(RunAll(60000));
            EXPECT_TRUE(messages.Texts().empty());
            EXPECT_EQ(inside.Result, prPass);
            EXPECT_EQ(outside.Result, prPass);
        }
}

TEST_F(SynchroRun, SinglePointRunTakesSystemTwosPresentValues) {
    object.SlipPeriods = 1;
    object.U2Begin = object.U1 + 0.5;
    object.Phi2Begin = 30;
    object.F2Begin = object.F1 - 0.08;
    AddPoint(5, 0, 0.2);  // the point set is left alone
    run->StartClick(TSynchroStart::Single);
    ASSERT_TRUE(loop.AdvanceUntil([&] { return run->RunIdle; }, 60000, 5));
    ASSERT_TRUE(run->SinglePoint);
    EXPECT_EQ(run->SinglePoint->Result, prPass);
    EXPECT_TRUE(run->SinglePoint->CmdCame);
    EXPECT_EQ(object.Points[0]->Result, prNotTested);
    EXPECT_TRUE(view.rows.empty());
    EXPECT_NE(object.LastCmdAngle, kNoAngle);
    EXPECT_EQ(plane.ExtraPoint, run->SinglePoint.get());
}

TEST_F(SynchroRun, BlinkingAndTheTimePanel) {
    object.SlipPeriods = 1;
    AddPoint(5, 30, 0.2);
    run->StartClick(TSynchroStart::PointSet);
    loop.Advance(1000);
    EXPECT_NE(std::find(view.captions.begin(), view.captions.end(), ""), view.captions.end());
    EXPECT_NE(view.elapsed.find(" c"), std::string::npos);
    // A second press of the running button stops the run.
    run->StartClick(TSynchroStart::PointSet);
    ASSERT_TRUE(Await(
        loop, [&] { return run->RunIdle; }, "the end of the stopped run", 1000));
    EXPECT_EQ(view.caption, "Старт");
}

}  // namespace

TEST_F(SynchroRun, ARunThatEndedLeavesTheLinksOwnBoxesFree) {
    // Once a point set ended, no point is under way: a setting the test set then takes none of
    // the sends of (the mains synchronisation, lost on the line at every send after the test
    // set was switched off and on) is said in the link's own box.
    object.SlipPeriods = 1;
    AddPoint(0.5, 30, -0.08);
    link->SendConfiguration({CmdNetworkSyncOn});
    ASSERT_TRUE(RunAll(60000));
    ASSERT_TRUE(RunBeforeSettled());
    messages.Clear();
    emulator.LoseCommands(CmdNetworkSyncOn, 3);
    emulator.Restart();
    ASSERT_TRUE(Await(
        loop, [&] { return messages.Count() > 0; }, "the box", 10000));
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"Установка не приняла настройки: синхронизация от сети."});
}
