// Runs of the independent-source window on a slow or lossy line: a relay whose contact chatters
// while the test set's reports come late, an output or a launch the line loses or garbles, and
// a Stop pressed while the report of a trip is still on its way.

#include <QComboBox>

#include <cmath>

#include "graphlib/core/TextUtils.h"
#include "tests/support/AwaitEvent.h"
#include "tests/testsys/testwin/ui/run/RunFixture.h"
#include "testsys/regimes/ListRegimsGeneral.h"
#include "testsys/regimes/RegimGeneratorAC.h"
#include "testsys/regimes/RegimGeneratorDC.h"
#include "testsys/regimes/VectDiagramGeneral.h"
#include "testsys/shell/link/TestSetCommands.h"
#include "testsys/shell/results/DataResult.h"
#include "testsys/testwin/ui/FormAnyFreq.h"

namespace {

bool AllZero(const std::array<double, 6>& v) {
    for (double x : v)
        if (x != 0) return false;
    return true;
}

/// The test set's outputs from a press of Stop on, as the test set lives through its time:
/// the moment they went off, and whether anything turned them on again after that.
class OutputsOffWatch {
public:
    explicit OutputsOffWatch(testset::Emulator& e) : e_(e), id_(e.AddModel([this] { Step(); })) {}
    ~OutputsOffWatch() { e_.RemoveModel(id_); }
    OutputsOffWatch(const OutputsOffWatch&) = delete;
    OutputsOffWatch& operator=(const OutputsOffWatch&) = delete;
    void Pressed(int64_t ms) {
        PressMs = ms;
        OffMs = -1;
        OnAgain = false;
    }
    /// Milliseconds from the press until the outputs were off; -1 while they are on.
    int64_t OffAfterMs() const { return OffMs < 0 ? -1 : OffMs - PressMs; }
    int64_t PressMs = -1, OffMs = -1;
    bool OnAgain = false;

private:
    void Step() {
        if (PressMs < 0) return;
        const bool off = AllZero(e_.Effective());
        if (OffMs < 0 && off) OffMs = e_.DeviceMs();
        if (OffMs >= 0 && !off) OnAgain = true;
    }
    testset::Emulator& e_;
    int id_;
};

/// The steady AC page with input 1 recording the trip of a relay on Ia (the diagram's 5 A).
class SteadyRun : public RunWindow {
protected:
    void SetUp() override {
        RunWindow::SetUp();
        w = Open();
        ShowPage(w->pageVectorsAC);
        EnableInput(0, InputActionRecordTime, "Пуск");
        w->Object->VectDiagram->FileName = "Норма";
    }
    /// Presses the running button when it shows "Стоп" (not while it blinks blank).
    void PressStop() {
        ASSERT_TRUE(WaitCaption(w->btStartVD, "Стоп", 2000));
        QTest::mouseClick(w->btStartVD, Qt::LeftButton);
    }
    const TTripList& Trips() const { return w->VectDiagram->Trips.TripsIn[0]; }
    /// The relay's trip 0.2 s into the run is the run's, in its trips, its time panel and its
    /// result, and the result ends `endS` into the run (within `tolerance`).
    void ExpectTheTripAt200Ms(double endS, double tolerance) {
        ASSERT_EQ(Trips().size(), 1u);
        EXPECT_NEAR(Trips().front().Time, 0.2, 0.002);
        EXPECT_EQ(Text(w->pnTimeIn[0]), "0.200");
        ASSERT_FALSE(w->DataResult->Channels.empty());
        ASSERT_FALSE(w->DataResult->Channels[0].Steps.empty());
        EXPECT_NEAR(w->DataResult->Channels[0].Steps[0].Time, 0.2, 0.002);
        ASSERT_FALSE(w->DataResult->Coords[0].empty());
        EXPECT_NEAR(w->DataResult->Coords[0].back().X, endS, tolerance);
    }

    TFormGeneral* w = nullptr;
};

TEST_F(SteadyRun, AChatteringContactOnASlowLineCountsForItsOwnRunOnly) {
    // The relay closes 0.3 s after the output goes on, and its contact chatters (back after
    // 60 ms, again after 120 ms) at its closing and at its opening when the output goes off.
    // The reports come late, so that the opening of one run, and its bounces, reach the window
    // after the next run, started after a short pause, has begun.
    emulator.Device.AddElement({0, 3, 3.0, false, 0.3, 0.95, 0.0});
    emulator.ContactBounces = 2;
    for (const int delayMs : {200, 300, 700})
        for (const int pauseMs : {200, 500}) {
            SCOPED_TRACE(std::to_string(delayMs) + " ms late, pause " + std::to_string(pauseMs));
            emulator.ReplyDelayMs = delayMs;
            for (int run = 0; run < 3; ++run) {
                QTest::mouseClick(w->btStartVD, Qt::LeftButton);
                ASSERT_EQ(w->RunKind, prkVectorAC);
                ASSERT_TRUE(Await(
                    loop, [&] { return !Trips().empty(); }, "the trip", 5000));
                PressStop();
                ASSERT_EQ(w->RunKind, -1);
                EXPECT_EQ(Trips().front().State, 1);
                EXPECT_NEAR(Trips().front().Time, 0.3, 0.002);
                EXPECT_EQ(Text(w->pnTimeIn[0]), FormatFixed(Trips().front().Time, 3));
                loop.Advance(pauseMs);
            }
        }
    EXPECT_TRUE(messages.Texts().empty());
}

TEST_F(SteadyRun, StopTakesTheOutputsOffAtOnceAndATripTimedBeforeItIsStillTheRunsTrip) {
    // The relay operates 0.2 s into the run; Stop is pressed a moment later, while the report
    // of its trip is still on its way on a slow line. The outputs go off at once however late
    // the reports come; the trip the test set timed before the stop is the run's, and the
    // relay's reset when its current went off is not.
    emulator.Device.AddElement({0, 3, 3.0, false, 0.2, 0.95, 0.0});
    OutputsOffWatch outputs(emulator);
    for (const int delayMs : {0, 300, 700, 1200}) {
        SCOPED_TRACE(std::to_string(delayMs) + " ms late");
        emulator.ReplyDelayMs = delayMs;
        QTest::mouseClick(w->btStartVD, Qt::LeftButton);
        ASSERT_EQ(w->RunKind, prkVectorAC);
        ASSERT_TRUE(Await(
            loop, [&] { return emulator.Running(); }, "the output", 1000));
        const int64_t onMs = loop.NowMs();
        // Each run stops at a time of its own (the end of a run before is no end of this one),
        // while the trip's report is still on its way.
        loop.Advance(250 + delayMs / 5);
        ASSERT_TRUE(WaitCaption(w->btStartVD, "Стоп", 2000));
        if (delayMs > 0) {
            EXPECT_TRUE(Trips().empty());
        }
        link->BinaryInputEvents.clear();
        outputs.Pressed(loop.NowMs());
        QTest::mouseClick(w->btStartVD, Qt::LeftButton);
        ASSERT_TRUE(Await(
            loop, [&] { return w->RunKind == -1; }, "the end of the run", 5000));
        ASSERT_GE(outputs.OffAfterMs(), 0);
        EXPECT_LE(outputs.OffAfterMs(), 200);
        // The relay dropped out when the outputs went off: that report has come too.
        ASSERT_TRUE(Await(
            loop,
            [&] {
                const auto& e = link->BinaryInputEvents;
                return !e.empty() && e.front().Input == 0 && e.front().State == 0;
            },
            "the relay's reset", 5000));
        // The result ends where the test set stopped.
        ASSERT_NO_FATAL_FAILURE(ExpectTheTripAt200Ms((outputs.PressMs - onMs) / 1000.0, 0.02));
        EXPECT_EQ(Trips().front().State, 1);
        EXPECT_EQ(Text(w->btStartVD), "Старт");
        EXPECT_TRUE(messages.Texts().empty());
        EXPECT_FALSE(emulator.Running());
        EXPECT_FALSE(outputs.OnAgain);
        loop.Advance(200);
    }
}

TEST_F(SteadyRun, AStopOnASilentLineKeepsTheResultAndSaysTheLinkIsLost) {
    // The test set falls silent after the relay's trip came in; Stop still takes the outputs
    // off at once. Nothing answers: the run ends keeping what it measured, and the program
    // says the link is lost, naming the outputs the silent test set may hold, once no wait of
    // the run's end stands under its box. The test set back, the next run works.
    emulator.Device.AddElement({0, 3, 3.0, false, 0.2, 0.95, 0.0});
    OutputsOffWatch outputs(emulator);
    QTest::mouseClick(w->btStartVD, Qt::LeftButton);
    const int64_t startMs = loop.NowMs();
    ASSERT_TRUE(Await(
        loop, [&] { return !Trips().empty(); }, "the trip", 5000));
    ASSERT_TRUE(WaitCaption(w->btStartVD, "Стоп", 2000));
    emulator.Mute = true;
    outputs.Pressed(loop.NowMs());
    QTest::mouseClick(w->btStartVD, Qt::LeftButton);
    ASSERT_TRUE(Await(
        loop, [&] { return w->RunKind == -1; }, "the end of the run", 10000));
    ASSERT_GE(outputs.OffAfterMs(), 0);
    EXPECT_LE(outputs.OffAfterMs(), 200);
    ASSERT_TRUE(Await(
        loop, [&] { return messages.Count() > 0; }, "the box", 1000));
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{
                  "Нет связи с устройством!\nМогут оставаться включёнными выходы: Ua, Ub, Uc, "
                  "Ia, Ib, Ic."});
    EXPECT_FALSE(link->Connected);
    EXPECT_EQ(Text(w->btStartVD), "Старт");
    // Without the test set's end the result ends where the run's clock stopped.
    ASSERT_NO_FATAL_FAILURE(ExpectTheTripAt200Ms((outputs.PressMs - startMs) / 1000.0, 0.06));

    emulator.Mute = false;
    ASSERT_TRUE(Connect());
    messages.Clear();
    QTest::mouseClick(w->btStartVD, Qt::LeftButton);
    ASSERT_EQ(w->RunKind, prkVectorAC);
    ASSERT_TRUE(Await(
        loop, [&] { return !Trips().empty(); }, "the trip of the next run", 5000));
    EXPECT_NEAR(Trips().front().Time, 0.2, 0.002);
    PressStop();
    EXPECT_EQ(w->RunKind, -1);
    EXPECT_TRUE(messages.Texts().empty());
}

TEST_F(SteadyRun, AStopPressedWhileTheRunAsksTheTestSetTakesTheOutputsOffAtOnce) {
    // A change of the output is lost on a slow line; while the run asks the test set about it,
    // the user presses Stop. The outputs go off then, not after the answer, and the run ends
    // keeping the trip it measured.
    emulator.Device.AddElement({0, 3, 3.0, false, 0.2, 0.95, 0.0});
    emulator.ReplyDelayMs = 700;
    OutputsOffWatch outputs(emulator);
    QTest::mouseClick(w->btStartVD, Qt::LeftButton);
    ASSERT_TRUE(Await(
        loop, [&] { return !Trips().empty(); }, "the trip", 5000));
    emulator.LoseCommands(CmdACOutput, 1000);
    emulator.ClearLog();
    TypeEnter(w->edValue[0], "80");
    // The user's press comes as the run asks.
    Timer press(5, {}, &loop);
    press.OnTimer = [&] {
        if (Count(CmdStateRequest) == 0) return;
        press.SetEnabled(false);
        outputs.Pressed(loop.NowMs());
        QTest::mouseClick(w->btStartVD, Qt::LeftButton);
    };
    press.SetEnabled(true);
    ASSERT_TRUE(Await(
        loop, [&] { return w->RunKind == -1; }, "the end of the run", 10000));
    ASSERT_GE(outputs.PressMs, 0);
    ASSERT_GE(outputs.OffAfterMs(), 0);
    EXPECT_LE(outputs.OffAfterMs(), 200);
    EXPECT_FALSE(outputs.OnAgain);
    EXPECT_TRUE(messages.Texts().empty());
    ASSERT_EQ(Trips().size(), 1u);
    EXPECT_NEAR(Trips().front().Time, 0.2, 0.002);
    EXPECT_EQ(Text(w->btStartVD), "Старт");
    emulator.LoseCommands(CmdACOutput, 0);
}

TEST_F(SteadyRun, TwoDifferentOutputsEachLostOnceAreEachSentAgainOnce) {
    // In one run the line loses two different changes of the output, each once: Ua, then Ia.
    // Each goes again once and runs, however late the reports come; the second loss is no
    // second loss of the first output, so no box, and the run goes on.
    for (const int delayMs : {0, 300, 700}) {
        SCOPED_TRACE(std::to_string(delayMs) + " ms late");
        emulator.ReplyDelayMs = delayMs;
        messages.Clear();
        QTest::mouseClick(w->btStartVD, Qt::LeftButton);
        ASSERT_TRUE(Await(
            loop, [&] { return link->OutputKind == 1; }, "the report of the output", 5000));
        loop.Advance(300);
        const double k = delayMs / 100.0;  // values no run before set
        const struct {
            int channel;
            double value;
        } changes[] = {{0, 80 + k}, {3, 4 + k / 10}};
        for (const auto& c : changes) {
            SCOPED_TRACE(c.channel);
            emulator.ClearLog();
            emulator.LoseCommands(CmdACOutput);
            TypeEnter(w->edValue[static_cast<size_t>(c.channel)],
                      QString::fromStdString(FormatFixed(c.value, 2)));
            ASSERT_TRUE(Await(
                loop,
                [&] {
                    return std::fabs(emulator.ACMagnitude()[static_cast<size_t>(c.channel)] -
                                     c.value) < 1e-3;
                },
                "the change sent again", 8000));
            // Long past the time after which an output not reported applied is asked about.
            Settle(3000 + delayMs);
            EXPECT_EQ(Count(CmdACOutput), 1u);
            EXPECT_EQ(w->RunKind, prkVectorAC);
        }
        EXPECT_NEAR(emulator.ACMagnitude()[0], 80 + k, 1e-3);
        EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
        PressStop();
        ASSERT_EQ(w->RunKind, -1);
        ASSERT_TRUE(RunBeforeSettled());
    }
}

TEST_F(RunWindow, StopOfARampTakesItsOutputsOffAtOnceAndNoStepTurnsThemOnAgain) {
    // A ramp on a slow line: Stop takes the outputs off at once; the ticks step the ramp no
    // more while the run takes in the test set's last reports.
    TFormGeneral* w = Open();
    ShowCurrentRamp(w, 20, 0.5);
    OutputsOffWatch outputs(emulator);
    for (const int delayMs : {0, 300, 700, 1200}) {
        SCOPED_TRACE(std::to_string(delayMs) + " ms late");
        emulator.ReplyDelayMs = delayMs;
        QTest::mouseClick(w->btStartGenAC, Qt::LeftButton);
        ASSERT_EQ(w->RunKind, prkRampAC);
        ASSERT_TRUE(Await(
            loop, [&] { return link->OutputKind == 1; }, "the report of the output", 5000));
        loop.Advance(500);
        ASSERT_TRUE(WaitCaption(w->btStartGenAC, "Стоп", 2000));
        outputs.Pressed(loop.NowMs());
        QTest::mouseClick(w->btStartGenAC, Qt::LeftButton);
        ASSERT_TRUE(Await(
            loop, [&] { return w->RunKind == -1; }, "the end of the run", 5000));
        ASSERT_GE(outputs.OffAfterMs(), 0);
        EXPECT_LE(outputs.OffAfterMs(), 200);
        Settle(1000);  // whatever the ticks would send has reached the test set
        EXPECT_FALSE(outputs.OnAgain);
        EXPECT_FALSE(emulator.Running());
        EXPECT_EQ(Text(w->btStartGenAC), "Старт");
        EXPECT_TRUE(messages.Texts().empty());
    }
}

TEST_F(SteadyRun, AnOutputTheLineLosesIsSentAgainAndLostTwiceCutsTheRun) {
    // The line loses or garbles the command that puts the diagram on: the test set never
    // applies it and reports nothing of it, though it answers. It is sent once more; lost
    // again, the run ends with one box naming it and saying what the line did (the link not
    // said lost), instead of blinking "Стоп" over idle outputs.
    emulator.Device.AddElement({0, 3, 3.0, false, 0.0, 0.95, 0.0});  // at once
    for (const OutputSpoil& c : OutputSpoils(CmdACOutput)) {
        SCOPED_TRACE(c.Name);
        messages.Clear();
        c.Spoil();
        QTest::mouseClick(w->btStartVD, Qt::LeftButton);
        ASSERT_EQ(w->RunKind, prkVectorAC);
        if (c.Cut) {
            ASSERT_TRUE(loop.AdvanceUntil([&] { return w->RunKind == -1; }, 10000, 5));
            EXPECT_EQ(messages.Texts(),
                      std::vector<std::string>{
                          "Помехи на линии связи с установкой!\nПрерван режим: векторная "
                          "диаграмма [Норма]."});
            EXPECT_TRUE(Trips().empty());
            EXPECT_EQ(Text(w->btStartVD), "Старт");
            continue;
        }
        ASSERT_TRUE(Await(
            loop, [&] { return !Trips().empty(); }, "the trip of the output sent again", 10000));
        EXPECT_NEAR(emulator.ACMagnitude()[3], 5, 0.002);
        PressStop();
        EXPECT_EQ(w->RunKind, -1);
        EXPECT_TRUE(messages.Texts().empty());
        EXPECT_NEAR(Trips().front().Time, 0, 0.002);
    }
}

TEST_F(RunWindow, AnOutputSentAgainIsSentOnceOnAnyLineAndLostForGoodEndsTheRunWithOneBox) {
    // In the middle of a run the line loses an output: a change of the steady output, a step
    // of an AC or DC ramp, a change of a frequency. The test set's reports come late, so that
    // right after the output goes again its report is not due yet. Lost twice or for good, the
    // test set answering, the run ends with one box naming it and saying what the line did
    // within a few seconds, instead of sending it over and over while "Стоп" blinks.
    struct Output {
        const char* Name;
        uint8_t Code;
        /// Opens the window, starts the run and returns the window.
        std::function<TFormResult*()> Start;
        /// Sends the output the line loses (none: the ramp's next step).
        std::function<void(TFormResult*)> Change;
        const char* Box;
    };
    const std::vector<Output> outputs = {
        {"a change of the steady output", CmdACOutput,
         [this] {
             TFormGeneral* w = Open();
             ShowPage(w->pageVectorsAC);
             w->Object->VectDiagram->FileName = "Норма";
             QTest::mouseClick(w->btStartVD, Qt::LeftButton);
             return w;
         },
         [](TFormResult* w) { TypeEnter(static_cast<TFormGeneral*>(w)->edValue[0], "80"); },
         "Помехи на линии связи с установкой!\nПрерван режим: векторная диаграмма [Норма]."},
        {"a step of an AC ramp",
         CmdACOutput,
         [this] {
             TFormGeneral* w = Open();
             ShowCurrentRamp(w, 20, 0.5, "Подъём");
             QTest::mouseClick(w->btStartGenAC, Qt::LeftButton);
             return w;
         },
         {},
         "Помехи на линии связи с установкой!\nПрерван режим: изменение координат [Подъём]."},
        {"a step of a DC ramp",
         CmdDCStep,
         [this] {
             TFormGeneral* w = Open();
             TRegimGeneratorDC& ramp = *w->Object->RampDC;
             ramp.FileName = "Подъём";
             ramp.dUdt = 4;
             ramp.dIdt = 0.2;
             w->Config->CurrentKindRamp = 1;
             w->ShowCurrentKindRamp(true);
             w->TFormGenDC::ShowRampRegime();
             ShowPage(w->pageGenDC);
             QTest::mouseClick(w->btStartGenDC, Qt::LeftButton);
             return w;
         },
         {},
         "Помехи на линии связи с установкой!\nПрерван режим: изменение координат [Подъём]."},
        {"a change of a frequency", CmdACOutput,
         [this] {
             TFormAnyFreq* w = OpenAnyFreqModule("");
             w->resize(1320, 680);
             loop.Advance(50);
             w->pageMain->setCurrentWidget(w->pageVectorsAC);
             QApplication::processEvents();
             QTest::mouseClick(w->btStartVD, Qt::LeftButton);
             return w;
         },
         [](TFormResult* w) { TypeEnter(static_cast<TFormAnyFreq*>(w)->edFreq[1], "55"); },
         "Помехи на линии связи с установкой!\nПрерван режим: векторная диаграмма."},
    };
    for (const int delayMs : {0, 300, 700})
        for (const Output& o : outputs)
            for (const int lost : {2, 1000}) {
                if (lost == 2 && !o.Change) continue;  // a ramp's next step is another output
                SCOPED_TRACE(std::string(o.Name) + ", " + std::to_string(delayMs) +
                             " ms late, lost " + (lost == 2 ? "twice" : "for good"));
                emulator.ReplyDelayMs = delayMs;
                messages.Clear();
                TFormResult* w = o.Start();
                ASSERT_NE(w->RunKind, -1);
                // The output runs and its report came: the line's loop time is known.
                ASSERT_TRUE(Await(
                    loop, [&] { return link->OutputKind == (o.Code == CmdDCStep ? 2 : 1); },
                    "the report of the output", 5000));
                loop.Advance(300);
                emulator.LoseCommands(o.Code, lost);
                const int64_t lossMs = loop.NowMs();
                if (o.Change) o.Change(w);
                const bool ended = Await(
                    loop, [&] { return w->RunKind == -1; }, "the end of the run", 8000);
                EXPECT_TRUE(ended);
                if (!ended) w->StopRun(false);
                EXPECT_LT(loop.NowMs() - lossMs, 8000);
                EXPECT_EQ(messages.Texts(), std::vector<std::string>{o.Box});
                EXPECT_TRUE(AllZero(emulator.Effective()));
                emulator.LoseCommands(o.Code, 0);
                messages.SetDefaultAnswer(mrNo);
                w->close();
                FlushEvents();
                // The test set answered throughout: the link was never said lost. The run's
                // last stop and reports are in before the next run.
                EXPECT_TRUE(link->Connected);
                ASSERT_TRUE(RunBeforeSettled());
            }
}

TEST_F(RunWindow, AFrequencyStepTheLineLosesIsSentAgainAndLostTwiceCutsTheRun) {
    // While the independent-frequency output runs, the line loses or garbles the change of fb:
    // the test set would go on at the old frequency while the window shows the new one. The
    // change is sent once more; lost again, the run ends with one box.
    TFormAnyFreq* w = OpenAnyFreqModule("");
    w->resize(1320, 680);
    loop.Advance(50);
    w->pageMain->setCurrentWidget(w->pageVectorsAC);
    QApplication::processEvents();
    const char* frequencies[] = {"60", "55", "45"};
    size_t k = 0;
    for (const OutputSpoil& c : OutputSpoils(CmdACOutput)) {
        SCOPED_TRACE(c.Name);
        messages.Clear();
        QTest::mouseClick(w->btStartVD, Qt::LeftButton);
        ASSERT_TRUE(Await(
            loop, [&] { return emulator.Running(); }, "the output", 1000));
        c.Spoil();
        const char* frequency = frequencies[k++];
        TypeEnter(w->edFreq[1], frequency);
        if (c.Cut) {
            ASSERT_TRUE(loop.AdvanceUntil([&] { return w->RunKind == -1; }, 10000, 5));
            EXPECT_EQ(
                messages.Texts(),
                std::vector<std::string>{
                    "Помехи на линии связи с установкой!\nПрерван режим: векторная диаграмма."});
            EXPECT_FALSE(emulator.Running());
            break;
        }
        const double f = std::stod(frequency);
        EXPECT_TRUE(Await(
            loop, [&] { return std::fabs(emulator.ACFrequency()[1] - f) < 1e-3; },
            "the frequency sent again", 5000));
        EXPECT_TRUE(messages.Texts().empty());
        ASSERT_TRUE(WaitCaption(w->btStartVD, "Стоп", 2000));
        QTest::mouseClick(w->btStartVD, Qt::LeftButton);
        EXPECT_EQ(w->RunKind, -1);
    }
    messages.SetDefaultAnswer(mrNo);
    w->close();
    FlushEvents();
}

/// Two AC diagrams in the library and the window's composite of them, 0.5 s each, with a relay
/// on Ia (3 A, 0.1 s) recording on input 1.
class LaunchedRun : public RunWindow {
protected:
    void SetUp() override {
        RunWindow::SetUp();
        w = Open();
        EnableInput(0, InputActionRecordTime, "Пуск");
        emulator.Device.AddElement({0, 3, 3.0, false, 0.1, 0.95, 0.0});
        for (const double current : {1.0, 5.0}) {
            auto d = std::make_unique<TVectDiagramGeneral>(w->Config);
            d->SetRangeFromConfig(true);
            d->SetNominal();
            d->Ia.SetValue(current);
            d->FileName = "Ia " + FormatFixed(current, 0);
            regimes.Entries.push_back(std::move(d));
        }
        int next = 0;
        w->RegimeChooser = [next](int& index, TRegimKind, int, bool, bool,
                                  const std::string&) mutable {
            index = next++;
            return int(mrOk);
        };
        ShowPage(w->pageRegims);
        for (int k = 0; k < 2; ++k) QTest::mouseClick(w->btAddReg, Qt::LeftButton);
        for (int k = 0; k < 2; ++k) w->sgrRegims->item(k, 4)->setText("0.5000");
    }
    TFormGeneral* w = nullptr;
};

TEST_F(LaunchedRun, ALaunchTheLineLosesIsSentAgainAndLostTwiceCutsTheRun) {
    // The regime is loaded, and the one-byte launch is lost or garbled on its way: the test set
    // never starts it. The launch goes once more; lost again, the run ends with one box naming
    // the regime's first step, instead of blinking "Стоп" for ever.
    for (const OutputSpoil& c : OutputSpoils(CmdLaunch)) {
        SCOPED_TRACE(c.Name);
        messages.Clear();
        QTest::mouseClick(w->btStartRegims, Qt::LeftButton);
        ASSERT_TRUE(WaitCaption(w->btStartRegims, "Пуск"));
        // A pass run before: what it left in the link names no step of the lost launch.
        QTest::mouseClick(w->btStartRegims, Qt::LeftButton);
        ASSERT_TRUE(WaitCaption(w->btStartRegims, "Пуск", 5000));
        ASSERT_EQ(link->StepTimeCount, 2);
        c.Spoil();
        QTest::mouseClick(w->btStartRegims, Qt::LeftButton);
        if (c.Cut) {
            ASSERT_TRUE(loop.AdvanceUntil([&] { return w->RunKind == -1; }, 10000, 5));
            EXPECT_EQ(messages.Texts(), std::vector<std::string>{
                                            "Помехи на линии связи с установкой!\nПрерван режим: "
                                            "составной режим, шаг 1 из 2."});
            EXPECT_EQ(Text(w->btStartRegims), "Режим");
            EXPECT_FALSE(emulator.Running());
            continue;
        }
        ASSERT_TRUE(WaitCaption(w->btStartRegims, "Пуск", 10000));
        EXPECT_EQ(link->CompletedPasses, 1);
        EXPECT_EQ(Text(w->pnTimeIn[0]), "0.600");
        QTest::mouseClick(w->btStopRegims, Qt::LeftButton);
        EXPECT_EQ(w->RunKind, -1);
        EXPECT_TRUE(messages.Texts().empty());
    }
}

TEST_F(LaunchedRun, ALaunchedRegimeWhoseReportIsLostOrWhoseTestSetRestartsEndsWithTheTrueBox) {
    // The regime plays, and the line loses the test set's report of its second step, or the
    // test set is switched off and on 0.2 s into it. What it ran is not known, and the stopped
    // (or fresh) test set holds the regime no more: the run ends with one box that says what
    // happened and names the regime (the step it was at while the test set had not ended it);
    // the test set answers, and the link is not lost.
    struct Case {
        const char* name;
        std::function<void()> cut;
        const char* box;
    };
    std::unique_ptr<Timer> later;
    const Case cases[] = {
        {"step time lost", [&] { emulator.LoseReports(ReplyType::StepTime); },
         "Помехи на линии связи с установкой!\nПрерван режим: составной режим."},
        {"switched off and on",
         [&] {
             later = std::make_unique<Timer>(200, nullptr, &loop);
             later->OnTimer = [&] {
                 later->SetEnabled(false);
                 emulator.Restart();
             };
             later->SetEnabled(true);
         },
         "Установка была выключена и снова включена!\nПрерван режим: составной режим, шаг 1 "
         "из 2."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.Clear();
        QTest::mouseClick(w->btStartRegims, Qt::LeftButton);
        ASSERT_TRUE(WaitCaption(w->btStartRegims, "Пуск"));
        c.cut();
        QTest::mouseClick(w->btStartRegims, Qt::LeftButton);
        ASSERT_TRUE(loop.AdvanceUntil([&] { return w->RunKind == -1; }, 10000, 5));
        ASSERT_TRUE(RunBeforeSettled());
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{c.box});
        EXPECT_TRUE(link->Connected);
        EXPECT_EQ(Text(w->btStartRegims), "Режим");
        EXPECT_FALSE(emulator.Running());
    }
}

}  // namespace

TEST_F(RunWindow, ARampWithAStepTheTestSetNeverTookGoesAgainFromItsStart) {
    // An AC ramp from 1 A at 1 A/s; the relay's contact (Ia above 3 A) stops the test set. The
    // line loses one step of the ramp, ten in: the next step's report names its own output,
    // so the loss is found, and the ramp goes again from its start and gives the relay's own
    // value, with its reports late or not. Lost once more in the ramp that went again, the run
    // ends with one box.
    struct Case {
        int delayMs;
        bool again;
    };
    for (const Case c : {Case{0, false}, Case{300, false}, Case{300, true}}) {
        SCOPED_TRACE(std::to_string(c.delayMs) + " ms" + (c.again ? ", lost again" : ""));
        messages.Clear();
        TFormGeneral* w = Open();
        EnableInput(0, InputActionStopDevice, "Пуск МТЗ");
        emulator.Device.Clear();
        emulator.Device.AddElement({0, 3, 3.0, false, 0.0, 0.95, 0.0});
        emulator.ReplyDelayMs = c.delayMs;
        emulator.ClearLog();
        TRegimGeneratorAC& ramp = ShowCurrentRamp(w, 5, 1.0, "Подъём");
        // The ramp's starts (first outputs, not changes) the test set took, and its changes.
        const auto count = [&](bool live) {
            int n = 0;
            for (const auto& l : emulator.Log())
                if (l.Cmd.Code == CmdACOutput && ((l.Cmd.Data[0] & OutputFlagLive) != 0) == live)
                    ++n;
            return n;
        };
        int losses = 0;
        Timer spoil(5, {}, &loop);
        spoil.OnTimer = [&] {
            // Ten changes into the ramp, and as far into the ramp that goes again.
            if (losses >= (c.again ? 2 : 1) || count(false) != losses + 1 || count(true) < 10)
                return;
            if (losses == 1) emulator.ClearLog();
            emulator.LoseCommands(CmdACOutput);
            ++losses;
        };
        spoil.SetEnabled(true);
        QTest::mouseClick(w->btStartGenAC, Qt::LeftButton);
        ASSERT_EQ(w->RunKind, prkRampAC);
        ASSERT_TRUE(loop.AdvanceUntil([&] { return w->RunKind == -1; }, 20000, 5));
        spoil.SetEnabled(false);
        if (c.again) {
            EXPECT_EQ(messages.Texts(),
                      std::vector<std::string>{"Помехи на линии связи с установкой!\nПрерван "
                                               "режим: изменение координат [Подъём]."});
        } else {
            EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
            EXPECT_EQ(losses, 1);
            EXPECT_EQ(count(false), 2);  // the ramp went again from its start
            const TTripList& trips = ramp.Trips.TripsIn[0];
            ASSERT_FALSE(trips.empty());
            EXPECT_NEAR(trips[0].Time, 2.0, 0.1);  // 2 s into the ramp that went again
            EXPECT_NEAR(ramp.CurrentDiagram->Ia.Value, 3.0, 0.1);
        }
        Settle(400);
        EXPECT_TRUE(AllZero(emulator.Effective()));
        messages.SetDefaultAnswer(mrNo);
        w->close();
        FlushEvents();
        EXPECT_TRUE(link->Connected);
    }
}
