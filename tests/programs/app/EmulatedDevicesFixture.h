#pragma once
// duzu's main window with a device of the emulator program behind its emulated test set: the
// devices built from the program's own options (an MRZS relay also on its own line), the
// settings files of tests/emulators/program/rio/ opened through the object menu, runs waited
// for on the virtual clock, and the run of each protection module at a list of test points as
// docs/emulators.md describes it.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/emulators/program/EmulatedDevices.h"
#include "tests/emulators/relay/RelayEmulatorPty.h"
#include "tests/programs/app/DuzuProgramFixture.h"
#include "tests/support/qt/Typing.h"
#include "testsys/modules/distance/ImpedanceTest.h"
#include "testsys/modules/distance/ui/FormDystance.h"
#include "testsys/modules/mrzs/MrzsExchange.h"
#include "testsys/modules/mrzs/ui/FormMRZC.h"
#include "testsys/modules/relays/ui/FormDiffRele.h"
#include "testsys/modules/relays/ui/FormIRele.h"
#include "testsys/modules/relays/ui/FormOvercurrent.h"
#include "testsys/modules/relays/ui/FormPRele.h"
#include "testsys/modules/synchro/ui/FormSynchro.h"
#include "testsys/shell/service/ServiceCommands.h"

class EmulatedDevices : public DuzuProgramTest {
protected:
    void TearDown() override {
        LinkEnabled = false;
        DuzuProgramTest::TearDown();
        devices.reset();
        relayLine.reset();
    }

    /// The devices of the emulator program's command line, on the fixture's test set.
    void Emulate(const std::vector<std::string>& args) {
        emulated::Options options;
        std::string error;
        ASSERT_TRUE(emulated::ParseOptions(args, options, error)) << error;
        devices = std::make_unique<emulated::Devices>(options, emulator);
        if (TRelayEmulator* registers = devices->RelayRegisters()) {
            relayLine = std::make_unique<TRelayEmulatorPty>(*registers, &loop);
            ASSERT_TRUE(relayLine->Open()) << relayLine->Error();
            link->RelayPortDevice = [this](int) { return relayLine->SlavePath(); };
        }
        LinkEnabled = true;
    }

    /// A settings file of the emulated devices, opened through the object menu of the module
    /// that `command` opens: it reads as written, with no box but the question about the object
    /// that was open.
    void OpenSettings(QAction* command, const std::string& rio) {
        command->trigger();
        const std::string copy = dir.File(rio);
        std::filesystem::copy_file(std::string(EMULATED_DEVICES_RIO) + "/" + rio, copy,
                                   std::filesystem::copy_options::overwrite_existing);
        fileAnswer = copy;
        messages.Clear();
        messages.Answer(mrNo);  // the new object that was open is not saved
        form->acOpenObj->trigger();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const ScriptedMessages::Shown& m : messages.All())
            EXPECT_EQ(m.kind, MsgKind::Confirmation) << rio << ": " << m.text;
        messages.Clear();
    }

    bool RunEnds(const std::function<bool()>& idle, int64_t maxMs = 120000) {
        return loop.AdvanceUntil(idle, maxMs, 5);
    }

    using TTextPoints = std::vector<std::pair<const char*, const char*>>;

    /// The distance protection from distance.rio, its trip contact on binary input 1, the
    /// points (R, X) of an A - B fault tested as a set with Tmax 1.5 s and a pause of 0.3 s.
    TFormDystance* RunDistanceSet(const TTextPoints& points) {
        auto* w = PrepareDistanceSet(points);
        if (!w) return nullptr;
        w->btStartImp->click();
        return Ended(w, [w] { return w->RunKind == -1; });
    }
    /// The same, the run not started.
    TFormDystance* PrepareDistanceSet(const TTextPoints& points) {
        form->SetLinkMode(true);
        OpenSettings(form->miProtectDyst, "distance.rio");
        auto* w = Window<TFormDystance>(mkDistance);
        if (!w) return nullptr;
        w->pageMain->setCurrentWidget(w->pageConfig);
        w->cbIn[0]->click();
        w->pageMain->setCurrentWidget(w->pageImpendance);
        QApplication::processEvents();
        w->cbBinarTrip->setCurrentIndex(0);
        emit w->cbBinarTrip->activated(0);
        w->cbTypControl->setCurrentIndex(1);
        emit w->cbTypControl->activated(1);
        TypeEnter(w->edTmax, "1.5");
        TypeEnter(w->edTpause, "0.3");
        w->cbTypKZ->setCurrentIndex(kFaultAB);
        emit w->cbTypKZ->activated(kFaultAB);
        for (const auto& [r, x] : points) {
            TypeEnter(w->edR, r);
            TypeEnter(w->edX, x);
            w->btAdd->click();
        }
        w->sgParam->setCurrentCell(0, 0);
        return w;
    }

    /// The overcurrent protection from overcurrent.rio, the currents tested as a series with
    /// Tmax 3 s and a pause of 0.3 s.
    TFormOvercurrent* RunOvercurrentSeries(const std::vector<const char*>& currents) {
        auto* w = PrepareOvercurrentSeries(currents);
        if (!w) return nullptr;
        w->btStart->click();
        return Ended(w, [w] { return !w->Run->Running; });
    }
    /// The same, the run not started.
    TFormOvercurrent* PrepareOvercurrentSeries(const std::vector<const char*>& currents) {
        OpenSettings(form->miOvercurrent, "overcurrent.rio");
        auto* w = Window<TFormOvercurrent>(mkOvercurrent);
        if (!w) return nullptr;
        w->pageMain->setCurrentWidget(w->pageTest);
        TypeEnter(w->edTMax, "3");
        TypeEnter(w->edTPause, "0.3");
        for (const char* i : currents) {
            TypeEnter(w->edITest, i);
            w->btAdd->click();
        }
        return w;
    }

    /// The differential relay from differential.rio with the arms' base currents 2 and 1.5 A,
    /// the points (Ibias, Idiff) tested as a series with Tmax 1 s and a pause of 0.2 s.
    TFormDiffRele* RunDifferentialSeries(const TTextPoints& points) {
        auto* w = PrepareDifferentialSeries(points);
        if (!w) return nullptr;
        w->btStart->click();
        return Ended(w, [w] { return !w->Run->Running; });
    }
    /// The same, the run not started.
    TFormDiffRele* PrepareDifferentialSeries(const TTextPoints& points) {
        OpenSettings(form->miDiffRele, "differential.rio");
        auto* w = Window<TFormDiffRele>(mkDiffRele);
        if (!w) return nullptr;
        w->pageMain->setCurrentWidget(w->pageTest);
        TypeEnter(w->edits[deInom1], "2");
        TypeEnter(w->edits[deInom2], "1.5");
        TypeEnter(w->edits[deTPause], "0.2");
        TypeEnter(w->edits[deTMax], "1");
        for (const auto& [ibias, idiff] : points) {
            TypeEnter(w->edits[deIbiasTest], ibias);
            TypeEnter(w->edits[deIdiffTest], idiff);
            w->btAdd->click();
        }
        return w;
    }

    /// The synchronizer's default object, the points (dU V, df Hz from system 1, system 2 at
    /// 30 degrees) run in the window mode over one slip period each, 0.2 s apart.
    TFormSynchro* RunSynchroPoints(const std::vector<std::pair<double, double>>& points) {
        auto* w = PrepareSynchroPoints(points);
        if (!w) return nullptr;
        w->btStart->click();
        return Ended(w, [w] { return w->Run->RunIdle; });
    }
    /// The same, the run not started.
    TFormSynchro* PrepareSynchroPoints(const std::vector<std::pair<double, double>>& points) {
        form->miSynchro->trigger();
        auto* w = Window<TFormSynchro>(mkSynchro);
        if (!w) return nullptr;
        TObjSynchro& o = *w->Object;
        o.PauseTime = 0.2;
        o.SlipPeriods = 1;
        w->pageMain->setCurrentWidget(w->pageTest);
        for (auto [dU, df] : points) {
            o.U2Begin = o.U1 + dU;
            o.Phi2Begin = 30;
            o.F2Begin = o.F1 + df;
            w->btAdd->click();
        }
        return w;
    }

    /// The current relay's window set as docs/emulators.md says (setting 2 A, a linear ramp
    /// from 0.5 to 4 A, one experiment), its run not started.
    TFormIRele* PrepareCurrentRelay() {
        form->miIRele->trigger();
        auto* w = Window<TFormIRele>(mkIRele);
        if (!w) return nullptr;
        w->pageMain->setCurrentWidget(w->pageControl);
        TypeEnter(w->edUUst, "2");
        TypeEnter(w->edValueBegin, "0.5");
        TypeEnter(w->edValueEnd, "4");
        TypeEnter(w->edCountAnalys, "1");
        w->cbTypH->setCurrentIndex(1);
        w->cbTypHChange(1);
        return w;
    }

    /// The power relay's window set to test its zone (ranges 125 V and 25 A, steps of 3°), its
    /// run not started.
    TFormPRele* PreparePowerRelayZone() {
        form->miPRele->trigger();
        auto* w = Window<TFormPRele>(mkPRele);
        if (!w) return nullptr;
        w->Object->Config->RangeAC.URange.Max = 125;
        w->Object->Config->RangeAC.IRange.Max = 25;
        w->Object->dFi = 3;
        w->cbTest[ptkZona]->click();
        w->pageMain->setCurrentWidget(w->pageControl);
        return w;
    }

    /// An MRZS window of `kind` with the relay's settings read over its own line, its run's
    /// page shown; nullptr (and a failure) when the reading does not end.
    TFormMRZC* ReadMrzs(TModuleKind kind) {
        (kind == mkMRZC ? form->miMRZC : form->miMRZC_05L)->trigger();
        auto* w = Window<TFormMRZC>(kind);
        if (!w) return nullptr;
        w->miReadUst->trigger();
        if (!RunEnds([w] { return MrzsQuiet(*w); }, 30000)) {
            ADD_FAILURE() << "the relay's settings were not read";
            return nullptr;
        }
        w->pageMain->setCurrentWidget(w->pageTestNew);
        return w;
    }

    /// Nothing goes on in an MRZS window: no exchange with the relay, no run, no restore.
    static bool MrzsQuiet(TFormMRZC& w) {
        return !w.Exchange().Busy() && !w.MrzsRun().Running && !w.MrzsRun().Restoring() &&
               w.edHaracter->text().isEmpty();
    }

    /// `window` once `idle` holds, nullptr (and a failure) when the run does not end.
    template <class W>
    W* Ended(W* window, const std::function<bool()>& idle) {
        if (RunEnds(idle)) return window;
        ADD_FAILURE() << "the run did not end";
        return nullptr;
    }

    std::unique_ptr<emulated::Devices> devices;
    std::unique_ptr<TRelayEmulatorPty> relayLine;
};
