/*
 * Keeps the list of inverted shapes in step with what is drawn, and paints a single shape shifted
 * from box pixels to canvas pixels.
 */
#include "graphlib/markers/XorOverlay.h"

#include <algorithm>

void TXorOverlay::Toggle(const Shape& s) {
    // Equality covers colour and style too, so removing a shape takes exactly the values it was
    // added with.
    const auto it = std::find(shapes_.begin(), shapes_.end(), s);
    if (it != shapes_.end())
        shapes_.erase(it);
    else
        shapes_.push_back(s);
}

bool TXorOverlay::Contains(const Shape& s) const {
    return std::find(shapes_.begin(), shapes_.end(), s) != shapes_.end();
}

void TXorOverlay::PaintShape(Canvas& canvas, const Shape& s, const TRect& box) {
    canvas.SetClip(box);
    canvas.pen = Pen{s.Colour, 1, s.Style, PenMode::Xor};
    canvas.brush.style = BrushStyle::Clear;
    const TPoint a{box.left + s.A.x, box.top + s.A.y};
    const TPoint b{box.left + s.B.x, box.top + s.B.y};
    if (s.ShapeKind == Kind::Line)
        canvas.DrawLine(a, b);
    else
        canvas.Rectangle({a.x, a.y, b.x, b.y});
}
