/*
 * Chooses tick positions and labels for an axis and draws them. CalcTicks scales the inputs and
 * passes them to LayOut, which generates candidate values and keeps those whose labels fit. The
 * results stay in TickPositions and TickLabels, two parallel lists that GetLabelSpace and the Draw
 * methods read, so CalcTicks has to run first. Fitting depends on measured text, so the ticks
 * should be recalculated when the font, length or position changes.
 */
#include "graphlib/axes/Axes.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "graphlib/core/SystemValue.h"
#include "graphlib/core/TextUtils.h"
#include "graphlib/drawing/DrawTransform.h"

namespace {

constexpr int kMinTickCount = 2;
constexpr int kMaxTickCount = 100;
constexpr int kMaxPrecision = 15;
constexpr int kMaxAutoDigits = 10;  // the most decimals automatic labels get

/// The fewest decimals (up to kMaxAutoDigits) at which values `step` apart round apart.
int DecimalsToResolve(double step) {
    // Written as a negated comparison so that NaN is rejected along with zero and negative steps.
    if (!(step > 0) || !std::isfinite(step)) return 0;
    // A step of 0.02 gives 0.2 at d = 1 and 2 at d = 2, so two decimals are used. A step of 5
    // needs none.
    int d = 0;
    while (d < kMaxAutoDigits && step * std::pow(10.0, d) < 1) ++d;
    return d;
}

bool HasRepeatedLabel(const MasStr& labels) {
    // Comparing neighbours is enough, because ticks are stored in order of rising value and equal
    // labels therefore stand side by side.
    for (size_t i = 1; i < labels.size(); ++i)
        if (labels[i] == labels[i - 1]) return true;
    return false;
}

}  // namespace

// The validated inputs of one layout.
struct TAxes::Layout {
    double min = 0, max = 0;
    double unitsPerPixel = 0;
    double factor = 1;  // applied to the sample values
    double shift = 0;   // added to the sample values before the factor
    int valueCount = 0;
    // The search for tick samples begins after this index, so the sample at the index itself is
    // not considered.
    int firstValue = 0;
    // Points to the caller's array, so a Layout must not outlive the CalcTicks call that fills it.
    const MasReal* values = nullptr;
    bool ascending = false;  // the values never decrease
    const TConfigAxis* settings = nullptr;
};

TAxes::TAxes(bool horizontal)
    : FontName(SystemValue.FontName), FontSize(SystemValue.FontSize), horizontal_(horizontal) {}

void TAxes::SetPosition(int left, int top, int length) {
    Left = left;
    Top = top;
    Length = length;
}

void TAxes::ClearTicks() {
    TickCount = 0;
    TickPositions.clear();
    TickLabels.clear();
}

static void ApplyAxisFont(Canvas& canvas, const std::string& name, int size, TFontStyles style,
                          TColor colour) {
    ApplyFont(canvas, MakeDrawFont(colour, name, style, size));
}

void TAxes::CalcTicks(Canvas& canvas, bool scaleByUnit, int placeholderCount, bool placeholder,
                      int valueCount, int firstValue, const MasReal& values,
                      const TConfigAxis& settings, double unitsPerPixel, double max, double min,
                      double valueShift, bool valuesAscending) {
    ClearTicks();
    // The font must be set before the layout, which measures label widths and heights on this
    // canvas.
    ApplyAxisFont(canvas, FontName, FontSize, FontStyle, TextColour);
    if (placeholder) {
        // The placeholder axis spreads n labels "0" evenly between two unlabelled end ticks. With
        // Length 100 and n = 4 the step is 20, which gives inner ticks at 20, 40, 60 and 80 from
        // Top. The divisor n + 1 is at least 1, even for a negative count.
        const int n = std::clamp(placeholderCount, 0, std::max(0, Length));
        const int step = RoundToPixel(double(Length) / (n + 1));
        TickPositions.push_back(Top);
        TickLabels.push_back("");
        for (int i = 1; i <= n; ++i) {
            TickPositions.push_back(Top + i * step);
            TickLabels.push_back("0");
        }
        TickPositions.push_back(Top + Length);
        TickLabels.push_back("");
        TickCount = static_cast<int>(TickPositions.size());
        return;
    }
    Layout in;
    // A unit factor of 0 would collapse the range, so it is ignored and the factor stays 1.
    if (scaleByUnit && settings.UnitFactor != 0 && settings.UnitFactor != 1)
        in.factor = settings.UnitFactor;
    in.min = min * in.factor;
    in.max = max * in.factor;
    // The limits and the units per pixel take the same factor, so it cancels out in the pixel
    // positions and changes only the labels and the choice of ticks.
    in.unitsPerPixel = unitsPerPixel * in.factor;
    // Bounded by the array's real size, so an overstated count cannot lead to a read past its end.
    in.valueCount = std::min<int>(std::max(valueCount, 0), static_cast<int>(values.size()));
    in.firstValue = firstValue;
    in.values = &values;
    in.shift = valueShift;
    in.ascending = valuesAscending;
    in.settings = &settings;
    LayOut(canvas, in);
    TickCount = static_cast<int>(TickPositions.size());
    // An axis without ticks is hidden. Nothing here sets Visible back to true, so that is up to
    // the caller.
    if (TickCount == 0) Visible = false;
}

void TAxes::LayOut(Canvas& canvas, const Layout& in) {
    const TConfigAxis& s = *in.settings;
    if (Length < 1 || !std::isfinite(in.min) || !std::isfinite(in.max)) return;
    const int precision = std::clamp<int>(s.Precision, 0, kMaxPrecision);
    int minDigits = 0;  // automatic decimals: at least these, so that neighbours differ
    // Captures minDigits by reference, so raising it later changes the labels of the next
    // placement pass.
    auto label = [&](double v) {
        return FormatFloatAuto(v, s.AutoPrecision, precision, minDigits);
    };
    const int h0 = canvas.TextHeight("0");
    auto store = [&](int p, double v) {
        TickPositions.push_back(p);
        TickLabels.push_back(label(v));
    };

    // A single value has no scale to divide, so both ends get the same label if there is room.
    // This comes before the range check below, which would reject a zero range.
    if (in.min == in.max) {
        if (horizontal_ && Length > 6) {
            store(Left, in.min);
            store(Left + Length, in.min);
        } else if (!horizontal_ && Length - h0 >= 3) {
            store(Top + Length, in.min);
            store(Top, in.min);
        }
        return;
    }
    const double range = in.max - in.min;
    const double upp = in.unitsPerPixel;
    if (!(range > 0) || !std::isfinite(range) || !(upp > 0) || !std::isfinite(upp)) return;

    // The inner candidates: first, first + step, ... or the sample values of mode 1.
    const int tickCount = std::clamp<int>(s.TickCount, kMinTickCount, kMaxTickCount);
    double step = 0, first = 0;
    std::function<double(int)> candidate;
    const bool atSamples = s.TickMode == 1 && horizontal_ && s.TicksAtSamples && in.valueCount > 0;
    if (atSamples) {
        const MasReal& vals = *in.values;
        const int n = in.valueCount;
        // Refers to the caller's array but copies the factor and the shift. The candidate function
        // below keeps a copy of this lambda.
        auto value = [&vals, f = in.factor, d = in.shift](int i) { return (vals[i] + d) * f; };
        // The value one even spacing above the minimum. For 0 to 10 with a tick count of 6 it is
        // 2. The tick count is at least 2, so the divisor cannot be zero.
        const double target = in.min + range / (tickCount - 1);
        // Over ascending values the samples are found by bisection: the first from `from` on
        // whose value is not below v (n when none).
        const bool bisect = in.ascending && in.factor > 0 && std::isfinite(in.shift);
        auto firstNotBelow = [&](int64_t lo, double v) {
            int64_t hi = n;
            // Samples between the starting lo and the current lo are below v, and those from hi up
            // to n are not. The loop ends where the two meet.
            while (lo < hi) {
                const int64_t mid = lo + (hi - lo) / 2;
                if (value(static_cast<int>(mid)) < v)
                    lo = mid + 1;
                else
                    hi = mid;
            }
            return lo;
        };
        int u = -1;
        // A negative firstValue starts the search at sample 0. The 64-bit type keeps the addition
        // from overflowing.
        const int64_t start = std::max<int64_t>(in.firstValue, -1) + 1;
        if (bisect) {
            const int64_t i = firstNotBelow(start, target);
            if (i < n) u = static_cast<int>(i);
        } else {
            for (int64_t i = start; i < n; ++i)
                if (value(static_cast<int>(i)) >= target) {
                    u = static_cast<int>(i);
                    break;
                }
        }
        if (u >= 0) {
            first = value(u);
            step = first - in.min;
            int t = 0;
            if (bisect)
                t = static_cast<int>(firstNotBelow(u + 1, first + step) - (u + 1));
            else
                for (int i = u + 1; i < n && value(i) < first + step; ++i) ++t;
            // t is the distance in samples between candidates. At 0 every candidate would be
            // sample u again.
            t = std::max(t, 1);
            candidate = [value, u, t, n, max = in.max](int k) {
                const int64_t index = u + int64_t(k) * t;
                // Past the last sample the maximum is returned, which ends the loop in place().
                return index < n ? value(static_cast<int>(index)) : max;
            };
        } else {
            // No sample reaches the target, so there are no inner candidates and only the ends can
            // be labelled.
            candidate = [max = in.max](int) { return max; };
        }
    } else {
        switch (s.TickMode) {
            case 1:
                step = range / (tickCount - 1);
                break;
            case 2:
                step = s.TickStep;
                break;
            default:
                // A power of ten one order below the range: 250 has a truncated logarithm of 2, so
                // the step is 10, and 0.05 gives -1 and a step of 0.01.
                step = std::pow(10.0, std::trunc(std::log10(range)) - 1);
                break;
        }
        // A configured step of zero or less stops here without ticks, and CalcTicks then hides the
        // axis.
        if (!(step > 0) || !std::isfinite(step)) return;
        // Widens the step by a whole factor. A step of 0.3 at 1 unit per pixel is multiplied by 4
        // and becomes 1.2.
        if (step < upp) step *= std::ceil(upp / step);  // candidates at least a pixel apart
        // Modes 1 and 2 count from the minimum, while the others start at the first multiple of
        // the step above it. With a step of 10, a minimum of 3 gives 10 and a minimum of 20 gives
        // 30.
        first = s.TickMode == 1 || s.TickMode == 2 ? in.min + step
                                                   : (std::floor(in.min / step) + 1) * step;
        candidate = [first, step](int k) { return first + k * step; };
    }

    auto pixel = [&](double v) {
        const int d = RoundToPixel((v - in.min) / upp);
        // Pixel rows grow downwards, so on a vertical axis larger values are subtracted from the
        // bottom end.
        return horizontal_ ? Left + d : Top + Length - d;
    };
    const int half = h0 / 2;
    auto place = [&] {
        // Starts from empty lists, because place() may run several times with different decimals.
        TickPositions.clear();
        TickLabels.clear();
        // Right edge (horizontal) or top edge (vertical) of the last stored label.
        int lastEdge = horizontal_ ? 0 : 10000;
        // The left edge of the maximum's label, which is centred on the right end. Its room is
        // reserved before the other labels are placed.
        const int maxLabelLeft = Left + Length - canvas.TextWidth(label(in.max)) / 2;
        auto consider = [&](double v) {
            const int p = pixel(v);
            if (horizontal_) {
                const int w = canvas.TextWidth(label(v));
                // Demands more than 6 pixels on both sides. A label 20 wide at p = 100 covers 90
                // to 110, so the previous one must end before 84 and the maximum's label must
                // start after 116.
                if (p - w / 2 - lastEdge > 6 && maxLabelLeft - p - w / 2 > 6) {
                    store(p, v);
                    lastEdge = p + w / 2;
                }
            } else if (lastEdge - p - half > 2 && p - (Top + half) - half > 2) {
                store(p, v);
                lastEdge = p - half;
            }
        };
        consider(in.min);
        // Bounds the loop by the axis length, however many candidates lie below the maximum.
        const int maxCandidates = Length + 2;
        for (int k = 0; k < maxCandidates; ++k) {
            const double v = candidate(k);
            // The negated comparison also stops on NaN.
            if (!(v < in.max)) break;
            consider(v);
        }
        // The maximum is added only beside another tick, so a placement yields either no ticks or
        // at least two.
        if (!TickPositions.empty()) store(horizontal_ ? Left + Length : Top, in.max);
    };
    // Automatic decimals follow each value's magnitude; a range short against its values
    // (a record of a millisecond, or one that starts seconds after zero) needs more of them
    // to tell neighbouring ticks apart: first enough for the step, then one more while two
    // neighbours still read alike.
    if (s.AutoPrecision) minDigits = DecimalsToResolve(step);
    place();
    // Each pass places the ticks anew, because longer labels are wider and fewer of them may fit.
    // Labels still equal at kMaxAutoDigits are left as they are.
    while (s.AutoPrecision && minDigits < kMaxAutoDigits && HasRepeatedLabel(TickLabels)) {
        ++minDigits;
        place();
    }
}

int TAxes::GetLabelSpace(Canvas& canvas) const {
    ApplyAxisFont(canvas, FontName, FontSize, FontStyle, TextColour);
    int w = 0;
    for (const auto& l : TickLabels) w = std::max(w, canvas.TextWidth(l));
    // Matches the offsets in TAxesY::Draw: the tick and a gap of half its length. A TickLength of
    // 6 adds 9 pixels to the widest label.
    return w + TickLength + TickLength / 2;
}

void TAxes::PrepareCanvas(Canvas& canvas) const {
    // With colours off, the axis is still drawn, but in the button-face colour.
    const TColor axis = UseColours ? AxisColour : clBtnFace;
    const TColor text = UseColours ? TextColour : clBtnFace;
    ApplyPen(canvas, MakeDrawPen(axis, 1, PenStyle::Solid));
    // A clear brush keeps the text from painting a filled background behind it.
    canvas.brush.style = BrushStyle::Clear;
    ApplyAxisFont(canvas, FontName, FontSize, FontStyle, text);
}

void TAxesX::Draw(Canvas& canvas) const {
    if (!Visible) return;
    PrepareCanvas(canvas);
    canvas.MoveTo(Left, Top);
    canvas.LineTo(Left + Length, Top);
    const size_t n = std::min(TickPositions.size(), TickLabels.size());
    for (size_t i = 0; i < n; ++i) {
        const int p = TickPositions[i];
        canvas.MoveTo(p, Top);
        canvas.LineTo(p, Top + TickLength);
        // Mode 1 omits the first and last labels, though their tick marks are already drawn at
        // this point.
        if (LabelMode == 1 && (i == 0 || i + 1 == n)) continue;
        const int w = canvas.TextWidth(TickLabels[i]);
        canvas.TextOut(p - w / 2, Top + TickLength + TickLength / 2, TickLabels[i]);
    }
}

void TAxesY::Draw(Canvas& canvas) const {
    if (!Visible) return;
    PrepareCanvas(canvas);
    canvas.MoveTo(Left, Top);
    canvas.LineTo(Left, Top + Length);
    const size_t n = std::min(TickPositions.size(), TickLabels.size());
    for (size_t i = 0; i < n; ++i) {
        const int p = TickPositions[i];
        canvas.MoveTo(Left, p);
        canvas.LineTo(Left - TickLength, p);
        const TSize s = canvas.TextExtent(TickLabels[i]);
        // Subtracting the text width lines the labels up on their right edge, so numbers of
        // different lengths end at the same distance from the ticks.
        canvas.TextOut(Left - s.cx - TickLength - TickLength / 2, p - s.cy / 2, TickLabels[i]);
    }
}
