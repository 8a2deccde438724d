// The composite characteristic editor: stages added through the kind chooser and the curve
// editors, the I set and T set checks of the grid, the active mark, edit, delete, copy, the DCC
// import, the name check of "Ok", and the caller's characteristic changed only on "Ok".

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

#include "platform/MessageService.h"
#include "tests/support/qt/WidgetGrab.h"
#include "tests/testsys/modules/relays/ui/characteristic/ModalScript.h"
#include "testsys/modules/relays/ui/FormCharacteristicCurve.h"
#include "testsys/modules/relays/ui/FormCharacteristicPreview.h"
#include "testsys/modules/relays/ui/FormCharacteristicTable.h"
#include "testsys/modules/relays/ui/FormComplexCharacteristic.h"
#include "testsys/testwin/DataGraph.h"

namespace {

constexpr TColor kColor = 0x00FFFF;

QString Row(const QTableWidget* grid, int row) {
    QStringList cells;
    for (int c = 0; c < grid->columnCount(); ++c)
        cells << (grid->item(row, c) ? grid->item(row, c)->text() : QString());
    return cells.join('|');
}

/// Chooses a kind in the next chooser; `editor` then handles the curve editor.
template <class Editor>
void ChooseKind(THITKind kind, std::function<void(Editor*)> editor) {
    OnModal<TFormTypHIT>([=](TFormTypHIT* d) {
        d->Button(kind)->click();
        OnModal<Editor>(editor);
        d->accept();
    });
}

TDataOneHIT& AddStage(TDataComplexHIT& c, std::unique_ptr<TDataParentHIT> curve, double iSet,
                      double tSet) {
    auto s = std::make_unique<TDataOneHIT>();
    s->ISet = iSet;
    s->TSet = tSet;
    s->Curve = std::move(curve);
    c.Stages.push_back(std::move(s));
    return *c.Stages.back();
}

/// Lets the queued work of the event loop run.
void Settle() {
    for (int k = 0; k < 4; ++k) QApplication::processEvents();
}

/// Types into a grid cell through the cell's own editor and presses Enter.
void TypeInCell(QTableWidget* grid, int row, int column, const QString& text) {
    grid->setCurrentCell(row, column);
    grid->editItem(grid->item(row, column));
    QLineEdit* editor = nullptr;
    for (auto* e : grid->viewport()->findChildren<QLineEdit*>())
        if (e->isVisible()) editor = e;
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    Settle();  // the delegate commits from the event loop, and the check follows
}

/// Sets a cell's text as a committed edit does; the check follows from the event loop.
void SetCell(QTableWidget* grid, int row, int column, const QString& text) {
    grid->item(row, column)->setText(text);
    Settle();
}

}  // namespace

TEST(ComplexEditor, AddedStagesAreNumberedAndStacked) {
    ScriptedMessages messages;
    TDataComplexHIT empty;
    TFormComplexHIT form(empty, 0, kColor, 200);
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8("Формирование сложной характеристики"));
    EXPECT_EQ(form.sgHIT->rowCount(), 1);

    ChooseKind<TFormDEFT>(hkDefTime, [](TFormDEFT* d) { d->accept(); });
    form.btAddClick();
    ASSERT_EQ(form.Copy.Stages.size(), 1u);
    EXPECT_EQ(Row(form.sgHIT, 0), QString::fromUtf8("✓|1|Независимая|1.000|1.0000"));

    ChooseKind<TFormHIEEE>(hkNormalInverse, [](TFormHIEEE* d) {
        EXPECT_FALSE(d->ParamEdits[0]->isEnabled());  // a preset
        d->accept();
    });
    form.btAddClick();
    ASSERT_EQ(form.Copy.Stages.size(), 2u);
    EXPECT_EQ(Row(form.sgHIT, 1), QString::fromUtf8("✓|2|Normal Inverse|2.000|1.0000"));
    EXPECT_EQ(form.Copy.Stages[1]->Curve->GetKind(), hkNormalInverse);

    // Nothing is added when the chooser or the editor is cancelled, nor for a table left
    // without points.
    CloseModal<TFormTypHIT>(false);
    form.btAddClick();
    ChooseKind<TFormHI2T>(hkI2T, [](TFormHI2T* d) { d->reject(); });
    form.btAddClick();
    ChooseKind<TFormHTable>(hkTable, [](TFormHTable* d) { d->accept(); });
    form.btAddClick();
    EXPECT_EQ(form.Copy.Stages.size(), 2u);
    EXPECT_TRUE(messages.Texts().empty());
}

TEST(ComplexEditor, StageSettingsAreChecked) {
    ScriptedMessages messages;
    TDataComplexHIT c;
    AddStage(c, std::make_unique<TDataHDeftime>("1"), 1, 1);
    AddStage(c, std::make_unique<TDataHDeftime>("2"), 3, 0.5);
    TFormComplexHIT form(c, 0, kColor, 200);
    form.show();

    TypeInCell(form.sgHIT, 1, 3, "0");  // not above 0, then equal to the stage above: accepted
    EXPECT_EQ(form.Copy.Stages[1]->ISet, 1);
    EXPECT_EQ(form.sgHIT->item(1, 3)->text(), "1.000");
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{kMustBePositiveText});

    messages.Clear();
    SetCell(form.sgHIT, 1, 3, "0.5");  // below the stage above: the old value stays
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{std::string(kMustExceedText) + "1.000"});
    EXPECT_EQ(form.Copy.Stages[1]->ISet, 1);
    EXPECT_EQ(form.sgHIT->item(1, 3)->text(), "1.000");

    messages.Clear();
    SetCell(form.sgHIT, 1, 3, "2.34567");
    EXPECT_EQ(form.Copy.Stages[1]->ISet, 2.346);
    TypeInCell(form.sgHIT, 1, 4, "0");  // a T set of 0 is accepted
    EXPECT_EQ(form.Copy.Stages[1]->TSet, 0);
    EXPECT_EQ(form.sgHIT->item(1, 4)->text(), "0.0000");
    SetCell(form.sgHIT, 1, 4, "-1");
    EXPECT_EQ(form.Copy.Stages[1]->TSet, 0);
    SetCell(form.sgHIT, 0, 4, "abc");
    EXPECT_EQ(form.Copy.Stages[0]->TSet, 1);
    EXPECT_EQ(form.sgHIT->item(0, 4)->text(), "1.0000");
    EXPECT_EQ(messages.Texts(),
              (std::vector<std::string>{kMustBePositiveText, "Некорректное значение!"}));

    // A click on the mark switches the stage; the preview follows.
    const size_t before = form.pnPreview->Series().Points.size();
    EXPECT_EQ(before, 4u);  // two definite-time stages
    const QRect mark = form.sgHIT->visualItemRect(form.sgHIT->item(0, 0));
    QTest::mouseClick(form.sgHIT->viewport(), Qt::LeftButton, {}, mark.center());
    EXPECT_FALSE(form.Copy.Stages[0]->Active);
    EXPECT_EQ(form.sgHIT->item(0, 0)->text(), "");
    EXPECT_EQ(form.pnPreview->Series().Points.size(), 2u);
    form.sgHITClick(0, 1);  // another column: nothing
    EXPECT_FALSE(form.Copy.Stages[0]->Active);
    form.sgHITClick(0, 0);
    EXPECT_TRUE(form.Copy.Stages[0]->Active);
    // The caller's characteristic has not changed.
    EXPECT_EQ(c.Stages[1]->ISet, 3);
    EXPECT_EQ(c.Stages[1]->TSet, 0.5);
}

TEST(ComplexEditor, EditDeleteAndCopyStages) {
    TDataComplexHIT c;
    auto table = std::make_unique<TDataHTable>("T");
    table->Points = {{2, 10}, {5, 1}};
    AddStage(c, std::move(table), 1, 1);
    AddStage(c, std::make_unique<TDataHDeftime>("D"), 2, 0.5);
    TFormComplexHIT form(c, 0, kColor, 200);

    form.sgHIT->setCurrentCell(1, 1);
    OnModal<TFormDEFT>([](TFormDEFT* d) {
        d->edName->setText("III");
        QTest::keyClick(d->edName, Qt::Key_Return);
        d->accept();
    });
    form.btEditClick();
    EXPECT_EQ(form.sgHIT->item(1, 1)->text(), "III");

    form.btCopyClick();
    ASSERT_EQ(form.Copy.Stages.size(), 3u);
    const TDataOneHIT& copy = *form.Copy.Stages[2];
    EXPECT_EQ(std::make_tuple(copy.ISet, copy.TSet, copy.Curve->Name),
              std::make_tuple(3.0, 0.5, std::string("III")));
    EXPECT_NE(copy.Curve.get(), form.Copy.Stages[1]->Curve.get());

    // A table emptied in its editor takes its stage with it.
    form.sgHIT->setCurrentCell(0, 1);
    OnModal<TFormHTable>([](TFormHTable* d) {
        d->btDeleteAllClick();
        d->accept();
    });
    form.btEditClick();
    ASSERT_EQ(form.Copy.Stages.size(), 2u);
    EXPECT_EQ(form.Copy.Stages[0]->Curve->Name, "III");

    form.sgHIT->setCurrentCell(1, 1);
    form.btDeleteClick();
    EXPECT_EQ(form.Copy.Stages.size(), 1u);
    form.btDeleteClick();
    EXPECT_TRUE(form.Copy.Stages.empty());
    EXPECT_EQ(form.sgHIT->rowCount(), 1);
    form.btDeleteClick();  // no stage: nothing
    form.btCopyClick();
    form.btEditClick();
    EXPECT_TRUE(form.Copy.Stages.empty());
    EXPECT_EQ(c.Stages.size(), 2u);  // the caller's characteristic is untouched
}

TEST(ComplexEditor, ImportsAStageFromADccFile) {
    TDataComplexHIT c;
    AddStage(c, std::make_unique<TDataHDeftime>("I"), 1.5, 0.3);
    TFormComplexHIT form(c, 0, kColor, 200);
    const std::string fixture =
        std::string(TEST_DATA_DIR) + "/dcc/device_with_three_characteristics.dcc";
    std::string asked = fixture;
    TFileDialogRequest seen;
    form.AskFileName = [&](const TFileDialogRequest& r) {
        seen = r;
        return TFileDialogAnswer{asked, 0};
    };

    OnModal<TFormListName>([](TFormListName* d) {
        EXPECT_EQ(d->windowTitle(), QString::fromUtf8("Импорт характеристики"));
        ASSERT_EQ(d->lbNames->count(), 3);
        EXPECT_EQ(d->lbNames->item(1)->text(), QString::fromUtf8("Табличная РТ"));
        d->lbNames->setCurrentRow(1);
        d->accept();
    });
    form.btImportClick();
    EXPECT_EQ(seen.Filter, "Формат DCC (*.dcc)|*.dcc");
    ASSERT_EQ(form.Copy.Stages.size(), 2u);
    const TDataOneHIT& stage = *form.Copy.Stages[1];
    EXPECT_EQ(stage.ISet, 2.5);
    EXPECT_EQ(stage.TSet, 1);
    ASSERT_EQ(stage.Curve->GetKind(), hkTable);
    EXPECT_EQ(dynamic_cast<const TDataHTable&>(*stage.Curve).Points.size(), 3u);
    EXPECT_EQ(Row(form.sgHIT, 1), QString::fromUtf8("✓|Табличная РТ|Табличная|2.500|1.0000"));

    // Cancel, or no name selected, imports nothing.
    CloseModal<TFormListName>(false);
    form.btImportClick();
    CloseModal<TFormListName>(true);
    form.btImportClick();
    // A missing file or a cancelled file dialog shows nothing.
    asked = fixture + ".missing";
    form.btImportClick();
    asked.clear();
    form.btImportClick();
    EXPECT_EQ(form.Copy.Stages.size(), 2u);
}

TEST(ComplexEditor, OkNeedsANameAndGivesTheCopyToTheCaller) {
    ScriptedMessages messages;
    TDataComplexHIT c;
    AddStage(c, std::make_unique<TDataHInverse>("I>"), 1, 0.1);
    AddStage(c, std::make_unique<TDataHDeftime>("I>>"), 4, 0.2);

    OnModal<TFormComplexHIT>([&](TFormComplexHIT* d) {
        d->btOk->click();
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{kNoNameText});
        d->edName->setText("   ");
        QTest::keyClick(d->edName, Qt::Key_Return);
        EXPECT_EQ(d->edName->text(), "");
        d->btOk->click();
        EXPECT_TRUE(d->isVisible());
        d->edName->setText(QString::fromUtf8("  МТЗ 10 кВ "));
        QTest::keyClick(d->edName, Qt::Key_Return);
        d->resize(760, 330);
        GrabToPng(*d, "relays_composite_editor.png");
        d->sgHITClick(0, 0);
        // A cell committed by the click on "Ok" itself is checked before the dialog closes.
        d->sgHIT->item(1, 4)->setText("0.25");
        d->btOk->click();
    });
    EXPECT_EQ(ExecuteComplexHITDialog(c, 0, kColor, 200), mrOk);
    EXPECT_EQ(c.Name, "МТЗ 10 кВ");
    EXPECT_EQ(c.Stages[1]->TSet, 0.25);
    EXPECT_FALSE(c.Stages[0]->Active);
    EXPECT_EQ(messages.Count(), 2u);

    const TDataParentHIT* curve = c.Stages[0]->Curve.get();
    OnModal<TFormComplexHIT>([](TFormComplexHIT* d) {
        d->btDeleteClick();
        d->edName->clear();
        QTest::keyClick(d->edName, Qt::Key_Return);
        d->reject();  // cancel: no name check, nothing changes
    });
    EXPECT_EQ(ExecuteComplexHITDialog(c, 0, kColor, 200), mrCancel);
    EXPECT_EQ(c.Name, "МТЗ 10 кВ");
    EXPECT_EQ(c.Stages.size(), 2u);
    EXPECT_EQ(c.Stages[0]->Curve.get(), curve);
    EXPECT_EQ(messages.Count(), 2u);
}
