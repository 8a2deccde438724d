/*
 * Lets the user manage the list of composite characteristics and pick one of them. The dialog
 * works directly on the caller's library: each button changes it, then refills the grid, which
 * restores the current row and redraws the preview. Grid row 0 stands for no characteristic, so
 * row and library position differ by one, and SelectedIndex does that conversion for the other
 * methods. Removed items move to a second list owned by the dialog instead of being destroyed at
 * once.
 */
#include "testsys/modules/relays/ui/FormCharacteristicLibrary.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/MessageService.h"
#include "testsys/modules/relays/ui/FormCharacteristicPreview.h"
#include "testsys/modules/relays/ui/FormComplexCharacteristic.h"
#include "testsys/shell/service/ui/DialogButtons.h"
#include "testsys/testwin/DataGraph.h"

namespace {

QString U(const char* text) {
    return QString::fromUtf8(text);
}

QTableWidgetItem* Cell(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

}  // namespace

TFormLibIT::TFormLibIT(THITLibrary& library, int axisKind, TColor color, double tLimit,
                       QWidget* parent)
    : QDialog(parent), library_(library), axisKind_(axisKind), color_(color), tLimit_(tLimit) {
    setObjectName("FormLibIT");
    setWindowTitle(U("Библиотека характеристик токовых реле"));
    auto* layout = new QVBoxLayout(this);
    auto* columns = new QHBoxLayout;
    auto* group = new QGroupBox(U("Список характеристик"), this);
    auto* g = new QVBoxLayout(group);
    sgLib = new QTableWidget(1, 2, group);
    sgLib->setObjectName("sgLib");
    sgLib->setHorizontalHeaderLabels({"", U("Наименование")});
    sgLib->verticalHeader()->hide();
    sgLib->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgLib->setSelectionMode(QAbstractItemView::SingleSelection);
    sgLib->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgLib->setColumnWidth(0, 22);
    sgLib->horizontalHeader()->setStretchLastSection(true);
    sgLib->setMinimumWidth(240);
    sgLib->setMinimumHeight(170);
    sgLib->verticalHeader()->setDefaultSectionSize(20);
    g->addWidget(sgLib);
    auto* buttons = new QHBoxLayout;
    btAdd = new QPushButton(U("Добавить") + "...", group);
    btEdit = new QPushButton(U("Изменить") + "...", group);
    btDelete = new QPushButton(U("Удалить"), group);
    btCopy = new QPushButton(U("Копировать"), group);
    for (QPushButton* b : {btAdd, btEdit, btDelete, btCopy}) {
        // Push buttons in a QDialog are auto-default, so without this Enter could press one of
        // these instead of the dialog's default button.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    g->addLayout(buttons);
    columns->addWidget(group, 1);
    pnPreview = new TCharacteristicPreview(axisKind, color, this);
    columns->addWidget(pnPreview);
    layout->addLayout(columns, 1);
    AddDialogButtons(this, layout);

    connect(btAdd, &QPushButton::clicked, this, &TFormLibIT::btAddClick);
    connect(btEdit, &QPushButton::clicked, this, &TFormLibIT::btEditClick);
    connect(btDelete, &QPushButton::clicked, this, &TFormLibIT::btDeleteClick);
    connect(btCopy, &QPushButton::clicked, this, &TFormLibIT::btCopyClick);
    // Covers row changes made by the user; FillGrid and SelectRow block this signal and redraw by
    // themselves.
    connect(sgLib, &QTableWidget::currentCellChanged, this, [this] { ShowCharacteristic(); });
    // Comes last because it needs both the grid and the preview. No cell is current yet, so it
    // selects row 0.
    FillGrid();
}

TFormLibIT::~TFormLibIT() = default;

// Keeps the row number, not the item. With three items and row 3 current, deleting the last one
// leaves rows 0 to 2, and min(3, 2) selects row 2. After an add or a copy the selection therefore
// stays where it was, not on the new item.
void TFormLibIT::FillGrid() {
    // Read before the row count changes, since shrinking the table can move the current cell.
    const int current = std::max(0, sgLib->currentRow());
    // Keeps a change of the current cell from redrawing while the rows are only partly filled.
    const QSignalBlocker block(sgLib);
    sgLib->clearContents();
    sgLib->setRowCount(static_cast<int>(library_.size()) + 1);
    sgLib->setItem(0, 0, Cell(QString()));
    sgLib->setItem(0, 1, Cell(U(kNoCharacteristicText)));
    for (size_t k = 0; k < library_.size(); ++k) {
        const int row = static_cast<int>(k) + 1;
        sgLib->setItem(row, 0, Cell(QString()));
        sgLib->setItem(row, 1, Cell(QString::fromStdString(library_[k]->Name)));
    }
    SelectRow(std::min(current, sgLib->rowCount() - 1));
}

// The redraw is called explicitly because the signal would not come when the row stays the same,
// as after an edit of the current characteristic.
void TFormLibIT::SelectRow(int row) {
    {
        const QSignalBlocker block(sgLib);
        sgLib->setCurrentCell(row, 1);
    }
    ShowCharacteristic();
}

void TFormLibIT::ShowCharacteristic() {
    const int current = sgLib->currentRow();
    // The marker of the current row: one image for "none", another for a characteristic.
    const QIcon none = style()->standardIcon(QStyle::SP_DialogCancelButton);
    const QIcon some = style()->standardIcon(QStyle::SP_ArrowRight);
    // Goes through all rows so that the marker of the previously current row is cleared too.
    for (int r = 0; r < sgLib->rowCount(); ++r)
        if (QTableWidgetItem* item = sgLib->item(r, 0))
            item->setIcon(r != current ? QIcon() : r == 0 ? none : some);
    // Negative for row 0 or no current row; the preview is then emptied so that the last curve
    // does not stay on it.
    const int k = SelectedIndex();
    TDataGraph& series = pnPreview->Series();
    if (k < 0)
        series.ClearPoints();
    else
        library_[static_cast<size_t>(k)]->BuildGraph(hmNominal, &series, TToleranceIT{}, 1, tLimit_,
                                                     false);
    pnPreview->Repaint();
}

// Leaves out `c` by address and not by name, so an item already in the library does not clash with
// itself.
bool TFormLibIT::NameExists(const TDataComplexHIT& c) const {
    for (const auto& other : library_)
        if (other.get() != &c && other->Name == c.Name) return true;
    return false;
}

int TFormLibIT::SelectedIndex() const {
    const int row = sgLib->currentRow();
    return row >= 1 && row <= static_cast<int>(library_.size()) ? row - 1 : -1;
}

// The pointer is moved out first and the empty slot erased afterwards, so the object keeps its
// address and references to it stay valid while the dialog lives.
void TFormLibIT::Remove(size_t index) {
    removed_.push_back(std::move(library_[index]));
    library_.erase(library_.begin() + static_cast<long>(index));
}

void TFormLibIT::btAddClick() {
    auto c = std::make_unique<TDataComplexHIT>();
    if (ExecuteComplexHITDialog(*c, axisKind_, color_, tLimit_, this) != mrOk) return;
    // A characteristic without stages is dropped even after "Ok".
    if (c->Stages.empty()) return;
    library_.push_back(std::move(c));
    // Checked after the insertion, and it only warns: the item stays in the library with the
    // duplicate name. `c` is empty after the move, hence library_.back().
    if (NameExists(*library_.back())) ShowWarning(kNameExistsText);
    FillGrid();
}

void TFormLibIT::btEditClick() {
    const int k = SelectedIndex();
    if (k < 0) return;
    // The dialog gets the library's own object, not a copy.
    TDataComplexHIT& c = *library_[static_cast<size_t>(k)];
    if (ExecuteComplexHITDialog(c, axisKind_, color_, tLimit_, this) != mrOk) return;
    // Removing all stages in the editor amounts to deleting the characteristic.
    if (c.Stages.empty())
        Remove(static_cast<size_t>(k));
    else if (NameExists(c))
        ShowWarning(kNameExistsText);
    FillGrid();
}

void TFormLibIT::btDeleteClick() {
    const int k = SelectedIndex();
    if (k < 0) return;
    Remove(static_cast<size_t>(k));
    FillGrid();
}

void TFormLibIT::btCopyClick() {
    const int k = SelectedIndex();
    if (k < 0) return;
    auto copy = std::make_unique<TDataComplexHIT>();
    copy->Assign(*library_[static_cast<size_t>(k)]);
    // The copy goes to the end of the list, with no check for a duplicate name.
    library_.push_back(std::move(copy));
    FillGrid();
}

int ExecuteHITLibraryDialog(THITLibrary& library, int& index, int axisKind, TColor color,
                            double tLimit, QWidget* parent) {
    index = -1;
    TFormLibIT form(library, axisKind, color, tLimit, parent);
    if (form.exec() != QDialog::Accepted) return mrCancel;
    // The grid can still be read after exec because the form lives until this function returns.
    if (!library.empty()) index = form.SelectedIndex();
    return mrOk;
}
