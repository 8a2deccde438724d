// A run's end on a test set that may run on, in every module with the device its run is meant
// for: the box that says the test set did not stop stands as long as the user reads it, the
// program's loop runs under it, and the link stops the test set meanwhile; the next Start runs
// right. A Stop on a test set that does not answer is said within 2 s, naming the outputs it
// may hold and what the Stop cut. A port error in a run is said by a box that holds no wait of
// the run: the run goes on under it to its end.

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTabWidget>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "tests/programs/app/EmulatedDevicesFixture.h"
#include "tests/support/AwaitEvent.h"
#include "testsys/modules/mrzs/MrzsRun.h"
#include "testsys/shell/link/LinkCut.h"
#include "testsys/shell/link/StopConfirmation.h"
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
    // The test set goes silent in the run's last point (its first step), and the user presses
    // Stop: one box says that the link is lost, naming the outputs the silent test set may
    // hold and what the Stop cut, soon enough to stand within 2 s on a loaded machine; the
    // switch shows the link lost. The test set back, the next Start runs with no box.
    for (const ModuleRun& m : Modules()) {
        SCOPED_TRACE(m.Name);
        OpenOnItsDevice(m);
        if (HasFatalFailure()) return;
        messages.Clear();
        int64_t stoppedMs = -1;
        AtLastPoint(m, [&] {
            emulator.Mute = true;
            stoppedMs = loop.NowMs();
            m.Stop();
        });
        if (HasFatalFailure()) return;
        ASSERT_TRUE(Await(
            loop, [&] { return messages.Count() > 0; }, "the box", 10000));
        EXPECT_LE(loop.NowMs() - stoppedMs, 1500);
        EXPECT_FALSE(link->Connected);
        loop.Advance(5000);
        EXPECT_TRUE(m.Ended());
        // The outputs the run put on since its last stop the test set took: an MRZS plan's first
        // step begins from zero.
        const std::string on = m.Kind == mkMRZC ? "" : m.Outputs;
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{SilentBox(on, m.Cut)});
        emulator.Mute = false;
        ASSERT_TRUE(Await(
            loop, [&] { return link->Connected && !link->StopUnconfirmed(); }, "the test set back",
            10000));
        NextStartRunsWithNoBox(m);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(CloseModule(m.Kind, mrNo));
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
