// Markers of a record display: the marker commands of the popup menus and the marker table.

#include <algorithm>
#include <cmath>

#include "graphlib/core/SystemValue.h"
#include "graphlib/core/TextUtils.h"
#include "graphlib/core/ValidatedEdit.h"
#include "graphlib/markers/RecordDialogs.h"
#include "graphlib/record/PoleGraph.h"
#include "platform/MessageService.h"

namespace {

/// The degrees of a time difference use a fixed 50 Hz period.
constexpr double kDegreePeriod = 0.02;  // [s]

constexpr const char* kDeleteAllMarkersText = "Удалить все маркеры?";

template <class List>
bool ValidIndex(const List& list, int32_t i) {
    // The sign is tested first, because -1 stands for no marker here and the cast would turn it
    // into a huge size_t. An empty list has no valid index.
    return i >= 0 && static_cast<size_t>(i) < list.size();
}

/// The factor of the table's time unit (1 seconds, 1000 milliseconds).
double TableFactor(const TConfigGraph& config) {
    // A factor of 0 or below counts as 1, so ReadBackTimeCell can divide by the result.
    return config.AxisX.UnitFactor > 0 ? config.AxisX.UnitFactor : 1;
}

// Takes dt in seconds; the factor scales only the first number, the degrees come from the seconds
// themselves. With dt = 0.005 and factor 1000 the numbers are 5 and 0.005 * 360 / 0.02 = 90.
std::string DeltaText(double dt, double factor) {
    return FormatFixed(dt * factor, 4) + "  (" + FormatFixed(dt * 360 / kDegreePeriod, 2) + ")";
}

/// The value a curve shows at time t: the sample itself at a sample's time, the straight line
/// between the samples that bracket it elsewhere (also for discrete curves), with the effective
/// value of the alternate pair in brackets when the display shows instantaneous values. Empty
/// outside the curve's samples and at a gap.
std::string CurveValueText(const TGraph& c, const TTimeGrain& grain, double t, bool instantaneous) {
    double v = 0;
    if (!SampleValueAt(c.Times, c.Values, c.SampleCount(), c.TimeShift, grain, t, v)) return {};
    std::string text = FormatFixed(v * c.GetScale(), 4);
    // The shorter of the two alternate arrays bounds the lookup, so a time without a value is
    // never read.
    const int altCount = static_cast<int>(std::min(c.AltTimes.size(), c.AltValues.size()));
    double alt = 0;
    // The bracketed value takes the magnitude of the scale: a curve drawn inverted by a negative
    // scale keeps the sign of its effective value.
    if (instantaneous && altCount > 0 &&
        SampleValueAt(c.AltTimes, c.AltValues, altCount, c.TimeShift, grain, t, alt))
        text += " (" + FormatFixed(alt * std::fabs(c.Scale), 4) + ")";
    return text;
}

}  // namespace

// Entries with Measure == 1 are time measurements and get no columns; each of the others takes
// two. The table's width depends on this count, so the loops that walk its columns have to skip
// the same entries.
int TPoleGraph::CountListedMarkers2() const {
    return static_cast<int>(std::count_if(Markers2.begin(), Markers2.end(),
                                          [](const auto& m) { return m->Measure != 1; }));
}

std::string TPoleGraph::MarkerTableTimeTitle() const {
    // The c of the units is a Latin c.
    return Config.AxisX.UnitFactor == 1000 ? "t (мc)" : "t (c)";
}

std::string TPoleGraph::MarkerTableDeltaTitle() const {
    return Config.AxisX.UnitFactor == 1000 ? "dt (мc/грд.)" : "dt (c/грд.)";
}

// Runs after markers are erased or cleared, so that no sub-window keeps hover state from before
// the removal.
void TPoleGraph::MarkerListsChanged() {
    for (auto& w : Windows) w->ResetHover();
}

// --- Commands of the marker menus ------------------------------------------------------------

void TPoleGraph::EditMarkerTime() {
    // The index into Markers is tried first; the two-point marker counts only when that one is
    // invalid. The dialog works on a copy of the time, so anything but OK leaves the marker as it
    // was.
    if (ValidIndex(Markers, PopupMarker)) {
        TDataMarker& m = *Markers[PopupMarker];
        double t = m.Time;
        if (RecordDialogs().ExecuteMarkerTimeDialog(m.Name, t) != mrOk) return;
        m.Time = t;
    } else if (ValidIndex(Markers2, PopupMarker2)) {
        TDataMarker2& m = *Markers2[PopupMarker2];
        // Point 1 selects the first end of the marker, any other value the second.
        const bool first = PopupMarker2Point == 1;
        double t = first ? m.Time1 : m.Time2;
        if (RecordDialogs().ExecuteMarkerTimeDialog(first ? m.Name1 : m.Name2, t) != mrOk) return;
        (first ? m.Time1 : m.Time2) = t;
    } else {
        return;
    }
    Repaint();
    // The time also changes the marker's column, and every dt when the marker is the reference.
    UpdateMarkerTable();
}

void TPoleGraph::EditMarkerName() {
    if (ValidIndex(Markers, PopupMarker)) {
        TDataMarker& m = *Markers[PopupMarker];
        std::string name = m.Name;
        int32_t side = m.LabelLeft;
        // Name and label side are edited as copies and stored together, only after OK.
        if (RecordDialogs().ExecuteMarkerNameDialog(name, side) != mrOk) return;
        m.Name = name;
        m.LabelLeft = side;
    } else if (ValidIndex(Markers2, PopupMarker2)) {
        TDataMarker2& m = *Markers2[PopupMarker2];
        const bool first = PopupMarker2Point == 1;
        std::string name = first ? m.Name1 : m.Name2;
        int32_t side = first ? m.LabelLeft1 : m.LabelLeft2;
        if (RecordDialogs().ExecuteMarkerNameDialog(name, side) != mrOk) return;
        (first ? m.Name1 : m.Name2) = name;
        (first ? m.LabelLeft1 : m.LabelLeft2) = side;
    } else {
        return;
    }
    Repaint();
    UpdateMarkerTable();
}

// Only a marker of Markers can become the reference from which UpdateMarkerTable counts the dt of
// the single markers; two-point markers are measured within themselves.
void TPoleGraph::SetActiveMarker() {
    if (!ValidIndex(Markers, PopupMarker)) return;
    ActiveMarker = PopupMarker;
    Repaint();
    UpdateMarkerTable();
}

void TPoleGraph::DeleteMarker() {
    if (ValidIndex(Markers, PopupMarker)) {
        Markers.erase(Markers.begin() + PopupMarker);
        if (Markers.empty()) {
            ActiveMarker = -1;
        } else {
            // The reference stays on its marker when one before it goes.
            if (PopupMarker < ActiveMarker) --ActiveMarker;
            // With three markers and the reference at 2, deleting marker 0 moves the reference to
            // 1, the same marker as before. Deleting marker 2 itself leaves the index past the
            // end, and the first marker takes over. Deleting a reference in the middle passes the
            // role to the marker that followed it.
            if (ActiveMarker >= static_cast<int32_t>(Markers.size())) ActiveMarker = 0;
        }
    } else if (ValidIndex(Markers2, PopupMarker2)) {
        Markers2.erase(Markers2.begin() + PopupMarker2);
    } else {
        return;
    }
    // After the erase both popup indices may point at another marker or past the end, so they are
    // cleared before anything is redrawn.
    PopupMarker = -1;
    PopupMarker2 = -1;
    MarkerListsChanged();
    Repaint();
    if (!Markers.empty() || CountListedMarkers2() > 0) {
        // Makes the table if there is none yet. While time is being measured BuildMarkerTable
        // declines, and UpdateMarkerTable then fits an existing table to the shortened lists.
        BuildMarkerTable();
        Repaint();
        UpdateMarkerTable();
    } else if (MarkerTable) {
        FreeMarkerTable();
    }
}

void TPoleGraph::DeleteAllMarkers() {
    const bool onUser = ValidIndex(Markers, PopupMarker);
    // The kind of marker under the popup decides which list is emptied; the other list stays.
    // Markers2 is cleared whole, time measurements included.
    const bool onTwoPoint = !onUser && ValidIndex(Markers2, PopupMarker2);
    if (!onUser && !onTwoPoint) return;
    if (AskQuestion(kDeleteAllMarkersText, mbYesNo) != mrYes) return;
    if (onUser) {
        Markers.clear();
        ActiveMarker = -1;
    } else {
        Markers2.clear();
    }
    PopupMarker = -1;
    PopupMarker2 = -1;
    MarkerListsChanged();
    if (!Markers.empty() || CountListedMarkers2() > 0) {
        BuildMarkerTable();
        Repaint();
        UpdateMarkerTable();
    } else {
        // Nothing left to list (time measurements have no columns): the table goes.
        if (MarkerTable) FreeMarkerTable();
        Repaint();
    }
}

// Returns the state after the switch, and also false when no marker is selected. Any nonzero
// ShowValues counts as on and becomes 0.
bool TPoleGraph::ToggleMarkerValues() {
    if (!ValidIndex(Markers, PopupMarker)) return false;
    TDataMarker& m = *Markers[PopupMarker];
    m.ShowValues = m.ShowValues ? 0 : 1;
    Repaint();
    return m.ShowValues != 0;
}

// The switch belongs to the whole two-point marker, whichever of its ends was picked.
bool TPoleGraph::ToggleMarker2Values() {
    if (!ValidIndex(Markers2, PopupMarker2)) return false;
    TDataMarker2& m = *Markers2[PopupMarker2];
    m.ShowValues = m.ShowValues ? 0 : 1;
    Repaint();
    return m.ShowValues != 0;
}

void TPoleGraph::ClearFixedMarkers() {
    // Only what the program placed: the user's two-point markers and time measurements stay.
    FixedMarkers.clear();
}

// --- The marker table ------------------------------------------------------------------------

void TPoleGraph::FreeMarkerTable() {
    // The table is destroyed before the host hears of it, so during this call the host may only
    // drop the pointer it was given earlier. Arrange follows because the layout is worked out anew
    // without the table.
    MarkerTable.reset();
    if (Host) Host->MarkerTableChanged(nullptr);
    Arrange();
    if (Host) Host->Invalidate();
}

// Needs an existing table. Column 0 holds the titles, then come the single markers, then two
// columns for each listed two-point marker; rows from 3 on belong to the curves in window order.
// UpdateMarkerTable and the read-back rely on this order.
void TPoleGraph::LayoutMarkerTableColumns() {
    TMarkerTable& t = *MarkerTable;
    int curves = 0;
    for (const auto& w : Windows) curves += static_cast<int>(w->Curves.size());
    const int users = static_cast<int>(Markers.size());
    // Two single markers, one listed two-point marker and five curves give 1 + 2 + 2 = 5 columns
    // and 8 rows.
    t.SetSize(1 + users + 2 * CountListedMarkers2(), curves + 3);
    t.ColWidths[0] = TMarkerTable::kTitleWidth;
    for (int i = 0; i < users; ++i) {
        t.ColWidths[i + 1] = Markers[i]->ColumnWidth;
        t.SetCell(i + 1, 0, Markers[i]->Name);
    }
    int col = users + 1;
    for (const auto& m : Markers2) {
        if (m->Measure == 1) continue;
        t.ColWidths[col] = t.ColWidths[col + 1] = m->ColumnWidth;
        t.SetCell(col, 0, m->Name1);
        t.SetCell(col + 1, 0, m->Name2);
        col += 2;
    }
    t.SetCell(0, TMarkerTable::kTimeRow, MarkerTableTimeTitle());
    t.SetCell(0, TMarkerTable::kDeltaRow, MarkerTableDeltaTitle());
    int row = 3;
    for (const auto& w : Windows)
        for (const auto& c : w->Curves) t.SetCell(0, row++, c->Name);
    const int h = t.RowHeight;
    // The height stops growing at eight curves, without a jump: with a row height of 20, eight
    // curves give 8 * 21 + 54 = 222, and nine or more give 8 * 20 + 62 = 222.
    t.Height = curves > 8 ? 8 * h + 62 : curves * (h + 1) + 54;
}

// True only when a table was newly made; false also covers an existing table that was merely laid
// out again.
bool TPoleGraph::BuildMarkerTable() {
    if (GraphToolMode == GraphTool::MeasureTime) return false;
    if (Markers.empty() && CountListedMarkers2() == 0) return false;
    const bool created = !MarkerTable;
    if (created) {
        MarkerTable = std::make_unique<TMarkerTable>();
        if (Markers.empty()) ActiveMarker = -1;
    }
    LayoutMarkerTableColumns();
    if (Host) Host->MarkerTableChanged(MarkerTable.get());
    return created;
}

void TPoleGraph::UpdateMarkerTable() {
    if (!MarkerTable || (Markers.empty() && CountListedMarkers2() == 0)) return;
    // The columns follow the marker lists, whatever changed them since the table was built.
    LayoutMarkerTableColumns();
    TMarkerTable& t = *MarkerTable;
    const double F = TableFactor(Config);

    // One time per column, so that the curve rows below need not know which kind of marker a
    // column belongs to. Slot 0, the title column, stays unused.
    std::vector<double> times(static_cast<size_t>(t.ColCount()), 0.0);
    // Without a valid reference the first marker serves as one. With the reference at 0.10 s, a
    // marker at 0.12 s shows a dt of 0.02 s, which is 360 degrees.
    const double R = ValidIndex(Markers, ActiveMarker) ? Markers[ActiveMarker]->Time
                     : Markers.empty()                 ? 0
                                                       : Markers[0]->Time;
    int col = 1;
    for (const auto& m : Markers) {
        t.SetCell(col, 0, m->Name);
        t.SetCell(col, TMarkerTable::kTimeRow, FormatFixed(m->Time * F, 4));
        t.SetCell(col, TMarkerTable::kDeltaRow, DeltaText(m->Time - R, F));
        times[static_cast<size_t>(col++)] = m->Time;
    }
    for (const auto& m : Markers2) {
        if (m->Measure == 1) continue;
        t.SetCell(col, 0, m->Name1);
        t.SetCell(col, TMarkerTable::kTimeRow, FormatFixed(m->Time1 * F, 4));
        // A two-point marker is its own reference: its first end is the zero and the second shows
        // the distance from it, whatever marker is active.
        t.SetCell(col, TMarkerTable::kDeltaRow, "0 (0)");
        times[static_cast<size_t>(col++)] = m->Time1;
        t.SetCell(col, 0, m->Name2);
        t.SetCell(col, TMarkerTable::kTimeRow, FormatFixed(m->Time2 * F, 4));
        t.SetCell(col, TMarkerTable::kDeltaRow, DeltaText(m->Time2 - m->Time1, F));
        times[static_cast<size_t>(col++)] = m->Time2;
    }

    t.ClearValueRows();
    int row = 3;
    for (const auto& w : Windows)
        for (const auto& c : w->Curves) {
            // Done before the curve's cells are filled, since CurveValueText reads the alternate
            // arrays in this view.
            if (ValueView == 0 && t.ColCount() > 1) MakeEffectiveValues(*c);
            for (int k = 1; k < t.ColCount(); ++k)
                t.SetCell(
                    k, row,
                    CurveValueText(*c, TimeGrain, times[static_cast<size_t>(k)], ValueView == 0));
            ++row;
        }
    if (Host) Host->MarkerTableChanged(MarkerTable.get());
}

// The selection is recorded even for a cell that cannot be edited; the result only says whether
// editing may start.
bool TPoleGraph::MarkerTableSelectCell(int col, int row) {
    if (!MarkerTable) return false;
    MarkerTable->Col = col;
    MarkerTable->Row = row;
    return MarkerTable->CanEdit(col, row);
}

// Returns true only when the marker got a new time. Text that is no number or lies outside the
// display's range is reported, the cell gets its old text back and the time stays untouched.
bool TPoleGraph::ReadBackTimeCell(int col, double& time) {
    TMarkerTable& t = *MarkerTable;
    const double F = TableFactor(Config);
    // Must match the format and factor UpdateMarkerTable writes with, or untouched cells would
    // pass for edited ones.
    const std::string shown = FormatFixed(time * F, 4);
    const std::string text = t.Cell(col, TMarkerTable::kTimeRow);
    // An untouched cell leaves its marker where it is (its time may have more decimals).
    if (text == shown) return false;
    double v = 0;
    if (!TryStrToFloat(text, v)) {
        ShowError(std::string(kInvalidValueText));
        t.SetCell(col, TMarkerTable::kTimeRow, shown);
        return false;
    }
    // Back to seconds before the limits are compared, as they are in seconds too: 250 typed in a
    // millisecond table is 0.25. Both limits themselves are accepted.
    v /= F;
    if (v < GetMinX()) {
        ShowError(std::string(kTooSmallText) + FormatFixed(GetMinX() * F, 4));
        t.SetCell(col, TMarkerTable::kTimeRow, shown);
        return false;
    }
    if (v > GetMaxX()) {
        ShowError(std::string(kTooLargeText) + FormatFixed(GetMaxX() * F, 4));
        t.SetCell(col, TMarkerTable::kTimeRow, shown);
        return false;
    }
    time = v;
    t.SetCell(col, TMarkerTable::kTimeRow, FormatFixed(v * F, 4));
    return true;
}

void TPoleGraph::MarkerTableReadBack() {
    // A message box of the read-back takes the focus from the table, which reads back again.
    if (!MarkerTable || readingBack_) return;
    // Set before the first cell is read, because any of them may open a message box.
    readingBack_ = true;
    int col = 1;
    // The columns are walked in the order of LayoutMarkerTableColumns. A rejected cell does not
    // stop the ones after it.
    for (auto& m : Markers) ReadBackTimeCell(col++, m->Time);
    for (auto& m : Markers2) {
        if (m->Measure == 1) continue;
        ReadBackTimeCell(col++, m->Time1);
        ReadBackTimeCell(col++, m->Time2);
    }
    readingBack_ = false;
    Repaint();
    // Refills the dt and curve values, which depend on the times just read.
    UpdateMarkerTable();
}

void TPoleGraph::MarkerTableMouseUp(const std::vector<int>& widths) {
    if (!MarkerTable) return;
    // A column missing from the list gives -1, which leaves its marker's width alone.
    auto width = [&](int col) { return col < static_cast<int>(widths.size()) ? widths[col] : -1; };
    int col = 1;
    for (auto& m : Markers) {
        if (width(col) >= 0) m->ColumnWidth = width(col);
        ++col;
    }
    for (auto& m : Markers2) {
        if (m->Measure == 1) continue;
        // A two-point marker keeps the width of its second column.
        if (width(col + 1) >= 0) m->ColumnWidth = width(col + 1);
        col += 2;
    }
    // The table takes the widths as dragged; the next LayoutMarkerTableColumns gives both columns
    // of a two-point marker the width kept above.
    for (int c = 0; c < MarkerTable->ColCount() && c < static_cast<int>(widths.size()); ++c)
        MarkerTable->ColWidths[c] = widths[c];
}

bool TPoleGraph::MarkerTableCellFramed(int col, int row) const {
    // Column 0 holds the titles, hence the + 1; the row with the names stays unframed.
    return ValidIndex(Markers, ActiveMarker) && col == ActiveMarker + 1 && row >= 1;
}
