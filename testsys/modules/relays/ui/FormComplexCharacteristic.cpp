/*
 * Lets the user build a characteristic out of stages, each a curve with its own current and time
 * setting. The stage buttons change Copy.Stages and then call FillGrid, which redraws the rows and
 * the preview from it. Typed cells travel the other way, through a queued CheckSettings that
 * stores accepted values in Copy and refills the grid. The flag filling_ silences the grid's
 * change signal meanwhile, and checkPending_ keeps a single check waiting. ExecuteComplexHITDialog
 * hands Copy back only after acceptance, and a second small dialog picks one name of an imported
 * file.
 */
#include "testsys/modules/relays/ui/FormComplexCharacteristic.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <optional>

#include "graphlib/core/TextUtils.h"
#include "graphlib/core/ValidatedEdit.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "testsys/modules/relays/DccImport.h"
#include "testsys/modules/relays/ui/FormCharacteristicCurve.h"
#include "testsys/modules/relays/ui/FormCharacteristicPreview.h"
#include "testsys/shell/service/ui/DialogButtons.h"

namespace {

// These indexes must follow the order of the header labels and the column count of 5 given to
// sgHIT in the constructor.
constexpr int kColMark = 0, kColName = 1, kColKind = 2, kColISet = 3, kColTSet = 4;
// The same digits serve for display in FillGrid and for rounding in CheckSettings, so a checked
// value is stored as the grid shows it.
constexpr int kISetDigits = 3, kTSetDigits = 4;

QString U(const char* text) {
    return QString::fromUtf8(text);
}

QString Fixed(double v, int digits) {
    return QString::fromStdString(FormatFixed(v, digits));
}

QTableWidgetItem* Cell(const QString& text, bool editable) {
    auto* item = new QTableWidgetItem(text);
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (editable) flags |= Qt::ItemIsEditable;
    item->setFlags(flags);
    return item;
}

/// The cell's text as a number, or false.
bool CellNumber(const QTableWidget* grid, int row, int column, double& value) {
    // A cell that was never filled has no item; it counts as not a number instead of being
    // dereferenced.
    const QTableWidgetItem* item = grid->item(row, column);
    return item && TryStrToFloat(item->text().toStdString(), value);
}

// Gives nullopt when the file cannot be opened; an exception of another type passes on to the
// caller. The size limit handed over is 16 << 20 = 16777216 bytes.
std::optional<Bytes> ReadDcc(const std::string& path) {
    try {
        return ReadWholeFile(path, kMaxDccFileSize);
    } catch (const FileOpenError&) {
        return std::nullopt;
    }
}

}  // namespace

TFormComplexHIT::TFormComplexHIT(const TDataComplexHIT& composite, int axisKind, TColor color,
                                 double tLimit, QWidget* parent)
    : QDialog(parent), axisKind_(axisKind), color_(color), tLimit_(tLimit) {
    setObjectName("FormComplexHIT");
    setWindowTitle(U("Формирование сложной характеристики"));
    Copy.Assign(composite);
    AskFileName = [this](const TFileDialogRequest& r) { return ExecuteFileDialog(r, this); };

    auto* layout = new QVBoxLayout(this);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(U("Наименование") + ":", this));
    edName = new QLineEdit(QString::fromStdString(Copy.Name), this);
    edName->setObjectName("edName");
    nameRow->addWidget(edName, 1);
    layout->addLayout(nameRow);
    connect(edName, &QLineEdit::editingFinished, this, &TFormComplexHIT::edNameExit);

    auto* columns = new QHBoxLayout;
    auto* group = new QGroupBox(U("Участки характеристики"), this);
    auto* g = new QVBoxLayout(group);
    sgHIT = new QTableWidget(1, 5, group);
    sgHIT->setObjectName("sgHIT");
    sgHIT->setHorizontalHeaderLabels(
        {"", U("Наименование"), U("Тип"), U("I уст, ") + U("о.е"), U("T уст, сек")});
    sgHIT->verticalHeader()->hide();
    sgHIT->setSelectionMode(QAbstractItemView::SingleSelection);
    sgHIT->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
    sgHIT->setColumnWidth(kColMark, 20);
    sgHIT->setColumnWidth(kColName, 110);
    sgHIT->setColumnWidth(kColKind, 120);
    sgHIT->setColumnWidth(kColISet, 70);
    sgHIT->setColumnWidth(kColTSet, 75);
    sgHIT->setMinimumWidth(420);
    sgHIT->setMinimumHeight(170);
    sgHIT->verticalHeader()->setDefaultSectionSize(20);
    g->addWidget(sgHIT);
    auto* buttons = new QHBoxLayout;
    btAdd = new QPushButton(U("Добавить") + "...", group);
    btEdit = new QPushButton(U("Изменить") + "...", group);
    btDelete = new QPushButton(U("Удалить"), group);
    btCopy = new QPushButton(U("Копировать"), group);
    btImport = new QPushButton(U("Импорт") + "...", group);
    for (QPushButton* b : {btAdd, btEdit, btDelete, btCopy, btImport}) {
        // Push buttons in a QDialog are auto-default by default, so Enter in the name field could
        // otherwise press one of these.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    g->addLayout(buttons);
    columns->addWidget(group, 1);
    pnPreview = new TCharacteristicPreview(axisKind, color, this);
    columns->addWidget(pnPreview);
    layout->addLayout(columns, 1);

    const TDialogButtons ok = AddDialogButtons(this, layout);
    btOk = ok.Ok;
    // Drops the connections that AddDialogButtons made from this button to the dialog, so that
    // btOkClick alone decides whether the dialog closes; it must stay open while the name is
    // empty.
    disconnect(btOk, nullptr, this, nullptr);
    connect(btOk, &QPushButton::clicked, this, &TFormComplexHIT::btOkClick);
    connect(btAdd, &QPushButton::clicked, this, &TFormComplexHIT::btAddClick);
    connect(btEdit, &QPushButton::clicked, this, &TFormComplexHIT::btEditClick);
    connect(btDelete, &QPushButton::clicked, this, &TFormComplexHIT::btDeleteClick);
    connect(btCopy, &QPushButton::clicked, this, &TFormComplexHIT::btCopyClick);
    connect(btImport, &QPushButton::clicked, this, &TFormComplexHIT::btImportClick);
    // An edited cell is checked as soon as the edit is committed (Enter, another cell, or the
    // focus leaving the grid), once the cell's editor has closed: the check refills the grid.
    connect(sgHIT, &QTableWidget::itemChanged, this, [this] {
        // FillGrid's own setItem calls also raise this signal and must not start a check. Several
        // cells changed before the check runs share one queued call, since CheckSettings reads all
        // the rows anyway.
        if (filling_ || checkPending_) return;
        checkPending_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                // The flag is tested again because btOkClick may have run the check already while
                // this call was still in the queue.
                if (checkPending_) CheckSettings();
            },
            Qt::QueuedConnection);
    });
    connect(sgHIT, &QTableWidget::cellClicked, this, &TFormComplexHIT::sgHITClick);
    // Comes last because it needs both the grid and the preview. No row is current yet, so
    // SelectedStage gives -1 until the user picks one.
    FillGrid();
}

TFormComplexHIT::~TFormComplexHIT() = default;

void TFormComplexHIT::FillGrid() {
    filling_ = true;
    // Read before the rows are rebuilt, because shrinking the grid can move or clear the current
    // cell.
    const int currentRow = sgHIT->currentRow(), currentColumn = sgHIT->currentColumn();
    const int count = static_cast<int>(Copy.Stages.size());
    sgHIT->clearContents();
    // At least one row remains, so a composite without stages still shows a blank line, whose
    // cells are made read-only below.
    sgHIT->setRowCount(std::max(1, count));
    for (int r = 0; r < count; ++r) {
        const TDataOneHIT& s = *Copy.Stages[static_cast<size_t>(r)];
        const std::string name = s.Curve ? s.Curve->Name : std::string();
        // A stage may have no curve; it then shows an empty name and the kind name for -1.
        const int kind = s.Curve ? s.Curve->GetKind() : -1;
        sgHIT->setItem(r, kColMark, Cell(s.Active ? U("✓") : QString(), false));
        sgHIT->setItem(r, kColName, Cell(QString::fromStdString(name), false));
        sgHIT->setItem(r, kColKind,
                       Cell(QString::fromStdString(TDataComplexHIT::KindName(kind)), false));
        sgHIT->setItem(r, kColISet, Cell(Fixed(s.ISet, kISetDigits), true));
        sgHIT->setItem(r, kColTSet, Cell(Fixed(s.TSet, kTSetDigits), true));
    }
    if (count == 0)
        for (int c = 0; c < 5; ++c) sgHIT->setItem(0, c, Cell(QString(), false));
    // Keeps the cursor in place where possible. After the last of three stages is deleted the old
    // row 2 becomes min(2, 1) = 1, so the next press of a button acts on the new last stage.
    if (currentRow >= 0)
        sgHIT->setCurrentCell(std::min(currentRow, sgHIT->rowCount() - 1),
                              std::max(0, currentColumn));
    filling_ = false;
    RefreshPreview();
}

void TFormComplexHIT::RefreshPreview() {
    Copy.BuildGraph(hmNominal, &pnPreview->Series(), TToleranceIT{}, 1, tLimit_, false);
    pnPreview->Repaint();
}

// Walks the stages from top to bottom, comparing each current with the one just stored for the
// stage above. Text that is not a number leaves the stored value alone, and the final FillGrid
// puts that value back in the cell.
void TFormComplexHIT::CheckSettings() {
    // Cleared first, so that a call still in the queue does nothing and a later edit can queue a
    // new check.
    checkPending_ = false;
    if (Copy.Stages.empty()) return;
    filling_ = true;
    double prevISet = 0;
    for (size_t k = 0; k < Copy.Stages.size(); ++k) {
        TDataOneHIT& s = *Copy.Stages[k];
        const int row = static_cast<int>(k);
        double v = 0;
        if (!CellNumber(sgHIT, row, kColISet, v)) {
            ShowError(std::string(kInvalidValueText));
        } else {
            // Rounded before the tests, so the value tested is the value stored: 0.0004 becomes
            // 0.000, is refused as not positive and is replaced by 1.
            v = RoundToDigits(v, kISetDigits);
            if (v <= 0) {
                ShowError(kMustBePositiveText);
                v = 1.0;
            }
            // A current below the previous stage's is refused and the stage keeps its old one.
            // With 3.000 above and 4.000 stored here, typing 2 shows the message and leaves 4.000.
            // Typing 0 there gives both messages, since the substitute 1 is also below 3, and
            // again leaves 4.000.
            if (v < prevISet) {
                ShowError(kMustExceedText + FormatFixed(prevISet, kISetDigits));
                v = s.ISet;
            }
            s.ISet = v;
        }
        // Takes the stored value, not the typed one, so a refused entry does not become the bound
        // for the next stage.
        prevISet = s.ISet;
        if (!CellNumber(sgHIT, row, kColTSet, v)) {
            ShowError(std::string(kInvalidValueText));
        } else if (v < 0) {
            ShowError(kMustBePositiveText);
        } else {
            // Times are checked on their own; unlike the currents they are not compared between
            // stages.
            s.TSet = RoundToDigits(v, kTSetDigits);
        }
    }
    filling_ = false;
    FillGrid();
}

void TFormComplexHIT::sgHITClick(int row, int column) {
    // The row test also rejects a click on the blank line shown when there are no stages.
    if (column != kColMark || row < 0 || row >= static_cast<int>(Copy.Stages.size())) return;
    TDataOneHIT& s = *Copy.Stages[static_cast<size_t>(row)];
    s.Active = !s.Active;
    FillGrid();
}

void TFormComplexHIT::edNameExit() {
    // The trimmed name goes both to Copy and back to the field. A name of spaces only becomes
    // empty, which btOkClick refuses.
    std::string name = edName->text().toStdString();
    TrimLeftSpaces(name);
    TrimRightSpaces(name);
    Copy.Name = name;
    edName->setText(QString::fromStdString(name));
}

int TFormComplexHIT::SelectedStage() const {
    const int row = sgHIT->currentRow();
    // The blank line of an empty grid can be current too; row 0 is then not below a size of 0 and
    // the result is -1, so the callers need no test of their own.
    return row >= 0 && row < static_cast<int>(Copy.Stages.size()) ? row : -1;
}

double TFormComplexHIT::NextStageCurrent() const {
    // Keeps a new last stage above the one before it: after 2.5 it starts at 3.5.
    return Copy.Stages.empty() ? 1.0 : Copy.Stages.back()->ISet + 1;
}

void TFormComplexHIT::AppendStage(std::unique_ptr<TDataOneHIT> stage) {
    Copy.Stages.push_back(std::move(stage));
    FillGrid();
}

namespace {

// True only for a table curve without points; curves of other types have no point list and count
// as filled.
bool EmptyTable(const TDataParentHIT& curve) {
    const auto* table = dynamic_cast<const TDataHTable*>(&curve);
    return table && table->Points.empty();
}

}  // namespace

void TFormComplexHIT::btAddClick() {
    THITKind kind = hkIT;
    if (ExecuteHITKindChooser(kind, this) != mrOk) return;
    // The default name is the position the stage will get: with two stages present the new curve
    // is called "3".
    auto curve = CreateHITCurve(kind, std::to_string(Copy.Stages.size() + 1));
    if (!curve) return;
    if (ExecuteHITCurveEditor(*curve, axisKind_, color_, this) != mrOk) return;
    // The stage is created only after this point, so a cancelled editor or a table left without
    // points leaves Copy unchanged.
    if (EmptyTable(*curve)) return;
    auto stage = std::make_unique<TDataOneHIT>();
    stage->ISet = NextStageCurrent();
    stage->Curve = std::move(curve);
    AppendStage(std::move(stage));
}

void TFormComplexHIT::btEditClick() {
    const int k = SelectedStage();
    if (k < 0) return;
    auto& stage = Copy.Stages[static_cast<size_t>(k)];
    if (!stage->Curve) return;
    if (ExecuteHITCurveEditor(*stage->Curve, axisKind_, color_, this) != mrOk) return;
    // A table emptied in the editor takes its stage with it. The erase ends the validity of the
    // reference `stage`, so nothing may use it afterwards.
    if (EmptyTable(*stage->Curve)) Copy.Stages.erase(Copy.Stages.begin() + k);
    FillGrid();
}

void TFormComplexHIT::btDeleteClick() {
    const int k = SelectedStage();
    if (k < 0) return;
    Copy.Stages.erase(Copy.Stages.begin() + k);
    FillGrid();
}

void TFormComplexHIT::btCopyClick() {
    const int k = SelectedStage();
    if (k < 0) return;
    const TDataOneHIT& source = *Copy.Stages[static_cast<size_t>(k)];
    auto stage = std::make_unique<TDataOneHIT>();
    stage->Active = source.Active;
    stage->TSet = source.TSet;
    // The copy goes to the end of the list, not beside its source, so it takes the next current
    // instead of the source's, which could be lower than the last stage's.
    stage->ISet = NextStageCurrent();
    if (source.Curve) stage->Curve = CopyHITCurve(*source.Curve);
    AppendStage(std::move(stage));
}

void TFormComplexHIT::btImportClick() {
    TFileDialogRequest request;
    request.Title = "Импорт характеристики";
    request.Filter = kDccFilter;
    request.DefaultExt = "dcc";
    const std::string path = AskFileName(request).FileName;
    // A cancelled file dialog gives an empty path and ends the import without a message.
    if (path.empty() || !FileExists(path)) return;
    const auto listed = ReadDcc(path);
    if (!listed) return;
    const std::vector<std::string> names = ListDccNames(
        std::string_view(reinterpret_cast<const char*>(listed->data()), listed->size()));
    int index = -1;
    if (ExecuteDccNameChooser(names, index, this) != mrOk) return;
    auto stage = std::make_unique<TDataOneHIT>();
    stage->ISet = NextStageCurrent();
    // The file is read again once the name is chosen; the first read serves only to list the
    // names. The view passed below points into `data`, which therefore has to outlive the call.
    const auto data = ReadDcc(path);
    if (!data) return;
    stage->Curve = ImportDccCharacteristic(
        std::string_view(reinterpret_cast<const char*>(data->data()), data->size()), index);
    // The import can give no curve; the prepared stage is then dropped and the grid stays as it
    // is.
    if (stage->Curve) AppendStage(std::move(stage));
}

void TFormComplexHIT::btOkClick() {
    // The check cannot wait for its queued call here, because accept would let the caller take
    // Copy before the typed value reached it.
    if (checkPending_) CheckSettings();  // a cell committed by this very click
    if (Copy.Name.empty()) {
        ShowError(kNoNameText);
        return;
    }
    accept();
}

int ExecuteComplexHITDialog(TDataComplexHIT& composite, int axisKind, TColor color, double tLimit,
                            QWidget* parent) {
    TFormComplexHIT form(composite, axisKind, color, tLimit, parent);
    // Copy belongs to the form, so the caller's object stays untouched until this test has passed.
    if (form.exec() != QDialog::Accepted) return mrCancel;
    composite.Assign(form.Copy);
    return mrOk;
}

// ---- name chooser ------------------------------------------------------------------------------

TFormListName::TFormListName(const std::vector<std::string>& names, QWidget* parent)
    : QDialog(parent) {
    setObjectName("FormListName");
    setWindowTitle(U("Импорт характеристики"));
    auto* layout = new QVBoxLayout(this);
    lbNames = new QListWidget(this);
    lbNames->setObjectName("lbNames");
    // Items are added in the order of `names` and the list is not sorted, so a row number is also
    // an index into `names`.
    for (const std::string& n : names) lbNames->addItem(QString::fromStdString(n));
    layout->addWidget(lbNames);
    AddDialogButtons(this, layout);
}

int ExecuteDccNameChooser(const std::vector<std::string>& names, int& index, QWidget* parent) {
    // Set before the dialog runs, so a cancelled choice also overwrites what the caller had in it.
    index = -1;
    TFormListName form(names, parent);
    if (form.exec() != QDialog::Accepted) return mrCancel;
    const auto selected = form.lbNames->selectedItems();
    if (!selected.isEmpty()) index = form.lbNames->row(selected.front());
    return mrOk;
}
