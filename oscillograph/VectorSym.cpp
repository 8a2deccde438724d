/*
 * Turns the sequence components of one period into four vector diagrams and paints them.
 * FillSymmetricalDiagrams rotates and names the vectors and stores them through SetSymVector,
 * which converts radians to degrees; Paint then draws the background, axes and grid and has each
 * filled slot draw itself. Angles stay in degrees with 0 pointing up until Tip and Draw add 90 and
 * turn them into pixels. Painting is const, so a filled diagram can be repainted until the next
 * fill.
 */
#include "oscillograph/VectorSym.h"

#include <cmath>
#include <cstdio>

#include "graphlib/config/ConfigGraph.h"
#include "graphlib/core/NumericUtils.h"
#include "graphlib/core/TextUtils.h"
#include "oscillograph/RangeAnalysis.h"
#include "platform/ColorContrast.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kInset = 16;  // [px] the circle and axes stop this far from the edges

int RoundInt(double v) {
    return static_cast<int>(std::lround(v));
}

double Radians(double degrees) {
    return degrees * kPi / 180;
}

}  // namespace

// Only the width enters the scale. With W = 232 the radius is 116 - 16 = 100 pixels, so a MaxValue
// of 50 gives 2 pixels per unit.
double TVectorSym::Scale(int W) const {
    const double pixels = W / 2.0 - kInset;
    return MaxValue > 0 && std::isfinite(MaxValue) ? pixels / MaxValue : 1.0;
}

TPoint TVectorSym::Tip(int W, int H) const {
    // Adding 90 moves angle 0 from the mathematical right to the top. Pixel y grows downward,
    // hence the minus on the sine below: at 100 pixels length, angle 0 ends 100 above the centre
    // and angle 90 ends 100 to its left.
    const double a = Radians(Angle + 90);
    const double length = Magnitude * Scale(W);
    return {W / 2 + RoundInt(std::cos(a) * length), H / 2 - RoundInt(std::sin(a) * length)};
}

void TVectorSym::Draw(int W, int H, Canvas& canvas, TColor background) const {
    // A NaN or infinite value has no integer pixel position, so lround must not see it; such a
    // vector is left out with its name.
    if (!std::isfinite(Magnitude) || !std::isfinite(Angle)) return;
    const TPoint centre{W / 2, H / 2};
    const TPoint tip = Tip(W, H);
    canvas.pen = Pen{Colour, 1, PenStyle::Solid, PenMode::Copy};
    canvas.DrawLine(centre, tip);
    const double a = Radians(Angle + 90);
    if (Magnitude * Scale(W) >= 8) {
        canvas.brush = Brush{Colour, BrushStyle::Solid};
        std::vector<TPoint> head{tip};
        for (double d : {-20.0, 20.0}) {
            // The two rear corners lie 8 pixels back from the tip, 20 degrees to either side of
            // the shaft. For a vector pointing up, b is 70 and 110, which puts them 3 pixels left
            // and right of the tip and 8 below it.
            const double b = a + Radians(d);
            head.push_back({tip.x - RoundInt(8 * std::cos(b)), tip.y + RoundInt(8 * std::sin(b))});
        }
        canvas.Polygon(head);
    }
    if (Name.empty()) return;
    canvas.brush = Brush{clWhite, BrushStyle::Clear};
    canvas.font.color = LegibleOn(Colour, background, kTextContrast);
    const TSize size = canvas.TextExtent(Name);
    // Half the text size is taken off so that the middle of the name, not its corner, lies 12
    // pixels beyond the tip.
    const int x = tip.x + RoundInt(12 * std::cos(a)) - size.cx / 2;
    const int y = tip.y - RoundInt(12 * std::sin(a)) - size.cy / 2;
    canvas.TextOut(x, y, Name);
}

std::string VectorValueText(const TVectorSym* vector) {
    if (!vector) return {};
    char buf[96];
    // The angle from 0 up to 360 also after its rounding to one decimal.
    std::snprintf(buf, sizeof buf, "%-12.4f  %-6.1f%-s", vector->Magnitude,
                  RoundAnglePositiveOpen(vector->Angle, 1), "°");
    return buf;
}

void TDiagramSym::SetSymVector(int slot, TColor colour, double magnitude, double radians,
                               const std::string& name, double maxValue) {
    if (slot < 0 || slot >= static_cast<int>(Vectors.size())) return;
    auto& v = Vectors[slot];
    // An existing vector is reused, so every property is set again below, MaxValue included: the
    // constructor's value counts for a new vector only.
    if (!v) v = std::make_unique<TVectorSym>(maxValue);
    v->SetColor(colour);
    v->SetMagnitude(magnitude);
    v->SetAngle(NormalizeAnglePositiveOpen(radians * 180 / kPi));
    v->Name = name;
    v->MaxValue = maxValue;
}

void TDiagramSym::ClearSecondGroup() {
    for (int slot = 3; slot < 6; ++slot) Vectors[slot].reset();
}

void TDiagramSym::Paint(Canvas& canvas, int W, int H, const TConfigGraph& settings) const {
    canvas.brush = Brush{settings.BackgroundColor, BrushStyle::Solid};
    canvas.pen = Pen{settings.BackgroundColor, 1, PenStyle::Solid, PenMode::Copy};
    canvas.FillRect({0, 0, W, H});
    const int cx = W / 2, cy = H / 2;
    canvas.pen = Pen{settings.AxesColor, 1, PenStyle::Solid, PenMode::Copy};
    canvas.brush = Brush{settings.BackgroundColor, BrushStyle::Clear};
    canvas.Ellipse({kInset, kInset, W - kInset, H - kInset});
    canvas.DrawLine({cx, kInset}, {cx, H - kInset});
    canvas.DrawLine({kInset, cy}, {W - kInset, cy});
    if (settings.GridVisible) {
        canvas.pen = Pen{settings.GridColor, 1, settings.GridStyle, PenMode::Copy};
        // Integer steps of about a third of the radius: W = 232 gives 200 / 3 / 2 = 33, so the
        // insets are 49 and 82 and the horizontal radii 67 and 34 against 100 for the outer
        // circle.
        const int d = ((W - 2 * kInset) / 3) / 2;
        for (int k = 1; k <= 2; ++k) {
            const int inset = kInset + k * d;
            canvas.Ellipse({inset, inset, W - inset, H - inset});
        }
        // Lines across the whole picture at 30 and 60 degrees on both sides of the horizontal.
        const double reach = std::hypot(W, H);
        // Each line runs through the centre in both directions, and the picture's diagonal as half
        // length puts its ends beyond the edges at any of these angles.
        for (double deg : {30.0, 60.0, 120.0, 150.0}) {
            const double r = Radians(deg);
            const int dx = RoundInt(std::cos(r) * reach), dy = RoundInt(std::sin(r) * reach);
            canvas.DrawLine({cx - dx, cy + dy}, {cx + dx, cy - dy});
        }
    }
    canvas.font.color = LegibleOn(settings.TextColor, settings.BackgroundColor, kTextContrast);
    canvas.brush = Brush{settings.BackgroundColor, BrushStyle::Clear};
    const TSize top = canvas.TextExtent(kDiagramTopText);
    canvas.TextOut(cx - top.cx / 2, 1, kDiagramTopText);
    // Vectors come last so that they lie over the grid; slot order puts group 2 over group 1.
    for (const auto& v : Vectors)
        if (v) v->Draw(W, H, canvas, settings.BackgroundColor);
}

void FillSymmetricalDiagrams(const TSymmetricalPeriod& components, const TColor (&colours)[6],
                             std::array<TDiagramSym, 4>& diagrams) {
    constexpr double kThird = 2.0943951023931954925;  // 120 degrees in radians
    // The diagrams are kept between calls, so vectors of an earlier period with two groups would
    // otherwise stay visible.
    if (components.Groups < 2)
        for (TDiagramSym& d : diagrams) d.ClearSecondGroup();
    for (int g = 0; g < components.Groups && g < 2; ++g) {
        const std::string p = std::to_string(g + 1);
        const double s = components.ScaleReference[g];
        // Each group holds three sequences in the order positive, negative, zero; group 2
        // therefore starts at index 3, the same offset as its slots and colours.
        const TComplexPolar& q1 = components.Sequences[3 * g];
        const TComplexPolar& q2 = components.Sequences[3 * g + 1];
        const TComplexPolar& q0 = components.Sequences[3 * g + 2];
        const int slot = 3 * g;
        const TColor* c = &colours[slot];
        const std::string a = p + "a", b = p + "b", cc = p + "c";
        TDiagramSym& pos = diagrams[SymPositive];
        pos.SetSymVector(slot, c[0], q1.Magnitude, q1.Angle, a, s);
        // With phase a at 10 degrees, b is at -110, stored as 250, and c at 130. The negative
        // sequence below swaps the two offsets.
        pos.SetSymVector(slot + 1, c[1], q1.Magnitude, q1.Angle - kThird, b, s);
        pos.SetSymVector(slot + 2, c[2], q1.Magnitude, q1.Angle + kThird, cc, s);
        TDiagramSym& neg = diagrams[SymNegative];
        neg.SetSymVector(slot, c[0], q2.Magnitude, q2.Angle, a, s);
        neg.SetSymVector(slot + 1, c[1], q2.Magnitude, q2.Angle + kThird, b, s);
        neg.SetSymVector(slot + 2, c[2], q2.Magnitude, q2.Angle - kThird, cc, s);
        TDiagramSym& zero = diagrams[SymZero];
        // The three vectors coincide, so one shared name on the last is enough; names on all of
        // them would print over each other.
        zero.SetSymVector(slot, c[0], q0.Magnitude, q0.Angle, "", s);
        zero.SetSymVector(slot + 1, c[1], q0.Magnitude, q0.Angle, "", s);
        zero.SetSymVector(slot + 2, c[2], q0.Magnitude, q0.Angle, p + "abc", s);
        TDiagramSym& res = diagrams[SymResult];
        for (int k = 0; k < 3; ++k) {
            const TComplexPolar& ph = components.Phases[3 * g + k];
            // The rebuilt phases use the same reference as the sequences, so lengths within a
            // group compare across all four diagrams.
            res.SetSymVector(slot + k, c[k], ph.Magnitude, ph.Angle, std::array{a, b, cc}[k], s);
        }
    }
}
