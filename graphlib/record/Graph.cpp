#include "graphlib/record/Graph.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "graphlib/core/DataFileHeader.h"
#include "graphlib/core/KeptArrays.h"
#include "graphlib/core/TextUtils.h"
#include "graphlib/core/TwoDoubles.h"
#include "graphlib/record/PoleGraph.h"
#include "graphlib/record/WindowGraph.h"
#include "platform/ColorContrast.h"

// The samples are read from the file's bytes as they lie.
static_assert(std::endian::native == std::endian::little,
              "the own files are little-endian and read so on a little-endian host");

namespace {

/// What one block of the min/max pyramid's first level (kFirstBlock samples) of stored
/// (time, value) pairs holds, found while it is copied.
struct TPairBlock {
    bool Rising = false;  // every time above the one before it (the first above `before`)
    double Least = 0;     // [s] the least of those rises
    double Last = 0;      // [s] the block's last time
    TMinMax Extremes;     // of its values; Empty when its first value is no number (not taken)
};

/// Copies the kFirstBlock (time, value) pairs at `pairs` into times[0..) and values[0..) (each
/// aligned to 16 bytes), written past the caches as nothing reads them before the picture, and
/// takes on the way, from the registers, the rises of the times (the first from `before`) and
/// the extremes of the values. The extremes are gathered as the pyramid gathers a block's: each
/// of four lanes takes every fourth value, from the first value on, and the lanes are joined in
/// their order, so that they are those it would find, even between zeros of either sign.
#if defined(__SSE2__)
TPairBlock CopyPairBlock(const uint8_t* pairs, double before, double* times, double* values) {
    // A pair is loaded whole (the compiler would otherwise load each half of two pairs into
    // the halves of a register: twice the loads).
    const auto load = [pairs](size_t i) {
        __m128d pair = _mm_loadu_pd(reinterpret_cast<const double*>(pairs + 16 * i));
        asm("" : "+x"(pair));
        return pair;
    };
    const __m128d zero = _mm_setzero_pd();
    const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(INT64_MAX));
    const __m128d first = _mm_unpackhi_pd(load(0), load(0));
    __m128d lo01 = first, lo23 = first, hi01 = first, hi23 = first;
    __m128d abs01 = _mm_and_pd(first, magnitude), abs23 = abs01;
    __m128d least01 = _mm_set1_pd(std::numeric_limits<double>::infinity()), least23 = least01;
    __m128d up01 = _mm_cmpeq_pd(zero, zero), up23 = up01;
    __m128d last = _mm_set1_pd(before);
    for (size_t i = 0; i < TMinMaxPyramid::kFirstBlock; i += 4) {
        const __m128d a = load(i), b = load(i + 1), c = load(i + 2), d = load(i + 3);
        const __m128d t01 = _mm_unpacklo_pd(a, b), v01 = _mm_unpackhi_pd(a, b);
        const __m128d t23 = _mm_unpacklo_pd(c, d), v23 = _mm_unpackhi_pd(c, d);
        _mm_stream_pd(times + i, t01);
        _mm_stream_pd(values + i, v01);
        _mm_stream_pd(times + i + 2, t23);
        _mm_stream_pd(values + i + 2, v23);
        // The rises (t[i] - t[i - 1], t[i + 1] - t[i]) and (t[i + 2] - t[i + 1], ...).
        const __m128d r01 = _mm_sub_pd(t01, _mm_shuffle_pd(last, t01, 1));
        const __m128d r23 = _mm_sub_pd(t23, _mm_shuffle_pd(t01, t23, 1));
        last = t23;
        least01 = _mm_min_pd(r01, least01);
        least23 = _mm_min_pd(r23, least23);
        up01 = _mm_and_pd(up01, _mm_cmpgt_pd(r01, zero));
        up23 = _mm_and_pd(up23, _mm_cmpgt_pd(r23, zero));
        lo01 = _mm_min_pd(v01, lo01);
        lo23 = _mm_min_pd(v23, lo23);
        hi01 = _mm_max_pd(v01, hi01);
        hi23 = _mm_max_pd(v23, hi23);
        abs01 = _mm_min_pd(_mm_and_pd(v01, magnitude), abs01);
        abs23 = _mm_min_pd(_mm_and_pd(v23, magnitude), abs23);
    }
    // Lanes joined in order, each step a < acc ? a : acc (or >) as the pyramid's.
    const auto lower = [](__m128d l01, __m128d l23) {
        __m128d r = _mm_min_sd(_mm_unpackhi_pd(l01, l01), l01);
        r = _mm_min_sd(l23, r);
        return _mm_cvtsd_f64(_mm_min_sd(_mm_unpackhi_pd(l23, l23), r));
    };
    const auto upper = [](__m128d h01, __m128d h23) {
        __m128d r = _mm_max_sd(_mm_unpackhi_pd(h01, h01), h01);
        r = _mm_max_sd(h23, r);
        return _mm_cvtsd_f64(_mm_max_sd(_mm_unpackhi_pd(h23, h23), r));
    };
    TPairBlock block;
    block.Rising = _mm_movemask_pd(_mm_and_pd(up01, up23)) == 3;
    block.Least = lower(least01, least23);
    block.Last = _mm_cvtsd_f64(_mm_unpackhi_pd(last, last));
    if (!std::isnan(_mm_cvtsd_f64(first)))
        block.Extremes = {lower(lo01, lo23), upper(hi01, hi23), lower(abs01, abs23), false};
    return block;
}
#endif

/// Copies n stored (time, value) pairs at `pairs` into times[0..n) and values[0..n), one at a
/// time.
void CopyPairs(const uint8_t* pairs, size_t n, double* times, double* values) {
    for (size_t i = 0; i < n; ++i) {
        std::memcpy(times + i, pairs + 16 * i, sizeof(double));
        std::memcpy(values + i, pairs + 16 * i + 8, sizeof(double));
    }
}

}  // namespace

TGraph::TGraph(TWindowGraph* window) : Window(window) {}

TGraph::~TGraph() {
    // The next display's curves write their points into this room again.
    TKeptArrays<TDrawPoint>::Give(std::move(Points));
    TKeptArrays<TPoint>::Give(std::move(pixels_));
}

int TGraph::SampleCount() const {
    const size_t n =
        std::min({static_cast<size_t>(std::max(Count, 0)), Times.size(), Values.size()});
    return static_cast<int>(n);
}

double TGraph::GetFirstVisibleX() const {
    if (FirstVisible < 0 || FirstVisible >= SampleCount()) return 0;
    return Times[FirstVisible] + TimeShift;
}

double TGraph::GetLastVisibleX() const {
    if (LastVisible < 0 || LastVisible >= SampleCount()) return 0;
    return Times[LastVisible] + TimeShift;
}

void TGraph::SetSamples(TSharedReal times, TCurveValues values) {
    Times = std::move(times);
    Values = std::move(values);
    Count = static_cast<int32_t>(Times.size());
}

void TGraph::SwapAlternate() {
    Times.swap(AltTimes);
    Values.swap(AltValues);
    Count = static_cast<int32_t>(Times.size());
}

void TGraph::DataChanged() {
    Times.Changed();
    Values.Changed();
}

double TGraph::MinTimeStep() const {
    return Times.TimeOrder().MinStep;
}

TMinMax TGraph::ValueRange(int first, int last) const {
    const int n = SampleCount();
    first = std::max(first, 0);
    last = std::min(last, n - 1);
    if (first > last) return {};
    return Values.Range(static_cast<size_t>(first), static_cast<size_t>(last));
}

bool TGraph::TimesAscending() const {
    return Times.TimeOrder().Ascending;
}

void TGraph::FindVisibleRange(double TStart, double TEnd) {
    const int n = SampleCount();
    const double s = TimeShift;
    auto t = [&](int i) { return Times[i] + s; };
    if (n == 0) {
        FirstVisible = -1;
        LastVisible = -2;
        return;
    }
    FirstVisible = (TStart < t(0) && t(0) < TEnd) ? 0 : -1;
    LastVisible = (TStart < t(n - 1) && t(n - 1) < TEnd) ? n - 1 : -2;
    if (TimesAscending()) {
        // The first i with t(i) <= TStart < t(i + 1): one before the first time above TStart.
        const auto lo = Times.begin(), hi = Times.begin() + n;
        const int j = static_cast<int>(
            std::upper_bound(lo, hi, TStart, [&](double v, double x) { return v < x + s; }) - lo);
        if (j >= 1 && j <= n - 1) FirstVisible = j - 1;
        // The last i with t(i - 1) < TEnd <= t(i): the first time at or above TEnd.
        const int k = static_cast<int>(
            std::lower_bound(lo, hi, TEnd, [&](double x, double v) { return x + s < v; }) - lo);
        if (k >= 1 && k <= n - 1) LastVisible = k;
        return;
    }
    for (int i = 0; i <= n - 2; ++i)
        if (t(i) <= TStart && TStart < t(i + 1)) {
            FirstVisible = i;
            break;
        }
    for (int i = n - 1; i >= 1; --i)
        if (t(i - 1) < TEnd && TEnd <= t(i)) {
            LastVisible = i;
            break;
        }
}

namespace {

/// Makes pts, whose first point is the pixel of a stretch that makes no line, a short mark of
/// the pen's width there: a flat-capped stroke over three columns centred on it (as many as
/// the pen is wide, when wider), so that a thin pen's dot is seen. A mark that would stand on
/// the edge of `box` (the last sample of a record lies on its right edge, the lowest value on
/// its bottom) is moved inside.
void MakeDot(std::vector<TPoint>& pts, int penWidth, const TRect* box) {
    const int w = std::max(penWidth, 1), length = std::max(w, 3);
    TPoint p = pts[0];
    if (box && box->right - box->left >= length && box->bottom - box->top >= w) {
        p.x = std::clamp(p.x, box->left + length / 2, box->right - 1 - (length - 1) / 2);
        p.y = std::clamp(p.y, box->top + w / 2, box->bottom - 1 - (w - 1) / 2);
    }
    pts.assign({{p.x - length / 2, p.y}, {p.x - length / 2 + length, p.y}});
}

}  // namespace

void TGraph::Draw(Canvas& canvas, const TDrawTransform& transform) {
    if (Points.empty()) return;
    const TDrawPen pen = Window ? Window->CurvePen(*this) : Pen;
    canvas.pen = ::Pen{pen.Colour, pen.Width, pen.Style, PenMode::Copy};
    const int dx = RoundToPixel(transform.OffsetX), dy = RoundToPixel(transform.OffsetY);
    // A point that is no number is a gap of the record: the line breaks there. A stretch
    // between gaps that stays on one pixel (a sample alone, or a few that round to the same
    // pixel) makes no line: it is drawn as a short mark, so that no value read is hidden.
    const TRect box =
        Window ? TRect{Window->BoxLeft, Window->BoxTop, Window->BoxLeft + Window->BoxWidth,
                       Window->BoxTop + Window->BoxHeight}
               : TRect{};
    std::vector<TPoint>& pts = pixels_;
    pts.clear();
    TKeptArrays<TPoint>::Reserve(pts, Kind == 0 ? Points.size() : Points.size() * 2);
    bool gaps = false;
    auto flush = [&] {
        // A point repeated at once adds nothing to the line (the envelope of a long record
        // repeats many: a discrete lane that keeps its level); a line of fewer than three
        // points is drawn as it is.
        const auto end = std::unique(pts.begin(), pts.end());
        if (end - pts.begin() == 1 && gaps)
            MakeDot(pts, pen.Width, Window ? &box : nullptr);
        else if (end - pts.begin() >= 3)
            pts.erase(end, pts.end());
        if (!pts.empty()) canvas.Polyline(pts);
        pts.clear();
    };
    for (const TDrawPoint& p : Points) {
        if (std::isnan(p.X) || std::isnan(p.Y)) {
            gaps = true;
            flush();
            continue;
        }
        const TPoint next{RoundToPixel(p.X) + dx, RoundToPixel(p.Y) + dy};
        // Steps: along the current level to the new column, then up or down to the new level.
        if (Kind != 0 && !pts.empty() && next.y != pts.back().y)
            pts.push_back({next.x, pts.back().y});
        pts.push_back(next);
    }
    flush();
}

void TGraph::Write(ByteWriter& w) const {
    const int n = SampleCount();
    WriteFileString(w, Name);
    w.I32(Pen.Colour);
    w.I32(Pen.Width);
    w.U8(static_cast<uint8_t>(Pen.Style));
    w.I32(Kind);
    w.F64(Scale);
    w.F64(TimeShift);
    w.I32(n);
    // The (time, value) pairs go out in blocks: a long curve streams at the speed of memory.
    constexpr int kPairs = 512;
    double block[2 * kPairs], values[kPairs];
    const double* t = Times.data();
    for (int i = 0; i < n; i += kPairs) {
        const int m = std::min(kPairs, n - i);
        Values.Read(static_cast<size_t>(i), static_cast<size_t>(m), values);
        for (int k = 0; k < m; ++k) {
            block[2 * k] = t[i + k];
            block[2 * k + 1] = values[k];
        }
        w.Raw(block, sizeof(double) * 2 * static_cast<size_t>(m));
    }
}

void TGraph::Read(ByteReader& r) {
    Name = ReadFileString(r);
    Pen.Colour = r.I32();
    Pen.Width = std::clamp(r.I32(), 1, 50);
    const uint8_t style = r.U8();
    Pen.Style = style <= static_cast<uint8_t>(PenStyle::InsideFrame) ? static_cast<PenStyle>(style)
                                                                     : PenStyle::Solid;
    Kind = r.I32();
    Scale = r.F64();
    TimeShift = r.F64();
    const size_t n = static_cast<size_t>(r.Count(16));
    // The (time, value) pairs are copied where they lie into arrays made at their full length
    // with nothing written into them, a block of the pyramid's first level at a time: each
    // array's lines written once, past the caches, as a copy of this size is, and the order of
    // the times and the extremes of the values, which the display needs before its first
    // picture, taken from the registers on the way. A block whose times do not all rise, or
    // whose first value is a gap, and a last block that is not whole, are taken again from a
    // copy in the cache by the general rules.
    const uint8_t* const stored = r.Take(16 * n);
    MasReal times = FreshUnwritten(n), values = FreshUnwritten(n);
    TTimeOrderScan order;
    TMinMaxPyramid pyramid;
    pyramid.Begin(n);
    constexpr size_t kFirst = TMinMaxPyramid::kFirstBlock;
    double* const t = times.data();
    double* const v = values.data();
    size_t s = 0;
#if defined(__SSE2__)
    if (AlignedForTwo(t) && AlignedForTwo(v)) {
        double before = -std::numeric_limits<double>::infinity();  // the first rise is +inf
        alignas(16) double again[2][kFirst];
        for (; s + kFirst <= n; s += kFirst) {
            const uint8_t* pairs = stored + 16 * s;
            const TPairBlock block = CopyPairBlock(pairs, before, t + s, v + s);
            before = block.Last;
            if (!block.Rising || block.Extremes.Empty) CopyPairs(pairs, kFirst, again[0], again[1]);
            if (block.Rising)
                order.AddRising(block.Least, block.Last);
            else
                order.Add(again[0], kFirst);
            if (block.Extremes.Empty)
                pyramid.Add(again[1], s, kFirst);
            else
                pyramid.SetFirstBlock(s / kFirst, block.Extremes);
        }
        _mm_sfence();
    }
#endif
    for (; s < n; s += kFirst) {
        const size_t k = std::min(kFirst, n - s);
        CopyPairs(stored + 16 * s, k, t + s, v + s);
        order.Add(t + s, k);
        pyramid.Add(v + s, s, k);
    }
    pyramid.End();
    AltTimes.clear();
    AltValues.clear();
    EffectiveView = false;
    EffectiveFrequency = 0;
    SetSamples(TSharedReal(std::move(times), order.Result()),
               TSharedReal(std::move(values), std::move(pyramid)));
}

void TGraphGar::Read(ByteReader& r) {
    TGraph::Read(r);
    Fundamental = SampleCount() > 3 ? Values[2] : 0;
}

void TGraphGar::Draw(Canvas& canvas, const TDrawTransform& transform) {
    if (Count <= 3 || Fundamental == 0 || Points.empty() || FirstVisible < 0) return;
    const int dx = RoundToPixel(transform.OffsetX), dy = RoundToPixel(transform.OffsetY);
    const int bottom = (Window ? Window->PointsBottom() : 0) + dy;
    const int top = (Window ? Window->PointsOriginY : 0) + dy;
    const TColor background = Window ? Window->TextBackground() : clBlack;
    const TColor colour = Window ? Window->CurvePen(*this).Colour : Pen.Colour;
    canvas.pen = ::Pen{colour, 1, PenStyle::Solid, PenMode::Copy};
    canvas.font.color = LegibleOn(colour, background, kTextContrast);  // the bars keep their own
    const int n = SampleCount();
    for (size_t i = 0; i < Points.size(); ++i) {
        const int k = static_cast<int>(i) + FirstVisible;
        if (k >= n || !(Values[k] > 0)) continue;
        const int x = RoundToPixel(Points[i].X) + dx, y = RoundToPixel(Points[i].Y) + dy;
        canvas.brush = ::Brush{colour, BrushStyle::Solid};
        canvas.Rectangle({x - 18, y, x + 18, bottom});
        canvas.brush = ::Brush{background, BrushStyle::Solid};
        const std::string value = FormatFixed(Values[k], 2);
        const std::string share = FormatFixed(Values[k] / Fundamental * 100, 2) + "%";
        const TSize vs = canvas.TextExtent(value);
        const TSize ss = canvas.TextExtent(share);
        // Above the bar; a bar too tall for both texts above it (the fundamental's) has them
        // at the top of the box, over the bar's top, so that none is cut off.
        const int valueTop = std::max(y - 4 - vs.cy, top + ss.cy);
        canvas.TextOut(x - vs.cx / 2, valueTop, value);
        canvas.TextOut(x - ss.cx / 2, valueTop - ss.cy, share);
    }
}
