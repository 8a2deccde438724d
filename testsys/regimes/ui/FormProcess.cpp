/*
 * Lets the user pick or delete a composite from a library list. Row numbers equal positions in
 * library_.Composites, so FillList must run after each change to that vector for ChosenIndex to
 * stay correct. Deletion changes the library immediately, and Cancel does not bring the composite
 * back.
 */
#include "testsys/regimes/ui/FormProcess.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/MessageService.h"
#include "testsys/regimes/LibProcess.h"
#include "testsys/regimes/ui/RegimeListGrid.h"

TFormProcess::TFormProcess(TLibProcess& library, QWidget* parent)
    : QDialog(parent), library_(library) {
    setWindowTitle("Список режимов");
    resize(376, 374);
    auto* main = new QVBoxLayout(this);
    sgListRegims = MakeRegimeListGrid(this, {{"Наименование", 271}});
    main->addWidget(sgListRegims);
    auto* buttons = new QHBoxLayout;
    btOk = new QPushButton("Ok", this);
    btDelete = new QPushButton("Удалить", this);
    btCancel = new QPushButton("Отменить", this);
    btOk->setDefault(true);
    buttons->addWidget(btOk);
    buttons->addWidget(btDelete);
    buttons->addStretch(1);
    buttons->addWidget(btCancel);
    main->addLayout(buttons);
    connect(btOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btDelete, &QPushButton::clicked, this, &TFormProcess::btDeleteClick);
    FillList();
}

void TFormProcess::FillList() {
    std::vector<std::vector<std::string>> rows;
    for (const auto& c : library_.Composites) rows.push_back({c->FileName});
    FillRegimeListGrid(sgListRegims, rows, 1);
}

int TFormProcess::ChosenIndex() const {
    const int row = sgListRegims->currentRow();
    // An empty library still shows one blank row, which can be current; row 0 is then not below
    // size 0 and gives -1.
    if (row < 0 || static_cast<size_t>(row) >= library_.Composites.size()) return -1;
    return row;
}

void TFormProcess::btDeleteClick() {
    const int index = ChosenIndex();
    if (index < 0) return;
    library_.Composites.erase(library_.Composites.begin() + index);
    // The refill keeps the row number, so the composite after the deleted one becomes selected, or
    // the new last one if none followed.
    FillList();
}

int ExecuteProcessChooser(int& index, QWidget* parent) {
    index = -1;
    if (!LibProcess) return mrCancel;
    TFormProcess form(*LibProcess, parent ? parent : QApplication::activeWindow());
    if (form.exec() != QDialog::Accepted) return mrCancel;
    // Read while the form still exists, since the choice is held only by its table. The index
    // starts at -1 and keeps that value on every cancelled path.
    index = form.ChosenIndex();
    return mrOk;
}
