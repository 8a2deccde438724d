/*
 * Edits one whole number of volts in a modal dialog. The dialog keeps its own value in volts_,
 * which typing changes through CommitEdit and the arrows change through Step.
 * ExecuteAuxSupplyDialog copies it back to the caller when the dialog is accepted, so a cancelled
 * dialog leaves the caller's value untouched.
 */
#include "testsys/shell/service/ui/AuxSupplyDialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "graphlib/core/ui/ValidatedEditQt.h"
#include "platform/MessageService.h"
#include "testsys/shell/service/ui/DialogButtons.h"

namespace {

/// Room the window manager takes beside a title: its icon and buttons.
constexpr int kTitleBarButtons = 120;

}  // namespace

TFormOperCurrent::TFormOperCurrent(int volts, QWidget* parent) : QDialog(parent), volts_(volts) {
    setWindowTitle("Источник оперативного тока");
    auto* main = new QVBoxLayout(this);
    auto* group = new QGroupBox("Напряжение", this);
    auto* row = new QHBoxLayout(group);
    edVoltage = new QLineEdit(QString::number(volts), group);
    edVoltage->setMaximumWidth(70);
    row->addWidget(edVoltage);
    auto* spin = new QVBoxLayout;
    spin->setSpacing(0);
    sbUp = new QToolButton(group);
    sbUp->setArrowType(Qt::UpArrow);
    sbDown = new QToolButton(group);
    sbDown->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {sbUp, sbDown}) {
        b->setFixedSize(18, 12);
        spin->addWidget(b);
    }
    row->addLayout(spin);
    row->addWidget(new QLabel("В", group));
    row->addStretch(1);
    main->addWidget(group);
    AddDialogButtons(this, main);
    // Wide enough for its title beside the title bar's buttons.
    setMinimumWidth(fontMetrics().horizontalAdvance(windowTitle()) + kTitleBarButtons);

    // editingFinished comes on Enter or when the edit loses focus, not at each keystroke, so a
    // half-typed number is not checked.
    connect(edVoltage, &QLineEdit::editingFinished, this, &TFormOperCurrent::CommitEdit);
    connect(sbUp, &QToolButton::clicked, this, [this] { Step(+1); });
    connect(sbDown, &QToolButton::clicked, this, [this] { Step(-1); });
}

void TFormOperCurrent::CommitEdit() {
    volts_ = ValidateIntEditRange(edVoltage, 0, 255, volts_, "");
}

void TFormOperCurrent::Step(int delta) {
    // The arrows take no focus: a value typed into the edit is taken before it is stepped.
    CommitEdit();
    // The arrows move within 1..255, though 0 may be typed: from 1 the down arrow does nothing,
    // from 0 the up arrow gives 1, and 255 is the top.
    if ((delta < 0 && volts_ > 1) || (delta > 0 && volts_ < 255)) volts_ += delta;
    edVoltage->setText(QString::number(volts_));
}

// Translates the Qt result into the program's mrOk and mrCancel; closing the dialog by its title
// bar counts as cancel.
int ExecuteAuxSupplyDialog(int& volts, QWidget* parent) {
    TFormOperCurrent dlg(volts, parent);
    if (dlg.exec() != QDialog::Accepted) return mrCancel;
    volts = dlg.Volts();
    return mrOk;
}
