// Runs of the independent-source window on a slow or lossy line: a relay whose contact chatters
// while the test set's reports come late, an output or a launch the line loses or garbles, and
// a Stop pressed while the report of a trip is still on its way.

#include <QComboBox>

#include <cmath>

#include "graphlib/core/TextUtils.h"
#include "tests/support/AwaitEvent.h"
#include "tests/testsys/testwin/ui/run/RunFixture.h"
#include "testsys/regimes/ListRegimsGeneral.h"
#include "testsys/regimes/VectDiagramGeneral.h"
#include "testsys/shell/DataResult.h"
#include "testsys/shell/TestSetCommands.h"
#include "testsys/testwin/ui/FormAnyFreq.h"

namespace {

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

TEST_F(SteadyRun, ATripReportedAfterTheStopWasPressedIsTheRunsTrip) {
    // The relay operates 0.3 s into the run; its report comes 700 ms late, after the user
    // pressed Stop at 0.6 s. The test set had the output on when it operated: the run shows it.
    emulator.Device.AddElement({0, 3, 3.0, false, 0.3, 0.95, 0.0});
    emulator.ReplyDelayMs = 700;
    QTest::mouseClick(w->btStartVD, Qt::LeftButton);
    loop.Advance(600);
    ASSERT_TRUE(Trips().empty());
    PressStop();
    ASSERT_TRUE(loop.AdvanceUntil([&] { return w->RunKind == -1; }, 5000, 5));
    ASSERT_EQ(Trips().size(), 1u);
    EXPECT_NEAR(Trips().front().Time, 0.3, 0.002);
    EXPECT_EQ(Text(w->pnTimeIn[0]), "0.300");
    ASSERT_FALSE(w->DataResult->Channels.empty());
    ASSERT_FALSE(w->DataResult->Channels[0].Steps.empty());
    EXPECT_NEAR(w->DataResult->Channels[0].Steps[0].Time, 0.3, 0.002);
    EXPECT_TRUE(messages.Texts().empty());
}

TEST_F(SteadyRun, AnOutputTheLineLosesIsSentAgainAndLostTwiceCutsTheRun) {
    // The line loses or garbles the command that puts the diagram on: the test set never
    // applies it and reports nothing of it. It is sent once more; lost again, the run ends with
    // one box naming it, as a cut link ends it, instead of blinking "Стоп" over idle outputs.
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
                      std::vector<std::string>{"Нет связи с устройством!\nПрерван режим: векторная "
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
            EXPECT_EQ(messages.Texts(),
                      std::vector<std::string>{
                          "Нет связи с устройством!\nПрерван режим: векторная диаграмма."});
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
            EXPECT_EQ(messages.Texts(),
                      std::vector<std::string>{"Нет связи с устройством!\nПрерван режим: "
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

}  // namespace
