#include "testsys/testwin/ui/FormName.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/MessageService.h"

TFormName::TFormName(const std::string& prompt, const std::string& name, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QString::fromStdString(prompt));
    setFixedSize(343, 87);
    lbName = new QLabel("Введите наименование:", this);
    lbName->setGeometry(8, 16, 122, 18);
    lbName->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edName = new QLineEdit(QString::fromStdString(name), this);
    edName->setGeometry(134, 14, 200, 22);
    btOk = new QPushButton("Ok", this);
    btOk->setGeometry(166, 52, 80, 25);
    btOk->setDefault(true);
    btCancel = new QPushButton("Отменить", this);
    btCancel->setGeometry(254, 52, 80, 25);
    connect(btOk, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(btCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

int ExecuteNameDialog(const std::string& prompt, std::string& name, QWidget* parent) {
    TFormName form(prompt, name, parent ? parent : QApplication::activeWindow());
    const int result = form.exec();
    if (result == mrOk) name = form.edName->text().toStdString();
    return result == mrOk ? mrOk : mrCancel;
}
