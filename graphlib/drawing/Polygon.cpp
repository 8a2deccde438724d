/*
 * Converts world points to pixels for a filled polygon and finds their extent in world units;
 * ToScreen also serves TPolygonW.
 */
#include "graphlib/drawing/Polygon.h"

#include <algorithm>

std::vector<TPoint> ToScreen(const TDrawPoints& points, const TDrawTransform& transform) {
    std::vector<TPoint> out;
    out.reserve(points.size());
    for (const auto& p : points) out.push_back(WorldToScreen(p, transform));
    return out;
}

void TPolygon::Draw(Canvas& canvas, const TDrawTransform& transform) {
    if (Points.empty()) return;
    ApplyPen(canvas, Pen);
    ApplyBrush(canvas, Brush);
    canvas.Polygon(ToScreen(Points, transform));
}

void TPolygon::GetBounds(TDrawBounds& bounds) const {
    if (Points.empty()) return;
    // Starts from a real point, not from zero: points spanning 10 to 20 would otherwise get a
    // minimum of 0.
    bounds = {Points[0].X, Points[0].Y, Points[0].X, Points[0].Y};
    for (const auto& p : Points) {
        bounds.MinX = std::min(bounds.MinX, p.X);
        bounds.MinY = std::min(bounds.MinY, p.Y);
        bounds.MaxX = std::max(bounds.MaxX, p.X);
        bounds.MaxY = std::max(bounds.MaxY, p.Y);
    }
}
