// Mouse events of a record display's paint area and the rubber bands of the mouse tools.
//
// The sub-windows all lie on the display's one paint area. A press inside a sub-window's box
// goes to that sub-window, which then gets every event up to the release (in the pixels of its
// box); presses elsewhere run the border drag of the layout.

#include "graphlib/core/SystemValue.h"
#include "graphlib/drawing/DrawTransform.h"
#include "graphlib/record/PoleGraph.h"

namespace {

TRect BoxOf(const TWindowGraph& w) {
    return {w.BoxLeft, w.BoxTop, w.BoxLeft + w.BoxWidth, w.BoxTop + w.BoxHeight};
}

}  // namespace

// --- Rubber bands ----------------------------------------------------------------------------

TColor TPoleGraph::RubberBandColour() const {
    // XOR of the two colours turns a background pixel into the contrast colour, and a second XOR
    // turns it back: on white FFFFFF with black 000000 the band is FFFFFF. System colours are
    // resolved first, since the XOR needs their real values.
    return ResolveColor(Config.ContrastColor) ^ ResolveColor(Config.BackgroundColor);
}

// X is in the pixels of a box, and the line spans the full height of every sub-window. The shape
// is toggled, so a caller removes a line by repeating the call with the same arguments.
void TPoleGraph::DrawCursorLine(int X, PenStyle style) {
    for (const auto& w : Windows)
        Overlay.Toggle({w->Index,
                        TXorOverlay::Kind::Line,
                        {X, 0},
                        {X, w->BoxHeight},
                        style,
                        RubberBandColour()});
    if (Host) Host->InvalidateOverlay();
}

void TPoleGraph::DrawCursorBar(int X1, int X2, PenStyle style, int WindowIndex, int Y) {
    if (WindowIndex < 0 || WindowIndex >= static_cast<int>(Windows.size())) return;
    Overlay.Toggle(
        {WindowIndex, TXorOverlay::Kind::Line, {X1, Y}, {X2, Y}, style, RubberBandColour()});
    if (Host) Host->InvalidateOverlay();
}

void TPoleGraph::DrawPeriodCursor(int X, double Frequency) {
    DrawCursorLine(X, PenStyle::Solid);
    // The solid line at X is drawn in any case. The negated comparison also turns away a frequency
    // that is NaN, which would otherwise reach the division.
    if (Windows.empty() || !(Frequency > 0) || Windows[0]->XPerPixel <= 0) return;
    // The dotted line lies one period to the left: at 50 Hz and 0.0001 s per pixel that is 0.02 /
    // 0.0001 = 200 pixels. The scale of the first sub-window serves for all of them.
    DrawCursorLine(RoundToPixel(X - (1 / Frequency) / Windows[0]->XPerPixel), PenStyle::Dot);
}

void TWindowGraph::DrawZoomRect(int X1, int Y1, int Y2, int X2) {
    // The corners may come in any order, as a drag can run up or to the left. The + 1 takes in the
    // far pixel: from 10 to 4 the rectangle spans 4 to 11.
    const TPoint a{std::min(X1, X2), std::min(Y1, Y2)};
    const TPoint b{std::max(X1, X2) + 1, std::max(Y1, Y2) + 1};
    Pole->Overlay.Toggle(
        {Index, TXorOverlay::Kind::Rect, a, b, PenStyle::Solid, Pole->RubberBandColour()});
    if (Pole->Host) Pole->Host->InvalidateOverlay();
}

void TPoleGraph::ClearRubberBands() {
    if (Overlay.Empty()) return;
    Overlay.Clear();
    if (Host) Host->InvalidateOverlay();
}

void TPoleGraph::PaintOverlay(Canvas& canvas) {
    if (LayoutValid != 1) return;
    Overlay.Paint(canvas, [this](int i) {
        // A shape whose window index no longer exists gets an empty box.
        return i >= 0 && i < static_cast<int>(Windows.size()) ? BoxOf(*Windows[i]) : TRect{};
    });
}

// Asks for drags of the mouse tools inside sub-windows; the display's own Dragging is the border
// drag.
bool TPoleGraph::ToolDragging() const {
    for (const auto& w : Windows)
        if (w->Dragging) return true;
    return false;
}

// --- Mouse events of the paint area ----------------------------------------------------------

int TPoleGraph::WindowAt(int x, int y) const {
    if (LayoutValid != 1) return -1;
    for (size_t i = 0; i < Windows.size(); ++i)
        if (BoxOf(*Windows[i]).Contains({x, y})) return static_cast<int>(i);
    return -1;
}

void TPoleGraph::AreaMouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    // captureWindow_ is -2 with no button down, -1 after a press outside the sub-windows,
    // otherwise the index of the pressed one. A second button pressed meanwhile keeps the first
    // one's target.
    if (captureWindow_ == -2) captureWindow_ = std::max(WindowAt(x, y), -1);
    const int w = captureWindow_;
    if (w >= 0 && w < static_cast<int>(Windows.size())) {
        TWindowGraph& win = *Windows[w];
        win.MouseDown(button, shift, x - win.BoxLeft, y - win.BoxTop);
    } else if (button == TMouseButton::Left) {
        BoxMouseDown(x, y);
    }
}

void TPoleGraph::AreaMouseMove(TShiftState shift, int x, int y) {
    const int w = captureWindow_ != -2 ? captureWindow_ : WindowAt(x, y);
    if (w >= 0 && w < static_cast<int>(Windows.size())) {
        // Inside a sub-window no border is under the pointer, so the one noted earlier is
        // forgotten unless its drag is running.
        if (!Dragging) DragWindow = -1;
        TWindowGraph& win = *Windows[w];
        win.MouseMove(shift, x - win.BoxLeft, y - win.BoxTop);
    } else {
        BoxMouseMove(x, y);
    }
}

void TPoleGraph::AreaMouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    const int w = captureWindow_ != -2 ? captureWindow_ : WindowAt(x, y);
    // Released before the handler runs, after the target has been taken from it. The release of
    // any button ends the capture.
    captureWindow_ = -2;
    if (w >= 0 && w < static_cast<int>(Windows.size())) {
        TWindowGraph& win = *Windows[w];
        win.MouseUp(button, shift, x - win.BoxLeft, y - win.BoxTop);
    } else if (button == TMouseButton::Left) {
        BoxMouseUp(x, y);
    }
}

void TPoleGraph::AreaDoubleClick(TShiftState shift, int x, int y) {
    const int w = WindowAt(x, y);
    // The double click captures like a press, so the release that follows reaches the same target.
    captureWindow_ = std::max(w, -1);
    if (w >= 0) {
        Windows[w]->DblClick();
        // The double click may have rebuilt the windows.
        if (w < static_cast<int>(Windows.size())) {
            // Looked up again after DblClick, because a reference taken before it could belong to
            // a window that is gone.
            TWindowGraph& win = *Windows[w];
            win.MouseDown(TMouseButton::Left, shift | ssDouble, x - win.BoxLeft, y - win.BoxTop);
        }
    } else {
        BoxMouseDown(x, y);
    }
}

int TPoleGraph::AreaCursor(int x, int y) const {
    if (Dragging) return kCursorVSplit;  // a border drag
    // During a press the pressed window sets the cursor even when the pointer has left its box.
    const int w = captureWindow_ >= 0 ? captureWindow_ : captureWindow_ == -1 ? -1 : WindowAt(x, y);
    if (w >= 0 && w < static_cast<int>(Windows.size())) return Windows[w]->Cursor;
    return DragWindow >= 0 ? kCursorVSplit : kCursorDefault;
}

std::optional<TPopupKind> TPoleGraph::AreaPopup(int x, int y) const {
    const int w = WindowAt(x, y);
    if (w < 0) return std::nullopt;
    return Windows[w]->Popup;
}

void TPoleGraph::Disarm() {
    MouseArmed = 0;
}

// The order matters: the X range is applied before the scales are worked out, and both before
// painting. OnRangeChange is called even when range is false.
void TPoleGraph::Refresh(bool range) {
    if (range) ApplyXRange();
    Rescale();
    Repaint();
    if (OnRangeChange) OnRangeChange();
}
