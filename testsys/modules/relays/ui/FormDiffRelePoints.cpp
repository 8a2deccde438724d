// The differential window's characteristic libraries and test page: the library grids with
// their buttons and previews, the current point with its spin buttons and the preview's mouse,
// the test-point grid with its column menu and buttons, the operate characteristic's graphs,
// the Start buttons and the run's view.

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include <algorithm>
#include <cmath>

#include "graphlib/core/TextUtils.h"
#include "platform/MessageService.h"
#include "platform/qt/QtText.h"
#include "testsys/modules/relays/DifferentialGraphs.h"
#include "testsys/modules/relays/ui/FormDiffRele.h"
#include "testsys/modules/relays/ui/ResultMarks.h"
#include "testsys/regimes/VectDiagram.h"
#include "testsys/shell/cfgdevice/ui/ContactStateBox.h"
#include "testsys/testwin/ui/FormMessage.h"
#include "testsys/testwin/ui/GraphPreviewWidget.h"
#include "testsys/testwin/ui/SpinButton.h"

namespace {

// Describes one column of the test-point grid: its heading in each of the two test kinds and its
// width before scaling. The null Harmonic headings belong to the two time columns, which
// FillPointRow fills only outside the harmonic test.
struct TColumnDesign {
    const char* Bias;
    const char* Harmonic;
    int Width;  // pixels of the design
};
// Indexed by the logical column, the numbering of the dg constants, not by the position in the
// grid, which shifts when columns are hidden. An entry moved here must move in those constants
// too.
constexpr TColumnDesign kColumns[8] = {
    {"№", "№", 23},
    {"", "", 17},
    {"Iт, о.е", "Inf / Iдиф, %", 55},
    {"Iдиф, о.е", "Iдиф, о.е", 55},
    {"I1, А", "I1, А", 50},
    {"I2, А", "I2, А", 50},
    {"tуст, с", nullptr, 50},
    {"tc.р, с", nullptr, 50},
};
// Replaces the 55 of the dgBias column in the harmonic test, whose heading is longer. After
// scaling, 65 * 1.35 gives 87 pixels instead of 74.
constexpr int kHarmonicShareWidth = 65;
/// The design's widths were for a narrower font.
constexpr double kWidthScale = 1.35;
// Lies just under the largest finite double, so stepping up has no practical limit, yet an
// infinite or NaN result still fails the <= test in the spin handlers.
constexpr double kNoLimit = 1.7e308;

int Columns(TDiffTestKind kind) {
    return kind == dtHarmonic ? kDiffHarmonicColumns : kDiffBiasColumns;
}

QTableWidgetItem* Cell(const std::string& text,
                       Qt::Alignment align = Qt::AlignRight | Qt::AlignVCenter) {
    auto* item = new QTableWidgetItem(Q(text));
    item->setTextAlignment(align);
    return item;
}

}  // namespace

// ---- the libraries ---------------------------------------------------------------------------

std::vector<TLibDiffHaracter>& TFormDiffRele::Library(bool harmonic) {
    // Returns a reference into Object, so the button handlers add to and erase from the stored
    // library itself, not a copy.
    return harmonic ? Object->LibHH : Object->LibGH;
}

// Also a reference: assigning to the result changes which characteristic the test uses. The number
// may lie outside the library, so the readers check or clamp it.
int32_t& TFormDiffRele::LibraryIndex(bool harmonic) {
    return harmonic ? Object->IndexHH : Object->IndexGH;
}

// Builds both library pages. The previews have to exist before ShowGHPreview and ShowHHPreview
// run, because those return at once without one.
void TFormDiffRele::SetupCharacteristicLists() {
    for (QTableWidget* g : {sgDiffGH, sgDiffHH}) {
        g->setColumnCount(3);
        g->setHorizontalHeaderLabels({"", "Наименование", "Гармоника"});
        g->setColumnWidth(0, static_cast<int>(17 * kWidthScale));
        g->setColumnWidth(1, static_cast<int>(150 * kWidthScale));
        g->setColumnWidth(2, static_cast<int>(60 * kWidthScale));
    }
    PreviewGH = std::make_unique<TGraphPreview>(pboxPreviewGH, TPreviewReadout{}, TPreviewReadout{},
                                                TDrawBounds{0, 0, 0, 0});
    PreviewHH = std::make_unique<TGraphPreview>(pboxPreviewHH, TPreviewReadout{}, TPreviewReadout{},
                                                TDrawBounds{0, 0, 0, 0});
    for (TGraphPreview* p : {PreviewGH.get(), PreviewHH.get()}) {
        p->MouseMode = pmmNone;
        // A null characteristic gives a preview without a chosen curve; the Show calls below put
        // in the real one.
        FillCharacteristicPreview(*p, nullptr, Object->Colors.Cell(dcCurve));
    }
    FillGHGrid();
    FillHHGrid();
    ShowGHPreview();
    ShowHHPreview();
    // filling_ is raised around the page switch, as around the grid fills, to mark a change made
    // by the code and not by the user.
    filling_ = true;
    pageHaracter->setCurrentWidget(Object->TestKind == dtHarmonic ? pageHarmonicH : pageGeneralH);
    filling_ = false;
}

// The common last step of the library buttons and of a row selection. Library and index must be
// final by now, since both the grid's mark and the preview are drawn from them.
void TFormDiffRele::RefreshLibrary(bool harmonic) {
    harmonic ? FillHHGrid() : FillGHGrid();
    harmonic ? ShowHHPreview() : ShowGHPreview();
}

// Rebuilds one library grid from scratch. An empty library still keeps one blank row, so a row
// number from the grid is not proof that a characteristic exists.
void TFormDiffRele::FillLibraryGrid(bool harmonic) {
    QTableWidget* g = harmonic ? sgDiffHH : sgDiffGH;
    const auto& lib = Library(harmonic);
    const int32_t index = LibraryIndex(harmonic);
    // The earlier state is put back at the end instead of false, so a fill started inside another
    // one does not lower the flag too soon.
    const bool was = filling_;
    filling_ = true;
    g->clearContents();
    g->setRowCount(std::max<int>(1, static_cast<int>(lib.size())));
    for (int row = 0; row < static_cast<int>(lib.size()); ++row) {
        const TLibDiffHaracter& c = lib[static_cast<size_t>(row)];
        // Column 0 marks the characteristic the test uses.
        auto* mark = new QTableWidgetItem;
        mark->setBackground(Qt::white);
        if (row == index) mark->setIcon(QIcon(ResultMarkPixmap(1)));
        // Keeps the mark as data beside the icon, so it can be read back from the cell without
        // comparing pictures.
        mark->setData(Qt::UserRole, row == index);
        g->setItem(row, 0, mark);
        g->setItem(row, 1, Cell(c.Name, Qt::AlignLeft | Qt::AlignVCenter));
        g->setItem(row, 2, Cell(FormatFixed(c.NumHarm, 2)));
    }
    // Only the selection is clamped, the stored index is left alone: an index of 7 in a library of
    // 3 selects row 2, and no row gets the mark.
    if (!lib.empty())
        g->setCurrentCell(std::clamp<int>(index, 0, static_cast<int>(lib.size()) - 1), 1);
    filling_ = was;
}

void TFormDiffRele::FillGHGrid() {
    FillLibraryGrid(false);
}

void TFormDiffRele::FillHHGrid() {
    FillLibraryGrid(true);
}

// Draws the chosen general characteristic. An index outside the library, such as -1 or any index
// into an empty library, passes null, so the previous curve does not stay on show.
void TFormDiffRele::ShowGHPreview() {
    if (!PreviewGH) return;
    const auto& lib = Object->LibGH;
    const int32_t i = Object->IndexGH;
    const bool inside = i >= 0 && static_cast<size_t>(i) < lib.size();
    FillCharacteristicPreview(*PreviewGH, inside ? &lib[static_cast<size_t>(i)] : nullptr,
                              Object->Colors.Cell(dcCurve));
    PreviewGH->Paint();
}

// Works as ShowGHPreview does, but in the harmonic test it also recalculates the test signals, so
// choosing another characteristic reaches the current point's fields as well.
void TFormDiffRele::ShowHHPreview() {
    if (!PreviewHH) return;
    const auto& lib = Object->LibHH;
    const int32_t i = Object->IndexHH;
    const bool inside = i >= 0 && static_cast<size_t>(i) < lib.size();
    FillCharacteristicPreview(*PreviewHH, inside ? &lib[static_cast<size_t>(i)] : nullptr,
                              Object->Colors.Cell(dcCurve));
    PreviewHH->Paint();
    // The restraint harmonic of the harmonic point comes from the chosen characteristic.
    if (Object->TestKind == dtHarmonic) ShowHarmonicTest();
}

// Makes the clicked row the characteristic in use. The check against the library's size drops a
// click on the blank row of an empty library: row 0 is not below size 0.
void TFormDiffRele::sgDiffSelectCell(bool harmonic, int row) {
    if (!Object || row < 0 || row >= static_cast<int>(Library(harmonic).size())) return;
    LibraryIndex(harmonic) = row;
    RefreshLibrary(harmonic);
}

// Lets the dialog fill a local characteristic, which joins the library only on mrOk and with at
// least two points, the fewest that make a line. A cancelled dialog leaves library and index as
// they were.
void TFormDiffRele::btAddCharClick(bool harmonic) {
    if (!Object || !CharacteristicDialog) return;
    TLibDiffHaracter c;
    if (!harmonic) c.NumHarm = 1.0;
    const int result = CharacteristicDialog(harmonic ? 2 : 1, Object->Colors.Cell(dcCurve), c,
                                            Object->Config.FreqNom);
    if (result != mrOk || c.Points.size() < 2) return;
    // Set again after the dialog, so a general characteristic is stored with harmonic 1 whatever
    // the dialog left in the field.
    if (!harmonic) c.NumHarm = 1.0;
    auto& lib = Library(harmonic);
    lib.push_back(c);
    // The name is checked after the push because the check takes the entry's index. A name already
    // in use brings a warning only; the characteristic stays.
    if (Object->IsCharNameUsed(harmonic ? 2 : 1, static_cast<int>(lib.size()) - 1))
        ShowWarning(kDiffNameUsedText);
    LibraryIndex(harmonic) = static_cast<int32_t>(lib.size()) - 1;
    RefreshLibrary(harmonic);
}

// Edits the chosen characteristic. The dialog gets a reference to the library entry itself, so its
// changes need no copying back.
void TFormDiffRele::btEditCharClick(bool harmonic) {
    auto& lib = Library(harmonic);
    int32_t& index = LibraryIndex(harmonic);
    if (!Object || lib.empty() || !CharacteristicDialog) return;
    index = std::clamp<int32_t>(index, 0, static_cast<int32_t>(lib.size()) - 1);
    TLibDiffHaracter& c = lib[static_cast<size_t>(index)];
    const int result = CharacteristicDialog(harmonic ? 2 : 1, Object->Colors.Cell(dcCurve), c,
                                            Object->Config.FreqNom);
    if (result == mrOk) {
        // An entry left with fewer than two points is removed, the same minimum that adding
        // demands. The reference c is dead after the erase and must not be used below it.
        if (c.Points.size() < 2) {
            lib.erase(lib.begin() + index);
            index = std::clamp<int32_t>(index, 0, std::max<int32_t>(0, int32_t(lib.size()) - 1));
        } else if (Object->IsCharNameUsed(harmonic ? 2 : 1, index)) {
            ShowWarning(kDiffNameUsedText);
        }
    }
    // Runs after a cancel too, since the index may have been clamped above and the mark has to
    // follow it.
    RefreshLibrary(harmonic);
}

// Erases the chosen characteristic, and its index then names the one that moved up. From A, B, C
// with index 1 the choice becomes C; with index 2 it is clamped to 1, which is B. An emptied
// library leaves index 0.
void TFormDiffRele::btDeleteCharClick(bool harmonic) {
    auto& lib = Library(harmonic);
    int32_t& index = LibraryIndex(harmonic);
    if (!Object || lib.empty()) return;
    index = std::clamp<int32_t>(index, 0, static_cast<int32_t>(lib.size()) - 1);
    lib.erase(lib.begin() + index);
    index = std::clamp<int32_t>(index, 0, std::max<int32_t>(0, int32_t(lib.size()) - 1));
    RefreshLibrary(harmonic);
}

// Appends a duplicate at the end of the library, not beside its source, and makes it the chosen
// one, so a following edit changes the copy. No name check is run here.
void TFormDiffRele::btCopyCharClick(bool harmonic) {
    auto& lib = Library(harmonic);
    int32_t& index = LibraryIndex(harmonic);
    if (!Object || lib.empty()) return;
    index = std::clamp<int32_t>(index, 0, static_cast<int32_t>(lib.size()) - 1);
    TLibDiffHaracter copy;
    copy.Assign(lib[static_cast<size_t>(index)]);
    lib.push_back(copy);
    index = static_cast<int32_t>(lib.size()) - 1;
    RefreshLibrary(harmonic);
}

// ---- the test-point grid -----------------------------------------------------------------------

int TFormDiffRele::GetVisibleColumnCount() const {
    if (!Object) return 0;
    int n = 0;
    for (int c = 0; c < Columns(Object->TestKind); ++c)
        if (Object->Colors.ColumnVisible(Object->TestKind, c)) ++n;
    return n;
}

// Turns a logical column into its position in the grid by counting the visible columns before it.
// With only column 2 hidden, logical column 3 stands at position 2. A hidden column gives -1,
// which callers must test before touching the grid.
int TFormDiffRele::GetGridColumn(int n) const {
    if (!Object || !Object->Colors.ColumnVisible(Object->TestKind, n)) return -1;
    int column = 0;
    for (int c = 0; c < n; ++c)
        if (Object->Colors.ColumnVisible(Object->TestKind, c)) ++column;
    return column;
}

// Gives -1 for no selection and also for the blank row of an empty list, so a result of 0 or more
// can index ActivePoints directly.
int TFormDiffRele::CurrentPointIndex() const {
    if (!Object) return -1;
    const int n = static_cast<int>(Object->ActivePoints().size());
    const int row = sgPointsTest->currentRow();
    return row >= 0 && row < n ? row : -1;
}

// Sets headings and widths for the visible columns. The kind passed in must match
// Object->TestKind, because GetVisibleColumnCount and GetGridColumn count by the latter.
void TFormDiffRele::SetupPointsGrid(int kind) {
    if (!Object) return;
    const bool was = filling_;
    filling_ = true;
    const TDiffTestKind k = kind == dtHarmonic ? dtHarmonic : dtBias;
    sgPointsTest->setColumnCount(GetVisibleColumnCount());
    for (int c = 0; c < Columns(k); ++c) {
        const int column = GetGridColumn(c);
        if (column < 0) continue;
        const TColumnDesign& d = kColumns[c];
        sgPointsTest->setHorizontalHeaderItem(
            column, new QTableWidgetItem(k == dtHarmonic ? d.Harmonic : d.Bias));
        const int width = k == dtHarmonic && c == dgBias ? kHarmonicShareWidth : d.Width;
        sgPointsTest->setColumnWidth(column, static_cast<int>(width * kWidthScale));
    }
    filling_ = was;
}

// Brings grid and point series in line with the active list. With no points there is nothing for
// FillPointsGrid to select, so the old cells, the drawn points and the mark are cleared here.
void TFormDiffRele::RefreshPointsGrid() {
    if (!Object) return;
    const auto& points = Object->ActivePoints();
    const bool was = filling_;
    filling_ = true;
    sgPointsTest->setRowCount(std::max<int>(1, static_cast<int>(points.size())));
    filling_ = was;
    if (points.empty()) {
        sgPointsTest->clearContents();
        if (BiasPreview) {
            // The size is tested because the preview may not hold its series yet.
            if (BiasPreview->Series.size() > dsPoints) BiasPreview->Series[dsPoints]->ClearPoints();
            BiasPreview->ShowMark = false;
        }
        return;
    }
    FillPointsGrid();
    FillPointsSeries(false);
}

// Recalculates each point and rewrites its row. The calculation reads Curves, so after a change of
// characteristic or settings Curves must be rebuilt first, as BuildCharacteristicGraphs does.
void TFormDiffRele::FillPointsGrid() {
    if (!Object) return;
    TObjDifferential& o = *Object;
    auto& points = o.ActivePoints();
    const bool was = filling_;
    filling_ = true;
    // Remembers the row before the grid is cleared. After a deletion it is capped to the last
    // point: row 4 of a list that now has 4 points becomes row 3.
    const int keep = std::max(sgPointsTest->currentRow(), 0);
    sgPointsTest->clearContents();
    sgPointsTest->setRowCount(std::max<int>(1, static_cast<int>(points.size())));
    for (int row = 0; row < static_cast<int>(points.size()); ++row) {
        CalcPointAttributes(o, Curves, points[static_cast<size_t>(row)]);
        FillPointRow(row);
    }
    if (!points.empty())
        sgPointsTest->setCurrentCell(std::min(keep, static_cast<int>(points.size()) - 1), 0);
    filling_ = was;
    // The circle is drawn for the current row, so it waits until that row has been restored.
    if (!points.empty()) PlaceSelectedCircle();
}

// Writes one row from values already calculated. The set helper silently drops hidden columns, so
// the calls below need no visibility checks.
void TFormDiffRele::FillPointRow(int row) {
    const TObjDifferential& o = *Object;
    const TPointTestDiff& p = o.ActivePoints()[static_cast<size_t>(row)];
    const double limit = o.MaxArmCurrent();
    const auto set = [&](int c, const std::string& text) {
        const int column = GetGridColumn(c);
        if (column < 0) return;
        QTableWidgetItem* item =
            Cell(text, c == dgNumber ? Qt::AlignCenter : Qt::AlignRight | Qt::AlignVCenter);
        // A point the test set cannot give stays in the list, greyed; a run skips it.
        if (!p.WithinImax) item->setForeground(QColor(150, 150, 150));
        sgPointsTest->setItem(row, column, item);
    };
    // Compares the magnitude, so a negative current is held to the same limit. With a limit of 30,
    // both 31.2 and -31.2 show "> Imax", and 12.5 shows 12.500.
    const auto current = [&](double i) {
        return std::fabs(i) > limit ? std::string("> Imax") : FormatFixed(i, 3);
    };
    set(dgNumber, std::to_string(row + 1));
    set(dgBias, FormatFixed(p.IBias, 3));
    set(dgDiff, FormatFixed(p.IDiff, 3));
    set(dgI1, current(p.I1));
    set(dgI2, current(p.I2));
    // A TUst of exactly -1 stands for no value and leaves the cell blank, while 0 prints as 0.000.
    // A trip time is different: zero counts as not measured and is blank too.
    if (o.TestKind != dtHarmonic) {
        set(dgTUst, p.TUst == -1 ? std::string() : FormatFixed(p.TUst, 3));
        set(dgTTrip, p.TimeTrip > 0 ? FormatFixed(p.TimeTrip, 3) : std::string());
    }
    ShowMark(row);
}

// Puts the point's verdict into the mark column, as an icon and as a number in UserRole.
void TFormDiffRele::ShowMark(int row) {
    const int column = GetGridColumn(dgMark);
    if (column < 0 || !Object || row < 0 || row >= static_cast<int>(Object->ActivePoints().size()))
        return;
    auto* item = new QTableWidgetItem;
    item->setBackground(Qt::white);
    const TPointResult r = Object->ActivePoints()[static_cast<size_t>(row)].Result;
    // Results other than pass and undetermined fall to image 0, ptNotTested among them. That is
    // why the next two lines test for it again: an untested point gets no icon and the number -1.
    const int image = r == ptPass ? 1 : r == ptUndetermined ? 2 : 0;
    if (r != ptNotTested) item->setIcon(QIcon(ResultMarkPixmap(image)));
    item->setData(Qt::UserRole, r != ptNotTested ? image : -1);
    sgPointsTest->setItem(row, column, item);
}

// Renews only the trip times and marks, without recalculating points or moving the selection,
// which suits results arriving during a run. The loop stops at the shorter of list and grid.
void TFormDiffRele::ShowTripTimes() {
    if (!Object) return;
    const auto& points = Object->ActivePoints();
    const int column = GetGridColumn(dgTTrip);
    for (int row = 0; row < static_cast<int>(points.size()) && row < sgPointsTest->rowCount();
         ++row) {
        const TPointTestDiff& p = points[static_cast<size_t>(row)];
        if (Object->TestKind != dtHarmonic && column >= 0)
            sgPointsTest->setItem(row, column,
                                  Cell(p.TimeTrip > 0 ? FormatFixed(p.TimeTrip, 3) : ""));
        ShowMark(row);
    }
}

// Makes the selected point the current one, carrying it into the edits, the preview's test point
// and, through PlaceCurrentPoint, the arm currents. A row without a point only hides the mark and
// leaves the current point alone.
void TFormDiffRele::sgPointsTestSelectCell(int row) {
    if (!Object || !BiasPreview) return;
    TObjDifferential& o = *Object;
    const auto& points = o.ActivePoints();
    if (row < 0 || row >= static_cast<int>(points.size())) {
        BiasPreview->ShowMark = false;
    } else {
        ::PlaceSelectedCircle(*BiasPreview, o, row);
        const TPointTestDiff& p = points[static_cast<size_t>(row)];
        o.CurrentPoint() = {p.IDiff, p.IBias};
        edits[deIbiasTest]->setText(Q(FormatFixed(p.IBias, 3)));
        edits[deIdiffTest]->setText(Q(FormatFixed(p.IDiff, 3)));
        BiasPreview->TestPointX = p.IBias;
        BiasPreview->TestPointY = p.IDiff;
        PlaceCurrentPoint();
    }
    RepaintPreview();
    sgPointsTest->viewport()->update();
}

// The leading :: is needed: without it the name would find this method and not the free function
// that does the drawing.
void TFormDiffRele::PlaceSelectedCircle() {
    if (BiasPreview && Object) ::PlaceSelectedCircle(*BiasPreview, *Object, CurrentPointIndex());
}

// The action's data holds the logical column, and visibility is kept per test kind. Headings are
// set up before the fill because hiding a column shifts the ones to its right.
void TFormDiffRele::miClick(QAction* item) {
    if (!Object) return;
    Object->Colors.SetColumnVisible(Object->TestKind, item->data().toInt(), item->isChecked());
    SetupPointsGrid(Object->TestKind);
    FillPointsGrid();
}

// Brings the menu up to date each time it opens, because the same actions serve both test kinds.
// The harmonic test has no time columns, so their entries are hidden.
void TFormDiffRele::pmVisibleColTablePopup() {
    if (!Object) return;
    const bool harmonic = Object->TestKind == dtHarmonic;
    for (int c = dgBias; c <= dgTTrip; ++c)
        mi[static_cast<size_t>(c)]->setChecked(Object->Colors.ColumnVisible(Object->TestKind, c));
    mi[dgBias]->setText(harmonic ? "Inf / Iдиф, %" : "Iт, о.е");
    mi[dgTUst]->setVisible(!harmonic);
    mi[dgTTrip]->setVisible(!harmonic);
}

// ---- the point buttons -----------------------------------------------------------------------

void TFormDiffRele::btAddClick() {
    if (!Object) return;
    // Only the two coordinates are taken from the current point. The rest is worked out when
    // BuildCharacteristicGraphs reaches FillPointsGrid, which calculates each point of the list.
    TPointTestDiff p;
    p.IDiff = Object->CurrentPoint().IDiff;
    p.IBias = Object->CurrentPoint().IBias;
    Object->ActivePoints().push_back(p);
    BuildCharacteristicGraphs();
    RepaintPreview();
}

void TFormDiffRele::btEditClick() {
    const int index = CurrentPointIndex();
    if (index < 0 || !PointDialog) return;
    TPointTestDiff& p = Object->ActivePoints()[static_cast<size_t>(index)];
    // The dialog works on copies in the order IDiff, IBias, so a cancel leaves the point and its
    // result untouched.
    double first = p.IDiff, second = p.IBias;
    if (PointDialog(Object->TestKind + 1, 0, first, second) != mrOk) return;
    p.IDiff = first;
    p.IBias = second;
    // The point was never tested where it is now: its verdict goes with its time.
    p.TimeTrip = 0;
    p.Result = ptNotTested;
    BuildCharacteristicGraphs();
    RepaintPreview();
}

// Removes the selected point. The rebuild that follows recalculates the rest and moves the
// selection to a row that still exists.
void TFormDiffRele::btDeleteClick() {
    const int index = CurrentPointIndex();
    if (index < 0) return;
    auto& points = Object->ActivePoints();
    points.erase(points.begin() + index);
    BuildCharacteristicGraphs();
    RepaintPreview();
}

// Clears the points of the current test kind only, and only after a Yes; the other kind's list is
// kept.
void TFormDiffRele::btDeleteAllClick() {
    if (!Object || AskQuestion(kDiffDeleteAllText, mbYesNo) != mrYes) return;
    if (Object->TestKind == dtHarmonic)
        Object->ClearPointsHH();
    else
        Object->ClearPointsGH();
    BuildCharacteristicGraphs();
    RepaintPreview();
}

// ---- the current point -----------------------------------------------------------------------

void TFormDiffRele::CurrentPointChanged() {
    const TDiffPoint& p = Object->CurrentPoint();
    edits[deIbiasTest]->setText(Q(FormatFixed(p.IBias, 3)));
    edits[deIdiffTest]->setText(Q(FormatFixed(p.IDiff, 3)));
    // Goes through the whole rebuild, so even one step of a spin button recalculates the curves
    // and each point of the list.
    BuildCharacteristicGraphs();
    RepaintPreview();
    PlaceCurrentPoint();
}

// A step that would go below zero is refused, not cut to zero: 0.05 less a step of 0.1 stays 0.05.
// The window is refreshed either way.
void TFormDiffRele::sbIBiasClick(bool up) {
    if (!Object) return;
    double& v = Object->CurrentPoint().IBias;
    const double next = up ? v + Object->IBiasStep : v - Object->IBiasStep;
    if (up ? next <= kNoLimit : next >= 0) v = next;
    CurrentPointChanged();
}

// Follows the same rule as sbIBiasClick, with the step of the differential current.
void TFormDiffRele::sbIDiffClick(bool up) {
    if (!Object) return;
    double& v = Object->CurrentPoint().IDiff;
    const double next = up ? v + Object->IDiffStep : v - Object->IDiffStep;
    if (up ? next <= kNoLimit : next >= 0) v = next;
    CurrentPointChanged();
}

// Has Object set the test signals for the current point and shows the arm currents it returns. The
// test kind decides which of the two calculations is used.
void TFormDiffRele::PlaceCurrentPoint() {
    if (!Object) return;
    if (Object->TestKind == dtHarmonic)
        ShowHarmonicTest();
    else
        ShowArmCurrents(Object->SetBiasTestCurrents());
}

void TFormDiffRele::ShowHarmonicTest() {
    if (Object) ShowArmCurrents(Object->SetHarmonicTestSignals());
}

// The preview handles the press first; only a left press in point mode goes on to move or add a
// point. X carries the bias value and Y the differential one.
void TFormDiffRele::PreviewMouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (!BiasPreview || !Object) return;
    BiasPreview->MouseDown(button, shift, x, y);
    if (BiasPreview->MouseMode != pmmPoint || button != TMouseButton::Left) return;
    const double ibias = BiasPreview->PixelToValueX(x);
    const double idiff = BiasPreview->PixelToValueY(y, pboxPreviewH->ClientSize().cy);
    // The comparisons are written as negations so that NaN is rejected too, since NaN >= 0 is
    // false.
    if (!(ibias >= 0) || !(idiff >= 0) || !std::isfinite(ibias) || !std::isfinite(idiff)) return;
    TObjDifferential& o = *Object;
    // The stored point is taken from CurrentPoint, not from this event's pixels, so a small move
    // between the two clicks does not shift it.
    if (shift & ssDouble) {
        // The first click of the double click placed the current point.
        TPointTestDiff p;
        p.IDiff = o.CurrentPoint().IDiff;
        p.IBias = o.CurrentPoint().IBias;
        o.ActivePoints().push_back(p);
        RefreshPointsGrid();
        BuildCharacteristicGraphs();
        RepaintPreview();
        return;
    }
    // The order is IDiff, then IBias, the reverse of the screen's X and Y.
    o.CurrentPoint() = {idiff, ibias};
    CurrentPointChanged();
}

// ---- graphs ----------------------------------------------------------------------------------

void TFormDiffRele::RepaintPreview() {
    if (BiasPreview) BiasPreview->Paint();
}

// The full refresh after a change of points, characteristic or test kind. Curves is rebuilt first
// because both the graphs and the grid's point calculation read it; the grid comes last and also
// fills the point series. Repainting is left to the caller.
void TFormDiffRele::BuildCharacteristicGraphs() {
    if (!Object || !BiasPreview) return;
    TObjDifferential& o = *Object;
    const bool harmonic = o.TestKind == dtHarmonic;
    pageMain->setTabVisible(pageMain->indexOf(pageVectorsAC), !harmonic);
    pageMain->setTabVisible(pageMain->indexOf(pageHarmonic), harmonic);
    Curves = BuildDiffCurves(o);
    FillDifferentialGraphs(*BiasPreview, o, Curves, false);
    RefreshPointsGrid();
}

void TFormDiffRele::FillPointsSeries(bool forReport) {
    if (BiasPreview && Object) ::FillPointsSeries(*BiasPreview, *Object, forReport);
}

// ---- the run ---------------------------------------------------------------------------------

void TFormDiffRele::EnableRunControls(bool enabled, bool single) {
    EnableRunFrame(enabled, single, {gbInom, gbParam, gbPreview},
                   {edits[deIbiasTest], edits[deIdiffTest], sbIBias, sbIDiff});
}

// Shows magnitudes and angles of both arms, then refreshes what depends on the test kind: the
// harmonic fields or the vector diagram.
void TFormDiffRele::ShowArmCurrents(const TArmCurrents& arms) {
    edMI1->setText(Q(FormatFixed(arms.I1, 3)));
    edPhiI1->setText(Q(FormatFixed(arms.Phi1, 2)));
    edMI2->setText(Q(FormatFixed(arms.I2, 3)));
    edPhiI2->setText(Q(FormatFixed(arms.Phi2, 2)));
    if (Object && Object->TestKind == dtHarmonic) {
        ShowHarmonicRegime();
        // Fields 3 to 5 are disabled on each refresh, so in the harmonic test they only show
        // values.
        for (int k = 3; k < 6; ++k) {
            edAmplG[static_cast<size_t>(k)]->setEnabled(false);
            edPhaseG[static_cast<size_t>(k)]->setEnabled(false);
        }
    } else if (VectDiagram) {
        VectDiagram->Paint();
    }
}

// The values shown come from CurrentPoint, not from the list entry at index, so the run must have
// set the current point before this call. The row is selected first because the circle follows the
// current row.
void TFormDiffRele::ShowPointStarted(int index) {
    SelectPointRow(sgPointsTest, index, std::max(sgPointsTest->currentColumn(), 0));
    const TDiffPoint& p = Object->CurrentPoint();
    edits[deIbiasTest]->setText(Q(FormatFixed(p.IBias, 3)));
    edits[deIdiffTest]->setText(Q(FormatFixed(p.IDiff, 3)));
    BiasPreview->TestPointX = p.IBias;
    BiasPreview->TestPointY = p.IDiff;
    PlaceSelectedCircle();
    RepaintPreview();
}

// The light refresh for a list run: results, marks and point series are renewed, curves and point
// attributes are not recalculated.
void TFormDiffRele::ShowListResults() {
    ShowTripTimes();
    FillPointsSeries(false);
    RepaintPreview();
}

void TFormDiffRele::ShowPointStored(bool single, int index) {
    if (!single) {
        ShowListResults();
        return;
    }
    // A single run's point may be new to the grid, so everything is rebuilt before its row is
    // looked up and selected. An index without a row skips only the selection.
    BuildCharacteristicGraphs();
    if (index >= 0 && index < sgPointsTest->rowCount()) {
        SelectPointRow(sgPointsTest, index, 0);
        PlaceSelectedCircle();
    }
    RepaintPreview();
}

// Disables the whole window until EndDownload, so each call needs its counterpart or the window
// stays locked.
void TFormDiffRele::BeginDownload() {
    setEnabled(false);
    ShowDownloadProgress();
}

void TFormDiffRele::EndDownload() {
    setEnabled(true);
    activateWindow();
    CloseDownloadProgress();
}
