/*
 * Draws an unfilled polygon and, if wanted, tolerance outlines that BuildOutline has computed
 * beforehand. Draw and GetBounds only read the stored outlines, and the width setters do not
 * rebuild them, so BuildOutline must run for a side after its width or the points change.
 */
#include "graphlib/drawing/PolygonW.h"

#include <algorithm>
#include <cmath>

#include "graphlib/drawing/DrawGeometry.h"

void TPolygonW::Draw(Canvas& canvas, const TDrawTransform& transform) {
    if (Points.empty()) return;
    ApplyPen(canvas, Pen);
    canvas.brush.style = BrushStyle::Clear;
    if (!VertexWidths.empty()) {
        const TPoint first = WorldToScreen(Points[0], transform);
        canvas.MoveTo(first.x, first.y);
        for (size_t i = 1; i < Points.size(); ++i) {
            // A short width list is allowed: with 4 points and 2 widths, the edges ending at
            // vertices 2 and 3 use Pen.Width.
            canvas.pen.width = i < VertexWidths.size() ? VertexWidths[i] : Pen.Width;
            const TPoint p = WorldToScreen(Points[i], transform);
            canvas.LineTo(p.x, p.y);
        }
        // Also needed by the tolerance outlines below, which would otherwise take the last edge's
        // width.
        canvas.pen.width = Pen.Width;
        canvas.LineTo(first.x, first.y);
    } else {
        canvas.Polygon(ToScreen(Points, transform));
    }
    if (BareShape || !ShowTolerance) return;
    auto outline = [&](const TDrawPoints& pts, PenStyle style) {
        if (pts.empty()) return;
        canvas.pen.style = style;
        canvas.Polygon(ToScreen(pts, transform));
        // Puts the style back so that the canvas leaves with the shape's own pen style.
        canvas.pen.style = Pen.Style;
    };
    if (OuterWidth > 0) outline(OuterOutline, OuterPenStyle);
    if (InnerWidth > 0) outline(InnerOutline, InnerPenStyle);
}

void TPolygonW::GetBounds(TDrawBounds& bounds) const {
    TPolygon::GetBounds(bounds);
    if (BareShape || !ShowTolerance || OuterWidth <= 0) return;
    for (const auto& p : OuterOutline) {
        bounds.MinX = std::min(bounds.MinX, p.X);
        bounds.MinY = std::min(bounds.MinY, p.Y);
        bounds.MaxX = std::max(bounds.MaxX, p.X);
        bounds.MaxY = std::max(bounds.MaxY, p.Y);
    }
}

namespace {

TDrawPoint UnitVector(const TDrawPoint& from, const TDrawPoint& to) {
    const double dx = to.X - from.X, dy = to.Y - from.Y;
    const double len = std::hypot(dx, dy);
    // Coinciding points have no direction; the zero vector keeps a NaN out of the outline.
    if (len == 0 || !std::isfinite(len)) return {0, 0};
    return {dx / len, dy / len};
}

}  // namespace

void TPolygonW::BuildOutline(int side) {
    TDrawPoints& out = side > 0 ? OuterOutline : InnerOutline;
    const double width = side > 0 ? OuterWidth : InnerWidth;
    out.clear();
    const size_t n = Points.size();
    // Written as a negation so that a NaN width is refused too.
    if (n < 3 || !(width > 0)) return;
    out.resize(n);
    double sign = 1;
    bool decided = false;
    // Vertices in the order P1, P2, ..., Pn-1, P0. The side is decided at P1, or, when P1 lies
    // between collinear edges (its offset is zero, so the test point would be P1 itself, on the
    // edge), at the first vertex that has an offset; the vertices before it do not move.
    for (size_t step = 0; step < n; ++step) {
        const size_t b = (step + 1) % n;
        const TDrawPoint& A = Points[(b + n - 1) % n];
        const TDrawPoint& B = Points[b];
        const TDrawPoint& C = Points[(b + 1) % n];
        const TDrawPoint u1 = UnitVector(A, B);  // (B - A) / |B - A|
        const TDrawPoint u2 = UnitVector(C, B);  // (B - C) / |B - C|
        const double cross = u2.X * u1.Y - u1.X * u2.Y;
        // v runs along the mitre, and its distance from either edge is |cross|, hence the
        // division. At corner (4, 0) of the square 0..4, width 1 gives cross 1 and v (1, -1), so
        // the outer vertex is (5, -1). A reflex corner flips the sign of cross, which lets one
        // sign serve the whole polygon.
        const double d = cross != 0 ? width / cross : width;
        const TDrawPoint v{u1.X + u2.X, u1.Y + u2.Y};
        if (!decided && (v.X != 0 || v.Y != 0)) {
            decided = true;
            const double tx = B.X + side * d * v.X, ty = B.Y + side * d * v.Y;
            const bool inside = IsPointInPolygon(Points, tx, ty);
            // Tests where the first offset lands and reverses the direction if that is the wrong
            // side, so the points may run either way round.
            sign = (side > 0 && !inside) || (side < 0 && inside) ? 1 : -1;
        }
        out[b] = {B.X + side * d * v.X * sign, B.Y + side * d * v.Y * sign};
    }
}
