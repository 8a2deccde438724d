/*
 * Converts a prepared sheet's operations from millimetres to canvas pixels and draws them in list
 * order, so a later operation paints over an earlier one. Text, frames, lines and pictures share
 * one conversion, which keeps their edges in step at any scale.
 */
#include "testsys/shell/report/ReportRender.h"

#include <algorithm>
#include <cmath>

namespace {

// The clamp keeps the rounded value within int; 10 mm at 8 pixels per millimetre from origin 5
// gives 85.
int Px(double mm, double pxPerMm, int origin) {
    const double v = std::clamp(mm * pxPerMm, -1e8, 1e8);
    return origin + static_cast<int>(std::lround(v));
}

void DrawText(const TPreparedOp& op, Canvas& c, double k, TPoint o) {
    c.font = CanvasFont(op.Font, k);
    c.brush.style = BrushStyle::Clear;
    const int left = Px(op.X, k, o.x), top = Px(op.Y, k, o.y);
    int x = left;
    // Alignment needs a box width; without one the text starts at X. In a box of 100 pixels, a
    // text of 40 starts 60 pixels in when right-aligned and 30 when centred.
    if (op.W > 0 && op.Align != TReportAlign::Left) {
        const int width = Px(op.W, k, 0);
        const int text = c.TextWidth(op.Text);
        x = op.Align == TReportAlign::Right ? left + width - text : left + (width - text) / 2;
    }
    c.TextOut(x, top, op.Text);
}

}  // namespace

void DrawPreparedPage(const TPreparedPage& page, Canvas& c, double k, TPoint o) {
    for (const TPreparedOp& op : page.Ops) {
        switch (op.kind) {
            case TPreparedOp::OpText:
                DrawText(op, c, k, o);
                break;
            case TPreparedOp::OpRect:
            case TPreparedOp::OpLine: {
                c.pen = Pen{};
                // A thin line survives a small scale: 0.1 mm at 3.78 rounds to 0 and is raised to
                // 1.
                c.pen.width = std::max(1, static_cast<int>(std::lround(op.PenWidth * k)));
                c.brush.style = BrushStyle::Clear;
                const int x = Px(op.X, k, o.x), y = Px(op.Y, k, o.y);
                const int x2 = Px(op.X + op.W, k, o.x), y2 = Px(op.Y + op.H, k, o.y);
                if (op.kind == TPreparedOp::OpLine)
                    c.DrawLine({x, y}, {x2, y2});
                else
                    c.Rectangle({x, y, x2 + 1, y2 + 1});
                break;
            }
            case TPreparedOp::OpPicture:
                if (op.Picture)
                    PlayMetafile(*op.Picture, c,
                                 {Px(op.X, k, o.x), Px(op.Y, k, o.y), Px(op.X + op.W, k, o.x),
                                  Px(op.Y + op.H, k, o.y)});
                break;
            default:
                break;
        }
    }
}
