// Drawing of the AC vector diagram: the screen picture, the protocol picture and the value
// texts.

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "graphlib/core/TextUtils.h"
#include "testsys/regimes/VectDiagram.h"
#include "testsys/shell/report/ReportMetafile.h"

namespace {

constexpr double kDegToRad = std::numbers::pi / 180.0;
constexpr int kScreenTopLabel = 10;  // top of the screen picture's "90°" [px]

std::complex<double> ToComplex(const TVector& v) {
    return std::polar(v.Value, v.Angle * kDegToRad);
}

// Within -180..180 degrees; a zero difference of equal phasors gives 0 rather than an error.
double AngleOf(std::complex<double> c) {
    return std::atan2(c.imag(), c.real()) / kDegToRad;
}

/// "Ua=57.74 В 0.00 °".
std::string ValueText(const std::string& label, double magnitude, int decimals,
                      const std::string& unit, double angle) {
    return label + FormatFixed(magnitude, decimals) + " " + unit + " " + FormatFixed(angle, 2) +
           " °";
}

/// The dotted axes and the four angle labels of both pictures; `inset` is the circle's margin
/// and `labelInset` where the labels stand.
void DrawAxesAndLabels(Canvas& canvas, int w, int h, int inset, TColor textColor, int right,
                       int left, int top, int bottom) {
    // Only the axes are dotted; the pen goes back to solid because the caller's canvas is used on.
    canvas.pen.style = PenStyle::Dot;
    canvas.MoveTo(w / 2, inset);
    canvas.LineTo(w / 2, h - inset);
    canvas.MoveTo(inset, h / 2);
    canvas.LineTo(w - inset, h / 2);
    canvas.pen.style = PenStyle::Solid;

    canvas.font.color = textColor;
    // A clear brush lets the labels stand over the circle and grid without a filled box behind
    // them.
    canvas.brush.style = BrushStyle::Clear;
    const int th = canvas.TextHeight("0");
    canvas.TextOut(w - right, h / 2 - th / 2, "0°");
    canvas.TextOut(left, h / 2 - th / 2, "180°");
    canvas.TextOut(w / 2 - canvas.TextWidth("90°") / 2, top, "90°");
    canvas.TextOut(w / 2 - canvas.TextWidth("-90°") / 2, h - bottom, "-90°");
}

}  // namespace

void TVectDiagram::Paint() {
    // While updates are locked no redraw is asked for, so whoever ends the lock must see to one.
    // The drawing itself is in PaintPicture.
    if (Updating || !PaintBox) return;
    PaintBox->Invalidate();
}

void TVectDiagram::DrawBackground(Canvas& canvas, int w, int h) {
    const TConfigGraph& g = Settings.StoredConfigGraph;
    // Font, pen and brush are set anew because the canvas may still carry the state of an earlier
    // drawing.
    canvas.font = Font{};
    canvas.pen = Pen{g.BackgroundColor, 1, PenStyle::Solid, PenMode::Copy};
    canvas.brush = Brush{g.BackgroundColor, BrushStyle::Solid};
    // Pen and brush share the background colour, so the fill shows no border.
    canvas.Rectangle({0, 0, w, h});
    canvas.pen.color = g.AxesColor;
    canvas.Ellipse({30, 30, w - 30, h - 30});

    if (g.GridVisible) {
        canvas.pen = Pen{g.GridColor, 1, g.GridStyle, PenMode::Copy};
        canvas.brush.style = BrushStyle::Clear;
        // A third of the radius, taken from the width alone, so the rings suit a square picture.
        // At w = 360 the step is 50, and the first two rings have radii 100 and 50 inside the
        // outer 150.
        const int k = (w - 60) / 6;
        for (int i = 1; i <= 3; ++i)
            canvas.Ellipse({30 + i * k, 30 + i * k, w - 30 - i * k, h - 30 - i * k});
        const int length = (w - 60) / 2;
        // The multiples of 90 are left out because DrawAxesAndLabels draws those lines.
        for (int degrees : {30, 60, 120, 150, 210, 240, 300, 330}) {
            const double a = degrees * kDegToRad;
            canvas.MoveTo(w / 2, h / 2);
            // The sine is subtracted because pixel rows count downwards while angles turn
            // counter-clockwise.
            canvas.LineTo(w / 2 + static_cast<int>(std::lround(length * std::cos(a))),
                          h / 2 - static_cast<int>(std::lround(length * std::sin(a))));
        }
        // DrawAxesAndLabels changes only the pen's style, so the axes colour must be back before
        // it runs.
        canvas.pen = Pen{g.AxesColor, 1, PenStyle::Solid, PenMode::Copy};
    }
    DrawAxesAndLabels(canvas, w, h, 30, g.TextColor, 25, 5, kScreenTopLabel, 25);
}

// Places the captions greedily in phase order: the first drawn phasor keeps the default gap, and
// each later one moves outwards only as far as the captions already placed demand. Changing the
// order changes which captions move.
std::array<double, 6> TVectDiagram::CaptionGaps(int width, int height, bool report) const {
    constexpr double kStep = 2, kFurthest = 60;  // pixels
    // Strict comparisons: boxes that merely touch do not count as overlapping.
    const auto overlap = [](const TRect& a, const TRect& b) {
        return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    };
    std::array<double, 6> gaps;
    gaps.fill(TVector::kCaptionGap);
    std::vector<TRect> placed;
    for (int k = 0; k < 6; ++k) {
        const TVector& v = Phase(k);
        // A skipped phasor reserves no space and keeps the default gap.
        if (v.Value <= 0) continue;  // not drawn
        TRect box = v.CaptionBox(width, height, report, gaps[k]);
        const auto covers = [&] {
            return std::any_of(placed.begin(), placed.end(),
                               [&](const TRect& p) { return overlap(box, p); });
        };
        // The furthest gap ends the search, so in a crowded picture a caption may still overlap.
        // It is recorded all the same, and later ones avoid it.
        while (covers() && gaps[k] < kFurthest) {
            gaps[k] += kStep;
            box = v.CaptionBox(width, height, report, gaps[k]);
        }
        placed.push_back(box);
    }
    return gaps;
}

bool TVectDiagram::PaintPicture(Canvas& canvas, int width, int height) {
    // False tells the caller that nothing was drawn, not even the background.
    if (Updating) return false;
    DrawBackground(canvas, width, height);
    // The gaps are found for the whole picture before the first phasor is drawn, since each
    // depends on the ones before it. Values go over the phasors, and the notice over everything.
    const std::array<double, 6> gaps = CaptionGaps(width, height, false);
    for (int k = 0; k < 6; ++k) Phase(k).Draw(canvas, gaps[static_cast<size_t>(k)]);
    DrawValues(canvas, width, false, height);
    if (CouplingUndone) DrawCouplingNotice(canvas, width);
    return true;
}

void TVectDiagram::DrawCouplingNotice(Canvas& canvas, int width) {
    // Framed across the top, where the user looks while editing, just under the "90°" label so
    // that the axis stays named.
    canvas.font = Font{};
    canvas.font.color = clRed;
    const int tw = canvas.TextWidth(kCouplingUndoneText), th = canvas.TextHeight("0");
    // The frame leaves 4 pixels on each side of the text: width 300 and text 200 give 46 to 254.
    // The bounds keep it 2 pixels inside a picture narrower than the text.
    const int left = std::max(2, (width - tw) / 2 - 4);
    const int top = kScreenTopLabel + th + 2;
    const TRect box{left, top, std::min(width - 2, left + tw + 8), top + th + 4};
    canvas.pen = Pen{clRed, 1, PenStyle::Solid, PenMode::Copy};
    canvas.brush = Brush{clWhite, BrushStyle::Solid};
    canvas.Rectangle(box);
    canvas.TextOut(box.left + 4, box.top + 2, kCouplingUndoneText);
}

void TVectDiagram::DrawToMetafile(int width, int height, TReportMetafile& metafile) {
    TMetafileCanvas canvas(metafile, width, height);
    canvas.font = Font{};
    // The clear brush leaves the circle unfilled on the page.
    canvas.brush.style = BrushStyle::Clear;
    canvas.pen = Pen{Settings.ReportAxesColor, 1, PenStyle::Solid, PenMode::Copy};
    canvas.Ellipse({25, 25, width - 25, height - 25});
    DrawAxesAndLabels(canvas, width, height, 25, Settings.ReportTextColor, 13, 2, 2, 13);

    // The report colours only for this picture; the screen colours come back, and the
    // notifications are unlocked, whatever happens.
    struct Restore {
        TVectDiagram& d;
        std::array<TColor, 18> colors{};
        explicit Restore(TVectDiagram& diagram) : d(diagram) {
            auto all = d.Vectors();
            // Vectors() must return the same order here and in the destructor, and no more than
            // the 18 entries the array holds.
            for (size_t i = 0; i < all.size(); ++i) colors[i] = all[i]->Color;
            d.SetUpdateLock(true);
        }
        ~Restore() {
            auto all = d.Vectors();
            // The colours go back while the lock is still held; unlocking first would let each of
            // them notify.
            for (size_t i = 0; i < all.size(); ++i) all[i]->SetColor(colors[i]);
            d.SetUpdateLock(false);
        }
    };
    {
        // The block ends the colour change before the values are written, and DrawValues uses text
        // colours only.
        Restore restore(*this);
        SetVectorColors(Settings.ReportColors);
        const std::array<double, 6> gaps = CaptionGaps(width, height, true);
        for (int k = 0; k < 6; ++k)
            Phase(k).DrawScaled(width, height, canvas, gaps[static_cast<size_t>(k)]);
    }
    DrawValues(canvas, width, true, height);
}

void TVectDiagram::DrawValues(Canvas& canvas, int width, bool forReport, int height) {
    const TConfigGraph& g = Settings.StoredConfigGraph;
    if (forReport) {
        canvas.brush = Brush{clWhite, BrushStyle::Solid};
        canvas.font.color = Settings.ReportTextColor;
    } else {
        canvas.brush = Brush{g.BackgroundColor, BrushStyle::Solid};
        canvas.font.color = g.TextColor;
    }
    // Only the unit texts depend on this; the numbers are printed as the phasors hold them.
    const bool primary = Config && Config->Primary;
    const std::string uUnit = primary ? "кВ" : "В";
    const std::string iUnit = primary ? "кА" : "А";
    const std::string sUnit = primary ? "МВА" : "ВА";
    const int t = canvas.TextHeight("0");
    // Three rows counted up from the bottom edge, t + 1 pixels apart: height 300 and t = 13 give
    // 258, 272 and 286.
    const int rows[3] = {height - 3 * t - 3, height - 2 * t - 2, height - t - 1};

    if (DisplayMode >= 1 && DisplayMode <= 3) {
        static const char* const samples[4] = {"", "Ia=10.000 A -360.00 °",
                                               "Ia-Ib=10.000 A -360.00 °", "I0=10.000 A -360.00 °"};
        // The right column starts where a wide sample text of this mode still fits, so its rows
        // share one left edge whatever their own lengths.
        const int xi = width - canvas.TextWidth(samples[DisplayMode]) - 2;
        std::array<std::string, 3> u, i;
        if (DisplayMode == 1) {
            for (int k = 0; k < 3; ++k) {
                const TVector& a = Phase(k);
                const TVector& b = Phase(3 + k);
                u[k] = ValueText(a.Name + "=", a.Value, a.Decimals, uUnit, a.Angle);
                i[k] = ValueText(b.Name + "=", b.Value, b.Decimals, iUnit, b.Angle);
            }
        } else if (DisplayMode == 2) {
            static const char* const uLabels[3] = {"Uab=", "Ubc=", "Uca="};
            static const char* const iLabels[3] = {"Ia-Ib=", "Ib-Ic=", "Ic-Ia="};
            for (int k = 0; k < 3; ++k) {
                // Wraps round, so the third difference is phase C minus phase A.
                const int n = (k + 1) % 3;
                // Phases of 57.74 at 0 and -120 give Uab = 100.01 at 30 degrees.
                const auto du = ToComplex(Phase(k)) - ToComplex(Phase(n));
                const auto di = ToComplex(Phase(3 + k)) - ToComplex(Phase(3 + n));
                u[k] = ValueText(uLabels[k], std::abs(du), Phase(k).Decimals, uUnit, AngleOf(du));
                i[k] =
                    ValueText(iLabels[k], std::abs(di), Phase(3 + k).Decimals, iUnit, AngleOf(di));
            }
        } else {
            double m[3], a[3];
            // Taken from the phases on the spot, not from stored components, so the texts agree
            // with the drawn phasors.
            CalcSequenceFromPhases(Ua.Value, Ua.Angle, Ub.Value, Ub.Angle, Uc.Value, Uc.Angle, m[0],
                                   a[0], m[1], a[1], m[2], a[2]);
            static const char* const uLabels[3] = {"U1=", "U2=", "U0="};
            static const char* const iLabels[3] = {"I1=", "I2=", "I0="};
            for (int k = 0; k < 3; ++k)
                u[k] = ValueText(uLabels[k], m[k], Phase(k).Decimals, uUnit, a[k]);
            // Reuses m and a, which is possible because the voltage texts are already built.
            CalcSequenceFromPhases(Ia.Value, Ia.Angle, Ib.Value, Ib.Angle, Ic.Value, Ic.Angle, m[0],
                                   a[0], m[1], a[1], m[2], a[2]);
            for (int k = 0; k < 3; ++k)
                i[k] = ValueText(iLabels[k], m[k], Phase(3 + k).Decimals, iUnit, a[k]);
        }
        for (int k = 0; k < 3; ++k) {
            canvas.TextOut(2, rows[k], u[k]);
            canvas.TextOut(xi, rows[k], i[k]);
        }
    }

    if (ShowPower) {
        double p[4] = {}, q[4] = {};
        for (int k = 0; k < 3; ++k) {
            CalcPower(Phase(k).Value, Phase(k).Angle, Phase(3 + k).Value, Phase(3 + k).Angle, p[k],
                      q[k]);
            // The total adds P and Q separately; its apparent power follows from these sums and is
            // not the sum of the three magnitudes.
            p[3] += p[k];
            q[3] += q[k];
        }
        static const char* const labels[4] = {"Sa=", "Sb=", "Sc=", "S="};
        const int xs = width - canvas.TextWidth(std::string("Sa=1000.0 ") + "ВА" + " -360.0 °") - 2;
        for (int k = 0; k < 4; ++k) {
            const double angle = p[k] != 0  ? std::atan2(q[k], p[k]) / kDegToRad
                                 : q[k] > 0 ? 90
                                 : q[k] < 0 ? -90
                                            : 0;
            // The sign of q is written before the j and the number without it: p = 3, q = -4 reads
            // 3.0 -j 4.0 here and 5.0 at -53.1 degrees on the right.
            const std::string left = std::string(labels[k]) + FormatFixed(p[k], 1) +
                                     (q[k] >= 0 ? " +j " : " -j ") +
                                     FormatFixed(std::fabs(q[k]), 1) + " " + sUnit;
            const std::string right = std::string(labels[k]) +
                                      FormatFixed(std::hypot(p[k], q[k]), 1) + " " + sUnit + " " +
                                      FormatFixed(angle, 1) + " °";
            // Powers fill four rows from the top, while the phasor values stand at the bottom.
            canvas.TextOut(0, k * t, left);
            canvas.TextOut(xs, k * t, right);
        }
    }
}
