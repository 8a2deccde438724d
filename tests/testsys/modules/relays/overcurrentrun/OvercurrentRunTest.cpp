// The overcurrent run against the emulated test set with an emulated overcurrent relay of known
// settings, on virtual time: series and single tests judged against the characteristic, the
// standard inverse curves, the pre-fault regime, time-outs, directional relays, stops, a lost
// link, an output the line lost, foreign inputs, points out of range.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "tests/emulators/testset/OvercurrentRelay.h"
#include "tests/testsys/modules/relays/overcurrent/OvercurrentFixtures.h"
#include "tests/testsys/shell/link/LinkFixture.h"
#include "testsys/modules/relays/FormReportTestOC.h"
#include "testsys/modules/relays/OvercurrentReport.h"
#include "testsys/modules/relays/OvercurrentRun.h"
#include "testsys/shell/service/ServiceCommands.h"

namespace {

using testset::OcCurve;
using testset::OvercurrentRelay;

/// The run's view: what it was told last.
class RecordingView : public TOvercurrentRunView {
public:
    bool ControlsEnabled = true;
    std::string Caption[2] = {"Старт", "Старт"};
    bool Lamp = false;
    int LampOnCount = 0;
    std::string Elapsed;
    std::vector<int> Started;
    std::vector<int> Stored;
    int Ended = 0;
    std::function<void()> OnStored;  // after a result was stored
    std::function<void()> OnListShown;

    void EnableRunControls(bool enabled, bool) override { ControlsEnabled = enabled; }
    void ShowStartCaption(bool single, const std::string& caption, bool) override {
        Caption[single ? 1 : 0] = caption;
    }
    void ShowLamp(bool red) override {
        if (red && !Lamp) ++LampOnCount;
        Lamp = red;
    }
    void ShowElapsed(const std::string& text) override { Elapsed = text; }
    void ShowPointStarted(int index) override { Started.push_back(index); }
    void ShowPointStored(bool, int index) override {
        Stored.push_back(index);
        if (OnStored) OnStored();
    }
    void ShowRunEnded() override { ++Ended; }
    void ShowListResults() override {
        if (OnListShown) OnListShown();
    }
};

class OvercurrentRunTest : public LinkFixture {
protected:
    void SetUp() override {
        LinkFixture::SetUp();
        DeviceRangeTable = MakeDeviceRangeTable();
        ASSERT_TRUE(Connect());
        DataModuleCom = link.get();
        LinkEnabled = true;
        o.Config.RangeAC.IRange.Default = 1;
        o.Config.RangeAC.IRange.Max = 25;
        o.FaultRegime.SetRangeFromConfig(true);
        o.PreFaultRegime.SetRangeFromConfig(true);
        o.MaxTime = 3;
        o.PauseTime = 0.2;
        run = std::make_unique<TOvercurrentRun>(o, view);
        run->InstallLinkHandlers();
        relay = std::make_unique<OvercurrentRelay>(emulator);
    }
    void TearDown() override {
        relay.reset();
        run.reset();
        DataModuleCom = nullptr;
        LinkEnabled = false;
    }

    /// An IEC normal inverse stage from 1 A (k 0.1) and a definite-time stage from 5 A
    /// (0.1 s), in the object's characteristic and in the relay.
    void InverseAndDefiniteRelay() {
        o.HitLL = AddToLibrary(o, InverseAndDefinite());
        o.SelectActiveCharacteristic();
        relay->Stages = {{OcCurve::IecNormalInverse, 1, 0.1}, {OcCurve::DefiniteTime, 5, 0.1}};
    }
    void AddPoints(std::initializer_list<double> currents) {
        for (double i : currents) {
            TPointITRange p;
            p.Current = i;
            o.Points.push_back(p);
        }
        for (auto& p : o.Points) o.CalcPointTimes(p);
    }
    /// Starts a run a moment after the last one (the relay resets meanwhile, as it does when
    /// a user starts the next run) and waits until it has ended.
    bool RunToEnd(bool single = false, int64_t maxMs = 120000) {
        loop.Advance(300);
        if (single)
            run->btStartITestClick();
        else
            run->btStartClick();
        return loop.AdvanceUntil([&] { return !run->Running; }, maxMs, 5);
    }
    /// The nominal operate time of the active characteristic at i amperes.
    double Nominal(double i) {
        TPointITRange p;
        p.Current = i;
        o.CalcPointTimes(p);
        return p.TimeNom;
    }

    TObjOvercurrent o;
    RecordingView view;
    std::unique_ptr<TOvercurrentRun> run;
    std::unique_ptr<OvercurrentRelay> relay;
};

}  // namespace

TEST_F(OvercurrentRunTest, SeriesOfPointsAgainstAnInverseAndADefiniteStage) {
    InverseAndDefiniteRelay();
    AddPoints({0.8, 2, 3, 4, 8});
    ASSERT_TRUE(RunToEnd());
    EXPECT_TRUE(o.HasResults);
    const TPointResult expected[5] = {ocUndetermined, ocPass, ocPass, ocPass, ocPass};
    for (size_t k = 0; k < 5; ++k) {
        const TPointITRange& p = o.Points[k];
        EXPECT_EQ(p.Result, expected[k]) << p.Current;
        if (k == 0) {
            EXPECT_EQ(p.TimeMeasured, 0);  // below the pick-up nothing operates
            continue;
        }
        // Within a few milliseconds of the nominal time of the characteristic.
        EXPECT_NEAR(p.TimeMeasured, p.TimeNom, 0.005) << p.Current;
        EXPECT_GE(p.TimeMeasured, p.TimeMin);
        EXPECT_LE(p.TimeMeasured, p.TimeMax);
    }
    EXPECT_NEAR(o.Points[1].TimeNom, 1.003, 0.001);  // 0.1 x 0.14 / (2^0.02 - 1)
    EXPECT_NEAR(o.Points[4].TimeNom, 0.1, 1e-9);     // the definite-time stage
    EXPECT_EQ(view.Started, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(view.Stored, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(view.ControlsEnabled);
    EXPECT_EQ(view.Caption[0], "Старт");
    EXPECT_FALSE(view.Lamp);
    EXPECT_FALSE(link->RegimeActive);
    EXPECT_TRUE(link->ComTimer.Enabled());
    // Every point's output was a first (not live) AC output and each ended with the stop byte.
    int outputs = 0, stops = 0;
    const auto count = [&] {
        outputs = stops = 0;
        for (const auto& c : emulator.Log()) {
            outputs += c.Cmd.Code == CmdACOutput;
            stops += c.Cmd.Code == CmdStop;
        }
        return stops >= 5;
    };
    ASSERT_TRUE(Await(loop, count, "the last point's stop byte", 1000));
    EXPECT_EQ(outputs, 5);
    EXPECT_EQ(stops, 5);
}

TEST_F(OvercurrentRunTest, StandardCurvesOfBothFamilies) {
    // The relay's IEC and IEEE curves against the object's presets and general inverse kind.
    struct Case {
        OcCurve relayCurve;
        std::function<std::unique_ptr<TDataParentHIT>()> curve;
        double k;
    };
    const auto general = [](double a, double b, double p) {
        return [a, b, p] {
            auto c = std::make_unique<TDataHIT>("IEEE");
            c->A = a;
            c->B = b;
            c->P = p;
            c->Q = 1;
            return std::unique_ptr<TDataParentHIT>(std::move(c));
        };
    };
    const Case cases[] = {
        {OcCurve::IecVeryInverse, [] { return std::make_unique<TDataHVeryInverse>("VI"); }, 0.2},
        {OcCurve::IecExtremelyInverse, [] { return std::make_unique<TDataHExtraInverse>("EI"); },
         0.5},
        {OcCurve::IeeeModeratelyInverse, general(0.0515, 0.114, 0.02), 1},
        {OcCurve::IeeeVeryInverse, general(19.61, 0.491, 2), 0.5},
        {OcCurve::IeeeExtremelyInverse, general(28.2, 0.1217, 2), 0.5},
    };
    o.FaultType = 4;  // "A - N"
    o.MaxTime = 30;
    AddPoints({2, 5});
    for (const Case& c : cases) {
        o.ClearLibrary();
        auto h = std::make_unique<TDataComplexHIT>();
        h->Name = "curve";
        h->Stages.push_back(Stage(c.curve(), 1, c.k));
        o.HitLN = AddToLibrary(o, std::move(h));
        o.SelectActiveCharacteristic();
        for (auto& p : o.Points) o.CalcPointTimes(p);
        relay->Stages = {{c.relayCurve, 1, c.k}};
        ASSERT_TRUE(RunToEnd());
        for (const TPointITRange& p : o.Points) {
            EXPECT_EQ(p.Result, ocPass) << static_cast<int>(c.relayCurve) << " at " << p.Current;
            EXPECT_NEAR(p.TimeMeasured, testset::OcCurveTime(c.relayCurve, p.Current, c.k), 0.005);
        }
    }
}

TEST_F(OvercurrentRunTest, RelayThatIsTooSlowFails) {
    InverseAndDefiniteRelay();
    relay->Stages[0].Setting = 0.13;  // 30 % slower than set
    AddPoints({3});
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(o.Points[0].Result, ocFail);
    EXPECT_GT(o.Points[0].TimeMeasured, o.Points[0].TimeMax);
}

TEST_F(OvercurrentRunTest, PreFaultRegimeBeforeTheFault) {
    InverseAndDefiniteRelay();
    o.PreFaultTime = 1;
    o.PreFaultCurrent = 0.5;  // a load below the pick-up
    AddPoints({3});
    ASSERT_TRUE(RunToEnd());
    const TPointITRange& p = o.Points[0];
    EXPECT_EQ(p.Result, ocPass);
    EXPECT_NEAR(p.TimeMeasured, p.TimeNom, 0.005);  // counted from the start of the fault
    // The fault went to the test set as a live change of the running output.
    int outputs = 0;
    for (const auto& c : emulator.Log())
        if (c.Cmd.Code == CmdACOutput) ++outputs;
    EXPECT_EQ(outputs, 2);
    ASSERT_GE(link->OutputStepsAC.size(), 2u);
    EXPECT_NEAR(link->OutputStepsAC[1].Outputs[3].Magnitude, 3, 0.01);
}

TEST_F(OvercurrentRunTest, WithTheLinkSwitchOffNoPointGetsAResult) {
    // The fault after the pre-fault regime goes as a change of the running output, which the
    // user's link switch holds back. A series started with the switch off (the poll keeps the
    // link up) puts nothing on the test set and judges nothing, and one box says why. The
    // switch going off during the pre-fault regime stops the test set and ends the run with
    // one box, the point unjudged.
    InverseAndDefiniteRelay();
    o.PreFaultTime = 1;
    o.PreFaultCurrent = 0.5;
    AddPoints({3, 8});
    emulator.ClearLog();
    LinkEnabled = false;
    run->btStartClick();
    loop.Advance(2000);
    EXPECT_FALSE(run->Running);
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{
                  "Нет связи с устройством!\nСвязь выключена, хотя установка отвечает. "
                  "Включите связь командой \"Без связи\" и повторите."});
    const auto outputs = [&] {
        int n = 0;
        for (const auto& c : emulator.Log()) n += c.Cmd.Code == CmdACOutput;
        return n;
    };
    EXPECT_EQ(outputs(), 0);
    for (const TPointITRange& p : o.Points) EXPECT_EQ(p.Result, ocNotTested) << p.Current;

    LinkEnabled = true;
    messages.Clear();
    run->btStartClick();
    ASSERT_TRUE(loop.AdvanceUntil([&] { return emulator.Running(); }, 2000));
    loop.Advance(300);  // the pre-fault regime runs
    LinkEnabled = false;
    ASSERT_TRUE(loop.AdvanceUntil([&] { return !run->Running && !emulator.Running(); }, 3000));
    loop.Advance(3000);
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"Нет связи с устройством!\nСвязь выключена.\n"
                                       "Прервана проверка точки 1 из 2."});
    for (const TPointITRange& p : o.Points) EXPECT_EQ(p.Result, ocNotTested) << p.Current;
    EXPECT_EQ(outputs(), 1);  // the pre-fault regime only
}

TEST_F(OvercurrentRunTest, OperationDuringThePreFaultRegimeFails) {
    InverseAndDefiniteRelay();
    o.PreFaultTime = 1;
    o.PreFaultCurrent = 6;  // the definite-time stage operates on the load already
    AddPoints({3});
    ASSERT_TRUE(RunToEnd());
    const TPointITRange& p = o.Points[0];
    EXPECT_EQ(p.Result, ocFail);
    EXPECT_TRUE(p.OperatedBeforeFault);
    EXPECT_LT(p.TimeMeasured, 0);
    EXPECT_NEAR(p.TimeMeasured, -0.9, 0.06);
}

TEST_F(OvercurrentRunTest, OnASlowLineTimesCountFromTheFaultAsTheTestSetAppliedIt) {
    // The reports come 200 ms late. At 3 A the relay operates 0.630 s into the fault (which
    // starts at the first tick after the pre-fault's second), and the point's time limit runs
    // out some 30 ms later, before that report comes.
    InverseAndDefiniteRelay();
    emulator.ReplyDelayMs = 200;
    o.PreFaultTime = 1;
    o.PreFaultCurrent = 0.5;
    o.MaxTime = 0.7;
    AddPoints({3, 8});
    ASSERT_TRUE(RunToEnd());
    for (const TPointITRange& p : o.Points) {
        EXPECT_EQ(p.Result, ocPass) << p.Current;
        EXPECT_FALSE(p.OperatedBeforeFault) << p.Current;
        EXPECT_NEAR(p.TimeMeasured, p.TimeNom, 0.005) << p.Current;
    }
}

TEST_F(OvercurrentRunTest, ThePreFaultRegimeLastsItsTimeByTheTestSetsClock) {
    // The pre-fault regime runs on the test set from the moment it took the point's first
    // output to the moment it took the fault: at least the time set, and at most that and the
    // line's delay, whether the reports come at once or late and whether the test set takes
    // the point's first output at once or 80 ms late (a line at 625 bytes/s for its 50 bytes).
    o.HitLL = AddToLibrary(o, Definite(1, 0.3));
    o.SelectActiveCharacteristic();
    relay->Stages = {{OcCurve::DefiniteTime, 1, 0.3}};
    o.PreFaultTime = 1;
    o.PreFaultCurrent = 0.5;  // a load below the pick-up
    AddPoints({3});
    struct Case {
        int replyDelayMs;
        double firstLineRate;  // bytes/s while the first output goes; 0 at once
    };
    for (const Case c : {Case{0, 0}, Case{0, 625}, Case{700, 0}, Case{700, 625}}) {
        SCOPED_TRACE("reports " + std::to_string(c.replyDelayMs) + " ms late, first output " +
                     (c.firstLineRate > 0 ? "80 ms late" : "at once"));
        ASSERT_TRUE(ReportsIn());
        emulator.ReplyDelayMs = c.replyDelayMs;
        emulator.ClearLog();
        loop.Advance(300);
        emulator.LineRate = c.firstLineRate;
        run->btStartClick();
        ASSERT_TRUE(Await(
            loop, [&] { return !emulator.TakenAt(CmdACOutput).empty(); }, "the pre-fault", 2000));
        emulator.LineRate = 0;
        ASSERT_TRUE(loop.AdvanceUntil([&] { return !run->Running; }, 20000, 5));
        const std::vector<int64_t> times = emulator.TakenAt(CmdACOutput);
        ASSERT_EQ(times.size(), 2u);
        const int64_t length = times[1] - times[0];
        EXPECT_GE(length, 1000);
        EXPECT_LE(length, 1000 + c.replyDelayMs + 20);
        // The fault's time counts from the fault.
        EXPECT_EQ(o.Points[0].Result, ocPass);
        EXPECT_NEAR(o.Points[0].TimeMeasured, 0.3, 0.005);
        EXPECT_TRUE(messages.Texts().empty());
    }
}

TEST_F(OvercurrentRunTest, AChatteringContactOnASlowLineCountsForItsOwnPointOnly) {
    // The contact chatters (back after 60 ms, again after 120 ms) at its closing and at its
    // opening when the outputs go off; the reports come late, so that a point's chatter, and
    // the last point's of a run for the next run, arrives after the next point has begun.
    o.HitLL = AddToLibrary(o, Definite(1, 0.3));
    o.SelectActiveCharacteristic();
    relay->Stages = {{OcCurve::DefiniteTime, 1, 0.3}};
    emulator.ContactBounces = 2;
    AddPoints({3, 3, 3});
    for (const int delayMs : {200, 300, 700})
        for (const double pause : {0.1, 0.5}) {  // the window's shortest pause, and longer
            SCOPED_TRACE(std::to_string(delayMs) + " ms late, pause " + std::to_string(pause));
            emulator.ReplyDelayMs = delayMs;
            o.PauseTime = pause;
            ASSERT_TRUE(RunToEnd());
            for (const TPointITRange& p : o.Points) {
                EXPECT_EQ(p.Result, ocPass);
                EXPECT_NEAR(p.TimeMeasured, 0.3, 0.005);
            }
        }
}

TEST_F(OvercurrentRunTest, APointTheTestSetTookLateIsJudgedByItsOwnTime) {
    // A slow line brings the point's output to the test set 0.4 s after it was sent: the
    // relay (0.3 s) operates 0.7 s after the sending, past the point's 0.5 s by the program's
    // clock but within them by the test set's. It operated.
    o.HitLL = AddToLibrary(o, Definite(1, 0.3));
    o.SelectActiveCharacteristic();
    relay->Stages = {{OcCurve::DefiniteTime, 1, 0.3}};
    o.MaxTime = 0.5;
    AddPoints({3});
    loop.Advance(300);
    emulator.LineRate = 125;  // bytes/s: the 50 bytes of the output take 0.4 s
    run->btStartClick();
    ASSERT_TRUE(loop.AdvanceUntil([&] { return !run->Running; }, 20000, 5));
    EXPECT_EQ(o.Points[0].Result, ocPass);
    EXPECT_NEAR(o.Points[0].TimeMeasured, 0.3, 0.005);
}

TEST_F(OvercurrentRunTest, TimeOutAfterMaxTimeAndPreFault) {
    InverseAndDefiniteRelay();
    relay->Stages.clear();  // a dead relay
    o.MaxTime = 2;
    o.PreFaultTime = 1;
    o.PreFaultCurrent = 0.2;
    AddPoints({3});
    const int64_t start = loop.NowMs() + 300;  // RunToEnd starts after 300 ms
    ASSERT_TRUE(RunToEnd());
    EXPECT_NEAR(static_cast<double>(loop.NowMs() - start) / 1000, 3, 0.1);
    EXPECT_EQ(o.Points[0].TimeMeasured, 0);
    EXPECT_EQ(o.Points[0].Result, ocFail);  // it should have operated
}

TEST_F(OvercurrentRunTest, WithoutACharacteristicEveryPointIsUndetermined) {
    relay->Stages = {{OcCurve::DefiniteTime, 1, 0.2}};
    AddPoints({0.5, 2});
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(o.Points[0].Result, ocUndetermined);
    EXPECT_EQ(o.Points[1].Result, ocUndetermined);
    EXPECT_NEAR(o.Points[1].TimeMeasured, 0.2, 0.005);
}

TEST_F(OvercurrentRunTest, DirectionalRelaySeesTheFaultRegimesVoltages) {
    o.HitLL = AddToLibrary(o, Definite(1, 0.3));
    o.SelectActiveCharacteristic();
    relay->Stages = {{OcCurve::DefiniteTime, 1, 0.3, true}};
    o.Directional = true;
    AddPoints({2});
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(o.Points[0].Result, ocPass);  // forward: the current lags its voltage by 30 degrees
    o.CurrentAngle = 150;                   // a reverse fault
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(o.Points[0].TimeMeasured, 0);
    EXPECT_EQ(o.Points[0].Result, ocFail);
    o.CurrentAngle = -30;
    o.Directional = false;  // no voltages: nothing polarises the relay
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(o.Points[0].TimeMeasured, 0);
}

TEST_F(OvercurrentRunTest, SingleTestAddsItsPoint) {
    InverseAndDefiniteRelay();
    AddPoints({2, 8});
    o.TestCurrent = 3;
    ASSERT_TRUE(RunToEnd(true));
    ASSERT_EQ(o.Points.size(), 3u);
    EXPECT_EQ(o.Points[1].Current, 3);  // sorted into place
    EXPECT_EQ(o.Points[1].Result, ocPass);
    EXPECT_NEAR(o.Points[1].TimeMeasured, Nominal(3), 0.005);
    EXPECT_EQ(o.Points[0].Result, ocNotTested);
    EXPECT_EQ(view.Stored, std::vector<int>{1});
    EXPECT_TRUE(view.Started.empty());
    // No test current, or one the test set cannot give: nothing starts.
    o.TestCurrent = 0;
    run->btStartITestClick();
    EXPECT_FALSE(run->Running);
    o.TestCurrent = 30;
    run->btStartITestClick();
    EXPECT_FALSE(run->Running);
}

TEST_F(OvercurrentRunTest, PointsBeyondTheMaximumCurrentAreSkippedAndKept) {
    InverseAndDefiniteRelay();
    o.Config.RangeAC.IRange.Max = 10;
    AddPoints({2, 30, 4});
    o.SortPoints();
    ASSERT_TRUE(RunToEnd());
    ASSERT_EQ(o.Points.size(), 3u);
    EXPECT_EQ(o.Points[2].Current, 30);
    EXPECT_EQ(o.Points[2].Result, ocNotTested);
    EXPECT_EQ(o.Points[0].Result, ocPass);
    EXPECT_EQ(o.Points[1].Result, ocPass);
    EXPECT_EQ(view.Started, (std::vector<int>{0, 1}));
}

TEST_F(OvercurrentRunTest, StopDuringThePauseStartsNoFurtherPoint) {
    InverseAndDefiniteRelay();
    o.PauseTime = 5;
    AddPoints({8, 9});
    // Half a second into the pause after the first point, Start serves as the stop button.
    Timer stop(500, {}, &loop);
    stop.OnTimer = [&] {
        stop.SetEnabled(false);
        run->btStartClick();
        EXPECT_FALSE(run->Running);
    };
    view.OnStored = [&] { stop.SetEnabled(true); };
    run->btStartClick();
    ASSERT_TRUE(loop.AdvanceUntil([&] { return !run->Running; }, 20000, 5));
    loop.Advance(8000);
    EXPECT_EQ(view.Started, std::vector<int>{0});
    EXPECT_EQ(o.Points[1].Result, ocNotTested);
    EXPECT_TRUE(view.ControlsEnabled);
}

TEST_F(OvercurrentRunTest, LastPointEndsWithoutAPause) {
    InverseAndDefiniteRelay();
    o.PauseTime = 10;
    AddPoints({8});
    const int64_t start = loop.NowMs() + 300;
    ASSERT_TRUE(RunToEnd());
    EXPECT_LT(loop.NowMs() - start, 1000);
}

TEST_F(OvercurrentRunTest, ATestSetLostDuringARunEndsItKeepingThePointsMeasured) {
    InverseAndDefiniteRelay();
    o.MaxTime = 5;
    o.PauseTime = 1;
    AddPoints({8, 9, 10});  // 0.1 s each
    int linkStates = 0;
    link->OnLinkState = [&] { ++linkStates; };
    // Cut during the second point's output, or in the pause before it. The box names the
    // outputs the silent test set may hold: the second point's, when the run put them out (a
    // stalled line takes the output it sends after the pause; a vanished port takes none).
    for (const Cut how : {Cut::Stall, Cut::Vanish})
        for (const int64_t afterStoreMs : {1050, 300}) {
            SCOPED_TRACE(std::string(Name(how)) + " " + std::to_string(afterStoreMs));
            const bool sent = how == Cut::Stall || afterStoreMs > 1000;
            messages.Clear();
            view.Stored.clear();
            const auto cut = CutLater(static_cast<int>(afterStoreMs), how);
            view.OnStored = [&] {
                if (view.Stored.size() == 1) cut->SetEnabled(true);
            };
            loop.Advance(300);  // the relay resets after the last run
            run->btStartClick();
            ASSERT_TRUE(loop.AdvanceUntil([&] { return !run->Running; }, 30000, 5));
            view.OnStored = nullptr;
            // The first point stays measured, the second is the cut one and nothing after it
            // ran; one box says so; the link counts as lost.
            EXPECT_EQ(view.Stored, std::vector<int>{0});
            EXPECT_EQ(o.Points[0].Result, ocPass);
            EXPECT_EQ(o.Points[1].Result, ocNotTested);
            EXPECT_EQ(o.Points[2].Result, ocNotTested);
            EXPECT_EQ(messages.Texts(),
                      std::vector<std::string>{
                          std::string("Нет связи с устройством!\n") +
                          (sent ? "Могут оставаться включёнными выходы: Ia, Ib, Ic.\n" : "") +
                          "Прервана проверка точки 2 из 3."});
            EXPECT_FALSE(link->Connected);
            EXPECT_GT(linkStates, 0);
            EXPECT_TRUE(view.ControlsEnabled);
            EXPECT_EQ(view.Caption[0], "Старт");

            // Back again, what the cut left on is found and stopped, and said: the current of a
            // cut during the point, or the second point's, which a stalled line held at the
            // port with the stop behind it. The same run goes through.
            const bool found = emulator.Running() || how == Cut::Stall;
            ASSERT_TRUE(BringBack(how));
            EXPECT_FALSE(emulator.Running());
            EXPECT_EQ(messages.Texts().size(), found ? 2u : 1u) << messages.Texts().back();
            if (found) EXPECT_EQ(messages.Texts().back(), kCutRunText);
            messages.Clear();
            ASSERT_TRUE(RunToEnd());
            EXPECT_TRUE(messages.Texts().empty());
            for (const auto& p : o.Points) EXPECT_EQ(p.Result, ocPass) << p.Current;
        }
}

TEST_F(OvercurrentRunTest, ASeriesThatEndsOnATestSetThatSaysNothingSaysSoWithin2s) {
    // The test set falls silent as the series' last point is stored (it takes what it is sent
    // and answers nothing): the run ends with its stop, and soon enough to stand within 2 s on a
    // loaded machine one box says that the link is lost, naming the outputs it may hold; the
    // points measured stay. The test set answering again, the next
    // Start runs with no box.
    InverseAndDefiniteRelay();
    AddPoints({3, 8});
    int64_t endedMs = -1;
    view.OnStored = [&] {
        if (view.Stored.size() < 2) return;
        emulator.Mute = true;
        endedMs = loop.NowMs();
    };
    ASSERT_TRUE(RunToEnd());
    view.OnStored = nullptr;
    ASSERT_TRUE(Await(
        loop, [&] { return messages.Count() > 0; }, "the box", 10000));
    EXPECT_LE(loop.NowMs() - endedMs, 1500);
    loop.Advance(3000);
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{
                  "Нет связи с устройством!\nМогут оставаться включёнными выходы: Ia, Ib, Ic."});
    EXPECT_FALSE(link->Connected);
    for (const auto& p : o.Points) EXPECT_EQ(p.Result, ocPass) << p.Current;

    emulator.Mute = false;
    ASSERT_TRUE(RunBeforeSettled());
    messages.Clear();
    ASSERT_TRUE(RunToEnd());
    EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
}

TEST_F(OvercurrentRunTest, ASecondRunCutAtItsSecondPointShowsNothingOfTheFirstRunAfterIt) {
    InverseAndDefiniteRelay();
    o.PauseTime = 1;
    AddPoints({8, 9, 10});
    ASSERT_TRUE(RunToEnd());
    for (const auto& p : o.Points) ASSERT_EQ(p.Result, ocPass) << p.Current;

    std::vector<TPointResult> shown;
    view.OnListShown = [&] {
        for (const auto& p : o.Points) shown.push_back(p.Result);
    };
    const auto cut = CutLater(300, Cut::Vanish);  // in the pause after the first point
    view.OnStored = [&] { cut->SetEnabled(true); };
    ASSERT_TRUE(RunToEnd());
    view.OnStored = nullptr;
    ASSERT_EQ(messages.Texts(), std::vector<std::string>{"Нет связи с устройством!\n"
                                                         "Прервана проверка точки 2 из 3."});
    // The window was told of the emptied list before the first point.
    EXPECT_EQ(shown, (std::vector<TPointResult>{ocNotTested, ocNotTested, ocNotTested}));
    EXPECT_EQ(o.Points[0].Result, ocPass);
    for (size_t k : {1u, 2u}) {
        EXPECT_EQ(o.Points[k].Result, ocNotTested);
        EXPECT_EQ(o.Points[k].TimeMeasured, 0);
    }
    // The protocol page: a time and a mark for the first point alone.
    TReportPages pages;
    o.AddTestReport(nullptr, nullptr, pages);
    const auto& lines = dynamic_cast<TFormReportTestOC&>(*pages.at(0)).rmResult->Lines;
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], OvercurrentResultLines(o)[0]);
    EXPECT_EQ(lines[0].back(), '+');
    for (size_t k : {1u, 2u}) EXPECT_EQ(lines[k].back(), '|') << lines[k];
}

TEST_F(OvercurrentRunTest, APointsOutputTheLineLosesIsSentAgainAndLostTwiceCutsTheRun) {
    // The line loses or garbles the command that puts a point's current on: the test set never
    // applies it and reports nothing of it, though it answers. The point is sent once more; lost
    // again, the run ends with one box naming it and saying what the line did, the link not
    // said lost. No point is judged on a relay that never got its current (T max 200 s: a point
    // left to its time limit would show).
    InverseAndDefiniteRelay();
    o.MaxTime = 200;
    AddPoints({2.8, 8});
    for (const OutputSpoil& c : OutputSpoils(CmdACOutput)) {
        SCOPED_TRACE(c.Name);
        messages.Clear();
        view.Stored.clear();
        c.Spoil();
        const int64_t start = loop.NowMs();
        ASSERT_TRUE(RunToEnd());
        EXPECT_LT(loop.NowMs() - start, 10000);
        if (c.Cut) {
            EXPECT_EQ(messages.Texts(),
                      std::vector<std::string>{"Помехи на линии связи с установкой!\n"
                                               "Прервана проверка точки 1 из 2."});
            EXPECT_TRUE(link->Connected);
            EXPECT_TRUE(view.Stored.empty());
            for (const auto& p : o.Points) EXPECT_EQ(p.Result, ocNotTested) << p.Current;
        } else {
            EXPECT_TRUE(messages.Texts().empty());
            EXPECT_EQ(view.Stored, (std::vector<int>{0, 1}));
            for (const auto& p : o.Points) {
                EXPECT_EQ(p.Result, ocPass) << p.Current;
                EXPECT_NEAR(p.TimeMeasured, p.TimeNom, 0.005) << p.Current;
            }
        }
    }
}

TEST_F(OvercurrentRunTest, NoiseThatLeavesTheTestSetReceivingIsBroughtBackAndThePointGoesAgain) {
    // Noise holding a waveform command reaches the test set in the middle of a series of six
    // points: during the fourth point, or right after the third was stored, so that the third's
    // stop and the fourth's output go into the noise's stream, or in the pause after that stop,
    // on a fast line and on a slow one. The test set is brought back at
    // once and the fourth point goes again from a stop: every point is measured right, none
    // waits out its T max, and no box. Noise twice in one point ends the run with one box that
    // says so; the test set is left idle and the next Start runs right.
    InverseAndDefiniteRelay();
    o.MaxTime = 10;
    AddPoints({2, 3, 4, 4.7, 6, 8});
    struct Case {
        const char* what;
        bool duringThePoint;
        int times;
    };
    // On a fast line and on one whose reports come 300 ms late.
    std::vector<std::pair<Case, int>> cases;
    for (const int delayMs : {0, 300})
        for (const Case c :
             {Case{"during the point", true, 1}, Case{"after the point before", false, 1},
              Case{"in the pause before the point", false, 1}, Case{"twice in the point", true, 2}})
            cases.emplace_back(c, delayMs);
    for (const auto& [c, delayMs] : cases) {
        SCOPED_TRACE(std::string(c.what) + ", reports " + std::to_string(delayMs) + " ms late");
        emulator.ReplyDelayMs = delayMs;
        messages.Clear();
        view.Stored.clear();
        view.Started.clear();
        // During the point: 100 ms after each start of the fourth point, as often as asked.
        unsigned noises = 0;
        int64_t startedAt = -1;
        Timer watch(5, {}, &loop);
        watch.OnTimer = [&] {
            const auto starts = std::count(view.Started.begin(), view.Started.end(), 3);
            if (startedAt < 0 && starts > static_cast<long>(noises)) startedAt = loop.NowMs();
            if (startedAt >= 0 && loop.NowMs() - startedAt >= 100 && noises < unsigned(c.times)) {
                NoiseTowardsTheTestSet(57 + noises++);
                startedAt = -1;
            }
        };
        watch.SetEnabled(c.duringThePoint);
        // After the point before: as its result is stored, before its stop goes out; or in
        // the pause after that stop, so that the point's output goes into the noise.
        const bool inThePause = std::string(c.what) == "in the pause before the point";
        Timer pause(150, {}, &loop);
        pause.OnTimer = [&] {
            pause.SetEnabled(false);
            NoiseTowardsTheTestSet();
        };
        view.OnStored = [&] {
            if (c.duringThePoint || view.Stored.size() != 3) return;
            if (inThePause)
                pause.SetEnabled(true);
            else
                NoiseTowardsTheTestSet();
        };
        const int64_t start = loop.NowMs();
        ASSERT_TRUE(RunToEnd());
        watch.SetEnabled(false);
        view.OnStored = nullptr;
        EXPECT_FALSE(emulator.Receiving());
        EXPECT_FALSE(link->OffCourse());
        if (c.times == 1) {
            EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
            EXPECT_EQ(view.Stored, (std::vector<int>{0, 1, 2, 3, 4, 5}));
            for (const auto& p : o.Points) {
                EXPECT_EQ(p.Result, ocPass) << p.Current;
                EXPECT_NEAR(p.TimeMeasured, p.TimeNom, 0.005) << p.Current;
            }
            // The points' own times, the noise's silence and one more pause: no T max waited.
            EXPECT_LT(loop.NowMs() - start, 15000);
        } else {
            EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Помехи на линии связи с "
                                                                 "установкой!\nПрервана "
                                                                 "проверка точки 4 из 6."});
            EXPECT_EQ(view.Stored, (std::vector<int>{0, 1, 2}));
            EXPECT_EQ(o.Points[3].Result, ocNotTested);
        }
        // The next Start runs right.
        messages.Clear();
        ASSERT_TRUE(RunToEnd());
        EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
        for (const auto& p : o.Points) EXPECT_EQ(p.Result, ocPass) << p.Current;
    }
}

TEST_F(OvercurrentRunTest, ATripReportTheLineLosesMakesThePointGoAgainFromAStop) {
    // The line loses the test set's report of the second point's trip (the contact change it
    // reports once), on a fast line and on one whose reports come 300 ms late; once, or at the
    // trip of the point's repeat too. The gap in the reports' numbers finds it: the test set
    // is stopped at once, the point goes again from a stop and is measured right, no T max
    // waited, no box; lost twice, one box says the line spoils the reports, the point before
    // kept, the test set left idle; the next Start runs right.
    InverseAndDefiniteRelay();
    o.MaxTime = 10;
    AddPoints({2, 3, 8});
    for (const int delayMs : {0, 300})
        for (const int lost : {1, 2}) {
            SCOPED_TRACE(std::to_string(lost) + " lost, reports " + std::to_string(delayMs) +
                         " ms late");
            emulator.ReplyDelayMs = delayMs;
            ASSERT_TRUE(ReportsIn());
            messages.Clear();
            view.Started.clear();
            view.Stored.clear();
            // The next report of a contact change after each start of the second point is its
            // trip (the first point's contact opened at its stop, before the pause).
            long armed = 0;
            Timer watch(5, {}, &loop);
            watch.OnTimer = [&] {
                const long starts = std::count(view.Started.begin(), view.Started.end(), 1);
                if (starts > armed && armed < lost) {
                    armed = starts;
                    emulator.LoseReports(ReplyType::InputEvents);
                }
            };
            watch.SetEnabled(true);
            const uint64_t lostBefore = link->ReportsLost();
            const size_t outputs = emulator.Codes().size();
            const int64_t start = loop.NowMs();
            ASSERT_TRUE(RunToEnd());
            watch.SetEnabled(false);
            EXPECT_EQ(link->ReportsLost() - lostBefore, uint64_t(lost));
            ASSERT_TRUE(Await(
                loop, [&] { return !emulator.Running(); }, "the test set idle", 5000));
            if (lost == 1) {
                EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
                EXPECT_EQ(view.Stored, (std::vector<int>{0, 1, 2}));
                for (const auto& p : o.Points) {
                    EXPECT_EQ(p.Result, ocPass) << p.Current;
                    EXPECT_NEAR(p.TimeMeasured, p.TimeNom, 0.005) << p.Current;
                }
                // The second point's current went on twice.
                const auto codes = emulator.Codes();
                EXPECT_EQ(std::count(codes.begin() + static_cast<long>(outputs), codes.end(),
                                     CmdACOutput),
                          4);
                EXPECT_LT(loop.NowMs() - start, 8000);
            } else {
                ExpectTheOnlyBox(
                    "Помехи на линии связи с установкой!\nПрервана проверка точки 2 из 3.");
                EXPECT_EQ(view.Stored, (std::vector<int>{0}));
                EXPECT_EQ(o.Points[1].Result, ocNotTested);
            }
            // The next Start runs right.
            emulator.ReplyDelayMs = 0;
            ASSERT_TRUE(RunBeforeSettled());
            messages.Clear();
            ASSERT_TRUE(RunToEnd());
            EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
            for (const auto& p : o.Points) EXPECT_EQ(p.Result, ocPass) << p.Current;
        }
}

TEST_F(OvercurrentRunTest, APointTheRelayDidNotBeginAtRestIsNotJudged) {
    // The line loses the stop after the first point, on a line whose reports come 300 ms late,
    // longer than the pause: the test set's word on the stop comes after the pause. The relay,
    // tripped, would stay so under the second point's current (its time stage running on from
    // the first point's): the second point waits for the word, the stop goes again, and the
    // point begins once the test set took it, its output sent once and measured right.
    InverseAndDefiniteRelay();
    AddPoints({8, 3});
    emulator.ReplyDelayMs = 300;
    view.OnStored = [&] {
        if (view.Stored.size() == 1) emulator.LoseCommands(CmdStop);
    };
    emulator.ClearLog();
    ASSERT_TRUE(RunToEnd());
    view.OnStored = nullptr;
    EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
    const auto sent = emulator.Codes();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), CmdACOutput), 2);
    EXPECT_EQ(BegunOverRunning(), 0);
    emulator.ReplyDelayMs = 0;
    ASSERT_TRUE(ReportsIn());
    for (const auto& p : o.Points) {
        EXPECT_EQ(p.Result, ocPass) << p.Current;
        EXPECT_NEAR(p.TimeMeasured, p.TimeNom, 0.005) << p.Current;
    }

    // A contact that rests closed (a break contact: closed below 100 A) and never changes: the
    // relay gave no operation, and each point is judged so, once, without a box.
    relay.reset();
    emulator.Device.Clear();
    emulator.Device.AddElement({0, 3, 100, true, 0.0, 1.05, 0.0});  // closed below 100 A
    o.MaxTime = 1;
    ASSERT_TRUE(RunBeforeSettled());
    size_t mark = emulator.Codes().size();
    ASSERT_TRUE(RunToEnd());
    EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
    for (const auto& p : o.Points) {
        EXPECT_EQ(p.Result, ocFail) << p.Current;
        EXPECT_EQ(p.TimeMeasured, 0) << p.Current;
    }
    auto codes = emulator.Codes();
    EXPECT_EQ(std::count(codes.begin() + static_cast<long>(mark), codes.end(), CmdACOutput), 2);

    // A contact open at rest that the first point closed and that stays so (the relay did not
    // return): the second point, begun with it closed, gives no "no operation" either; it goes
    // once more from a stop, then the run ends with one box.
    emulator.Device.Clear();
    relay = std::make_unique<OvercurrentRelay>(emulator);
    InverseAndDefiniteRelay();
    ASSERT_TRUE(RunBeforeSettled());
    view.OnStored = [&] {
        relay.reset();
        emulator.Device.ForceInput(0, 1);
    };
    mark = emulator.Codes().size();
    ASSERT_TRUE(RunToEnd());
    view.OnStored = nullptr;
    emulator.Device.ForceInput(0, -1);
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{
                  "Реле не вернулось в исходное состояние!\nПрервана проверка точки 2 из 2."});
    EXPECT_EQ(o.Points[0].Result, ocPass);
    EXPECT_EQ(o.Points[1].Result, ocNotTested);
    codes = emulator.Codes();
    EXPECT_EQ(std::count(codes.begin() + static_cast<long>(mark), codes.end(), CmdACOutput), 3);
}

TEST_F(OvercurrentRunTest, EventsOfOtherInputsAreNotTrips) {
    InverseAndDefiniteRelay();
    relay->Input = 2;  // the relay closes input 3; the run watches input 1
    AddPoints({8});
    o.MaxTime = 1;
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(o.Points[0].TimeMeasured, 0);
    EXPECT_EQ(view.LampOnCount, 0);
    o.ContactNumber = 2;
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(o.Points[0].Result, ocPass);
    EXPECT_EQ(view.LampOnCount, 1);
}

TEST_F(OvercurrentRunTest, AnOpeningOfTheContactIsNoOperation) {
    // In place of the relay, a device whose contact rests closed and opens as the fault
    // begins; with `closes`, a second element closes it again after 0.3 s.
    relay.reset();
    const auto device = [&](bool closes) {
        emulator.Device.Clear();
        emulator.Device.AddElement({0, 3, 0.5, true, 0.0, 1.05, 0.0});
        if (closes) emulator.Device.AddElement({0, 3, 1.0, false, 0.3, 0.95, 0.0});
    };
    o.HitLL = AddToLibrary(o, Definite(1, 0.3));
    o.SelectActiveCharacteristic();
    AddPoints({3});
    device(true);
    ASSERT_TRUE(RunToEnd());
    EXPECT_NEAR(o.Points[0].TimeMeasured, 0.3, 0.01);  // from the closing, not the opening
    EXPECT_EQ(o.Points[0].Result, ocPass);
    device(false);
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(o.Points[0].TimeMeasured, 0);  // the opening alone: no operation
    EXPECT_EQ(o.Points[0].Result, ocFail);
}

TEST_F(OvercurrentRunTest, StartButtonBlinksWhileRunning) {
    InverseAndDefiniteRelay();
    AddPoints({2});
    run->btStartClick();
    EXPECT_FALSE(view.ControlsEnabled);
    EXPECT_EQ(view.Caption[0], "Стоп");
    loop.Advance(405);
    EXPECT_EQ(view.Caption[0], "");
    loop.Advance(100);
    EXPECT_EQ(view.Caption[0], "Стоп");
    EXPECT_EQ(view.Elapsed.substr(view.Elapsed.size() - 2), " c");
    ASSERT_TRUE(loop.AdvanceUntil([&] { return !run->Running; }, 5000));
}

TEST_F(OvercurrentRunTest, NoiseAfterADownloadNoStatusShowedIsFoundInAPointAndInAPause) {
    // Earlier in the session a download so short that no status of the test set showed its
    // stream (a one-period harmonic regime in the test window). Noise holding a waveform
    // command then reaches the test set 100 ms into the fourth point of a series of six, or in
    // the pause before it: it is found, the test set brought back and the point measured
    // again. Every point right, no box; 5 s after the run the test set is idle with no current
    // and receives nothing; the next Start runs right.
    InverseAndDefiniteRelay();
    o.MaxTime = 10;
    AddPoints({2, 3, 4, 4.7, 6, 8});
    ShortDownloadAndStop(CmdWaveform);
    for (const bool inThePause : {false, true}) {
        SCOPED_TRACE(inThePause ? "in the pause before the point" : "in the point");
        messages.Clear();
        view.Stored.clear();
        view.Started.clear();
        Timer noise(inThePause ? 150 : 100, {}, &loop);
        noise.OnTimer = [&] {
            noise.SetEnabled(false);
            NoiseTowardsTheTestSet();
        };
        view.OnStored = [&] {
            if (inThePause && view.Stored.size() == 3) noise.SetEnabled(true);
        };
        Timer watch(5, {}, &loop);
        watch.OnTimer = [&] {
            if (view.Started.size() != 4) return;
            watch.SetEnabled(false);
            noise.SetEnabled(true);
        };
        watch.SetEnabled(!inThePause);
        ASSERT_TRUE(RunToEnd());
        view.OnStored = nullptr;
        EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
        EXPECT_EQ(view.Stored, (std::vector<int>{0, 1, 2, 3, 4, 5}));
        for (const auto& p : o.Points) {
            EXPECT_EQ(p.Result, ocPass) << p.Current;
            EXPECT_NEAR(p.TimeMeasured, p.TimeNom, 0.005) << p.Current;
        }
        loop.Advance(5000);
        EXPECT_FALSE(emulator.Receiving());
        EXPECT_FALSE(emulator.Running());
        EXPECT_EQ(emulator.Effective(), (std::array<double, 6>{}));
        ASSERT_TRUE(RunToEnd());
        EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
        for (const auto& p : o.Points) EXPECT_EQ(p.Result, ocPass) << p.Current;
    }
}

TEST_F(OvercurrentRunTest, ASeriesKeepsItsPauses) {
    // Six points with a pause of 0.5 s between them. The stop's check runs within the pause: on
    // a good line each next point's output reaches the test set the pause after the stop before
    // it. On a line whose reports come 700 ms late the test set's word on the stop (a status it
    // sent after it took the stop) comes 700 ms after it: the output goes as soon as it has
    // come, the line's loop time after the stop.
    InverseAndDefiniteRelay();
    AddPoints({2, 3, 4, 6, 8, 10});
    o.PauseTime = 0.5;
    for (const int delayMs : {0, 700}) {
        SCOPED_TRACE("reports " + std::to_string(delayMs) + " ms late");
        emulator.ReplyDelayMs = delayMs;
        ASSERT_TRUE(RunBeforeSettled());
        emulator.ClearLog();
        ASSERT_TRUE(RunToEnd());
        // From the stop after each point to the next point's output, as the test set took them.
        std::vector<int64_t> gaps;
        int64_t stopMs = -1;
        for (const auto& l : emulator.Log()) {
            if (l.Cmd.Code == CmdStop && stopMs < 0) stopMs = l.TimeMs;
            if (l.Cmd.Code == CmdACOutput && stopMs >= 0) {
                gaps.push_back(l.TimeMs - stopMs);
                stopMs = -1;
            }
        }
        ASSERT_EQ(gaps.size(), 5u);
        for (const int64_t gap : gaps) {
            EXPECT_GE(gap, std::max(500, delayMs));
            EXPECT_LE(gap, std::max(500, delayMs) + 30);
        }
        for (const auto& p : o.Points) EXPECT_EQ(p.Result, ocPass) << p.Current;
    }
}

TEST_F(OvercurrentRunTest, AStopTheLineLosesIsSentAgainUntilTheTestSetIsIdle) {
    // The line loses the stop that ends a series after its last point, or the one a Stop
    // pressed in a point sends, also on a line whose reports come so late that the end of the
    // point before comes after that Stop. The test set's answer shows the current still on:
    // the stop goes again, and the test set is idle with every output 0 within a moment; no
    // box. Lost on the three sends of the series' end: one box names the outputs that may still
    // be on; the line then good, the stop goes again and the test set is said stopped.
    InverseAndDefiniteRelay();
    AddPoints({2.8, 8});
    struct Case {
        const char* what;
        bool pressed;
        int lost;
        int delayMs;
    };
    for (const Case c : {Case{"the series' end", false, 1, 0}, Case{"a Stop pressed", true, 1, 0},
                         Case{"a Stop pressed, reports 700 ms late", true, 1, 700},
                         Case{"the series' end, every time", false, 3, 0}}) {
        SCOPED_TRACE(c.what);
        emulator.ReplyDelayMs = c.delayMs;
        ASSERT_TRUE(ReportsIn());
        messages.Clear();
        view.Started.clear();
        view.Stored.clear();
        view.OnStored = [&] {
            if (!c.pressed && view.Stored.size() == 2) emulator.LoseCommands(CmdStop, c.lost);
        };
        Timer stop(300, {}, &loop);
        stop.OnTimer = [&] {
            stop.SetEnabled(false);
            emulator.LoseCommands(CmdStop, c.lost);
            run->btStartClick();
        };
        Timer watch(5, {}, &loop);
        watch.OnTimer = [&] {
            if (view.Started.size() != 2) return;
            watch.SetEnabled(false);
            stop.SetEnabled(true);
        };
        watch.SetEnabled(c.pressed);
        ASSERT_TRUE(RunToEnd());
        view.OnStored = nullptr;
        const int64_t ended = loop.NowMs();
        if (c.lost == 1) {
            ASSERT_TRUE(Await(
                loop, [&] { return !emulator.Running(); }, "the test set idle", 5000));
            EXPECT_LT(loop.NowMs() - ended, 500 + 3 * c.delayMs);
            EXPECT_EQ(emulator.Effective(), (std::array<double, 6>{}));
            loop.Advance(3000);
            EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
            continue;
        }
        // The line good again after the three sends: the test set, said not stopped, gets the
        // stop again and is idle within about 2 s of the box, and that is said.
        ExpectNotStoppedThenStopped(
            "Установка не остановилась!\nМогут оставаться включёнными выходы: Ia, Ib, Ic.");
        // The next Start runs right and leaves the test set idle.
        messages.Clear();
        ASSERT_TRUE(RunToEnd());
        EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
        for (const auto& p : o.Points) EXPECT_EQ(p.Result, ocPass) << p.Current;
        EXPECT_TRUE(Await(
            loop, [&] { return !emulator.Running(); }, "the test set idle", 5000));
    }
}

TEST_F(OvercurrentRunTest, AStopTheLineLosesBetweenPointsHoldsTheNextPoint) {
    // The line loses the stop after the first of three points, once, twice or on every send
    // (the run's and the link's two sends again), on a good line and on one whose reports come
    // 300 ms late. Nothing of the next point goes over the first point's current. Taken at a
    // send again, every point is measured as on a clean line, without a box, the relay at rest
    // for the pause from the stop the test set took to the next point's current. Taken at none,
    // the run ends there with one box that says the line's noise and names the point that was
    // to begin; the stop of the run's end got through before the box opened, so it says no
    // outputs may be on.
    InverseAndDefiniteRelay();
    AddPoints({8, 9, 10});
    for (const int delayMs : {0, 300})
        for (const int lost : {1, 2, 3}) {
            SCOPED_TRACE("reports " + std::to_string(delayMs) + " ms late, stop lost " +
                         std::to_string(lost) + " time(s)");
            emulator.ReplyDelayMs = delayMs;
            ASSERT_TRUE(RunBeforeSettled());
            messages.Clear();
            emulator.ClearLog();
            view.Stored.clear();
            view.OnStored = [&] {
                if (view.Stored.size() == 1) emulator.LoseCommands(CmdStop, lost);
            };
            ASSERT_TRUE(RunToEnd());
            view.OnStored = nullptr;
            EXPECT_EQ(BegunOverRunning(), 0);
            if (lost == 3) {
                EXPECT_EQ(SettledBoxes(),
                          std::vector<std::string>{std::string(kLineNoiseText) +
                                                   "\nПрервана проверка точки 2 из 3."});
                EXPECT_EQ(o.Points[0].Result, ocPass);
                EXPECT_EQ(o.Points[1].Result, ocNotTested);
                EXPECT_EQ(o.Points[2].Result, ocNotTested);
            } else {
                EXPECT_TRUE(SettledBoxes().empty()) << messages.Texts().front();
                // The line lost the stops before: the one in the log is the one taken.
                EXPECT_GE(ShortestRestAfterStop(), 200);
                for (const auto& p : o.Points) {
                    EXPECT_EQ(p.Result, ocPass) << p.Current;
                    EXPECT_NEAR(p.TimeMeasured, 0.1, 0.0015) << p.Current;
                }
            }
            EXPECT_FALSE(emulator.Running());
        }
}

TEST_F(OvercurrentRunTest, TheBoxOfAStopNeverTakenSaysWhatTheTestSetAnsweredLast) {
    // The line loses the stop after the first of three points on every send (the run's and the
    // link's two sends again) and then on the next ones too, on a good line and on one whose
    // reports come 300 ms late: the run ends with one box, which the user reads for 3 s. It
    // says the test set did not stop only of one that still ran when it opened (and the link
    // then says it stopped, once it did); one that took the stop of the run's end, or a send
    // of it again, is said stopped by that box alone: no box that it did not stop opens after
    // it answered idle, nor a second that contradicts the first.
    InverseAndDefiniteRelay();
    AddPoints({8, 9, 10});
    const std::string noise = std::string(kLineNoiseText) + "\nПрервана проверка точки 2 из 3.";
    const std::string notStopped = std::string(kLineNoiseText) + "\n" + kNotStoppedText + "\n" +
                                   kOutputsMayBeOnText +
                                   "Ia, Ib, Ic.\nПрервана проверка точки 2 из 3.";
    for (const int delayMs : {0, 300})
        for (const int lost : {4, 5, 6}) {
            SCOPED_TRACE("reports " + std::to_string(delayMs) + " ms late, stop lost " +
                         std::to_string(lost) + " times");
            emulator.ReplyDelayMs = delayMs;
            ASSERT_TRUE(RunBeforeSettled());
            messages.HoldOpen(0);
            messages.Clear();
            view.Stored.clear();
            view.OnStored = [&] {
                if (view.Stored.size() == 1) emulator.LoseCommands(CmdStop, lost);
            };
            int64_t lastOnMs = -1;
            const int model = emulator.AddModel([&] {
                if (emulator.Running()) lastOnMs = loop.NowMs();
            });
            messages.HoldOpen(3000);
            ASSERT_TRUE(RunToEnd());
            view.OnStored = nullptr;
            ASSERT_TRUE(Await(
                loop, [&] { return messages.Count() > 0 && !messages.Standing(); }, "the box",
                20000));
            messages.HoldOpen(0);
            // Said running: the link's send again stops it a second later, and says so.
            if (messages.Texts().front() == notStopped)
                ASSERT_TRUE(Await(
                    loop, [&] { return !emulator.Running() && messages.Count() > 1; },
                    "the test set stopped, and that said", 10000));
            const std::vector<std::string> boxes = SettledBoxes();
            emulator.RemoveModel(model);
            ASSERT_FALSE(boxes.empty());
            const int64_t openedMs = messages.All()[0].openedMs;
            if (boxes.front() == notStopped) {
                EXPECT_GE(lastOnMs, openedMs);
                EXPECT_EQ(boxes, (std::vector<std::string>{notStopped, kStoppedAfterAllText}));
            } else {
                EXPECT_EQ(boxes, std::vector<std::string>{noise});
                EXPECT_LT(lastOnMs, openedMs);
            }
            EXPECT_EQ(BegunOverRunning(), 0);
            EXPECT_FALSE(emulator.Running());
        }
}

TEST_F(OvercurrentRunTest, AfterTheTestSetWasSwitchedOffAndOnTheNextStartRunsItsFirstPointOnce) {
    // A series ends on a test set that takes none of the sends of its last stop, nor of those
    // the link sends again: it is said once, and the current stays on. The user switches the
    // test set off, which ends its regime without a word, and on again: the link gets it back
    // and stops it, finding it idle. The next Start begins its first point from that idle test
    // set: the point runs once, every point is right, no box.
    InverseAndDefiniteRelay();
    AddPoints({2.8, 8});
    view.OnStored = [&] {
        if (view.Stored.size() == 2) emulator.LoseCommands(CmdStop, 1000);
    };
    ASSERT_TRUE(RunToEnd());
    view.OnStored = nullptr;
    ExpectTheOnlyBox(
        "Установка не остановилась!\nМогут оставаться включёнными выходы: Ia, Ib, Ic.");
    ASSERT_TRUE(emulator.Running());
    // Switched off: its regime ends, and no report of that leaves it.
    emulator.Mute = true;
    emulator.LoseCommands(CmdStop, 0);
    const uint8_t stop = CmdStop;
    link->dComPort.PutBytes(&stop, 1);
    ASSERT_TRUE(Await(
        loop, [&] { return !emulator.Running(); }, "the test set's own end", 1000));
    CutTestSet(Cut::Vanish);
    ASSERT_TRUE(Await(
        loop, [&] { return !link->Connected; }, "the link lost", 10000));
    emulator.Mute = false;
    ASSERT_TRUE(BringBack(Cut::Vanish));
    ASSERT_TRUE(RunBeforeSettled());
    messages.Clear();
    view.Started.clear();
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(view.Started, (std::vector<int>{0, 1}));
    EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
    for (const auto& p : o.Points) {
        EXPECT_EQ(p.Result, ocPass) << p.Current;
        EXPECT_NEAR(p.TimeMeasured, p.TimeNom, 0.005) << p.Current;
    }
}
