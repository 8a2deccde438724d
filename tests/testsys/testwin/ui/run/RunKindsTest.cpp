// The other regime kinds of the independent-source window against the emulated test set: the
// DC diagram, the harmonic regime (downloaded, playing at once), the DC ramp to its end, the
// recorded waveforms (downloaded, launched with 0xF4, re-armed after each pass) and the AC
// diagram run as a regime of the composite; and a launch with the port gone.

#include <cmath>
#include <numbers>

#include "graphlib/core/TextUtils.h"
#include "tests/testsys/testwin/ui/run/RunFixture.h"
#include "testsys/regimes/Digram.h"
#include "testsys/regimes/ListHarmonic.h"
#include "testsys/regimes/ListRegimsGeneral.h"
#include "testsys/regimes/RegimGeneratorDC.h"
#include "testsys/regimes/VectDiagramGeneral.h"
#include "testsys/regimes/VectHarmonic.h"
#include "testsys/shell/link/LinkCut.h"
#include "testsys/shell/link/TestSetCommands.h"
#include "testsys/shell/results/DataResult.h"
#include "testsys/testwin/ui/FormMessage.h"

namespace {

class RunKinds : public RunWindow {
protected:
    /// The harmonic page of `w` with the fundamental alone on every output: 50 V, 2 A.
    void ShowFundamentals(TFormGeneral* w) {
        auto signal = std::make_unique<TListHarmonic>();
        signal->Name = "Основная";
        signal->Components.push_back({1, 100, 0, 0});
        TVectHarmonic& h = *w->Object->Harmonic;
        for (int k = 0; k < 6; ++k) h.Signal[static_cast<size_t>(k)] = signal.get();
        harmonics.Signals.push_back(std::move(signal));
        h.Ampl = {50, 50, 50, 2, 2, 2};
        h.Phase = {0, -120, 120, 0, -120, 120};
        w->ShowHarmonicRegime();
        ShowPage(w->pageHarmonic);
    }
    /// The composite page of `w` with three steps of 0.5 s of the nominal AC diagram.
    void ShowThreeNominalSteps(TFormGeneral* w) {
        auto d = std::make_unique<TVectDiagramGeneral>(w->Config);
        d->SetRangeFromConfig(true);
        d->SetNominal();
        TGeneral* entry = d.get();
        regimes.Entries.push_back(std::move(d));
        for (int k = 0; k < 3; ++k) {
            auto step = std::make_unique<TRegimGeneral>();
            step->Regime = entry;
            step->T = 0.5;
            w->Object->Composite->StepsAC.push_back(std::move(step));
        }
        w->ShowCompositeRegime(true);
        ShowPage(w->pageRegims);
    }
};

bool AllZero(const std::array<double, 6>& v) {
    for (double x : v)
        if (x != 0) return false;
    return true;
}

TEST_F(RunKinds, DCDiagramGoesOnTheOutputsAndOff) {
    TFormGeneral* w = Open();
    w->Config->CurrentKindDiagram = 1;
    w->ShowCurrentKindAC(true);
    QTest::mouseClick(w->btStartDC, Qt::LeftButton);
    ASSERT_TRUE(Await(
        loop, [&] { return emulator.Running(); }, "the DC output", 1000));
    EXPECT_EQ(w->RunKind, prkVectorDC);
    EXPECT_NEAR(emulator.DCValues()[0], 100, 0.01);
    EXPECT_NEAR(emulator.DCValues()[3], 5, 0.001);
    loop.AdvanceUntil([&] { return w->btStartDC->text() == "Стоп"; }, 1000);
    QTest::mouseClick(w->btStartDC, Qt::LeftButton);
    ASSERT_TRUE(Await(
        loop, [&] { return !emulator.Running(); }, "the stop", 1000));
    EXPECT_EQ(w->RunKind, -1);
    EXPECT_FALSE(w->DataResult->Coords[0].empty());
}

TEST_F(RunKinds, HarmonicRegimePlaysAtOnceAfterItsDownload) {
    TFormGeneral* w = Open();
    ShowFundamentals(w);
    emulator.ClearLog();
    QTest::mouseClick(w->btStartH, Qt::LeftButton);
    EXPECT_EQ(FormMessage, nullptr);  // the progress window closed after the download
    loop.Advance(300);
    EXPECT_EQ(Count(CmdWaveform), 1u);
    ASSERT_TRUE(emulator.Running());
    EXPECT_NEAR(emulator.Effective()[0], 50, 0.5);
    EXPECT_NEAR(emulator.Effective()[4], 2, 0.05);
    EXPECT_FALSE(w->gbHarU->isEnabled());
    loop.AdvanceUntil([&] { return w->btStartH->text() == "Стоп"; }, 1000);
    QTest::mouseClick(w->btStartH, Qt::LeftButton);
    loop.Advance(100);
    EXPECT_FALSE(emulator.Running());
    EXPECT_TRUE(w->gbHarU->isEnabled());
    EXPECT_FALSE(w->DataResult->Coords[0].empty());
}

TEST_F(RunKinds, AHarmonicRegimeWhoseLoadIsNotTheProgramsIsLoadedAgainAndTwiceSaysTheLine) {
    // The harmonic regime's load report is lost on the line (the gap shows at the next status),
    // or a byte of its stream is spoilt, its length kept. Once: the test set is brought back,
    // the regime loaded again and played, no box. Twice: nothing plays, no third download, one
    // box says the line's fault and names the regime, and the link switch stays as it was.
    TFormGeneral* w = Open();
    ShowFundamentals(w);
    struct Case {
        const char* name;
        std::function<void(int)> spoil;
        int times;
    };
    const Case cases[] = {
        {"load report lost", [&](int n) { emulator.LoseReports(ReplyType::StreamLoaded, n); }, 1},
        {"load report lost twice", [&](int n) { emulator.LoseReports(ReplyType::StreamLoaded, n); },
         2},
        {"a byte spoilt", [&](int n) { emulator.SpoilStreams(n); }, 1},
        {"a byte spoilt twice", [&](int n) { emulator.SpoilStreams(n); }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.Clear();
        emulator.ClearLog();
        c.spoil(c.times);
        QTest::mouseClick(w->btStartH, Qt::LeftButton);
        EXPECT_EQ(Count(CmdWaveform), 2u);
        EXPECT_TRUE(link->Connected);
        if (c.times == 2) {
            EXPECT_EQ(w->RunKind, -1);
            EXPECT_EQ(messages.Texts(), std::vector<std::string>{
                                            "Помехи на линии связи с установкой!\nПрерван режим: "
                                            "гармоники."});
            EXPECT_FALSE(emulator.Running());
            EXPECT_EQ(Text(w->btStartH), "Старт");
            ASSERT_TRUE(RunBeforeSettled());
            continue;
        }
        ASSERT_TRUE(emulator.Running());
        EXPECT_NEAR(emulator.Effective()[0], 50, 0.5);
        EXPECT_TRUE(messages.Texts().empty());
        loop.AdvanceUntil([&] { return w->btStartH->text() == "Стоп"; }, 1000);
        QTest::mouseClick(w->btStartH, Qt::LeftButton);
        ASSERT_TRUE(RunBeforeSettled());
        EXPECT_FALSE(emulator.Running());
        EXPECT_TRUE(messages.Texts().empty());
    }
}

TEST_F(RunKinds, DCRampStopsAtItsEndKeepingTheResult) {
    TFormGeneral* w = Open();
    TRegimGeneratorDC& ramp = *w->Object->RampDC;
    ramp.dUdt = 200;
    ramp.dIdt = 10;
    w->Config->CurrentKindRamp = 1;
    w->ShowCurrentKindRamp(true);
    w->TFormGenDC::ShowRampRegime();
    QTest::mouseClick(w->btStartGenDC, Qt::LeftButton);
    ASSERT_TRUE(loop.AdvanceUntil([&] { return w->RunKind == -1; }, 5000, 5));
    // 100 V at 200 V/s and 5 A at 10 A/s: half a second.
    EXPECT_NEAR(w->RunTimeSeconds(), 0.5, 0.06);
    EXPECT_NEAR(ramp.CurrentDiagram->Ua->Value, 100, 1e-9);
    EXPECT_FALSE(emulator.Running());
    EXPECT_FALSE(w->DataResult->Coords[0].empty());
    EXPECT_EQ(Text(w->btStartGenDC), "Старт");
}

/// A recorded waveform of 0.2 s (Ua, 80 V peak) on the window's page, ready for its Start.
void ShowRecordedWaveform(TFormGeneral* w) {
    TDigram& d = *w->Object->Digram;
    d.Data.Names[0] = "Ua";
    for (int k = 0; k <= 200; ++k) {
        const double t = k * 0.001;
        d.Data.Times[0].push_back(t);
        d.Data.Values[0].push_back(80 * std::sin(2 * std::numbers::pi * 50 * t));
    }
    d.UpdateGraph(*w->Config, true);
    w->ShowDigramChannels();
    w->pageMain->setCurrentWidget(w->pageDigram);
    QApplication::processEvents();
}

TEST_F(RunKinds, RecordedWaveformsAreLaunchedAgainAfterEachPass) {
    TFormGeneral* w = Open();
    ShowRecordedWaveform(w);
    // The window's settings have the test set's word (they went when it opened).
    ASSERT_TRUE(loop.AdvanceUntil([&] { return link->SentSettings().Held().Holds(); }, 3000));
    emulator.ClearLog();
    QTest::mouseClick(w->btStartDG, Qt::LeftButton);
    ASSERT_TRUE(WaitCaption(w->btStartDG, "Пуск"));
    EXPECT_EQ(Count(CmdWaveformTimed), 1u);
    EXPECT_EQ(link->OutputKind, 4);
    EXPECT_TRUE(w->btStopDG->isEnabled());
    EXPECT_FALSE(w->btSignal[0]->isEnabled());

    for (int pass = 0; pass < 2; ++pass) {
        QTest::mouseClick(w->btStartDG, Qt::LeftButton);
        loop.Advance(20);
        EXPECT_TRUE(emulator.Running());
        EXPECT_NEAR(emulator.Effective()[0], 0, 80);
        ASSERT_TRUE(WaitCaption(w->btStartDG, "Пуск", 3000));
        EXPECT_FALSE(emulator.Running());
    }
    EXPECT_EQ(Count(CmdLaunchPlayback), 2u);
    EXPECT_EQ(Count(CmdStateRequest), 0u);
    QTest::mouseClick(w->btStopDG, Qt::LeftButton);  // a pass done: no question
    EXPECT_TRUE(messages.Texts().empty());
    EXPECT_EQ(w->RunKind, -1);
    EXPECT_TRUE(w->btSignal[0]->isEnabled());
    EXPECT_FALSE(w->DataResult->Coords[0].empty());
}

TEST_F(RunKinds, APlaybackLostBetweenPlaysIsSaidAtOnceAndAVanishedPortIsReopened) {
    // The recorded waveform loaded and played once, waiting for its next "Пуск". The test set is
    // switched off and on; or its port goes for 0.3 s and comes back (the test set switched off
    // and on, or kept on: the link's stop when it answers again drops the waveform). The run
    // ends at once with one box that says why, not at the next "Пуск"; the link opens the port
    // as soon as it is there again, whatever the window held loaded, and the next Start plays.
    struct Case {
        const char* name;
        bool vanish;
        bool restart;
        const char* headline;
    };
    for (const Case& c : {Case{"switched off and on", false, true, kTestSetRestartedText},
                          Case{"its port gone, switched off and on", true, true, kNoLinkText},
                          Case{"its port gone", true, false, kNoLinkText}}) {
        SCOPED_TRACE(c.name);
        TFormGeneral* w = Open();
        ShowRecordedWaveform(w);
        messages.Clear();
        QTest::mouseClick(w->btStartDG, Qt::LeftButton);
        ASSERT_TRUE(WaitCaption(w->btStartDG, "Пуск"));
        QTest::mouseClick(w->btStartDG, Qt::LeftButton);
        ASSERT_TRUE(loop.AdvanceUntil([&] { return emulator.Running(); }, 3000, 5));
        ASSERT_TRUE(WaitCaption(w->btStartDG, "Пуск", 3000));
        loop.Advance(1000);
        const int64_t lostMs = loop.NowMs();
        if (c.vanish) emulator.Vanish();
        if (c.restart) emulator.Restart();
        // Within a tick of the window's clock and the stop that ends its run.
        ASSERT_TRUE(loop.AdvanceUntil([&] { return !messages.Texts().empty(); }, 3000, 5));
        EXPECT_LE(loop.NowMs() - lostMs, 250);
        ASSERT_EQ(messages.Count(), 1u);
        const std::string box = messages.Texts().front();
        EXPECT_EQ(box.substr(0, box.find('\n')), c.headline);
        EXPECT_TRUE(box.ends_with("\nПрерван режим: цифрограммы.")) << box;
        EXPECT_EQ(w->RunKind, -1);
        EXPECT_EQ(Text(w->btStartDG), "Старт");
        loop.Advance(300);
        if (c.vanish) path = emulator.OpenPty();
        const int64_t backMs = loop.NowMs();
        ASSERT_TRUE(
            loop.AdvanceUntil([&] { return link->Connected && !link->PortUnusable; }, 5000, 5));
        EXPECT_LE(loop.NowMs() - backMs, 1600);
        ASSERT_TRUE(loop.AdvanceUntil([&] { return link->SentSettings().Held().Holds(); }, 3000));
        QTest::mouseClick(w->btStartDG, Qt::LeftButton);
        ASSERT_TRUE(WaitCaption(w->btStartDG, "Пуск"));
        QTest::mouseClick(w->btStartDG, Qt::LeftButton);
        ASSERT_TRUE(loop.AdvanceUntil([&] { return emulator.Running(); }, 3000, 5));
        ASSERT_TRUE(WaitCaption(w->btStartDG, "Пуск", 3000));
        QTest::mouseClick(w->btStopDG, Qt::LeftButton);
        EXPECT_EQ(messages.Count(), 1u);
        EXPECT_FALSE(emulator.Running());
        messages.SetDefaultAnswer(mrNo);
        w->close();
        FlushEvents();
    }
}

TEST_F(RunKinds, ACDiagramRunsAsARegimeOnlyWhenTheCompositeUsesIt) {
    TFormGeneral* w = Open();
    ShowPage(w->pageVectorsAC);
    QTest::mouseClick(w->btRegimsVD, Qt::LeftButton);
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"Диаграмма не используется в составном режиме!"});
    EXPECT_EQ(w->RunKind, -1);
    EXPECT_EQ(Text(w->btRegimsVD), "Режим");

    // The diagram saved as "Нагрузка" and used by a one-step composite of 0.3 s.
    w->AskName = [](const std::string&, std::string& name) {
        name = "Нагрузка";
        return int(mrOk);
    };
    w->miSaveRegim->trigger();
    auto step = std::make_unique<TRegimGeneral>();
    step->Regime = regimes.Entries.at(0).get();
    step->T = 0.3;
    w->Object->Composite->StepsAC.push_back(std::move(step));
    TypeEnter(w->edValue[3], "2");  // the page's change reaches the library before the run
    messages.Clear();
    QTest::mouseClick(w->btRegimsVD, Qt::LeftButton);
    ASSERT_TRUE(WaitCaption(w->btRegimsVD, "Пуск"));
    EXPECT_EQ(static_cast<TVectDiagram&>(*regimes.Entries[0]).Ia.Value, 2);
    EXPECT_FALSE(w->gbU->isEnabled());
    QTest::mouseClick(w->btRegimsVD, Qt::LeftButton);
    loop.Advance(100);
    EXPECT_NEAR(emulator.Effective()[3], 2, 0.001);
    // The pass over, the run stops by itself keeping its result.
    ASSERT_TRUE(loop.AdvanceUntil([&] { return w->RunKind == -1; }, 3000, 5));
    EXPECT_EQ(Text(w->btRegimsVD), "Режим");
    EXPECT_TRUE(w->gbU->isEnabled());
    EXPECT_FALSE(w->DataResult->Coords[3].empty());
}

TEST_F(RunKinds, ALaunchWithoutThePortStaysArmed) {
    TFormGeneral* w = Open();
    auto d = std::make_unique<TVectDiagramGeneral>(w->Config);
    d->SetRangeFromConfig(true);
    d->SetNominal();
    auto step = std::make_unique<TRegimGeneral>();
    step->Regime = d.get();
    step->T = 0.5;
    regimes.Entries.push_back(std::move(d));
    w->Object->Composite->StepsAC.push_back(std::move(step));
    w->ShowCompositeRegime(true);
    ShowPage(w->pageRegims);
    QTest::mouseClick(w->btStartRegims, Qt::LeftButton);
    ASSERT_TRUE(WaitCaption(w->btStartRegims, "Пуск"));
    link->dComPort.Close();
    link->PortUnusable = true;
    QTest::mouseClick(w->btStartRegims, Qt::LeftButton);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Нет связи с устройством!"});
    EXPECT_EQ(Text(w->btStartRegims), "Пуск");
    EXPECT_FALSE(link->RegimeActive);
    // Cancel then stops it without a question and without a result.
    QTest::mouseClick(w->btStopRegims, Qt::LeftButton);
    EXPECT_EQ(w->RunKind, -1);
    EXPECT_EQ(messages.Count(), 1u);
}

}  // namespace

namespace {

TEST_F(RunKinds, ADownloadCutByTheLinkSaysSoAndEndsTheRun) {
    TFormGeneral* w = Open();
    ShowThreeNominalSteps(w);
    emulator.LineRate = 200;  // the download takes a while
    Timer cut(
        300, [&] { emulator.Vanish(); }, &loop);
    cut.SetEnabled(true);
    QTest::mouseClick(w->btStartRegims, Qt::LeftButton);
    cut.SetEnabled(false);
    EXPECT_EQ(w->RunKind, -1);
    EXPECT_EQ(Text(w->btStartRegims), "Режим");
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{
                                    "Нет связи с устройством!\nПрерван режим: составной режим."});
    EXPECT_TRUE(w->isEnabled());

    // Gone in the middle of the byte stream: still one box, and the link shown lost.
    messages.Clear();
    path = emulator.OpenPty();
    ASSERT_TRUE(Connect(10000));
    int downloadingMs = 0;
    Timer midStream(
        5,
        [&] {
            if (link->Downloading && (downloadingMs += 5) == 5) emulator.Vanish();
        },
        &loop);
    midStream.SetEnabled(true);
    QTest::mouseClick(w->btStartRegims, Qt::LeftButton);
    midStream.SetEnabled(false);
    EXPECT_GE(downloadingMs, 5);
    EXPECT_EQ(w->RunKind, -1);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{
                                    "Нет связи с устройством!\nПрерван режим: составной режим."});
    EXPECT_FALSE(link->Connected);
    EXPECT_TRUE(w->isEnabled());
}

TEST_F(RunKinds, ARegimeTheTestSetNoLongerHoldsAfterItsDownloadIsSaidOnceTheRunStopped) {
    // The composite regime is downloaded and loaded; before it is armed the test set is switched
    // off and on, and holds nothing. The box says the restart, the cause, not a regime that did
    // not load; it opens once the run has stopped, the link's polls going on under it while the
    // user reads it.
    TFormGeneral* w = Open();
    ShowThreeNominalSteps(w);
    bool downloading = false, restarted = false, seen = false, runUnderBox = true,
         pollsUnderBox = false;
    Timer watch(5, {}, &loop);
    watch.OnTimer = [&] {
        // Once the download is over and the test set said the regime loaded.
        downloading = downloading || FormMessage != nullptr;
        if (!restarted && downloading && FormMessage == nullptr && link->OutputKind == 7) {
            restarted = true;
            emulator.Restart();
        }
        if (!seen && messages.Standing()) {
            seen = true;
            runUnderBox = w->RunKind != -1;
            pollsUnderBox = link->ComTimer.Enabled();
        }
    };
    watch.SetEnabled(true);
    messages.HoldOpen(10000);
    QTest::mouseClick(w->btStartRegims, Qt::LeftButton);
    watch.SetEnabled(false);
    messages.HoldOpen(0);
    EXPECT_TRUE(restarted);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{std::string(kTestSetRestartedText) +
                                                         "\nПрерван режим: составной режим."});
    EXPECT_TRUE(seen);
    EXPECT_FALSE(runUnderBox);
    EXPECT_TRUE(pollsUnderBox);
    EXPECT_EQ(w->RunKind, -1);
    EXPECT_EQ(Text(w->btStartRegims), "Режим");
    EXPECT_FALSE(emulator.Running());
}

}  // namespace
