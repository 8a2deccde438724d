/*
 * Computes the rising and falling curves of a relay's change law and draws them with axes, levels
 * and labels. The painter takes its time scale from the last point of the rising curve, so both
 * curves must end at the same time. Its value scale takes in zero besides the two end values.
 * Marks and texts are drawn first and the curves last, over them.
 */
#include "testsys/modules/relays/SimpleReleLaw.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "graphlib/core/TextUtils.h"
#include "testsys/modules/relays/DataSimpleRele.h"

namespace {

// The margins are tied to the spans in PaintLawPreview: kLeft + kRightGap is the 60 taken off the
// width, kBottom + kTop the 30 taken off the height. Change them together.
constexpr int kLeft = 40;      // pixels from the left to the value axis
constexpr int kRightGap = 20;  // the axis' right end and the end line
constexpr int kBottom = 15;    // the time axis above the bottom
constexpr int kTop = 15;       // the larger value's level below the top
constexpr int kCurvePoints = 100;
constexpr TColor kAxisColor = 0x00808080;  // RGB 128,128,128
constexpr TColor kCurveColor = clBlue;

// Steps a first-order lag, each value computed from the one before. k is 99 / 4 = 24.75 whatever
// the ramp time, so a step covers 1 / 25.75 of the distance left, and after 99 steps the curve is
// still about 2% short of `to`. The ramp time must be above 0, or k becomes 0 / 0.
std::vector<TLawPoint> NonLinear(double from, double to, double rampTime) {
    std::vector<TLawPoint> points;
    const double dt = 4 * rampTime / (kCurvePoints - 1);
    const double k = rampTime / dt;
    double y = from;
    for (int i = 0; i < kCurvePoints; ++i) {
        if (i > 0) y = (k * y + to) / (k + 1);
        points.push_back({i * dt, y});
    }
    return points;
}

const char* Letter(int kind) {
    return kind == skCurrent ? "I" : kind == skFrequency ? "f" : "U";
}

}  // namespace

TLawCurves BuildLawCurves(const TDataSimpleRele& rele) {
    TLawCurves c;
    const double b = rele.ValueBegin, e = rele.ValueEnd;
    // A ramp time that is no time draws the jump of the law at once.
    const double t = rele.RampTime > 0 ? rele.RampTime : 0;
    // With t = 0 both points share one time, which draws a vertical jump.
    if (rele.Law == clLinear || t == 0) {
        c.Rising = {{0, b}, {t, e}};
        c.Falling = {{0, e}, {t, b}};
    } else {
        c.Rising = NonLinear(b, e, t);
        c.Falling = NonLinear(e, b, t);
    }
    return c;
}

void PaintLawPreview(Canvas& c, int width, int height, const TDataSimpleRele& rele,
                     TColor windowColor) {
    c.brush = {windowColor, BrushStyle::Solid};
    c.FillRect({0, 0, width, height});
    const TLawCurves curves = BuildLawCurves(rele);
    const double tEnd = curves.Rising.back().T;
    // Zero is always on the scale, so two positive values are drawn at their true height above the
    // axis.
    const double top = std::max({rele.ValueBegin, rele.ValueEnd, 0.0});
    const double bottom = std::min({rele.ValueBegin, rele.ValueEnd, 0.0});
    // At least 1, so that a tiny box does not turn the scales negative.
    const double xSpan = std::max(1, width - 60), ySpan = std::max(1, height - 30);
    const int axisY = height - kBottom;
    auto X = [&](double t) {
        // A jump has no duration to divide by; its points all fall on the value axis.
        return kLeft + static_cast<int>(std::lround(tEnd > 0 ? t / tEnd * xSpan : 0));
    };
    auto Y = [&](double v) {
        const double range = top - bottom;
        const double share = range > 0 ? (v - bottom) / range : 1;
        return axisY - static_cast<int>(std::lround(share * ySpan));
    };

    c.brush.style = BrushStyle::Clear;
    c.font = Font{};
    c.font.color = clBlack;
    c.pen = {kAxisColor, 1, PenStyle::Solid};
    c.MoveTo(kLeft, 2);
    c.LineTo(kLeft, axisY);
    c.LineTo(width - 5, axisY);
    c.TextOut(kLeft - 14, 2, Letter(rele.Kind));
    c.TextOut(width - 12, axisY - 16, "t");

    const int yEnd = Y(rele.ValueEnd), yBegin = Y(rele.ValueBegin);
    // Equal values have no ramp to show: one flat line at the top level, whatever the value, and
    // none of the marks below.
    if (rele.ValueBegin == rele.ValueEnd) {
        c.pen = {kCurveColor, 1, PenStyle::Solid};
        c.MoveTo(kLeft, kTop);
        c.LineTo(width - kRightGap, kTop);
        c.TextOut(2, kTop - 7, FormatFixed(rele.ValueEnd, 2));
        return;
    }
    c.pen = {clBlack, 1, PenStyle::Dot};
    const int yTop = Y(top);
    c.MoveTo(kLeft, yTop);
    c.LineTo(width - 5, yTop);
    c.MoveTo(width - kRightGap, yEnd);
    c.LineTo(width - kRightGap, axisY);
    // The same condition as in BuildLawCurves, so the marks fit the curves it returned.
    const bool nonLinear = rele.Law != clLinear && rele.RampTime > 0;
    if (nonLinear) {
        c.pen.style = PenStyle::Solid;
        c.MoveTo(X(0), yBegin);
        // The straight line reaches the end value at the ramp time, a quarter of the way along the
        // axis since the curve runs for 4 ramp times.
        c.LineTo(X(rele.RampTime), yEnd);
        c.pen.style = PenStyle::Dot;
        c.LineTo(X(rele.RampTime), axisY);
    }
    c.TextOut(X(rele.RampTime) - 10, axisY + 1, FormatFixed(rele.RampTime, 2));
    if (nonLinear) c.TextOut(width - kRightGap - 24, axisY + 1, FormatFixed(tEnd, 2));
    // The begin and end values at their levels. Levels closer than a line of text (a
    // frequency relay's 50 and 49.5 Hz over a scale from 0) push their texts apart: the
    // larger value's up, the smaller one's down.
    int textBegin = yBegin - 7, textEnd = yEnd - 7;
    const int line = c.TextHeight("0");
    if (std::abs(textBegin - textEnd) < line) {
        // In a box 100 high, 50 and 49.5 lie at 15 and 16, their texts at 8 and 9. With a line of
        // 12 the upper text moves to 8 - 6 = 2 and the lower to 14. The limit of 0 keeps the upper
        // text inside the box.
        const int upper = std::max(0, std::min(textBegin, textEnd) - line / 2);
        const bool beginUp = rele.ValueBegin > rele.ValueEnd;
        (beginUp ? textBegin : textEnd) = upper;
        (beginUp ? textEnd : textBegin) = upper + line;
    }
    c.TextOut(2, textBegin, FormatFixed(rele.ValueBegin, 2));
    c.TextOut(2, textEnd, FormatFixed(rele.ValueEnd, 2));

    auto draw = [&](const std::vector<TLawPoint>& points, PenStyle style) {
        std::vector<TPoint> pixels;
        for (const TLawPoint& p : points) pixels.push_back({X(p.T), Y(p.Y)});
        c.pen = {kCurveColor, 1, style};
        c.Polyline(pixels);
    };
    draw(curves.Rising, PenStyle::Solid);
    draw(curves.Falling, PenStyle::Dot);
}
