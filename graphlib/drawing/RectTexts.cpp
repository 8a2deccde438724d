/*
 * Draws a block of coloured lines in one frame. Draw first measures all the lines, then paints the
 * frame, then the lines that fit, and last a marker if HeightLimit cut the block. The colours
 * changed for the bevel and for the lines are put back from Pen and Font before the next stage.
 */
#include "graphlib/drawing/RectTexts.h"

#include <algorithm>

int TRectTexts::GetWidth(Canvas& canvas, const TDrawTransform& transform) const {
    // The font goes on first because the widths are measured with it.
    ApplyFont(canvas, Font);
    int w = 0;
    for (const auto& line : Lines) w = std::max(w, canvas.TextWidth(line.Text));
    return WorldToScreenX(transform, w);
}

void TRectTexts::Draw(Canvas& canvas, const TDrawTransform& transform) {
    if (Points.empty() || Lines.empty() || !Visible) return;
    ApplyAll(canvas);
    int W = 0, H = 0;
    for (const auto& line : Lines) {
        const TSize s = canvas.TextExtent(line.Text);
        W = std::max(W, s.cx);
        H += s.cy;
    }
    const bool cut = HeightLimit > 0 && HeightLimit < H;
    if (cut) H = HeightLimit;
    const double x = Points[0].X, y = Points[0].Y;
    auto px = [&](double wx, double wy) { return WorldToScreen({wx, wy}, transform); };
    auto line = [&](TPoint a, TPoint b) {
        canvas.MoveTo(a.x, a.y);
        canvas.LineTo(b.x, b.y);
    };
    if (W != 0 && H != 0) {
        const TPoint a = px(x - 2, y), b = px(x + W + 2, y + H + 3);
        canvas.Rectangle({a.x, a.y, b.x, b.y});
        // The bevel is drawn over the frame: white along the bottom and right, light grey one unit
        // inside, dark grey along the left and top. The dark lines come last and win where they
        // meet the others.
        if (FrameStyle == 1) {
            canvas.pen.color = clWhite;
            line(px(x - 2, y + H + 3), px(x + W + 2, y + H + 3));
            canvas.LineTo(px(x + W + 2, y).x, px(x + W + 2, y).y);
            canvas.pen.color = RGB(192, 192, 192);
            line(px(x - 1, y + H + 2), px(x + W + 1, y + H + 2));
            canvas.LineTo(px(x + W + 1, y - 1).x, px(x + W + 1, y - 1).y);
            canvas.pen.color = RGB(128, 128, 128);
            line(px(x - 2, y + H + 3), px(x - 2, y));
            canvas.LineTo(px(x + W + 2, y).x, px(x + W + 2, y).y);
            canvas.pen.color = Pen.Colour;
        }
    }
    size_t shown = Lines.size();
    if (cut) {
        // Drops lines from the end until the rest fit. With a line height of 13, an identity
        // transform and a limit of 40, three lines need 46 and two need 33, so two remain.
        const int hA = canvas.TextHeight("A");
        while (shown > 0 && WorldToScreenY(transform, double(shown) * hA + 7) > H) --shown;
        if (shown == 0) return;
    }
    for (size_t i = 0; i < shown; ++i) {
        // An empty line still takes up its row, since positions come from the index.
        if (Lines[i].Text.empty()) continue;
        const int h = canvas.TextHeight(Lines[i].Text);
        canvas.font.color = Lines[i].Colour;
        const TPoint p = px(x, y + double(i) * h + 2);
        canvas.TextOut(p.x, p.y, Lines[i].Text);
    }
    canvas.font.color = Font.Colour;
    if (!cut) return;
    // The marker must stand out from the fill: black on a white brush, white on any other.
    const TColor mark = Brush.Colour == clWhite ? clBlack : clWhite;
    canvas.pen.color = mark;
    canvas.brush.color = mark;
    canvas.brush.style = BrushStyle::Solid;
    const int cx = px(x + W / 2, y).x, ey = px(x, y + H + 3).y;
    // A small triangle pointing down, just above the bottom edge, shows that the list was cut.
    canvas.Polygon({{cx - 3, ey - 7}, {cx + 3, ey - 7}, {cx, ey - 4}});
}
