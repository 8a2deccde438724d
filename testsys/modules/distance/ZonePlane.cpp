/*
 * Turns mouse presses and moves on a preview box into picks, deletions and changes of the visible
 * R-X window. The constructor hooks the box's events to MouseDown, MouseMove and MouseUp, which
 * act by MouseMode and share the drag state. Dynamic zoom and move rewrite the zone set's bounds
 * during the drag, while the zoom rectangle changes them only on release. When bounds change, the
 * owner is told first and the plane is painted after.
 */
#include "testsys/modules/distance/ZonePlane.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "graphlib/core/NumericUtils.h"
#include "graphlib/core/TextUtils.h"

namespace {

// Zero counts as positive, so BandCorner still opens a square when the mouse has moved along one
// axis only.
int Sign(int v) {
    return v < 0 ? -1 : 1;
}

}  // namespace

int PlaneCursor(TPlaneMouseMode mode) {
    switch (mode) {
        case kPlanePick:
            return 3;
        case kPlaneZoomRect:
            return 1;
        case kPlaneZoomStep:
            return 2;
        case kPlaneMove:
            return 4;
        case kPlaneDelete:
            return 5;
        // Reached by kPlaneNone and by unlisted values, as the mode is a plain integer.
        default:
            return kCursorCross;
    }
}

TPlaneReadout PlaneReadout(double r, double x) {
    const TComplex z{r, x};
    return {FormatFixed(r, 3), FormatFixed(x, 3), FormatFixed(CalcComplexMagnitude(z), 3),
            FormatFixed(CalcComplexAngle(z), 3)};
}

TZonePlane::TZonePlane(TPreviewBox* box, TZonaData* zones) : Box(box), Zones(zones) {
    if (!Box) return;
    // The handlers capture this, so the box must outlive the plane and the destructor has to
    // unhook them.
    Box->OnPaint = [this] { Paint(); };
    Box->OnMouseDown = [this](TMouseButton b, TShiftState s, int x, int y) {
        MouseDown(b, s, x, y);
    };
    Box->OnMouseMove = [this](TShiftState s, int x, int y) { MouseMove(s, x, y); };
    Box->OnMouseUp = [this](TMouseButton b, TShiftState s, int x, int y) { MouseUp(b, s, x, y); };
}

TZonePlane::~TZonePlane() {
    if (!Box) return;
    Box->OnPaint = nullptr;
    Box->OnMouseDown = nullptr;
    Box->OnMouseMove = nullptr;
    Box->OnMouseUp = nullptr;
    Box->Overlay.Clear();
}

int TZonePlane::Height() const {
    return Box ? Box->ClientSize().cy : 0;
}

void TZonePlane::Paint() {
    if (!Box || !OnDraw) return;
    Box->PaintPicture(OnDraw);
}

void TZonePlane::SetMode(TPlaneMouseMode mode) {
    // The band goes and Dragging falls before the mode changes, so the button release that follows
    // finds no drag and applies no zoom.
    if (Dragging && Box) {
        Box->Overlay.Clear();
        Box->InvalidateOverlay();
    }
    Dragging = false;
    MouseMode = mode;
    if (Box) Box->SetBoxCursor(PlaneCursor(mode));
}

// From a start of (100, 100), a mouse at (130, 90) gives side 30 and corner (130, 70).
TPoint TZonePlane::BandCorner(int x, int y) const {
    const int side = std::max(std::abs(x - DragStart.x), std::abs(y - DragStart.y));
    return {DragStart.x + Sign(x - DragStart.x) * side, DragStart.y + Sign(y - DragStart.y) * side};
}

// Drawing the same rectangle twice removes it, so each band shown must be toggled again with the
// same corner before DragStart or DragLast changes.
void TZonePlane::ToggleBand(TPoint corner) {
    if (!Box) return;
    const TPoint a{std::min(DragStart.x, corner.x), std::min(DragStart.y, corner.y)};
    const TPoint b{std::max(DragStart.x, corner.x), std::max(DragStart.y, corner.y)};
    Box->Overlay.Toggle({0, TXorOverlay::Kind::Rect, a, b, PenStyle::Solid, BandColour});
    Box->InvalidateOverlay();
}

void TZonePlane::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (button != TMouseButton::Left || !Zones) return;
    const bool doubleClick = (shift & ssDouble) != 0;
    // In pick mode a double click goes on to OnPick with its flag set; in other modes it drops the
    // tool.
    if (doubleClick && MouseMode != kPlanePick) {
        SetMode(kPlaneNone);
        if (OnDoubleClick) OnDoubleClick();
        return;
    }
    switch (MouseMode) {
        case kPlanePick: {
            double r = 0, xx = 0;
            Zones->ScreenToRX(x, y, Height(), r, xx);
            if (OnPick) OnPick(r, xx, doubleClick);
            return;
        }
        case kPlaneDelete:
            if (OnDeleteAt) OnDeleteAt(x, y);
            return;
        case kPlaneZoomRect:
            DragStart = DragLast = {x, y};
            Zones->ScreenToRX(x, y, Height(), DragR, DragX);
            Dragging = true;
            // Shows a band of zero size, so that the first MouseMove has one to take away.
            ToggleBand(DragStart);
            return;
        case kPlaneZoomStep:
        case kPlaneMove:
            // Saved once per drag, not per move, so PrevBounds keeps the window from before the
            // whole gesture.
            Zones->PrevBounds = Zones->Bounds;
            DragStart = DragLast = {x, y};
            Dragging = true;
            return;
        default:
            return;
    }
}

void TZonePlane::MouseMove(TShiftState, int x, int y) {
    if (!Zones) return;
    if (Dragging) {
        switch (MouseMode) {
            case kPlaneZoomRect: {
                ToggleBand(DragLast);
                DragLast = BandCorner(x, y);
                ToggleBand(DragLast);
                break;
            }
            case kPlaneZoomStep: {
                // Dragging down widens the window, up narrows it.
                const double d = Zones->PixelsToX(y - DragLast.y);
                TDrawBounds& b = Zones->Bounds;
                // Each side moves by d: with d = 1, a window of -10..10 becomes -11..11 on both
                // axes. DragLast then advances, so the next move adds only its own step.
                b = {b.MinX - d, b.MinY - d, b.MaxX + d, b.MaxY + d};
                DragLast = {x, y};
                if (OnBoundsChanged) OnBoundsChanged();
                Paint();
                break;
            }
            case kPlaneMove: {
                // The picture follows the mouse.
                const double dR = Zones->PixelsToR(x - DragLast.x);
                const double dX = Zones->PixelsToX(y - DragLast.y);
                TDrawBounds& b = Zones->Bounds;
                // R is subtracted but X added because screen y grows downwards. With dR = 2 and dX
                // = 1, the window 0..10 by 0..10 becomes -2..8 by 1..11.
                b = {b.MinX - dR, b.MinY + dX, b.MaxX - dR, b.MaxY + dX};
                DragLast = {x, y};
                if (OnBoundsChanged) OnBoundsChanged();
                Paint();
                break;
            }
            default:
                break;
        }
    }
    if (OnCursor) {
        double r = 0, xx = 0;
        Zones->ScreenToRX(x, y, Height(), r, xx);
        OnCursor(r, xx);
    }
}

void TZonePlane::MouseUp(TMouseButton, TShiftState, int x, int y) {
    if (!Dragging) return;
    Dragging = false;
    if (MouseMode == kPlaneZoomRect) EndZoomRect(x, y);
}

void TZonePlane::EndZoomRect(int x, int y) {
    // Takes the last band away before any exit, including the one for a span that is too small.
    ToggleBand(DragLast);
    const TPoint corner = BandCorner(x, y);
    double r2 = 0, x2 = 0;
    Zones->ScreenToRX(corner.x, corner.y, Height(), r2, x2);
    const double rMin = std::min(DragR, r2), xMin = std::min(DragX, x2);
    // The larger side serves both axes. A drag from (2, 5) to (6, 1) ohm has minimum (2, 1) and
    // span 4, so the bounds become R 2..6 and X 1..5.
    const double span = std::max(std::fabs(r2 - DragR), std::fabs(x2 - DragX));
    // Written as a negated comparison so that a NaN span is refused too.
    if (!(span > MinZoomSpan)) return;
    Zones->SetBounds({rMin, xMin, rMin + span, xMin + span});
    if (OnBoundsChanged) OnBoundsChanged();
    Paint();
}
