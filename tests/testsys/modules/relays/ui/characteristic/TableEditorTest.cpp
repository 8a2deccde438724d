// The table characteristic editor and its point dialog: points added and changed through the
// dialog, times that would rise refused with the table left as it was, deletions.

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "platform/MessageService.h"
#include "tests/support/qt/WidgetGrab.h"
#include "tests/testsys/modules/relays/ui/characteristic/ModalScript.h"
#include "testsys/modules/relays/ui/FormCharacteristicPreview.h"
#include "testsys/modules/relays/ui/FormCharacteristicTable.h"
#include "testsys/testwin/DataGraph.h"

namespace {

/// Answers the next point dialog with a multiple and a time typed into it, then "Ok".
void AnswerPoint(const QString& multiple, const QString& time) {
    // The texts are captured by value because the step runs from the event loop, after this
    // function has returned. Call it before the click handler that opens the point dialog.
    OnModal<TFormPIT>([=](TFormPIT* d) {
        d->edMultiple->setText(multiple);
        d->edTime->setText(time);
        // Pressing the button sends the typed texts through the dialog's own Ok handling. A script
        // that calls accept() directly has to call TakeEdits() first, as the refused edit below
        // does.
        for (auto* b : d->findChildren<QPushButton*>())
            if (b->text() == "Ok") b->click();
    });
}

std::vector<TPointIT> Points(const TFormHTable& f) {
    return f.Table().Points;
}

// Joins the cells with '|', and a cell without an item counts as empty text, so an empty row of
// three columns reads "||".
QString Row(const QTableWidget* grid, int row) {
    QStringList cells;
    for (int c = 0; c < grid->columnCount(); ++c)
        cells << (grid->item(row, c) ? grid->item(row, c)->text() : QString());
    return cells.join('|');
}

}  // namespace

TEST(TableEditor, AddsSortedPointsAndRefusesRisingTimes) {
    ScriptedMessages messages;
    TDataHTable table("T");
    table.Points = {{2, 10}, {5, 1}};
    // The form is not executed here: its handlers are called directly, and only the point dialog
    // they open is modal.
    TFormHTable form(table, 0, 0x00FF00, nullptr);
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8("Характеристика в табличной форме"));
    EXPECT_EQ(form.sgPoints->rowCount(), 2);
    // The columns are the point's number counted from 1, the multiple with three decimals and the
    // time with four.
    EXPECT_EQ(Row(form.sgPoints, 1), "2|5.000|1.0000");

    AnswerPoint("3", "5");
    form.btAddClick();
    // The new point goes between 2 and 5 by its multiple, and its time fits because 10 > 5 > 1.
    EXPECT_EQ(Points(form), (std::vector<TPointIT>{{2, 10}, {3, 5}, {5, 1}}));
    EXPECT_EQ(Row(form.sgPoints, 1), "2|3.000|5.0000");
    EXPECT_EQ(form.pnPreview->Series().Points.size(), 3u);

    // 3.5 would fall between 3 and 5, but its time of 12 is above the 5 before it, so the point is
    // refused.
    AnswerPoint("3.5", "12");
    form.btAddClick();
    EXPECT_EQ(Points(form), (std::vector<TPointIT>{{2, 10}, {3, 5}, {5, 1}}));
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{kWrongPointText});
    EXPECT_EQ(messages.All().back().kind, MsgKind::Error);

    // Cancel in the point dialog adds nothing.
    CloseModal<TFormPIT>(false);
    form.btAddClick();
    EXPECT_EQ(Points(form).size(), 3u);
    GrabToPng(form, "relays_table_editor.png");
}

TEST(TableEditor, RefusedEditLeavesTheTableInItsOrder) {
    ScriptedMessages messages;
    TDataHTable table;
    table.Points = {{2, 10}, {5, 1}};
    TFormHTable form(table, 0, 0x00FF00, nullptr);
    form.sgPoints->setCurrentCell(1, 0);
    OnModal<TFormPIT>([](TFormPIT* d) {
        EXPECT_EQ(d->edMultiple->text(), "5.000");  // the point of the selected row
        EXPECT_EQ(d->edTime->text(), "1.0000");
        // Moved to 1.5, the point would come before {2, 10}, and the time would rise from 2 to 10.
        d->edMultiple->setText("1.5");
        d->edTime->setText("2");
        d->TakeEdits();
        d->accept();
    });
    form.btEditClick();
    // The refused point must be back with its old values and in its old place, not merely absent
    // from the new one.
    EXPECT_EQ(Points(form), (std::vector<TPointIT>{{2, 10}, {5, 1}}));
    EXPECT_EQ(messages.Count(), 1u);

    // An accepted edit moves the point to its place.
    form.sgPoints->setCurrentCell(0, 0);
    // {2, 10} becomes {6, 0.5} and moves behind {5, 1}, where the time still falls.
    AnswerPoint("6", "0.5");
    form.btEditClick();
    EXPECT_EQ(Points(form), (std::vector<TPointIT>{{5, 1}, {6, 0.5}}));
}

TEST(TableEditor, DeletesAndReturnsAnEmptyTableOnOk) {
    TDataHTable table("T");
    table.Points = {{2, 10}, {3, 5}, {5, 1}};
    OnModal<TFormHTable>([](TFormHTable* d) {
        d->sgPoints->setCurrentCell(1, 0);
        d->btDeleteClick();
        EXPECT_EQ(Points(*d), (std::vector<TPointIT>{{2, 10}, {5, 1}}));
        d->btDeleteAllClick();
        EXPECT_TRUE(Points(*d).empty());
        // The grid keeps a row even without points, so its row count cannot be used as the number
        // of points.
        EXPECT_EQ(d->sgPoints->rowCount(), 1);  // one empty row
        EXPECT_EQ(Row(d->sgPoints, 0), "||");
        d->btDeleteClick();  // nothing to delete
        d->btEditClick();    // nothing to edit: no dialog
        d->accept();
    });
    EXPECT_EQ(ExecuteTableHITDialog(table, 0, 0x00FF00), mrOk);
    // Ok accepts a table without points and writes it back to the caller.
    EXPECT_TRUE(table.Points.empty());
}

TEST(TableEditor, CancelLeavesTheTable) {
    TDataHTable table("T");
    table.Points = {{2, 10}, {5, 1}};
    // Both the points and the name are changed before the cancel, to show that the dialog edits
    // its own copy.
    OnModal<TFormHTable>([](TFormHTable* d) {
        d->btDeleteAllClick();
        d->edName->setText("other");
        d->reject();
    });
    EXPECT_EQ(ExecuteTableHITDialog(table, 0, 0x00FF00), mrCancel);
    EXPECT_EQ(table.Points.size(), 2u);
    EXPECT_EQ(table.Name, "T");
}

TEST(PointDialog, ValidatesItsEdits) {
    ScriptedMessages messages;
    double multiple = 2, time = 10;
    OnModal<TFormPIT>([](TFormPIT* d) {
        EXPECT_EQ(d->windowTitle(), QString::fromUtf8("Значение координаты"));
        // Return rounds the entry to three decimals, 2.34567 to 2.346, and the caller receives the
        // rounded number, not the typed one.
        d->edMultiple->setText("2.34567");
        QTest::keyClick(d->edMultiple, Qt::Key_Return);
        EXPECT_EQ(d->edMultiple->text(), "2.346");
        // Text that is no number raises the message and leaves the time at 10. Ok then succeeds
        // without a second message.
        d->edTime->setText("x");
        QTest::keyClick(d->edTime, Qt::Key_Return);
        GrabToPng(*d, "relays_point_dialog.png");
        for (auto* b : d->findChildren<QPushButton*>())
            if (b->text() == "Ok") b->click();
    });
    EXPECT_EQ(ExecuteTablePointDialog(multiple, time), mrOk);
    EXPECT_EQ(multiple, 2.346);
    EXPECT_EQ(time, 10);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Некорректное значение!"});

    // The second call starts from the 2.346 stored by the first, and cancel must leave it there.
    CloseModal<TFormPIT>(false);
    EXPECT_EQ(ExecuteTablePointDialog(multiple, time), mrCancel);
    EXPECT_EQ(multiple, 2.346);
}
