// duzu's module command opens the real windows of the intermediate, voltage, current and
// frequency relays, the power relay and the synchronizer inside its main window: their objects
// go through New, Save As, close and reopen with the main window's commands; runs started from
// the windows' own Start buttons against the emulated test set reach the windows, the protocol
// and the printed protocol.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <tuple>

#include "oscillograph/ui/DataModuleOsc.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "platform/ProgramFolder.h"
#include "platform/qt/QtEventLoop.h"
#include "tests/emulators/testset/DirectionalRelay.h"
#include "tests/emulators/testset/SynchronizerDevice.h"
#include "tests/programs/app/DuzuProgramFixture.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/WidgetGrab.h"
#include "tests/testsys/modules/relays/ui/characteristic/ModalScript.h"
#include "testsys/app/MainForm.h"
#include "testsys/modules/relays/ui/FormIRele.h"
#include "testsys/modules/relays/ui/FormPRele.h"
#include "testsys/modules/synchro/ui/FormSynchro.h"
#include "testsys/regimes/LibHarmonics.h"
#include "testsys/regimes/LibRegimsGeneral.h"
#include "testsys/regimes/NameDigram.h"
#include "testsys/shell/cfgdevice/ui/FormCfgDevice.h"
#include "testsys/shell/config/ui/ConfigTestDialog.h"
#include "testsys/shell/link/DataModuleCom.h"
#include "testsys/shell/report/Protocol.h"
#include "testsys/shell/report/ui/ReportPreview.h"
#include "testsys/shell/service/AnalogInputs.h"
#include "testsys/shell/service/ui/AnalogInputDialog.h"
#include "testsys/shell/settings/Settings.h"
#include "testsys/testwin/ui/DataModPreview.h"

namespace {

void Edit(QLineEdit* e, const QString& text) {
    e->setText(text);
    emit e->editingFinished();
}

using ModuleWindows = DuzuProgramTest;

struct ModuleCase {
    TModuleKind Kind;
    QAction* TFormMainDArorore::*Item;
    std::string Name;  // in the caption
    std::string Ext;
    std::function<QLineEdit*(QWidget*)> Setting;
    QString Typed;
    std::function<QWidget*(QWidget*)> TestPage;
};

QLineEdit* RelayType(QWidget* w) {
    return static_cast<TFormPromRele*>(w)->edTypRele;
}
QLineEdit* RelaySetting(QWidget* w) {
    return static_cast<TFormURele*>(w)->edUUst;
}
QWidget* RelayTestPage(QWidget* w) {
    return static_cast<TFormPromRele*>(w)->pageControl;
}

const std::vector<ModuleCase>& Cases() {
    static const std::vector<ModuleCase> cases = {
        {mkPromRele, &TFormMainDArorore::miPromRele, "Промежуточные реле", "smr", RelayType,
         "РП-23", RelayTestPage},
        {mkURele, &TFormMainDArorore::miURele, "Реле напряжения", "vtr", RelaySetting, "80",
         RelayTestPage},
        {mkIRele, &TFormMainDArorore::miIRele, "Реле тока", "crr", RelaySetting, "2.5",
         RelayTestPage},
        {mkFRele, &TFormMainDArorore::miFRele, "Реле частоты", "frr", RelaySetting, "49",
         RelayTestPage},
        {mkPRele, &TFormMainDArorore::miPRele, "Реле мощности", "pwr",
         [](QWidget* w) { return static_cast<TFormPRele*>(w)->edTypRele; }, "РБМ-171",
         [](QWidget* w) -> QWidget* { return static_cast<TFormPRele*>(w)->pageControl; }},
        {mkSynchro, &TFormMainDArorore::miSynchro, "Синхронизатор", "syn",
         [](QWidget* w) { return static_cast<TFormSynchro*>(w)->eddUmax; }, "3",
         [](QWidget* w) -> QWidget* { return static_cast<TFormSynchro*>(w)->pageTest; }},
    };
    return cases;
}

}  // namespace

TEST_F(ModuleWindows, EachModuleKeepsItsObjectThroughSaveAsCloseAndReopen) {
    for (const ModuleCase& c : Cases()) {
        SCOPED_TRACE(c.Name);
        (form.get()->*c.Item)->trigger();
        TModuleWindow* m = form->Module(c.Kind);
        ASSERT_NE(m, nullptr);
        QWidget* w = m->ModuleWidget();
        // The module's own window, hosted in the main window's area, its items ticked.
        EXPECT_NE(qobject_cast<QMdiSubWindow*>(w->parentWidget()), nullptr);
        EXPECT_TRUE((form.get()->*c.Item)->isChecked());
        EXPECT_TRUE(form->acSaveAsObj->isEnabled());
        EXPECT_EQ(form->windowTitle().toStdString(), "DUZU - " + c.Name + " []");
        auto* pages = w->findChild<QTabWidget*>();
        ASSERT_NE(pages, nullptr);
        pages->setCurrentWidget(c.TestPage(w));
        GrabToPng(*form, "duzu_window_" + c.Ext + ".png");

        // New object, a setting changed through its control, Save As.
        messages.Answer(mrNo);
        form->acNewObj->trigger();
        m = form->Module(c.Kind);
        ASSERT_NE(m, nullptr);
        EXPECT_NE(m->ModuleWidget(), w);
        QLineEdit* setting = c.Setting(m->ModuleWidget());
        Edit(setting, c.Typed);
        const QString shown = setting->text();
        fileAnswer = dir.File("object." + c.Ext);
        form->acSaveAsObj->trigger();
        EXPECT_EQ(requests.back().DefaultExt, c.Ext);
        EXPECT_EQ(requests.back().Filter.substr(0, c.Name.size()), c.Name);
        EXPECT_TRUE(FileExists(fileAnswer));
        EXPECT_EQ(m->ObjectFileName(), fileAnswer);
        EXPECT_EQ(form->windowTitle().toStdString(), "DUZU - " + c.Name + " [" + fileAnswer + "]");

        // Closed, then opened again from the menu: the object comes back from its file.
        ASSERT_TRUE(CloseModule(c.Kind, mrNo));
        EXPECT_EQ(form->Module(c.Kind), nullptr);
        EXPECT_EQ(form->windowTitle(), "DUZU");
        EXPECT_FALSE(form->acSaveObj->isEnabled());
        (form.get()->*c.Item)->trigger();
        m = form->Module(c.Kind);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->ObjectFileName(), fileAnswer);
        EXPECT_EQ(c.Setting(m->ModuleWidget())->text(), shown);
        ASSERT_TRUE(CloseModule(c.Kind, mrNo));
    }
}

TEST_F(ModuleWindows, OnlyAChangedObjectIsAskedAboutAndYesSavesIt) {
    for (int k = 0; k < mkModuleCount; ++k) {
        const auto kind = static_cast<TModuleKind>(k);
        SCOPED_TRACE(ModuleInfo(kind).Name);
        const auto open = [&] {
            form->ModuleCommand(kind);
            return form->Module(kind);
        };
        const auto change = [&] { form->Module(kind)->ModuleConfig()->NameFider += "*"; };
        ASSERT_NE(open(), nullptr);
        const std::string ext = form->Module(kind)->ObjectFiles().DefaultExt;
        // A new object as it was opened: closed without a question, nothing written.
        const size_t asked = requests.size();
        messages.Clear();
        ASSERT_TRUE(CloseModule(kind, mrYes));
        EXPECT_EQ(messages.Count(), 0u);
        EXPECT_EQ(requests.size(), asked);

        // Changed: "Да" asks for the name and writes there.
        ASSERT_NE(open(), nullptr);
        change();
        fileAnswer = dir.File("yes." + ext);
        ASSERT_TRUE(CloseModule(kind, mrYes));
        ASSERT_EQ(requests.size(), asked + 1);
        EXPECT_EQ(requests.back().DefaultExt, ext);
        ASSERT_TRUE(FileExists(fileAnswer));
        EXPECT_EQ(NameObj[static_cast<size_t>(ModuleInfo(kind).NameIndex)], fileAnswer);

        // A named object as it was read, and changed but saved since: no question, and the
        // file is not written again.
        const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
        for (const bool saved : {false, true}) {
            ASSERT_NE(open(), nullptr);
            EXPECT_EQ(form->Module(kind)->ObjectFileName(), fileAnswer);
            if (saved) {
                change();
                form->acSaveObj->trigger();
            }
            std::filesystem::last_write_time(fileAnswer, old);
            messages.Clear();
            ASSERT_TRUE(CloseModule(kind, mrYes));
            EXPECT_EQ(messages.Count(), 0u);
            EXPECT_EQ(std::filesystem::last_write_time(fileAnswer), old);
        }
        // Changed: "Да" writes it under its name without a dialog.
        ASSERT_NE(open(), nullptr);
        change();
        messages.Clear();
        ASSERT_TRUE(CloseModule(kind, mrYes));
        EXPECT_EQ(messages.Count(), 1u);
        EXPECT_EQ(requests.size(), asked + 1);
        EXPECT_GT(std::filesystem::last_write_time(fileAnswer), old);

        // "Да" with a save dialog left empty keeps the window and the module change stops.
        ClearNames(NameObj);
        ASSERT_NE(open(), nullptr);
        change();
        fileAnswer.clear();
        messages.Answer(mrYes);
        form->ModuleCommand(kind == mkGeneral ? mkDistance : mkGeneral);
        EXPECT_NE(form->Module(kind), nullptr);
        ASSERT_TRUE(CloseModule(kind, mrNo));
    }
}

TEST_F(ModuleWindows, ALibraryOrAWaveformSavedWithTheObjectIsAskedAboutWhenChanged) {
    // The independent source and the distance module save their regime libraries and the
    // recorded waveforms' data with the object: a change there alone is asked about.
    for (const TModuleKind kind : {mkGeneral, mkDistance}) {
        SCOPED_TRACE(ModuleInfo(kind).Name);
        ASSERT_NE(OpenSavedAs(kind, "lib" + std::to_string(kind)), nullptr);
        LibHarmonics->Signals.push_back(std::make_unique<TListHarmonic>());
        messages.Clear();
        EXPECT_FALSE(CloseModule(kind, mrCancel));
        EXPECT_EQ(messages.Count(), 1u);

        // A waveform saved, then its data changed again: its working copy stands for it.
        auto wave = std::make_unique<TNameDigram>();
        wave->FileName = "wave" + std::to_string(kind);
        const std::string working = DigramDataFile(dir.Path(), wave->FileName, kDigramWorkingExt);
        LibRegimsGeneral->Entries.push_back(std::move(wave));
        WriteFileAtomic(working, std::string("samples"));
        form->acSaveObj->trigger();
        ASSERT_FALSE(FileExists(working));  // taken by the save
        messages.Clear();
        WriteFileAtomic(working, std::string("other samples"));
        EXPECT_FALSE(CloseModule(kind, mrCancel));
        EXPECT_EQ(messages.Count(), 1u);
        std::filesystem::remove(working);
        messages.Clear();
        EXPECT_TRUE(CloseModule(kind, mrCancel));
        EXPECT_EQ(messages.Count(), 0u);
    }
}

TEST_F(ModuleWindows, GraphicsCommandOpensTheOpenModulesOwnDialog) {
    const std::pair<TModuleKind, const char*> dialogs[] = {
        {mkGeneral, "TFormConfigTest"}, {mkOvercurrent, "TFormConfigOC"},
        {mkIRele, "TFormConfigTest"},   {mkPRele, "TFormConfigPRele"},
        {mkSynchro, "TFormConfigSyn"},  {mkAnyFreq, "TFormConfigTest"}};
    for (const auto& [kind, dialog] : dialogs) {
        SCOPED_TRACE(dialog);
        form->ModuleCommand(kind);
        std::string shown;
        OnModal<TFormConfigTest>([&](TFormConfigTest* d) {
            shown = d->metaObject()->className();
            d->reject();
        });
        form->acCfgGraph->trigger();
        EXPECT_EQ(shown, dialog);
        ASSERT_TRUE(CloseModule(kind, mrNo));
    }
}

TEST_F(ModuleWindows, AnalogInputsChangedFromTheMenuReachTheOpenWindowsOutputModes) {
    const TAnalogInputConfig saved = AnalogInputConfig;
    for (TModuleKind kind : {mkGeneral, mkIRele, mkSynchro}) {
        SCOPED_TRACE(ModuleInfo(kind).Name);
        AnalogInputConfig = {};
        form->ModuleCommand(kind);
        auto* w = Window<TFormCfgDevice>(kind);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->cbRegOut[0]->findText("АВх №2"), -1);
        // Input 2 of the analog inputs now starts a binary output.
        OnModal<TFormCfgAnalogInput>([](TFormCfgAnalogInput* d) {
            d->Page(1).cbEnabled[acStartOutput]->setChecked(true);
            d->accept();
        });
        form->miAI->trigger();
        EXPECT_TRUE(AnalogInputConfig[1].Conditions[acStartOutput].Enabled);
        EXPECT_NE(w->cbRegOut[0]->findText("АВх №2"), -1);
        ASSERT_TRUE(CloseModule(kind, mrNo));
    }
    AnalogInputConfig = saved;
}

TEST_F(ModuleWindows, SaveOfAnImportedSynchronizerNeverReplacesItsSynFileUnasked) {
    const std::string rio = dir.File("gen.rio"), syn = dir.File("gen.syn");
    WriteFileAtomic(rio, std::string("BEGIN CHARSYNC\nD-VMAX 3\nEND\n"));
    WriteFileAtomic(syn, std::string("kept"));
    form->miSynchro->trigger();
    fileAnswer = rio;
    messages.Clear();
    form->acOpenObj->trigger();
    EXPECT_TRUE(messages.Texts().empty());  // nothing to ask of the new object left unchanged
    EXPECT_EQ(requests.back().Filter, "Синхронизатор (*.syn)|*.syn|Формат RIO (*.rio)|*.rio");
    TModuleWindow* w = form->Module(mkSynchro);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->ObjectFileName(), rio);
    EXPECT_EQ(Window<TFormSynchro>(mkSynchro)->Object->dUmax, 3);

    // Save asks for a name (offering the .syn beside it); the existing file is replaced only
    // after the question.
    fileAnswer = syn;
    messages.Answer(mrNo);
    form->acSaveObj->trigger();
    EXPECT_EQ(requests.back().InitialName, syn);
    EXPECT_EQ(messages.Texts().back(), "Файл с таким именем уже существует. Переписать?");
    EXPECT_EQ(*ReadWholeFile(syn), Bytes({'k', 'e', 'p', 't'}));
    EXPECT_EQ(w->ObjectFileName(), rio);
    messages.Answer(mrYes);
    form->acSaveObj->trigger();
    EXPECT_EQ(w->ObjectFileName(), syn);
    TObjSynchro back;
    back.FileName = syn;
    ASSERT_TRUE(back.LoadFromFile());
    EXPECT_EQ(back.dUmax, 3);
    ASSERT_TRUE(CloseModule(mkSynchro, mrNo));
}

TEST_F(ModuleWindows, RunsFromTheWindowsReachTheProtocolAndThePaper) {
    // The current relay: an overcurrent element on Ia with a 2 A setting, contact on input 1.
    emulator.Device.AddElement({0, 3, 2.0, false, 0.020, 0.9, 0.015});
    form->miIRele->trigger();
    auto* current = Window<TFormIRele>(mkIRele);
    ASSERT_NE(current, nullptr);
    current->pageMain->setCurrentWidget(current->pageControl);
    Edit(current->edUUst, "2");
    Edit(current->edValueBegin, "0.5");
    Edit(current->edValueEnd, "4");
    Edit(current->edTimePause, "0.5");
    Edit(current->edCountAnalys, "1");
    current->cbTypH->setCurrentIndex(1);
    current->cbTypHChange(1);
    current->btStart->click();
    EXPECT_FALSE(form->menuBar()->isEnabled());  // the main window waits for the run
    EXPECT_FALSE(form->close());
    ASSERT_TRUE(loop.AdvanceUntil([&] { return !current->Running; }, 120000, 10));
    EXPECT_TRUE(form->menuBar()->isEnabled());
    EXPECT_TRUE(messages.Texts().empty());
    ASSERT_EQ(current->Object->Experiments.size(), 1u);
    EXPECT_NEAR(current->Object->Experiments[0]->Pickup, 2.0, 0.1);
    EXPECT_NEAR(current->Object->Experiments[0]->PickupTime, 0.020, 0.003);
    EXPECT_EQ(current->sgResult->rowCount(), 1);
    form->acAddReport->trigger();  // nothing saved yet: nothing to report
    EXPECT_TRUE(form->ReportPages.empty());
    current->btSaveResult->click();
    GrabToPng(*form, "duzu_run_current_relay.png");
    form->acAddReport->trigger();
    EXPECT_EQ(form->ReportModule, 5);
    ASSERT_EQ(form->ReportPages.size(), 1u);
    ASSERT_TRUE(CloseModule(mkIRele, mrNo));
    emulator.Device.Clear();

    // The power relay: the zone of action of a directional relay of 49.9 VA.
    DirectionalRelay directional(emulator);
    directional.Setting = 49.9;
    form->miPRele->trigger();
    auto* power = Window<TFormPRele>(mkPRele);
    ASSERT_NE(power, nullptr);
    power->Object->Config->RangeAC.URange.Max = 125;
    power->Object->Config->RangeAC.IRange.Max = 25;
    power->Object->dFi = 3;
    power->cbTest[ptkZona]->click();
    power->pageMain->setCurrentWidget(power->pageControl);
    power->btStart->click();
    EXPECT_FALSE(form->menuBar()->isEnabled());
    ASSERT_TRUE(loop.AdvanceUntil([&] { return !power->Active; }, 60000, 5));
    EXPECT_TRUE(form->menuBar()->isEnabled());
    ASSERT_EQ(power->sgResult->rowCount(), 1);
    EXPECT_EQ(power->sgResult->item(0, 2)->text(),
              "Рабочая зона: -60.00° ..  60.00°; угол м.ч:   0.00°");
    GrabToPng(*form, "duzu_run_power_relay.png");
    form->acAddReport->trigger();
    EXPECT_EQ(form->ReportModule, 9);
    ASSERT_EQ(form->ReportPages.size(), 2u);
    ASSERT_TRUE(CloseModule(mkPRele, mrNo));

    // The synchronizer: two points, one inside its window and one outside.
    SynchronizerDevice synchronizer(emulator);
    form->miSynchro->trigger();
    auto* synchro = Window<TFormSynchro>(mkSynchro);
    ASSERT_NE(synchro, nullptr);
    TObjSynchro& o = *synchro->Object;
    o.PauseTime = 0.2;
    o.SlipPeriods = 1;
    synchro->pageMain->setCurrentWidget(synchro->pageTest);
    form->acAddReport->trigger();  // a test page without points reports nothing
    EXPECT_EQ(form->ReportPages.size(), 2u);
    for (auto [dU, dPhi, df] : {std::tuple{0.5, 30.0, -0.08}, std::tuple{5.0, 0.0, 0.25}}) {
        o.U2Begin = o.U1 + dU;
        o.Phi2Begin = dPhi;
        o.F2Begin = o.F1 + df;
        synchro->btAdd->click();
    }
    synchro->btStart->click();
    EXPECT_FALSE(form->menuBar()->isEnabled());
    ASSERT_TRUE(loop.AdvanceUntil([&] { return synchro->Run->RunIdle; }, 60000, 5));
    EXPECT_TRUE(form->menuBar()->isEnabled());
    EXPECT_EQ(o.Points[0]->Result, prPass);
    EXPECT_EQ(o.Points[1]->Result, prPass);
    GrabToPng(*form, "duzu_run_synchronizer.png");
    form->acAddReport->trigger();
    EXPECT_EQ(form->ReportModule, 10);
    EXPECT_EQ(form->ReportPage, 18);
    ASSERT_EQ(form->ReportPages.size(), 3u);

    // The protocol of the three modules, printed.
    PrintProtocol("duzu_protocol_relays_synchro.pdf", 3);
    ASSERT_TRUE(CloseModule(mkSynchro, mrNo));
}
