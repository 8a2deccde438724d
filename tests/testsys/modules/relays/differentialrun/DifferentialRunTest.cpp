// The differential run against the emulated test set with an emulated differential relay of
// known settings, on virtual time: list runs of bias points on both sides of the characteristic
// and of the high-set stage, relays that operate too slowly or too readily, the bias formulas,
// single-point runs, harmonic-restraint points played as waveforms, stops, a lost link, points
// the test set cannot give, the time limit.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "tests/emulators/testset/DifferentialRelay.h"
#include "tests/testsys/modules/relays/differential/DifferentialFixtures.h"
#include "tests/testsys/shell/link/LinkFixture.h"
#include "testsys/modules/relays/DifferentialRun.h"
#include "testsys/modules/relays/FormReportTestDiff.h"
#include "testsys/shell/service/ServiceCommands.h"

namespace {

using testset::DiffBias;
using testset::DifferentialRelay;

/// The run's view: what it was told last.
class RecordingView : public TDifferentialRunView {
public:
    bool ControlsEnabled = true;
    std::string Caption[2] = {"Старт", "Старт"};
    bool Lamp = false;
    std::string Elapsed;
    TArmCurrents Arms;
    std::vector<int> Started;
    std::vector<int> Stored;
    int Downloads = 0;
    bool Downloading = false;
    std::function<void()> OnStored;
    std::function<void()> OnListShown;

    void EnableRunControls(bool enabled, bool) override { ControlsEnabled = enabled; }
    void ShowStartCaption(bool single, const std::string& caption, bool) override {
        Caption[single ? 1 : 0] = caption;
    }
    void ShowLamp(bool red) override { Lamp = red; }
    void ShowElapsed(const std::string& text) override { Elapsed = text; }
    void ShowArmCurrents(const TArmCurrents& arms) override { Arms = arms; }
    void ShowPointStarted(int index) override { Started.push_back(index); }
    void ShowPointStored(bool, int index) override {
        Stored.push_back(index);
        if (OnStored) OnStored();
    }
    void ShowListResults() override {
        if (OnListShown) OnListShown();
    }
    void BeginDownload() override {
        ++Downloads;
        Downloading = true;
    }
    void EndDownload() override { Downloading = false; }
};

class DifferentialRunTest : public LinkFixture {
protected:
    void SetUp() override {
        LinkFixture::SetUp();
        DeviceRangeTable = MakeDeviceRangeTable();
        DacFactors = MakeDacFactors();
        ASSERT_TRUE(Connect());
        DataModuleCom = link.get();
        LinkEnabled = true;
        o = std::make_unique<TObjDifferential>();
        o->LibGH = {BiasCharacteristic()};
        o->LibHH = {HarmonicCharacteristic()};
        o->TdiffMin = 0.04;
        o->TdiffMax = 0.02;
        o->TPause = 0.2;
        o->TMax = 1;
        run = std::make_unique<TDifferentialRun>(*o, view);
        run->InstallLinkHandlers();
        relay = std::make_unique<DifferentialRelay>(emulator);
        // The relay of the object: the same characteristic, stages and times.
        relay->Characteristic = {{0, 0.2}, {1, 0.2}, {3, 1.2}, {11, 5.2}};
        relay->TdiffMin = 0.04;
        relay->TdiffMax = 0.02;
    }
    void TearDown() override {
        relay.reset();
        run.reset();
        DataModuleCom = nullptr;
        LinkEnabled = false;
    }

    void Points(std::initializer_list<std::pair<double, double>> xy) {
        auto& list = o->ActivePoints();
        list.clear();
        for (const auto& [x, y] : xy) list.push_back(TestPoint(x, y));
    }
    /// Starts a run a moment after the last one and waits until it has ended.
    bool RunToEnd(bool single = false, int64_t maxMs = 60000) {
        loop.Advance(300);
        if (single)
            run->btStartITestClick();
        else
            run->btStartClick();
        return loop.AdvanceUntil([&] { return !run->Running; }, maxMs, 5);
    }
    int Logged(uint8_t code) {
        loop.Advance(20);
        int n = 0;
        for (const auto& c : emulator.Log()) n += c.Cmd.Code == code;
        return n;
    }
    std::vector<TPointResult> Results() const {
        std::vector<TPointResult> r;
        for (const TPointTestDiff& p : o->ActivePoints()) r.push_back(p.Result);
        return r;
    }

    std::unique_ptr<TObjDifferential> o;
    RecordingView view;
    std::unique_ptr<TDifferentialRun> run;
    std::unique_ptr<DifferentialRelay> relay;
};

constexpr TPointResult P = ptPass, F = ptFail;

}  // namespace

TEST_F(DifferentialRunTest, BiasPointsOnBothSidesOfTheCharacteristic) {
    o->Windings[0].IBase = 2;
    o->Windings[1].IBase = 1.5;
    relay->BaseCurrent = {2, 1.5};
    // Below and above the slope twice, below Iдиф >, and above Iдиф >>.
    Points({{2, 0.4}, {2, 1.1}, {5, 1.5}, {5, 3}, {0.5, 0.2}, {8, 7}});
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(Results(), (std::vector<TPointResult>{P, P, P, P, P, P}));
    const auto& p = o->PointsGH;
    for (size_t k : {0u, 2u, 4u}) EXPECT_EQ(p[k].TimeTrip, 0) << k;
    // The relay's own times, to the millisecond of the test set's time.
    for (size_t k : {1u, 3u}) {
        EXPECT_EQ(p[k].TUst, 0.04);
        EXPECT_NEAR(p[k].TimeTrip, 0.04, 0.0005) << k;
    }
    EXPECT_EQ(p[5].TUst, 0.02);
    EXPECT_NEAR(p[5].TimeTrip, 0.02, 0.0005);
    EXPECT_DOUBLE_EQ(p[5].I1, 2 * 7.5);
    EXPECT_DOUBLE_EQ(p[5].I2, 1.5 * 0.5);
    EXPECT_EQ(view.Started, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(view.Stored, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_TRUE(view.ControlsEnabled);
    EXPECT_EQ(view.Caption[0], "Старт");
    EXPECT_FALSE(link->RegimeActive);
    EXPECT_TRUE(link->ComTimer.Enabled());
    EXPECT_EQ(o->PointGH, (TDiffPoint{7, 8}));  // the last point under test
    // One first AC output per point, each ended by the stop byte.
    EXPECT_EQ(Logged(CmdACOutput), 6);
    EXPECT_EQ(Logged(CmdStop), 6);
}

TEST_F(DifferentialRunTest, OnASlowLineATripWithinTMaxCountsThoughItsReportComesAfter) {
    // Reports 200 ms late; each point ends at the first tick after 50 ms, when no trip has
    // been heard yet.
    o->Windings[0].IBase = 2;
    o->Windings[1].IBase = 1.5;
    relay->BaseCurrent = {2, 1.5};
    emulator.ReplyDelayMs = 200;
    o->TMax = 0.05;
    Points({{2, 1.1}, {8, 7}, {2, 0.4}});
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(Results(), (std::vector<TPointResult>{P, P, P}));
    const auto& p = o->PointsGH;
    EXPECT_NEAR(p[0].TimeTrip, 0.04, 0.004);
    EXPECT_NEAR(p[1].TimeTrip, 0.02, 0.004);
    EXPECT_EQ(p[2].TimeTrip, 0);
}

TEST_F(DifferentialRunTest, AChatteringContactOnASlowLineCountsForItsOwnPointOnly) {
    // The contact bounces twice, 60 ms apart, after each change, and its reports come late:
    // a point's chatter arrives when the next point (one that must not operate among them)
    // has begun.
    o->Windings[0].IBase = 2;
    o->Windings[1].IBase = 1.5;
    relay->BaseCurrent = {2, 1.5};
    emulator.ContactBounces = 2;
    Points({{2, 1.1}, {2, 0.4}, {8, 7}, {2, 1.1}});
    for (const int delayMs : {200, 300, 700})
        for (const double pause : {0.1, 0.5}) {  // the window's shortest pause, and longer
            SCOPED_TRACE(std::to_string(delayMs) + " ms late, pause " + std::to_string(pause));
            emulator.ReplyDelayMs = delayMs;
            o->TPause = pause;
            ASSERT_TRUE(RunToEnd());
            EXPECT_EQ(Results(), (std::vector<TPointResult>{P, P, P, P}));
            const auto& p = o->PointsGH;
            EXPECT_NEAR(p[0].TimeTrip, 0.04, 0.0005);
            EXPECT_EQ(p[1].TimeTrip, 0);
            EXPECT_NEAR(p[2].TimeTrip, 0.02, 0.0005);
            EXPECT_NEAR(p[3].TimeTrip, 0.04, 0.0005);
        }
}

TEST_F(DifferentialRunTest, ARelayThatDiffersFromTheCharacteristicFails) {
    Points({{2, 1.1}, {5, 1.5}, {8, 7}});
    relay->TdiffMin = 0.08;  // a slow biased stage
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(Results(), (std::vector<TPointResult>{F, P, P}));
    relay->TdiffMin = 0.04;
    relay->Characteristic = {{0, 0.3}, {10, 0.8}};  // operates far below the slope
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(Results(), (std::vector<TPointResult>{P, F, P}));
    relay->IdiffMax = 100;  // no high-set stage: the biased stage's time at 7 p.u.
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(o->PointsGH[2].Result, F);
    EXPECT_NEAR(o->PointsGH[2].TimeTrip, 0.04, 0.004);
}

TEST_F(DifferentialRunTest, EveryBiasFormulaPutsThePointWhereTheRelayMeasuresIt) {
    struct Case {
        TBiasFormula formula;
        DiffBias relayBias;
        double divisor;
    };
    const Case cases[] = {
        {bfAbsSum, DiffBias::AbsSum, 2}, {bfMax, DiffBias::Max, 1}, {bfMin, DiffBias::Min, 1}};
    Points({{2, 0.5}, {2, 1.0}, {5, 1.9}, {5, 2.6}});
    for (const Case& c : cases) {
        o->Bias.TypBias = c.formula;
        o->Bias.Divisor = c.divisor;
        relay->Bias = c.relayBias;
        relay->Divisor = c.divisor;
        ASSERT_TRUE(RunToEnd());
        EXPECT_EQ(Results(), (std::vector<TPointResult>{P, P, P, P})) << c.formula;
        EXPECT_EQ(o->PointsGH[0].TimeTrip, 0) << c.formula;
        EXPECT_GT(o->PointsGH[3].TimeTrip, 0) << c.formula;
    }
}

TEST_F(DifferentialRunTest, SinglePointRunAppendsItsPoint) {
    Points({{2, 0.4}});
    o->PointGH = {1.1, 2};
    ASSERT_TRUE(RunToEnd(true));
    ASSERT_EQ(o->PointsGH.size(), 2u);
    const TPointTestDiff& p = o->PointsGH[1];
    EXPECT_EQ(p.IDiff, 1.1);
    EXPECT_EQ(p.IBias, 2);
    EXPECT_EQ(p.Result, P);
    EXPECT_NEAR(p.TimeTrip, 0.04, 0.004);
    EXPECT_EQ(o->PointsGH[0].Result, ptNotTested);
    EXPECT_EQ(view.Stored, std::vector<int>{1});
    EXPECT_TRUE(view.Started.empty());
    EXPECT_EQ(view.Caption[1], "Старт");
    EXPECT_NEAR(view.Arms.I1, 1.55, 1e-9);
    EXPECT_NEAR(view.Arms.Phi1, 180, 1e-9);

    // A point whose arm current the test set cannot give: nothing goes out, nothing is added.
    emulator.ClearLog();
    o->PointGH = {1, 60};
    ASSERT_TRUE(RunToEnd(true));
    EXPECT_EQ(o->PointsGH.size(), 2u);
    EXPECT_EQ(Logged(CmdACOutput), 0);
}

TEST_F(DifferentialRunTest, HarmonicPointsPlayTheRestraintHarmonic) {
    o->TestKind = dtHarmonic;
    relay->BlockingShare = 15;
    relay->Characteristic = {{0, 0.3}, {10, 5.3}};
    // Below the blocking share, above it, above it beyond Iдиф >>, and below Iдиф >.
    Points({{5, 1}, {25, 1}, {30, 8}, {5, 0.2}});
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(Results(), (std::vector<TPointResult>{P, P, P, P}));
    EXPECT_GT(o->PointsHH[0].TimeTrip, 0);
    EXPECT_EQ(o->PointsHH[1].TimeTrip, 0);
    EXPECT_GT(o->PointsHH[2].TimeTrip, 0);  // trips of later points are caught as well
    EXPECT_EQ(o->PointsHH[3].TimeTrip, 0);
    EXPECT_EQ(view.Downloads, 4);
    EXPECT_FALSE(view.Downloading);
    EXPECT_EQ(Logged(CmdWaveform), 4);
    EXPECT_EQ(Logged(CmdACOutput), 0);
    // The waveform is a few periods of the two components, not TMax long.
    EXPECT_LT(emulator.WaveformSamples(), 1000u);

    // A relay without restraint operates on the blocked point: that fails.
    relay->BlockingShare = 0;
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(Results(), (std::vector<TPointResult>{P, F, P, P}));
}

TEST_F(DifferentialRunTest, StopDuringThePauseLeavesTheRestUntested) {
    Points({{2, 1.1}, {5, 3}, {5, 1.5}});
    o->TPause = 5;
    Timer stop(500, {}, &loop);
    stop.OnTimer = [&] {
        stop.SetEnabled(false);
        run->btStartClick();
        EXPECT_FALSE(run->Running);
    };
    view.OnStored = [&] {
        if (view.Stored.size() == 2) stop.SetEnabled(true);
    };
    run->btStartClick();
    ASSERT_TRUE(loop.AdvanceUntil([&] { return !run->Running; }, 20000, 5));
    loop.Advance(8000);
    EXPECT_EQ(view.Started, (std::vector<int>{0, 1}));
    EXPECT_EQ(Results(), (std::vector<TPointResult>{P, P, ptNotTested}));
    EXPECT_TRUE(view.ControlsEnabled);
    EXPECT_EQ(view.Caption[0], "Старт");
}

TEST_F(DifferentialRunTest, PointsBeyondTheTestSetAreSkippedAndKeepTheirResult) {
    Points({{2, 1.1}, {1, 60}, {5, 3}});
    o->PointsGH[1].Result = F;
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(Results(), (std::vector<TPointResult>{P, F, P}));
    EXPECT_FALSE(o->PointsGH[1].WithinImax);
    EXPECT_EQ(Logged(CmdACOutput), 2);
    EXPECT_EQ(view.Stored, (std::vector<int>{0, 2}));
}

TEST_F(DifferentialRunTest, APointWithoutTripEndsAtTMax) {
    relay->Input = 3;  // the relay closes another input than the run watches
    Points({{2, 1.1}});
    const int64_t start = loop.NowMs() + 300;
    ASSERT_TRUE(RunToEnd());
    const double took = static_cast<double>(loop.NowMs() - start) / 1000;
    EXPECT_GE(took, 1.0);
    EXPECT_LT(took, 1.1);
    EXPECT_EQ(o->PointsGH[0].TimeTrip, 0);
    EXPECT_EQ(o->PointsGH[0].Result, F);
    EXPECT_FALSE(view.Lamp);
}

TEST_F(DifferentialRunTest, AnOpeningOfTheContactIsNoOperation) {
    // In place of the relay, a device whose contact rests closed and opens as the currents
    // come; with `closes`, a second element closes it again after 0.04 s.
    relay.reset();
    const auto device = [&](bool closes) {
        emulator.Device.Clear();
        emulator.Device.AddElement({0, 3, 0.05, true, 0.0, 1.05, 0.0});
        if (closes) emulator.Device.AddElement({0, 3, 0.1, false, 0.04, 0.95, 0.0});
    };
    // Above the slope (a trip expected after 0.04 s) and below it (none expected).
    device(true);
    Points({{2, 1.1}, {2, 0.4}});
    ASSERT_TRUE(RunToEnd());
    EXPECT_NEAR(o->PointsGH[0].TimeTrip, 0.04, 0.004);  // from the closing, not the opening
    EXPECT_EQ(o->PointsGH[0].Result, P);
    device(false);
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(o->PointsGH[0].TimeTrip, 0);  // the opening alone: no operation
    EXPECT_EQ(o->PointsGH[0].Result, F);
    EXPECT_EQ(o->PointsGH[1].TimeTrip, 0);
    EXPECT_EQ(o->PointsGH[1].Result, P);
}

TEST_F(DifferentialRunTest, LostLinkAndStartButtonWhileRunning) {
    Points({{2, 0.4}, {5, 1.5}});  // points that run for TMax
    run->btStartClick();
    EXPECT_FALSE(view.ControlsEnabled);
    EXPECT_EQ(view.Caption[0], "Стоп");
    loop.Advance(405);
    EXPECT_EQ(view.Caption[0], "");
    loop.Advance(100);
    EXPECT_EQ(view.Caption[0], "Стоп");
    link->Disconnect();
    EXPECT_FALSE(run->Running);
    EXPECT_TRUE(view.ControlsEnabled);
    EXPECT_EQ(view.Caption[0], "Старт");
    // Without the test set nothing starts: a point that should stay quiet would pass alone.
    run->btStartClick();
    EXPECT_FALSE(run->Running);
    run->btStartITestClick();
    EXPECT_FALSE(run->Running);
    EXPECT_EQ(Results(), (std::vector<TPointResult>{ptNotTested, ptNotTested}));
    // An empty list does not start.
    ASSERT_TRUE(Connect());
    o->PointsGH.clear();
    run->btStartClick();
    EXPECT_FALSE(run->Running);
}

TEST_F(DifferentialRunTest, ATestSetLostDuringARunEndsItKeepingThePointsMeasured) {
    Points({{2, 0.4}, {5, 1.5}});  // points that stay quiet for TMax
    o->TPause = 1;
    // Cut during the second point's output, or in the pause before it. The box names the
    // outputs the silent test set may hold: the second point's, when the run put them out
    // (a stalled line takes the output it sends after the pause; a vanished port takes none).
    for (const Cut how : {Cut::Stall, Cut::Vanish})
        for (const int64_t afterStoreMs : {1300, 300}) {
            SCOPED_TRACE(std::string(Name(how)) + " " + std::to_string(afterStoreMs));
            const bool sent = how == Cut::Stall || afterStoreMs > 1000;
            messages.Clear();
            view.Stored.clear();
            const auto cut = CutLater(static_cast<int>(afterStoreMs), how);
            view.OnStored = [&] {
                if (view.Stored.size() == 1) cut->SetEnabled(true);
            };
            for (TPointTestDiff& p : o->ActivePoints()) p.Result = ptNotTested;
            run->btStartClick();
            ASSERT_TRUE(loop.AdvanceUntil([&] { return !run->Running; }, 30000, 5));
            view.OnStored = nullptr;
            EXPECT_EQ(view.Stored, std::vector<int>{0});
            EXPECT_EQ(Results(), (std::vector<TPointResult>{P, ptNotTested}));
            EXPECT_EQ(messages.Texts(),
                      std::vector<std::string>{
                          std::string("Нет связи с устройством!\n") +
                          (sent ? "Могут оставаться включёнными выходы: Ia, Ib.\n" : "") +
                          "Прервана проверка точки 2 из 2."});
            EXPECT_FALSE(link->Connected);
            EXPECT_EQ(view.Caption[0], "Старт");

            ASSERT_TRUE(BringBack(how));
            messages.Clear();
            ASSERT_TRUE(RunToEnd());
            EXPECT_TRUE(messages.Texts().empty());
            EXPECT_EQ(Results(), (std::vector<TPointResult>{P, P}));
        }
}

TEST_F(DifferentialRunTest, APointsOutputTheLineLosesIsSentAgainAndLostTwiceCutsTheRun) {
    // The point's AC output never reaches the test set: sent once more it is measured; lost
    // again, the test set answering, the run ends with one box naming the point and saying
    // what the line did; the link is not said lost. No point is judged without current.
    o->Windings[0].IBase = 2;
    o->Windings[1].IBase = 1.5;
    relay->BaseCurrent = {2, 1.5};
    o->TMax = 60;
    Points({{2, 1.1}, {8, 7}});
    for (const int lost : {1, 2}) {
        SCOPED_TRACE(lost);
        messages.Clear();
        view.Stored.clear();
        for (TPointTestDiff& p : o->ActivePoints()) p.Result = ptNotTested;
        emulator.LoseCommands(CmdACOutput, lost);
        const int64_t start = loop.NowMs();
        ASSERT_TRUE(RunToEnd());
        EXPECT_LT(loop.NowMs() - start, 10000);
        if (lost == 2) {
            EXPECT_EQ(messages.Texts(),
                      std::vector<std::string>{"Помехи на линии связи с установкой!\n"
                                               "Прервана проверка точки 1 из 2."});
            EXPECT_TRUE(link->Connected);
            EXPECT_TRUE(view.Stored.empty());
            EXPECT_EQ(Results(), (std::vector<TPointResult>{ptNotTested, ptNotTested}));
            continue;
        }
        EXPECT_TRUE(messages.Texts().empty());
        EXPECT_EQ(Results(), (std::vector<TPointResult>{P, P}));
        EXPECT_NEAR(o->PointsGH[0].TimeTrip, 0.04, 0.0005);
        EXPECT_NEAR(o->PointsGH[1].TimeTrip, 0.02, 0.0005);
    }
}

TEST_F(DifferentialRunTest, APointCutByTheTestSetSwitchedOffAndOnGoesAgainFromAStop) {
    // The biased stage operates after 0.6 s, TMax 5 s; the test set is switched off and on
    // (the line kept) 0.38 s into the second point, before the relay operates. The fresh test
    // set runs nothing and counts from 0: the point is never judged on it (no trip at TMax),
    // it goes again from a stop and the pause, and both points pass at the relay's time, no
    // box. At the same moment of the point that went again as well: one box says so, the
    // first point kept. In the pause before the second point: the next point runs once.
    o->Windings[0].IBase = 2;
    o->Windings[1].IBase = 1.5;
    relay->BaseCurrent = {2, 1.5};
    o->TdiffMin = relay->TdiffMin = 0.6;
    o->TMax = 5;
    Points({{2, 1.1}, {5, 3}});
    for (const RestartCase& c : RestartCases()) {
        SCOPED_TRACE(c.Name);
        messages.Clear();
        emulator.ClearLog();
        for (TPointTestDiff& p : o->ActivePoints()) p.Result = ptNotTested;
        view.Stored.clear();
        RestartInSecondPoint restart(
            *this, c, [&] { return o->IndexTest == 1; }, [&] { return !view.Stored.empty(); });
        ASSERT_TRUE(RunToEnd());
        EXPECT_EQ(restart.Restarts(), c.Times);
        EXPECT_EQ(Logged(CmdACOutput), c.Outputs);
        EXPECT_TRUE(link->Connected);
        EXPECT_NEAR(o->PointsGH[0].TimeTrip, 0.6, 0.0005);
        if (c.Times == 2) {
            EXPECT_EQ(messages.Texts(),
                      std::vector<std::string>{std::string(kTestSetRestartedText) +
                                               "\nПрервана проверка точки 2 из 2."});
            EXPECT_EQ(Results(), (std::vector<TPointResult>{P, ptNotTested}));
            continue;
        }
        EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
        EXPECT_EQ(Results(), (std::vector<TPointResult>{P, P}));
        EXPECT_NEAR(o->PointsGH[1].TimeTrip, 0.6, 0.0005);
    }
}

TEST_F(DifferentialRunTest, ASecondRunCutAtItsSecondPointShowsNothingOfTheFirstRunAfterIt) {
    Points({{2, 1.1}, {5, 3}, {2, 1.1}});  // points that trip
    o->TPause = 1;
    ASSERT_TRUE(RunToEnd());
    ASSERT_EQ(Results(), (std::vector<TPointResult>{P, P, P}));
    for (const TPointTestDiff& p : o->PointsGH) ASSERT_GT(p.TimeTrip, 0);

    // The second run is cut in the pause after its first point.
    std::vector<TPointResult> shown;
    view.OnListShown = [&] { shown = Results(); };
    const auto cut = CutLater(300, Cut::Vanish);
    view.Stored.clear();
    view.OnStored = [&] { cut->SetEnabled(true); };
    messages.Clear();
    ASSERT_TRUE(RunToEnd());
    view.OnStored = nullptr;
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Нет связи с устройством!\n"
                                                         "Прервана проверка точки 2 из 3."});
    // The window was told of the emptied list before the first point.
    EXPECT_EQ(shown, (std::vector<TPointResult>{ptNotTested, ptNotTested, ptNotTested}));
    EXPECT_EQ(Results(), (std::vector<TPointResult>{P, ptNotTested, ptNotTested}));
    EXPECT_GT(o->PointsGH[0].TimeTrip, 0);
    EXPECT_EQ(o->PointsGH[1].TimeTrip, 0);
    EXPECT_EQ(o->PointsGH[2].TimeTrip, 0);

    // The protocol page shows the second run alone: one time and one mark.
    TReportPages pages;
    o->AddTestReport(nullptr, nullptr, pages);
    ASSERT_EQ(pages.size(), 1u);
    const auto& lines = static_cast<const TFormReportTestDiff&>(*pages[0]).rmResultGH->Lines;
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].back(), '+');
    for (size_t k : {1u, 2u}) EXPECT_TRUE(lines[k].ends_with("|          |")) << lines[k];
}

TEST_F(DifferentialRunTest, WithoutACharacteristicThePointsAreUndetermined) {
    o->IndexGH = 5;
    relay.reset();  // a dead relay does not pass
    Points({{2, 1.1}});
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(Results(), std::vector<TPointResult>{ptUndetermined});
}

TEST_F(DifferentialRunTest, AStopTheLineLosesHoldsTheNextPoint) {
    // The line loses the stop after the first of three points, once, twice, on every send (the
    // run's and the link's two sends again), or on those and the run's end's with their sends
    // again, or on all of them but the last: on a good line
    // and on lines whose reports come 100 and 300 ms late. Nothing of the next point goes over
    // the first point's currents: the run waits for the test set's word on the stop. Taken at
    // a send again, every point is measured as on a clean line, without a box, the relay at
    // rest for the pause from the stop the test set took to the next point's currents. Taken
    // at none, the run ends there with one box that says the line's noise and names the point
    // that was to begin: the relay, whose contact opened, is blamed for nothing. That box says
    // what the test set answered to the run's end's stop, at once: stopped (nothing more is
    // said), or still running with the outputs that may be on (that it stopped is said once a
    // send again gets through), never running of a test set that had stopped.
    Points({{2, 1.1}, {5, 3}, {2, 1.1}});
    for (const int delayMs : {0, 100, 300})
        for (const int lost : {1, 2, 3, 5, 6}) {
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
            int64_t lastOnMs = -1;
            const int model = emulator.AddModel([&] {
                if (emulator.Running()) lastOnMs = emulator.DeviceMs();
            });
            ASSERT_TRUE(RunToEnd());
            view.OnStored = nullptr;
            EXPECT_EQ(BegunOverRunning(), 0);
            if (lost < 3) {
                EXPECT_TRUE(SettledBoxes().empty()) << messages.Texts().front();
                // The line lost the stops before: the one in the log is the one taken.
                EXPECT_GE(ShortestRestAfterStop(), 200);
                EXPECT_EQ(Results(), (std::vector<TPointResult>{P, P, P}));
                for (const TPointTestDiff& p : o->PointsGH) EXPECT_NEAR(p.TimeTrip, 0.04, 0.0005);
            } else {
                const std::string what = "Прервана проверка точки 2 из 3.";
                // Said running: the link's send again stops it a second later, and says so.
                ASSERT_TRUE(Await(
                    loop, [&] { return messages.Count() > 0; }, "the box", 10000));
                if (messages.Texts().front() == StopNotTakenBox("Ia, Ib", what))
                    ASSERT_TRUE(Await(
                        loop, [&] { return !emulator.Running() && messages.Count() > 1; },
                        "the test set stopped, and that said", 10000));
                const std::vector<std::string> boxes = SettledBoxes();
                ASSERT_FALSE(boxes.empty());
                const int64_t openedMs = messages.All()[0].openedMs;
                if (lost < 4) {
                    EXPECT_EQ(boxes,
                              std::vector<std::string>{std::string(kLineNoiseText) + "\n" + what});
                    EXPECT_LT(lastOnMs, openedMs);
                } else {
                    EXPECT_EQ(boxes, (std::vector<std::string>{StopNotTakenBox("Ia, Ib", what),
                                                               kStoppedAfterAllText}));
                    EXPECT_GE(lastOnMs, openedMs);
                }
                EXPECT_EQ(Results(), (std::vector<TPointResult>{P, ptNotTested, ptNotTested}));
            }
            emulator.RemoveModel(model);
            Settle(300);
            EXPECT_FALSE(emulator.Running());
        }
}

TEST_F(DifferentialRunTest, APointTheRelayDidNotBeginAtRestIsNotJudged) {
    Points({{2, 1.1}, {5, 3}});
    // A contact open at rest that the first point closed and that stays so (the relay did not
    // return): the second point, begun with it closed, gives no "no operation" either; it goes
    // once more from a stop, then the run ends with one box.
    ASSERT_TRUE(RunBeforeSettled());
    messages.Clear();
    emulator.ClearLog();
    view.OnStored = [&] {
        relay.reset();
        emulator.Device.ForceInput(0, 1);
    };
    ASSERT_TRUE(RunToEnd());
    view.OnStored = nullptr;
    emulator.Device.ForceInput(0, -1);
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{
                  "Реле не вернулось в исходное состояние!\nПрервана проверка точки 2 из 2."});
    EXPECT_EQ(Results(), (std::vector<TPointResult>{P, ptNotTested}));
    EXPECT_EQ(Logged(CmdACOutput), 3);

    // A contact that rests closed (a break contact: closed below 100 A) and never changes: the
    // relay gave no operation, and each point is judged so, once, without a box.
    emulator.Device.Clear();
    emulator.Device.AddElement({0, 3, 100, true, 0.0, 1.05, 0.0});  // closed below 100 A
    Points({{2, 0.4}, {2, 1.1}});                                   // no trip due, a trip due
    ASSERT_TRUE(RunBeforeSettled());
    messages.Clear();
    emulator.ClearLog();
    ASSERT_TRUE(RunToEnd());
    EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
    EXPECT_EQ(Results(), (std::vector<TPointResult>{P, F}));
    EXPECT_EQ(Logged(CmdACOutput), 2);
}
