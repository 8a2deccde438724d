/*
 * Edits one harmonic signal in place, keeping three things in step: a table of component cells,
 * the signal's component list and a painted sample. ReadGrid carries typed text from the table to
 * the components and runs whenever a cell editor closes and before adding, deleting or accepting.
 * FillGrid goes the other way and rebuilds the table after the number of components changes. While
 * either of them writes to the table, filling_ is raised so that the row marker code stays quiet.
 * The name is handled apart from the components: it reaches the signal only when OK accepts it.
 */
#include "testsys/regimes/ui/FormBuildHarmonic.h"

#include <QAbstractItemDelegate>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include "graphlib/core/ui/DialogKit.h"
#include "platform/MessageService.h"
#include "testsys/regimes/HarmonicLibraryEdit.h"
#include "testsys/regimes/ui/HarmonicPreviewBox.h"

namespace {

constexpr int kColumnWidths[6] = {13, 20, 60, 60, 60, 60};

// The flags are set explicitly because a new QTableWidgetItem is editable by default. The marker
// and number columns must stay read-only, as must the whole placeholder row of an empty signal.
QTableWidgetItem* Cell(const QString& text, bool editable) {
    auto* item = new QTableWidgetItem(text);
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (editable) flags |= Qt::ItemIsEditable;
    item->setFlags(flags);
    return item;
}

}  // namespace

TFormBuildHarmonic::TFormBuildHarmonic(TListHarmonic& signal, QWidget* parent)
    : QDialog(parent), signal_(signal) {
    setWindowTitle("Формирование гармонического сигнала");
    auto* main = new QVBoxLayout(this);

    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel("Наименование:", this));
    edName = new QLineEdit(QString::fromStdString(signal.Name), this);
    nameRow->addWidget(edName, 1);
    main->addLayout(nameRow);

    auto* components = new QGroupBox("Гармонические составляющие сигнала", this);
    auto* cl = new QVBoxLayout(components);
    auto* formula = new QLabel(components);
    formula->setTextFormat(Qt::RichText);
    formula->setText(
        "a(t) = &Sigma;<sub>i=1..n</sub> &radic;2 &middot; A<sub>i</sub> &middot; "
        "sin(2&pi;f N<sub>i</sub> t + Phi<sub>i</sub>) &middot; "
        "e<sup>-k<sub>i</sub> t</sup>");
    cl->addWidget(formula);
    sgrHarmonic = new QTableWidget(0, 6, components);
    sgrHarmonic->setHorizontalHeaderLabels({"", "  i", "A, %", "N", "Phi, °", "k, 1/c"});
    sgrHarmonic->verticalHeader()->hide();
    for (int c = 0; c < 6; ++c) sgrHarmonic->setColumnWidth(c, kColumnWidths[c]);
    sgrHarmonic->horizontalHeader()->setStretchLastSection(false);
    sgrHarmonic->setSelectionMode(QAbstractItemView::SingleSelection);
    sgrHarmonic->setMinimumSize(290, 140);
    cl->addWidget(sgrHarmonic);
    auto* gridButtons = new QHBoxLayout;
    btAdd = new QPushButton("Добавить", components);
    btDelete = new QPushButton("Удалить", components);
    gridButtons->addWidget(btAdd);
    gridButtons->addWidget(btDelete);
    gridButtons->addStretch(1);
    cl->addLayout(gridButtons);
    main->addWidget(components);

    auto* sample = new QGroupBox("Образец", this);
    auto* sl = new QVBoxLayout(sample);
    auto* panel = new QFrame(sample);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* pl = new QVBoxLayout(panel);
    pl->setContentsMargins(1, 1, 1, 1);
    pbPreview = new THarmonicPreviewBox(panel);
    pbPreview->setMinimumSize(290, 150);
    pl->addWidget(pbPreview);
    sl->addWidget(panel);
    main->addWidget(sample);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btOk = new QPushButton("Ok", this);
    btCancel = new QPushButton("Отменить", this);
    buttons->addWidget(btOk);
    buttons->addWidget(btCancel);
    main->addLayout(buttons);

    connect(btAdd, &QPushButton::clicked, this, &TFormBuildHarmonic::btAddClick);
    connect(btDelete, &QPushButton::clicked, this, &TFormBuildHarmonic::btDeleteClick);
    connect(btOk, &QPushButton::clicked, this, &TFormBuildHarmonic::btOkClick);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Enter in a cell and leaving it both close the cell's editor: the grid is read then.
    connect(sgrHarmonic->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] {
        ReadGrid();
        pbPreview->update();
    });
    // Connected before the first FillGrid, so the current-cell change made while filling arrives
    // here too; filling_ is what makes MarkCurrentRow ignore it.
    connect(sgrHarmonic, &QTableWidget::currentCellChanged, this, [this] { MarkCurrentRow(); });

    FillGrid();
    // The preview keeps a pointer to the signal rather than a copy, so later component changes
    // need only an update() call to be painted.
    pbPreview->SetSignal(&signal_);
    // Wide enough for its caption to be read whole in the title bar.
    setMinimumWidth(DialogKit::TitleBarWidth(*this));
}

// Rebuilds every cell from the components, so text typed but not yet read is lost; callers that
// follow user input run ReadGrid first. Without components there is still one row, but its cells
// are blank and read-only, because there is no component to receive input.
void TFormBuildHarmonic::FillGrid() {
    filling_ = true;
    const auto cells = HarmonicCells(signal_.Components);
    const bool editable = !cells.empty();
    const int rows = editable ? static_cast<int>(cells.size()) : 1;
    // The old position is taken before the row count changes. A new table reports -1, which
    // becomes 0; with row 2 current and only two rows left, the result is 1. Since rows is at
    // least 1, the upper bound never drops below the lower one.
    const int current = std::clamp(sgrHarmonic->currentRow(), 0, rows - 1);
    sgrHarmonic->setRowCount(rows);
    for (int r = 0; r < rows; ++r) {
        auto* marker = Cell("", false);
        marker->setBackground(Qt::white);
        sgrHarmonic->setItem(r, 0, marker);
        sgrHarmonic->setItem(r, 1, Cell(editable ? QString::number(r + 1) : "", false));
        // The four values of a component sit after the marker and number columns, so value k goes
        // to table column k + 2, that is 2 to 5. ReadGrid relies on the same offset.
        for (int k = 0; k < 4; ++k)
            sgrHarmonic->setItem(
                r, k + 2,
                Cell(editable ? QString::fromStdString(
                                    cells[static_cast<size_t>(r)][static_cast<size_t>(k)])
                              : "",
                     editable));
    }
    sgrHarmonic->setCurrentCell(current, 2);
    filling_ = false;
    // Must follow the clearing of filling_, otherwise the call returns at once and the rebuilt
    // marker cells stay without an arrow.
    MarkCurrentRow();
}

void TFormBuildHarmonic::MarkCurrentRow() {
    if (filling_) return;
    const QIcon marker = style()->standardIcon(QStyle::SP_ArrowRight);
    for (int r = 0; r < sgrHarmonic->rowCount(); ++r)
        if (QTableWidgetItem* item = sgrHarmonic->item(r, 0))
            item->setIcon(r == sgrHarmonic->currentRow() ? marker : QIcon());
}

// Collects the text of all component rows, lets ReadHarmonicCells apply it, then reloads the table
// from the same cells array. Table row r is component r, so the two must have equal length here;
// FillGrid restores that after each change in number. With no components the single row is only a
// placeholder and is not read.
void TFormBuildHarmonic::ReadGrid() {
    if (signal_.Components.empty()) return;
    std::vector<THarmonicCells> cells(signal_.Components.size());
    for (size_t r = 0; r < cells.size(); ++r)
        for (size_t k = 0; k < 4; ++k)
            if (QTableWidgetItem* item =
                    sgrHarmonic->item(static_cast<int>(r), static_cast<int>(k + 2)))
                cells[r][k] = item->text().toStdString();
    const auto messages = ReadHarmonicCells(signal_.Components, cells);
    filling_ = true;
    for (size_t r = 0; r < cells.size(); ++r)
        for (size_t k = 0; k < 4; ++k)
            if (QTableWidgetItem* item =
                    sgrHarmonic->item(static_cast<int>(r), static_cast<int>(k + 2)))
                item->setText(QString::fromStdString(cells[r][k]));
    filling_ = false;
    // Messages come last, when the components and the visible cells have already been brought into
    // agreement.
    for (const auto& m : messages) ShowError(m);
}

// Pending text is read first because FillGrid would overwrite it. FillGrid also keeps the old
// current row, so the selection is then moved to the new component: with two components before,
// the new one is row 2. On an empty signal the placeholder row turns into the first real row.
void TFormBuildHarmonic::btAddClick() {
    ReadGrid();
    signal_.Components.push_back(THarmonic{});
    FillGrid();
    sgrHarmonic->setCurrentCell(sgrHarmonic->rowCount() - 1, 2);
    pbPreview->update();
}

// Reading the grid before erasing saves edits in the other rows and needs rows and components
// still paired. After the erase FillGrid keeps the row number, so deleting row 1 of three selects
// the former row 2, while deleting the last row selects the one above.
void TFormBuildHarmonic::btDeleteClick() {
    if (signal_.Components.empty()) return;
    ReadGrid();
    const int row = sgrHarmonic->currentRow();
    if (row >= 0 && static_cast<size_t>(row) < signal_.Components.size())
        signal_.Components.erase(signal_.Components.begin() + row);
    FillGrid();
    pbPreview->update();
}

void TFormBuildHarmonic::btOkClick() {
    ReadGrid();
    const std::string name = edName->text().toStdString();
    // A refused name leaves the dialog open, but the component edits just read are already in the
    // signal. Only the name check can hold back acceptance; messages from ReadGrid do not.
    if (HarmonicNameMissing(name)) {
        ShowError(kNoHarmonicNameText);
        return;
    }
    signal_.Name = name;
    accept();
}

int ExecuteBuildHarmonic(TListHarmonic& signal, QWidget* parent) {
    TFormBuildHarmonic dialog(signal, parent);
    return dialog.exec() == QDialog::Accepted ? mrOk : mrCancel;
}
