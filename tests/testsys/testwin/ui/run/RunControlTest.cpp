// Runs of the independent-source window's pages against the emulated test set: the steady AC
// output changed while it runs and stopped; an AC ramp that runs until the relay on the test
// set trips; a composite regime downloaded, launched, re-armed and cancelled; a stop in the
// middle of a launched regime; and what a run does without the link.

#include <QComboBox>

#include <algorithm>
#include <cmath>
#include <functional>

#include "graphlib/core/TextUtils.h"
#include "tests/support/AwaitEvent.h"
#include "tests/testsys/testwin/ui/run/RunFixture.h"
#include "testsys/regimes/DiagramDirect.h"
#include "testsys/regimes/ListRegimsGeneral.h"
#include "testsys/regimes/RegimGeneratorAC.h"
#include "testsys/regimes/RegimGeneratorDC.h"
#include "testsys/regimes/VectDiagramGeneral.h"
#include "testsys/regimes/VectHarmonic.h"
#include "testsys/regimes/ui/VectControlsQt.h"
#include "testsys/shell/link/TestSetCommands.h"
#include "testsys/shell/results/DataResult.h"

namespace {

bool AllZero(const std::array<double, 6>& v) {
    for (double x : v)
        if (x != 0) return false;
    return true;
}

TEST_F(RunWindow, SteadyACOutputFollowsEditsAndStopsKeepingItsResult) {
    TFormGeneral* w = Open();
    ShowPage(w->pageVectorsAC);
    emulator.ClearLog();
    QTest::mouseClick(w->btStartVD, Qt::LeftButton);
    loop.Advance(300);
    ASSERT_TRUE(Await(
        loop, [&] { return Count(CmdACOutput) > 0; }, "the AC output", 1000));
    ASSERT_EQ(Count(CmdACOutput), 1u);
    EXPECT_EQ(w->RunKind, prkVectorAC);
    EXPECT_FALSE(w->pageMainChanging());
    EXPECT_NEAR(emulator.ACMagnitude()[0], 57.74, 0.002);
    EXPECT_EQ(link->OutputKind, 1);
    // The time panel counts from the output's start; the button blinks "Стоп".
    EXPECT_EQ(Text(w->pnTimeVD).substr(Text(w->pnTimeVD).size() - 2), " c");
    EXPECT_TRUE(Text(w->btStartVD) == "Стоп" || Text(w->btStartVD).empty());

    TypeEnter(w->edValue[0], "80");
    ASSERT_TRUE(Await(
        loop, [&] { return Count(CmdACOutput) > 1; }, "the changed output", 1000));
    loop.Advance(100);  // it runs a while
    EXPECT_NEAR(emulator.ACMagnitude()[0], 80, 0.002);
    EXPECT_EQ(Count(CmdACOutput), 2u);

    loop.AdvanceUntil([&] { return w->btStartVD->text() == "Стоп"; }, 1000);
    emulator.ClearLog();
    QTest::mouseClick(w->btStartVD, Qt::LeftButton);
    ASSERT_TRUE(Await(
        loop, [&] { return AllZero(emulator.Effective()); }, "the stop", 1000));
    // The stop goes first; the test set is asked for its last reports after it.
    ASSERT_FALSE(emulator.Codes().empty());
    EXPECT_EQ(emulator.Codes().front(), CmdStop);
    EXPECT_EQ(w->RunKind, -1);
    EXPECT_EQ(Text(w->btStartVD), "Старт");
    EXPECT_TRUE(w->pageMainChanging());
    // The result holds both output steps.
    const TMasCoord& ua = w->DataResult->Coords[0];
    ASSERT_FALSE(ua.empty());
    double peak = 0;
    for (const auto& p : ua) peak = std::max(peak, std::fabs(p.Y));
    EXPECT_NEAR(peak, 80 * std::sqrt(2.0), 0.5);
}

TEST_F(RunWindow, AWindowMadeOnALoopThatWentFirstRunsOnTheProgramsLoop) {
    // The window outlives the loop it was made on (as one left over from an earlier test
    // would): its run clock and timers take the program's loop, never the one that is gone.
    TFormGeneral* w = nullptr;
    {
        VirtualEventLoop earlier;
        w = Open();
    }
    ShowPage(w->pageVectorsAC);
    emulator.ClearLog();
    QTest::mouseClick(w->btStartVD, Qt::LeftButton);
    ASSERT_TRUE(Await(
        loop, [&] { return Count(CmdACOutput) > 0; }, "the AC output", 1000));
    ASSERT_TRUE(Await(
        loop, [&] { return Text(w->pnTimeVD).size() > 2; }, "the run clock", 1000));
    loop.Advance(1000);
    EXPECT_NEAR(std::stod(Text(w->pnTimeVD)), 1.0, 0.1);
    ASSERT_TRUE(loop.AdvanceUntil([&] { return w->btStartVD->text() == "Стоп"; }, 1000));
    QTest::mouseClick(w->btStartVD, Qt::LeftButton);
    ASSERT_TRUE(Await(
        loop, [&] { return AllZero(emulator.Effective()); }, "the stop", 1000));
    EXPECT_EQ(w->RunKind, -1);
}

TEST_F(RunWindow, ACRampRunsUntilTheRelayTripsAndShowsTheTripTime) {
    // The relay: Ia above 3 A closes input 1 at once, and the test set stops, 2 s into a ramp
    // from 1 A at 1 A/s. Also with its reports 300 ms late, when the ramp is 0.3 A further on
    // or has already reached its end (3.2 A).
    struct Case {
        int delayMs;
        double end;
    };
    for (const Case c : {Case{0, 5}, Case{300, 5}, Case{300, 3.2}}) {
        SCOPED_TRACE(std::to_string(c.delayMs) + " ms to " + std::to_string(c.end) + " A");
        TFormGeneral* w = Open();
        EnableInput(0, InputActionStopDevice, "Пуск МТЗ");
        emulator.Device.Clear();
        emulator.Device.AddElement({0, 3, 3.0, false, 0.0, 0.95, 0.0});
        emulator.ReplyDelayMs = c.delayMs;
        TRegimGeneratorAC& ramp = ShowCurrentRamp(w, c.end, 1.0);

        // The test set's word that its input stopped it. On the late line the ramp steps on
        // until that word comes, and the test set takes the steps after its stop for a new
        // output: the run's end finds that one's start reported behind the stop.
        bool stopReported = false;
        Timer watch(1, {}, &loop);
        watch.OnTimer = [&] { stopReported = stopReported || link->DeviceStopped; };
        watch.SetEnabled(true);
        QTest::mouseClick(w->btStartGenAC, Qt::LeftButton);
        ASSERT_EQ(w->RunKind, prkRampAC);
        ASSERT_TRUE(loop.AdvanceUntil([&] { return w->RunKind == -1; }, 10000, 5));
        const TTripList& trips = ramp.Trips.TripsIn[0];
        ASSERT_FALSE(trips.empty());
        EXPECT_NEAR(trips[0].Time, 2.0, 0.1);
        EXPECT_TRUE(stopReported);
        // The coordinates reached and the result end where the test set stopped.
        EXPECT_NEAR(ramp.CurrentDiagram->Ia.Value, 3.0, 0.1);
        ASSERT_FALSE(w->DataResult->Coords[9].empty());
        EXPECT_NEAR(w->DataResult->Coords[9].back().X, trips[0].Time, 0.06);
        EXPECT_NEAR(w->DataResult->Coords[9].back().Y, 3.0, 0.1);
        EXPECT_EQ(Text(w->btStartGenAC), "Старт");
        EXPECT_EQ(Text(w->pnTimeIn[0]), FormatFixed(trips[0].RelTime, 3));
        // The result's binary channel of input 1 steps at the trip.
        ASSERT_FALSE(w->DataResult->Channels.empty());
        ASSERT_FALSE(w->DataResult->Channels[0].Steps.empty());
        EXPECT_NEAR(w->DataResult->Channels[0].Steps[0].Time, trips[0].Time, 1e-9);
        // Ramp steps that reached the stopped test set before its report did leave nothing on.
        loop.Advance(400);
        EXPECT_TRUE(AllZero(emulator.Effective()));
        if (c.delayMs == 0) EXPECT_FALSE(GrabToPng(*w, "run_ramp_ac_tripped.png").empty());
        messages.SetDefaultAnswer(mrNo);
        w->close();
        FlushEvents();
    }
}

TEST_F(RunWindow, ARampKeepsTheUsersRateThroughALateTick) {
    // A ramp page puts the user's rate on the test set: what a relay of rate measures, and
    // what the results page draws from the rate and the run's time. A tick that comes late
    // (the program busy: the tick held 250 ms just below the relay's 3 A) steps the ramp as far
    // as the rate went since the tick before, so that the test set stays on the rate, not
    // behind it by the held time. The value the window shows at the relay's stop is the one the
    // test set had out then, and the results page reads the same at the trip.
    struct Case {
        const char* name;
        bool dc;
        double from;  // A
    };
    for (const Case c : {Case{"AC ramp", false, 1}, Case{"DC ramp", true, 0}}) {
        SCOPED_TRACE(c.name);
        messages.Clear();
        TFormGeneral* w = Open();
        EnableInput(0, InputActionStopDevice, "Пуск МТЗ");
        emulator.Device.Clear();
        emulator.Device.AddElement({0, 3, 3.0, false, 0.0, 0.95, 0.0});
        QPushButton* start = nullptr;
        TTripContact* trips = nullptr;
        std::function<double()> shown;
        size_t channel = 0;  // Ia's curve on the results page
        if (c.dc) {
            TRegimGeneratorDC& ramp = *w->Object->RampDC;  // to Ua 100 V and Ia 5 A
            ramp.dUdt = 200;
            ramp.dIdt = 1;
            w->Config->CurrentKindRamp = 1;
            w->ShowCurrentKindRamp(true);
            w->TFormGenDC::ShowRampRegime();
            start = w->btStartGenDC, trips = &ramp.Trips, channel = 3;
            shown = [&ramp] { return ramp.CurrentDiagram->Ia->Value; };
        } else {
            TRegimGeneratorAC& ramp = ShowCurrentRamp(w, 5, 1.0);
            start = w->btStartGenAC, trips = &ramp.Trips, channel = 9;
            shown = [&ramp] { return ramp.CurrentDiagram->Ia.Value; };
        }
        double outIa = 0;  // the test set's Ia while it runs
        const int model = emulator.AddModel([&] {
            if (emulator.Running()) outIa = emulator.Effective()[3];
        });
        int64_t heldMs = -1;
        Timer hold(5, {}, &loop);
        hold.OnTimer = [&] {
            if (heldMs < 0 && emulator.Effective()[3] >= 2.75) {
                w->tmTimePn.SetEnabled(false);
                heldMs = loop.NowMs();
            } else if (heldMs >= 0 && loop.NowMs() - heldMs >= 250 && w->RunKind != -1 &&
                       !w->tmTimePn.Enabled()) {
                w->tmTimePn.SetEnabled(true);
            }
        };
        hold.SetEnabled(true);
        QTest::mouseClick(start, Qt::LeftButton);
        ASSERT_TRUE(Await(
            loop, [&] { return w->RunKind == -1; }, "the relay's stop", 20000));
        hold.SetEnabled(false);
        emulator.RemoveModel(model);
        ASSERT_GE(heldMs, 0);
        EXPECT_TRUE(messages.Texts().empty());
        ASSERT_FALSE(trips->TripsIn[0].empty());
        const double trip = trips->TripsIn[0].front().Time;
        EXPECT_NEAR(outIa, c.from + 1.0 * trip, 0.02);
        EXPECT_NEAR(shown(), outIa, 1e-3);
        const TMasCoord& curve = w->DataResult->Coords[channel];
        const auto at = std::find_if(curve.begin(), curve.end(),
                                     [&](const auto& p) { return p.X >= trip - 1e-9; });
        ASSERT_NE(at, curve.end());
        EXPECT_NEAR(std::fabs(at->Y), outIa, 0.02);
        messages.SetDefaultAnswer(mrNo);
        w->close();
        FlushEvents();
    }
}

/// Three AC diagrams in the library and the window's composite of them: 0.5 s, up to 2 s ended
/// 0.2 s after the relay's contact on input 1, then 0.5 s.
class CompositeRun : public RunWindow {
protected:
    void SetUp() override {
        RunWindow::SetUp();
        w = Open();
        EnableInput(0, InputActionStopRegime, "Откл");
        emulator.Device.AddElement({0, 3, 3.0, false, 0.1, 0.95, 0.0});
        const double currents[3] = {1, 5, 0.5};
        for (int k = 0; k < 3; ++k) {
            auto d = std::make_unique<TVectDiagramGeneral>(w->Config);
            d->SetRangeFromConfig(true);
            d->SetNominal();
            d->Ia.SetValue(currents[k]);
            d->Ib.SetValue(currents[k]);
            d->Ic.SetValue(currents[k]);
            d->FileName = "Шаг " + std::to_string(k + 1);
            regimes.Entries.push_back(std::move(d));
        }
        int next = 0;
        w->RegimeChooser = [&next](int& index, TRegimKind, int, bool, bool, const std::string&) {
            index = next++;
            return int(mrOk);
        };
        ShowPage(w->pageRegims);
        for (int k = 0; k < 3; ++k) QTest::mouseClick(w->btAddReg, Qt::LeftButton);
        TRegimSteps& steps = w->Object->Composite->StepsAC;
        EXPECT_EQ(steps.size(), 3u);
        // The T cells typed; the contact chosen in the second row's combo.
        const double T[3] = {0.5, 2, 0.5};
        for (int k = 0; k < 3; ++k) w->sgrRegims->item(k, 4)->setText(FormatFixed(T[k], 4).c_str());
        w->sgrRegims->item(1, 6)->setText("0.2");
        QComboBox* combo = w->ContactCombos.at(1);
        combo->setCurrentIndex(1);
        emit combo->activated(1);
        // The settings the page sent have the test set's word before the tests count commands.
        ASSERT_TRUE(loop.AdvanceUntil([&] { return link->SentSettings().Held().Holds(); }, 3000));
    }
    TFormGeneral* w = nullptr;
};

TEST_F(CompositeRun, ThreeStepsRunTheContactStepEndsEarlyAndTheRunReArms) {
    TRegimSteps& steps = w->Object->Composite->StepsAC;
    EXPECT_EQ(steps[1]->Contact, 0);
    EXPECT_EQ(steps[1]->dT, 0.2);
    EXPECT_EQ(steps[0]->T, 0.5);
    EXPECT_EQ(Text(w->btStartRegims), "Режим");
    EXPECT_FALSE(GrabToPng(*w, "run_composite_page.png").empty());

    emulator.ClearLog();
    QTest::mouseClick(w->btStartRegims, Qt::LeftButton);
    ASSERT_TRUE(WaitCaption(w->btStartRegims, "Пуск"));
    EXPECT_EQ(Count(CmdCompositeRegime), 1u);
    EXPECT_EQ(emulator.Program().size(), 3u);
    EXPECT_TRUE(w->btStopRegims->isEnabled());

    QTest::mouseClick(w->btStartRegims, Qt::LeftButton);
    ASSERT_TRUE(Await(
        loop, [&] { return emulator.Running(); }, "the launch", 1000));
    EXPECT_EQ(Count(CmdStateRequest), 1u);
    EXPECT_EQ(Count(CmdLaunch), 1u);
    EXPECT_TRUE(emulator.Running());
    // The second step runs until 0.2 s after the contact (0.1 s after Ia reached 5 A).
    ASSERT_TRUE(WaitCaption(w->btStartRegims, "Пуск", 5000));
    EXPECT_FALSE(emulator.Running());
    EXPECT_EQ(link->CompletedPasses, 1);
    EXPECT_EQ(link->StepTimeCount, 3);
    EXPECT_NEAR(link->StepTimes[2].Time, 0.5, 0.002);
    EXPECT_NEAR(link->StepTimes[3].Time, 0.8, 0.01);
    EXPECT_EQ(Text(w->pnTimeIn[0]), "0.100");
    EXPECT_EQ(w->RunKind, prkComposite);  // armed again: another "Пуск" repeats it

    // Cancel after a completed pass: no question, the result is built.
    QTest::mouseClick(w->btStopRegims, Qt::LeftButton);
    EXPECT_TRUE(messages.Texts().empty());
    EXPECT_EQ(w->RunKind, -1);
    EXPECT_EQ(Text(w->btStartRegims), "Режим");
    EXPECT_FALSE(w->btStopRegims->isEnabled());
    const TMasCoord& ia = w->DataResult->Coords[3];
    ASSERT_FALSE(ia.empty());
    EXPECT_NEAR(ia.back().X, 1.3, 0.02);
    EXPECT_NEAR(w->Object->Composite->Trips.TripsIn[0][0].RelTime, 0.1, 0.01);
    ShowPage(w->pageResult);
    EXPECT_FALSE(GrabToPng(*w, "run_composite_result.png").empty());
}

TEST_F(CompositeRun, ATestSetLostDuringALaunchedRegimeNamesTheStep) {
    // A regime without a name yet: the page alone names it. What it plays may be on at the
    // silent test set.
    const std::string cut =
        "Нет связи с устройством!\nМогут оставаться включёнными выходы: Ua, Ub, Uc, Ia, Ib, "
        "Ic.\nПрерван режим: составной режим, шаг 2 из 3.";
    for (const Cut how : {Cut::Stall, Cut::Vanish}) {
        SCOPED_TRACE(Name(how));
        messages.Clear();
        QTest::mouseClick(w->btStartRegims, Qt::LeftButton);
        ASSERT_TRUE(WaitCaption(w->btStartRegims, "Пуск"));
        QTest::mouseClick(w->btStartRegims, Qt::LeftButton);
        ASSERT_TRUE(loop.AdvanceUntil([&] { return link->StepTimeCount == 2; }, 5000, 5));
        CutTestSet(how);
        ASSERT_TRUE(loop.AdvanceUntil([&] { return w->RunKind == -1; }, 20000, 5));
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{cut});
        EXPECT_FALSE(link->Connected);
        EXPECT_EQ(Text(w->btStartRegims), "Режим");

        // Back again, the regime downloads, runs its three steps and arms again.
        ASSERT_TRUE(BringBack(how));
        messages.Clear();
        QTest::mouseClick(w->btStartRegims, Qt::LeftButton);
        ASSERT_TRUE(WaitCaption(w->btStartRegims, "Пуск"));
        QTest::mouseClick(w->btStartRegims, Qt::LeftButton);
        ASSERT_TRUE(Await(
            loop, [&] { return emulator.Running(); }, "the launch", 1000));
        ASSERT_TRUE(WaitCaption(w->btStartRegims, "Пуск", 5000));
        EXPECT_EQ(link->StepTimeCount, 3);
        QTest::mouseClick(w->btStopRegims, Qt::LeftButton);
        EXPECT_TRUE(messages.Texts().empty());
        EXPECT_EQ(w->RunKind, -1);
    }
}

TEST_F(CompositeRun, ARunCutBeforeItsLaunchShowsNothingOfTheRunBefore) {
    QTest::mouseClick(w->btStartRegims, Qt::LeftButton);
    ASSERT_TRUE(WaitCaption(w->btStartRegims, "Пуск"));
    QTest::mouseClick(w->btStartRegims, Qt::LeftButton);
    loop.Advance(300);
    ASSERT_TRUE(WaitCaption(w->btStartRegims, "Пуск", 5000));
    QTest::mouseClick(w->btStopRegims, Qt::LeftButton);
    ASSERT_EQ(Text(w->pnTimeIn[0]), "0.100");
    ASSERT_FALSE(w->DataResult->Coords[3].empty());

    // Started again, the regime loses the test set in the middle of its download.
    emulator.LineRate = 200;
    Timer cut(5, {}, &loop);
    cut.OnTimer = [&] {
        if (!link->Downloading) return;
        cut.SetEnabled(false);
        CutTestSet(Cut::Vanish);
    };
    cut.SetEnabled(true);
    QTest::mouseClick(w->btStartRegims, Qt::LeftButton);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{
                                    "Нет связи с устройством!\nПрерван режим: составной режим."});
    EXPECT_EQ(Text(w->pnTimeIn[0]), "");
    EXPECT_TRUE(w->Object->Composite->Trips.TripsIn[0].empty());
    EXPECT_TRUE(w->DataResult->Coords[3].empty());
}

TEST_F(CompositeRun, StopInTheMiddleAsksThenZeroesTheOutputs) {
    QTest::mouseClick(w->btStartRegims, Qt::LeftButton);
    ASSERT_TRUE(WaitCaption(w->btStartRegims, "Пуск"));
    QTest::mouseClick(w->btStartRegims, Qt::LeftButton);
    ASSERT_TRUE(Await(
        loop, [&] { return emulator.Running() && !AllZero(emulator.Effective()); },
        "the launched regime's outputs", 1000));

    // "Нет" keeps the regime running.
    messages.Answer(mrNo);
    QTest::mouseClick(w->btStopRegims, Qt::LeftButton);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Не отработан режим! Отменить?"});
    EXPECT_TRUE(emulator.Running());
    emulator.ClearLog();
    messages.Answer(mrYes);
    QTest::mouseClick(w->btStopRegims, Qt::LeftButton);
    ASSERT_TRUE(Await(
        loop, [&] { return !emulator.Running(); }, "the stop", 1000));
    ASSERT_TRUE(Await(
        loop, [&] { return !link->StopUnconfirmed(); }, "the stop's word", 3000));
    EXPECT_EQ(emulator.Codes(), StopAsked());
    EXPECT_FALSE(emulator.Running());
    EXPECT_TRUE(AllZero(emulator.Effective()));
    EXPECT_EQ(w->RunKind, -1);
    EXPECT_FALSE(link->RegimeActive);
    EXPECT_TRUE(w->DataResult->Coords[0].empty());  // a stop without Keep clears the result
}

TEST_F(RunWindow, WithoutTheLinkNothingStarts) {
    // The switch off, the test set answering all the same (the poll): the box says both.
    TFormGeneral* w = Open();
    LinkEnabled = false;
    emulator.ClearLog();
    QTest::mouseClick(w->btStartVD, Qt::LeftButton);
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{
                  "Нет связи с устройством!\nСвязь выключена, хотя установка отвечает. "
                  "Включите связь командой \"Без связи\" и повторите."});
    EXPECT_EQ(w->RunKind, -1);
    loop.Advance(100);
    EXPECT_EQ(Count(CmdACOutput), 0u);
}

TEST_F(RunWindow, TheLinkSwitchedOffDuringARunEndsItWithOneBox) {
    // The user's link switch holds every live change back: a ramp going when it goes off would
    // show values the test set never got. The run ends at once, the test set stopped.
    TFormGeneral* w = Open();
    ShowPage(w->pageVectorsAC);
    w->Object->VectDiagram->FileName = "Норма";
    QTest::mouseClick(w->btStartVD, Qt::LeftButton);
    ASSERT_TRUE(Await(
        loop, [&] { return emulator.Running(); }, "the output", 2000));
    LinkEnabled = false;
    ASSERT_TRUE(Await(
        loop, [&] { return w->RunKind == -1 && !emulator.Running(); }, "the stop", 2000));
    loop.Advance(2000);
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"Нет связи с устройством!\nСвязь выключена.\n"
                                       "Прерван режим: векторная диаграмма "
                                       "[Норма]."});
    EXPECT_TRUE(AllZero(emulator.Effective()));
}

TEST_F(RunWindow, ATestSetLostDuringASteadyOutputEndsTheRunWithOneBox) {
    TFormGeneral* w = Open();
    ShowPage(w->pageVectorsAC);
    EnableInput(0, InputActionRecordTime, "Пуск");
    emulator.Device.AddElement({0, 3, 3.0, false, 0.0, 0.95, 0.0});  // Ia 5 A: at once
    w->Object->VectDiagram->FileName = "Норма";
    for (const Cut how : {Cut::Stall, Cut::Vanish}) {
        SCOPED_TRACE(Name(how));
        messages.Clear();
        QTest::mouseClick(w->btStartVD, Qt::LeftButton);
        ASSERT_TRUE(Await(
            loop, [&] { return !w->VectDiagram->Trips.TripsIn[0].empty(); }, "the trip", 5000));
        ASSERT_EQ(w->RunKind, prkVectorAC);
        CutTestSet(how);  // a stall ends the run when the watchdog's 15 s are over
        ASSERT_TRUE(loop.AdvanceUntil([&] { return w->RunKind == -1; }, 20000, 5));
        EXPECT_EQ(messages.Texts(),
                  std::vector<std::string>{
                      "Нет связи с устройством!\nМогут оставаться включёнными выходы: Ua, Ub, "
                      "Uc, Ia, Ib, Ic.\nПрерван режим: векторная диаграмма [Норма]."});
        EXPECT_FALSE(link->Connected);
        EXPECT_EQ(Text(w->btStartVD), "Старт");
        // Without a result, but with the trip measured before the cut.
        EXPECT_TRUE(w->DataResult->Coords[0].empty());
        EXPECT_FALSE(w->VectDiagram->Trips.TripsIn[0].empty());
        EXPECT_FALSE(Text(w->pnTimeIn[0]).empty());

        ASSERT_TRUE(BringBack(how));
        messages.Clear();
        QTest::mouseClick(w->btStartVD, Qt::LeftButton);
        loop.Advance(500);
        ASSERT_TRUE(loop.AdvanceUntil([&] { return w->btStartVD->text() == "Стоп"; }, 1000));
        QTest::mouseClick(w->btStartVD, Qt::LeftButton);
        loop.Advance(200);
        EXPECT_EQ(w->RunKind, -1);
        EXPECT_TRUE(messages.Texts().empty());
        EXPECT_FALSE(w->DataResult->Coords[0].empty());
    }
}

}  // namespace
