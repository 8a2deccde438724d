/*
 * Asks the user for a name in a modal dialog. ExecuteNameDialog builds the form on the stack, runs
 * it and copies the edited text to the caller's string only when Ok ended it. The constructor lays
 * the controls out from the measured label and caption widths.
 */
#include "testsys/testwin/ui/FormName.h"

#include <algorithm>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "graphlib/core/ui/DialogKit.h"
#include "platform/MessageService.h"

TFormName::TFormName(const std::string& prompt, const std::string& name, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QString::fromStdString(prompt));
    lbName = new QLabel("Введите наименование:", this);
    lbName->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The label and the caption are read whole: the dialog grows beyond its 343 pixels where
    // the font or the title bar needs it; the edit keeps its width beside the label.
    constexpr int kEditWidth = 200;
    const int labelWidth = lbName->fontMetrics().horizontalAdvance(lbName->text());
    const int width =
        std::max({343, 8 + labelWidth + 4 + kEditWidth + 9, DialogKit::TitleBarWidth(*this)});
    // At the least width of 343 the edit starts at 134 and ends at 334, level with the right edge
    // of Cancel (254 + 80).
    const int editLeft = width - 9 - kEditWidth;
    setFixedSize(width, 87);
    lbName->setGeometry(8, 16, editLeft - 4 - 8, 18);
    edName = new QLineEdit(QString::fromStdString(name), this);
    edName->setGeometry(editLeft, 14, kEditWidth, 22);
    btOk = new QPushButton("Ok", this);
    btOk->setGeometry(width - 177, 52, 80, 25);
    btOk->setDefault(true);
    btCancel = new QPushButton("Отменить", this);
    btCancel->setGeometry(width - 89, 52, 80, 25);
    connect(btOk, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(btCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

int ExecuteNameDialog(const std::string& prompt, std::string& name, QWidget* parent) {
    TFormName form(prompt, name, parent ? parent : QApplication::activeWindow());
    const int result = form.exec();
    if (result == mrOk) name = form.edName->text().toStdString();
    // Esc or the title bar's close button ends exec with QDialog::Rejected, which the caller gets
    // as mrCancel.
    return result == mrOk ? mrOk : mrCancel;
}
