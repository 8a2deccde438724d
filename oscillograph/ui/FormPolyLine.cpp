/*
 * Edits a polyline zone on a copy and hands the copy back on Ok. Segments are numbered from 1:
 * grid row r shows segment r + 1, and the same number indexes zone_.Elements, whose entry 0 is not
 * a segment. Adding, editing and deleting follow one path: the segment dialog or a deletion
 * changes zone_, FillGrid rebuilds the rows, and SelectSegment makes one current again. The
 * current row drives the highlight in the preview through the grid's signal.
 */
#include "oscillograph/ui/FormPolyLine.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "graphlib/core/TextUtils.h"
#include "graphlib/core/ui/DialogKit.h"
#include "oscillograph/ZoneEditing.h"
#include "oscillograph/ui/FormCoord.h"
#include "oscillograph/ui/ZoneParamsBox.h"
#include "oscillograph/ui/ZonePreviewBox.h"
#include "platform/MessageService.h"

namespace {

constexpr int kDigits = 4;

QTableWidgetItem* Cell(const std::string& text) {
    auto* item = new QTableWidgetItem(QString::fromStdString(text));
    // Without the editable flag the coordinates can be changed only through the segment dialog,
    // which keeps the grid a plain view of zone_.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

}  // namespace

TFormPolyLine::TFormPolyLine(const TZonaPolyLine& zone, TColor background, TColor colour2,
                             TColor colour3, QWidget* parent)
    : QDialog(parent) {
    using DialogKit::Named;
    zone_.Assign(zone);
    // Set after Assign, so the dialog opens on the first segment whatever highlight the given zone
    // carried.
    zone_.HighlightedElement = 1;
    (void)colour3;
    DialogKit::ApplyDialogFont(this);
    setWindowTitle("Полилиния");

    preview_ = Named(new TZonePreviewBox(this), "pbPreview");
    preview_->setMinimumSize(220, 220);
    // The colours are captured by value because the preview calls this long after the
    // constructor's parameters are gone.
    preview_->OnPaint = [this, background, colour2](Canvas& c, int w, int h) {
        c.brush = {background, BrushStyle::Solid};
        c.FillRect({0, 0, w, h});
        zone_.PaintPreview(c, w, h, background, colour2, 1, 0);
        c.font.color = colour2;
        c.brush.style = BrushStyle::Clear;
        c.TextOut(w - 40, h - 16, "R, Ом");
        c.TextOut(4, 2, "X, Ом");
    };
    params_ = new TZoneParamsBox(this, zone_);
    params_->OnChanged = [this] { preview_->update(); };

    auto* gbParams = Named(new QGroupBox("Параметры"), "gbParams");
    auto* form = new QFormLayout(gbParams);
    params_->AddNameRow(form);
    params_->AddTripRows(form);
    params_->AddTolerances(form);
    params_->AddOutlineRows(form);
    auto* gbPreview = Named(new QGroupBox("Образец"), "gbPreview");
    (new QVBoxLayout(gbPreview))->addWidget(preview_);

    auto* gbCoord = Named(new QGroupBox("Координаты участков полилинии"), "gbCoord");
    sgCoord = Named(new QTableWidget(1, 7), "sgCoord");
    sgCoord->setHorizontalHeaderLabels({"Тип", "R0", "X0", "R1", "X1", "R2", "X2"});
    sgCoord->verticalHeader()->hide();
    sgCoord->verticalHeader()->setDefaultSectionSize(18);
    sgCoord->setColumnWidth(0, 40);
    for (int c = 1; c < 7; ++c) sgCoord->setColumnWidth(c, 70);
    sgCoord->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgCoord->setSelectionMode(QAbstractItemView::SingleSelection);
    sgCoord->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Room for the type column, six coordinate columns and 4 px more: 40 + 420 + 4 = 464 px wide.
    sgCoord->setMinimumSize(40 + 6 * 70 + 4, 110);
    connect(sgCoord, &QTableWidget::currentCellChanged, this, [this](int row) {
        // The row is -1 when the grid has no current cell; the last highlight then stays.
        if (row < 0) return;
        zone_.HighlightedElement = row + 1;
        preview_->update();
    });
    btAdd = Named(new QPushButton("Добавить..."), "btAdd");
    btEdit = Named(new QPushButton("Изменить..."), "btEdit");
    btDelete = Named(new QPushButton("Удалить"), "btDelete");
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btAdd, btEdit, btDelete}) {
        // Keeps Enter from pressing one of these buttons in place of the dialog's default button.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    connect(btAdd, &QPushButton::clicked, this, &TFormPolyLine::btAddClick);
    connect(btEdit, &QPushButton::clicked, this, &TFormPolyLine::btEditClick);
    connect(btDelete, &QPushButton::clicked, this, &TFormPolyLine::btDeleteClick);
    auto* cv = new QVBoxLayout(gbCoord);
    cv->addWidget(sgCoord);
    cv->addLayout(buttons);

    SegmentDialog = [this](int count, int row, bool adding, int& kind, TDrawPoint& p0,
                           TDrawPoint& p1, TDrawPoint& p2) {
        return ExecuteSegmentDialog(count, row, adding, kind, p0, p1, p2, this);
    };

    auto* top = new QHBoxLayout;
    top->addWidget(gbParams);
    top->addWidget(gbPreview, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(gbCoord);
    layout->addLayout(DialogKit::OkCancelButtons(this));
    FillGrid();
    DialogKit::CentreDialog(this, true);
}

// Rebuilds the grid from zone_. Old cells are cleared first, since a line fills only four
// coordinate cells and would otherwise leave an arc's R2 and X2 in its row. A zone without
// segments still shows one blank row.
void TFormPolyLine::FillGrid() {
    const std::vector<TZoneSegment> segments = PolyLineSegments(zone_);
    sgCoord->clearContents();
    sgCoord->setRowCount(std::max<int>(1, static_cast<int>(segments.size())));
    for (size_t r = 0; r < segments.size(); ++r) {
        const TZoneSegment& s = segments[r];
        const int row = static_cast<int>(r);
        sgCoord->setItem(row, 0, Cell(s.Kind == 1 ? "Дуга" : "Лінія"));
        const double values[6] = {s.P0.X, s.P0.Y, s.P1.X, s.P1.Y, s.P2.X, s.P2.Y};
        // An arc (kind 1) fills columns 1 to 6 with three points; a line fills columns 1 to 4 with
        // two.
        for (int c = 0; c < (s.Kind == 1 ? 6 : 4); ++c)
            sgCoord->setItem(row, c + 1, Cell(FormatFixed(values[c], kDigits)));
    }
    preview_->update();
}

// Returns the current segment's number, or 0 when there is none. With 4 elements the valid numbers
// are 1 to 3. The blank row of an empty zone gives 1, which fails the size test and becomes 0.
// Testing row >= 1 first keeps a negative value out of the unsigned cast.
int TFormPolyLine::CurrentSegment() const {
    const int row = sgCoord->currentRow() + 1;
    return row >= 1 && static_cast<size_t>(row) < zone_.Elements.size() ? row : 0;
}

void TFormPolyLine::SelectSegment(int row) {
    // Moving the current cell raises currentCellChanged, whose handler sets the highlight and
    // repaints the preview.
    sgCoord->setCurrentCell(row - 1, 0);
}

void TFormPolyLine::btAddClick() {
    const int count = static_cast<int>(zone_.Elements.size());
    TZoneSegment s;
    s.P0 = NextSegmentStart(zone_);
    // The element count doubles as the new segment's number: 4 elements mean 3 segments, so the
    // next is number 4. The dialog fills the local s, so cancelling leaves zone_ as it was.
    if (SegmentDialog(count, count, true, s.Kind, s.P0, s.P1, s.P2) != mrOk) return;
    AddSegment(zone_, s);
    FillGrid();
    SelectSegment(static_cast<int>(zone_.Elements.size()) - 1);
}

void TFormPolyLine::btEditClick() {
    const int row = CurrentSegment();
    if (row == 0) return;
    // A copy of the segment, taken at row - 1 because the vector counts from 0; zone_ changes only
    // after Ok.
    TZoneSegment s = PolyLineSegments(zone_)[static_cast<size_t>(row - 1)];
    if (SegmentDialog(static_cast<int>(zone_.Elements.size()), row, false, s.Kind, s.P0, s.P1,
                      s.P2) != mrOk)
        return;
    ReplaceSegment(zone_, row, s);
    FillGrid();
    SelectSegment(row);
}

void TFormPolyLine::btDeleteClick() {
    const int row = CurrentSegment();
    if (row == 0) return;
    DeleteSegment(zone_, row);
    FillGrid();
    // Keeps the same number selected, or the new last one when the end was removed. If deleting
    // segment 3 leaves 3 elements, min(3, max(1, 2)) selects 2. With no segments left the inner
    // max gives 1, the blank row.
    SelectSegment(
        std::min<int>(row, std::max<int>(1, static_cast<int>(zone_.Elements.size()) - 1)));
}

int ExecutePolyLineDialog(TZonaPolyLine& zone, TColor background, TColor colour2, TColor colour3,
                          QWidget* parent) {
    TFormPolyLine form(zone, background, colour2, colour3, parent);
    if (form.exec() != QDialog::Accepted) return mrCancel;
    // Emptied before Assign so that none of the zone's old elements can remain beside the copy's.
    zone.ClearElements();
    zone.Assign(form.Zone());
    return mrOk;
}
