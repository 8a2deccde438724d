/*
 * Offers a filtered part of the regime library for choosing or deleting. Because entries can be
 * left out, a table row is not a library index; rows_ holds the listed rows with their library
 * indexes and translates between them. FillList renews rows_ and the table together, and must run
 * after each library change because stored indexes may no longer fit.
 */
#include "testsys/regimes/ui/FormRegimsGeneral.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/MessageService.h"
#include "testsys/regimes/LibRegimsGeneral.h"
#include "testsys/regimes/ui/RegimeListGrid.h"

TFormRegimsGeneral::TFormRegimsGeneral(TLibRegimsGeneral& library, TRegimKind filter,
                                       int compositeKind, bool includeIndependent, bool allowDelete,
                                       const std::string& workFolder, QWidget* parent)
    : QDialog(parent),
      library_(library),
      filter_(filter),
      compositeKind_(compositeKind),
      includeIndependent_(includeIndependent),
      workFolder_(workFolder) {
    setWindowTitle("Список режимов");
    resize(376, 374);
    auto* main = new QVBoxLayout(this);
    sgListRegims = MakeRegimeListGrid(this, {{"Наименование", 183}, {"Тип режима", 87}});
    main->addWidget(sgListRegims);
    auto* buttons = new QHBoxLayout;
    btOk = new QPushButton("Ok", this);
    btDelete = new QPushButton("Удалить", this);
    btCancel = new QPushButton("Отменить", this);
    btOk->setDefault(true);
    // Permission to delete is enforced only by disabling the button; btDeleteClick does not check
    // it again when called directly.
    btDelete->setEnabled(allowDelete);
    buttons->addWidget(btOk);
    buttons->addWidget(btDelete);
    buttons->addStretch(1);
    buttons->addWidget(btCancel);
    main->addLayout(buttons);
    connect(btOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btDelete, &QPushButton::clicked, this, &TFormRegimsGeneral::btDeleteClick);
    FillList();
}

void TFormRegimsGeneral::FillList() {
    rows_ = RegimeChooserRows(library_, filter_, compositeKind_, includeIndependent_);
    std::vector<std::vector<std::string>> cells;
    for (const TRegimeChoiceRow& r : rows_) cells.push_back({r.Name, r.Type});
    FillRegimeListGrid(sgListRegims, cells, 2);
}

// If the filter lets through library entries 0, 2 and 5, row 1 returns 2. The blank row shown for
// an empty list lies beyond rows_ and gives -1.
int TFormRegimsGeneral::ChosenIndex() const {
    const int row = sgListRegims->currentRow();
    if (row < 0 || static_cast<size_t>(row) >= rows_.size()) return -1;
    return rows_[static_cast<size_t>(row)].Index;
}

void TFormRegimsGeneral::btDeleteClick() {
    const int index = ChosenIndex();
    if (library_.Entries.empty() || index < 0) return;
    library_.DeleteEntry(index);
    FillList();
}

int ExecuteRegimeChooser(int& index, TRegimKind filter, int compositeKind, bool includeIndependent,
                         bool allowDelete, const std::string& workFolder, QWidget* parent) {
    index = -1;
    if (!LibRegimsGeneral) return mrCancel;
    TFormRegimsGeneral form(*LibRegimsGeneral, filter, compositeKind, includeIndependent,
                            allowDelete, workFolder,
                            parent ? parent : QApplication::activeWindow());
    if (form.exec() != QDialog::Accepted) return mrCancel;
    index = form.ChosenIndex();
    // Pressing OK on the blank row is turned into mrCancel, so a caller that sees mrOk always has
    // an index of at least 0.
    return index < 0 ? mrCancel : mrOk;
}
