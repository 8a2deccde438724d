// The mouse tools of a record display's sub-window: zoom, pan, value read-out, markers, the
// one-period windows of the harmonic and vector analyses and the ranges of the analyses over
// time. They act by the program-wide GraphToolMode; hovering within 3 pixels of a marker
// switches the tool for one press so that the marker can be dragged.
//
// Coordinates are pixels of the window's box: t(X) = X * XPerPixel + XMin,
// v(Y) = YMax - Y * YPerPixel.

#include <algorithm>
#include <cmath>

#include "graphlib/core/SystemValue.h"
#include "graphlib/drawing/DrawTransform.h"
#include "graphlib/markers/RecordDialogs.h"
#include "graphlib/record/PoleGraph.h"
#include "platform/MessageService.h"

namespace {

// The position stays fractional, so the grip is measured from the exact place of the line and not
// from its rounded column. A distance equal to kMarkerGrip still counts as a hit.
bool Within(double position, int X) {
    return std::fabs(position - X) <= kMarkerGrip;
}

template <class List>
bool ValidIndex(const List& list, int32_t i) {
    // The hover indices use -1 for no marker, and the sign test rejects it before the cast to an
    // unsigned size.
    return i >= 0 && static_cast<size_t>(i) < list.size();
}

bool IsOneOf(int32_t tool, std::initializer_list<int32_t> tools) {
    return std::find(tools.begin(), tools.end(), tool) != tools.end();
}

/// Tools whose read-out shows the dragged time difference.
bool ShowsSpan(int32_t tool, bool lineGrabbed) {
    using namespace GraphTool;
    // A two-point tool shows the span from the anchor only while a new marker is drawn. With a
    // grabbed line the anchor is merely where the press fell, so PressMarker and DragMarker show
    // |Time1 - Time2| themselves.
    return IsOneOf(tool, {RangeHorizontal, VectorsTime, PQ, FreqTime}) ||
           (IsOneOf(tool, {Marker2, MeasureTime}) && !lineGrabbed);
}

/// The analog curves of a display, windows in order: (window, curve) pairs.
std::vector<std::pair<int, int>> AnalogCurves(const TPoleGraph& p) {
    // The order, windows first and then curves within each, is a contract: ReleaseFrequency uses
    // the index picked from AnalogNames to look up the pair in this list.
    std::vector<std::pair<int, int>> out;
    for (size_t w = 0; w < p.Windows.size(); ++w)
        for (size_t c = 0; c < p.Windows[w]->Curves.size(); ++c)
            if (p.Windows[w]->Curves[c]->Kind == 0)
                out.emplace_back(static_cast<int>(w), static_cast<int>(c));
    return out;
}

std::vector<std::string> AnalogNames(const TPoleGraph& p) {
    std::vector<std::string> names;
    for (auto [w, c] : AnalogCurves(p)) names.push_back(p.Windows[w]->Curves[c]->Name);
    return names;
}

}  // namespace

// --- Helpers ---------------------------------------------------------------------------------

int TWindowGraph::ColumnOf(double t) const {
    // A zero scale yields column 0 instead of a division by zero. With XMin = 0.1 and XPerPixel =
    // 0.001, t = 0.15 falls on column 50.
    return XPerPixel != 0 ? RoundToPixel((t - XMin) / XPerPixel) : 0;
}

int TWindowGraph::RowOf(double v) const {
    return YPerPixel != 0 ? RoundToPixel((YMax - v) / YPerPixel) : 0;
}

bool TWindowGraph::IsSpectrum() const {
    // Only the first curve decides, and a window without curves is not a spectrum.
    return !Curves.empty() && dynamic_cast<const TGraphGar*>(Curves[0].get()) != nullptr;
}

int TWindowGraph::ClampX(int X) const {
    // The inner max keeps the upper bound from falling below 0, because std::clamp is undefined
    // for crossed bounds. A width of 800 allows 0 to 799; a width of 0 gives 0.
    return std::clamp(X, 0, std::max(BoxWidth - 1, 0));
}

int TWindowGraph::ClampY(int Y) const {
    return std::clamp(Y, 0, std::max(BoxHeight - 1, 0));
}

void TWindowGraph::ResetHover() {
    HotUserMarker = -1;
    HotTwoPoint = -1;
    HotTwoPointLine = -1;
    HotTwoPointBar = -1;
    HotHarmonicPeriod = false;
    HotVectorPeriod = false;
    Popup = TPopupKind::Graph;
}

void TWindowGraph::SwitchTool(int32_t tool) {
    // The user's tool is saved only at the first switch of a press. A second switch would
    // otherwise save the temporary tool, and MouseUp would restore the wrong one.
    if (!toolSwitched_) SavedGraphToolMode = GraphToolMode;
    GraphToolMode = tool;
    toolSwitched_ = true;
}

double TWindowGraph::PeriodFrequency(bool harmonic) const {
    const TDataMarkerPeriod* m = harmonic ? Pole->HarmonicPeriod.get() : Pole->VectorPeriod.get();
    // A placed period marker keeps its own frequency; the display's setting serves when there is
    // none or its frequency is not positive. The result can still be zero or less, so callers test
    // it before dividing.
    return m && m->Frequency > 0 ? m->Frequency : Pole->Config.MainFrequency;
}

// The columns come from the scale of the window that owns the marker, which need not be this one.
// A negative row means the row of the stored BarY. Stale marker or window indices draw nothing.
void TWindowGraph::ToggleMarkerBar(int marker, int row) {
    TPoleGraph& p = *Pole;
    if (!ValidIndex(p.Markers2, marker)) return;
    const TDataMarker2& m = *p.Markers2[marker];
    if (!ValidIndex(p.Windows, m.WindowIndex)) return;
    const TWindowGraph& w = *p.Windows[m.WindowIndex];
    p.DrawCursorBar(w.ColumnOf(m.Time1), w.ColumnOf(m.Time2), PenStyle::Solid, m.WindowIndex,
                    row >= 0 ? row : w.RowOf(m.BarY));
}

// --- Hover -----------------------------------------------------------------------------------

void TWindowGraph::Hover(int X) {
    TPoleGraph& p = *Pole;
    // Every hover starts from the plain tool and empty hover state, so that leaving a marker also
    // drops its cursor, its popup menu and its claim on the next press.
    p.SetToolCursor(GraphToolMode);
    ResetHover();
    p.PopupMarker = -1;
    p.PopupMarker2 = -1;
    if (XPerPixel == 0) return;
    auto position = [&](double t) { return (t - XMin) / XPerPixel; };

    // Single markers are tested before two-point ones and the first hit ends the search, so where
    // several overlap the earliest in the list is taken.
    for (size_t i = 0; i < p.Markers.size(); ++i)
        if (Within(position(p.Markers[i]->Time), X)) {
            HotUserMarker = p.PopupMarker = static_cast<int32_t>(i);
            Cursor = kCursorHSplit;
            Popup = TPopupKind::Marker;
            return;
        }
    for (size_t k = 0; k < p.Markers2.size(); ++k) {
        const TDataMarker2& m = *p.Markers2[k];
        // Where both lines of a marker are within the grip, the first one wins. The number 1 or 2
        // later tells the press and the drag whether Time1 or Time2 moves.
        const int line = Within(position(m.Time1), X) ? 1 : Within(position(m.Time2), X) ? 2 : 0;
        if (line == 0) continue;
        HotTwoPoint = p.PopupMarker2 = static_cast<int32_t>(k);
        HotTwoPointLine = p.PopupMarker2Point = line;
        Cursor = kCursorHSplit;
        Popup = TPopupKind::Marker2;
        return;
    }
}

void TWindowGraph::HoverBar(int X, int Y) {
    TPoleGraph& p = *Pole;
    // This must follow Hover for the same X: Hover clears the old state, and a marker line it
    // found takes precedence over bars and period markers.
    if (XPerPixel == 0 || HotUserMarker >= 0 || HotTwoPoint >= 0) return;
    auto position = [&](double t) { return (t - XMin) / XPerPixel; };
    if (YPerPixel != 0)
        for (size_t k = 0; k < p.Markers2.size(); ++k) {
            const TDataMarker2& m = *p.Markers2[k];
            if (!m.ShowBar) continue;
            // The bar of any window's marker, measured on this window's scale.
            const double a = position(m.Time1), b = position(m.Time2);
            // The bar is gripped only strictly between its lines, whichever comes first. For lines
            // at columns 120 and 80 that means columns 81 to 119.
            if (Within((YMax - m.BarY) / YPerPixel, Y) && std::min(a, b) < X &&
                X < std::max(a, b)) {
                HotTwoPointBar = static_cast<int32_t>(k);
                Cursor = kCursorVSplit;
                return;
            }
        }
    // Period markers come last, after the bars, and the harmonic one wins where both lie under the
    // mouse.
    if (p.HarmonicPeriod && Within(position(p.HarmonicPeriod->Time), X)) {
        HotHarmonicPeriod = true;
        Cursor = kCursorHSplit;
    } else if (p.VectorPeriod && Within(position(p.VectorPeriod->Time), X)) {
        HotVectorPeriod = true;
        Cursor = kCursorHSplit;
    }
}

// --- Press -----------------------------------------------------------------------------------

void TWindowGraph::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TPoleGraph& p = *Pole;
    if (!p.MouseArmed || Button != TMouseButton::Left || IsSpectrum()) return;
    toolSwitched_ = false;
    eventFired_ = false;
    // The hover indices date from the last mouse move and the marker lists may have shrunk since.
    // They are checked here because the code below and PressMarker index the lists with them
    // directly.
    if (!ValidIndex(p.Markers, HotUserMarker)) HotUserMarker = -1;
    if (!ValidIndex(p.Markers2, HotTwoPoint)) HotTwoPoint = -1;
    if (!ValidIndex(p.Markers2, HotTwoPointBar)) HotTwoPointBar = -1;

    // A time typed into the marker table is taken before the graphs change.
    if (p.MarkerTable && p.MarkerTable->Row == TMarkerTable::kTimeRow) {
        if (p.Host) p.Host->EndMarkerTableEdit();
        p.MarkerTable->Row = TMarkerTable::kDeltaRow;
        p.MarkerTableReadBack();
    }

    // A marker under the mouse is dragged with its own tool for this one press.
    if (HotUserMarker >= 0) {
        SwitchTool(GraphTool::Marker);
    } else if (HotTwoPoint < 0 && HotTwoPointBar < 0) {
        if (HotHarmonicPeriod && p.HarmonicPeriod)
            SwitchTool(GraphTool::Harmonic);
        else if (HotVectorPeriod && p.VectorPeriod)
            SwitchTool(GraphTool::Vectors);
    } else {
        // Hover and HoverBar leave at most one of the two indices set, and whichever is set was
        // validated above. Measure picks the tool that matches the way the marker was made.
        const TDataMarker2& m = *p.Markers2[HotTwoPoint >= 0 ? HotTwoPoint : HotTwoPointBar];
        SwitchTool(m.Measure == 1 ? GraphTool::MeasureTime : GraphTool::Marker2);
    }

    // Read after the possible switch, so that the press runs with the tool of the grabbed marker.
    // The read-out starts with a span of 0 for tools that show one; -1 stands for no span.
    const int32_t tool = GraphToolMode;
    p.ShowCoordinates(ShowsSpan(tool, HotTwoPoint >= 0) ? 0 : -1, ValueAt(Y), TimeAt(X));
    using namespace GraphTool;
    // The second press of a double click must not start another range or marker. Dragging stays
    // false, and a tool switched above is still given back by MouseUp.
    if ((Shift & ssDouble) &&
        IsOneOf(tool, {RangeHorizontal, Marker, Marker2, MeasureTime, VectorsTime, PQ, FreqTime}))
        return;
    PressTool(Shift, X, Y);
}

void TWindowGraph::PressTool(TShiftState, int X, int Y) {
    TPoleGraph& p = *Pole;
    using namespace GraphTool;
    // Only the anchor line is drawn here. The second line appears in DragTool once the mouse has
    // left the anchor column.
    auto startRange = [&] {
        AnchorX = LastX = X;
        AnchorY = LastY = Y;
        Dragging = true;
        p.DrawCursorLine(AnchorX, PenStyle::Solid);
    };
    switch (GraphToolMode) {
        case RangeHorizontal:
            startRange();
            break;
        case MoveHorizontal:
        case MoveVertical:
        case Move:
            // The pan tools need no anchor: DragTime and DragValues work on the step from the last
            // position.
            LastX = X;
            LastY = Y;
            Dragging = true;
            break;
        case RealValue: {
            LastX = X;
            LastY = Y;
            Dragging = true;
            p.DrawCursorLine(X, PenStyle::Solid);
            // The value form goes to the side away from the pressed column. In a box 800 wide, a
            // press at column 100 puts it at column 636, and a press at column 400 puts it at the
            // left edge.
            const TPoint at{BoxLeft + (X < 166 ? BoxWidth - 164 : -1), BoxTop - 1};
            const TPoint screen = p.Host ? p.Host->AreaToScreen(at) : at;
            RecordDialogs().ShowValueForm(screen.x, screen.y, CurveCount, Legend.Lines,
                                          p.Config.AxisX.UnitFactor);
            p.ValueFormOpen = true;
            // GetCurveValuesAt needs one entry per curve and skips curves that do not bracket the
            // time, so those show 0 until the cursor first reaches their samples.
            readout_.assign(Curves.size(), 0.0);
            GetCurveValuesAt(TimeAt(X), readout_);
            RecordDialogs().UpdateValueForm(readout_, TimeAt(X));
            break;
        }
        case Harmonic:
            PressPeriod(true, X, Y);
            break;
        case Vectors: {
            // The count covers the whole display, not just this window. On a refusal Dragging
            // stays false, so the release runs no analysis.
            const int n = p.CountAnalogCurves();
            if (n == 3 || n == 6)
                PressPeriod(false, X, Y);
            else
                ShowError(kVectorsNeed3or6Text);
            break;
        }
        case Marker:
        case Marker2:
        case MeasureTime:
            PressMarker(X, Y);
            break;
        case VectorsTime:
        case PQ:
            if (p.CountAnalogCurves() == 6)
                startRange();
            else
                ShowError(GraphToolMode == VectorsTime ? kVectorsTimeNeed6Text : kPowerNeed6Text);
            break;
        case SelectRect:
            AnchorX = LastX = X;
            AnchorY = LastY = Y;
            Dragging = true;
            DrawZoomRect(AnchorX, AnchorY, Y, X);
            break;
        case FreqTime:
            if (p.CountAnalogCurves() == 0)
                ShowError(kNoAnalogText);
            else
                startRange();
            break;
        default:
            break;
    }
}

void TWindowGraph::PressPeriod(bool harmonic, int X, int Y) {
    TPoleGraph& p = *Pole;
    // The analysed period ends at the pressed time. At 50 Hz with data from 0 s, a press at 0.015
    // s is refused because the period would start at -0.005 s.
    const double f = PeriodFrequency(harmonic);
    // A window that would start before the data is not begun. Without a usable frequency the
    // drag runs, and the release tells the user.
    if (f > 0 && !(p.GetMinX() <= TimeAt(X) - 1 / f)) return;
    // An existing marker is hidden and the display repainted before the moving cursor is drawn, so
    // the marker does not show twice. The handlers get 1 for a moved marker; ReleasePeriod passes
    // 0 for a new one.
    if (TDataMarkerPeriod* m = harmonic ? p.HarmonicPeriod.get() : p.VectorPeriod.get()) {
        m->Visible = 0;
        p.Repaint();
        m->Time = TimeAt(X);
        if (harmonic && p.OnHarmonicPeriod) p.OnHarmonicPeriod(1, p.Owner, &p);
        if (!harmonic && p.OnVectorPeriod) p.OnVectorPeriod(1);
    }
    LastX = X;
    LastY = Y;
    Dragging = true;
    p.DrawPeriodCursor(X, f);
}

void TWindowGraph::PressMarker(int X, int Y) {
    TPoleGraph& p = *Pole;
    // A press grabs a single marker, a line of a two-point marker or its bar, in that order. If
    // none is under the mouse, it begins a new marker, which is created only at the release.
    const bool marker5 = GraphToolMode == GraphTool::Marker;
    const bool line = !marker5 && HotTwoPoint >= 0;
    const bool bar = !marker5 && !line && HotTwoPointBar >= 0;
    AnchorX = LastX = X;
    AnchorY = LastY = Y;
    // Without a value scale a row cannot be turned into a bar height, so neither a bar drag nor a
    // new two-point marker starts. Moving a line needs only the time scale.
    if (!marker5 && YPerPixel == 0 && !line) return;
    Dragging = true;
    if (marker5 && HotUserMarker >= 0) {
        TDataMarker& m = *p.Markers[HotUserMarker];
        m.Visible = 0;
        m.Time = TimeAt(X);
        p.UpdateMarkerTable();
        p.Repaint();
    } else if (line) {
        TDataMarker2& m = *p.Markers2[HotTwoPoint];
        // Only the grabbed line is hidden; the other stays painted as the fixed end of the span.
        if (HotTwoPointLine == 1) {
            m.Visible1 = 0;
            m.Time1 = TimeAt(X);
        } else {
            m.Visible2 = 0;
            m.Time2 = TimeAt(X);
        }
        p.UpdateMarkerTable();
        m.BarVisible = 0;
        p.Repaint();
        // Drawn after the repaint, which would otherwise paint over it. The row -1 keeps the bar
        // at its stored value while its ends follow the lines.
        ToggleMarkerBar(HotTwoPoint, -1);
        p.ShowCoordinates(std::fabs(m.Time1 - m.Time2), ValueAt(Y), TimeAt(X));
    } else if (bar) {
        TDataMarker2& m = *p.Markers2[HotTwoPointBar];
        m.BarVisible = 0;
        m.BarY = ValueAt(Y);
        p.Repaint();
        ToggleMarkerBar(HotTwoPointBar, AnchorY);
    }
    if (!bar) {
        p.DrawCursorLine(AnchorX, PenStyle::Solid);
        // This bar of zero length matches the first redraw in DragMarker, which starts by drawing
        // the bar from AnchorX to LastX at LastY.
        if (!marker5) p.DrawCursorBar(AnchorX, AnchorX, PenStyle::Solid, Index, AnchorY);
    }
}

// --- Move ------------------------------------------------------------------------------------

void TWindowGraph::MouseMove(TShiftState, int X, int Y) {
    TPoleGraph& p = *Pole;
    if (!Dragging) {
        // With no drag running, a move only looks for markers to grab. Hover has to run first
        // because HoverBar relies on the state it resets.
        if (p.MouseArmed && !IsSpectrum()) {
            Hover(X);
            HoverBar(X, Y);
        }
        return;
    }
    const bool line = HotTwoPoint >= 0 && GraphToolMode != GraphTool::Marker;
    // The span is the pixel distance times the scale: from column 100 to column 340 at 0.0005 s
    // per pixel it is 0.12 s. For a grabbed line it is -1 here, and DragMarker then shows the real
    // span.
    const double dT = ShowsSpan(GraphToolMode, line) ? std::abs(AnchorX - X) * XPerPixel : -1;
    p.ShowCoordinates(dT, ValueAt(Y), TimeAt(X));
    DragTool(X, Y);
}

void TWindowGraph::DragTool(int X, int Y) {
    TPoleGraph& p = *Pole;
    using namespace GraphTool;
    switch (GraphToolMode) {
        case RangeHorizontal:
        case VectorsTime:
        case PQ:
        case FreqTime:
            X = ClampX(X);
            // Rubber lines toggle, so a line drawn on the anchor column would wipe out the anchor
            // line. Both the old and the new position are therefore skipped there.
            if (LastX != AnchorX) p.DrawCursorLine(LastX, PenStyle::Solid);
            if (X != AnchorX) p.DrawCursorLine(X, PenStyle::Solid);
            break;
        case MoveHorizontal:
            X = ClampX(X);
            DragTime(X);
            break;
        case RealValue:
            p.DrawCursorLine(LastX, PenStyle::Solid);
            X = ClampX(X);
            p.DrawCursorLine(X, PenStyle::Solid);
            // If the column has not changed, the two draws above cancel out and the values need no
            // new read-out. Curves that do not bracket the new time keep their last shown value.
            if (X != LastX) {
                GetCurveValuesAt(TimeAt(X), readout_);
                RecordDialogs().UpdateValueForm(readout_, TimeAt(X));
            }
            break;
        case Harmonic:
        case Vectors:
            DragPeriod(GraphToolMode == Harmonic, X, Y);
            // DragPeriod and DragMarker store their own limited position. Falling through to the
            // end would overwrite it with the raw one, and the next erase would miss the drawn
            // cursor.
            return;
        case Marker:
        case Marker2:
        case MeasureTime:
            DragMarker(X, Y);
            return;
        case MoveVertical:
            Y = ClampY(Y);
            DragValues(Y);
            p.Rescale();
            p.Repaint();
            break;
        case Move:
            X = ClampX(X);
            Y = ClampY(Y);
            DragTime(X);
            DragValues(Y);
            // DragTime refreshes by itself only for the purely horizontal tool, so here one
            // refresh covers both directions.
            p.Refresh(true);
            break;
        case SelectRect:
            X = ClampX(X);
            Y = ClampY(Y);
            // The rectangle is drawn again at its old corner to erase it, then at the new one. A
            // rectangle shrunk to the anchor point is skipped at both steps.
            if (LastX != AnchorX || LastY != AnchorY) DrawZoomRect(AnchorX, AnchorY, LastY, LastX);
            if (X != AnchorX || Y != AnchorY) DrawZoomRect(AnchorX, AnchorY, Y, X);
            break;
        default:
            break;
    }
    // The clamped position is kept, so the next move erases exactly what was drawn and the next
    // pan step is measured from inside the box.
    LastX = X;
    LastY = Y;
}

void TWindowGraph::DragTime(int X) {
    TPoleGraph& p = *Pole;
    const int g = X - LastX;
    const double minX = p.GetMinX(), maxX = p.GetMaxX();
    // A drag to the right needs earlier data left to show, a drag to the left later data.
    // Otherwise nothing changes and nothing is redrawn.
    if (!((g >= 1 && minX < p.XStart) || (g < 0 && maxX > p.XEnd))) return;
    const double width = p.XEnd - p.XStart;
    double start = p.XStart - g * XPerPixel, end = p.XEnd - g * XPerPixel;
    // At either end of the data the range stops but keeps its width. Showing 0.1 to 0.3 s of data
    // that starts at 0, a drag of 150 columns at 0.001 s each would give -0.05 to 0.15 and is set
    // to 0 to 0.2.
    if (start < minX) {
        start = minX;
        end = minX + width;
    }
    if (end > maxX) {
        end = maxX;
        start = maxX - width;
    }
    p.SetXStart(start);
    p.SetXEnd(end);
    if (GraphToolMode == GraphTool::MoveHorizontal) p.Refresh(true);
}

void TWindowGraph::DragValues(int Y) {
    // The dragged range is written to the axis settings as well, together with the scale mode that
    // the zoom rectangle also sets, so that the settings and the visible range agree.
    AxisSettings.ScaleMode = 2;
    // Rows grow downwards, so dragging down raises both limits. Ten rows at 0.5 per row add 5 to
    // each, and the value under the mouse stays there.
    const double d = (Y - LastY) * YPerPixel;
    YMin += d;
    YMax += d;
    AxisSettings.Min = YMin;
    AxisSettings.Max = YMax;
}

void TWindowGraph::DragPeriod(bool harmonic, int X, int Y) {
    TPoleGraph& p = *Pole;
    const double f = PeriodFrequency(harmonic);
    // The old cursor is erased before X is limited. At 50 Hz with data and view starting at 0 and
    // 0.001 s per pixel, a move to column 10 is then pushed back to column 20, one period in.
    p.DrawPeriodCursor(LastX, f);
    // The window stops where it starts at the data start.
    if (f > 0 && XPerPixel != 0 && TimeAt(X) - 1 / f < p.GetMinX())
        X = RoundToPixel((p.GetMinX() + 1 / f - XMin) / XPerPixel);
    // The right limit is BoxWidth itself, one column further than ClampX allows.
    X = std::clamp(X, 0, std::max(BoxWidth, 0));
    p.DrawPeriodCursor(X, f);
    LastX = X;
    LastY = Y;
    if (harmonic && p.HarmonicPeriod) {
        p.HarmonicPeriod->Time = TimeAt(X);
        if (p.OnHarmonicPeriod) p.OnHarmonicPeriod(1, p.Owner, &p);
    } else if (!harmonic && p.VectorPeriod) {
        p.VectorPeriod->Time = TimeAt(X);
        if (p.OnVectorPeriod) p.OnVectorPeriod(1);
    }
}

void TWindowGraph::DragMarker(int X, int Y) {
    TPoleGraph& p = *Pole;
    const bool marker5 = GraphToolMode == GraphTool::Marker;
    const bool line = !marker5 && HotTwoPoint >= 0;
    const bool bar = !marker5 && !line && HotTwoPointBar >= 0;
    X = ClampX(X);
    // The bar stays at least one row inside the box: rows 1 to 198 for a height of 200.
    // ReleaseMarker2 applies the same limits, so the stored bar matches the drawn one.
    if (!marker5) Y = std::clamp(Y, 1, std::max(BoxHeight - 2, 1));
    if (marker5 || line || bar) {
        if (!bar) {
            p.DrawCursorLine(LastX, PenStyle::Solid);
            p.DrawCursorLine(X, PenStyle::Solid);
        } else {
            ToggleMarkerBar(HotTwoPointBar, LastY);
            ToggleMarkerBar(HotTwoPointBar, Y);
        }
    } else {
        // A new two-point marker: the anchor line stays, the second line and the bar follow.
        if (LastX != AnchorX) p.DrawCursorLine(LastX, PenStyle::Solid);
        if (X != AnchorX) p.DrawCursorLine(X, PenStyle::Solid);
        // The old bar runs to LastX at LastY, so both must still hold the previous position here;
        // they are updated only below.
        p.DrawCursorBar(AnchorX, LastX, PenStyle::Solid, Index, LastY);
        p.DrawCursorBar(AnchorX, X, PenStyle::Solid, Index, Y);
    }
    LastX = X;
    LastY = Y;
    if (marker5 && HotUserMarker >= 0) {
        p.Markers[HotUserMarker]->Time = TimeAt(X);
        p.UpdateMarkerTable();
    } else if (line) {
        TDataMarker2& m = *p.Markers2[HotTwoPoint];
        // The bar's columns are computed from the marker's times. It must be erased before the
        // time changes and drawn again afterwards, or the erase would miss the old bar.
        ToggleMarkerBar(HotTwoPoint, -1);
        (HotTwoPointLine == 1 ? m.Time1 : m.Time2) = TimeAt(X);
        p.UpdateMarkerTable();
        ToggleMarkerBar(HotTwoPoint, -1);
        p.ShowCoordinates(std::fabs(m.Time1 - m.Time2), ValueAt(Y), TimeAt(X));
    } else if (bar) {
        p.Markers2[HotTwoPointBar]->BarY = ValueAt(Y);
    }
}

// --- Release ---------------------------------------------------------------------------------

void TWindowGraph::MouseUp(TMouseButton, TShiftState, int X, int Y) {
    TPoleGraph& p = *Pole;
    p.ActiveWindow = Index;
    if (!p.MouseArmed) {
        // The click that activates the record window runs no tool; a drag cut by the
        // deactivation ends without effect.
        p.MouseArmed = 1;
        p.SetToolCursor(toolSwitched_ ? SavedGraphToolMode : GraphToolMode);
        if (Dragging) {
            if (GraphToolMode == GraphTool::RealValue && p.ValueFormOpen) {
                RecordDialogs().CloseValueForm();
                p.ValueFormOpen = false;
            }
            p.ClearCoordinates();
        }
    } else if (Dragging) {
        // The release runs before the tool is given back, because ReleaseTool chooses its action
        // by GraphToolMode, which may still be the switched one.
        p.ClearCoordinates();
        ReleaseTool(X, Y);
    }
    // The tool switched by the press is given back at every release, whether a drag began or
    // not.
    if (toolSwitched_) {
        GraphToolMode = SavedGraphToolMode;
        toolSwitched_ = false;
    }
    Dragging = false;
    // The rubber bands end with the drag, except the range lines handed to an analysis.
    if (!eventFired_) p.ClearRubberBands();
    eventFired_ = false;
}

void TWindowGraph::ReleaseTool(int X, int Y) {
    TPoleGraph& p = *Pole;
    using namespace GraphTool;
    switch (GraphToolMode) {
        case RangeHorizontal:
            X = ClampX(X);
            // A click without movement selects no range; drawing the anchor line once more removes
            // it.
            if (X == AnchorX) {
                p.DrawCursorLine(AnchorX, PenStyle::Solid);
            } else {
                p.SetXStart(TimeAt(AnchorX));
                p.SetXEnd(TimeAt(X));
                p.Refresh(true);
            }
            break;
        case Marker:
            ReleaseMarker(X);
            break;
        case Marker2:
        case MeasureTime:
            ReleaseMarker2(X, Y);
            break;
        case RealValue:
            p.DrawCursorLine(LastX, PenStyle::Solid);
            RecordDialogs().CloseValueForm();
            p.ValueFormOpen = false;
            break;
        case Harmonic:
        case Vectors:
            ReleasePeriod(GraphToolMode == Harmonic, X);
            break;
        case VectorsTime:
        case PQ:
            ReleaseInterval(GraphToolMode == PQ, X);
            break;
        case FreqTime:
            ReleaseFrequency(X);
            break;
        case SelectRect:
            // The release point is not clamped.
            if (X != AnchorX) {
                p.SetXStart(TimeAt(AnchorX));
                p.SetXEnd(TimeAt(X));
                p.ApplyXRange();
            }
            if (Y != AnchorY) {
                AxisSettings.ScaleMode = 2;
                // The larger row is the lower value. With YMax = 100 and 0.5 per row, rows 40 and
                // 120 give 40 to 80 whichever way the rectangle was drawn. Each direction is
                // applied only if it has an extent.
                const double lo = ValueAt(std::max(AnchorY, Y)), hi = ValueAt(std::min(AnchorY, Y));
                YMin = AxisSettings.Min = lo;
                YMax = AxisSettings.Max = hi;
            }
            p.Refresh(false);
            break;
        default:
            break;
    }
}

void TWindowGraph::ReleaseMarker(int X) {
    TPoleGraph& p = *Pole;
    X = ClampX(X);
    // A dragged marker already holds its time from the press and the moves, so the release only
    // shows it again.
    if (HotUserMarker >= 0) {
        p.Markers[HotUserMarker]->Visible = 1;
        p.Repaint();
        return;
    }
    auto m = std::make_unique<TDataMarker>(2);
    m->Name = "M" + std::to_string(p.Markers.size() + 1);
    m->Time = TimeAt(X);
    m->Colour = p.Config.ContrastColor;
    p.Markers.push_back(std::move(m));
    if (p.ActiveMarker == -1) p.ActiveMarker = 0;
    if (p.BuildMarkerTable())
        p.Arrange();
    else
        p.Repaint();
    // The table is updated last, when the new marker is in the list and the table has been built.
    p.UpdateMarkerTable();
}

void TWindowGraph::ReleaseMarker2(int X, int Y) {
    TPoleGraph& p = *Pole;
    X = ClampX(X);
    Y = std::clamp(Y, 1, std::max(BoxHeight - 2, 1));
    if (HotTwoPoint >= 0) {
        TDataMarker2& m = *p.Markers2[HotTwoPoint];
        // All three parts are shown again, whichever line was hidden by the press.
        m.Visible1 = m.Visible2 = m.BarVisible = 1;
        p.Repaint();
        return;
    }
    if (HotTwoPointBar >= 0) {
        p.Markers2[HotTwoPointBar]->BarVisible = 1;
        p.Repaint();
        return;
    }
    // Two points on the same column make no marker; the anchor line is toggled off.
    if (X == AnchorX) {
        p.DrawCursorLine(AnchorX, PenStyle::Solid);
        return;
    }
    auto m = std::make_unique<TDataMarker2>();
    if (GraphToolMode == GraphTool::MeasureTime) {
        m->Measure = 1;
    } else {
        // Only two-point tool markers get names, numbered by the listed ones: with two listed
        // already, the next is M3-1 and M3-2. Time measurements stay unnamed.
        const std::string n = std::to_string(p.CountListedMarkers2() + 1);
        m->Name1 = "M" + n + "-1";
        m->Name2 = "M" + n + "-2";
    }
    m->Time1 = TimeAt(AnchorX);
    m->Time2 = TimeAt(X);
    // The earlier point's label goes left, the later one's right.
    m->LabelLeft1 = m->Time1 < m->Time2 ? 1 : 0;
    m->LabelLeft2 = m->Time1 < m->Time2 ? 0 : 1;
    // The channel colours in turn, from the first again after the sixteenth.
    m->Colour = ConfigGraph.ChannelColors[p.Markers2.size() % ConfigGraph.ChannelColors.size()];
    // BarY is a value on this window's scale, so the window's index is stored with it;
    // ToggleMarkerBar uses it to find the right scale.
    m->WindowIndex = Index;
    m->BarY = ValueAt(Y);
    m->ShowBar = 1;
    p.Markers2.push_back(std::move(m));
    if (p.BuildMarkerTable())
        p.Arrange();
    else
        p.Repaint();
    p.UpdateMarkerTable();
}

void TWindowGraph::ReleasePeriod(bool harmonic, int X) {
    TPoleGraph& p = *Pole;
    std::unique_ptr<TDataMarkerPeriod>& slot = harmonic ? p.HarmonicPeriod : p.VectorPeriod;
    // An existing marker was already moved and reported by the press and the drag, so it only
    // becomes visible again.
    if (slot) {
        slot->Visible = 1;
        p.Repaint();
        return;
    }
    auto m = std::make_unique<TDataMarkerPeriod>(harmonic ? 4 : 3);
    m->Frequency = p.Config.MainFrequency;
    m->Count = harmonic ? p.Config.HarmonicCount : 1;
    m->Time = TimeAt(X);  // the release column, not clamped
    // The negated comparison also catches a frequency that is not a number. It must come before
    // the division by the frequency below.
    if (m->Count < 1 || !(m->Frequency > 0)) {
        ShowError(kBadParametersText);
        return;
    }
    // The raw release column can lie outside the limits the drag kept to, so the whole period is
    // checked against the data. At 50 Hz with data from 0 to 1 s, a release at 0.01 s is refused.
    if (m->Time - 1 / m->Frequency < p.GetMinX() || m->Time > p.GetMaxX()) {
        ShowError(kBadRangeText);
        return;
    }
    // The marker is put in its slot before the handlers run, so that they find it in the display.
    slot = std::move(m);
    p.Repaint();
    if (harmonic && p.OnHarmonicPeriod) p.OnHarmonicPeriod(0, p.Owner, &p);
    if (!harmonic && p.OnVectorPeriod) p.OnVectorPeriod(0);
}

void TWindowGraph::ReleaseInterval(bool power, int X) {
    TPoleGraph& p = *Pole;
    X = ClampX(X);
    TSymmetricalTimeArgs a;
    a.Caption = power ? kPowerTimeCaption : kSymmetricalTimeCaption;
    a.Text = power ? "" : kSymmetricalTimeText;
    const std::vector<std::string> names = AnalogNames(p);
    // At most six names fit the dialog's arguments, the number of analog curves the press asked
    // for.
    for (size_t i = 0; i < 6 && i < names.size(); ++i) a.Names[i] = names[i];
    a.ShowTolerance = !power;
    a.TStart = TimeAt(AnchorX);
    a.TEnd = TimeAt(X);
    // The range may have been dragged from right to left; the dialog and the checks below expect
    // it ascending.
    if (a.TStart > a.TEnd) std::swap(a.TStart, a.TEnd);
    a.Frequency = p.Config.MainFrequency;
    a.Tolerance = p.Config.CurrentTolerance;
    // Any other answer leaves the settings alone, and since eventFired_ stays false, MouseUp
    // removes the range lines.
    if (RecordDialogs().ExecuteSymmetricalTimeDialog(a) != mrYes) return;
    // The dialog edits the display's own frequency and tolerance.
    p.Config.MainFrequency = a.Frequency;
    p.Config.CurrentTolerance = a.Tolerance;
    if (!(a.Frequency > 0)) {
        ShowError(kBadParametersText);
        return;
    }
    const double T = 1 / a.Frequency;
    // The first result needs one whole period of data before it.
    const double tStart = std::max(a.TStart, p.GetMinX() + T);
    const double tEnd = std::min(a.TEnd, p.GetMaxX());
    // The power analysis needs more than one period after the adjusted start, the other only a
    // range that is not empty. At 50 Hz with data from 0, a choice of 0.01 to 0.035 s becomes 0.02
    // to 0.035: enough for the latter, too short for power.
    const bool ok = p.GetMinX() <= tStart && (power ? tEnd - tStart > T : tStart < tEnd);
    if (!ok) {
        ShowError(kBadTimeRangeText);
        return;
    }
    auto& event = power ? p.OnPowerTime : p.OnSymmetricalTime;
    if (!event) return;
    // Tells MouseUp to leave the range lines on the screen for the analysis.
    eventFired_ = true;
    event(tStart, tEnd);
}

void TWindowGraph::ReleaseFrequency(int X) {
    TPoleGraph& p = *Pole;
    X = ClampX(X);
    TFrequencyTimeArgs a;
    a.Signals = AnalogNames(p);
    a.TStart = TimeAt(AnchorX);
    a.TEnd = TimeAt(X);
    if (a.TStart > a.TEnd) std::swap(a.TStart, a.TEnd);
    // Starting values for the dialog. The checks and the handler below use what it hands back, so
    // the shortest accepted range may differ from 0.005 s.
    a.TMin = 0.005;
    a.SignalIndex = 0;
    a.Spline = false;
    a.SplineStep = 5;
    if (RecordDialogs().ExecuteFrequencyTimeDialog(a) != mrYes) return;
    const auto curves = AnalogCurves(p);
    bool ok = ValidIndex(curves, a.SignalIndex);
    if (ok) {
        const auto [wi, ci] = curves[static_cast<size_t>(a.SignalIndex)];
        const TGraph& c = *p.Windows[wi]->Curves[ci];
        const int n = c.SampleCount();
        // The chosen curve alone must cover the whole range, its time shift included, since curves
        // may start and end at different times. The test of n comes first because an empty curve
        // has no first or last sample.
        ok = n > 0 && c.Times[0] + c.TimeShift <= a.TStart &&
             c.Times[n - 1] + c.TimeShift >= a.TEnd && a.TEnd - a.TStart > a.TMin;
        if (ok && p.OnFrequencyTime) {
            eventFired_ = true;
            p.OnFrequencyTime(a.Spline, a.SplineStep, a.TStart, a.TEnd, a.TMin, wi, ci);
        }
    }
    if (!ok) ShowError(kBadRangeText);
}

// --- Double click ----------------------------------------------------------------------------

void TWindowGraph::DblClick() {
    TPoleGraph& p = *Pole;
    // Unlike the other tools this one also works in a spectrum window, so there is no IsSpectrum
    // test here.
    if (!p.MouseArmed) return;
    p.SetFullXRange();
    p.Refresh(false);
}
