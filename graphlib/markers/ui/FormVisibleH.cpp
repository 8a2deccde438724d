/*
 * Runs a modal list of check boxes, one row per harmonic order, and turns the boxes back into a
 * vector of flags. The row number is the order, so filling and reading must go through the rows in
 * the same sequence. The caller's vector is copied into the boxes at construction and replaced
 * after the dialog is accepted, so cancelling leaves it as it was.
 */
#include "graphlib/markers/ui/FormVisibleH.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "graphlib/core/ui/DialogKit.h"
#include "platform/MessageService.h"

using namespace DialogKit;

TFormVisibleH::TFormVisibleH(const std::vector<bool>& visible, QWidget* parent) : QDialog(parent) {
    ApplyDialogFont(this);
    setWindowTitle(QString::fromUtf8("Отображение гармоник"));
    auto* group = Named(new QGroupBox(QString::fromUtf8("Гармоники")), "gbHarmonics");
    clbHarmonics = Named(new QListWidget, "clbHarmonics");
    for (size_t i = 0; i < visible.size(); ++i) {
        auto* item = new QListWidgetItem(QString::number(i), clbHarmonics);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(visible[i] ? Qt::Checked : Qt::Unchecked);
    }
    auto* g = new QVBoxLayout(group);
    g->addWidget(clbHarmonics);

    auto* ok = Named(new QPushButton("Ok"), "btOk");
    ok->setDefault(true);
    auto* cancel = Named(new QPushButton(QString::fromUtf8("Отменить")), "btCancel");
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
}

// Gives one flag per row, so the length is that of the vector the form was given: {true, false,
// true} with row 1 then ticked comes back as {true, true, true}, and an empty vector stays empty.
std::vector<bool> TFormVisibleH::Visible() const {
    std::vector<bool> v;
    for (int i = 0; i < clbHarmonics->count(); ++i)
        v.push_back(clbHarmonics->item(i)->checkState() == Qt::Checked);
    return v;
}

int ExecuteVisibleHarmonicsDialog(std::vector<bool>& Visible, QWidget* parent) {
    TFormVisibleH form(Visible, parent ? parent : QApplication::activeWindow());
    CentreDialog(&form, false);
    if (form.exec() != QDialog::Accepted) return mrCancel;
    Visible = form.Visible();
    return mrOk;
}
