/*
 * Keeps the visible world range of a characteristic preview, converts between world values and
 * pixels, and lets the mouse zoom and move that range. CalcScale derives ScaleX and ScaleY from
 * Range, and the conversions depend on both, so the scale must be computed for the current range
 * and size before they are used. Mouse handlers change Range and call Paint, which draws to a
 * metafile if one is set and otherwise to the box. Box and preview point at each other, and
 * whichever is destroyed first clears the other's pointer.
 */
#include "testsys/testwin/GraphPreview.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "graphlib/core/TextUtils.h"
#include "testsys/shell/report/ReportMetafile.h"
#include "testsys/shell/settings/Settings.h"

namespace {

/// A quotient that is 0 where the division fails.
double SafeDiv(double a, double b) {
    if (b == 0) return 0;
    const double r = a / b;
    return std::isfinite(r) ? r : 0;
}

int Sign(int v) {
    return (v > 0) - (v < 0);
}

void Widen(TDrawBounds& r, double x, double y) {
    // Each axis is tested by itself, so a point with one infinite or NaN coordinate still widens
    // the range by the other.
    if (std::isfinite(x)) {
        if (x < r.MinX) r.MinX = x;
        if (x > r.MaxX) r.MaxX = x;
    }
    if (std::isfinite(y)) {
        if (y < r.MinY) r.MinY = y;
        if (y > r.MaxY) r.MaxY = y;
    }
}

}  // namespace

TPreviewBox::~TPreviewBox() {
    // The preview may outlive its box; with a null PaintBox it skips painting and its destructor
    // leaves the box alone.
    if (bound_) bound_->PaintBox = nullptr;
}

void TGraphPreview::UseColorSet(bool forReport) {
    if (forReport) {
        BackColor = Settings.ReportBackgroundColor;
        AxisColor = Settings.ReportAxesColor;
        TextColor = Settings.ReportTextColor;
        ShowGrid = Settings.ReportGridVisible;
        GridColor = Settings.ReportGridColor;
        GridStyle = Settings.ReportGridStyle;
        return;
    }
    const TConfigGraph& g = Settings.StoredConfigGraph;
    BackColor = g.BackgroundColor;
    AxisColor = g.AxesColor;
    TextColor = g.TextColor;
    ShowGrid = g.GridVisible;
    GridColor = g.GridColor;
    GridStyle = g.GridStyle;
}

TGraphPreview::TGraphPreview(TPreviewBox* paintBox, TPreviewReadout xReadout,
                             TPreviewReadout yReadout, const TDrawBounds& initialRange)
    : PaintBox(paintBox),
      InitialRange(initialRange),
      XReadout(std::move(xReadout)),
      YReadout(std::move(yReadout)),
      life_(std::make_shared<TGraphPreview* const>(this)) {
    const TConfigGraph& display = Settings.StoredConfigGraph;
    BackColor = display.BackgroundColor;
    AxisColor = display.AxesColor;
    TextColor = display.TextColor;
    ShowGrid = display.GridVisible;
    GridColor = display.GridColor;
    GridStyle = display.GridStyle;
    if (!PaintBox) return;
    // A box serves one preview at a time. The former one loses its pointer here, otherwise its
    // destructor would later remove the handlers installed below.
    if (PaintBox->bound_) PaintBox->bound_->PaintBox = nullptr;
    PaintBox->bound_ = this;
    PaintBox->OnPaint = [this] { Paint(); };
    PaintBox->OnMouseDown = [this](TMouseButton b, TShiftState s, int x, int y) {
        MouseDown(b, s, x, y);
    };
    PaintBox->OnMouseMove = [this](TShiftState s, int x, int y) { MouseMove(s, x, y); };
    PaintBox->OnMouseUp = [this](TMouseButton b, TShiftState s, int x, int y) {
        MouseUp(b, s, x, y);
    };
    PaintBox->SetBoxCursor(kCursorCross);
}

TGraphPreview::~TGraphPreview() {
    if (!PaintBox) return;
    PaintBox->bound_ = nullptr;
    // The handlers refer to this preview (an owner's replacements call it too).
    PaintBox->OnPaint = nullptr;
    PaintBox->OnMouseDown = nullptr;
    PaintBox->OnMouseMove = nullptr;
    PaintBox->OnMouseUp = nullptr;
    PaintBox->Overlay.Clear();
}

// ---- scale and conversions --------------------------------------------------------------------

void TGraphPreview::AutoScaleRange() {
    // Starting from InitialRange means the fitted range is never smaller than it, and that a
    // preview without points still has a range.
    Range = InitialRange;
    for (const auto& s : Series) {
        if (!s->Visible || s->NoAutoScale) continue;
        for (const TPreviewPoint& p : s->Points) Widen(Range, p.X, p.Y);
    }
    if (ShowTestPoint) {
        Widen(Range, TestPointX, TestPointY);
        if (TestPointKind == 14) Widen(Range, TestPoint2X, TestPoint2Y);
    }
    PrevRange = Range;
}

void TGraphPreview::CalcScale(int width, int height) {
    // Pixels per transformed unit, with a margin kept free on both sides. A width of 400, a margin
    // of 20 and a transformed span of 10 give 360 / 10 = 36. An empty span gives 0, which the
    // inverse conversions test for.
    ScaleX = SafeDiv(width - 2.0 * Margin,
                     PreviewTransform(PreviewLogX(AxisKind), Range.MaxX - Range.MinX));
    ScaleY = SafeDiv(height - 2.0 * Margin,
                     PreviewTransform(PreviewLogY(AxisKind), Range.MaxY - Range.MinY));
    // The smaller scale is taken for both axes, so both spans still fit into the box.
    if (EqualScale && ScaleX != 0 && ScaleY != 0) ScaleX = ScaleY = std::min(ScaleX, ScaleY);
}

int TGraphPreview::ValueToPixelX(double x) const {
    // The transform is applied to the distance from MinX, not to the value itself; PixelToValueX
    // must undo these steps in reverse order.
    return RoundToPixel(PreviewTransform(PreviewLogX(AxisKind), x - Range.MinX) * ScaleX + Margin);
}

int TGraphPreview::ValueToPixelY(int height, double y) const {
    // Pixel rows grow downwards, so the distance is subtracted from the lower margin. With height
    // 300, margin 20, scale 36 and a transformed distance of 5 the row is 300 - 20 - 180 = 100.
    return RoundToPixel(height - Margin -
                        PreviewTransform(PreviewLogY(AxisKind), y - Range.MinY) * ScaleY);
}

double TGraphPreview::PixelToValueX(int px) const {
    if (ScaleX == 0) return 0;
    const double v =
        PreviewInverse(PreviewLogX(AxisKind), SafeDiv(px - Margin, ScaleX)) + Range.MinX;
    return std::isfinite(v) ? v : 0;
}

double TGraphPreview::PixelToValueY(int py, int height) const {
    if (ScaleY == 0) return 0;
    const double v =
        PreviewInverse(PreviewLogY(AxisKind), SafeDiv(double(height) - Margin - py, ScaleY)) +
        Range.MinY;
    return std::isfinite(v) ? v : 0;
}

double TGraphPreview::PixelsToDeltaX(int d) const {
    // Converts a distance, not a position, so neither the margin nor MinX enters.
    return ScaleX == 0 ? 0 : PreviewInverse(PreviewLogX(AxisKind), SafeDiv(d, ScaleX));
}

double TGraphPreview::PixelsToDeltaY(int d) const {
    return ScaleY == 0 ? 0 : PreviewInverse(PreviewLogY(AxisKind), SafeDiv(d, ScaleY));
}

// ---- painting ----------------------------------------------------------------------------------

void TGraphPreview::Paint() {
    // A metafile target comes first: it is drawn even while painting is locked or no box is bound.
    if (TargetMetafile) {
        TMetafileCanvas canvas(*TargetMetafile, TargetMetafile->Width, TargetMetafile->Height);
        Draw(canvas, TargetMetafile->Width, TargetMetafile->Height, true);
        return;
    }
    if (PaintLocked || !PaintBox) return;
    PaintBox->PaintPicture(
        [this](Canvas& canvas, int width, int height) { Draw(canvas, width, height, false); });
}

TSize TGraphPreview::BoxSize() const {
    return PaintBox ? PaintBox->ClientSize() : TSize{};
}

// ---- mouse -------------------------------------------------------------------------------------

TPoint TGraphPreview::FrameCorner(int x, int y) const {
    if (!EqualScale) return {x, y};
    // With equal scales the frame is a square whose side is the longer mouse distance. From (100,
    // 100) with the mouse at (130, 90) the side is 30 and the corner (130, 70).
    const int s = std::max(std::abs(x - DragStartX), std::abs(y - DragStartY));
    return {DragStartX + Sign(x - DragStartX) * s, DragStartY + Sign(y - DragStartY) * s};
}

void TGraphPreview::ToggleFrame(TPoint corner) {
    if (!PaintBox) return;
    const TConfigGraph& display = Settings.StoredConfigGraph;
    // The corners are sorted so that the rectangle is the same whichever way the mouse was
    // dragged. Toggling the same frame a second time removes it, so each call that draws needs a
    // matching one that erases.
    const TPoint a{std::min(DragStartX, corner.x), std::min(DragStartY, corner.y)};
    const TPoint b{std::max(DragStartX, corner.x), std::max(DragStartY, corner.y)};
    PaintBox->Overlay.Toggle({0, TXorOverlay::Kind::Rect, a, b, ::PenStyle::Solid,
                              display.ContrastColor ^ display.BackgroundColor});
    PaintBox->InvalidateOverlay();
}

void TGraphPreview::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (button != TMouseButton::Left) return;
    if ((shift & ssDouble) && MouseMode != pmmPoint) {
        // A double click fits the range to the data once; it becomes the previous range.
        Dragging = false;
        if (PaintBox) {
            PaintBox->Overlay.Clear();
            PaintBox->InvalidateOverlay();
        }
        // AutoScale is switched on for this one Paint only, and the owner's setting is then put
        // back.
        const bool autoScale = AutoScale;
        AutoScale = true;
        Paint();
        AutoScale = autoScale;
        return;
    }
    switch (MouseMode) {
        case pmmZoomRect:
            Dragging = true;
            DragStartValueX = PixelToValueX(x);
            DragStartValueY = PixelToValueY(y, BoxHeight());
            DragStartX = DragLastX = x;
            DragStartY = DragLastY = y;
            // Shows a frame of zero size, so that the first MouseMove has one to erase.
            ToggleFrame({x, y});
            break;
        case pmmZoomStep:
        case pmmMove:
            PrevRange = Range;
            Dragging = true;
            DragStartX = DragLastX = x;
            DragStartY = DragLastY = y;
            break;
        default:
            break;
    }
}

void TGraphPreview::MouseMove(TShiftState, int x, int y) {
    if (Dragging) {
        switch (MouseMode) {
            case pmmZoomRect: {
                // The old frame is erased at the stored corner before the new one is drawn.
                // DragLastX and DragLastY therefore hold the frame's corner, which with EqualScale
                // can differ from the mouse position.
                ToggleFrame({DragLastX, DragLastY});
                const TPoint corner = FrameCorner(x, y);
                ToggleFrame(corner);
                DragLastX = corner.x;
                DragLastY = corner.y;
                break;
            }
            case pmmZoomStep: {
                // Dragging left or down widens the range, right or up narrows it.
                const double dX = PixelsToDeltaX(DragLastX - x);
                // Both ends move by dX, so the span changes by twice that. On a linear axis at 5
                // pixels per unit, dragging left by 10 pixels turns 0 to 10 into -2 to 12.
                Range.MinX -= dX;
                Range.MaxX += dX;
                const double dY = PixelsToDeltaY(y - DragLastY);
                Range.MinY -= dY;
                Range.MaxY += dY;
                Paint();
                // The last position advances with every move, so the next one applies only the new
                // distance.
                DragLastX = x;
                DragLastY = y;
                break;
            }
            case pmmMove: {
                // The picture follows the mouse.
                const double dY = PixelsToDeltaY(y - DragLastY);
                const double dX = PixelsToDeltaX(x - DragLastX);
                // Both ends shift equally and the span stays. Y has the opposite sign because
                // pixel rows grow downwards.
                Range.MinX -= dX;
                Range.MaxX -= dX;
                Range.MinY += dY;
                Range.MaxY += dY;
                Paint();
                DragLastX = x;
                DragLastY = y;
                break;
            }
            default:
                break;
        }
    }
    // Runs without a drag too, and after any Paint above, but only when both readouts are set.
    if (XReadout && YReadout) {
        XReadout(FormatFixed(PixelToValueX(x), std::clamp(XReadoutDigits, 0, 18)));
        YReadout(FormatFixed(PixelToValueY(y, BoxHeight()), std::clamp(YReadoutDigits, 0, 18)));
    }
}

void TGraphPreview::MouseUp(TMouseButton, TShiftState, int x, int y) {
    if (!Dragging) return;
    Dragging = false;
    if (MouseMode == pmmZoomRect) {
        // Erases the last frame before the range changes.
        ToggleFrame({DragLastX, DragLastY});
        ZoomToFrame(x, y);
    }
}

void TGraphPreview::ZoomToFrame(int x, int y) {
    const TPoint corner = FrameCorner(x, y);
    double x1 = DragStartValueX, y1 = DragStartValueY;
    double x2 = PixelToValueX(corner.x), y2 = PixelToValueY(corner.y, BoxHeight());
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    double w = x2 - x1, h = y2 - y1;
    // With equal scales the longer side is used for both, growing from the lower corner: x 2 to 5
    // and y 1 to 3 become x 2 to 5 and y 1 to 4.
    if (EqualScale) w = h = std::max(w, h);
    if (!(w > 0 && h > 0)) return;  // a frame without width or height changes nothing
    PrevRange = Range;
    Range = {x1, y1, x1 + w, y1 + h};
    Paint();
}

// ---- the popup's reference ---------------------------------------------------------------------

TPreviewRef& TPreviewRef::operator=(TGraphPreview* preview) {
    // Only a weak reference is kept, so it does not prolong the preview's life; a null preview
    // empties it.
    ref_ = preview ? preview->Life() : std::weak_ptr<TGraphPreview* const>();
    return *this;
}

TGraphPreview* TPreviewRef::get() const {
    // The lock fails once the preview and its life_ are gone, and the result is then null. Success
    // holds only the shared pointer cell, not the preview, so callers should ask again each time
    // instead of storing the result.
    const auto alive = ref_.lock();
    return alive ? *alive : nullptr;
}
