// The harmonic library dialog and the signal editor: the grids, adding, changing and deleting
// signals and components, refused cells and names, the chosen index, and their pictures.

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "graphlib/core/ui/DialogKit.h"
#include "platform/MessageService.h"
#include "tests/support/qt/WidgetGrab.h"
#include "testsys/regimes/LibHarmonics.h"
#include "testsys/regimes/ui/FormBuildHarmonic.h"
#include "testsys/regimes/ui/FormHarmonic.h"
#include "testsys/regimes/ui/HarmonicPreviewBox.h"
#include "testsys/shell/settings/Settings.h"

namespace {

// A cell that has no item and a cell with empty text both give "", so a comparison with "" cannot
// tell them apart.
std::string Text(QTableWidget* grid, int row, int column) {
    QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text().toStdString() : "";
}

// The cell must already have an item, since the pointer is used unchecked. Setting the text from
// code ignores the item's edit flag, so a test that cares about read-only cells has to check the
// flags itself.
void SetCell(QTableWidget* grid, int row, int column, const char* text) {
    grid->item(row, column)->setText(QString::fromUtf8(text));
}

class HarmonicDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Settings = DefaultSettings();
        // The chooser takes no library argument and works on this global, so it has to point at
        // the fixture's library before a test runs.
        LibHarmonics = &lib;
        auto a = std::make_unique<TListHarmonic>();
        a->Name = "Апериодика";
        a->Components = {{1, 100, 0, 0}, {0.5, 30, 0, 20}};
        auto b = std::make_unique<TListHarmonic>();
        b->Name = "Пятая";
        // The harmonic number comes first and the amplitude second in a component. The 5 in the
        // second component is what a later test looks for to see that this signal was not
        // replaced.
        b->Components = {{1, 100, 0, 0}, {5, 25, 180, 0}};
        lib.Signals.push_back(std::move(a));
        lib.Signals.push_back(std::move(b));
    }
    // The library is a member of the fixture, so the global is cleared before it can point at a
    // destroyed object.
    void TearDown() override { LibHarmonics = nullptr; }

    ScriptedMessages messages;
    TLibHarmonics lib;
};

}  // namespace

TEST_F(HarmonicDialogsTest, EditorGridAddsReadsAndDeletesComponents) {
    TListHarmonic signal;
    // The editor works on the signal it is given, not on a copy: the clicks on btAdd below show up
    // in signal.Components at once, without OK.
    TFormBuildHarmonic editor(signal);
    QTableWidget* grid = editor.sgrHarmonic;
    EXPECT_EQ(editor.windowTitle().toStdString(), "Формирование гармонического сигнала");
    EXPECT_EQ(grid->horizontalHeaderItem(2)->text().toStdString(), "A, %");
    EXPECT_EQ(grid->horizontalHeaderItem(5)->text().toStdString(), "k, 1/c");
    EXPECT_EQ(grid->columnWidth(3), 60);
    ASSERT_EQ(grid->rowCount(), 1);  // no component: one empty row, not editable
    EXPECT_FALSE(grid->item(0, 2)->flags() & Qt::ItemIsEditable);

    QTest::mouseClick(editor.btAdd, Qt::LeftButton);
    QTest::mouseClick(editor.btAdd, Qt::LeftButton);
    ASSERT_EQ(signal.Components.size(), 2u);
    // Column 1 holds the row's number counted from 1 and stays read-only, while the values from
    // column 2 on start at zero.
    EXPECT_EQ(Text(grid, 1, 1), "2");
    EXPECT_EQ(Text(grid, 1, 3), "0.00");
    EXPECT_TRUE(grid->item(1, 2)->flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(grid->item(1, 1)->flags() & Qt::ItemIsEditable);

    // The grid's order differs from the struct's: column 2 is the amplitude, column 3 the harmonic
    // number and column 4 the third field of THarmonic.
    SetCell(grid, 0, 2, "100");
    SetCell(grid, 0, 3, "1");
    SetCell(grid, 1, 2, "40");
    SetCell(grid, 1, 3, "три");
    SetCell(grid, 1, 4, "90.125");
    editor.ReadGrid();
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Не коректне значення!"});
    // One bad cell does not discard its row. The unreadable number keeps its old value 0, while 40
    // and 90.125 from the same row are taken.
    EXPECT_EQ(signal.Components[1], (THarmonic{0, 40, 90.125, 0}));
    EXPECT_EQ(Text(grid, 1, 3), "0.00");
    // Only the shown text is rounded, with the half going up: the cell reads 90.13 while the
    // component keeps 90.125.
    EXPECT_EQ(Text(grid, 1, 4), "90.13");

    // Delete takes the current row's component.
    grid->setCurrentCell(0, 2);
    QTest::mouseClick(editor.btDelete, Qt::LeftButton);
    ASSERT_EQ(signal.Components.size(), 1u);
    // The first component had amplitude 100, so 40 proves that the second one is left.
    EXPECT_DOUBLE_EQ(signal.Components[0].A, 40);
}

TEST_F(HarmonicDialogsTest, EditorIsWideEnoughForItsCaption) {
    // A title bar beside its icon and buttons shows «Формирование гармонического сигнала» whole.
    TListHarmonic signal;
    TFormBuildHarmonic editor(signal);
    // No resize comes before this, so the width checked is the one the dialog chooses for itself.
    editor.show();
    EXPECT_GE(editor.width(), DialogKit::TitleBarWidth(editor));
}

TEST_F(HarmonicDialogsTest, EditorRefusesABlankNameAndTakesTheNameOnOk) {
    TListHarmonic signal;
    signal.Components = {{1, 100, 0, 0}, {3, 30, 0, 0}, {5, 15, 0, 10}};
    TFormBuildHarmonic editor(signal);
    editor.resize(420, 520);
    editor.show();
    // A name of spaces only counts as blank. The refusal leaves the dialog open and its result
    // unaccepted, so the same editor can go on to a valid name.
    editor.edName->setText("   ");
    QTest::mouseClick(editor.btOk, Qt::LeftButton);
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"Не задане найменування гармонічного сигналу!"});
    EXPECT_TRUE(editor.isVisible());
    EXPECT_NE(editor.result(), QDialog::Accepted);
    editor.edName->setText("Ток КЗ");
    SetCell(editor.sgrHarmonic, 2, 2, "20");
    GrabToPng(editor, "harmonic_editor.png");
    QTest::mouseClick(editor.btOk, Qt::LeftButton);
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    EXPECT_EQ(signal.Name, "Ток КЗ");
    // ReadGrid is not called by the test here, so the 20 in the signal shows that OK itself reads
    // the grid.
    EXPECT_DOUBLE_EQ(signal.Components[2].A, 20);

    // The modal run, answered by a timer as the user would.
    TListHarmonic other;
    // The timer is set before the modal call because that call blocks until the dialog closes; the
    // lambda then runs inside the dialog's own event loop.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<TFormBuildHarmonic*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->edName->setText("Новый");
        QTest::mouseClick(dialog->btAdd, Qt::LeftButton);
        QTest::mouseClick(dialog->btOk, Qt::LeftButton);
    });
    EXPECT_EQ(ExecuteBuildHarmonic(other), mrOk);
    EXPECT_EQ(other.Name, "Новый");
    EXPECT_EQ(other.Components.size(), 1u);
}

TEST_F(HarmonicDialogsTest, LibraryDialogAddsChangesDeletesAndChooses) {
    TFormHarmonic dialog(lib);
    QTableWidget* grid = dialog.sgrLibrary;
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Гармонические сигналы");
    EXPECT_EQ(grid->horizontalHeaderItem(1)->text().toStdString(), "Наименование");
    // Row 0 stands for "no signal", so a library of two gives three rows and a signal's index is
    // its row minus 1: row 2 chooses index 1, row 0 gives -1.
    ASSERT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(Text(grid, 0, 1), "Сигнал отсутствует");
    EXPECT_EQ(Text(grid, 2, 1), "Пятая");
    EXPECT_EQ(dialog.ChosenIndex(), -1);
    EXPECT_EQ(dialog.pbPreview->Signal(), nullptr);
    grid->setCurrentCell(2, 1);
    EXPECT_EQ(dialog.ChosenIndex(), 1);
    // The preview holds the library's own object, as the equal pointers show.
    EXPECT_EQ(dialog.pbPreview->Signal(), lib.At(1));
    dialog.resize(620, 330);
    dialog.show();
    GrabToPng(dialog, "harmonic_library.png");

    // Add: an edited new signal; an existing name asks first.
    std::function<void(TListHarmonic&)> edit;
    // This hook takes the place of the modal editor. It captures edit by reference, so each step
    // below changes only edit; edit must be set before a click, since calling an empty
    // std::function throws.
    dialog.RunEditor = [&](TListHarmonic& s) {
        edit(s);
        return int(mrOk);
    };
    edit = [](TListHarmonic& s) {
        s.Name = "Вторая";
        s.Components = {{2, 50, 0, 0}};
    };
    QTest::mouseClick(dialog.btAdd, Qt::LeftButton);
    ASSERT_EQ(grid->rowCount(), 4);
    EXPECT_EQ(Text(grid, 3, 1), "Вторая");
    edit = [](TListHarmonic& s) {
        s.Name = "Пятая";
        s.Components = {{7, 1, 0, 0}};
    };
    // The answer is queued before the click, because the question is asked while the click is
    // being handled.
    messages.Answer(mrNo);
    QTest::mouseClick(dialog.btAdd, Qt::LeftButton);
    EXPECT_EQ(grid->rowCount(), 4);
    // After "No" the old signal is untouched: its second component still has number 5, whereas the
    // refused one had a single component with number 7.
    EXPECT_DOUBLE_EQ(lib.At(1)->Components[1].N, 5);

    // Edit: the editor gets a copy; all components removed deletes the signal.
    TListHarmonic* fifth = lib.At(1);
    grid->setCurrentCell(2, 1);
    edit = [&](TListHarmonic& s) {
        EXPECT_NE(&s, fifth);
        EXPECT_EQ(s.Name, "Пятая");
        s.Components.clear();
    };
    QTest::mouseClick(dialog.btEdit, Qt::LeftButton);
    ASSERT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(Text(grid, 2, 1), "Вторая");

    // Delete at once; nothing on the "Сигнал отсутствует" row.
    grid->setCurrentCell(0, 1);
    QTest::mouseClick(dialog.btDelete, Qt::LeftButton);
    EXPECT_EQ(lib.Signals.size(), 2u);
    // Row 1 is index 0, the first signal. With it gone, the signal added earlier moves to index 0.
    grid->setCurrentCell(1, 1);
    QTest::mouseClick(dialog.btDelete, Qt::LeftButton);
    ASSERT_EQ(lib.Signals.size(), 1u);
    EXPECT_EQ(lib.At(0)->Name, "Вторая");
}

TEST_F(HarmonicDialogsTest, ChooserReturnsTheChosenIndexOnlyWithOk) {
    // The start value 5 matches no signal in the library of two, so a result of 1 can only have
    // been written by the chooser.
    int index = 5;
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<TFormHarmonic*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->sgrLibrary->setCurrentCell(2, 1);
        QTest::mouseClick(dialog->btOk, Qt::LeftButton);
    });
    EXPECT_EQ(ExecuteHarmonicChooser(index), mrOk);
    EXPECT_EQ(index, 1);

    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<TFormHarmonic*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->sgrLibrary->setCurrentCell(1, 1);
        QTest::mouseClick(dialog->btCancel, Qt::LeftButton);
    });
    EXPECT_EQ(ExecuteHarmonicChooser(index), mrCancel);
    // Row 1 would have given 0. Cancel leaves the caller's index as it was, at 1.
    EXPECT_EQ(index, 1);

    lib.Clear();
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<TFormHarmonic*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        QTest::mouseClick(dialog->btOk, Qt::LeftButton);
    });
    // With an empty library OK still returns mrOk, so a caller has to test the index for -1 as
    // well as the result.
    EXPECT_EQ(ExecuteHarmonicChooser(index), mrOk);
    EXPECT_EQ(index, -1);
}
