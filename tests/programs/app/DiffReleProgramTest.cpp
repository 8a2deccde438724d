// duzu's "Дифференциальные реле" in the main window, against the emulated test set with an
// emulated two-winding differential relay of known settings: a new object with two arms of
// their own base currents, its bias characteristic made in the characteristic editor opened
// from the window, points on both sides of the characteristic and above the high-set stage
// run from the window's Start button and judged, the protocol pages added and printed, the
// object saved and opened again byte for byte through the main window's commands; and a RIO
// settings file opened through the object menu.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include <filesystem>
#include <memory>

#include "platform/CodePage.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "tests/emulators/testset/DifferentialRelay.h"
#include "tests/programs/app/DuzuProgramFixture.h"
#include "tests/programs/app/RelayProgramSteps.h"
#include "tests/support/qt/WidgetGrab.h"
#include "tests/testsys/modules/relays/ui/characteristic/ModalScript.h"
#include "testsys/app/MainForm.h"
#include "testsys/modules/relays/DifferentialGraphs.h"
#include "testsys/modules/relays/ui/FormCoordDiffH.h"
#include "testsys/modules/relays/ui/FormDiffH.h"
#include "testsys/modules/relays/ui/FormDiffRele.h"
#include "testsys/testwin/ui/GraphPreviewWidget.h"

namespace {

void Edit(QLineEdit* e, const QString& text) {
    e->setText(text);
    emit e->editingFinished();
}

/// The next point dialog takes (Ibias, Idiff) and ends with "Ok".
void AnswerPoint(double ibias, double idiff) {
    OnModal<TFormCoordDiffH>([ibias, idiff](TFormCoordDiffH* d) {
        EXPECT_EQ(d->windowTitle().toStdString(), "Координата точки характеристики");
        Edit(d->edIBias, QString::number(ibias));
        Edit(d->edIDiff, QString::number(idiff));
        d->accept();
    });
}

/// The main window with the differential module's window as its own class.
using DiffReleProgram = RelayProgramTest<TFormDiffRele, mkDiffRele>;

}  // namespace

TEST_F(DiffReleProgram, TwoWindingObjectRunAgainstTheEmulatedRelayToTheProtocol) {
    form->miDiffRele->trigger();
    TFormDiffRele* w = Window();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(form->windowTitle().toStdString(), "DUZU - Дифференциальные реле []");
    TObjDifferential& o = *w->Object;

    // The object: names, the relay, its connection.
    Edit(w->edNameStation, "ПС 110 кВ Северная");
    Edit(w->edNameDevice, "Т-1 ТДН-16000/110");
    Edit(w->edNameControl, "Иванов И.И.");
    Edit(w->edTypRele, "ДЗТ-21");
    Edit(w->edNoteRele, "1KD");

    // The bias characteristic, made in the editor the window opens.
    w->pageMain->setCurrentWidget(w->pageMainHaracter);
    OnModal<TFormDiffH>([](TFormDiffH* e) {
        e->edName->setText("ДЗТ Т-1");
        e->edName->setModified(true);
        for (const auto& [ibias, idiff] :
             {std::pair{0.0, 0.2}, {1.0, 0.2}, {3.0, 1.2}, {11.0, 5.2}}) {
            AnswerPoint(ibias, idiff);
            e->btAdd->click();
        }
        ASSERT_EQ(e->Copy.Points.size(), 4u);
        GrabToPng(*e, "duzu_differential_characteristic_editor.png");
        e->btOk->click();
    });
    w->btAddGH->click();
    ASSERT_EQ(o.LibGH.size(), 1u);
    EXPECT_EQ(o.LibGH[0].Name, "ДЗТ Т-1");
    EXPECT_EQ(o.IndexGH, 0);
    EXPECT_TRUE(messages.Texts().empty());

    // The settings: the stages' times; the arms' base currents on the test page.
    w->pageMain->setCurrentWidget(w->pageParam);
    Edit(w->edits[deTdiffMin], "0.04");
    Edit(w->edits[deTdiffMax], "0.02");
    w->pageMain->setCurrentWidget(w->pageTest);
    Edit(w->edits[deInom1], "2");
    Edit(w->edits[deInom2], "1.5");
    Edit(w->edits[deTPause], "0.2");
    Edit(w->edits[deTMax], "1");
    // Points typed one by one: below and above the slope twice, below Iдиф >, above Iдиф >>.
    for (const auto& [ibias, idiff] : {std::pair{"2", "0.4"},
                                       {"2", "1.1"},
                                       {"5", "1.5"},
                                       {"5", "3"},
                                       {"0.5", "0.2"},
                                       {"8", "7"}}) {
        Edit(w->edits[deIbiasTest], ibias);
        Edit(w->edits[deIdiffTest], idiff);
        w->btAdd->click();
    }
    ASSERT_EQ(o.PointsGH.size(), 6u);
    EXPECT_EQ(w->sgPointsTest->item(5, 4)->text().toStdString(), "15.000");  // I1 = 2 x 7.5

    // The relay under test: the same characteristic and stages, its arms on Ia and Ib with the
    // same base currents, its trip contact on binary input 1.
    testset::DifferentialRelay relay(emulator);
    relay.BaseCurrent = {2, 1.5};
    relay.Characteristic = {{0, 0.2}, {1, 0.2}, {3, 1.2}, {11, 5.2}};
    relay.TdiffMin = 0.04;
    relay.TdiffMax = 0.02;
    w->btStart->click();
    EXPECT_FALSE(form->menuBar()->isEnabled());  // the main window waits for the run
    EXPECT_FALSE(form->close());
    ASSERT_TRUE(loop.AdvanceUntil([&] { return !w->Run->Running; }, 60000, 5));
    EXPECT_TRUE(form->menuBar()->isEnabled());
    EXPECT_TRUE(messages.Texts().empty());

    const double expected[6] = {-1, 0.04, -1, 0.04, -1, 0.02};
    for (size_t k = 0; k < 6; ++k) {
        const TPointTestDiff& p = o.PointsGH[k];
        EXPECT_EQ(p.Result, ptPass) << p.IBias << ", " << p.IDiff;
        EXPECT_EQ(p.TUst, expected[k]) << p.IBias << ", " << p.IDiff;
        if (expected[k] < 0)
            EXPECT_EQ(p.TimeTrip, 0) << p.IBias << ", " << p.IDiff;
        else
            EXPECT_NEAR(p.TimeTrip, expected[k], 0.004) << p.IBias << ", " << p.IDiff;
    }
    // A relay whose biased stage is too slow fails the points above the slope.
    relay.TdiffMin = 0.08;
    loop.Advance(300);
    w->btStart->click();
    ASSERT_TRUE(loop.AdvanceUntil([&] { return !w->Run->Running; }, 60000, 5));
    EXPECT_EQ(o.PointsGH[1].Result, ptFail);
    EXPECT_EQ(o.PointsGH[3].Result, ptFail);
    EXPECT_EQ(o.PointsGH[0].Result, ptPass);
    relay.TdiffMin = 0.04;
    loop.Advance(300);
    w->btStart->click();
    ASSERT_TRUE(loop.AdvanceUntil([&] { return !w->Run->Running; }, 60000, 5));
    for (const TPointTestDiff& p : o.PointsGH) EXPECT_EQ(p.Result, ptPass);

    w->sgPointsTest->setCurrentCell(3, 0);
    w->RepaintPreview();
    EXPECT_EQ(w->BiasPreview->Series[dsPoints]->Points.size(), 6u);
    GrabToPng(*w->pboxPreviewH, "duzu_differential_characteristic_graph.png");
    GrabToPng(*form, "duzu_differential_test_page.png");

    // The protocol: the configuration page and the results page, printed.
    ASSERT_NO_FATAL_FAILURE(AddConfigAndTestPages(w, 12, 20, "duzu_differential_protocol.pdf"));

    // Save As, close, and the module command opens the same object again, byte for byte.
    SaveObjectAs(w, "transformer", "transformer.dif", "Дифференциальные реле");
    const Bytes saved = *ReadWholeFile(dir.File("transformer.dif"));
    ASSERT_NO_FATAL_FAILURE(CloseAndReopen(form->miDiffRele, 10, "transformer.dif"));
    TFormDiffRele* again = Window();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Object->FileBytes(), saved);
    EXPECT_EQ(again->Object->PointsGH.size(), 6u);
    EXPECT_EQ(again->Object->Windings[1].IBase, 1.5);
    EXPECT_EQ(again->Object->LibGH[0].Name, "ДЗТ Т-1");
    EXPECT_EQ(again->edTypRele->text().toStdString(), "ДЗТ-21");
    messages.Answer(mrNo);
    ASSERT_TRUE(form->Module(mkDiffRele)->CloseModule());
}

TEST_F(DiffReleProgram, RioFileOpensThroughTheObjectMenu) {
    WriteFileAtomic(dir.File("t1.rio"),
                    ToCp1251("BEGIN DEVICE\nSUBSTATION \"ПС Южная\"\nEND DEVICE\n"
                             "BEGIN DIFFERENTIAL\nITOL 5, 0.1\nBEGIN BIAS\nDEFBIAS 2\n"
                             "BIASDIVISOR 2\nEND BIAS\nBEGIN TRIPCHAR\nSTART 0, 0.3\n"
                             "LINE 2, 0.3\nSTOP 6, 2.3\nEND TRIPCHAR\nEND DIFFERENTIAL\n"));
    ASSERT_NO_FATAL_FAILURE(OpenObjectFile(form->miDiffRele, dir.File("t1.rio")));
    TFormDiffRele* w = Window();
    ASSERT_NE(w, nullptr);
    TObjDifferential& o = *w->Object;
    EXPECT_EQ(o.FileName, dir.File("t1.rio"));
    EXPECT_EQ(o.Config.NameStation, "ПС Южная");
    EXPECT_EQ(o.Tolerance.TolIDiffR, 5);
    EXPECT_EQ(o.Bias.TypBias, bfAbsSum);
    EXPECT_EQ(w->edits[deDivisor]->text().toStdString(), "2.0");
    ASSERT_EQ(o.LibGH.size(), 1u);
    EXPECT_EQ(o.LibGH[0].Points.size(), 3u);
    // Save of the imported object asks for a name of its own.
    SaveImportedAndClose(w, "t1.dif");
}
