/*
 * Edits a curve given as a table of current and time points, with a small second dialog for one
 * point. The table form is a curve editor like the others: it changes the points of its own copy,
 * and the caller's curve is assigned only on acceptance. Adding or editing a point sorts the table
 * and then tests it; a table that fails is put back from a snapshot taken before the change. Each
 * successful change ends in FillGrid, which rebuilds the rows and the preview.
 */
#include "testsys/modules/relays/ui/FormCharacteristicTable.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "graphlib/core/TextUtils.h"
#include "graphlib/core/ui/ValidatedEditQt.h"
#include "platform/MessageService.h"
#include "testsys/shell/service/ui/DialogButtons.h"

namespace {

// Shared by the grid and the point dialog, so a point shows the same decimals in both.
constexpr int kMultipleDigits = 3, kTimeDigits = 4;

QString U(const char* text) {
    return QString::fromUtf8(text);
}

QString Fixed(double v, int digits) {
    return QString::fromStdString(FormatFixed(v, digits));
}

// The copy is always a TDataHTable, whatever class the curve has.
std::unique_ptr<TDataParentHIT> TableCopy(const TDataParentHIT& curve) {
    auto copy = std::make_unique<TDataHTable>();
    copy->Assign(curve);
    return copy;
}

QTableWidgetItem* Cell(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

}  // namespace

// ---- table editor ------------------------------------------------------------------------------

TFormHTable::TFormHTable(const TDataParentHIT& curve, int axisKind, TColor color, QWidget* parent)
    : TFormHITCurve(TableCopy(curve), "Характеристика в табличной форме", true, axisKind, color,
                    parent) {
    setObjectName("FormHTable");
    auto* group = new QGroupBox(U("Координаты"), this);
    auto* l = new QVBoxLayout(group);
    sgPoints = new QTableWidget(1, 3, group);
    sgPoints->setObjectName("sgPoints");
    sgPoints->setHorizontalHeaderLabels({U("№"), U("I, ") + U("о.е"), U("t, сек")});
    sgPoints->verticalHeader()->hide();
    sgPoints->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgPoints->setSelectionMode(QAbstractItemView::SingleSelection);
    sgPoints->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgPoints->setColumnWidth(0, 40);
    sgPoints->verticalHeader()->setDefaultSectionSize(20);
    sgPoints->setMinimumHeight(170);
    l->addWidget(sgPoints);
    auto* buttons = new QHBoxLayout;
    btAdd = new QPushButton(U("Добавить") + "...", group);
    btEdit = new QPushButton(U("Изменить") + "...", group);
    btDelete = new QPushButton(U("Удалить"), group);
    btDeleteAll = new QPushButton(U("Удалить все"), group);
    for (QPushButton* b : {btAdd, btEdit, btDelete, btDeleteAll}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    l->addLayout(buttons);
    Body()->addWidget(group, 1);
    connect(btAdd, &QPushButton::clicked, this, &TFormHTable::btAddClick);
    connect(btEdit, &QPushButton::clicked, this, &TFormHTable::btEditClick);
    connect(btDelete, &QPushButton::clicked, this, &TFormHTable::btDeleteClick);
    connect(btDeleteAll, &QPushButton::clicked, this, &TFormHTable::btDeleteAllClick);
    // Before FillGrid, although that refreshes the preview again: the buttons must follow the
    // group in the layout, while the grid can be filled at any time after it is built.
    AddButtons();
    FillGrid();
}

// An empty table still gets one blank row, which SelectedPoint does not count as a point. The
// selection keeps its row number within the new range: with five points and row 4 current,
// deleting that point leaves four rows and selects row 3.
void TFormHTable::FillGrid() {
    const auto& points = Table().Points;
    const int rows = std::max<int>(1, static_cast<int>(points.size()));
    // Taken before the table is resized, which can change the current row. It is −1 on the first
    // fill, and then nothing is selected.
    const int current = sgPoints->currentRow();
    sgPoints->clearContents();
    sgPoints->setRowCount(rows);
    for (int r = 0; r < static_cast<int>(points.size()); ++r) {
        const TPointIT& p = points[static_cast<size_t>(r)];
        sgPoints->setItem(r, 0, Cell(QString::number(r + 1)));
        sgPoints->setItem(r, 1, Cell(Fixed(p.Multiple, kMultipleDigits)));
        sgPoints->setItem(r, 2, Cell(Fixed(p.Time, kTimeDigits)));
    }
    if (current >= 0) sgPoints->setCurrentCell(std::min(current, rows - 1), 0);
    RefreshPreview();
}

// Returns −1 for no selection and for the blank row of an empty table, where row 0 is not below a
// size of 0.
int TFormHTable::SelectedPoint() const {
    const int row = sgPoints->currentRow();
    return row >= 0 && row < static_cast<int>(Table().Points.size()) ? row : -1;
}

// `before` must be a copy made ahead of the change, since sorting also reorders the other points.
// After a refusal the grid needs no refill, because it still shows the restored points.
bool TFormHTable::SortOrRefuse(const std::vector<TPointIT>& before) {
    Table().SortPoints();
    if (Table().IsMonotonic()) return true;
    Table().Points = before;
    ShowMessageBox(kWrongPointText, MsgKind::Error, mbOK);
    return false;
}

void TFormHTable::btAddClick() {
    double multiple = 0, time = 0;
    if (ExecuteTablePointDialog(multiple, time, this) != mrOk) return;
    const std::vector<TPointIT> before = Table().Points;
    // Appended at the end regardless of its value; SortOrRefuse moves it to its place.
    Table().Points.push_back({multiple, time});
    if (SortOrRefuse(before)) FillGrid();
}

void TFormHTable::btEditClick() {
    const int k = SelectedPoint();
    if (k < 0) return;
    // The reference stays valid up to the assignment below because the point dialog works on local
    // values and nothing resizes Points in between. After sorting, it may refer to a different
    // point.
    TPointIT& p = Table().Points[static_cast<size_t>(k)];
    double multiple = p.Multiple, time = p.Time;
    if (ExecuteTablePointDialog(multiple, time, this) != mrOk) return;
    // Taken only after the dialog is accepted but before the point is overwritten; the other way
    // round, a refusal would restore the new value.
    const std::vector<TPointIT> before = Table().Points;
    p = {multiple, time};
    if (SortOrRefuse(before)) FillGrid();
}

void TFormHTable::btDeleteClick() {
    const int k = SelectedPoint();
    if (k < 0) return;
    // Unlike adding and editing, this is followed by no sorting or monotonic check.
    Table().Points.erase(Table().Points.begin() + k);
    FillGrid();
}

void TFormHTable::btDeleteAllClick() {
    Table().ClearPoints();
    FillGrid();
}

// ---- point dialog ------------------------------------------------------------------------------

TFormPIT::TFormPIT(double multiple, double time, QWidget* parent)
    : QDialog(parent), Multiple(multiple), Time(time) {
    setObjectName("FormPIT");
    setWindowTitle(U("Значение координаты"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    edMultiple = new QLineEdit(Fixed(multiple, kMultipleDigits), this);
    edMultiple->setObjectName("edMultiple");
    edTime = new QLineEdit(Fixed(time, kTimeDigits), this);
    edTime->setObjectName("edTime");
    grid->addWidget(new QLabel(U("I / (Iном * Iуст):"), this), 0, 0);
    grid->addWidget(edMultiple, 0, 1);
    grid->addWidget(new QLabel(U("о.е"), this), 0, 2);
    grid->addWidget(new QLabel(U("t:"), this), 1, 0);
    grid->addWidget(edTime, 1, 1);
    grid->addWidget(new QLabel(U("сек"), this), 1, 2);
    layout->addLayout(grid);
    connect(edMultiple, &QLineEdit::editingFinished, this,
            [this] { Multiple = ValidateFloatEdit(edMultiple, kMultipleDigits, Multiple); });
    connect(edTime, &QLineEdit::editingFinished, this,
            [this] { Time = ValidateFloatEdit(edTime, kTimeDigits, Time); });
    const TDialogButtons b = AddDialogButtons(this, layout);
    // Removes every connection from "Ok" to this dialog, so that the handler below alone closes it
    // and does so after reading the edits.
    disconnect(b.Ok, nullptr, this, nullptr);
    connect(b.Ok, &QPushButton::clicked, this, [this] {
        TakeEdits();
        accept();
    });
}

// Reads both edits again at "Ok", so the result does not depend on editingFinished having come
// first.
void TFormPIT::TakeEdits() {
    Multiple = ValidateFloatEdit(edMultiple, kMultipleDigits, Multiple);
    Time = ValidateFloatEdit(edTime, kTimeDigits, Time);
}

// ---- entry points ------------------------------------------------------------------------------

int ExecuteTableHITDialog(TDataParentHIT& curve, int axisKind, TColor color, QWidget* parent) {
    TFormHTable form(curve, axisKind, color, parent);
    if (form.exec() != QDialog::Accepted) return mrCancel;
    curve.Assign(*form.Copy);
    return mrOk;
}

// The arguments are the starting values as well as the result, and they change only on "Ok".
int ExecuteTablePointDialog(double& multiple, double& time, QWidget* parent) {
    TFormPIT form(multiple, time, parent);
    if (form.exec() != QDialog::Accepted) return mrCancel;
    multiple = form.Multiple;
    time = form.Time;
    return mrOk;
}
