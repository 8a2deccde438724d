// The overcurrent window's test page: the point grid with its column menu, the point buttons
// and their dialogs, the characteristic graphs and markers, the mouse on the preview, the
// Start buttons and the run's view.

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include <algorithm>
#include <cmath>

#include "graphlib/core/TextUtils.h"
#include "platform/MessageService.h"
#include "platform/qt/QtText.h"
#include "testsys/modules/relays/OvercurrentGraphs.h"
#include "testsys/modules/relays/ui/FormMultiPIT.h"
#include "testsys/modules/relays/ui/FormOvercurrent.h"
#include "testsys/modules/relays/ui/FormPI.h"
#include "testsys/modules/relays/ui/ResultMarks.h"
#include "testsys/shell/cfgdevice/ui/ContactStateBox.h"
#include "testsys/testwin/ui/GraphPreviewWidget.h"

namespace {

// Heading and width of one column kind. The widths are unscaled; SetupPointsGrid multiplies them
// by kWidthScale.
struct TColumnDesign {
    const char* Heading;
    int Width;  // pixels of the design
};
// The position in this table is the column kind, so its order must match the ocg constants. Hidden
// columns keep their entry. A width of 49 becomes 66 pixels on screen: 49 * 1.35 = 66.15, cut by
// the cast.
constexpr TColumnDesign kColumns[kOcGridColumns] = {
    {"№", 23},         {"", 17},      {"I, о.е", 49},    {"I, A", 49},
    {"Tс.уст, с", 55}, {"Tс, с", 49}, {"Tс.min, с", 58}, {"Tс.max, с", 58}};
/// The design's widths were for a narrower font.
constexpr double kWidthScale = 1.35;

/// The image of a verdict, or -1 for none.
int MarkOf(TPointResult result, bool characteristic) {
    // Tested first, so an undetermined point gets its image even without a characteristic, while
    // pass and fail show only when one is active.
    if (result == ocUndetermined) return 2;
    if (!characteristic) return -1;
    if (result == ocFail) return 0;
    if (result == ocPass) return 1;
    return -1;
}

// The caller decides whether the value means anything; when it does not, the cell stays blank
// instead of showing a number.
std::string Time4(double t, bool shown) {
    return shown ? FormatFixed(t, 4) : std::string();
}

}  // namespace

// ---- the grid --------------------------------------------------------------------------------

int TFormOvercurrent::GetGridColumn(int kind) const {
    // The position is the number of visible kinds before this one. With only kind 1 hidden, kind 3
    // lands in column 2. A hidden kind gives -1, which callers must test before they touch the
    // grid.
    if (!Object || !Object->Colors.ColumnVisible(kind)) return -1;
    int column = 0;
    for (int k = 0; k < kind; ++k)
        if (Object->Colors.ColumnVisible(k)) ++column;
    return column;
}

// Has to use the same visibility test as GetGridColumn, or a position from there could fall
// outside the grid.
int TFormOvercurrent::GetVisibleColumnCount() const {
    int n = 0;
    for (int k = 0; k < kOcGridColumns; ++k)
        if (Object && Object->Colors.ColumnVisible(k)) ++n;
    return n;
}

// An empty list still leaves one blank row in the grid, so a current row alone does not prove that
// a point exists. A result of 0 or more also guarantees that Object is set, which the edit and
// delete handlers rely on.
int TFormOvercurrent::CurrentPointIndex() const {
    if (!Object || Object->Points.empty()) return -1;
    const int row = sgIT->currentRow();
    return row >= 0 && row < static_cast<int>(Object->Points.size()) ? row : -1;
}

void TFormOvercurrent::SetupPointsGrid() {
    // The previous value is put back at the end rather than false, so a call from inside another
    // fill does not end the outer one.
    const bool was = filling_;
    filling_ = true;
    sgIT->setColumnCount(GetVisibleColumnCount());
    for (int kind = 0; kind < kOcGridColumns; ++kind) {
        const int column = GetGridColumn(kind);
        if (column < 0) continue;
        sgIT->setHorizontalHeaderItem(column, new QTableWidgetItem(kColumns[kind].Heading));
        sgIT->setColumnWidth(column, static_cast<int>(kColumns[kind].Width * kWidthScale));
    }
    filling_ = was;
}

// Needs a valid row and a set Object, and expects the list to be sorted and the point's times
// computed already, as FillPointsGrid does before calling it.
void TFormOvercurrent::FillPointRow(int row) {
    const TObjOvercurrent& o = *Object;
    const TPointITRange& p = o.Points[static_cast<size_t>(row)];
    const bool characteristic = o.ActiveHIT != nullptr;
    // Hidden kinds drop out here, so the calls below can name the columns without testing their
    // visibility.
    const auto set = [&](int kind, const std::string& text) {
        const int column = GetGridColumn(kind);
        if (column < 0) return;
        auto* item = new QTableWidgetItem(Q(text));
        item->setTextAlignment(kind == ocgNumber ? Qt::AlignCenter
                                                 : Qt::AlignRight | Qt::AlignVCenter);
        // A point the test set cannot give stays in the list, greyed, and a run skips it.
        if (!o.PointInRange(p)) item->setForeground(QColor(150, 150, 150));
        sgIT->setItem(row, column, item);
    };
    set(ocgNumber, std::to_string(row + 1));
    // The relative cell stays blank without a characteristic or a positive unit, which also
    // prevents a division by zero. With a unit of 5 A, a point at 12.5 A shows 2.500. Negative
    // calculated times leave their cells blank too.
    const double unit = o.RelativeUnit();
    set(ocgRelative, characteristic && unit > 0 ? FormatFixed(p.Current / unit, 3) : std::string());
    set(ocgAmperes, FormatFixed(p.Current, 3));
    set(ocgTimeNom, Time4(p.TimeNom, characteristic && p.TimeNom >= 0));
    set(ocgTimeMin, Time4(p.TimeMin, characteristic && p.TimeMin >= 0));
    set(ocgTimeMax, Time4(p.TimeMax, characteristic && p.TimeMax >= 0));
    set(ocgMeasured, Time4(p.TimeMeasured, MeasuredTimeShown(p)));
    ShowMark(row);
}

// Puts a fresh item into the cell each time, so an image from an earlier verdict disappears when
// the new one has none. The table owns the item and deletes the one it replaces.
void TFormOvercurrent::ShowMark(int row) {
    const int column = GetGridColumn(ocgMark);
    if (column < 0 || !Object || row < 0 || row >= static_cast<int>(Object->Points.size())) return;
    auto* item = new QTableWidgetItem;
    item->setBackground(Qt::white);
    const int image =
        MarkOf(Object->Points[static_cast<size_t>(row)].Result, Object->ActiveHIT != nullptr);
    if (image >= 0) item->setIcon(QIcon(ResultMarkPixmap(image)));
    item->setData(Qt::UserRole, image);
    sgIT->setItem(row, column, item);
}

// Rebuilds the rows and also changes the list itself: the points are sorted and their times
// computed again. An index or reference taken before the call may name another point afterwards.
void TFormOvercurrent::FillPointsGrid() {
    if (!Object) return;
    TObjOvercurrent& o = *Object;
    if (Preview) Preview->ShowMark = false;
    const bool was = filling_;
    filling_ = true;
    // This keeps a row number, not a point. After the last of five rows is deleted, 4 is kept and
    // cut to 3 below; no current row counts as 0.
    const int keep = std::max(sgIT->currentRow(), 0);
    sgIT->clearContents();
    if (o.Points.empty()) {
        // The blank row stands for an empty list. This early way out must restore filling_ itself.
        sgIT->setRowCount(1);
        filling_ = was;
        return;
    }
    o.SortPoints();
    sgIT->setRowCount(static_cast<int>(o.Points.size()));
    for (int row = 0; row < static_cast<int>(o.Points.size()); ++row) {
        o.CalcPointTimes(o.Points[static_cast<size_t>(row)]);
        FillPointRow(row);
    }
    sgIT->setCurrentCell(std::min(keep, sgIT->rowCount() - 1), 0);
    filling_ = was;
    PlaceSelectedCircle();
}

// Refreshes only the measured times and the marks. Nothing is sorted, so the points keep their
// rows while a list is being run.
void TFormOvercurrent::FillMeasuredColumn() {
    if (!Object) return;
    const int column = GetGridColumn(ocgMeasured);
    for (int row = 0; row < static_cast<int>(Object->Points.size()) && row < sgIT->rowCount();
         ++row) {
        const TPointITRange& p = Object->Points[static_cast<size_t>(row)];
        if (column >= 0) {
            auto* item = new QTableWidgetItem(Q(Time4(p.TimeMeasured, MeasuredTimeShown(p))));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            sgIT->setItem(row, column, item);
        }
        // Outside the column test, because the mark may be visible while the measured time is
        // hidden.
        ShowMark(row);
    }
}

void TFormOvercurrent::PlaceSelectedCircle() {
    if (Preview && Object) PlaceSelectedPointCircle(*Preview, *Object, CurrentPointIndex());
}

// Takes the chosen point's current as the test current. TestCurrent must be set before the marker
// is updated and before BuildFaultRegime, which both work from Object. Without an active
// characteristic only the grid is redrawn.
void TFormOvercurrent::sgITSelectCell(int row) {
    if (!Object || !Preview) return;
    TObjOvercurrent& o = *Object;
    if (!o.Points.empty() && o.ActiveHIT && row >= 0 && row < static_cast<int>(o.Points.size())) {
        PlaceSelectedPointCircle(*Preview, o, row);
        o.TestCurrent = o.Points[static_cast<size_t>(row)].Current;
        edITest->setText(Q(FormatFixed(o.TestCurrent, 3)));
        UpdateTestCurrentMarker();
        RepaintPreview();
        o.BuildFaultRegime();
    }
    sgIT->viewport()->update();
}

// The action carries its column kind as data. Hiding one kind shifts the ones after it, so the
// headings and the cells are both laid out again.
void TFormOvercurrent::miIClick(QAction* item) {
    if (!Object) return;
    const int kind = item->data().toInt();
    Object->Colors.SetColumnVisible(kind, item->isChecked());
    SetupPointsGrid();
    FillPointsGrid();
}

void TFormOvercurrent::pmVisibleColTablePopup() {
    if (!Object) return;
    for (int kind = ocgRelative; kind < kOcGridColumns; ++kind)
        miI[static_cast<size_t>(kind)]->setChecked(Object->Colors.ColumnVisible(kind));
}

// ---- point buttons ---------------------------------------------------------------------------

void TFormOvercurrent::btAddClick() {
    // Written as a negated comparison so that NaN is refused as well; a test for <= 0 would let it
    // through.
    if (!Object || !(Object->TestCurrent > 0)) return;
    TPointITRange p;
    p.Current = Object->TestCurrent;
    Object->Points.push_back(p);
    // The grid goes first because it sorts the list and computes the new point's times; the graphs
    // are then built from the updated object.
    FillPointsGrid();
    BuildCharacteristicGraphs(false);
    RepaintPreview();
}

void TFormOvercurrent::btAddMasClick() {
    if (!Object) return;
    TObjOvercurrent& o = *Object;
    double start = 1.0, end = 10.0, step = 0.1;
    if (o.ActiveHIT) start = o.ActiveHIT->GetStartCurrent(true, o.NominalCurrent(), o.MaxTime);
    const int result =
        ArrayDialog ? ArrayDialog(start, end, step) : ExecuteMultiPIT(start, end, step, this);
    if (result != mrOk) return;
    // Only the end is cut, and the array goes ahead: with a limit of 40 A, an entry of 60
    // continues as 40. btEditClick refuses such a value instead.
    if (end > o.MaxCurrent()) {
        ShowWarning(kOcCurrentTooLargeText + FormatFixed(o.MaxCurrent(), 2) + " A");
        end = o.MaxCurrent();
    }
    std::vector<double> currents;
    // The currents are collected apart from the points, so a rejected array leaves the list as it
    // was.
    if (!OvercurrentPointArray(start, end, step, currents)) {
        ShowError(kOcWrongArrayText);
        return;
    }
    for (double i : currents) {
        TPointITRange p;
        p.Current = i;
        o.Points.push_back(p);
    }
    FillPointsGrid();
    BuildCharacteristicGraphs(false);
    RepaintPreview();
}

void TFormOvercurrent::btEditClick() {
    const int index = CurrentPointIndex();
    if (index < 0) return;
    TObjOvercurrent& o = *Object;
    // The dialog gets a copy, so a cancelled, non-positive or too large entry leaves the point
    // untouched.
    double current = o.Points[static_cast<size_t>(index)].Current;
    const int result = PointDialog ? PointDialog(current) : ExecutePI(current, this);
    if (result != mrOk || !(current > 0)) return;
    if (current > o.MaxCurrent()) {
        ShowWarning(kOcCurrentTooLargeText + FormatFixed(o.MaxCurrent(), 2) + " A");
        return;
    }
    // This reference must not be used after FillPointsGrid, whose sorting can move another point
    // into its place.
    TPointITRange& p = o.Points[static_cast<size_t>(index)];
    p.Current = current;
    // The point was never tested at its new current: its verdict goes with its time.
    p.TimeMeasured = 0;
    p.Result = ocNotTested;
    p.OperatedBeforeFault = false;
    FillPointsGrid();
    BuildCharacteristicGraphs(false);
    RepaintPreview();
}

void TFormOvercurrent::btDeleteClick() {
    const int index = CurrentPointIndex();
    if (index < 0) return;
    // The row serves as the list index because FillPointsGrid sorts the list before it writes the
    // rows.
    Object->Points.erase(Object->Points.begin() + index);
    FillPointsGrid();
    BuildCharacteristicGraphs(false);
    RepaintPreview();
}

void TFormOvercurrent::btDeleteAllClick() {
    if (!Object || AskQuestion(kOcDeleteAllText, mbYesNo) != mrYes) return;
    Object->ClearPoints();
    FillPointsGrid();
    BuildCharacteristicGraphs(false);
    RepaintPreview();
}

// ---- graphs ----------------------------------------------------------------------------------

void TFormOvercurrent::RepaintPreview() {
    if (Preview) Preview->Paint();
}

// The leading :: picks the free function; without it the name would mean this method. Building for
// a report does not repaint the window.
void TFormOvercurrent::BuildCharacteristicGraphs(bool forReport) {
    if (!Preview || !Object) return;
    ::BuildCharacteristicGraphs(*Preview, *Object, forReport);
    if (!forReport) RepaintPreview();
}

// Does not paint, unlike BuildCharacteristicGraphs; the caller has to, as ShowListResults does.
void TFormOvercurrent::BuildResultGraph(bool forReport) {
    if (Preview && Object) ::BuildResultGraph(*Preview, *Object, forReport);
}

void TFormOvercurrent::UpdateTestCurrentMarker() {
    if (Preview && Object) ::UpdateTestCurrentMarker(*Preview, *Object);
}

void TFormOvercurrent::UpdateSelectedPointMarker() {
    if (Preview && Object) ::UpdateSelectedPointMarker(*Preview, *Object, CurrentPointIndex());
}

void TFormOvercurrent::BuildSampleGraph() {
    if (!PreviewKZ || !Object) return;
    ::BuildSampleGraph(*PreviewKZ, *Object);
    PreviewKZ->Paint();
}

void TFormOvercurrent::PreviewMouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (!Preview || !Object) return;
    // The preview handles the click first in every mode. Only a left click in point mode with an
    // active characteristic goes on to set the test current.
    Preview->MouseDown(button, shift, x, y);
    TObjOvercurrent& o = *Object;
    if (Preview->MouseMode != pmmPoint || button != TMouseButton::Left || !o.ActiveHIT) return;
    Preview->ShowTestPoint = false;
    double i = Preview->PixelToValueX(x);
    // With Units other than 1 the axis counts in relative units: a click at 2.5 with a unit of 5 A
    // means 12.5 A.
    if (o.Units != 1) i *= o.RelativeUnit();
    // A click beyond the limit is taken as the limit. NaN passes through std::min unchanged and is
    // refused by the test below.
    i = std::min(i, o.MaxCurrent());
    if (i > 0 && std::isfinite(i)) {
        o.TestCurrent = i;
        edITest->setText(Q(FormatFixed(i, 3)));
        UpdateTestCurrentMarker();
    }
    RepaintPreview();
    o.BuildFaultRegime();
}

// ---- the run ---------------------------------------------------------------------------------

bool TFormOvercurrent::StorePointResult() {
    // Without a Run object the result counts as stored.
    return Run ? Run->StorePointResult() : true;
}

void TFormOvercurrent::EvaluatePoint(TPointITRange& point) {
    if (Object) Object->EvaluatePoint(point);
}

void TFormOvercurrent::EnableRunControls(bool enabled, bool single) {
    EnableRunFrame(enabled, single, {gbTypKZ, gbParam, gbPreview}, {edITest});
}

void TFormOvercurrent::ShowPointStarted(int index) {
    TObjOvercurrent& o = *Object;
    SelectPointRow(sgIT, index, std::max(sgIT->currentColumn(), 0));
    edITest->setText(Q(FormatFixed(o.TestCurrent, 3)));
    UpdateTestCurrentMarker();
    RepaintPreview();  // the time range the line reaches to
    // The line is built from the range that the paint above has settled, so a second paint is
    // needed to show it.
    UpdateSelectedPointMarker();
    RepaintPreview();
}

void TFormOvercurrent::ShowListResults() {
    FillMeasuredColumn();
    BuildResultGraph(false);
    RepaintPreview();
}

void TFormOvercurrent::ShowPointStored(bool single, int index) {
    if (!single) {
        ShowListResults();
        return;
    }
    // A single test refills the whole grid, which restores the selection by its old row; the
    // tested point is therefore selected again below.
    FillPointsGrid();
    if (index >= 0 && index < sgIT->rowCount()) {
        SelectPointRow(sgIT, index, 0);
        PlaceSelectedCircle();
    }
    BuildCharacteristicGraphs(false);
}

void TFormOvercurrent::ShowRunEnded() {
    // The size is checked before indexing. The line is hidden rather than removed, so the other
    // series keep their positions.
    if (Preview && Preview->Series.size() > ocsSelectedLine)
        Preview->Series[ocsSelectedLine]->Visible = false;
    RepaintPreview();
}
