// The characteristic library dialog: the chosen index, changes that stay after cancel,
// characteristics added, edited into nothing, copied and given a name twice.

#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

#include "platform/MessageService.h"
#include "tests/support/qt/WidgetGrab.h"
#include "tests/testsys/modules/relays/ui/characteristic/ModalScript.h"
#include "testsys/modules/relays/ui/FormCharacteristicCurve.h"
#include "testsys/modules/relays/ui/FormCharacteristicLibrary.h"
#include "testsys/modules/relays/ui/FormCharacteristicPreview.h"
#include "testsys/modules/relays/ui/FormComplexCharacteristic.h"
#include "testsys/testwin/DataGraph.h"

namespace {

// Drives the modal characteristic library dialog with queued scripts and checks what is left in
// the caller's library and index. RunLibrary queues a script and opens the dialog, and the script
// then runs inside the dialog's own event loop. A further dialog is scripted the same way, with
// its step queued before the call that opens it, because that call blocks until the dialog ends.
// Grid row 0 stands for "none", so library entry i sits in row i + 1. The library is changed in
// place and keeps its changes after cancel, while the cancelled runs here expect index -1.
std::unique_ptr<TDataComplexHIT> Characteristic(const std::string& name, double tSet) {
    auto c = std::make_unique<TDataComplexHIT>();
    c->Name = name;
    auto s = std::make_unique<TDataOneHIT>();
    s->TSet = tSet;
    s->Curve = std::make_unique<TDataHDeftime>("I");
    c->Stages.push_back(std::move(s));
    return c;
}

// The order fixes the rows used below: "МТЗ-1" is entry 0 in row 1, "МТЗ-2" is entry 1 in row 2.
// The different set times let a preview check tell which of them is shown.
THITLibrary TwoCharacteristics() {
    THITLibrary lib;
    lib.push_back(Characteristic("МТЗ-1", 1));
    lib.push_back(Characteristic("МТЗ-2", 0.5));
    return lib;
}

std::vector<std::string> Names(const THITLibrary& lib) {
    std::vector<std::string> n;
    for (const auto& c : lib) n.push_back(c->Name);
    return n;
}

// The script must be queued first, since ExecuteHITLibraryDialog returns only after the dialog has
// ended. A script therefore has to finish with accept() or reject(). The index is passed by
// reference and read again by the tests afterwards.
int RunLibrary(THITLibrary& lib, int& index, std::function<void(TFormLibIT*)> script) {
    OnModal<TFormLibIT>(std::move(script));
    return ExecuteHITLibraryDialog(lib, index, 0, 0x00FF00, 200);
}

}  // namespace

TEST(LibraryDialog, ChosenRowGivesTheIndex) {
    THITLibrary lib = TwoCharacteristics();
    // 7 lies beyond the two entries, so the dialog must open with such an index and later replace
    // it.
    int index = 7;
    EXPECT_EQ(RunLibrary(lib, index,
                         [](TFormLibIT* d) {
                             EXPECT_EQ(d->windowTitle(),
                                       QString::fromUtf8("Библиотека характеристик токовых реле"));
                             ASSERT_EQ(d->sgLib->rowCount(), 3);
                             EXPECT_EQ(d->sgLib->item(0, 1)->text(),
                                       QString::fromUtf8("Характеристика отсутсвует"));
                             EXPECT_TRUE(d->pnPreview->Series().Points.empty());
                             d->sgLib->setCurrentCell(2, 1);
                             EXPECT_EQ(d->pnPreview->Series().Points.size(),
                                       2u);  // the definite time
                             // The curve is drawn at the stage's set time, 0.5 for "МТЗ-2", which
                             // proves that row 2 shows entry 1.
                             EXPECT_EQ(d->pnPreview->Series().Points[0].Y, 0.5);
                             EXPECT_FALSE(d->sgLib->item(2, 0)->icon().isNull());
                             EXPECT_TRUE(d->sgLib->item(0, 0)->icon().isNull());
                             GrabToPng(*d, "relays_library_dialog.png");
                             d->accept();
                         }),
              mrOk);
    // Row 2 less the "none" row gives index 1.
    EXPECT_EQ(index, 1);

    EXPECT_EQ(RunLibrary(lib, index,
                         [](TFormLibIT* d) {
                             d->sgLib->setCurrentCell(0, 1);
                             d->accept();
                         }),
              mrOk);
    EXPECT_EQ(index, -1);

    EXPECT_EQ(RunLibrary(lib, index,
                         [](TFormLibIT* d) {
                             // With accept() this row would give index 0; the -1 expected below
                             // shows that a cancelled choice is not taken.
                             d->sgLib->setCurrentCell(1, 1);
                             d->reject();
                         }),
              mrCancel);
    EXPECT_EQ(index, -1);
}

TEST(LibraryDialog, DeleteAndCopyStayAfterCancel) {
    THITLibrary lib = TwoCharacteristics();
    int index = 0;
    RunLibrary(lib, index, [](TFormLibIT* d) {
        d->sgLib->setCurrentCell(1, 1);
        d->btDeleteClick();
        EXPECT_EQ(d->sgLib->rowCount(), 2);
        // The row is selected again so that the copy does not depend on where the deletion left
        // the selection.
        d->sgLib->setCurrentCell(1, 1);
        d->btCopyClick();  // the same name, without a warning
        d->sgLib->setCurrentCell(0, 1);
        d->btDeleteClick();  // the "none" row: nothing
        d->btCopyClick();
        d->reject();
    });
    EXPECT_EQ(Names(lib), (std::vector<std::string>{"МТЗ-2", "МТЗ-2"}));
    // The copy must own its curve: with a shared one, editing either characteristic would change
    // the other.
    EXPECT_NE(lib[0]->Stages[0]->Curve.get(), lib[1]->Stages[0]->Curve.get());
    EXPECT_EQ(index, -1);
}

TEST(LibraryDialog, AddAndEditThroughTheCompositeEditor) {
    // Must exist before the dialog runs, as the warnings raised during the run are read from it at
    // the end.
    ScriptedMessages messages;
    THITLibrary lib = TwoCharacteristics();
    int index = 0;
    RunLibrary(lib, index, [](TFormLibIT* d) {
        // A new characteristic with a stage under a name that exists: kept, with a warning.
        OnModal<TFormComplexHIT>([](TFormComplexHIT* e) {
            EXPECT_TRUE(e->Copy.Stages.empty());
            OnModal<TFormTypHIT>([](TFormTypHIT* k) {
                k->Button(hkDefTime)->click();
                // Queued before accept(), so the step is already waiting when the definite time
                // dialog opens after the kind dialog has ended.
                OnModal<TFormDEFT>([](TFormDEFT* f) { f->accept(); });
                k->accept();
            });
            e->btAddClick();
            e->edName->setText(QString::fromUtf8("МТЗ-1"));
            // setText() alone does not count as finished editing in Qt; the Return key commits the
            // name.
            QTest::keyClick(e->edName, Qt::Key_Return);
            e->btOkClick();
        });
        d->btAddClick();
        // The "none" row, the two original entries and the new one make 4.
        EXPECT_EQ(d->sgLib->rowCount(), 4);

        // A new characteristic without a stage, or a cancelled one, is not added.
        OnModal<TFormComplexHIT>([](TFormComplexHIT* e) {
            e->edName->setText("x");
            QTest::keyClick(e->edName, Qt::Key_Return);
            e->btOkClick();
        });
        d->btAddClick();
        CloseModal<TFormComplexHIT>(false);
        d->btAddClick();
        EXPECT_EQ(d->sgLib->rowCount(), 4);

        // Edited into no stages: removed.
        d->sgLib->setCurrentCell(2, 1);
        // Row 2 is entry 1, whose single stage is deleted here, so Ok hands back a characteristic
        // with no stages.
        OnModal<TFormComplexHIT>([](TFormComplexHIT* e) {
            EXPECT_EQ(e->edName->text(), QString::fromUtf8("МТЗ-2"));
            e->sgHIT->setCurrentCell(0, 1);
            e->btDeleteClick();
            e->btOkClick();
        });
        d->btEditClick();
        EXPECT_EQ(d->sgLib->rowCount(), 3);

        // Renamed into another's name: a warning, the change kept.
        d->sgLib->setCurrentCell(1, 1);
        // The name is left alone: entry 0 and the one added above are both "МТЗ-1" already, so
        // pressing Ok is enough for the second warning. Column 4 holds the stage's set time,
        // checked below as 0.7.
        OnModal<TFormComplexHIT>([](TFormComplexHIT* e) {
            e->sgHIT->item(0, 4)->setText("0.7");
            QApplication::processEvents();
            e->btOkClick();
        });
        d->btEditClick();
        d->reject();
    });
    EXPECT_EQ(Names(lib), (std::vector<std::string>{"МТЗ-1", "МТЗ-1"}));
    EXPECT_EQ(lib[0]->Stages[0]->TSet, 0.7);
    // One warning comes from the addition and one from the last edit; the attempts that added
    // nothing and the removal give none.
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{kNameExistsText, kNameExistsText}));
    EXPECT_EQ(messages.All().front().kind, MsgKind::Warning);
    EXPECT_EQ(index, -1);
}

TEST(LibraryDialog, EmptyLibraryGivesNoIndex) {
    THITLibrary lib;
    // No entry exists for 3, and accepting on the lone "none" row must overwrite it with -1.
    int index = 3;
    EXPECT_EQ(RunLibrary(lib, index,
                         [](TFormLibIT* d) {
                             EXPECT_EQ(d->sgLib->rowCount(), 1);
                             d->btEditClick();  // nothing selected: no dialog
                             d->accept();
                         }),
              mrOk);
    EXPECT_EQ(index, -1);
}
