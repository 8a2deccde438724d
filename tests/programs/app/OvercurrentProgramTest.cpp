// duzu's "Токовая защита" in the main window, against the emulated test set with an emulated
// overcurrent relay of known settings: a new object whose characteristic (an IEC normal inverse
// stage and a definite-time stage) is built in the library and composite editors opened from
// the window, five test points run from the window's Start button and judged, the protocol
// pages added and printed, and the object saved, closed and opened again through the main
// window's commands.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>

#include <filesystem>
#include <functional>
#include <memory>

#include "oscillograph/ui/DataModuleOsc.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "platform/ProgramFolder.h"
#include "platform/qt/QtEventLoop.h"
#include "tests/emulators/testset/OvercurrentRelay.h"
#include "tests/emulators/testset/TestSetEmulator.h"
#include "tests/programs/app/DuzuProgramFixture.h"
#include "tests/programs/app/RelayProgramSteps.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/WidgetGrab.h"
#include "tests/testsys/modules/relays/ui/characteristic/ModalScript.h"
#include "testsys/app/MainForm.h"
#include "testsys/modules/relays/OvercurrentGraphs.h"
#include "testsys/modules/relays/ui/FormCharacteristicCurve.h"
#include "testsys/modules/relays/ui/FormCharacteristicLibrary.h"
#include "testsys/modules/relays/ui/FormComplexCharacteristic.h"
#include "testsys/modules/relays/ui/FormOvercurrent.h"
#include "testsys/shell/link/DataModuleCom.h"
#include "testsys/shell/report/Protocol.h"
#include "testsys/shell/report/ui/ReportPreview.h"
#include "testsys/shell/settings/Settings.h"
#include "testsys/testwin/ui/DataModPreview.h"
#include "testsys/testwin/ui/GraphPreviewWidget.h"

namespace {

void Edit(QLineEdit* e, const QString& text) {
    e->setText(text);
    emit e->editingFinished();
}

void Settle() {
    for (int k = 0; k < 4; ++k) QApplication::processEvents();
}

/// A stage of the given kind added in the composite editor, its settings typed into the grid.
void AddStageInEditor(TFormComplexHIT* e, THITKind kind, const QString& iSet, const QString& tSet) {
    OnModal<TFormTypHIT>([kind](TFormTypHIT* chooser) {
        chooser->Button(kind)->click();
        if (kind == hkDefTime)
            CloseModal<TFormDEFT>(true);
        else
            CloseModal<TFormHIEEE>(true);
        chooser->accept();
    });
    e->btAdd->click();
    const int row = static_cast<int>(e->Copy.Stages.size()) - 1;
    e->sgHIT->item(row, 3)->setText(iSet);
    Settle();
    e->sgHIT->item(row, 4)->setText(tSet);
    Settle();
}

/// The main window with the overcurrent module's window as its own class.
using OvercurrentProgram = RelayProgramTest<TFormOvercurrent, mkOvercurrent>;

}  // namespace

TEST_F(OvercurrentProgram, NewObjectRunAgainstTheEmulatedRelayToTheProtocol) {
    form->miOvercurrent->trigger();
    TFormOvercurrent* w = Window();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(form->windowTitle().toStdString(), "DUZU - Токовая защита []");
    EXPECT_TRUE(form->miOvercurrent->isChecked());
    TObjOvercurrent& o = *w->Object;

    // The characteristic of phase-to-phase faults, made in the editors the window opens.
    w->pageMain->setCurrentWidget(w->pageHaracteristic);
    w->rbLL->click();
    OnModal<TFormLibIT>([](TFormLibIT* lib) {
        OnModal<TFormComplexHIT>([](TFormComplexHIT* e) {
            Edit(e->edName, "МТЗ ввода");
            AddStageInEditor(e, hkNormalInverse, "1", "0.1");
            AddStageInEditor(e, hkDefTime, "5", "0.1");
            ASSERT_EQ(e->Copy.Stages.size(), 2u);
            GrabToPng(*e, "duzu_overcurrent_composite_editor.png");
            e->btOk->click();
        });
        lib->btAdd->click();
        ASSERT_EQ(lib->sgLib->rowCount(), 2);
        lib->sgLib->setCurrentCell(1, 1);
        lib->accept();
    });
    w->btLibHIT->click();
    ASSERT_EQ(o.Library.size(), 1u);
    ASSERT_EQ(o.HitLL, o.Library[0].get());
    EXPECT_EQ(o.ActiveHIT, o.HitLL);  // fault type "A - B - C"
    ASSERT_EQ(o.ActiveHIT->Stages.size(), 2u);
    EXPECT_EQ(o.ActiveHIT->Stages[0]->Curve->GetKind(), hkNormalInverse);
    EXPECT_EQ(o.ActiveHIT->Stages[0]->TSet, 0.1);
    EXPECT_EQ(o.ActiveHIT->Stages[1]->ISet, 5);
    GrabToPng(*form, "duzu_overcurrent_characteristic_page.png");

    // The test page: the band shown, five points typed one by one.
    w->pageMain->setCurrentWidget(w->pageParam);
    w->cbTol->click();
    w->pageMain->setCurrentWidget(w->pageTest);
    Edit(w->edTMax, "3");
    Edit(w->edTPause, "0.3");
    for (const char* i : {"0.8", "2", "3", "4", "8"}) {
        Edit(w->edITest, i);
        w->btAdd->click();
    }
    ASSERT_EQ(o.Points.size(), 5u);

    // The relay under test: the same two stages, its trip contact on binary input 1.
    testset::OvercurrentRelay relay(emulator);
    relay.Stages = {{testset::OcCurve::IecNormalInverse, 1, 0.1},
                    {testset::OcCurve::DefiniteTime, 5, 0.1}};
    form->acConect->trigger();  // the link switch on: the run's outputs go to the test set
    ASSERT_TRUE(LinkEnabled);
    w->btStart->click();
    EXPECT_FALSE(form->menuBar()->isEnabled());  // the main window waits for the run
    EXPECT_FALSE(form->close());
    ASSERT_TRUE(loop.AdvanceUntil([&] { return !w->Run->Running; }, 60000, 5));
    EXPECT_TRUE(form->menuBar()->isEnabled());
    EXPECT_TRUE(messages.Texts().empty());

    const double expected[5] = {-1, 1.0029, 0.6302, 0.4980, 0.1};
    const TPointResult verdicts[5] = {ocUndetermined, ocPass, ocPass, ocPass, ocPass};
    for (size_t k = 0; k < 5; ++k) {
        const TPointITRange& p = o.Points[k];
        EXPECT_EQ(p.Result, verdicts[k]) << p.Current;
        EXPECT_NEAR(p.TimeNom, expected[k], 1e-4) << p.Current;
        if (k == 0) {
            EXPECT_EQ(p.TimeMeasured, 0);  // below the pick-up nothing operates
        } else {
            EXPECT_GE(p.TimeMeasured, p.TimeMin) << p.Current;
            EXPECT_LE(p.TimeMeasured, p.TimeMax) << p.Current;
            EXPECT_NEAR(p.TimeMeasured, p.TimeNom, 0.005) << p.Current;
        }
    }
    EXPECT_EQ(w->Preview->Series[ocsResults]->Points.size(), 4u);
    w->sgIT->setCurrentCell(2, 0);
    w->RepaintPreview();
    GrabToPng(*w->pboxPreview, "duzu_overcurrent_characteristic_graph.png");
    GrabToPng(*form, "duzu_overcurrent_test_page.png");

    // The protocol: the configuration page and the results page, printed.
    ASSERT_NO_FATAL_FAILURE(AddConfigAndTestPages(w, 6, 13, "duzu_overcurrent_protocol.pdf"));

    // Save As, close, and the module command opens the object again.
    SaveObjectAs(w, "feeder", "feeder.ovc", "Токовая защита");
    ASSERT_NO_FATAL_FAILURE(CloseAndReopen(form->miOvercurrent, 5, "feeder.ovc"));
    TFormOvercurrent* again = Window();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Object->Points.size(), 5u);
    ASSERT_EQ(again->Object->Library.size(), 1u);
    EXPECT_EQ(again->Object->HitLL, again->Object->Library[0].get());
    EXPECT_TRUE(again->Object->Tolerance.ShowBand);
    messages.Answer(mrNo);
    ASSERT_TRUE(form->Module(mkOvercurrent)->CloseModule());
}

TEST_F(OvercurrentProgram, RioFileOpensThroughTheObjectMenu) {
    WriteFileAtomic(dir.File("relay.rio"),
                    std::string("BEGIN OVERCURRENT\nBEGIN GROUP\nNAME LN\nBEGIN UNIT\nIPICKUP 1\n"
                                "TINDEX 0.2\nPREDEFCHAR VERY_INVERSE\nEND UNIT\nEND GROUP\n"
                                "END OVERCURRENT\n"));
    ASSERT_NO_FATAL_FAILURE(OpenObjectFile(form->miOvercurrent, dir.File("relay.rio")));
    TFormOvercurrent* w = Window();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Object->FileName, dir.File("relay.rio"));
    ASSERT_EQ(w->Object->Library.size(), 1u);
    EXPECT_EQ(w->Object->HitLN, w->Object->Library[0].get());
    // Save of the imported object asks for a name of its own.
    SaveImportedAndClose(w, "relay.ovc");
}
