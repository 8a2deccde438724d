/*
 * Draws one line of text: the drawing tools are applied, the text is measured, and its corner is
 * placed in world coordinates and converted to pixels.
 */
#include "graphlib/drawing/Text.h"

void TText::ApplyAll(Canvas& canvas) const {
    ApplyPen(canvas, Pen);
    ApplyBrush(canvas, Brush);
    ApplyFont(canvas, Font);
}

bool TText::Position(Canvas& canvas, TSize textSize, TDrawPoint& p) const {
    switch (Placement) {
        case 0:
            p = Points[0];
            return true;
        case 1:
            p = {1, 1};
            return true;
        case 2: {
            const TRect clip = canvas.ClipRect();
            p = {double(clip.right - textSize.cx - 2), double(clip.bottom - textSize.cy - 1)};
            return true;
        }
        default:
            return false;
    }
}

void TText::Draw(Canvas& canvas, const TDrawTransform& transform) {
    if (Points.empty() || Text.empty()) return;
    // The font must be on the canvas before TextExtent, or the size would be measured in whatever
    // font was there before.
    ApplyAll(canvas);
    TDrawPoint p;
    if (!Position(canvas, canvas.TextExtent(Text), p)) return;
    const TPoint px = WorldToScreen(p, transform);
    canvas.TextOut(px.x, px.y, Text);
}
