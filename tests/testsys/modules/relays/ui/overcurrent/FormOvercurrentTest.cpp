// The overcurrent window: opening (new, missing, RIO), its pages and captions, the edits and
// choices with what they refresh, the point grid with its column menu and point buttons, the
// preview's mouse, the characteristic library opened from the window, the close question, a run
// against the emulated test set with an emulated overcurrent relay, and pictures of the pages,
// the characteristic graph and the protocol.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include "graphlib/config/ConfigGraph.h"
#include "platform/CodePage.h"
#include "platform/FileIO.h"
#include "tests/emulators/testset/OvercurrentRelay.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/WidgetGrab.h"
#include "tests/testsys/modules/relays/overcurrent/OvercurrentFixtures.h"
#include "tests/testsys/modules/relays/ui/RelayWindowFixture.h"
#include "tests/testsys/modules/relays/ui/characteristic/ModalScript.h"
#include "tests/testsys/shell/link/LinkFixture.h"
#include "testsys/modules/relays/FormReportConfigOC.h"
#include "testsys/modules/relays/FormReportTestOC.h"
#include "testsys/modules/relays/OvercurrentGraphs.h"
#include "testsys/modules/relays/ui/FormCharacteristicLibrary.h"
#include "testsys/modules/relays/ui/FormComplexCharacteristic.h"
#include "testsys/modules/relays/ui/FormConfigOC.h"
#include "testsys/modules/relays/ui/FormMultiPIT.h"
#include "testsys/modules/relays/ui/FormOvercurrent.h"
#include "testsys/modules/relays/ui/FormPI.h"
#include "testsys/shell/report/ui/ReportOutput.h"
#include "testsys/shell/service/ServiceCommands.h"
#include "testsys/testwin/ui/GraphPreviewWidget.h"

namespace {

using testset::OcCurve;

// Fixture for the tests below. Each test opens the window through Open or OpenWithCharacteristic,
// works on its widgets and on the object behind it, and queues the answers to questions before the
// action that asks them. An object field written directly is not seen by the widgets until the
// matching Fill or Build method is called.
class FormOvercurrentTest : public RelayWindowFixture {
protected:
    // The window is closed here, before the base fixture is torn down. The check on
    // FormOvercurrent lets a test end with no window open.
    void TearDown() override {
        if (FormOvercurrent) {
            // A run still going, for example after a failed ASSERT, is stopped first so that the
            // window is not closed in the middle of it.
            if (FormOvercurrent->Run && FormOvercurrent->Run->Running)
                FormOvercurrent->Run->StopTest(false);
            // With auto-save off and No as the default answer, closing an edited object neither
            // writes a file nor waits for a reply that the test did not queue.
            Settings.AutoSave = false;
            messages.SetDefaultAnswer(mrNo);
            FormOvercurrent->close();
        }
        RelayWindowFixture::TearDown();
    }
    // Opens the window, or returns the one already open. The fixed size keeps the pictures and the
    // pixel positions on the preview independent of the desktop.
    TFormOvercurrent* Open(const std::string& file = {}) {
        TFormOvercurrent* w = OpenOvercurrentModule(file);
        w->resize(1280, 800);
        return w;
    }
    /// A window whose object has the inverse and definite-time characteristic for
    /// phase-to-phase faults and a nominal current of 1 A.
    TFormOvercurrent* OpenWithCharacteristic() {
        // The object is filled behind the window's back, so the order matters: the characteristic
        // enters the library and the phase-to-phase group, SelectActiveCharacteristic makes it
        // active for the initial fault type "A - B - C", and only then are the fields and the
        // graphs refreshed from the object.
        TFormOvercurrent* w = Open();
        TObjOvercurrent& o = *w->Object;
        o.HitLL = AddToLibrary(o, InverseAndDefinite());
        o.SelectActiveCharacteristic();
        w->FillSettings();
        w->BuildCharacteristicGraphs(false);
        return w;
    }
};

}  // namespace

TEST_F(FormOvercurrentTest, OpensANewObjectWithItsPages) {
    // A name with no file behind it gives a new object. The name is not kept: the caption has
    // empty brackets, and FileName is checked to be empty at the end.
    TFormOvercurrent* w = Open(dir.File("missing.ovc"));
    ASSERT_EQ(FormOvercurrent, w);
    EXPECT_EQ(Open(), w);  // a second opening focuses the open window
    EXPECT_EQ(caption, "DUZU - Токовая защита []");
    EXPECT_EQ(w->windowTitle().toStdString(), "Токовая защита");
    QTabWidget* pages = w->pageMain;
    EXPECT_FALSE(pages->isTabVisible(pages->indexOf(w->pageGeneral)));
    // The following tabs are checked relative to the configuration page, so the hidden general
    // page does not matter to the numbers.
    const int config = pages->indexOf(w->pageConfig);
    EXPECT_EQ(pages->tabText(config + 1).toStdString(), "Параметры защиты");
    EXPECT_EQ(pages->tabText(config + 2).toStdString(), "Характеристики реле");
    EXPECT_EQ(pages->tabText(config + 3).toStdString(), "Проверка");
    EXPECT_EQ(pages->indexOf(w->pageVectorsAC), config + 4);
    EXPECT_FALSE(w->gbI->isEnabled());  // the fault regime is shown, not edited
    EXPECT_FALSE(w->btStartVD->isVisibleTo(w));
    EXPECT_EQ(w->cbNumContact->count(), 8);
    EXPECT_EQ(w->btLibHIT->text().toStdString(), "Библиотека характеристик...");
    EXPECT_EQ(w->btAddMas->text().toStdString(), "Массив...");
    {
        // The blinking "Стоп" leaves the Start button as wide as "Старт": nothing beside it
        // jumps (the MRZS window's time panel stands right of it).
        const auto laidOut = [&] {
            // The larger of the size hint and the minimum width is what counts: the hint follows
            // the caption, so a short or empty caption would narrow the button if the minimum did
            // not hold it.
            return w->btStart->sizeHint().expandedTo(w->btStart->minimumSize()).width();
        };
        const int wide = laidOut();
        for (const char* caption : {"", "Стоп", "Старт"}) {
            w->ShowStartCaption(false, caption, true);
            EXPECT_EQ(laidOut(), wide) << caption;
        }
    }
    EXPECT_EQ(w->cbTypKZ->itemText(7).toStdString(), "Обратная");
    EXPECT_EQ(Text(w->edTolTA), "0.1000");
    // The phase and the line voltage are one value shown twice: 100 / √3 = 57.735, rounded to
    // 57.74 beside 100.00.
    EXPECT_EQ(Text(w->edUf), "57.74");
    EXPECT_EQ(Text(w->edUl), "100.00");
    EXPECT_EQ(Text(w->edITest), "0.000");
    EXPECT_EQ(Text(w->edIPreFault), "1.000");
    EXPECT_EQ(Text(w->edTMax), "200.00");
    EXPECT_FALSE(w->edUf->isEnabled());  // not directional
    EXPECT_EQ(w->lbIT->text().toStdString(), "I, о.е");
    EXPECT_EQ(w->sgIT->columnCount(), 8);
    EXPECT_EQ(Heading(w->sgIT, 4), "Tс.уст, с");
    EXPECT_EQ(w->sgIT->rowCount(), 1);  // no points: one empty row
    // The open window receives the binary input events. CloseQuestionAndSave checks that closing
    // it removes the handler again.
    EXPECT_TRUE(static_cast<bool>(DataModuleCom->OnBinaryInputEvents));
    EXPECT_EQ(DataModuleCom->OnRegimeStart, nullptr);
    ASSERT_NE(w->Preview, nullptr);
    EXPECT_EQ(w->Preview->Series.size(), 6u);
    EXPECT_TRUE(w->Object->FileName.empty());
}

TEST_F(FormOvercurrentTest, OpensARioFile) {
    // The smallest useful import: a directional device with one phase-to-earth group (LN) and one
    // predefined inverse unit. It must yield exactly one library entry.
    WriteFileAtomic(
        dir.File("relay.rio"),
        ToCp1251("BEGIN OVERCURRENT\nDIRECTIONAL YES\nBEGIN GROUP\nNAME LN\nBEGIN UNIT\n"
                 "PREDEFCHAR INVERSE\nEND UNIT\nEND GROUP\nEND OVERCURRENT\n"));
    TFormOvercurrent* w = Open(dir.File("relay.rio"));
    EXPECT_EQ(caption, "DUZU - Токовая защита [" + dir.File("relay.rio") + "]");
    EXPECT_TRUE(w->cbDirectional->isChecked());
    EXPECT_TRUE(w->edUf->isEnabled());
    ASSERT_EQ(w->Object->Library.size(), 1u);
    // The shown characteristic is a pointer into the library, so it is compared by address. Its
    // title comes from the predefined name in the file.
    EXPECT_EQ(w->Object->ShownHIT, w->Object->Library[0].get());
    EXPECT_EQ(w->PreviewKZ->Title, "INVERSE");
    // Closing with auto-save still asks for an imported object, naming its .OVC.
    Settings.AutoSave = true;
    // The answer is queued before close(), because the question is asked and answered inside that
    // call.
    messages.Answer(mrNo);
    EXPECT_TRUE(w->close());
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"Сохранить изменения в объекте: relay.OVC?"});
    EXPECT_TRUE(NameObj[5].empty());  // a RIO file is no object file to come back to
    Settings.AutoSave = false;
}

TEST_F(FormOvercurrentTest, ParameterEditsAndDirection) {
    TFormOvercurrent* w = Open();
    TObjOvercurrent& o = *w->Object;
    // click() acts like the user and emits clicked; setChecked would emit only toggled.
    w->cbDirectional->click();
    EXPECT_TRUE(o.Directional);
    EXPECT_TRUE(w->edUl->isEnabled());
    Type(w->edUf, "80");
    // A lower maximum phase voltage on the configuration page pulls the voltage down.
    Type(w->edRange[reUmax], "70");
    EXPECT_EQ(o.PhaseVoltage, 70);
    EXPECT_EQ(Text(w->edUf), "70.00");
    // 400 is over the 70 V limit set just above, so the field falls back to 70, and the line
    // voltage follows: 70 × √3 = 121.24.
    Type(w->edUf, "400");
    EXPECT_EQ(Text(w->edUf), "70.00");
    EXPECT_EQ(Text(w->edUl), "121.24");
    // Two values have been cut down to the limit by now, 80 by the lowered maximum and 400 by
    // typing, yet there is only one message in all.
    EXPECT_EQ(messages.Count(), 1u);
    EXPECT_EQ(o.FaultRegime.Ua.Value, 70);  // the regime follows
    // Editing the line voltage works backwards: 103.92 / √3 = 59.998, shown as 60.00. The exact
    // comparison with 60 below shows that the regime gets the rounded voltage, not 59.998.
    Type(w->edUl, "103.92");
    EXPECT_EQ(Text(w->edUf), "60.00");
    EXPECT_EQ(o.FaultRegime.Ub.Value, 60);
    // A negative tolerance is replaced by zero.
    Type(w->edTolIA, "-0.5");
    EXPECT_EQ(Text(w->edTolIA), "0.00");
    Choose(w->cbDirectTA, 1);
    EXPECT_EQ(o.CTDirection, 1);
    w->cbTol->click();
    EXPECT_TRUE(o.Tolerance.ShowBand);
    Choose(w->cbNumContact, 4);
    EXPECT_EQ(o.ContactNumber, 4);
}

TEST_F(FormOvercurrentTest, FaultTypeChangeResetsTheTestAndKeepsAFittingTMax) {
    TFormOvercurrent* w = OpenWithCharacteristic();
    TObjOvercurrent& o = *w->Object;
    // Both groups share one characteristic, so the change from a phase-to-phase to a
    // phase-to-earth fault still finds an active one, with the same stage times.
    o.HitLN = o.HitLL;
    Choose(w->cbTypKZ, 1);  // "A - B"
    Type(w->edTMax, "50");
    Type(w->edITest, "3");
    // A point with a verdict is planted directly in the object to show that a new fault type
    // clears old results.
    TPointITRange p;
    p.Current = 3;
    p.TimeMeasured = 0.7;
    p.Result = ocPass;
    o.Points.push_back(p);
    Choose(w->cbTypKZ, 1);  // the same item again changes nothing
    EXPECT_EQ(o.MaxTime, 50);
    EXPECT_EQ(o.TestCurrent, 3);
    Choose(w->cbTypKZ, 4);  // "A - N"
    // Another fault type makes the earlier test meaningless: the test current returns to zero, the
    // verdict is dropped, and the active characteristic is taken from the group of the new type.
    EXPECT_EQ(o.TestCurrent, 0);
    EXPECT_EQ(Text(w->edITest), "0.000");
    EXPECT_EQ(o.Points[0].Result, ocNotTested);
    EXPECT_EQ(o.ActiveHIT, o.HitLN);
    // The user's T max stays while it exceeds the longest stage time of the new type's
    // characteristic; below it, it becomes 200 s, or that time + 0.1 s when it is longer.
    EXPECT_EQ(o.MaxTime, 50);
    EXPECT_EQ(Text(w->edTMax), "50.00");
    // The two times stand on either side of 200 s. With 60 s, the old T max of 50 is too short and
    // becomes 200. With 300 s, 200 is too short as well, so it becomes 300 + 0.1 = 300.1.
    o.HitI2 = AddToLibrary(o, Definite(1, 60, "I2"));
    o.HitI0 = AddToLibrary(o, Definite(1, 300, "I0"));
    Choose(w->cbTypKZ, 7);  // "Обратная"
    EXPECT_EQ(o.MaxTime, 200);
    EXPECT_EQ(Text(w->edTMax), "200.00");
    Choose(w->cbTypKZ, 8);  // "Нулевая"
    EXPECT_NEAR(o.MaxTime, 300.1, 1e-9);
    EXPECT_EQ(Text(w->edTMax), "300.10");
    // Going back to a shorter characteristic does not lower T max, since 300.1 still exceeds its
    // longest stage time.
    Choose(w->cbTypKZ, 4);
    EXPECT_NEAR(o.MaxTime, 300.1, 1e-9);
    // The maximum time must exceed the longest stage time.
    o.ClearLibrary();
    // The fault type is still "A - N", so the new characteristic has to go to the LN group to
    // become active. Its stage time of 2.5 s gives a lower limit of 2.5 + 0.1 = 2.60 for the value
    // typed next.
    o.HitLN = AddToLibrary(o, Definite(1, 2.5));
    o.SelectActiveCharacteristic();
    messages.Clear();
    Type(w->edTMax, "1");
    EXPECT_EQ(Text(w->edTMax), "2.60");
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"Значение не может быть меньше, чем 2.60"});
}

TEST_F(FormOvercurrentTest, PointGridAndItsButtons) {
    TFormOvercurrent* w = OpenWithCharacteristic();
    TObjOvercurrent& o = *w->Object;
    // The maximum is written straight into the configuration. It is the limit that the refused
    // edit to 30 A runs into further down.
    o.Config.RangeAC.IRange.Max = 20;
    // Add with no test current adds nothing.
    w->btAdd->click();
    EXPECT_TRUE(o.Points.empty());
    Type(w->edITest, "3");
    w->btAdd->click();
    ASSERT_EQ(o.Points.size(), 1u);
    EXPECT_EQ(Cell(w->sgIT, 0, 3), "3.000");
    // The nominal time follows the IEC normal inverse formula with a time multiplier of 0.1: 0.14
    // × 0.1 / (3^0.02 − 1) = 0.014 / 0.02222 = 0.6302 s at three times the pickup current.
    EXPECT_EQ(Cell(w->sgIT, 0, 4), "0.6302");

    // An array: 1, 1.1 and 1.2 A; start above end is refused.
    w->ArrayDialog = [](double& start, double& end, double& step) {
        // The replaced dialog function fills in the values and returns mrOk, so no modal window
        // opens. The end of 1.25 does not fall on a step: 1.2 is the last value added, because 1.3
        // would pass the end.
        start = 1;
        end = 1.25;
        step = 0.1;
        return mrOk;
    };
    w->btAddMas->click();
    EXPECT_EQ(o.Points.size(), 4u);
    // The points are kept in ascending order of current. The three new ones go before the 3 A
    // point, which moves from row 0 to row 3.
    EXPECT_EQ(Cell(w->sgIT, 1, 3), "1.100");
    w->ArrayDialog = [](double& start, double& end, double&) {
        start = 5;
        end = 2;
        return mrOk;
    };
    w->btAddMas->click();
    // This is the only message so far, so the earlier Add with no test current was ignored without
    // a word.
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Не правильно заданы данные!"});
    EXPECT_EQ(o.Points.size(), 4u);

    // Editing a tested point: its time and its verdict go.
    o.Points[3].TimeMeasured = 0.63;
    o.Points[3].Result = ocPass;
    // The edit button works on the current row, here the 3 A point.
    w->sgIT->setCurrentCell(3, 0);
    w->PointDialog = [](double& i) {
        i = 30;
        return mrOk;
    };
    messages.Clear();
    w->btEdit->click();
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"Значение тока не может быть больше, чем 20.00 A"});
    // A refused value leaves the point as it was, so the 0.63 s and the verdict planted above are
    // still there for the next edit to clear.
    EXPECT_EQ(o.Points[3].Current, 3);
    w->PointDialog = [](double& i) {
        i = 4;
        return mrOk;
    };
    w->btEdit->click();
    // 4 A is still the largest current, so the point keeps index 3 after the edit.
    EXPECT_EQ(o.Points[3].Current, 4);
    EXPECT_EQ(o.Points[3].TimeMeasured, 0);
    EXPECT_EQ(o.Points[3].Result, ocNotTested);

    // A point beyond the maximum current stays, greyed, when the maximum falls below it.
    o.Config.RangeAC.IRange.Max = 3;
    // The maximum was changed in the object only, so the grid has to be refilled before the 4 A
    // point, now over 3 A, turns grey.
    w->FillPointsGrid();
    EXPECT_EQ(o.Points.size(), 4u);
    EXPECT_EQ(w->sgIT->item(3, 3)->foreground().color(), QColor(150, 150, 150));
    o.Config.RangeAC.IRange.Max = 20;

    // Hiding the amperes leaves seven columns; the nominal time moves to column 3.
    w->pmVisibleColTablePopup();
    QAction* amperes = w->miI[ocgAmperes];
    EXPECT_TRUE(amperes->isChecked());
    // setChecked does not emit triggered as a user's choice from the menu would, so the handler is
    // called by hand on the next line.
    amperes->setChecked(false);
    w->miIClick(amperes);
    EXPECT_EQ(w->sgIT->columnCount(), 7);
    // GetGridColumn turns a fixed column code into its present place in the grid. Code that reads
    // cells must go through it once a column can be hidden: the nominal time was in column 4 and
    // is now in column 3.
    EXPECT_EQ(w->GetGridColumn(ocgTimeNom), 3);
    EXPECT_EQ(Heading(w->sgIT, 3), "Tс.уст, с");
    // The choice is stored with the object's colours, not only in the grid.
    EXPECT_FALSE(o.Colors.ColumnVisible(ocgAmperes));

    w->sgIT->setCurrentCell(0, 0);
    w->btDelete->click();
    EXPECT_EQ(o.Points.size(), 3u);
    // Deleting everything asks first, and No must leave all three points. After Yes the grid keeps
    // one empty row, as for a new object.
    messages.Answer(mrNo);
    w->btDeleteAll->click();
    EXPECT_EQ(o.Points.size(), 3u);
    messages.Answer(mrYes);
    w->btDeleteAll->click();
    EXPECT_TRUE(o.Points.empty());
    EXPECT_EQ(w->sgIT->rowCount(), 1);
}

TEST_F(FormOvercurrentTest, SelectingARowAndClickingThePreviewSetTheTestCurrent) {
    TFormOvercurrent* w = OpenWithCharacteristic();
    TObjOvercurrent& o = *w->Object;
    // The points are pushed into the object directly, so FillPointsGrid must run before a row can
    // be selected.
    for (double i : {2.0, 4.0}) {
        TPointITRange p;
        p.Current = i;
        o.Points.push_back(p);
    }
    w->FillPointsGrid();
    w->sgIT->setCurrentCell(1, 0);
    // Selecting a row carries its current to the object, the field, the preview mark and the fault
    // regime. With the nominal current of 1 A, relative units and amperes are the same number
    // here.
    EXPECT_EQ(o.TestCurrent, 4);
    EXPECT_EQ(Text(w->edITest), "4.000");
    EXPECT_TRUE(w->Preview->ShowMark);
    EXPECT_TRUE(w->Preview->ShowTestPoint);
    EXPECT_EQ(o.FaultRegime.Ia.Value, 4);

    // A click where the curve passes 3 (relative units: amperes through the first stage).
    w->show();
    // The pixel position is asked for only after the window is shown on the test page and
    // repainted, so that it belongs to the plot as laid out.
    w->pageMain->setCurrentWidget(w->pageTest);
    w->RepaintPreview();
    const int x = w->Preview->ValueToPixelX(3);
    w->PreviewMouseDown(TMouseButton::Left, 0, x, 50);
    // The position is a whole pixel, so converting it back gives a value near 3, not exactly 3.
    // The mark must still agree with the current actually stored.
    EXPECT_NEAR(o.TestCurrent, 3, 0.05);
    EXPECT_NEAR(w->Preview->TestPointX, o.TestCurrent, 1e-9);
}

TEST_F(FormOvercurrentTest, LibraryOpenedFromTheWindowAssignsTheShownGroup) {
    TFormOvercurrent* w = Open();
    TObjOvercurrent& o = *w->Object;
    AddToLibrary(o, Definite(1, 1, "МТЗ-1"));
    AddToLibrary(o, InverseAndDefinite("МТЗ-2"));
    // The chosen group decides which assignment the library button changes, so it is set before
    // the dialog opens.
    w->rbLL->click();
    EXPECT_EQ(o.ShownGroup, ocGroupLL);
    o.MaxTime = 50;
    // The replacement runs the real library dialog. The script is handed to OnModal beforehand
    // because a modal dialog does not return until it is closed; the nested editor is prepared the
    // same way before btEdit is clicked.
    w->LibraryDialog = [w](THITLibrary& lib, int& index, int axis, TColor color, double tLimit) {
        OnModal<TFormLibIT>([](TFormLibIT* d) {
            // Row 2 of the list is the second library entry, Library[1], as the assignment checked
            // below confirms.
            d->sgLib->setCurrentCell(2, 1);
            // Editing the chosen one opens the composite editor on a copy.
            OnModal<TFormComplexHIT>([](TFormComplexHIT* e) {
                EXPECT_EQ(e->edName->text().toStdString(), "МТЗ-2");
                EXPECT_EQ(e->sgHIT->rowCount(), 2);
                GrabToPng(*e, "overcurrent_composite_editor.png");
                // Rejecting the editor drops its copy, and the library dialog can then be accepted
                // with the entry unchanged.
                e->reject();
            });
            d->btEdit->click();
            GrabToPng(*d, "overcurrent_library_dialog.png");
            d->accept();
        });
        return ExecuteHITLibraryDialog(lib, index, axis, color, tLimit, w);
    };
    w->btLibHIT->click();
    EXPECT_EQ(o.HitLL, o.Library[1].get());
    EXPECT_EQ(o.ShownHIT, o.HitLL);
    EXPECT_EQ(o.ActiveHIT, o.HitLL);  // fault type "A - B - C"
    EXPECT_EQ(o.MaxTime, 50);         // still above the longest stage time
    EXPECT_EQ(w->PreviewKZ->Title, "МТЗ-2");
    EXPECT_EQ(w->Preview->Title, "МТЗ-2");

    // A dialog that deleted the assigned characteristic drops the assignment.
    w->LibraryDialog = [](THITLibrary& lib, int& index, int, TColor, double) {
        // HitLL points at the library entry erased here. The assignment must therefore be cleared
        // even though the dialog returns mrCancel; otherwise the window would go on using a
        // characteristic that is gone.
        lib.erase(lib.begin() + 1);
        index = -1;
        return mrCancel;
    };
    w->btLibHIT->click();
    EXPECT_EQ(o.HitLL, nullptr);
    EXPECT_EQ(o.ActiveHIT, nullptr);
    EXPECT_TRUE(w->Preview->Title.empty());
}

TEST_F(FormOvercurrentTest, UnitsAndScale) {
    TFormOvercurrent* w = OpenWithCharacteristic();
    TObjOvercurrent& o = *w->Object;
    Type(w->edITest, "3");
    Choose(w->cbUnit, 1);
    EXPECT_EQ(o.Units, 1);
    EXPECT_EQ(w->lbIT->text().toStdString(), "I, А");
    EXPECT_EQ(w->lbucI->text().toStdString(), "А");
    // The typed 3 was in relative units, so the change to amperes clears it instead of keeping a
    // number with another meaning.
    EXPECT_EQ(o.TestCurrent, 0);
    Choose(w->cbTypScale, 3);
    // One scale choice sets the axes of both previews, on the test page and on the characteristic
    // page.
    EXPECT_EQ(w->Preview->AxisKind, 3);
    EXPECT_EQ(w->PreviewKZ->AxisKind, 3);
}

TEST_F(FormOvercurrentTest, CloseQuestionAndSave) {
    TFormOvercurrent* w = Open();
    // The question comes even for a new object that was not edited. Cancel refuses the close and
    // leaves the window usable for the second attempt.
    messages.Answer(mrCancel);
    EXPECT_FALSE(w->close());
    EXPECT_EQ(refused, 1);
    // The name is given without an extension; the file is expected with the default one, as
    // new.ovc.
    answerName = dir.File("new");
    messages.Answer(mrYes);
    EXPECT_TRUE(w->close());
    EXPECT_EQ(request.DefaultExt, "ovc");
    EXPECT_EQ(request.Filter, "Токовая защита (*.ovc)|*.ovc");
    EXPECT_TRUE(FileExists(dir.File("new.ovc")));
    EXPECT_EQ(NameObj[5], dir.File("new.ovc"));
    EXPECT_EQ(caption, "DUZU");
    // No handler may remain, or a later binary input event would reach a window that is closed.
    EXPECT_EQ(DataModuleCom->OnBinaryInputEvents, nullptr);
}

TEST_F(FormOvercurrentTest, WhatTheMainWindowReaches) {
    WriteFileAtomic(dir.File("relay.rio"),
                    ToCp1251("BEGIN OVERCURRENT\nBEGIN GROUP\nNAME LL\nBEGIN UNIT\n"
                             "PREDEFCHAR INVERSE\nEND UNIT\nEND GROUP\nEND OVERCURRENT\n"));
    // This file stands where the imported object would be saved by default. Its text lets the test
    // see whether it was overwritten.
    WriteFileAtomic(dir.File("relay.ovc"), std::string("an older object"));
    TFormOvercurrent* w = Open(dir.File("relay.rio"));
    // From here the window is used through its TModuleWindow interface, as the main window sees
    // it.
    TModuleWindow& m = *w;
    EXPECT_EQ(m.ModuleWidget(), w);
    EXPECT_EQ(m.ModuleConfig(), &w->Object->Config);
    EXPECT_EQ(m.ObjectFiles().OpenFilter, "Токовая защита (*.ovc)|*.ovc|Формат RIO (*.rio)|*.rio");
    // A RIO name is turned into an .ovc name, so saving does not write over the imported file.
    EXPECT_EQ(m.WrittenFileName(dir.File("a.rio")), dir.File("a.ovc"));

    // The protocol: the configuration page, the test page, nothing on the other pages.
    w->pageMain->setCurrentWidget(w->pageParam);
    EXPECT_EQ(m.ReportPageCode(), 0);
    w->pageMain->setCurrentWidget(w->pageConfig);
    EXPECT_EQ(m.ReportPageCode(), 13);
    TReportPages pages;
    // AddReport adds the report of the page now shown and keeps those already in the list, so the
    // order of the pages opened here is the order checked below.
    m.AddReport(nullptr, pages);
    w->pageMain->setCurrentWidget(w->pageTest);
    EXPECT_EQ(m.ReportPageCode(), 14);
    m.AddReport(nullptr, pages);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_NE(dynamic_cast<TFormReportConfigOC*>(pages[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<TFormReportTestOC*>(pages[1].get()), nullptr);

    // Save of an imported object asks for a name; the .ovc beside it is kept unless the user
    // agrees to replace it.
    answerName = dir.File("relay.ovc");
    messages.Answer(mrNo);
    // Declining the replacement must change nothing: the save reports failure, the older file
    // keeps its bytes, and the object keeps its RIO name.
    EXPECT_FALSE(m.SaveObject());
    EXPECT_EQ(request.InitialName, dir.File("relay.ovc"));
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"Файл с таким именем уже существует. Переписать?"});
    const std::string older = "an older object";
    EXPECT_EQ(*ReadWholeFile(dir.File("relay.ovc")), Bytes(older.begin(), older.end()));
    EXPECT_EQ(w->Object->FileName, dir.File("relay.rio"));
    answerName = dir.File("mine");
    EXPECT_TRUE(m.SaveObject());
    EXPECT_EQ(w->Object->FileName, dir.File("mine.ovc"));
    EXPECT_EQ(caption, "DUZU - Токовая защита [" + dir.File("mine.ovc") + "]");
    // A fresh object reads the file back, which shows that the imported characteristic was really
    // written and not just kept in memory.
    TObjOvercurrent back;
    back.FileName = dir.File("mine.ovc");
    ASSERT_TRUE(back.LoadFromFile());
    EXPECT_EQ(back.Library.size(), 1u);
}

TEST_F(FormOvercurrentTest, DisplayConfigurationDialog) {
    // The dialog edits local copies, so the settings shared by the fixture stay as they were.
    TSettings settings = Settings;
    TColorsOC colors = TColorsOC::Defaults();
    OnModal<TFormConfigOC>([](TFormConfigOC* d) {
        EXPECT_TRUE(d->btSelectPoint->isEnabled());
        // In the report colours, the buttons for the selected and the active point are disabled,
        // and the panel goes on showing the ordinary selected-point colour.
        d->findChild<QRadioButton*>("rbColorReport")->click();
        EXPECT_FALSE(d->btSelectPoint->isEnabled());
        EXPECT_FALSE(d->btActivePoint->isEnabled());
        EXPECT_EQ(d->pnHIT->Color(), d->Colors.Item(occReportCurve));
        EXPECT_EQ(d->pnSelectPoint->Color(), d->Colors.Item(occSelectedPoint));
        // The colour picker is replaced so that no system dialog opens. The colour goes to the
        // report curve alone, as the screen curve checked after the dialog shows.
        d->PickColor = [](TColor) { return std::optional<TColor>(0x0000AA); };
        d->btHIT->click();
        d->cbVisibleTestPoint->click();
        GrabToPng(*d, "overcurrent_display_dialog.png");
        // White text on a white background would be invisible. On accept the text colour is
        // replaced by the contrast colour, a dark grey of 64, 64, 64.
        d->Config.BackgroundColor = clWhite;
        d->Config.TextColor = clWhite;
        d->accept();
    });
    EXPECT_EQ(ExecuteConfigOC(settings, colors), mrOk);
    EXPECT_EQ(colors.Item(occReportCurve), 0x0000AA);
    EXPECT_EQ(colors.Item(occCurve), 0x0000FF00);
    EXPECT_FALSE(colors.ShowPointTimes());
    EXPECT_EQ(settings.StoredConfigGraph.ContrastColor, RGB(64, 64, 64));
    EXPECT_EQ(settings.StoredConfigGraph.TextColor, RGB(64, 64, 64));
}

// ---- a run against the emulated overcurrent relay ----

TEST_F(FormOvercurrentTest, RunFromTheWindowWithPicturesAndProtocol) {
    TFormOvercurrent* w = OpenWithCharacteristic();
    TObjOvercurrent& o = *w->Object;
    testset::OvercurrentRelay relay(emulator);
    // The emulated relay gets the stages of the window's characteristic, so the measured times can
    // be compared with the nominal ones.
    relay.Stages = {{OcCurve::IecNormalInverse, 1, 0.1}, {OcCurve::DefiniteTime, 5, 0.1}};
    o.Config.NameStation = "ПС 110 кВ Северная";
    o.Config.NameDevice = "МТЗ ввода 10 кВ";
    o.Config.NameControl = "Иванов И.И.";
    w->cbTol->click();
    Type(w->edTMax, "3");
    Type(w->edTPause, "0.2");
    // The currents cover the different outcomes. 0.8 A is below pickup and does not trip within T
    // max of 3 s. By the inverse curve, 2, 3 and 4 A trip after about 1.00, 0.63 and 0.50 s. At 8
    // A the definite stage from 5 A acts first, after 0.1 s.
    for (double i : {0.8, 2.0, 3.0, 4.0, 8.0}) {
        TPointITRange p;
        p.Current = i;
        o.Points.push_back(p);
    }
    w->FillPointsGrid();
    w->BuildCharacteristicGraphs(false);
    w->show();
    w->pageMain->setCurrentWidget(w->pageTest);

    w->btStart->click();
    // During a run the main window and the parameters are locked, so the settings cannot change
    // between points.
    EXPECT_FALSE(mainEnabled);
    EXPECT_FALSE(w->gbParam->isEnabled());
    // The page stays during a run.
    QTest::mouseClick(w->pageMain->tabBar(), Qt::LeftButton, {},
                      w->pageMain->tabBar()->tabRect(w->pageMain->indexOf(w->pageConfig)).center());
    EXPECT_EQ(w->pageMain->currentWidget(), w->pageTest);
    // The line of the selected current shows that a point is under test, which is the state wanted
    // for the picture.
    ASSERT_TRUE(
        loop.AdvanceUntil([&] { return w->Preview->Series[ocsSelectedLine]->Visible; }, 2000));
    GrabToPng(*w, "overcurrent_window_running.png");
    ASSERT_TRUE(loop.AdvanceUntil([&] { return !w->Run->Running; }, 60000, 5));
    EXPECT_TRUE(mainEnabled);
    EXPECT_EQ(w->btStart->text().toStdString(), "Старт");

    const TPointResult expected[5] = {ocUndetermined, ocPass, ocPass, ocPass, ocPass};
    for (size_t k = 0; k < 5; ++k) {
        EXPECT_EQ(o.Points[k].Result, expected[k]) << o.Points[k].Current;
        // The first point never trips, so it has no measured time to compare.
        if (k > 0) {
            EXPECT_NEAR(o.Points[k].TimeMeasured, o.Points[k].TimeNom, 0.005);
        }
    }
    EXPECT_FALSE(Cell(w->sgIT, 2, 5).empty());
    // The verdict picture is kept as an index in the cell's user data: 1 for a pass, 2 for
    // undetermined, and −1 for none, as checked after the broken run.
    EXPECT_EQ(w->sgIT->item(2, 1)->data(Qt::UserRole).toInt(), 1);  // the successful image
    EXPECT_EQ(w->sgIT->item(0, 1)->data(Qt::UserRole).toInt(), 2);
    // Five points were tested but only four are drawn, since the undetermined one has no trip
    // time.
    EXPECT_EQ(w->Preview->Series[ocsResults]->Points.size(), 4u);

    // Started again, the run loses the test set before its first point: no mark of the first
    // run stays on screen.
    loop.Advance(300);
    // The link is cut before the start, so the run ends at point 1. Empty cells and an empty
    // results series therefore prove that the start itself cleared the earlier results.
    CutTestSet(Cut::Vanish);
    w->btStart->click();
    ASSERT_TRUE(loop.AdvanceUntil([&] { return !w->Run->Running; }, 30000, 5));
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Нет связи с устройством!\n"
                                                         "Прервана проверка точки 1 из 5."});
    for (int row = 0; row < 5; ++row) {
        EXPECT_EQ(w->sgIT->item(row, 1)->data(Qt::UserRole).toInt(), -1) << row;
        EXPECT_EQ(Cell(w->sgIT, row, 5), "") << row;
    }
    EXPECT_TRUE(w->Preview->Series[ocsResults]->Points.empty());
    // The test set must be back before the third run, which supplies the results for the pictures
    // and the protocol.
    ASSERT_TRUE(BringBack(Cut::Vanish));
    messages.Clear();
    loop.Advance(300);
    w->btStart->click();
    ASSERT_TRUE(loop.AdvanceUntil([&] { return !w->Run->Running; }, 60000, 5));
    EXPECT_EQ(w->sgIT->item(2, 1)->data(Qt::UserRole).toInt(), 1);

    // Pictures of the pages and of the characteristic graph.
    w->sgIT->setCurrentCell(2, 0);
    w->RepaintPreview();
    GrabToPng(*w->pboxPreview, "overcurrent_characteristic_graph.png");
    GrabToPng(*w, "overcurrent_window_test_page.png");
    w->pageMain->setCurrentWidget(w->pageParam);
    GrabToPng(*w, "overcurrent_window_param_page.png");
    w->pageMain->setCurrentWidget(w->pageHaracteristic);
    w->rbLL->click();
    GrabToPng(*w, "overcurrent_window_characteristic_page.png");
    w->pageMain->setCurrentWidget(w->pageConfig);
    GrabToPng(*w, "overcurrent_window_config_page.png");
    w->pageMain->setCurrentWidget(w->pageVectorsAC);
    GrabToPng(*w, "overcurrent_window_vector_page.png");

    // The protocol: both pages, the picture in the report colours, printed to PDF.
    TReportPages pages;
    const std::vector<std::string> comment{"Проверка МТЗ ввода"};
    o.AddConfigReport(&comment, pages);
    // The report colours are applied to the preview only while the test report is built from it,
    // and the screen colours are restored straight after.
    w->ApplyColors(true);
    o.AddTestReport(nullptr, w->Preview.get(), pages);
    w->ApplyColors(false);
    // These are borrowed pointers: pages owns the reports and must stay alive while they are being
    // prepared.
    std::vector<const TReport*> reports;
    for (const auto& p : pages) reports.push_back(p.get());
    const TPreparedReport prepared = PrepareReports(reports);
    ASSERT_GE(prepared.Pages.size(), 2u);
    ASSERT_TRUE(ExportReportPdf(
        prepared, QString::fromStdString(TestOutputDir() + "overcurrent_protocol.pdf")));
    // Page index 1 is the second page, which is why at least two prepared pages are required
    // above.
    SaveImage(RenderReportPage(prepared, 1, 4), "overcurrent_protocol_results_page.png");
    // The screen colours came back.
    EXPECT_EQ(w->Preview->Series[ocsNominal]->Color, o.Colors.Item(occCurve));
}
