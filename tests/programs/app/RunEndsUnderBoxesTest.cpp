// A run's end on a test set that may run on, in every module with the device its run is meant
// for: the box that says the test set did not stop stands as long as the user reads it, the
// program's loop runs under it, and the link stops the test set meanwhile; the next Start runs
// right. A Stop on a test set that does not answer is said within 2 s, naming the outputs it
// may hold and what the Stop cut. A port error in a run is said by a box that holds no wait of
// the run: the run goes on under it to its end.

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTabWidget>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include <QLabel>
#include <QRadioButton>

#include <cmath>
#include <numbers>

#include "tests/programs/app/EmulatedDevicesFixture.h"
#include "tests/support/AwaitEvent.h"
#include "testsys/modules/distance/PointKZ.h"
#include "testsys/modules/mrzs/MrzsRun.h"
#include "testsys/modules/relays/ObjOvercurrent.h"
#include "testsys/regimes/DataBeat.h"
#include "testsys/regimes/Digram.h"
#include "testsys/regimes/LibHarmonics.h"
#include "testsys/regimes/LibRegimsGeneral.h"
#include "testsys/regimes/ListHarmonic.h"
#include "testsys/regimes/ListRegimsGeneral.h"
#include "testsys/regimes/RegimGeneratorAC.h"
#include "testsys/regimes/VectDiagramGeneral.h"
#include "testsys/regimes/VectHarmonic.h"
#include "testsys/shell/link/ConfigurationHeld.h"
#include "testsys/shell/link/LinkCut.h"
#include "testsys/shell/link/StopConfirmation.h"
#include "testsys/shell/link/TestSetRestart.h"
#include "testsys/shell/service/AnalogInputs.h"
#include "testsys/testwin/ui/FormGeneral.h"

namespace {

/// The box of a test set that took none of the sends of a stop, with the outputs it may have on.
std::string NotStoppedBox(const std::string& outputs) {
    return std::string(kNotStoppedText) + "\n" + kOutputsMayBeOnText + outputs + ".";
}

/// The box of a Stop on a silent test set: the outputs it may hold (none: no line), what the
/// Stop cut.
std::string SilentBox(const std::string& outputs, const std::string& cut) {
    std::string box = kNoLinkText;
    if (!outputs.empty()) box += "\n" + std::string(kOutputsMayBeOnText) + outputs + ".";
    return cut.empty() ? box : box + "\n" + cut;
}

/// A module's run on its emulated device.
struct ModuleRun {
    const char* Name;
    std::vector<std::string> Options;  // the emulator program's
    TModuleKind Kind;
    std::function<void()> Open;  // the window, its object set for the run
    std::function<void()> Start;
    std::function<void()> Stop;  // the user's Stop
    std::function<bool()> Ended;
    /// The run's last point (its first step, for a run the user ends) is under way: the stops
    /// that follow end the run.
    std::function<bool()> AtLast;
    bool EndsItself;      // after its last point; otherwise the user's Stop ends it
    const char* Outputs;  // on until the run's end
    const char* Cut;      // what the user's Stop cuts, in AtLast
};

class RunEndsUnderBoxes : public EmulatedDevices {
protected:
    /// The modules' runs; the windows they open are the fixture's.
    std::vector<ModuleRun> Modules() {
        return {
            {"overcurrent",
             {"--overcurrent"},
             mkOvercurrent,
             [this] {
                 oc = PrepareOvercurrentSeries({"3", "8"});
             },
             [this] { oc->btStart->click(); },
             [this] { oc->btStart->click(); },
             [this] { return !oc->Run->Running; },
             [this] { return oc->Object->CurrentPoint == 1 && emulator.Running(); },
             true,
             "Ia, Ib, Ic",
             "Прервана проверка точки 2 из 2."},
            {"differential",
             {"--differential"},
             mkDiffRele,
             [this] {
                 diff = PrepareDifferentialSeries({{"2", "1.1"}, {"8", "7"}});
             },
             [this] { diff->btStart->click(); },
             [this] { diff->btStart->click(); },
             [this] { return !diff->Run->Running; },
             [this] { return diff->Object->IndexTest == 1 && emulator.Running(); },
             true,
             "Ia, Ib",
             "Прервана проверка точки 2 из 2."},
            {"synchronizer",
             {"--synchronizer"},
             mkSynchro,
             [this] {
                 syn = PrepareSynchroPoints({{0.5, -0.08}, {5.0, 0.25}});
             },
             [this] { syn->btStart->click(); },
             [this] { syn->btStart->click(); },
             [this] { return syn->Run->RunIdle; },
             [this] { return syn->Object->PointIndex == 1 && emulator.Running(); },
             true,
             "Ua, Ub",
             "Прервана проверка точки 2 из 2."},
            {"distance",
             {"--distance"},
             mkDistance,
             [this] {
                 dist = PrepareDistanceSet({{"1", "2"}, {"6", "6"}});
             },
             [this] { dist->btStartImp->click(); },
             [this] { dist->btStartImp->click(); },
             [this] { return dist->RunKind == -1; },
             [this] {
                 return dist->ImpedanceData->CurrentIndex == 1 && emulator.Running() &&
                        dist->RunKind != -1;
             },
             true,
             "Ua, Ub, Uc, Ia, Ib",
             "Прервана проверка точки 2 из 2."},
            {"distance, vector diagram",
             {"--distance"},
             mkDistance,
             [this] {
                 dist = PrepareDistanceSet({{"1", "2"}});
                 dist->pageMain->setCurrentWidget(dist->pageVectorsAC);
             },
             [this] { dist->btStartVD->click(); },
             [this] { dist->btStartVD->click(); },
             [this] { return dist->RunKind == -1; },
             [this] { return dist->RunKind != -1 && emulator.Running(); },
             false,
             "Ua, Ub, Uc, Ia, Ib",
             ""},
            {"current relay",
             {"--current-relay"},
             mkIRele,
             [this] { cur = PrepareCurrentRelay(); },
             [this] { cur->btStart->click(); },
             [this] { cur->btStart->click(); },
             [this] { return !cur->Running; },
             [this] {
                 return cur->Running && cur->Rele->PhaseIndex == cur->Rele->PhaseCount - 1 &&
                        !cur->PhaseDone;
             },
             true,
             "Ia",
             "Прерван опыт 1 из 1: Время возврата."},
            {"power relay",
             {"--power-relay"},
             mkPRele,
             [this] { pwr = PreparePowerRelayZone(); },
             [this] { pwr->btStart->click(); },
             [this] { pwr->btStart->click(); },
             [this] { return !pwr->Active; },
             [this] { return pwr->Active && emulator.Running(); },
             false,
             "Ua, Ia",
             "Прервана проверка \"Зона действия\" (1 из 1)."},
            {"independent source",
             {"--current-relay"},
             mkGeneral,
             [this] {
                 form->miAnyVect->trigger();
                 gen = Window<TFormGeneral>(mkGeneral);
                 gen->pageMain->setCurrentWidget(gen->pageVectorsAC);
             },
             [this] { gen->btStartVD->click(); },
             [this] { gen->btStartVD->click(); },
             [this] { return gen->RunKind == -1; },
             [this] { return gen->RunKind != -1 && emulator.Running(); },
             false,
             "Ua, Ub, Uc, Ia, Ib, Ic",
             ""},
            {"MRZS-05M",
             {"--mrzs05m"},
             mkMRZC,
             [this] { mrzs = ReadMrzs(mkMRZC); },
             [this] { mrzs->btStart->click(); },
             [this] { mrzs->btStart->click(); },
             [this] { return MrzsQuiet(*mrzs); },
             [this] { return mrzs->MrzsRun().Running && emulator.Running(); },
             false,
             "Ua, Ub, Uc, Ia, Ib, Ic",
             "Прерван шаг 1 из 8."},
        };
    }

    /// Runs the module until AtLast holds, then does `then` (once).
    void AtLastPoint(const ModuleRun& m, const std::function<void()>& then) {
        bool done = false;
        Timer watch(1, {}, &loop);
        watch.OnTimer = [&] {
            if (done || !m.AtLast()) return;
            done = true;
            watch.SetEnabled(false);
            then();
        };
        watch.SetEnabled(true);
        m.Start();
        ASSERT_TRUE(Await(
            loop, [&] { return done; }, "the run's last point", 120000, 5));
    }

    /// The module's window on a fresh emulated test set with the module's device.
    void OpenOnItsDevice(const ModuleRun& m) {
        devices.reset();
        relayLine.reset();
        emulator.Device.Clear();
        Emulate(m.Options);
        m.Open();
    }

    /// The next Start runs to its end (the user's Stop in its last point, where the run does
    /// not end itself) with no box.
    void NextStartRunsWithNoBox(const ModuleRun& m) {
        messages.Clear();
        AtLastPoint(m, [&] {
            if (!m.EndsItself) m.Stop();
        });
        ASSERT_TRUE(Await(
            loop, [&] { return m.Ended(); }, "the next run's end", 120000, 5));
        loop.Advance(3000);
        EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
    }

    /// Binary input 1 of the window's configuration page enabled and set to stop the test
    /// set, as the user sets it; true once the test set holds it (`held`: or once it went).
    bool InputOneStopsTheTestSet(TFormCfgDevice* w, bool held = true) {
        w->pageMain->setCurrentWidget(w->pageConfig);
        if (!w->cbIn[0]->isChecked()) w->cbIn[0]->click();
        w->cbReg[0]->setCurrentIndex(InputActionStopDevice);
        emit w->cbReg[0]->activated(InputActionStopDevice);
        return !held || Await(
                            loop, [&] { return emulator.StopMask() == 1; },
                            "input 1 stopping the test set", 1000);
    }
    /// The page's diagram (the impedance page's: its point) saved to the library as `name` and
    /// played for a second as the window's composite regime, of this one step.
    static void DiagramAsRegime(TFormResult* w, const char* name) {
        w->AskName = [name](const std::string&, std::string& typed) {
            typed = name;
            return int(mrOk);
        };
        w->miSaveRegim->trigger();
        auto step = std::make_unique<TRegimGeneral>();
        step->Regime = LibRegimsGeneral->Entries.back().get();
        step->T = 1.0;
        w->ListRegimsGeneral->StepsAC.push_back(std::move(step));
    }
    /// Whether the main window's status line says that the test set was switched off and on
    /// and has its configuration again.
    ::testing::AssertionResult StatusLineSaysConfigurationAgain() const {
        const QString line = form->stbModule->text();
        const std::string said = std::string(kRestartNoticeText) + " " + kConfigurationAgainText;
        if (line.endsWith(QString::fromUtf8(said.c_str()))) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the status line says: " << line.toStdString();
    }

    TFormOvercurrent* oc = nullptr;
    TFormDiffRele* diff = nullptr;
    TFormSynchro* syn = nullptr;
    TFormDystance* dist = nullptr;
    TFormIRele* cur = nullptr;
    TFormPRele* pwr = nullptr;
    TFormGeneral* gen = nullptr;
    TFormMRZC* mrzs = nullptr;
};

}  // namespace

TEST_F(RunEndsUnderBoxes, ATestSetSaidNotStoppedIsStoppedWhileTheBoxStands) {
    // The line loses 3, 4, 5, 8 or 12 stops at the run's end (its last point's, or the user's
    // Stop). The stop and its two sends again are lost: the box says the test set did not stop,
    // and the user reads it for 10 s. Meanwhile the link sends the stop again, and the test set
    // is idle before the box is answered; then, once, that it stopped. The box opens at the
    // first turn of the loop that holds no wait of the run's end (a test window's end waits up
    // to 2 s for the test set's end of the regime), and says what the program knows then: a
    // test set that took a stop meanwhile is said nothing of. Twelve stops lost keep it
    // running past any such wait. The next Start runs with no box and leaves the test set idle.
    for (const ModuleRun& m : Modules()) {
        SCOPED_TRACE(m.Name);
        OpenOnItsDevice(m);
        if (HasFatalFailure()) return;
        // The last moment the test set ran an output or a regime.
        int64_t lastOnMs = -1;
        const int model = emulator.AddModel([&] {
            bool on = emulator.Running();
            for (double e : emulator.Effective()) on = on || e != 0;
            if (on) lastOnMs = emulator.DeviceMs();
        });
        for (const int lost : {3, 4, 5, 8, 12}) {
            SCOPED_TRACE(std::to_string(lost) + " stops lost");
            messages.Clear();
            messages.HoldOpen(10000);
            AtLastPoint(m, [&] {
                emulator.LoseCommands(CmdStop, lost);
                if (!m.EndsItself) m.Stop();
            });
            if (HasFatalFailure()) return;
            ASSERT_TRUE(Await(
                loop,
                [&] {
                    return m.Ended() && !emulator.Running() && !messages.Standing() &&
                           messages.Count() != 1;
                },
                "the run's end and its boxes", 120000, 5));
            loop.Advance(3000);  // nothing more comes
            EXPECT_FALSE(emulator.Running());
            EXPECT_EQ(emulator.Effective(), (std::array<double, 6>{}));
            emulator.LoseCommands(CmdStop, 0);
            if (messages.Texts().empty()) {
                // Stopped before the box could open.
                EXPECT_LT(lost, 12);
                continue;
            }
            ASSERT_EQ(messages.Texts(),
                      (std::vector<std::string>{NotStoppedBox(m.Outputs), kStoppedAfterAllText}));
            const auto& notStopped = messages.All()[0];
            const auto& stopped = messages.All()[1];
            EXPECT_GE(notStopped.closedMs - notStopped.openedMs, 10000);
            // On when the box opened, idle before it was answered.
            EXPECT_GT(lastOnMs, notStopped.openedMs);
            EXPECT_LT(lastOnMs, notStopped.closedMs);
            EXPECT_GE(stopped.openedMs, notStopped.closedMs);
        }
        messages.HoldOpen(0);
        NextStartRunsWithNoBox(m);
        if (HasFatalFailure()) return;
        EXPECT_FALSE(emulator.Running());
        emulator.RemoveModel(model);
        ASSERT_TRUE(CloseModule(m.Kind, mrNo));
    }
}

TEST_F(RunEndsUnderBoxes, AStopOnATestSetThatDoesNotAnswerIsSaidWithin2s) {
    // The test set goes silent in the run's last point (its first step), at the user's Stop or
    // 600 ms before it (a frozen test set the run was not asking anything): one box says that
    // the link is lost, naming the outputs the silent test set may hold and what the Stop cut,
    // soon enough to stand within 2 s of the test set's last report on a loaded machine; the
    // switch shows the link lost. The test set back, the next Start runs with no box.
    for (const ModuleRun& m : Modules())
        for (const unsigned frozenMs : {0u, 600u}) {
            SCOPED_TRACE(std::string(m.Name) + ", silent " + std::to_string(frozenMs) +
                         " ms before the Stop");
            OpenOnItsDevice(m);
            if (HasFatalFailure()) return;
            messages.Clear();
            int64_t lastReport = -1;
            Timer stop(static_cast<int>(std::max(frozenMs, 1u)), {}, &loop);
            stop.OnTimer = [&] {
                stop.SetEnabled(false);
                m.Stop();
            };
            AtLastPoint(m, [&] {
                emulator.Mute = true;
                lastReport = emulator.LastSentMs();
                if (frozenMs == 0)
                    m.Stop();
                else
                    stop.SetEnabled(true);
            });
            if (HasFatalFailure()) return;
            ASSERT_TRUE(Await(
                loop, [&] { return messages.Count() > 0; }, "the box", 10000));
            EXPECT_LE(messages.All()[0].openedMs - lastReport, 1700);
            EXPECT_FALSE(link->Connected);
            loop.Advance(5000);
            EXPECT_TRUE(m.Ended());
            // The outputs the run put on since its last stop the test set took: an MRZS plan's
            // first step begins from zero, and its ramp puts Ia on after that.
            const std::string on = m.Kind == mkMRZC ? (frozenMs > 0 ? "Ia" : "") : m.Outputs;
            EXPECT_EQ(messages.Texts(), std::vector<std::string>{SilentBox(on, m.Cut)});
            emulator.Mute = false;
            ASSERT_TRUE(Await(
                loop, [&] { return link->Connected && !link->StopUnconfirmed(); },
                "the test set back", 10000));
            NextStartRunsWithNoBox(m);
            if (HasFatalFailure()) return;
            ASSERT_TRUE(CloseModule(m.Kind, mrNo));
        }
}

namespace {

/// A regime a window loads into the test set and runs there: a test set switched off and on
/// holds it no more.
struct LoadedRegime {
    const char* Name;
    TModuleKind Kind;
    std::function<TFormResult*()> Open;  // the window, the regime on its page
    QPushButton* (*Button)(TFormResult*);
    bool Launched;     // loaded, then launched with "Пуск"; otherwise playing once loaded
    const char* What;  // the second line of the run's box
};

QPushButton* HarmonicButton(TFormResult* w) {
    return w->btStartH;
}
QPushButton* DigramButton(TFormResult* w) {
    return w->btStartDG;
}
QPushButton* CompositeButton(TFormResult* w) {
    return w->btStartRegims;
}
QPushButton* DiagramRegimeButton(TFormResult* w) {
    return w->btRegimsVD;
}
QPushButton* SwingButton(TFormResult* w) {
    return static_cast<TFormDystance*>(w)->btStartBeat;
}
QPushButton* PointRegimeButton(TFormResult* w) {
    return static_cast<TFormDystance*>(w)->btRegimsImp;
}

class LoadedRegimes : public RunEndsUnderBoxes {
protected:
    std::vector<LoadedRegime> Regimes() {
        return {
            {"independent source, harmonics", mkGeneral, [this] { return Harmonics(General()); },
             HarmonicButton, false, "Прерван режим: гармоники."},
            {"independent source, recorded waveforms", mkGeneral,
             [this] { return Waveforms(General()); }, DigramButton, true,
             "Прерван режим: цифрограммы."},
            {"independent source, composite regime", mkGeneral,
             [this] { return Composite(General()); }, CompositeButton, true,
             "Прерван режим: составной режим, шаг 1 из 2."},
            {"independent source, AC diagram as a regime", mkGeneral,
             [this] { return DiagramRegime(General()); }, DiagramRegimeButton, true,
             "Прерван режим: векторная диаграмма [Нагрузка], шаг 1 из 1."},
            {"distance, harmonics", mkDistance, [this] { return Harmonics(Distance()); },
             HarmonicButton, false, "Прерван режим: гармоники."},
            {"distance, power swing", mkDistance, [this] { return Swing(Distance()); }, SwingButton,
             true, "Прерван режим качаний."},
            {"distance, a point as a regime", mkDistance,
             [this] { return PointRegime(Distance()); }, PointRegimeButton, true,
             "Прервана проверка точки."},
        };
    }

    TFormResult* General() {
        form->miAnyVect->trigger();
        auto* w = Window<TFormGeneral>(mkGeneral);
        return w && InputOneStopsTheTestSet(w) ? w : nullptr;
    }
    TFormResult* Distance() {
        form->SetLinkMode(true);
        form->miProtectDyst->trigger();
        auto* w = Window<TFormDystance>(mkDistance);
        return w && InputOneStopsTheTestSet(w) ? w : nullptr;
    }
    static void ShowPage(TFormResult* w, QWidget* page) {
        w->pageMain->setCurrentWidget(page);
        QApplication::processEvents();
    }
    /// The fundamental alone on every output: 50 V, 2 A, playing until stopped.
    static TFormResult* Harmonics(TFormResult* w) {
        if (!w) return nullptr;
        auto signal = std::make_unique<TListHarmonic>();
        signal->Name = "Основная";
        signal->Components.push_back({1, 100, 0, 0});
        TVectHarmonic& h = *w->VectHarmonic;
        for (int k = 0; k < 6; ++k) h.Signal[static_cast<size_t>(k)] = signal.get();
        LibHarmonics->Signals.push_back(std::move(signal));
        h.Ampl = {50, 50, 50, 2, 2, 2};
        h.Phase = {0, -120, 120, 0, -120, 120};
        h.RunMode = 0;
        w->ShowHarmonicRegime();
        ShowPage(w, w->pageHarmonic);
        return w;
    }
    /// 80 V on Ua for a second.
    static TFormResult* Waveforms(TFormResult* w) {
        if (!w) return nullptr;
        TDigram& d = *w->Digram;
        d.Data.Names[0] = "Ua";
        for (int k = 0; k <= 1000; ++k) {
            const double t = k * 0.001;
            d.Data.Times[0].push_back(t);
            d.Data.Values[0].push_back(80 * std::sin(2 * std::numbers::pi * 50 * t));
        }
        d.UpdateGraph(*w->Config, true);
        w->ShowDigramChannels();
        ShowPage(w, w->pageDigram);
        return w;
    }
    /// Two AC diagrams of the library, 1 A and 5 A on Ia, 0.5 s each.
    static TFormResult* Composite(TFormResult* w) {
        if (!w) return nullptr;
        for (const double current : {1.0, 5.0}) {
            auto d = std::make_unique<TVectDiagramGeneral>(w->Config);
            d->SetRangeFromConfig(true);
            d->SetNominal();
            d->Ia.SetValue(current);
            d->FileName = "Ia " + std::to_string(int(current));
            auto step = std::make_unique<TRegimGeneral>();
            step->Regime = d.get();
            step->T = 0.5;
            LibRegimsGeneral->Entries.push_back(std::move(d));
            w->ListRegimsGeneral->StepsAC.push_back(std::move(step));
        }
        w->ShowCompositeRegime(true);
        ShowPage(w, w->pageRegims);
        return w;
    }
    /// The page's AC diagram saved to the library as "Нагрузка", a one-step composite of 1 s.
    static TFormResult* DiagramRegime(TFormResult* w) {
        if (!w) return nullptr;
        ShowPage(w, w->pageVectorsAC);
        DiagramAsRegime(w, "Нагрузка");
        return w;
    }
    /// An asynchronous run of two equal systems, slip 0.05, 1.2 s.
    static TFormResult* Swing(TFormResult* w) {
        if (!w) return nullptr;
        auto* d = static_cast<TFormDystance*>(w);
        ShowPage(w, d->pageBeat);
        TDataBeat& s = *d->SwingRegime;
        s.System1 = s.System2 = TSwingSystem{57.74, 0, 50, 0.1, 2};
        s.R1 = 0.5, s.X1 = 4, s.R0 = 1.5, s.X0 = 12;
        d->rbAH->click();
        TypeEnter(d->edS, "0.05");
        return w;
    }

    /// The impedance page's single A-B point of 2 + j2 Ω, its trip contact input 1, saved to the
    /// library as "Точка" and played for a second as the window's composite regime.
    static TFormResult* PointRegime(TFormResult* w) {
        if (!w) return nullptr;
        auto* d = static_cast<TFormDystance*>(w);
        ShowPage(w, d->pageImpendance);
        d->cbBinarTrip->setCurrentIndex(0);
        emit d->cbBinarTrip->activated(0);
        d->cbTypControl->setCurrentIndex(0);
        emit d->cbTypControl->activated(0);
        d->cbTypKZ->setCurrentIndex(kFaultAB);
        emit d->cbTypKZ->activated(kFaultAB);
        TypeEnter(d->edR, "2");
        TypeEnter(d->edX, "2");
        DiagramAsRegime(d, "Точка");
        return w;
    }

    /// The regime loaded into the test set: playing, or waiting for its "Пуск".
    bool Load(const LoadedRegime& r, TFormResult* w) {
        QPushButton* b = r.Button(w);
        b->click();
        if (!r.Launched)
            return Await(
                loop, [&] { return emulator.Running(); }, "the regime playing", 60000, 5);
        return Await(
            loop, [&] { return b->text() == "Пуск"; }, "the regime loaded", 60000, 5);
    }
};

}  // namespace

TEST_F(LoadedRegimes, ARegimeTheTestSetLostBySwitchingOffAndOnEndsAtOnceWithOneBox) {
    // Every regime a window loads into the test set; the window's input 1 stops the test set.
    // The test set is switched off and on 0.2 s into the regime, 0.1 s or 1 s after it reported
    // the regime loaded (a regime launched by "Пуск" is still being checked then: its Stop
    // cannot be pressed yet), or before its "Пуск": it runs nothing and holds nothing, and the
    // regime cannot go again without its download. The run ends at once (within a tick of the
    // window's clock; at "Пуск", nothing launched) with one box that says so and names the
    // regime, never that the regime did not load; the link is not lost, the test set is idle,
    // it holds the window's configuration again, and the status bar says that.
    enum class When { Playing, AfterLoad, BeforeLaunch };
    struct Moment {
        const char* name;
        When when;
        int64_t ms;  // into the regime, or after the test set reported its load
    };
    const Moment moments[] = {{"0.2 s into it", When::Playing, 200},
                              {"0.1 s after its load", When::AfterLoad, 100},
                              {"1 s after its load", When::AfterLoad, 1000},
                              {"loaded, before its Пуск", When::BeforeLaunch, 0}};
    for (const LoadedRegime& r : Regimes()) {
        for (const Moment& m : moments) {
            if (m.when == When::BeforeLaunch && !r.Launched) continue;
            SCOPED_TRACE(std::string(r.Name) + ", " + m.name);
            devices.reset();
            emulator.Device.Clear();
            Emulate({"--current-relay"});
            emulator.Device.Clear();  // nothing stops the regime but the restart
            emulator.KeepReceived = true;
            TFormResult* w = r.Open();
            ASSERT_NE(w, nullptr);
            messages.Clear();
            form->stbModule->clear();
            int64_t restartMs = -1;
            const auto restart = [&] {
                emulator.ClearLog();
                emulator.Restart();
                restartMs = loop.NowMs();
            };
            if (m.when == When::AfterLoad) {
                const size_t loads = emulator.StreamsLoaded().size();
                int64_t dueMs = -1;
                Timer watch(1, {}, &loop);
                watch.OnTimer = [&] {
                    if (dueMs < 0 && emulator.StreamsLoaded().size() > loads)
                        dueMs = loop.NowMs() + m.ms;
                    if (dueMs < 0 || loop.NowMs() < dueMs) return;
                    watch.SetEnabled(false);
                    restart();
                };
                watch.SetEnabled(true);
                r.Button(w)->click();
                ASSERT_TRUE(Await(
                    loop, [&] { return restartMs >= 0; }, "the restart", 60000, 5));
            } else {
                ASSERT_TRUE(Load(r, w));
                if (m.when == When::Playing) {
                    if (r.Launched) r.Button(w)->click();
                    ASSERT_TRUE(Await(
                        loop, [&] { return emulator.Running(); }, "the regime playing", 5000));
                    loop.Advance(m.ms);
                }
                ASSERT_EQ(emulator.StopMask(), 1);
                restart();
                if (m.when == When::BeforeLaunch) {
                    ASSERT_TRUE(Await(
                        loop, [&] { return !link->Restart().Pending(); }, "the word", 5000));
                    r.Button(w)->click();
                }
            }
            ASSERT_TRUE(Await(
                loop, [&] { return w->RunKind == -1; }, "the run's end", 10000));
            if (m.when != When::BeforeLaunch) {
                EXPECT_LE(loop.NowMs() - restartMs, 250);
            }
            EXPECT_EQ(messages.Texts(),
                      std::vector<std::string>{std::string(kTestSetRestartedText) + "\n" + r.What});
            ASSERT_TRUE(Await(
                loop, [&] { return !link->Restart().Pending(); }, "the word", 5000));
            loop.Advance(2000);  // nothing more comes
            EXPECT_EQ(messages.Count(), 1u);
            EXPECT_TRUE(link->Connected);
            EXPECT_FALSE(emulator.Running());
            EXPECT_EQ(emulator.StopMask(), 1);
            const auto codes = emulator.Codes();
            EXPECT_EQ(std::count(codes.begin(), codes.end(), CmdLaunch) +
                          std::count(codes.begin(), codes.end(), CmdLaunchPlayback),
                      0);
            EXPECT_TRUE(StatusLineSaysConfigurationAgain());
            ASSERT_TRUE(CloseModule(r.Kind, mrNo));
        }
    }
}

TEST_F(RunEndsUnderBoxes, ARampAfterARestartRunsOnTheConfiguredTestSet) {
    // The independent source's AC ramp of Ia from 1 A at 1 A/s to 4 A, the current relay's
    // contact (above 2 A for 20 ms) on input 1, which stops the test set. The test set is
    // switched off and on before the Start, or 50 ms into the ramp. The fresh test set holds no
    // configuration: the link sends the window's again, and the test set confirms it, before
    // the ramp's output goes (for the first time, or again from its start). The ramp is judged
    // as on a configured test set: stopped by its input at the relay's pick-up, the ramp's
    // current the relay's; no box, and the status bar says what happened.
    struct Case {
        const char* name;
        bool inRamp;
    };
    for (const Case c : {Case{"before the Start", false}, Case{"50 ms into the ramp", true}}) {
        SCOPED_TRACE(c.name);
        devices.reset();
        emulator.Device.Clear();
        Emulate({"--current-relay"});
        form->miAnyVect->trigger();
        gen = Window<TFormGeneral>(mkGeneral);
        ASSERT_NE(gen, nullptr);
        ASSERT_TRUE(InputOneStopsTheTestSet(gen));
        TRegimGeneratorAC& ramp = *gen->Object->RampAC;
        ramp.StartDiagram->ResetVectors(false);
        ramp.StartDiagram->Ia.SetValue(1);
        ramp.EndDiagram->SetNominal();
        ramp.EndDiagram->Ia.SetValue(4);
        ramp.dIdt = 1;
        ramp.dUdt = 100;
        ramp.dPhiUdt = ramp.dPhiIdt = 1000;
        gen->TFormGenAC::ShowRampRegime();
        gen->ShowCurrentKindRamp(true);
        gen->pageMain->setCurrentWidget(gen->pageGenAC);
        QApplication::processEvents();
        messages.Clear();
        form->stbModule->clear();
        if (!c.inRamp) {
            emulator.Restart();
            ASSERT_TRUE(Await(
                loop, [&] { return !link->Restart().Pending(); }, "the test set's word", 5000));
        }
        std::unique_ptr<Timer> later;
        if (c.inRamp) {
            later = std::make_unique<Timer>(50, nullptr, &loop);
            later->OnTimer = [&] {
                later->SetEnabled(false);
                emulator.Restart();
            };
        }
        gen->btStartGenAC->click();
        if (later) later->SetEnabled(true);
        ASSERT_TRUE(Await(
            loop, [&] { return gen->RunKind == -1; }, "the ramp's end", 20000, 5));
        EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
        EXPECT_EQ(emulator.StopMask(), 1);
        EXPECT_TRUE(link->DeviceStopped);
        EXPECT_NEAR(ramp.CurrentDiagram->Ia.Value, 2.0, 0.05);
        EXPECT_TRUE(StatusLineSaysConfigurationAgain());
        ASSERT_TRUE(CloseModule(mkGeneral, mrNo));
    }
}

TEST_F(RunEndsUnderBoxes, ADistancePointAfterARestartIsStoppedByItsInput) {
    // The distance relay's points (20, 20) Ω, outside its zones, and (6, 6) Ω in Z2 (0.3 s); its
    // trip input 1 stops the test set, which ends the set at the relay's trip with one box. The
    // test set is switched off and on 50 ms into the second point, or in the pause before it;
    // or, each point played as the window's regime ("Режим"), 0.1 s after it reported the
    // second point's regime loaded, while the window checks it: the point goes again, its
    // regime downloaded anew. The link sends the window's configuration again, and the test set
    // confirms it, before the point's output or launch goes: at the relay's trip the test set
    // stops by its input, and the set ends so, not at Tmax with the point judged on a test set
    // that never stopped.
    enum class When { InPoint, InPause, InRegimeCheck };
    struct Case {
        const char* name;
        When when;
    };
    for (const Case c : {Case{"50 ms into the second point", When::InPoint},
                         Case{"in the pause before it", When::InPause},
                         Case{"in the check of the second point's regime", When::InRegimeCheck}}) {
        SCOPED_TRACE(c.name);
        devices.reset();
        emulator.Device.Clear();
        Emulate({"--distance"});
        dist = PrepareDistanceSet({{"20", "20"}, {"6", "6"}});
        ASSERT_NE(dist, nullptr);
        ASSERT_TRUE(InputOneStopsTheTestSet(dist));
        dist->pageMain->setCurrentWidget(dist->pageImpendance);
        const bool regime = c.when == When::InRegimeCheck;
        if (regime) {
            DiagramAsRegime(dist, "Точка");
            emulator.KeepReceived = true;
            emulator.ClearLog();
        }
        form->stbModule->clear();
        const TPointKZList& points = dist->Object->Impedance->PointLists[kFaultAB];
        const size_t loads = emulator.StreamsLoaded().size();
        messages.Clear();
        bool restarted = false;
        int64_t dueMs = -1;
        Timer watch(1, {}, &loop);
        watch.OnTimer = [&] {
            if (restarted) return;
            bool due = points[0]->Result != kPointNotTested;
            if (c.when == When::InPoint)
                due = dist->ImpedanceData->CurrentIndex == 1 && emulator.Running();
            if (regime) due = emulator.StreamsLoaded().size() == loads + 2;
            if (dueMs < 0 && due) dueMs = loop.NowMs() + (c.when == When::InPoint ? 50 : 100);
            if (dueMs >= 0 && loop.NowMs() >= dueMs) {
                restarted = true;
                emulator.Restart();
            }
        };
        watch.SetEnabled(true);
        (regime ? dist->btRegimsImp : dist->btStartImp)->click();
        ASSERT_TRUE(Await(
            loop, [&] { return dist->RunKind == -1; }, "the set's end", 60000, 5));
        EXPECT_TRUE(restarted);
        ASSERT_TRUE(Await(
            loop, [&] { return messages.Count() > 0; }, "the box", 5000));
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{kDeviceStoppedText});
        EXPECT_TRUE(link->DeviceStopped);
        EXPECT_EQ(emulator.StopMask(), 1);
        EXPECT_FALSE(emulator.Running());
        EXPECT_TRUE(StatusLineSaysConfigurationAgain());
        if (regime) {
            // The second point's regime went twice, and was launched once.
            const auto codes = emulator.Codes();
            EXPECT_EQ(std::count(codes.begin(), codes.end(), CmdCompositeRegime), 3);
            EXPECT_EQ(std::count(codes.begin(), codes.end(), CmdLaunch), 2);
            EXPECT_EQ(points[0]->Result, kPointPassed);
        }
        ASSERT_TRUE(CloseModule(mkDistance, mrNo));
    }
}

TEST_F(RunEndsUnderBoxes, NoPointRunsOnATestSetThatLacksASettingTheLineLost) {
    // Input 1 stops the test set. The line loses one settings message: the stop- or
    // start-device inputs (23, 24), the binary outputs (03) or an analog input's part of them
    // (37), or an analog input's start condition (34, the analog inputs as the main window's
    // dialog sends them); at the window's first sending of it (the window opened, its input set,
    // the analog inputs given), when it goes again to a test set switched off and on before the
    // Start, or to one switched off and on 0.3 s into the first point. The test set never has an
    // output on while it holds other settings than the program sent it (its stop mask, its
    // registers of them), and the run ends as on a good line: the distance set at its second
    // point's trip, stopped by its input, with that box; the overcurrent series with both points
    // measured, no box; the ramp stopped by its input at the relay's pick-up, no box. With every
    // send of it lost after the restart in point 1, no output goes on again, no point is judged,
    // and one box names what the test set did not take.
    enum class When { FirstSending, BeforeStart, InFirstPoint };
    struct Lost {
        const char* name;
        uint8_t code;
        const char* item;  // as the box names it
    };
    struct Moment {
        When when;
        const char* name;
        int lostSends;
    };
    struct Module {
        const char* name;
        std::vector<std::string> options;
        std::function<TFormCfgDevice*()> open;
        std::function<void()> start;
        std::function<bool()> ended;
        std::function<bool()> inFirstPoint;  // its first point's output on
        std::function<void()> expectResult;
        std::function<int()> judged;  // points with a verdict
    };
    TRegimGeneratorAC* ramp = nullptr;
    const auto rampPage = [&] {
        form->miAnyVect->trigger();
        gen = Window<TFormGeneral>(mkGeneral);
        if (!gen) return static_cast<TFormCfgDevice*>(nullptr);
        ramp = gen->Object->RampAC.get();
        ramp->StartDiagram->ResetVectors(false);
        ramp->StartDiagram->Ia.SetValue(1);
        ramp->EndDiagram->SetNominal();
        ramp->EndDiagram->Ia.SetValue(4);
        ramp->dIdt = 1;
        ramp->dUdt = 100;
        ramp->dPhiUdt = ramp->dPhiIdt = 1000;
        gen->TFormGenAC::ShowRampRegime();
        gen->ShowCurrentKindRamp(true);
        return static_cast<TFormCfgDevice*>(gen);
    };
    const Module modules[] = {
        {"distance set",
         {"--distance"},
         [&] {
             return static_cast<TFormCfgDevice*>(
                 dist = PrepareDistanceSet({{"20", "20"}, {"6", "6"}}));
         },
         [&] {
             dist->pageMain->setCurrentWidget(dist->pageImpendance);
             dist->btStartImp->click();
         },
         [&] { return dist->RunKind == -1; },
         [&] { return dist->ImpedanceData->CurrentIndex == 0 && emulator.Running(); },
         [&] {
             EXPECT_EQ(messages.Texts(), std::vector<std::string>{kDeviceStoppedText});
             EXPECT_TRUE(link->DeviceStopped);
         },
         [&] {
             return int(std::count_if(dist->ImpedanceData->CurrentList->begin(),
                                      dist->ImpedanceData->CurrentList->end(),
                                      [](const auto& p) { return p->Result != kPointNotTested; }));
         }},
        {"overcurrent series",
         {"--overcurrent"},
         [&] {
             return static_cast<TFormCfgDevice*>(oc = PrepareOvercurrentSeries({"3", "8"}));
         },
         [&] {
             oc->pageMain->setCurrentWidget(oc->pageTest);
             oc->btStart->click();
         },
         [&] { return !oc->Run->Running; },
         [&] { return oc->Object->CurrentPoint == 0 && emulator.Running(); },
         [&] {
             EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
             const double expected[2] = {0.6302, 0.1};
             for (size_t k = 0; k < 2; ++k)
                 EXPECT_NEAR(oc->Object->Points[k].TimeMeasured, expected[k], 0.005) << k;
         },
         [&] {
             return int(std::count_if(oc->Object->Points.begin(), oc->Object->Points.end(),
                                      [](const auto& p) { return p.Result != ocNotTested; }));
         }},
        {"current relay ramp",
         {"--current-relay"},
         rampPage,
         [&] {
             gen->pageMain->setCurrentWidget(gen->pageGenAC);
             QApplication::processEvents();
             gen->btStartGenAC->click();
         },
         [&] { return gen->RunKind == -1; },
         [&] { return gen->RunKind != -1 && emulator.Running(); },
         [&] {
             EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
             EXPECT_TRUE(link->DeviceStopped);
             EXPECT_NEAR(ramp->CurrentDiagram->Ia.Value, 2.0, 0.05);
         },
         // The ramp's verdict: the test set stopped by its input.
         [&] { return link->DeviceStopped ? 1 : 0; }},
    };
    const Lost losses[] = {
        {"23", CmdStopDeviceInputs, "бинарные входы"},
        {"24", CmdStartDeviceInputs, "бинарные входы"},
        {"03", CmdBinaryOutputConfig, "бинарные выходы"},
        {"37", AnalogInputCommand(0, AnalogInputOutputs), "бинарные выходы"},
        {"34", AnalogInputCommand(0, AnalogInputStartCondition), "аналоговые входы"}};
    const Moment moments[] = {{When::FirstSending, "at the first sending", 1},
                              {When::BeforeStart, "after a restart", 1},
                              {When::InFirstPoint, "0.3 s into point 1", 1},
                              {When::InFirstPoint, "every time after a restart in point 1", 1000}};
    const auto kept = [&] {
        std::array<uint32_t, kConfigRegisters> registers{};
        for (int g = 0; g < kConfigRegisters; ++g)
            registers[g] = link->SentSettings().Held().Register(static_cast<TConfigGroup>(g));
        return registers;
    };
    for (const Module& m : modules) {
        for (const auto& [when, whenName, lostSends] : moments) {
            for (const Lost& lost : losses) {
                SCOPED_TRACE(std::string(m.name) + ", " + lost.name + " lost " + whenName);
                devices.reset();
                emulator.Device.Clear();
                Emulate(m.options);
                // The outputs go when the window opens, the inputs when the page sets input 1.
                const bool inputs =
                    lost.code == CmdStopDeviceInputs || lost.code == CmdStartDeviceInputs;
                const bool atOpen = when == When::FirstSending && !inputs;
                if (atOpen) emulator.LoseCommands(lost.code);
                TFormCfgDevice* w = m.open();
                ASSERT_NE(w, nullptr);
                if (when == When::FirstSending && !atOpen) emulator.LoseCommands(lost.code);
                if (ConfigurationGroup(lost.code) == int(TConfigGroup::AnalogInputs))
                    SendAnalogInputConfig(false);
                ASSERT_TRUE(InputOneStopsTheTestSet(w, when != When::FirstSending));
                messages.Clear();
                // Every moment the test set has an output on, it holds what the program sent.
                int64_t onMs = 0, wrongMs = 0, onAfterRestartMs = 0;
                bool restarted = false;
                const int model = emulator.AddModel([&] {
                    bool on = false;
                    for (double e : emulator.Effective()) on = on || e != 0;
                    if (!on) return;
                    ++onMs;
                    if (restarted) ++onAfterRestartMs;
                    if (emulator.StopMask() != 1 || emulator.Registers().Kept != kept() ||
                        !link->SentSettings().Held().Holds())
                        ++wrongMs;
                });
                if (when == When::BeforeStart) {
                    ASSERT_TRUE(Await(
                        loop, [&] { return link->SentSettings().Held().Holds(); }, "held", 5000));
                    emulator.LoseCommands(lost.code);
                    emulator.Restart();
                }
                int64_t dueMs = -1;
                Timer watch(1, {}, &loop);
                watch.OnTimer = [&] {
                    if (when != When::InFirstPoint || restarted) return;
                    if (dueMs < 0 && m.inFirstPoint()) dueMs = loop.NowMs() + 300;
                    if (dueMs >= 0 && loop.NowMs() >= dueMs) {
                        restarted = true;
                        emulator.LoseCommands(lost.code, lostSends);
                        emulator.Restart();
                    }
                };
                watch.SetEnabled(true);
                m.start();
                ASSERT_TRUE(Await(
                    loop, [&] { return m.ended(); }, "the run's end", 120000, 5));
                loop.Advance(2000);
                watch.SetEnabled(false);
                emulator.RemoveModel(model);
                EXPECT_EQ(restarted, when == When::InFirstPoint);
                EXPECT_GT(onMs, 0);
                EXPECT_EQ(wrongMs, 0);
                if (lostSends == 1) {
                    m.expectResult();
                    EXPECT_TRUE(link->SentSettings().Held().Holds());
                } else {
                    EXPECT_EQ(onAfterRestartMs, 0);
                    EXPECT_EQ(m.judged(), 0);
                    EXPECT_FALSE(emulator.Running());
                    ASSERT_EQ(messages.Texts().size(), 1u);
                    EXPECT_EQ(messages.Texts().front().rfind(
                                  std::string(kSettingsNotTakenText) + lost.item + ".", 0),
                              0u)
                        << messages.Texts().front();
                }
                EXPECT_EQ(emulator.StopMask(), lostSends == 1 || lost.code != CmdStopDeviceInputs);
                emulator.LoseCommands(0, 0);
                if (lostSends > 1) {
                    // Switched off and on, the test set gets everything again.
                    emulator.Restart();
                    ASSERT_TRUE(Await(
                        loop, [&] { return link->SentSettings().Held().Holds(); }, "held", 5000));
                }
                messages.Clear();
            }
        }
    }
}

TEST_F(RunEndsUnderBoxes, APortErrorInARunIsSaidUnderNoWaitOfTheRun) {
    // The port's driver counts a line error while the run waits (its pause, its question to
    // the test set) with an output of its point put on: the box is shown at the loop's first
    // turn under no wait, and the user reads it for 30 s. The run goes on under it to its end,
    // and the test set is idle before the box is answered. The next Start runs with no box.
    for (const ModuleRun& m : Modules()) {
        if (!m.EndsItself) continue;
        SCOPED_TRACE(m.Name);
        OpenOnItsDevice(m);
        if (HasFatalFailure()) return;
        bool outputSeen = false, injected = false;
        int64_t lastOnMs = -1, endedMs = -1;
        const int model = emulator.AddModel([&] {
            bool on = emulator.Running();
            for (double e : emulator.Effective()) on = on || e != 0;
            if (on) lastOnMs = emulator.DeviceMs();
            outputSeen = outputSeen || on;
        });
        Timer watch(1, {}, &loop);
        watch.OnTimer = [&] {
            if (!injected && outputSeen && loop.WaitsUnderWay() > 0) {
                injected = true;
                link->dComPort.InjectLineError(LineErrorParity, false);
            }
            if (injected && endedMs < 0 && m.Ended()) endedMs = loop.NowMs();
        };
        watch.SetEnabled(true);
        messages.Clear();
        messages.HoldOpen(30000);
        m.Start();
        ASSERT_TRUE(Await(
            loop, [&] { return m.Ended() && messages.Count() >= 1 && !messages.Standing(); },
            "the run's end and the box", 120000, 5));
        watch.SetEnabled(false);
        messages.HoldOpen(0);
        EXPECT_TRUE(injected);
        ASSERT_EQ(messages.Texts(), std::vector<std::string>{ComPortErrorText});
        const auto& box = messages.All()[0];
        EXPECT_EQ(box.kind, MsgKind::Error);
        EXPECT_GE(box.closedMs - box.openedMs, 30000);
        EXPECT_LT(box.openedMs, endedMs);
        EXPECT_LT(endedMs, box.closedMs);
        EXPECT_LT(lastOnMs, box.closedMs);
        EXPECT_FALSE(emulator.Running());
        emulator.RemoveModel(model);
        NextStartRunsWithNoBox(m);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(CloseModule(m.Kind, mrNo));
    }
}
