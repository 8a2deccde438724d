/*
 * Computes, draws and processes a curve whose two sample arrays are coordinates, with a third
 * array giving each point's time. FindVisiblePoints turns a time range into FirstVisible and
 * LastVisible, CalcOwnPoints converts that slice into Points, and Draw puts the polyline and then
 * the time marks on the canvas, so they run in that order. Points[i] belongs to array index
 * FirstVisible + i, and the mark code relies on this offset to find the time. The processing
 * methods treat both coordinates alike, over one set of times, so that a point's X, Y and time
 * stay together.
 */
#include "graphlib/hodograph/Godograph.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "graphlib/core/NumericUtils.h"
#include "graphlib/core/SystemValue.h"
#include "graphlib/core/TextUtils.h"
#include "graphlib/core/Wavelet.h"
#include "graphlib/drawing/DrawGeometry.h"
#include "graphlib/hodograph/WindowGodograph.h"
#include "graphlib/record/PoleGraph.h"

// With t = {0, 1, 2, 3} and the range 0.5..2.5, first becomes 0 and last becomes 3: the points
// just outside are kept so that the line reaches both ends of the range.
void FindVisibleIndices(const MasReal& t, int n, double TStart, double TEnd, int32_t& first,
                        int32_t& last) {
    n = std::min(n, static_cast<int>(t.size()));
    if (n <= 0) {
        // The pair -1, -2 marks an empty range: last - first + 1 gives 0, and a loop from first to
        // last does not run.
        first = -1;
        last = -2;
        return;
    }
    // These defaults serve a range that reaches beyond the data; the loops below replace them when
    // a sample interval contains the limit. A single sample never enters the loops, so it is
    // visible only strictly inside the range.
    first = (TStart < t[0] && t[0] < TEnd) ? 0 : -1;
    last = (TStart < t[n - 1] && t[n - 1] < TEnd) ? n - 1 : -2;
    for (int i = 0; i <= n - 2; ++i)
        if (t[i] <= TStart && TStart < t[i + 1]) {
            first = i;
            break;
        }
    // Searching from the end with the equality on the upper sample makes a TEnd that falls exactly
    // on t[i] stop at i, without taking in the next point.
    for (int i = n - 1; i >= 1; --i)
        if (t[i - 1] < TEnd && TEnd <= t[i]) {
            last = i;
            break;
        }
}

// --- TGodograph ------------------------------------------------------------------------------

TGodograph::TGodograph(TWindowGraph* window) : TGraph(window) {
    Scale = 1.0;
}

// Bounds every access that needs a time as well as coordinates, so PointTimes may be shorter than
// the samples without being read past its end.
int TGodograph::PointCount() const {
    return std::min(SampleCount(), static_cast<int>(PointTimes.size()));
}

void TGodograph::SetPoints(MasReal x, MasReal y, MasReal times) {
    PointTimes = std::move(times);
    SetSamples(std::move(x), std::move(y));
}

double TGodograph::GetFirstVisibleX() const {
    // The index is checked against the current count, since it may have been set for longer
    // arrays. The 0 returned here looks the same as a visible point at time 0.
    if (FirstVisible < 0 || FirstVisible >= PointCount()) return 0;
    return PointTimes[FirstVisible];
}

double TGodograph::GetLastVisibleX() const {
    if (LastVisible < 0 || LastVisible >= PointCount()) return 0;
    return PointTimes[LastVisible];
}

void TGodograph::FindVisiblePoints(double TStart, double TEnd) {
    FindVisibleIndices(PointTimes, PointCount(), TStart, TEnd, FirstVisible, LastVisible);
}

const TWindowGodograph* TGodograph::HodographWindow() const {
    return dynamic_cast<const TWindowGodograph*>(Window);
}

// Old points are dropped before any early return, so a curve with nothing visible leaves Points
// empty and Draw does nothing. NaN coordinates are passed through to keep the index offset intact.
bool TGodograph::CalcOwnPoints(int OriginX, int OriginY) {
    Points.clear();
    const TWindowGraph* w = Window;
    if (!w) return true;
    const int n = PointCount();
    const int f = FirstVisible, l = std::min(LastVisible, n - 1);
    if (f < 0 || f >= n || l < f) return true;
    Points.reserve(static_cast<size_t>(l - f + 1));
    for (int i = f; i <= l; ++i) {
        // A zero scale puts the points on the box's left edge and bottom line, as for the
        // curves over time.
        const double x =
            w->XPerPixel == 0 ? OriginX : (Times[i] - w->XMin) / w->XPerPixel + OriginX;
        // Screen Y grows downwards, so the value is subtracted from the bottom. With OriginY 10,
        // BoxHeight 100, YMin 0 and YPerPixel 0.5, a value of 20 lands at 10 + 100 - 40 = 70.
        const double y = w->YPerPixel == 0
                             ? OriginY + w->BoxHeight - 1
                             : OriginY + w->BoxHeight - (Values[i] - w->YMin) / w->YPerPixel;
        Points.push_back({x, y});
    }
    return true;
}

// --- Drawing ---------------------------------------------------------------------------------

int TGodograph::TimeMarkStep(int visible) const {
    if (!Window || !Window->Pole) return 0;
    const TConfigGraph& cfg = Window->Pole->Config;
    if (!cfg.ShowHodographTimePoints) return 0;
    int c = cfg.HodographTimePoints;
    if (visible < c) c = visible;
    // Two marks or fewer are just the ends, which Draw adds itself; leaving here also keeps the
    // divisor below at 2 or more. For 100 visible points and 5 marks the step is 100 / 4 = 25.
    if (c <= 2) return 0;
    return visible / (c - 1);
}

TGodograph::MarkStyle TGodograph::PrepareMarks(Canvas& canvas,
                                               const TDrawTransform& transform) const {
    MarkStyle s;
    const TWindowGodograph* hw = HodographWindow();
    const bool printer = hw && hw->CurrentTarget() == PaintTarget::Printer;
    s.fill = Window ? Window->CurvePen(*this).Colour : Pen.Colour;
    s.text = printer || !Window ? clBlack : Window->Pole->Config.ContrastColor;
    s.half = printer ? MmToPixelsX(0.5) : 3;
    s.dx = RoundToPixel(transform.OffsetX);
    s.dy = RoundToPixel(transform.OffsetY);
    // The font has to be set before PlaceLabel measures any text, so that the measured rectangle
    // matches the label DrawMark writes. The colour follows, so that the mark's own text colour is
    // the one in force.
    if (Window) ApplyFont(canvas, Window->TitleY.Font);
    canvas.font.color = s.text;
    return s;
}

// Point and offset are rounded separately, so the offset moves all points by the same whole number
// of pixels. The index is not checked here, and PlaceLabel and DrawMark test it and NaN first.
TPoint TGodograph::ScreenPoint(const MarkStyle& style, int i) const {
    const TDrawPoint& p = Points[static_cast<size_t>(i)];
    return {RoundToPixel(p.X) + style.dx, RoundToPixel(p.Y) + style.dy};
}

bool TGodograph::PlaceLabel(Canvas& canvas, const MarkStyle& style, int i,
                            std::vector<TRect>& placed) const {
    if (i < 0 || i >= static_cast<int>(Points.size())) return false;
    const TDrawPoint& at = Points[static_cast<size_t>(i)];
    const int k = FirstVisible + i;
    if (std::isnan(at.X) || std::isnan(at.Y) || k < 0 || k >= static_cast<int>(PointTimes.size()))
        return false;
    const TPoint p = ScreenPoint(style, i);
    // The format and the corner offset must stay the same as in DrawMark, or the overlap test
    // would work on a rectangle other than the one written.
    const TSize size = canvas.TextExtent(FormatFixed(PointTimes[k], 4));
    const TRect r{p.x + style.half, p.y + style.half, p.x + style.half + size.cx,
                  p.y + style.half + size.cy};
    // The comparisons are strict, so labels that merely touch do not collide: one ending at x = 50
    // and another starting at 50 are both kept. A rejected label is not recorded and blocks no
    // later one.
    for (const TRect& q : placed)
        if (r.left < q.right && q.left < r.right && r.top < q.bottom && q.top < r.bottom)
            return false;
    placed.push_back(r);
    return true;
}

void TGodograph::DrawMark(Canvas& canvas, const MarkStyle& style, int i, bool label) const {
    if (i < 0 || i >= static_cast<int>(Points.size())) return;
    const TDrawPoint& at = Points[static_cast<size_t>(i)];
    if (std::isnan(at.X) || std::isnan(at.Y)) return;  // a gap of the record has no mark
    const int k = FirstVisible + i;
    const TPoint p = ScreenPoint(style, i);
    // The pen position is saved and put back at the end because TGodographZ draws marks in the
    // middle of a line. Pen, brush and font colour are left changed, so a caller that goes on
    // drawing lines must set them again.
    const TPoint pen = canvas.PenPos();
    const int h = style.half;
    canvas.pen = ::Pen{style.fill, 1, PenStyle::Solid, PenMode::Copy};
    canvas.brush = ::Brush{style.fill, BrushStyle::Solid};
    canvas.Ellipse({p.x - h, p.y - h, p.x + h, p.y + h});
    if (label && k >= 0 && k < static_cast<int>(PointTimes.size())) {
        canvas.brush.style = BrushStyle::Clear;
        canvas.font.color = style.text;
        canvas.TextOut(p.x + h, p.y + h, FormatFixed(PointTimes[k], 4));
    }
    canvas.MoveTo(pen.x, pen.y);
}

void TGodograph::Draw(Canvas& canvas, const TDrawTransform& transform) {
    if (Points.empty() || FirstVisible < 0) return;
    // The polyline goes first so that the marks lie on top of it.
    TGraph::Draw(canvas, transform);
    const MarkStyle style = PrepareMarks(canvas, transform);
    const int last = static_cast<int>(Points.size()) - 1;
    std::vector<int> marks = {0, last};
    const int v = LastVisible - FirstVisible + 1;
    const int s = TimeMarkStep(v);
    if (s > 0) {
        const int c = std::min(Window->Pole->Config.HodographTimePoints, v);
        for (int j = 1; j <= c - 2; ++j) {
            // Counted from the first visible point, as Points is. With 100 visible points and 5
            // marks, j = 1..3 gives 25, 50 and 75, between the end marks 0 and 99.
            const long long at = static_cast<long long>(j) * s;
            if (at < last && FirstVisible + at < LastVisible) marks.push_back(static_cast<int>(at));
        }
    }
    // The labels are placed in the order of time, the marks drawn first, last, then between.
    std::vector<int> byTime = marks;
    std::sort(byTime.begin(), byTime.end());
    std::vector<TRect> placed;
    std::vector<int> labelled;
    for (int i : byTime)
        if (PlaceLabel(canvas, style, i, placed)) labelled.push_back(i);
    // The binary search works because labelled was filled in the sorted order of byTime.
    for (int i : marks)
        DrawMark(canvas, style, i, std::binary_search(labelled.begin(), labelled.end(), i));
}

// --- Processing ------------------------------------------------------------------------------

bool TGodograph::ApplySpline(int division) {
    const int n = PointCount();
    // The product is formed in double because it could overflow an int: 1,000,000 points times
    // 10,000 is 1e10.
    if (static_cast<double>(n) * division > kMaxProcessedSamples) return false;
    const MasReal t(PointTimes.begin(), PointTimes.begin() + n);
    const MasReal x(Times.begin(), Times.begin() + n);
    const MasReal y(Values.begin(), Values.begin() + n);
    MasReal tx, xs, ty, ys;
    // Both coordinates are interpolated over the same times, so tx serves for both and ty is not
    // used further. The curve is replaced only after the sizes agree; on false it keeps its old
    // points.
    CalcBSpline(division, t, x, tx, xs);
    CalcBSpline(division, t, y, ty, ys);
    if (tx.empty() || xs.size() != tx.size() || ys.size() != tx.size()) return false;
    SetPoints(std::move(xs), std::move(ys), std::move(tx));
    return true;
}

bool TGodograph::ApplyFilter(const TFilterGrid& grid, int order, int level) {
    const int n = PointCount();
    MasReal times, x, y;
    if (grid.resample) {
        const MasReal t(PointTimes.begin(), PointTimes.begin() + n);
        // X and Y are resampled on the same grid, which keeps them paired; the times from the
        // first call are the ones stored.
        ResampleSignal(t, MasReal(Times.begin(), Times.begin() + n), grid.start, grid.end,
                       grid.step, 0, 1, times, x);
        MasReal ty;
        ResampleSignal(t, MasReal(Values.begin(), Values.begin() + n), grid.start, grid.end,
                       grid.step, 0, 1, ty, y);
    } else {
        times.assign(PointTimes.begin(), PointTimes.begin() + n);
        x.assign(Times.begin(), Times.begin() + n);
        y.assign(Values.begin(), Values.begin() + n);
    }
    MasReal fx, fy;
    try {
        WaveletSmooth(order, level, x, fx);
        WaveletSmooth(order, level, y, fy);
    } catch (const std::exception&) {
        return false;  // a locus too short for the filter keeps its points
    }
    if (fx.size() != times.size() || fy.size() != times.size()) return false;
    SetPoints(std::move(fx), std::move(fy), std::move(times));
    return true;
}

// Shifts the locus so that the mean of each coordinate over all samples, not just the visible
// ones, becomes 0: X values 1, 2, 6 have mean 3 and become -2, -1, 3. PointTimes is untouched, so
// SampleCount is the bound here.
void TGodograph::SubtractMean() {
    const int n = SampleCount();
    if (n == 0) return;
    auto subtract = [n](auto& a) {
        double sum = 0;
        for (int i = 0; i < n; ++i) sum += a[i];
        const double mean = sum / n;
        MasReal& v = a.Edit();
        for (int i = 0; i < n; ++i) v[i] -= mean;
    };
    subtract(Times);
    subtract(Values);
    DataChanged();
}

// --- Own graph file --------------------------------------------------------------------------

void TGodograph::Write(ByteWriter& w) const {
    TGraph::Write(w);
    const int n = SampleCount();
    // Missing times are written as 0 because Read expects exactly one per sample: 5 samples with 3
    // times give two zeros at the end.
    for (int i = 0; i < n; ++i)
        w.F64(i < static_cast<int>(PointTimes.size()) ? PointTimes[i] : 0.0);
}

void TGodograph::Read(ByteReader& r) {
    TGraph::Read(r);
    const int n = SampleCount();
    // The count comes from the record just read, so its 8 bytes per time are asked for before an
    // array of that size is allocated.
    r.Need(static_cast<size_t>(n) * 8);
    MasReal times(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) times[i] = r.F64();
    PointTimes = std::move(times);
}
