/*
 * Measures the text, sizes a frame round it according to Placement, and draws the frame before the
 * text so that the fill does not cover the letters.
 */
#include "graphlib/drawing/RectText.h"

void TRectText::Draw(Canvas& canvas, const TDrawTransform& transform) {
    if (Points.empty() || Text.empty()) return;
    ApplyAll(canvas);
    const TSize size = canvas.TextExtent(Text);
    const double w = size.cx, h = size.cy;
    // The frame's corners, in the transform's units before conversion.
    TDrawPoint from, to;
    switch (Placement) {
        case 0: {
            const TDrawPoint p = Points[0];
            from = {p.X - 2, p.Y - 2};
            // A text of 40 by 10 at (100, 50) is framed from (98, 48) to (143, 62).
            to = {p.X + w + 3, p.Y + h + 2};
            break;
        }
        case 1:
            from = {-1, -1};
            to = {w + 4, h + 3};
            break;
        case 2: {
            const TRect clip = canvas.ClipRect();
            from = {clip.right - w - 5, clip.bottom - h - 3};
            to = {clip.right + 1.0, clip.bottom + 1.0};
            break;
        }
        default:
            // Leaves before the text is drawn as well, so an unknown placement shows nothing.
            return;
    }
    const TPoint a = WorldToScreen(from, transform), b = WorldToScreen(to, transform);
    canvas.Rectangle({a.x, a.y, b.x, b.y});
    TText::Draw(canvas, transform);
}
