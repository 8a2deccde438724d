/*
 * Asks which accident records to remove and returns the choice as a number. The button ids in the
 * group are the item indexes themselves, so reading and setting the choice need no translation.
 * The caller's Index changes only on OK.
 */
#include "faultloc/ui/FormDelAvar.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

#include "faultloc/ui/KZWidgets.h"
#include "graphlib/core/ui/DialogKit.h"
#include "platform/MessageService.h"

TFormDelAvar::TFormDelAvar(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Вилучення аварії");
    DialogKit::ApplyDialogFont(this);
    setFixedSize(206, 150);
    rgAvar = DialogKit::Named(new QGroupBox("Аварії", this), "rgAvar");
    rgAvar->setGeometry(8, 4, 190, 104);
    items = new QButtonGroup(this);
    const char* captions[] = {"п/ст 1", "п/ст 2", "п/ст 3", "Усі"};
    // k is both the row and the button id: k = 3 puts the last choice at y = 18 + 63 = 81 and
    // makes ItemIndex return 3.
    for (int k = 0; k < 4; ++k) {
        auto* rb = new QRadioButton(captions[k], rgAvar);
        rb->setGeometry(12, 18 + 21 * k, 160, 19);
        items->addButton(rb, k);
    }
    SetItemIndex(0);
    KZOkCancel(this, 8, 116, "Застосувати", "Скасувати");
}

int TFormDelAvar::ItemIndex() const {
    return items->checkedId();
}

void TFormDelAvar::SetItemIndex(int index) {
    // An index without a button leaves the present choice as it is.
    if (QAbstractButton* b = items->button(index)) b->setChecked(true);
}

int ExecuteDelAvarDialog(int& Index, QWidget* parent) {
    TFormDelAvar form(parent ? parent : QApplication::activeWindow());
    DialogKit::CentreDialog(&form, false);
    if (form.exec() != QDialog::Accepted) return mrCancel;
    Index = form.ItemIndex();
    return mrOk;
}
