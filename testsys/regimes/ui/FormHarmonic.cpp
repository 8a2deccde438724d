/*
 * Shows the harmonic library as a list with a preview and lets the user pick, add, change or
 * delete signals. Table row 0 means no signal, so a signal at library index i is in row i + 1, and
 * each method converts between the two. Adding and changing run the editor on a separate object,
 * and the library is touched only if the editor returns mrOk. After each button action FillGrid
 * rebuilds the list and ends in CurrentChanged, which renews the row icon and the preview pointer.
 * Signals taken out of use are handed to removed_ by the edit and delete calls.
 */
#include "testsys/regimes/ui/FormHarmonic.h"

#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/MessageService.h"
#include "testsys/regimes/ui/FormBuildHarmonic.h"
#include "testsys/regimes/ui/HarmonicPreviewBox.h"

namespace {

QTableWidgetItem* Cell(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

}  // namespace

TFormHarmonic::TFormHarmonic(TLibHarmonics& library, QWidget* parent)
    : QDialog(parent), library_(library) {
    setWindowTitle("Гармонические сигналы");
    RunEditor = [this](TListHarmonic& s) { return ExecuteBuildHarmonic(s, this); };
    auto* main = new QVBoxLayout(this);

    auto* group = new QGroupBox("Библиотека гармонических сигналов", this);
    auto* gl = new QHBoxLayout(group);
    auto* left = new QVBoxLayout;
    sgrLibrary = new QTableWidget(0, 2, group);
    sgrLibrary->setHorizontalHeaderLabels({"", "Наименование"});
    sgrLibrary->verticalHeader()->hide();
    sgrLibrary->setColumnWidth(0, 16);
    sgrLibrary->horizontalHeader()->setStretchLastSection(true);
    sgrLibrary->setSelectionMode(QAbstractItemView::SingleSelection);
    sgrLibrary->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgrLibrary->setMinimumSize(200, 200);
    left->addWidget(sgrLibrary);
    auto* buttons = new QHBoxLayout;
    btAdd = new QPushButton("Добавить...", group);
    btEdit = new QPushButton("Изменить...", group);
    btDelete = new QPushButton("Удалить", group);
    for (QPushButton* b : {btAdd, btEdit, btDelete}) buttons->addWidget(b);
    left->addLayout(buttons);
    gl->addLayout(left);
    auto* panel = new QFrame(group);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* pl = new QVBoxLayout(panel);
    pl->setContentsMargins(1, 1, 1, 1);
    pbPreview = new THarmonicPreviewBox(panel);
    pbPreview->setMinimumSize(300, 200);
    pl->addWidget(pbPreview);
    gl->addWidget(panel, 1);
    main->addWidget(group);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    btOk = new QPushButton("Ok", this);
    btCancel = new QPushButton("Отменить", this);
    bottom->addWidget(btOk);
    bottom->addWidget(btCancel);
    main->addLayout(bottom);

    connect(btAdd, &QPushButton::clicked, this, &TFormHarmonic::btAddClick);
    connect(btEdit, &QPushButton::clicked, this, &TFormHarmonic::btEditClick);
    connect(btDelete, &QPushButton::clicked, this, &TFormHarmonic::btDeleteClick);
    connect(btOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(sgrLibrary, &QTableWidget::currentCellChanged, this, [this] { CurrentChanged(); });
    FillGrid();
}

// The library lookup doubles as the range check: row 3 gives index 2 if that signal exists, while
// row 0 or no current row gives a negative index, for which no signal is expected.
int TFormHarmonic::ChosenIndex() const {
    const int row = sgrLibrary->currentRow();
    return library_.At(row - 1) ? row - 1 : -1;
}

void TFormHarmonic::FillGrid() {
    const int rows = static_cast<int>(library_.Signals.size()) + 1;
    // There is at least the no-signal row, so the clamp bounds are valid even for an empty
    // library. A new table's -1 becomes 0, and a current row beyond the shortened list moves to
    // the last one.
    const int current = std::clamp(sgrLibrary->currentRow(), 0, rows - 1);
    // Without the blocker, currentCellChanged could run CurrentChanged on a half-filled table. The
    // signal is therefore suppressed to the end of the method, and CurrentChanged is called by
    // hand after the fill.
    const QSignalBlocker block(sgrLibrary);
    sgrLibrary->setRowCount(rows);
    for (int r = 0; r < rows; ++r) {
        auto* marker = Cell("");
        marker->setBackground(Qt::white);
        sgrLibrary->setItem(r, 0, marker);
        // The lookup result is dereferenced without a test because r - 1 runs only over existing
        // library indexes here.
        sgrLibrary->setItem(r, 1,
                            Cell(r == 0 ? kNoHarmonicSignalText
                                        : QString::fromStdString(library_.At(r - 1)->Name)));
    }
    sgrLibrary->setCurrentCell(current, 1);
    CurrentChanged();
}

// Puts an icon in the current row only, a stop sign for row 0 and an arrow for a signal, and
// clears the others. The preview stores the pointer it gets, so this must run after every library
// change, even when the current row number stays the same.
void TFormHarmonic::CurrentChanged() {
    const int row = sgrLibrary->currentRow();
    const QIcon none = style()->standardIcon(QStyle::SP_BrowserStop);
    const QIcon signal = style()->standardIcon(QStyle::SP_ArrowRight);
    for (int r = 0; r < sgrLibrary->rowCount(); ++r)
        if (QTableWidgetItem* item = sgrLibrary->item(r, 0))
            item->setIcon(r != row ? QIcon() : r == 0 ? none : signal);
    pbPreview->SetSignal(library_.At(row - 1));
}

// The new signal lives in a local object until the editor returns mrOk, so a cancelled editor adds
// nothing. FillGrid keeps the previous row number; the added signal is not selected automatically.
void TFormHarmonic::btAddClick() {
    TListHarmonic fresh;
    if (RunEditor(fresh) == mrOk) AddHarmonicSignal(library_, fresh);
    FillGrid();
}

void TFormHarmonic::btEditClick() {
    const int index = sgrLibrary->currentRow() - 1;
    const TListHarmonic* own = library_.At(index);
    if (!own) return;
    TListHarmonic copy;
    // The editor writes components straight into the object it is given, so it gets a copy;
    // cancelling then leaves the library's signal as it was.
    copy.Assign(*own);
    if (RunEditor(copy) == mrOk) ApplyEditedHarmonicSignal(library_, index, copy, removed_);
    FillGrid();
}

// Row 0 passes index -1, so the range check rests with DeleteHarmonicSignal. The row number is
// kept afterwards, clamped to the shorter list: deleting row 2 of rows 0 to 2 leaves row 1
// current.
void TFormHarmonic::btDeleteClick() {
    DeleteHarmonicSignal(library_, sgrLibrary->currentRow() - 1, removed_);
    FillGrid();
}

// Writes index only on OK; after a cancel or without a library the caller's value is unchanged. An
// OK with -1 is a real answer meaning no signal, so callers must test the result and the index
// separately.
int ExecuteHarmonicChooser(int& index, QWidget* parent) {
    if (!LibHarmonics) return mrCancel;
    TFormHarmonic dialog(*LibHarmonics, parent);
    if (dialog.exec() != QDialog::Accepted) return mrCancel;
    index = dialog.ChosenIndex();
    return mrOk;
}
