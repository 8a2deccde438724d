#pragma once
// The independent-source window opened by its opener against the emulated test set on one
// virtual clock, with the program's regime libraries, a programmable relay on the test set's
// binary inputs and the window's dialogs answered by the test.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "graphlib/config/ConfigGraph.h"
#include "graphlib/core/SystemValue.h"
#include "graphlib/drawing/CHRFont.h"
#include "platform/ProgramFolder.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/Events.h"
#include "tests/support/qt/Typing.h"
#include "tests/support/qt/WidgetGrab.h"
#include "tests/testsys/shell/link/LinkFixture.h"
#include "testsys/regimes/DiagramDirect.h"
#include "testsys/regimes/LibHarmonics.h"
#include "testsys/regimes/LibProcess.h"
#include "testsys/regimes/LibRegimsGeneral.h"
#include "testsys/regimes/RegimGeneratorAC.h"
#include "testsys/regimes/VectDiagramGeneral.h"
#include "testsys/regimes/ui/VectControlsQt.h"
#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/shell/service/ServiceCommands.h"
#include "testsys/shell/settings/Settings.h"
#include "testsys/testwin/ObjGeneral.h"
#include "testsys/testwin/ui/FormGeneral.h"

class RunWindow : public LinkFixture {
protected:
    void SetUp() override {
        LinkFixture::SetUp();
        Settings.AutoSave = false;
        Settings.AddResult = true;
        ConfigGraph = Settings.StoredConfigGraph;
        DeviceRangeTable = MakeDeviceRangeTable();
        SystemValue.ProgramFolder = dir.Path();
        font_ = std::make_unique<TCHRFont>(ExecutableFolder() + "small.chr");
        SystemValue.StrokeFont = font_.get();
        LibHarmonics = &harmonics;
        LibRegimsGeneral = &regimes;
        LibProcess = &composites;
        ASSERT_TRUE(Connect());
        DataModuleCom = link.get();
        LinkEnabled = true;
    }
    void TearDown() override {
        if (FormGeneral) {
            messages.SetDefaultAnswer(mrNo);
            FormGeneral->close();
        }
        FlushEvents();
        // A window whose close was refused (a test that ended in the middle of a run) goes
        // with the test: it must not meet the next test's loop and link.
        if (FormGeneral) {
            FormGeneral->RemoveLinkHandlers();
            delete FormGeneral;
        }
        ModuleHost = {};
        DataModuleCom = nullptr;
        LinkEnabled = false;
        LibHarmonics = nullptr;
        LibRegimsGeneral = nullptr;
        LibProcess = nullptr;
        SystemValue.StrokeFont = nullptr;
        SystemValue.ProgramFolder.clear();
    }

    /// Opens the window on a new object (or the file) and shows `page`.
    TFormGeneral* Open(const std::string& file = "") {
        TFormGeneral* w = OpenGeneralModule(file);
        w->resize(1320, 680);
        loop.Advance(50);
        return w;
    }
    void ShowPage(QWidget* page) {
        FormGeneral->pageMain->setCurrentWidget(page);
        QApplication::processEvents();
    }
    /// The AC generator page with a ramp of Ia alone from 1 A to `end` at `dIdt` A/s (the other
    /// quantities reach their nominal values at once), ready for its Start.
    TRegimGeneratorAC& ShowCurrentRamp(TFormGeneral* w, double end, double dIdt,
                                       const std::string& name = "") {
        TRegimGeneratorAC& ramp = *w->Object->RampAC;
        if (!name.empty()) ramp.FileName = name;
        ramp.StartDiagram->ResetVectors(false);
        ramp.StartDiagram->Ia.SetValue(1);
        ramp.EndDiagram->SetNominal();
        ramp.EndDiagram->Ia.SetValue(end);
        ramp.dIdt = dIdt;
        ramp.dUdt = 100;
        ramp.dPhiUdt = ramp.dPhiIdt = 1000;
        w->TFormGenAC::ShowRampRegime();
        w->ShowCurrentKindRamp(true);
        ShowPage(w->pageGenAC);
        return ramp;
    }
    /// Binary input `input` (0..7) enabled with an action, and sent to the test set.
    void EnableInput(int input, int32_t action, const std::string& name) {
        TConfigGeneral& c = *FormGeneral->Config;
        c.BinaryIn[static_cast<size_t>(input)].Enabled = true;
        c.BinaryIn[static_cast<size_t>(input)].Action = action;
        c.BinaryIn[static_cast<size_t>(input)].Name = name;
        c.SendBinaryInputConfig();
        FormGeneral->ShowConfig();
        loop.Advance(20);
    }
    /// Commands of a code the emulator received since the last ClearLog.
    size_t Count(uint8_t code) const {
        size_t n = 0;
        for (const auto& c : emulator.Log()) n += c.Cmd.Code == code;
        return n;
    }
    std::string Text(QPushButton* b) const { return b->text().toStdString(); }
    std::string Text(QLabel* l) const { return l->text().toStdString(); }
    std::string Text(QLineEdit* e) const { return e->text().toStdString(); }
    /// Advances until the button shows the caption (a run's stages take virtual seconds).
    bool WaitCaption(QPushButton* b, const char* caption, int64_t ms = 20000) {
        return loop.AdvanceUntil([&] { return b->text() == caption; }, ms, 5);
    }

    TempDir dir;
    TLibHarmonics harmonics;
    TLibRegimsGeneral regimes;
    TLibProcess composites;

private:
    std::unique_ptr<TCHRFont> font_;
};
