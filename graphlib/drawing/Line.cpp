/*
 * Strokes the points in order as one open path with the object's pen; a single point gives only a
 * move.
 */
#include "graphlib/drawing/Line.h"

void TLine::Draw(Canvas& canvas, const TDrawTransform& transform) {
    if (Points.empty()) return;
    ApplyPen(canvas, Pen);
    const TPoint first = WorldToScreen(Points[0], transform);
    canvas.MoveTo(first.x, first.y);
    for (size_t i = 1; i < Points.size(); ++i) {
        const TPoint p = WorldToScreen(Points[i], transform);
        canvas.LineTo(p.x, p.y);
    }
}
