/*
 * Edits one current in a small modal dialog: ExecutePI loads the caller's value, shows it and
 * writes the result back only when the dialog is accepted.
 */
#include "testsys/modules/relays/ui/FormPI.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "graphlib/core/TextUtils.h"
#include "graphlib/core/ui/ValidatedEditQt.h"
#include "platform/MessageService.h"
#include "testsys/shell/service/ui/DialogButtons.h"

TFormPI::TFormPI(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Значение тока");
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    edI = new QLineEdit(this);
    edI->setObjectName("edI");
    edI->setAlignment(Qt::AlignRight);
    grid->addWidget(new QLabel("I:", this), 0, 0);
    grid->addWidget(edI, 0, 1);
    grid->addWidget(new QLabel("А", this), 0, 2);
    layout->addLayout(grid);
    AddDialogButtons(this, layout, "Ok", "Отменить");
    connect(edI, &QLineEdit::editingFinished, this, [this] { edIExit(); });
}

void TFormPI::ShowValue() {
    edI->setText(QString::fromStdString(FormatFixed(Current, 3)));
}

void TFormPI::edIExit() {
    Current = ValidateFloatEdit(edI, 2, Current);
}

int ExecutePI(double& current, QWidget* parent) {
    // Without a parent the active window takes that role.
    TFormPI form(parent ? parent : QApplication::activeWindow());
    form.Current = current;
    form.ShowValue();
    if (form.exec() != QDialog::Accepted) return mrCancel;
    // Reads the edit once more, so an entry confirmed without leaving the field is not lost. A
    // cancelled dialog returns before this and leaves the caller's value alone.
    form.edIExit();
    current = form.Current;
    return mrOk;
}
