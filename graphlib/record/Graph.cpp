#include "graphlib/record/Graph.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <iterator>

#include "graphlib/core/DataFileHeader.h"
#include "graphlib/core/TextUtils.h"
#include "graphlib/record/PoleGraph.h"
#include "graphlib/record/WindowGraph.h"
#include "platform/ColorContrast.h"

// The samples are read from the file's bytes as they lie.
static_assert(std::endian::native == std::endian::little,
              "the own files are little-endian and read so on a little-endian host");

namespace {

/// Walks one half of stored (time, value) pairs, 16 bytes apart: the times, or from the 8th
/// byte on the values. Reading gives the double stored there.
class TStoredHalf {
public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = double;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = double;

    TStoredHalf() = default;
    explicit TStoredHalf(const uint8_t* at) : at_(at) {}
    double operator*() const { return (*this)[0]; }
    double operator[](difference_type k) const {
        double v;
        std::memcpy(&v, at_ + 16 * k, sizeof v);
        return v;
    }
    TStoredHalf& operator++() { return *this += 1; }
    TStoredHalf operator++(int) {
        const TStoredHalf was = *this;
        *this += 1;
        return was;
    }
    TStoredHalf& operator--() { return *this -= 1; }
    TStoredHalf operator--(int) {
        const TStoredHalf was = *this;
        *this -= 1;
        return was;
    }
    TStoredHalf& operator+=(difference_type k) { return at_ += 16 * k, *this; }
    TStoredHalf& operator-=(difference_type k) { return at_ -= 16 * k, *this; }
    friend TStoredHalf operator+(TStoredHalf a, difference_type k) { return a += k; }
    friend TStoredHalf operator+(difference_type k, TStoredHalf a) { return a += k; }
    friend TStoredHalf operator-(TStoredHalf a, difference_type k) { return a -= k; }
    friend difference_type operator-(const TStoredHalf& a, const TStoredHalf& b) {
        return (a.at_ - b.at_) / 16;
    }
    friend bool operator==(const TStoredHalf& a, const TStoredHalf& b) { return a.at_ == b.at_; }
    friend auto operator<=>(const TStoredHalf& a, const TStoredHalf& b) { return a.at_ <=> b.at_; }

private:
    const uint8_t* at_ = nullptr;
};

}  // namespace

TGraph::TGraph(TWindowGraph* window) : Window(window) {}

TGraph::~TGraph() = default;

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
    pts.reserve(Kind == 0 ? Points.size() : Points.size() * 2);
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
    // The (time, value) pairs are taken a block at a time where they lie: each half of the block
    // copied straight into its array (each allocated once at its full length and written only
    // with samples), and, while the block is in the cache, the order of its times and the
    // extremes of its values taken for the display, which needs both before its first picture.
    // The pairs of a block further on, and the lines of the arrays they go to, are asked for
    // meanwhile, so that memory is busy while the block is worked on.
    const uint8_t* const stored = r.Take(16 * n);
    MasReal times, values;
    ReserveFresh(times, n);
    ReserveFresh(values, n);
    TTimeOrderScan order;
    TMinMaxPyramid pyramid;
    pyramid.Begin(n);
    constexpr size_t kFirst = TMinMaxPyramid::kFirstBlock;
    constexpr size_t kBlock = 4 * kFirst;  // samples a block
    constexpr size_t kAhead = 8 * kFirst;  // samples from a block's end to those asked for
    // Samples first..first + count - 1 (all below n) asked for: their pairs to read, the room
    // of the arrays (reserved for n) to write.
    const auto ask = [&](size_t first, size_t count) {
        const uint8_t* pairs = stored + 16 * first;
        for (size_t b = 0; b < 16 * count; b += 64) __builtin_prefetch(pairs + b, 0, 3);
        const double* t = times.data() + first;
        const double* v = values.data() + first;
        for (size_t i = 0; i < count; i += 8) {
            __builtin_prefetch(t + i, 1, 3);
            __builtin_prefetch(v + i, 1, 3);
        }
    };
    for (size_t s = 0; s < n; s += kBlock) {
        const size_t m = std::min(kBlock, n - s);
        const uint8_t* pairs = stored + 16 * s;
        times.insert(times.end(), TStoredHalf(pairs), TStoredHalf(pairs + 16 * m));
        order.Add(times.data() + s, m);
        values.insert(values.end(), TStoredHalf(pairs + 8), TStoredHalf(pairs + 8 + 16 * m));
        for (size_t q = 0; q < m; q += kFirst) {
            const size_t k = std::min(kFirst, m - q);
            if (const size_t ahead = s + m + kAhead + q; ahead < n)
                ask(ahead, std::min(k, n - ahead));
            pyramid.Add(values.data() + s + q, s + q, k);
        }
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
