// The R-X diagram of a zone set.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "graphlib/core/NumericUtils.h"
#include "graphlib/core/SystemValue.h"
#include "graphlib/core/TextUtils.h"
#include "graphlib/zones/ZonaData.h"

namespace {

constexpr int kMargin = 20;  // [pixels] around the drawing on every side

// Replaces the whole pen, so nothing set by an earlier drawing step carries over.
void SetPen(Canvas& canvas, TColor colour, PenStyle style = PenStyle::Solid) {
    canvas.pen = Pen{colour, 1, style, PenMode::Copy};
}

void SetFont(Canvas& canvas, int size, TColor colour) {
    canvas.font = Font{};
    canvas.font.name = SystemValue.FontName;
    canvas.font.size = size;
    canvas.font.color = colour;
}

void Line(Canvas& canvas, int x1, int y1, int x2, int y2) {
    canvas.MoveTo(x1, y1);
    canvas.LineTo(x2, y2);
}

// The first k >= 1 for which start + dir * k * p can lie inside 0..limit, so that a window far
// from the origin does not walk through millions of invisible marks.
int64_t FirstVisibleMark(int64_t start, int dir, int64_t p, int64_t limit) {
    // Integer division rounds down, so the first mark may still lie just outside, but none inside
    // is skipped: start -1000, dir 1 and p 30 give 1000 / 30 = 33, a mark at -10, and the next at
    // 20. p must be above 0.
    const int64_t outside = dir > 0 ? -start : start - limit;  // pixels before the drawing
    return outside > 0 ? std::max<int64_t>(1, outside / p) : 1;
}

}  // namespace

/// The distance between scale marks [ohm] for an R span: a tenth of the power of ten of the
/// span, doubled until at most five marks fit. 0 for a span that is empty or not finite.
double ZoneScaleStep(double span) {
    if (!(span > 0) || !std::isfinite(span)) return 0;
    // A span of 30 has exponent 1, so the step starts at 1 and doubles to 2, 4 and 8, where 30 / 8
    // = 3.75 is no longer above 5. trunc rounds towards zero, so a span of 0.3 has exponent 0 and
    // keeps the step 0.1.
    const double e = std::trunc(std::log10(span));
    double step = std::pow(10.0, e) / 10;
    // For a tiny span the power of ten can underflow to 0, and the loop below divides by the step.
    if (!(step > 0) || !std::isfinite(step)) return 0;
    for (int i = 0; i < 64 && span / step > 5; ++i) step *= 2;
    return step;
}

// Walks outwards from the origin pixel (x0, y0) in four loops, each ending at the edge it runs
// towards. One step and one pixel pitch, both taken from the R axis, serve both axes. Counting
// from k = 1 keeps the grid lines off the axes themselves.
void TZonaData::DrawScaleMarks(Canvas& canvas, int Width, int Height, const TZonaPaintStyle& Style,
                               int x0, int y0) {
    SetFont(canvas, SystemValue.FontSize, Style.TextColour);
    canvas.brush = {Style.BackgroundColour, BrushStyle::Solid};
    const double step = ZoneScaleStep(Bounds.MaxX - Bounds.MinX);
    const double pixels = std::round(step * ScaleR);
    // Below one pixel per mark (a tiny drawing) there are no marks: the loops would not end.
    const int64_t p =
        std::isfinite(pixels) && pixels >= 1 && pixels < 1e9 ? static_cast<int64_t>(pixels) : 0;
    SetPen(canvas, Style.GridColour, Style.GridStyle);

    const TSize zero = canvas.TextExtent("0");
    canvas.TextOut(x0 - zero.cx - 1, Height - zero.cy, "0");
    if (p > 0) {
        for (int64_t k = FirstVisibleMark(x0, 1, p, Width);; ++k) {  // to the right
            const int64_t x = x0 + k * p;
            if (x >= Width) break;
            if (Style.ShowGrid) Line(canvas, x, 0, x, Height);
            const std::string label = FormatFixed(k * step, 1);
            const TSize s = canvas.TextExtent(label);
            if (x + s.cx / 2 < Width) canvas.TextOut(x - s.cx / 2, Height - s.cy, label);
        }
        for (int64_t k = FirstVisibleMark(x0, -1, p, Width);; ++k) {  // to the left
            const int64_t x = x0 - k * p;
            if (x <= 0) break;
            if (Style.ShowGrid) Line(canvas, x, 0, x, Height);
            const std::string label = FormatFixed(-k * step, 1);
            const TSize s = canvas.TextExtent(label);
            if (x - s.cx / 2 > 0) canvas.TextOut(x - s.cx / 2, Height - s.cy, label);
        }
    }
    canvas.TextOut(1, y0 + 1, "0");
    if (p > 0) {
        for (int64_t k = FirstVisibleMark(y0, 1, p, Height);; ++k) {  // downwards
            const int64_t y = y0 + k * p;
            if (y >= Height) break;
            if (Style.ShowGrid) Line(canvas, 0, y, Width, y);
            const std::string label = FormatFixed(-k * step, 1);
            const TSize s = canvas.TextExtent(label);
            // The label has to end above the row of R labels: with Height 400 and text 12 high, y
            // must be below 382, so the label ends above 388, where that row starts.
            if (y + s.cy / 2 + s.cy < Height) canvas.TextOut(1, y - s.cy / 2, label);
        }
        for (int64_t k = FirstVisibleMark(y0, -1, p, Height);; ++k) {  // upwards
            const int64_t y = y0 - k * p;
            if (y <= 0) break;
            if (Style.ShowGrid) Line(canvas, 0, y, Width, y);
            const std::string label = FormatFixed(k * step, 1);
            const TSize s = canvas.TextExtent(label);
            if (y - s.cy / 2 > 0) canvas.TextOut(1, y - s.cy / 2, label);
        }
    }
}

// Rebuilds and draws the zones that are active, have a shape and match FaultType; the outline
// built here stays in the zone afterwards. Ellipses go first, so polylines are painted over them.
void TZonaData::DrawZones(Canvas& canvas, int Height, const TZonaPaintStyle& Style,
                          int32_t FaultType, double LineAngle, double Scale) {
    const TDrawTransform t = MakeDrawTransform(
        kMargin - Bounds.MinX * ScaleR, Height - kMargin + Bounds.MinY * ScaleX, ScaleR, -ScaleX);
    auto draw = [&](TZonaGeneral& zone) {
        if (!zone.Active || !zone.HasShape() || !IsFaultLoopForType(FaultType, zone.FaultLoop))
            return;
        zone.BuildOutline(Scale, LineAngle);
        zone.SetPen(zone.ZonePen());
        // The clear brush leaves the grid and the zones drawn earlier visible inside this one.
        zone.SetBrush(MakeDrawBrush(clWhite, BrushStyle::Clear));
        zone.Draw(canvas, t);
        if (zone.Points.empty() || zone.Name.empty()) return;
        // The name sits just above (or below) the zone's farthest reactance, beside the X axis.
        const auto far = std::max_element(zone.Points.begin(), zone.Points.end(),
                                          [](const TDrawPoint& a, const TDrawPoint& b) {
                                              return std::fabs(a.Y) < std::fabs(b.Y);
                                          });
        SetFont(canvas, SystemValue.FontSize, zone.Colour);
        canvas.brush = {Style.BackgroundColour, BrushStyle::Solid};
        const int h = canvas.TextHeight(zone.Name);
        const int column = RoundToPixel(kMargin - Bounds.MinX * ScaleR + 3);
        // Height 400, MinY 0, ScaleX 10, a farthest Y of 20 and text 12 high give 400 - 20 - 200 -
        // 12 - 1 = 167, so the text ends just above the point's row at 180.
        const int row = RoundToPixel(Height - kMargin - (far->Y - Bounds.MinY) * ScaleX - h) - 1;
        canvas.TextOut(column, row, zone.Name);
    };
    for (auto& e : Ellipses) draw(*e);
    for (auto& p : PolyLines) draw(*p);
}

void TZonaData::DrawTrajectory(Canvas& canvas, int Height, TColor Colour) {
    SetPen(canvas, Colour);
    bool penUp = true;
    for (const TPointGodZ& p : Trajectory) {
        // An invalid point, or one outside TimeFrom..TimeTo, breaks the line: the next good point
        // only moves the pen, so no stroke bridges the gap. A lone point between two gaps leaves
        // no mark.
        if (!p.Valid || p.Time < TimeFrom || p.Time > TimeTo) {
            penUp = true;
            continue;
        }
        const int x = RToScreen(p.R), y = XToScreen(Height, p.X);
        if (penUp) {
            canvas.MoveTo(x, y);
            penUp = false;
        } else {
            canvas.LineTo(x, y);
            canvas.SetPixel(x, y, clYellow);
        }
    }
}

// Each quarter of directions ends on the edge it faces, so the tangent is a factor only where its
// size is at most about 1 and a divisor only where it is at least about 1; 90 degrees needs no
// special case. With Width 400, x0 100 and y0 300, an angle of 45 ends at (400, 0).
void TZonaData::DrawLineAngleRay(Canvas& canvas, int Width, int Height, int x0, int y0,
                                 double LineAngle) {
    const double angle = NormalizeAnglePositive(LineAngle);
    const double t = std::tan(angle * M_PI / 180);
    double x, y;
    if ((angle >= 0 && angle < 45) || (angle >= 315 && angle <= 360)) {
        x = Width;
        y = y0 - t * (Width - x0);
    } else if (angle >= 45 && angle < 135) {
        x = x0 + y0 / t;
        y = 0;
    } else if (angle >= 135 && angle < 225) {
        x = 0;
        y = y0 + t * x0;
    } else if (angle >= 225 && angle < 315) {
        x = x0 + (y0 - Height) / t;
        y = Height;
    } else {
        return;  // not a number
    }
    SetPen(canvas, clRed);
    Line(canvas, x0, y0, RoundToPixel(x), RoundToPixel(y));
}

void TZonaData::DrawTestPoints(Canvas& canvas, TZonaPaintTarget Target, int Height,
                               const TZonaPaintStyle& Style) {
    SetFont(canvas, SystemValue.SmallFontSize, Style.TextColour);
    for (size_t i = 0; i < Points.size(); ++i) {
        const TZonaPointKZ& pt = Points[i];
        const int x = RToScreen(pt.R), y = XToScreen(Height, pt.X);
        // Compared as signed numbers, so a negative SelectedPoint matches no point.
        const bool selected = static_cast<int64_t>(i) == SelectedPoint;
        SetPen(canvas, pt.Colour);
        canvas.brush = {pt.Colour, BrushStyle::Solid};
        if (pt.Cross) {
            // Three parallel strokes per diagonal make a thick cross with a pen of width 1. A
            // selected cross keeps its own colour and is marked by the ring alone.
            Line(canvas, x - 1, y - 2, x + 3, y + 2);
            Line(canvas, x - 2, y - 2, x + 3, y + 3);
            Line(canvas, x - 2, y - 1, x + 2, y + 3);
            Line(canvas, x + 1, y - 2, x - 3, y + 2);
            Line(canvas, x + 2, y - 2, x - 3, y + 3);
            Line(canvas, x + 2, y - 1, x - 2, y + 3);
        } else {
            if (selected) {
                SetPen(canvas, Style.SelectedColour);
                canvas.brush = {Style.SelectedColour, BrushStyle::Solid};
            }
            canvas.Rectangle({x - 1, y - 1, x + 2, y + 2});
        }
        if (selected) {
            SetPen(canvas, Style.SelectedColour);
            canvas.brush = {Style.SelectedColour, BrushStyle::Clear};
            canvas.Ellipse({x - 5, y - 5, x + 6, y + 6});
        }
        if (Target == TZonaPaintTarget::Metafile) {
            const std::string number = std::to_string(i + 1);
            canvas.brush = {Style.BackgroundColour, BrushStyle::Solid};
            canvas.TextOut(x - 10, y - canvas.TextHeight(number) - 5, number);
        }
    }
}

// Settles the bounds first, then the scale, then the origin pixel, because each is needed by the
// next and by the drawing methods. The rest is painted back to front: background, axes, marks,
// zones, trajectory, fault point, line-angle ray, test points.
void TZonaData::Paint(Canvas& canvas, TZonaPaintTarget Target, int Width, int Height,
                      const TZonaPaintStyle& Style, int32_t FaultType, double LineAngle,
                      TDrawPoint Point, double Scale) {
    if (AutoScale) SetBounds(CalcBounds(FaultType, Point, Scale, LineAngle));
    CalcScale(Width, Height);

    canvas.brush = {Style.BackgroundColour, BrushStyle::Solid};
    SetPen(canvas, Style.BackgroundColour);
    canvas.Rectangle({0, 0, Width, Height});

    // The origin goes through the same mapping as the zones: MinX -5 at 20 pixels per ohm gives
    // 100 + 20 = 120. For y0, Height 400 and MinY -3 at the same scale give 400 - 20 - 60 = 320.
    const int x0 = RoundToPixel(-Bounds.MinX * ScaleR) + kMargin;
    const int y0 = Height - kMargin - RoundToPixel(-Bounds.MinY * ScaleX);
    SetPen(canvas, Style.AxisColour);
    Line(canvas, x0, 0, x0, Height);
    Line(canvas, 0, y0, Width, y0);

    if (Bounds.MaxX != 0 || Bounds.MaxY != 0) DrawScaleMarks(canvas, Width, Height, Style, x0, y0);
    DrawZones(canvas, Height, Style, FaultType, LineAngle, Scale);
    if (ShowTrajectory && !Trajectory.empty())
        DrawTrajectory(canvas, Height, Style.TrajectoryColour);
    // With fault type -1 (any fault) neither the fault point nor the ray is drawn; the test points
    // below do not depend on it.
    if (FaultType != -1) {
        if (Target == TZonaPaintTarget::Screen && ShowPoints) {
            const int x = RToScreen(Point.X), y = XToScreen(Height, Point.Y);
            SetPen(canvas, Style.PointColour);
            Line(canvas, x - 5, y, x + 6, y);
            Line(canvas, x, y - 5, x, y + 6);
        }
        DrawLineAngleRay(canvas, Width, Height, x0, y0, LineAngle);
    }
    if (ShowPoints) DrawTestPoints(canvas, Target, Height, Style);
}
