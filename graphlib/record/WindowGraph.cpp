/*
 * Keeps one plotting window of a record display: the curves it owns, the ranges and units per
 * pixel of its axes, and its painting. Ranges come first: SetXRange hands the shown times to the
 * curves, CalcRanges derives the limits from the samples and the display's settings, and CalcScale
 * renews the units per pixel once limits or box have changed. Painting for screen, printer and
 * metafile runs through PaintContent, which turns times and values into pixels with those results.
 * The window also reads curve values at a given time, and stores and restores its texts and curves
 * in the graph file.
 */
#include "graphlib/record/WindowGraph.h"

#include <algorithm>
#include <cmath>

#include "graphlib/core/DataFileHeader.h"
#include "graphlib/core/NumericUtils.h"
#include "graphlib/core/SystemValue.h"
#include "graphlib/core/TextUtils.h"
#include "graphlib/record/PoleGraph.h"

namespace {

// Start of a search for limits: lo begins at this value and hi at its negative, so the first
// number met replaces both. If lo is still above hi afterwards, no number was met.
constexpr double kRangeStartMin = 1.7e308;

int Round(double v) {
    return RoundToPixel(v);
}

}  // namespace

// Modes without a case of their own, 6, 7, 9 and 10 among them, get cursor 0.
int TimeGraphToolCursor(int mode) {
    switch (mode) {
        case 0:
            return 6;
        case 1:
            return 8;
        case 2:
            return 11;
        case 3:
            return 12;
        case 4:
            return 13;
        case 5:
            return 9;
        case 8:
            return 14;
        case 11:
            return 10;
        case 12:
            return 7;
        case 13:
            return 4;
        case 14:
            return 1;
        case 15:
            return 15;
        case 16:
            return 16;
        case 17:
            return 17;
        default:
            return 0;
    }
}

TWindowGraph::TWindowGraph(TPoleGraph* pole, int index) : Pole(pole), Index(index) {
    // The display must exist with its Config filled before a window is made. The pens, brushes and
    // fonts set below take their colours now, while the painting methods read Config afresh each
    // time.
    const TConfigGraph& cfg = Pole->Config;
    SetToolCursor(GraphToolMode);
    const TDrawFont font =
        MakeDrawFont(cfg.ContrastColor, SystemValue.FontName, 0, SystemValue.FontSize);
    for (TRectText* t : {&TitleX, &TitleY}) {
        t->Pen = MakeDrawPen(cfg.ContrastColor, 1, PenStyle::Solid);
        t->Brush = MakeDrawBrush(cfg.BackgroundColor, BrushStyle::Solid);
        t->Font = font;
        t->SetPosition(MakeDrawPoint(0, 0));
    }
    TitleX.Placement = 2;
    TitleY.Placement = 1;
    Legend.Pen = MakeDrawPen(cfg.ContrastColor, 1, PenStyle::Solid);
    Legend.Brush = MakeDrawBrush(cfg.BackgroundColor, BrushStyle::Solid);
    Legend.Font = MakeDrawFont(clBlack, SystemValue.FontName, 0, SystemValue.FontSize);
    Legend.FrameStyle = 1;
    // The grid gets the addresses of this window's own axes, so a memberwise copy of the window
    // would leave the copy's grid tied to the axes of its source.
    Grid.AxisX = &AxisX;
    Grid.AxisY = &AxisY;
    Grid.Visible = cfg.GridVisible;
    Grid.Colour = cfg.GridColor;
    Grid.PenStyle = cfg.GridStyle;
}

TWindowGraph::~TWindowGraph() = default;

// Takes ownership of a curve, which must not be null, and keeps CurveCount equal to the size of
// Curves. The returned pointer outlives growth of the list, since only the owning pointers move;
// it ends when the curve is removed, as Read does with the old ones.
TGraph* TWindowGraph::AddCurve(std::unique_ptr<TGraph> curve) {
    curve->Window = this;
    Curves.push_back(std::move(curve));
    CurveCount = static_cast<int32_t>(Curves.size());
    return Curves.back().get();
}

// Looks at the first sample of each curve only, so this is the least time where the times ascend.
// An empty first curve counts as 0; other empty curves are passed over.
double TWindowGraph::GetMinX() const {
    if (Curves.empty()) return 0;
    auto first = [](const TGraph& c) { return c.Times[0] + c.TimeShift; };
    double m = Curves[0]->SampleCount() > 0 ? first(*Curves[0]) : 0;
    for (size_t i = 1; i < Curves.size(); ++i)
        if (Curves[i]->SampleCount() > 0) m = std::min(m, first(*Curves[i]));
    return m;
}

double TWindowGraph::GetMaxX() const {
    if (Curves.empty()) return 0;
    auto last = [](const TGraph& c) { return c.Times[c.SampleCount() - 1] + c.TimeShift; };
    double m = Curves[0]->SampleCount() > 0 ? last(*Curves[0]) : 0;
    for (size_t i = 1; i < Curves.size(); ++i)
        if (Curves[i]->SampleCount() > 0) m = std::max(m, last(*Curves[i]));
    return m;
}

// Leaves XMin and XMax alone: CalcRanges takes those from the display's XStart and XEnd. The range
// given here has to be the same one, or the curves' visible samples and the axis disagree.
void TWindowGraph::SetXRange(double TStart, double TEnd) {
    for (auto& c : Curves) c->FindVisibleRange(TStart, TEnd);
}

namespace {

/// Widens lo..hi by the shown values (stored min..max times scale) of a curve.
void WidenScaled(double& lo, double& hi, double min, double max, double scale) {
    // A negative scale turns the order round, so both products are tried at both ends: stored 2..5
    // with scale -10 gives -20 and -50, which widen lo to -50 and hi to -20.
    const double a = min * scale, b = max * scale;
    if (std::isnan(a) || std::isnan(b)) return;  // a gap of the record
    lo = std::min({lo, a, b});
    hi = std::max({hi, a, b});
}

}  // namespace

// Smallest and largest shown value over all samples, visible or not. Both ends start from one
// value of the first curve, or 0 if it has none, and are only ever widened, so the first never
// exceeds the second. For a curve without samples the range asked for is 0..-1, which has to come
// back as Empty.
std::pair<double, double> TWindowGraph::ValueSpan() const {
    if (Curves.empty()) return {0, 0};
    const TGraph& first = *Curves[0];
    double lo = first.SampleCount() > 0 ? first.Values[0] * first.GetScale() : 0;
    if (std::isnan(lo)) {  // a gap: the curve's range holds its first value
        const TMinMax m = first.ValueRange(0, first.SampleCount() - 1);
        lo = m.Empty ? 0 : m.Min * first.GetScale();
    }
    double hi = lo;
    for (const auto& c : Curves) {
        const TMinMax m = c->ValueRange(0, c->SampleCount() - 1);
        if (!m.Empty) WidenScaled(lo, hi, m.Min, m.Max, c->GetScale());
    }
    return {lo, hi};
}

// Works out the whole span to return one end; where both are needed, one call of ValueSpan does,
// as in CalcRanges.
double TWindowGraph::GetMinValue() const {
    return ValueSpan().first;
}

double TWindowGraph::GetMaxValue() const {
    return ValueSpan().second;
}

// Needs the box size and the curves' FirstVisible and LastVisible up to date, as it refreshes
// neither. V..W is the span of all samples, the fallback for the modes that find no limits of
// their own.
void TWindowGraph::CalcRanges() {
    XMin = Pole->XStart;
    XMax = Pole->XEnd;
    auto [V, W] = ValueSpan();
    if (AxisSettings.IncludeZero) {
        V = std::min(V, 0.0);
        W = std::max(W, 0.0);
    }
    // A window of discrete curves takes the full span whatever ScaleMode says.
    if (DiscreteOnly == 1) {
        YMin = V;
        YMax = W;
    } else {
        switch (AxisSettings.ScaleMode) {
            case 0: {
                double lo = kRangeStartMin, hi = -kRangeStartMin;
                bool any = false;
                for (const auto& c : Curves) {
                    const int n = c->SampleCount();
                    const int f = c->FirstVisible, l = c->LastVisible;
                    if (f < 0 || f >= n) continue;
                    const double s = c->GetScale();
                    auto t = [&](int i) { return c->Times[i] + c->TimeShift; };
                    auto v = [&](int i) { return c->Values[i]; };
                    // The value at XMin, and at XMax.
                    double a = v(f);
                    // The axis should fit what is seen at the edge, not the sample outside it:
                    // with samples 4 at 0.10 s and 8 at 0.12 s, XMin = 0.11 gives 6. Where XMin
                    // lies outside this pair, as when the record begins later, the sample's own
                    // value stands.
                    if (f + 1 < n && t(f) <= XMin && XMin <= t(f + 1))
                        a = InterpolateY(t(f), v(f), t(f + 1), v(f + 1), XMin);
                    WidenScaled(lo, hi, a, a, s);
                    any = true;
                    if (l < f || l >= n) continue;
                    double b = v(l);
                    if (l >= 1 && t(l - 1) <= XMax && XMax <= t(l))
                        b = InterpolateY(t(l - 1), v(l - 1), t(l), v(l), XMax);
                    WidenScaled(lo, hi, b, b, s);
                    // The samples between the two edge ones; the edge samples themselves are left
                    // out because the values at XMin and XMax were taken in their place.
                    const TMinMax m = c->ValueRange(f + 1, l - 1);
                    if (!m.Empty) WidenScaled(lo, hi, m.Min, m.Max, s);
                }
                // Both tests are needed: `any` is set even when a curve gave only gaps, and then
                // lo and hi still hold their start values, with lo above hi.
                if (!any || lo > hi) {
                    // Nothing visible (or gaps only): the data range, or -1..1 without data.
                    bool data = false;
                    for (const auto& c : Curves) data = data || c->SampleCount() > 0;
                    lo = data ? V : -1;
                    hi = data ? W : 1;
                }
                if (AxisSettings.IncludeZero) {
                    lo = std::min(lo, 0.0);
                    hi = std::max(hi, 0.0);
                }
                YMin = lo;
                YMax = hi;
                break;
            }
            case 1: {
                // The full span divided by the factor about its middle: V = -10, W = 30 and Scale
                // = 2 give 10 - 10 = 0 to 10 + 10 = 20. Scale 0 counts as 1, which also keeps the
                // division defined.
                const double factor = AxisSettings.Scale == 0 ? 1.0 : AxisSettings.Scale;
                YMin = (V + W) / 2 - (W - V) / (2 * factor);
                YMax = (V + W) / 2 + (W - V) / (2 * factor);
                break;
            }
            case 2:
                // Equal or reversed limits would make YPerPixel zero or negative, so the full span
                // replaces them. Valid fixed limits are used as they are, even with IncludeZero
                // set.
                if (AxisSettings.Max > AxisSettings.Min) {
                    YMin = AxisSettings.Min;
                    YMax = AxisSettings.Max;
                } else {
                    YMin = V;
                    YMax = W;
                }
                break;
            default:
                // An unlisted mode keeps the YMin and YMax of the last calculation.
                break;
        }
    }
    // Zero marks a box without pixels; the painting code tests for a positive value before it
    // divides by these.
    XPerPixel = BoxWidth >= 1 ? (XMax - XMin) / BoxWidth : 0;
    YPerPixel = BoxHeight >= 1 ? (YMax - YMin) / BoxHeight : 0;
}

void TWindowGraph::CalcScale() {
    // Comes before the division so that YPerPixel matches the new lower limit. Equalising comes
    // last, because it compares both finished scales.
    if (Pole->SubKind == 2) YMin = 0;
    XPerPixel = BoxWidth >= 1 ? (XMax - XMin) / BoxWidth : 0;
    YPerPixel = BoxHeight >= 1 ? (YMax - YMin) / BoxHeight : 0;
    if (EqualScales) MakeScalesEqual();
}

// Gives both axes the larger number of units per pixel and widens the other range about its
// middle, so nothing shown drops out. With BoxHeight 200, Y 0..40 (0.2 per pixel) and XPerPixel
// 0.5, half becomes 50 and Y runs from -30 to 70.
void TWindowGraph::MakeScalesEqual() {
    if (XPerPixel > YPerPixel) {
        YPerPixel = XPerPixel;
        const double mid = (YMin + YMax) / 2, half = BoxHeight * YPerPixel / 2;
        YMin = mid - half;
        YMax = mid + half;
    } else {
        XPerPixel = YPerPixel;
        const double mid = (XMin + XMax) / 2, half = BoxWidth * XPerPixel / 2;
        XMin = mid - half;
        XMax = mid + half;
    }
}

void TWindowGraph::SetToolCursor(int mode) {
    Cursor = TimeGraphToolCursor(mode);
}

// X is in shifted time. The caller sizes Values beforehand, one entry per curve; curves beyond its
// size are ignored, and an entry keeps the caller's value where X lies outside the curve.
void TWindowGraph::GetCurveValuesAt(double X, MasReal& Values) const {
    const TTimeGrain& grain = Pole->TimeGrain;
    for (size_t i = 0; i < Curves.size() && i < Values.size(); ++i) {
        const TGraph& c = *Curves[i];
        const auto n = static_cast<size_t>(std::max(c.SampleCount(), 0));
        const double* t = c.Times.data();
        const double shift = c.TimeShift;
        // The samples around X: j and j + 1 with t(j) <= X < t(j + 1); the sample X is at, where
        // it lies at one (SampleAtTime), the last one included.
        ptrdiff_t j = -1, at = -1;
        if (c.TimesAscending()) {
            // Bisection is valid only for ascending times. The shift is added to each time, as in
            // the loop below, so both comparisons round alike.
            const auto next = static_cast<size_t>(
                std::partition_point(t, t + n, [&](double x) { return x + shift < X; }) - t);
            at = SampleAtTime(t, n, next, shift, X, kNoGridStep, grain);
            // The first sample after X (a sample at X begins the pair).
            size_t after = next;
            while (after < n && t[after] + shift <= X) ++after;
            // Equal times are stepped over: times 0, 1, 1, 2 with X = 1 give next = 1 and after =
            // 3, so j = 2. Before the first sample and from the last one on there is no pair, and
            // only `at` can supply a value.
            if (after >= 1 && after < n) j = static_cast<ptrdiff_t>(after) - 1;
        } else {
            // Unordered times are searched one by one, and the first pair around X wins. Written
            // as k + 1 < n because n - 1 would wrap round for an empty curve.
            for (size_t k = 0; k + 1 < n; ++k)
                if (t[k] + shift <= X && X < t[k + 1] + shift) {
                    j = static_cast<ptrdiff_t>(k);
                    at = SampleAtTime(t + k, 2, 1, shift, X, kNoGridStep, grain);
                    // The search saw just the two samples from k on, so its index is made one of
                    // the whole curve.
                    if (at >= 0) at += j;
                    break;
                }
        }
        double v = 0;
        if (at >= 0) {
            v = c.Values[static_cast<size_t>(at)];  // a sample shows itself
        } else if (j >= 0) {
            const auto k = static_cast<size_t>(j);
            const double a = c.Values[k], b = c.Values[k + 1];
            // Between two samples: a discrete curve the smaller of the two, an analog one the
            // line between them; no number beside a gap.
            v = std::isnan(a) || std::isnan(b) ? NAN
                : c.Kind != 0                  ? std::min(a, b)
                              : InterpolateY(t[k] + shift, a, t[k + 1] + shift, b, X);
        } else {
            continue;  // outside the samples: the entry stays
        }
        // The scale is applied once, here, to the stored value. A gap is written as NaN, which
        // sets it apart from an entry left untouched.
        Values[i] = v * c.GetScale();
    }
}

TColor TWindowGraph::TextBackground() const {
    return target_ == PaintTarget::Printer ? clWhite : Pole->Config.BackgroundColor;
}

// Unlike TargetColor, also swaps a colour equal to the background for the contrast colour on
// screen and in a metafile, where it would vanish. On the printer white turns black, as does every
// colour when ColorPrint is off.
TColor TWindowGraph::ShownColour(TColor c, PaintTarget target) const {
    const TConfigGraph& cfg = Pole->Config;
    if (target == PaintTarget::Printer)
        return (cfg.ColorPrint && ResolveColor(c) != clWhite) ? c : clBlack;
    return c == cfg.BackgroundColor ? cfg.ContrastColor : c;
}

// Works on a copy, so the curve's own pen keeps its colour and width whatever the target.
TDrawPen TWindowGraph::CurvePen(const TGraph& curve) const {
    TDrawPen pen = curve.Pen;
    pen.Colour = ShownColour(curve.Pen.Colour, target_);
    pen.Width = target_ == PaintTarget::Printer ? Pole->PrinterLineWidth() : OutputPenWidth;
    return pen;
}

TColor TWindowGraph::TargetColor(TColor c, PaintTarget target) const {
    if (target != PaintTarget::Printer) return c;
    return (Pole->Config.ColorPrint && ResolveColor(c) != clWhite) ? c : clBlack;
}

// --- Painting --------------------------------------------------------------------------------

void TWindowGraph::PaintScreen(Canvas& canvas) {
    if (Curves.empty()) return;
    PaintContent(canvas, PaintTarget::Screen);
}

void TWindowGraph::PaintPrinter(Canvas& canvas) {
    if (Curves.empty()) return;
    PaintContent(canvas, PaintTarget::Printer);
}

void TWindowGraph::DrawToMetafile(Canvas& canvas) {
    if (Curves.empty()) return;
    PaintContent(canvas, PaintTarget::Metafile);
}

// Needs at least one curve, since it looks at Curves[0]; the three callers return early without
// one. The axes are drawn before the clip is set because it would cut off what lies outside the
// box.
void TWindowGraph::PaintContent(Canvas& canvas, PaintTarget target) {
    const TConfigGraph& cfg = Pole->Config;
    const TRect box{BoxLeft, BoxTop, BoxLeft + BoxWidth, BoxTop + BoxHeight};
    if (target == PaintTarget::Printer) {
        AxisX.Draw(canvas);
        AxisY.Draw(canvas);
    }
    canvas.SetClip(box);
    if (target == PaintTarget::Screen) {
        canvas.brush = Brush{cfg.BackgroundColor, BrushStyle::Solid};
        canvas.FillRect(box);
    }
    Grid.Draw(canvas, Grid.GridLeft, Grid.GridTop);

    // Lane separators of a discrete window, or the value-zero line.
    canvas.pen = Pen{TargetColor(cfg.AxesColor, target), 1, PenStyle::Solid, PenMode::Copy};
    if (DiscreteOnly == 1) {
        // The + 1 leaves one lane more than there are curves. A height of 100 with 2 curves gives
        // a lane of 33: lines at 33 and 66 below the top, or at 67 and 34 in a metafile, which
        // counts from the bottom.
        const int lane = Round(static_cast<double>(BoxHeight) / (CurveCount + 1));
        for (int k = 1; k <= CurveCount; ++k) {
            const int y =
                target == PaintTarget::Metafile ? BoxTop + BoxHeight - k * lane : BoxTop + k * lane;
            canvas.DrawLine({BoxLeft, y}, {BoxLeft + BoxWidth, y});
        }
    } else if (YMin < 0 && 0 < YMax && YPerPixel > 0) {
        // Pixels grow downwards from YMax at the top: YMax = 20 at 0.1 per pixel puts zero 200
        // pixels below it.
        const int y = BoxTop + Round(YMax / YPerPixel);
        canvas.DrawLine({BoxLeft, y}, {BoxLeft + BoxWidth, y});
    }
    // The time-zero line (not on a spectrum, whose X is the harmonic order).
    const bool spectrum = dynamic_cast<const TGraphGar*>(Curves[0].get()) != nullptr;
    if (!spectrum && XMin < 0 && 0 < XMax && XPerPixel > 0) {
        const int x = BoxLeft + Round(std::fabs(XMin) / XPerPixel);
        canvas.DrawLine({x, BoxTop}, {x, BoxTop + BoxHeight});
    }

    // Must precede the drawing of the curves: CurvePen and TextBackground choose by target_.
    target_ = target;
    // Shifts the curves by the distance of the box from PointsOrigin: an origin of 50 and BoxLeft
    // 80 move them 30 pixels to the right.
    const TDrawTransform curves =
        MakeDrawTransform(BoxLeft - PointsOriginX, BoxTop - PointsOriginY, 1, 1);
    for (auto& c : Curves) c->Draw(canvas, curves);

    // Titles.
    if (target == PaintTarget::Screen) {
        TitleX.Draw(canvas, IdentityTransform());
        TitleY.Draw(canvas, MakeDrawTransform(BoxLeft, BoxTop, 1, 1));
    } else {
        for (TRectText* t : {&TitleX, &TitleY}) {
            // The same title objects serve the screen, so all that is altered for this output is
            // saved here and put back after drawing.
            const TDrawPen pen = t->Pen;
            const TDrawBrush brush = t->Brush;
            const TDrawFont font = t->Font;
            const uint8_t placement = t->Placement;
            const TDrawPoints pos = t->Points;
            if (target == PaintTarget::Printer) {
                t->Pen.Colour = clBlack;
                t->Brush = MakeDrawBrush(clWhite, BrushStyle::Solid);
                t->Font.Colour = clBlack;
            }
            // The font goes to the canvas first because the extent depends on it. TitleX is set
            // back from the lower right corner by that extent: in a metafile with the right edge
            // at 400 and a text 60 wide, it starts at 337.
            ApplyFont(canvas, t->Font);
            const TSize ts = canvas.TextExtent(t->Text);
            t->Placement = 0;
            const int inset = target == PaintTarget::Metafile ? 3 : 0;
            if (t == &TitleX)
                t->SetPosition(MakeDrawPoint(BoxLeft + BoxWidth - ts.cx - inset,
                                             BoxTop + BoxHeight - ts.cy - inset));
            else
                t->SetPosition(MakeDrawPoint(BoxLeft, BoxTop));
            t->Draw(canvas, IdentityTransform());
            t->Pen = pen;
            t->Brush = brush;
            t->Font = font;
            t->Placement = placement;
            t->Points = pos;
        }
    }

    if (XPerPixel > 0) DrawMarkers(canvas, target);
    canvas.SetClip(std::nullopt);
}

void TWindowGraph::DrawMarkers(Canvas& canvas, PaintTarget target) {
    const TConfigGraph& cfg = Pole->Config;
    const int top = BoxTop, bottom = BoxTop + BoxHeight;
    // Times outside the range give columns outside the box, which the clip set by PaintContent
    // cuts off.
    auto column = [&](double t) { return BoxLeft + Round((t - XMin) / XPerPixel); };
    auto label = [&](const std::string& text, int x, bool left, TColor colour) {
        // Only the window with index 0 writes names, while the lines appear in every window.
        if (Index != 0 || text.empty()) return;
        canvas.font.color = colour;
        canvas.brush.style = BrushStyle::Clear;
        const int w = canvas.TextWidth(text);
        canvas.TextOut(left ? x - 2 - w : x + 2, top + 1, text);
    };
    auto line = [&](double t, TColor colour, PenStyle style) {
        canvas.pen = Pen{colour, 1, style, PenMode::Copy};
        canvas.brush.style = BrushStyle::Clear;
        const int x = column(t);
        canvas.DrawLine({x, top}, {x, bottom});
        return x;
    };
    // Set once for all labels; label() changes only the colour.
    ApplyFont(canvas, TitleY.Font);

    auto userMarkers = [&] {
        for (size_t i = 0; i < Pole->Markers.size(); ++i) {
            const TDataMarker& m = *Pole->Markers[i];
            if (!m.Visible) continue;
            const TColor c = TargetColor(
                static_cast<int>(i) == Pole->ActiveMarker ? clRed : cfg.ContrastColor, target);
            const int x = line(m.Time, c, PenStyle::Solid);
            label(m.Name, x, m.LabelLeft != 0, c);
        }
    };
    auto fixedMarkers = [&] {
        for (const auto& pm : Pole->FixedMarkers) {
            const TDataMarker& m = *pm;
            if (!m.Visible) continue;
            if (target != PaintTarget::Metafile && m.Time == 0 && m.Kind == 0) continue;
            const TColor base = m.Kind == 0 ? clRed : m.Kind == 5 ? cfg.ContrastColor : m.Colour;
            const TColor c = TargetColor(base, target);
            const int x = line(m.Time, c, PenStyle::Solid);
            if (m.Kind == 0)
                label("T" + std::to_string(m.Number), x, true, c);
            else
                label(m.Name, x, m.LabelLeft != 0, c);
        }
    };
    // Where two lines share a column the later one covers the other: user markers win on the
    // printer, fixed ones elsewhere.
    if (target == PaintTarget::Printer) {
        fixedMarkers();
        userMarkers();
    } else {
        userMarkers();
        fixedMarkers();
    }

    const TColor dimensionBackground =
        target == PaintTarget::Printer ? clWhite : cfg.BackgroundColor;
    for (const auto& pm : Pole->Markers2) {
        const TDataMarker2& m = *pm;
        const TColor c =
            TargetColor(m.Colour == cfg.BackgroundColor ? cfg.ContrastColor : m.Colour, target);
        // The line is drawn while the arguments are evaluated, before label() sets its colours and
        // writes beside the returned column.
        if (m.Visible1) label(m.Name1, line(m.Time1, c, PenStyle::Solid), m.LabelLeft1 != 0, c);
        if (m.Visible2) label(m.Name2, line(m.Time2, c, PenStyle::Solid), m.LabelLeft2 != 0, c);
        if (m.ShowBar && m.BarVisible && m.WindowIndex == Index && YPerPixel > 0) {
            const int y = top + Round((YMax - m.BarY) / YPerPixel);
            // DrawTimeDimension fills its arrowheads with the pen colour and writes in the current
            // font colour, so both are set before the call.
            canvas.pen = Pen{c, 1, PenStyle::Solid, PenMode::Copy};
            const int x1 = column(m.Time1), x2 = column(m.Time2);
            canvas.DrawLine({x1, y}, {x2, y});
            canvas.font.color = c;
            DrawTimeDimension(canvas, dimensionBackground, x1, m.Time1, m.Time2, y, x2);
        }
    }

    if (target != PaintTarget::Screen) return;
    auto period = [&](const TDataMarkerPeriod* p, const char* name) {
        if (!p || !p->Visible) return;
        const int x = line(p->Time, cfg.ContrastColor, PenStyle::Solid);
        // The dotted line stands one period earlier: Time 0.06 at 50 Hz puts it at 0.04. Without a
        // positive frequency there is no period to mark.
        if (p->Frequency > 0) line(p->Time - 1 / p->Frequency, cfg.ContrastColor, PenStyle::Dot);
        label(name, x, false, cfg.ContrastColor);
    };
    period(Pole->HarmonicPeriod.get(), "H");
    period(Pole->VectorPeriod.get(), "V");
}

std::string TimeDimensionText(double TA, double TB) {
    // Seconds become milliseconds without a sign, with one decimal below 10 ms: 0.0045 s gives 4.5
    // and 0.02 s gives 20.
    const double d = std::fabs(TA - TB);
    return FormatFixed(d * 1000, d < 0.01 ? 1 : 0) + " мс";
}

void DrawTimeDimension(Canvas& canvas, TColor background, int X1, double TA, double TB, int Y,
                       int X2) {
    if (X1 > X2) std::swap(X1, X2);
    // Two heads of 6 pixels need 12, so from 15 pixels on they fit inside, pointing outwards.
    // Below that d turns them outside, pointing inwards with tails: X1 = 100 and X2 = 110 put the
    // left head at 94..100 and its tail end at 91.
    const int d = X2 - X1 >= 15 ? 1 : -1;
    canvas.brush = Brush{canvas.pen.color, BrushStyle::Solid};
    canvas.Polygon({{X1, Y}, {X1 + 6 * d, Y - 2}, {X1 + 6 * d, Y + 2}});
    canvas.Polygon({{X2, Y}, {X2 - 6 * d, Y - 2}, {X2 - 6 * d, Y + 2}});
    if (d < 0) {
        canvas.DrawLine({X1, Y}, {X1 - 9, Y});
        canvas.DrawLine({X2, Y}, {X2 + 9, Y});
    }
    const std::string text = TimeDimensionText(TA, TB);
    canvas.brush = Brush{background, BrushStyle::Solid};
    const TSize ts = canvas.TextExtent(text);
    canvas.TextOut((X1 + X2) / 2 - ts.cx / 2, Y - 3 - ts.cy, text);
    canvas.brush.style = BrushStyle::Clear;
}

// --- Own graph file --------------------------------------------------------------------------

void TWindowGraph::Write(ByteWriter& w) const {
    // The order written here is the file layout that Read follows, each list preceded by its
    // count; a change to one needs the same change in the other.
    WriteFileString(w, TitleX.Text);
    WriteFileString(w, TitleY.Text);
    w.I32(static_cast<int32_t>(Legend.Lines.size()));
    for (const TTexts& line : Legend.Lines) {
        WriteFileString(w, line.Text);
        w.I32(line.Colour);
    }
    w.I32(static_cast<int32_t>(Curves.size()));
    for (const auto& c : Curves) c->Write(w);
}

namespace {
constexpr size_t kMinLegendLine = 4 + 4;                           // empty text, colour
constexpr size_t kMinCurveRecord = 4 + 4 + 4 + 1 + 4 + 8 + 8 + 4;  // no name, no points
}  // namespace

// The curve class follows from the display's SubKind alone, so that must be set before Read is
// called. Any other SubKind gives null, on which Read throws.
std::unique_ptr<TGraph> TWindowGraph::NewCurve() {
    switch (Pole->SubKind) {
        case 1:
            return std::make_unique<TGraph>(this);
        case 2:
            return std::make_unique<TGraphGar>(this);
        default:
            return nullptr;
    }
}

// Replaces the window's legend and curves. Curves are added as they are read, so after an
// exception the window holds those finished so far, and DiscreteOnly still has its earlier value.
void TWindowGraph::Read(ByteReader& r) {
    TitleX.Text = ReadFileString(r);
    TitleY.Text = ReadFileString(r);
    const int32_t m = r.Count(kMinLegendLine);
    Legend.Lines.clear();
    for (int32_t i = 0; i < m; ++i) {
        TTexts line;
        line.Text = ReadFileString(r);
        line.Colour = r.I32();
        Legend.Lines.push_back(std::move(line));
    }
    const int32_t c = r.Count(kMinCurveRecord);
    Curves.clear();
    CurveCount = 0;
    // Starts false for a window without curves, which therefore does not count as discrete.
    bool allDiscrete = c > 0;
    for (int32_t i = 0; i < c; ++i) {
        std::unique_ptr<TGraph> curve = NewCurve();
        if (!curve) throw ReadError("no curve class for this display");
        curve->Read(r);
        if (curve->Kind == 0) allDiscrete = false;
        AddCurve(std::move(curve));
        // Reports after each curve the part of the data passed, 0.3 with 300 bytes read and 700
        // left; a false answer abandons the reading.
        if (Pole && Pole->Progress &&
            !Pole->Progress(static_cast<double>(r.Position()) /
                            static_cast<double>(r.Position() + r.Remaining())))
            throw TReadCancelled{};
    }
    DiscreteOnly = allDiscrete ? 1 : 0;
}
