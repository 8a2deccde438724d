/*
 * Edits a copy of one differential characteristic as a table with a live preview. Prepare binds
 * the copy, builds the preview and brings the controls into the characteristic's mode. Add, Edit
 * and Delete ask the copy to make the change, and FillGrid then rebuilds the table from
 * Copy.Shown() and redraws the curve, so table and preview follow the same list. The name and the
 * harmonic number are taken in when their edits are left, or at the latest in done(), which can
 * refuse to close. ExecuteDiffH gives the copy back only after an accepted dialog.
 */
#include "testsys/modules/relays/ui/FormDiffH.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "graphlib/config/ConfigGraph.h"
#include "graphlib/core/TextUtils.h"
#include "graphlib/core/ui/ValidatedEditQt.h"
#include "platform/MessageService.h"
#include "platform/qt/QtText.h"
#include "testsys/modules/relays/DifferentialGraphs.h"
#include "testsys/modules/relays/ui/FormCoordDiffH.h"
#include "testsys/shell/settings/Settings.h"
#include "testsys/testwin/ui/GraphPreviewWidget.h"
#include "testsys/testwin/ui/PageWidgets.h"

namespace {

constexpr const char* kBiasAxis = "Iт, о.е";
constexpr const char* kDiffAxis = "Iдиф, о.е";
constexpr const char* kShareAxis = "Inf / Iдиф, %";

QPushButton* Button(const QString& text, QWidget* parent, const char* name) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

}  // namespace

TFormDiffH::TFormDiffH(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Характеристика торможения");
    auto* layout = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    edName = new QLineEdit(this);
    edName->setObjectName("edName");
    edNumHarm = new QLineEdit(this);
    edNumHarm->setObjectName("edNumHarm");
    edNumHarm->setAlignment(Qt::AlignRight);
    edNumHarm->setFixedWidth(80);
    lbNumHarm = new QLabel("Номер гармоники:", this);
    top->addWidget(new QLabel("Наименование:", this), 0, 0);
    top->addWidget(edName, 0, 1, 1, 3);
    top->addWidget(lbNumHarm, 1, 0);
    top->addWidget(edNumHarm, 1, 1);
    top->setColumnStretch(3, 1);
    layout->addLayout(top);

    auto* body = new QHBoxLayout;
    gbCoordH = new QGroupBox("Координаты точек характеристики", this);
    auto* g = new QGridLayout(gbCoordH);
    rbForPoint = new QRadioButton("По точкам", gbCoordH);
    rbForDirect = new QRadioButton("По направлению", gbCoordH);
    g->addWidget(rbForPoint, 0, 0);
    g->addWidget(rbForDirect, 0, 1, 1, 2);
    sgCoordH = new QTableWidget(gbCoordH);
    sgCoordH->setObjectName("sgCoordH");
    sgCoordH->setColumnCount(3);
    sgCoordH->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgCoordH->setSelectionMode(QAbstractItemView::SingleSelection);
    sgCoordH->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgCoordH->verticalHeader()->hide();
    sgCoordH->verticalHeader()->setDefaultSectionSize(20);
    sgCoordH->setMinimumSize(270, 240);
    g->addWidget(sgCoordH, 1, 0, 1, 3);
    btAdd = Button("Добавить...", gbCoordH, "btAdd");
    btEdit = Button("Изменить...", gbCoordH, "btEdit");
    btDelete = Button("Удалить", gbCoordH, "btDelete");
    g->addWidget(btAdd, 2, 0);
    g->addWidget(btEdit, 2, 1);
    g->addWidget(btDelete, 2, 2);
    body->addWidget(gbCoordH);

    auto* pn = new QGridLayout;
    lbIDiffH = new QLabel(kDiffAxis, this);
    lbIBiasH = new QLabel(kBiasAxis, this);
    pboxPreview = new GraphPreviewWidget(this);
    pboxPreview->setObjectName("pboxPreview");
    pboxPreview->setMinimumSize(320, 280);
    pn->addWidget(lbIDiffH, 0, 0, Qt::AlignLeft);
    pn->addWidget(pboxPreview, 1, 0);
    pn->addWidget(lbIBiasH, 2, 0, Qt::AlignRight);
    pn->setRowStretch(1, 1);
    body->addLayout(pn, 1);
    layout->addLayout(body, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btOk = Button("Ok", this, "btOk");
    btCancel = Button("Отменить", this, "btCancel");
    buttons->addWidget(btOk);
    buttons->addWidget(btCancel);
    layout->addLayout(buttons);

    connect(rbForPoint, &QRadioButton::clicked, this, [this] { rbForPointClick(); });
    connect(rbForDirect, &QRadioButton::clicked, this, [this] { rbForDirectClick(); });
    connect(btAdd, &QPushButton::clicked, this, [this] { btAddClick(); });
    connect(btEdit, &QPushButton::clicked, this, [this] { btEditClick(); });
    connect(btDelete, &QPushButton::clicked, this, [this] { btDeleteClick(); });
    connect(edName, &QLineEdit::editingFinished, this, [this] { edNameExit(); });
    connect(edNumHarm, &QLineEdit::editingFinished, this, [this] { edNumHarmExit(); });
    // accept() and reject() both end in done(), which makes the final checks.
    connect(btOk, &QPushButton::clicked, this, [this] { accept(); });
    connect(btCancel, &QPushButton::clicked, this, [this] { reject(); });
    // The call goes through a replaceable function, so the handlers can run without opening a
    // modal dialog.
    CoordDialog = [this](int kind, int mode, double& first, double& second) {
        return ExecuteCoordDiffH(kind, mode, first, second, this);
    };
}

TFormDiffH::~TFormDiffH() {
    Preview.reset();  // before its paint box
}

void TFormDiffH::Prepare(int kind, TColor color, const TLibDiffHaracter& c, double fNom) {
    Kind = kind;
    FNom = fNom;
    Copy = c;
    SetPanelColors(pboxPreview, ConfigGraph.BackgroundColor);
    // The preview is set up before the mode handlers run below, because they end in
    // RefreshPreview, which does nothing while Preview is null or has no series.
    Preview = std::make_unique<TGraphPreview>(pboxPreview, TPreviewReadout{}, TPreviewReadout{},
                                              TDrawBounds{0, 0, 0, 0});
    Preview->MouseMode = pmmNone;
    Preview->UseColorSet(false);
    FillCharacteristicPreview(*Preview, nullptr, color);
    sgCoordH->setColumnWidth(0, 28);
    sgCoordH->setColumnWidth(1, 90);
    sgCoordH->setColumnWidth(2, 130);
    if (Kind == 1) {
        if (Copy.Mode == dmByDirections) {
            rbForDirect->setChecked(true);
            // setChecked() does not emit clicked, so the handler is called directly to set the
            // mode and fill the grid.
            rbForDirectClick();
            SetHeaders("Iб, о.е", "Kт, о.е (Phi г, °)");
        } else {
            rbForPoint->setChecked(true);
            rbForPointClick();
        }
        lbIBiasH->setText(kBiasAxis);
        lbNumHarm->hide();
        edNumHarm->hide();
    } else {
        rbForPoint->setChecked(true);
        // A harmonic characteristic is edited by points only, whatever mode it came with. FillGrid
        // is called directly because rbForPointClick would put the bias headings on the table.
        Copy.Mode = dmByPoints;
        FillGrid();
        rbForPoint->setEnabled(false);
        rbForDirect->setEnabled(false);
        SetHeaders(kShareAxis, kDiffAxis);
        lbIBiasH->setText(kShareAxis);
    }
    // setText() leaves the edits unmodified and emits no editingFinished, so done() sees them as
    // untouched until the user types.
    edName->setText(Q(Copy.Name));
    edNumHarm->setText(Q(FormatFixed(Copy.NumHarm, 2)));
}

// The arguments name the table columns from left to right, not the fields of an entry: column 1
// shows Second and column 2 shows First.
void TFormDiffH::SetHeaders(const QString& first, const QString& second) {
    sgCoordH->setHorizontalHeaderLabels({"№", first, second});
}

void TFormDiffH::FillGrid() {
    const TPointsDiffBias& shown = Copy.Shown();
    const bool lines = Copy.Mode != dmByPoints;
    // Clearing comes first because one row remains even for an empty list. After the last entry is
    // deleted the loop below writes nothing, and the old values would stay visible.
    sgCoordH->clearContents();
    sgCoordH->setRowCount(std::max<int>(1, static_cast<int>(shown.size())));
    for (int row = 0; row < static_cast<int>(shown.size()); ++row) {
        const TDiffPair& e = shown[static_cast<size_t>(row)];
        std::string first = FormatFixed(e.First, 3);
        // In line mode First is a slope, and its angle follows in brackets in the same cell.
        if (lines) first += " (" + FormatFixed(DiffSlopeAngle(e.First), 3) + ")";
        // Second goes before First to match the headings. A first entry with First 0.5 and Second
        // 1.2 gives row number 1, then 1.2, then 0.5, the values with three decimals.
        const std::string cells[3] = {std::to_string(row + 1), FormatFixed(e.Second, 3), first};
        for (int c = 0; c < 3; ++c) {
            auto* item = new QTableWidgetItem(Q(cells[c]));
            item->setTextAlignment(c == 0 ? Qt::AlignCenter : Qt::AlignRight | Qt::AlignVCenter);
            // The table takes ownership of the item, so it is not deleted here.
            sgCoordH->setItem(row, c, item);
        }
    }
    RefreshPreview();
}

void TFormDiffH::RefreshPreview() {
    // The grid can be filled before Prepare has made a preview; then there is nothing to draw.
    if (!Preview || Preview->Series.empty()) return;
    Copy.FillGraph(*Preview->Series.front());
    Preview->Paint();
}

int TFormDiffH::SelectedEntry() const {
    const int row = sgCoordH->currentRow();
    const int n = static_cast<int>(Copy.Shown().size());
    // The blank row shown for an empty list is not an entry, so Edit and Delete stop here.
    if (n == 0) return -1;
    // Without a valid current row the first entry is used: with three entries and a current row of
    // -1 the result is 0.
    return row >= 0 && row < n ? row : 0;
}

void TFormDiffH::rbForPointClick() {
    // The mode is set before FillGrid, since the grid and the curve are both built from the copy
    // in its current mode.
    Copy.Mode = dmByPoints;
    SetHeaders(kBiasAxis, kDiffAxis);
    FillGrid();
}

void TFormDiffH::rbForDirectClick() {
    Copy.Mode = dmByDirections;
    SetHeaders("Iб, о.е", "Kт, о.е (Phi т, °)");
    FillGrid();
}

void TFormDiffH::btAddClick() {
    double first = 0, second = 0;
    // Copy.Mode is passed as a plain number and the coordinate dialog treats 1 as a line, so the
    // values of the mode constants matter here.
    if (!CoordDialog || CoordDialog(Kind, Copy.Mode, first, second) != mrOk) return;
    // The copy itself decides whether the entry is valid. After a refusal the grid is not rebuilt,
    // and the typed values are dropped.
    if (!Copy.AddEntry({first, second})) {
        ShowError(kDiffWrongPointText);
        return;
    }
    FillGrid();
    // Rebuilding does not select the new entry, so the last row is made current for a following
    // Edit or Delete.
    sgCoordH->setCurrentCell(static_cast<int>(Copy.Shown().size()) - 1, 0);
}

void TFormDiffH::btEditClick() {
    const int index = SelectedEntry();
    if (index < 0) return;
    // The dialog works on a separate pair, so a cancelled or refused edit leaves the stored entry
    // as it was.
    TDiffPair e = Copy.Shown()[static_cast<size_t>(index)];
    if (!CoordDialog || CoordDialog(Kind, Copy.Mode, e.First, e.Second) != mrOk) return;
    if (!Copy.EditEntry(static_cast<size_t>(index), e)) {
        ShowError(kDiffWrongPointText);
        return;
    }
    FillGrid();
    // The same row is made current again, so that repeated edits stay on it.
    sgCoordH->setCurrentCell(index, 0);
}

void TFormDiffH::btDeleteClick() {
    const int index = SelectedEntry();
    if (index < 0) return;
    // The grid is rebuilt even after a refusal, which simply shows the unchanged list again.
    if (!Copy.DeleteEntry(static_cast<size_t>(index))) ShowError(kDiffWrongPointText);
    FillGrid();
}

void TFormDiffH::edNameExit() {
    // Spaces at both ends are removed, so a name made only of spaces becomes empty and is refused
    // in done().
    std::string name = S(edName->text());
    TrimLeftSpaces(name);
    TrimRightSpaces(name);
    Copy.Name = name;
    edName->setText(Q(name));
}

void TFormDiffH::edNumHarmExit() {
    double typed = 0;
    // The value 1 can lie inside the range checked below, so it is caught separately. The edit
    // then goes back to the last accepted number.
    if (TryStrToFloat(S(edNumHarm->text()), typed) && typed == 1) {
        ShowError(kDiffHarmonicOneText);
        edNumHarm->setText(Q(FormatFixed(Copy.NumHarm, 2)));
        return;
    }
    // A nominal frequency of zero or less is replaced by 50, which keeps the division below valid.
    const double fNom = FNom > 0 ? FNom : 50;
    // The highest harmonic is the one whose frequency still reaches FreqMax: a limit of 1000 at 50
    // nominal would allow numbers up to 20.
    Copy.NumHarm =
        ValidateFloatEditRange(edNumHarm, 2, "", DeviceRangeTable.FreqMax / fNom, 0, Copy.NumHarm);
}

// Cancelling skips the checks, so an empty name does not stop the user from leaving.
void TFormDiffH::done(int result) {
    if (result == QDialog::Accepted) {
        // What is typed in the edits counts, as when they are left before "Ok".
        if (edName->isModified()) edNameExit();
        // The harmonic edit is hidden for a bias characteristic, and its number is then not
        // validated.
        if (edNumHarm->isVisible() && edNumHarm->isModified()) edNumHarmExit();
        if (Copy.Name.empty()) {
            ShowError(kDiffNoNameText);
            // Returning without calling QDialog::done() keeps the dialog open, so the user can
            // enter a name.
            return;
        }
    }
    QDialog::done(result);
}

int ExecuteDiffH(int kind, TColor color, TLibDiffHaracter& c, double fNom, QWidget* parent) {
    TFormDiffH form(parent ? parent : QApplication::activeWindow());
    form.Prepare(kind, color, c, fNom);
    const int result = form.exec();
    // QDialog reports a rejection as 0, which is turned into mrCancel; other codes pass through.
    // In both cases the caller's characteristic is untouched.
    if (result != QDialog::Accepted) return result == QDialog::Rejected ? mrCancel : result;
    c = form.Copy;
    return mrOk;
}
