/*
 * Draws the inner grid lines straight from the tick positions stored in the two linked axes, so
 * both axes must have their ticks computed before Draw runs.
 */
#include "graphlib/axes/Grid.h"

#include "graphlib/axes/Axes.h"
#include "graphlib/drawing/GraphObject.h"

void TGrid::SetRect(int left, int top, int width, int height) {
    GridLeft = left;
    GridTop = top;
    Width = width;
    Height = height;
}

void TGrid::Draw(Canvas& canvas, int dx, int dy) const {
    if (!Visible || !AxisX || !AxisY) return;
    const MasInt& xs = AxisX->TickPositions;
    const MasInt& ys = AxisY->TickPositions;
    ApplyPen(canvas, MakeDrawPen(Colour, 1, PenStyle));
    const int ox = dx - GridLeft, oy = dy - GridTop;
    // Lines need both ends of the other axis; comparing i + 1 with size() avoids unsigned
    // wrap-around on an empty list.
    if (!ys.empty())
        for (size_t i = 1; i + 1 < xs.size(); ++i) {
            canvas.MoveTo(xs[i] + ox, ys.front() + oy);
            canvas.LineTo(xs[i] + ox, ys.back() + oy);
        }
    if (!xs.empty())
        for (size_t i = 1; i + 1 < ys.size(); ++i) {
            canvas.MoveTo(xs.front() + ox, ys[i] + oy);
            canvas.LineTo(xs.back() + ox, ys[i] + oy);
        }
}
