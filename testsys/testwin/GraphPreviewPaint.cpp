// Drawing of the characteristic preview: background, grid, axes, markers, series, tick labels
// and title, on the screen's off-screen picture or into a protocol metafile.

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>

#include "graphlib/core/NumericUtils.h"
#include "graphlib/core/SystemValue.h"
#include "graphlib/core/TextUtils.h"
#include "testsys/testwin/GraphPreview.h"

namespace {

/// A brush in colour `c`: a colour given to the brush makes it solid.
void SolidBrush(Canvas& canvas, TColor c) {
    canvas.brush.color = c;
    canvas.brush.style = BrushStyle::Solid;
}

// With a clear brush the shapes drawn next get an outline only, so what was painted earlier stays
// visible inside them.
void ClearBrush(Canvas& canvas) {
    canvas.brush.style = BrushStyle::Clear;
}

void Line(Canvas& canvas, int x1, int y1, int x2, int y2) {
    canvas.DrawLine({x1, y1}, {x2, y2});
}

/// A thin pen in colour `c` (style and mode left as they are).
void ThinPen(Canvas& canvas, TColor c) {
    canvas.pen.color = c;
    canvas.pen.width = 1;
}

/// Code 11: three parallel strokes in each diagonal, 7 pixels long (8 into a metafile).
void HatchedCross(Canvas& canvas, TColor c, int px, int py, bool metafile) {
    ThinPen(canvas, c);
    // The end pixel of a line is not drawn, so on the screen a stroke from px - 3 to px + 4 covers
    // px - 3 to px + 3 and is centred on the point; into a metafile it starts one pixel earlier.
    const int a = metafile ? 4 : 3, b = 4;
    for (int d = -1; d <= 1; ++d) {
        Line(canvas, px - a + d, py - a, px + b + d, py + b);
        Line(canvas, px + a + d, py - a, px - b + d, py + b);
    }
}

/// The small filled square at the end of codes 8 and 13 and of code 9.
void SmallSquare(Canvas& canvas, TColor c, int px, int py, bool metafile) {
    // Only the colour of the pen changes: its width and style stay those of the series. On the
    // screen the box reaches from px - 1 to px + 2 with the right edge excluded, three pixels
    // around the point.
    canvas.pen.color = c;
    SolidBrush(canvas, c);
    if (metafile)
        canvas.Rectangle({px - 2, py - 2, px + 2, py + 2});
    else
        canvas.Rectangle({px - 1, py - 1, px + 2, py + 2});
}

/// The polyline step of codes 0, 8, 12 and 15: the series' first point moves the pen there.
void PolylineTo(Canvas& canvas, size_t index, int px, int py) {
    // The index counts all points of the series, not only those joined by the line. A first point
    // with another code therefore does not place the pen for the points after it.
    if (index == 0)
        canvas.MoveTo(px, py);
    else
        canvas.LineTo(px, py);
}

/// The end of a ray from (px, py) at angle a (degrees, 0 <= a < 360) at the edge of the box.
TPoint RayEnd(double a, int px, int py, int width, int height) {
    // The angle picks the side of the box the ray heads for: right, top, left or bottom. This way
    // the tangent is a factor only where it is about 1 or less and a divisor only where it is
    // about 1 or more, so 90 and 270 degrees need no special case. From (100, 80) an angle of 45
    // gives dy = 80, dx = 80 and the end (180, 0). In a box that is not square the other
    // coordinate may lie beyond the edge.
    const double t = std::tan(a * std::numbers::pi / 180);
    double dx, dy;
    if (a < 45 || a >= 315) {
        dx = width - px;
        dy = t * dx;
    } else if (a < 135) {
        dy = py;
        dx = dy / t;
    } else if (a < 225) {
        dx = -px;
        dy = t * dx;
    } else {
        dy = -(height - py);
        dx = dy / t;
    }
    // dy counts upwards but pixel rows count downwards, hence the subtraction.
    return {RoundToPixel(px + dx), RoundToPixel(py - dy)};
}

/// The dotted segment of codes 13 and 16 in colour c.
void DottedSegment(Canvas& canvas, TColor c, int px, int py, int px2, int py2, ::PenStyle restore) {
    canvas.pen.color = c;
    canvas.pen.style = ::PenStyle::Dot;
    ClearBrush(canvas);
    Line(canvas, px, py, px2, py2);
    // The style goes back to the series' own, so that the end marks drawn next are not dotted. The
    // colour and the clear brush stay as set here.
    canvas.pen.style = restore;
}

}  // namespace

// The order matters: the range must be final before CalcScale, and every later step converts world
// values with those scales. What is drawn later covers what was drawn earlier, so the curves lie
// over the grid, axes and markers, and the labels and title over the curves.
void TGraphPreview::Draw(Canvas& canvas, int width, int height, bool metafile) {
    if (AutoScale) AutoScaleRange();
    CalcScale(width, height);
    canvas.pen = Pen{BackColor, 1, ::PenStyle::Solid, PenMode::Copy};
    SolidBrush(canvas, BackColor);
    canvas.Rectangle({0, 0, width, height});
    // With only one scale at 0 the drawing goes on, and every coordinate on that axis becomes
    // pixel 0.
    if (ScaleX == 0 && ScaleY == 0) return;  // nothing to scale: the background alone
    if (ShowGrid) DrawGrid(canvas, width, height);
    DrawAxes(canvas, width, height);
    if (!metafile) DrawMarkers(canvas, height);
    for (const auto& s : Series)
        if (s->Visible) DrawSeries(canvas, *s, width, height, metafile);
    DrawTickLabels(canvas, width, height);
    DrawTitle(canvas, width);
}

void TGraphPreview::DrawGrid(Canvas& canvas, int width, int height) {
    canvas.pen = Pen{GridColor, 1, GridStyle, PenMode::Copy};
    // Lines closer than a pixel fall on the same line: each is drawn once.
    std::vector<double> xs, ys;
    // The grid values come from the same helpers as in DrawTickLabels, so that labels stand at
    // grid lines; a change to the step or the values belongs in both methods. PreviewTickStep
    // takes the maximum before the minimum, PreviewLinearGridValues the minimum first.
    if (PreviewLogX(AxisKind)) {
        xs = PreviewLogXGridValues(Range.MinX, Range.MaxX);
    } else {
        double step;
        int pixels;
        PreviewTickStep(step, pixels, Range.MaxX, Range.MinX, ScaleX);
        xs = PreviewLinearGridValues(Range.MinX, Range.MaxX, step);
    }
    if (PreviewLogY(AxisKind)) {
        ys = PreviewLogYGridValues(Range.MinY, Range.MaxY);
    } else {
        double step;
        int pixels;
        PreviewTickStep(step, pixels, Range.MaxY, Range.MinY, ScaleY);
        ys = PreviewLinearGridValues(Range.MinY, Range.MaxY, step);
    }
    // A start value that no pixel in the box can have, so the first line is always drawn. Each
    // position is compared with the previous one only: 40, 40, 41 gives lines at 40 and 41.
    int last = INT32_MIN;
    for (double v : xs) {
        const int px = ValueToPixelX(v);
        if (px != last) Line(canvas, px, 0, px, height);
        last = px;
    }
    // Columns and rows are separate sequences. Without this reset a first row with the same number
    // as the last column would be skipped.
    last = INT32_MIN;
    for (double v : ys) {
        const int py = ValueToPixelY(height, v);
        if (py != last) Line(canvas, 0, py, width, py);
        last = py;
    }
}

void TGraphPreview::DrawAxes(Canvas& canvas, int width, int height) {
    // On a logarithmic axis zero has no position and converts to pixel 0, which the strict
    // comparisons below reject. They also leave out an axis through zero that lies on the edge of
    // the box or outside it.
    const int x0 = ValueToPixelX(0), y0 = ValueToPixelY(height, 0);
    canvas.pen = Pen{AxisColor, 1, ::PenStyle::Solid, PenMode::Copy};
    if (x0 > 0 && x0 < width) Line(canvas, x0, 0, x0, height);
    if (y0 > 0 && y0 < height) Line(canvas, 0, y0, width, y0);
}

void TGraphPreview::DrawMarkers(Canvas& canvas, int height) {
    // Both arms reach five pixels to each side of the point; the + 6 makes up for the end pixel,
    // which is not drawn.
    const auto cross = [&](double x, double y) {
        const int px = ValueToPixelX(x), py = ValueToPixelY(height, y);
        Line(canvas, px - 5, py, px + 6, py);
        Line(canvas, px, py - 5, px, py + 6);
    };
    if (ShowTestPoint) {
        canvas.pen = Pen{TestPointColor, 1, ::PenStyle::Solid, PenMode::Copy};
        SolidBrush(canvas, TestPointColor);
        cross(TestPointX, TestPointY);
        if (TestPointKind == 14) {
            // The second cross comes before the pen turns dotted, so both crosses are solid and
            // only the line joining them is dotted.
            cross(TestPoint2X, TestPoint2Y);
            canvas.pen.style = ::PenStyle::Dot;
            ClearBrush(canvas);
            Line(canvas, ValueToPixelX(TestPointX), ValueToPixelY(height, TestPointY),
                 ValueToPixelX(TestPoint2X), ValueToPixelY(height, TestPoint2Y));
        }
    }
    if (ShowMark) {
        canvas.pen = Pen{MarkColor, 1, ::PenStyle::Solid, PenMode::Copy};
        ClearBrush(canvas);
        const int px = ValueToPixelX(MarkX), py = ValueToPixelY(height, MarkY);
        canvas.Ellipse({px - 5, py - 5, px + 6, py + 6});
    }
}

void TGraphPreview::DrawSeries(Canvas& canvas, TDataGraph& series, int width, int height,
                               bool metafile) {
    const int32_t kind = series.Kind;
    // The kind of the series sets the starting brush; many point codes below then set their own.
    // For kinds 7, 10, 14 and above 16 the brush stays as the previous drawing step left it.
    if (kind == 1 || kind == 2 || kind == 9)
        SolidBrush(canvas, series.Color);
    else if (!(kind == 7 || kind == 10 || kind == 14 || kind > 16))
        ClearBrush(canvas);
    canvas.pen = Pen{series.Color, series.PenWidth, series.PenStyle, PenMode::Copy};
    // For these kinds the series decides how its points look; for the others each point keeps its
    // own code.
    const bool ownCode = kind == 0 || kind == 8 || kind == 13 || kind == 15 || kind == 16;
    const size_t count = series.Points.size();
    for (size_t i = 0; i < count; ++i) {
        TPreviewPoint& p = series.Points[i];
        const int px = ValueToPixelX(p.X), py = ValueToPixelY(height, p.Y);
        const int px2 = ValueToPixelX(p.X2), py2 = ValueToPixelY(height, p.Y2);
        // The code is written into the stored point and lasts beyond this paint. Points with code
        // 12 are spared, so a curve can carry rays at some of its points: codes 0, 12, 0 in a
        // series of kind 8 become 8, 12, 8.
        if (ownCode && p.Code != 12) p.Code = kind;
        const bool last = i + 1 == count;
        switch (p.Code) {
            case 0:
                // No colour is set here: the line takes the pen as it stands, which is the series'
                // colour unless an earlier point changed it.
                PolylineTo(canvas, i, px, py);
                break;
            case 1:
                canvas.pen.color = p.Color;
                SolidBrush(canvas, p.Color);
                if (metafile)
                    canvas.Ellipse({px - 3, py - 3, px + 3, py + 3});
                else
                    canvas.Ellipse({px - 2, py - 2, px + 3, py + 3});
                break;
            case 2:
                canvas.pen.color = p.Color;
                SolidBrush(canvas, p.Color);
                canvas.Rectangle({px - 2, py - 2, px + 2, py + 2});
                break;
            case 3:
                ThinPen(canvas, p.Color);
                // Size only chooses between two forms. Up to 1 the cross has single strokes of
                // five pixels; anything larger doubles each diagonal with a second stroke one
                // pixel beside it, so 2 and 9 look the same.
                if (p.Size <= 1) {
                    Line(canvas, px - 2, py - 2, px + 3, py + 3);
                    Line(canvas, px + 2, py - 2, px - 3, py + 3);
                } else {
                    Line(canvas, px - 4, py - 4, px + 4, py + 4);
                    Line(canvas, px + 4, py - 4, px - 4, py + 4);
                    Line(canvas, px - 3, py - 4, px + 5, py + 4);
                    Line(canvas, px + 3, py - 4, px - 5, py + 4);
                }
                break;
            case 4:
                // Only Y counts here: the line crosses the whole box at that height. Code 5 does
                // the same with X.
                Line(canvas, 0, py, width, py);
                break;
            case 5:
                Line(canvas, px, 0, px, height);
                break;
            case 6:
                ThinPen(canvas, p.Color);
                if (p.Size <= 1) {
                    Line(canvas, px - 5, py, px + 6, py);
                    Line(canvas, px, py - 5, px, py + 6);
                } else {
                    Line(canvas, px - 5, py, px + 5, py);
                    Line(canvas, px, py - 5, px, py + 5);
                    Line(canvas, px - 5, py - 1, px + 5, py - 1);
                    Line(canvas, px - 1, py - 5, px - 1, py + 5);
                }
                break;
            case 7:
                canvas.pen.color = p.Color;
                SolidBrush(canvas, p.Color);
                canvas.Rectangle({px - 2, py - 2, px + 2, py + 2});
                // The ring would paint over the square inside it if the brush were still solid.
                ClearBrush(canvas);
                canvas.Ellipse({px - 7, py - 7, px + 7, py + 7});
                break;
            case 8:
            case 15:
                // The colour is set before the step, so the segment that ends at this point has
                // this point's colour.
                canvas.pen.color = p.Color;
                PolylineTo(canvas, i, px, py);
                // The end mark belongs to the last point of the series. If that point has code 12,
                // this case is not reached and the curve ends without a mark; a single point gets
                // the mark and no line.
                if (last) {
                    if (p.Code == 8)
                        SmallSquare(canvas, p.Color, px, py, metafile);
                    else
                        HatchedCross(canvas, p.Color, px, py, metafile);
                }
                break;
            case 9:
                SmallSquare(canvas, p.Color, px, py, metafile);
                break;
            case 10:
                canvas.pen.color = p.Color;
                ClearBrush(canvas);
                canvas.Ellipse({px - 6, py - 6, px + 7, py + 7});
                break;
            case 11:
                HatchedCross(canvas, p.Color, px, py, metafile);
                break;
            case 12: {
                // The angle is normalized in the stored point, because RayEnd accepts only 0 up
                // to, but not including, 360 degrees. If it is not finite the point still
                // continues the polyline, but gets no ray.
                p.Angle = NormalizeAnglePositiveOpen(p.Angle);
                PolylineTo(canvas, i, px, py);
                if (std::isfinite(p.Angle))
                    canvas.DrawLine({px, py}, RayEnd(p.Angle, px, py, width, height));
                break;
            }
            case 13:
                // The segment goes first so that the squares cover its ends.
                DottedSegment(canvas, p.Color, px, py, px2, py2, series.PenStyle);
                SmallSquare(canvas, p.Color, px, py, metafile);
                SmallSquare(canvas, p.Color, px2, py2, metafile);
                break;
            case 16:
                // Unlike code 13, only the first end gets a mark; the second point just ends the
                // dotted line.
                DottedSegment(canvas, p.Color, px, py, px2, py2, series.PenStyle);
                HatchedCross(canvas, p.Color, px, py, metafile);
                break;
            default:  // 14 and unknown codes draw nothing
                break;
        }
    }
    if (series.Numbered) DrawNumbers(canvas, series, height);
}

// Runs after all points of the series, so the numbers lie over its marks. Every point is counted,
// even one whose code draws nothing. For a point at pixel (100, 80) and a text 12 pixels high the
// number starts at (90, 63), which leaves five pixels between the text and the point.
void TGraphPreview::DrawNumbers(Canvas& canvas, const TDataGraph& series, int height) {
    SolidBrush(canvas, BackColor);
    canvas.pen = Pen{BackColor, 1, ::PenStyle::Solid, PenMode::Copy};
    canvas.font.color = TextColor;
    canvas.font.name = SystemValue.FontName;
    canvas.font.size = SystemValue.SmallFontSize;
    canvas.font.height = 0;
    for (size_t k = 0; k < series.Points.size(); ++k) {
        const TPreviewPoint& p = series.Points[k];
        const std::string text = std::to_string(k + 1);
        canvas.TextOut(ValueToPixelX(p.X) - 10,
                       ValueToPixelY(height, p.Y) - canvas.TextHeight(text) - 5, text);
    }
}

namespace {

/// Where a label of an axis goes: the pixels it covers along the axis, and whether it fits.
struct TLabelPlace {
    // Start and end in pixels: left and right for the X axis, top and bottom for the Y axis.
    std::pair<int, int> Span;
    bool Fits = false;
};

/// Writes the labels of a logarithmic axis that PreviewLogLabelsShown chooses, each value with
/// `decimals`: `place` says where one goes, `write` draws it at the start of its span.
void WriteLogLabels(const std::vector<double>& values, int decimals, int gap,
                    const std::function<TLabelPlace(double, const std::string&)>& place,
                    const std::function<void(const std::string&, int start)>& write) {
    // The three lists run parallel to the values. They are filled completely before anything is
    // written, because the choice of labels needs the spans of all of them.
    std::vector<std::string> texts;
    std::vector<std::pair<int, int>> spans;
    std::vector<bool> fit;
    for (double v : values) {
        texts.push_back(FormatFixed(v, decimals));
        const TLabelPlace p = place(v, texts.back());
        spans.push_back(p.Span);
        fit.push_back(p.Fits);
    }
    const std::vector<bool> shown = PreviewLogLabelsShown(values, spans, fit, gap);
    for (size_t k = 0; k < shown.size(); ++k)
        if (shown[k]) write(texts[k], spans[k].first);
}

}  // namespace

void TGraphPreview::DrawTickLabels(Canvas& canvas, int width, int height) {
    canvas.font.color = TextColor;
    SolidBrush(canvas, BackColor);
    canvas.font.size = SystemValue.FontSize;
    canvas.font.height = 0;
    if (PreviewLogX(AxisKind)) {
        // A logarithmic axis has fixed decimals, none on X and one on Y; XLabelDigits and
        // YLabelDigits apply to linear axes only.
        WriteLogLabels(
            PreviewLogXGridValues(Range.MinX, Range.MaxX, nullptr, true), 0, 1,
            [&](double x, const std::string& text) {
                const int cx = canvas.TextExtent(text).cx;
                const int left = ValueToPixelX(x) - cx / 2;
                return TLabelPlace{{left, left + cx}, left > 0 && left + cx < width};
            },
            [&](const std::string& text, int left) {
                canvas.TextOut(left, height - canvas.TextHeight(text), text);
            });
    } else {
        double step;
        int pixels;
        PreviewTickStep(step, pixels, Range.MaxX, Range.MinX, ScaleX);
        for (double v : PreviewLinearGridValues(Range.MinX, Range.MaxX, step)) {
            const std::string text = FormatFixed(v, std::clamp(XLabelDigits, 0, 18));
            const TSize size = canvas.TextExtent(text);
            const int px = ValueToPixelX(v);
            // A label is centred on its tick and left out, not shifted, when it would touch the
            // side of the box. No overlap is tested here as it is for logarithmic labels, so the
            // spacing rests on the tick step.
            if (px - size.cx / 2 > 0 && px + size.cx / 2 < width)
                canvas.TextOut(px - size.cx / 2, height - size.cy, text);
        }
    }
    if (PreviewLogY(AxisKind)) {
        WriteLogLabels(
            PreviewLogYGridValues(Range.MinY, Range.MaxY, nullptr, true), 1, 2,
            [&](double y, const std::string& text) {
                const int h = canvas.TextHeight(text);
                const int top = ValueToPixelY(height, y) - h / 2;
                // Twice the height keeps the bottom row free for the X labels. With a height of
                // 200 and a text of 12 the top must be below 176, so the label ends above row 188,
                // where the X labels start.
                return TLabelPlace{{top, top + h}, top > 0 && top + 2 * h < height};
            },
            [&](const std::string& text, int top) { canvas.TextOut(2, top, text); });
    } else {
        double step;
        int pixels;
        PreviewTickStep(step, pixels, Range.MaxY, Range.MinY, ScaleY);
        for (double v : PreviewLinearGridValues(Range.MinY, Range.MaxY, step)) {
            const std::string text = FormatFixed(v, std::clamp(YLabelDigits, 0, 18));
            const int h = canvas.TextHeight(text);
            const int py = ValueToPixelY(height, v);
            // The same free bottom row as on the logarithmic axis: the label's lower edge plus one
            // more text height must stay inside the box.
            if (py - h / 2 > 0 && py + h / 2 + h < height) canvas.TextOut(2, py - h / 2, text);
        }
    }
}

// Uses the font and brush that DrawTickLabels leaves behind, so it has to follow that call. A
// title wider than the box gets a negative start and loses about as much on the left as on the
// right.
void TGraphPreview::DrawTitle(Canvas& canvas, int width) {
    if (Title.empty()) return;
    canvas.TextOut((width - canvas.TextWidth(Title)) / 2, 1, Title);
}
