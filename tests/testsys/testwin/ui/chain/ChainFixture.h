#pragma once
// A module window of the whole chain opened offscreen on a test object, as a module opener
// opens it: the object's regimes bound to the pages, the sliders created, the pages filled,
// the colours applied. The window records the run-control calls its buttons make.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "graphlib/config/ConfigGraph.h"
#include "graphlib/core/SystemValue.h"
#include "graphlib/drawing/CHRFont.h"
#include "graphlib/drawing/ui/ScrollTimeWidget.h"
#include "platform/MessageService.h"
#include "platform/ProgramFolder.h"
#include "tests/support/qt/WidgetGrab.h"
#include "testsys/regimes/DiagramDirect.h"
#include "testsys/regimes/Digram.h"
#include "testsys/regimes/ListRegimsGeneral.h"
#include "testsys/regimes/RegimGeneratorAC.h"
#include "testsys/regimes/RegimGeneratorDC.h"
#include "testsys/regimes/VectDiagramGeneral.h"
#include "testsys/regimes/VectHarmonic.h"
#include "testsys/regimes/ui/DiagramDirectControlsQt.h"
#include "testsys/regimes/ui/VectControlsQt.h"
#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/shell/results/DataResult.h"
#include "testsys/shell/results/ResultPole.h"
#include "testsys/shell/results/ui/ResultPoleView.h"
#include "testsys/shell/settings/Settings.h"
#include "testsys/testwin/ui/FormResult.h"
#include "testsys/testwin/ui/SignBox.h"
#include "testsys/testwin/ui/SpinButton.h"

/// The regimes a module's test object owns.
struct TestObject {
    TestObject() {
        vect.SetRangeFromConfig(true);
        vect.SetNominal();
        vect.FileName = "Нагрузка";
        direct.SetRangeFromConfig(config.RangeDC, true);
        direct.SetNominal();
        direct.FileName = "Пост";
        for (TVectDiagram* d : {static_cast<TVectDiagram*>(rampAC.StartDiagram.get()),
                                static_cast<TVectDiagram*>(rampAC.EndDiagram.get())}) {
            d->SetRangeFromConfig(true);
            d->SetNominal();
        }
        rampAC.CurrentDiagram->SetMaxRange();
        rampAC.StartDiagram->ResetVectors(false);
        for (TDiagramDirect* d : {static_cast<TDiagramDirect*>(rampDC.StartDiagram.get()),
                                  static_cast<TDiagramDirect*>(rampDC.EndDiagram.get())})
            d->SetRangeFromConfig(config.RangeDC, true);
        rampDC.CurrentDiagram->SetMaxRange();
        rampDC.EndDiagram->SetNominal();
        harmonic.Ampl = {57.74, 57.74, 57.74, 5, 5, 5};
        harmonic.Phase = {0, -120, 120, 0, -120, 120};
        harmonic.FileName = "Гармоники 1";
    }
    TConfigGeneral config;
    TVectDiagramGeneral vect{&config};
    TDiagramDirect direct;
    TVectHarmonic harmonic;
    TDigram digram;
    TRegimGeneratorAC rampAC{&config};
    TRegimGeneratorDC rampDC;
    TListRegimsGeneral composite;
    TDataResult result;
};

/// The chain's top level with the run control's hooks recorded.
class TestWindow : public TFormResult {
public:
    std::vector<int32_t> Started;
    std::vector<bool> Stopped;  // Keep of each stop
    std::vector<int32_t> Launched;

    void StartRun(int32_t kind) override {
        Started.push_back(kind);
        // What the run control does first for a steady AC run: the diagram as the output.
        if (kind == prkVectorAC && VectDiagram) VectDiagram->SendOutputs(false);
        if (kind == prkVectorDC && DiagramDirect) DiagramDirect->SendOutputs(false);
    }
    void StopRun(bool keep) override { Stopped.push_back(keep); }
    void LaunchPressed(int32_t kind) override { Launched.push_back(kind); }
};

/// Opens the window on the object as the independent-source opener does.
inline std::unique_ptr<TestWindow> OpenWindow(TestObject& o) {
    auto w = std::make_unique<TestWindow>();
    w->Config = &o.config;
    w->RunKind = -1;
    w->PageChangeAllowed = true;
    w->CreateDirectSlider(8, 54, 430);
    w->CreateRampSlider(9, 56, 323);
    w->CreateRampSliderDC(8, 54, 433);
    w->VectDiagram = &o.vect;
    w->DiagramDirect = &o.direct;
    w->VectHarmonic = &o.harmonic;
    w->Digram = &o.digram;
    w->RegimGeneratorAC = &o.rampAC;
    w->RegimGeneratorDC = &o.rampDC;
    w->ListRegimsGeneral = &o.composite;
    w->DataResult = &o.result;
    InitResultHead(6, 0);
    o.digram.Preview = CreateResultPole(w->pnPreviewDigram, nullptr, nullptr);
    w->BindDirectDiagram();
    w->BindVectDiagram();
    w->TFormGenAC::BindRampDiagrams();
    w->TFormGenDC::BindRampDiagrams();
    w->ShowConfig();
    w->ShowFrequency();
    w->ShowCouplingModes();
    w->ShowHarmonicRegime();
    w->ShowDigramChannels();
    w->TFormGenAC::ShowRampRegime();
    w->TFormGenDC::ShowRampRegime();
    w->ApplyColors();
    w->ApplyAllGraphSettings();
    w->resize(1320, 660);
    w->show();
    w->activateWindow();
    QApplication::setActiveWindow(w.get());
    w->ShowCurrentKindAC(false);
    w->ShowCurrentKindRamp(false);
    QApplication::processEvents();
    return w;
}

/// Program-wide settings the windows read, and the stroke font of the pictures.
class ProgramState {
public:
    ProgramState() {
        Settings = DefaultSettings();
        ConfigGraph = Settings.StoredConfigGraph;
        DeviceRangeTable = MakeDeviceRangeTable();
        font_ = std::make_unique<TCHRFont>(ExecutableFolder() + "small.chr");
        SystemValue.StrokeFont = font_.get();
    }
    ~ProgramState() { SystemValue.StrokeFont = nullptr; }

private:
    std::unique_ptr<TCHRFont> font_;
};

/// Focuses an edit as the user's click does (its enter handler runs).
inline void Enter(QWidget* edit) {
    edit->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), edit);
}

/// Types a text into an edit and presses Enter.
inline void TypeEnter(QLineEdit* edit, const QString& text) {
    Enter(edit);
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
    QApplication::processEvents();
}

/// Drags a slider's thumb by the mouse to about `value` (a move by the user).
inline void DragSlider(TScrollTimeWidget* slider, double value) {
    const TScrollTime& bar = slider->Bar();
    auto at = [&](double v) {
        return QPoint(bar.TrackLeft + static_cast<int>((v - bar.Min) / bar.UnitsPerPixel) +
                          TScrollTime::kSliderThumb / 2,
                      TScrollTime::kHeight / 2);
    };
    const QPoint from = at(bar.Start), to = at(value);
    QTest::mousePress(slider, Qt::LeftButton, {}, from);
    QTest::mouseMove(slider, to);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, to);
    QApplication::processEvents();
}

/// The window with its object, without the link.
class ChainWindow : public ::testing::Test {
protected:
    void SetUp() override { window = OpenWindow(object); }
    void TearDown() override { window.reset(); }
    void ShowPage(QWidget* page) {
        window->pageMain->setCurrentWidget(page);
        QApplication::processEvents();
    }

    ProgramState program;
    ScriptedMessages messages;
    TestObject object;
    std::unique_ptr<TestWindow> window;
};
