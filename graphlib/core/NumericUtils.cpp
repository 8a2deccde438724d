#include "graphlib/core/NumericUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "graphlib/core/TwoDoubles.h"

namespace {

using Ext = long double;  // intermediate results; stored results are Doubles

constexpr Ext kPi = 3.1415926535897932385L;
constexpr double kGridTolerance = 1.1e-5;  // [s] the last grid point may lie this far past the data

int Sign(double v) {
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

double Degrees(Ext radians) {
    return static_cast<double>(radians * 180 / kPi);
}
Ext Radians(double degrees) {
    return static_cast<Ext>(degrees) * kPi / 180;
}

// The number of points of the grid start, start + step, ... up to end (with the tolerance);
// 0 when the grid is unusable.
size_t GridCount(double start, double end, double step) {
    if (!(step > 0) || !std::isfinite(start) || !std::isfinite(end) || !std::isfinite(step))
        return 0;
    const double n = std::trunc((end - start + kGridTolerance) / step) + 1;
    if (!(n >= 1) || n > std::numeric_limits<int32_t>::max()) return 0;
    return static_cast<size_t>(n);
}

// One trapezoid of the definite integral, split at the zero crossing when the two signs are
// both non-zero and differ.
Ext IntervalArea(double t0, double y0, int s0, double t1, double y1, int s1) {
    if (s0 != 0 && s1 != 0 && s0 != s1) {
        const double c = InterpolateX(t0, y0, t1, y1, 0);
        return (static_cast<Ext>(c) - t0) / 2 * y0 + (static_cast<Ext>(t1) - c) / 2 * y1;
    }
    return (static_cast<Ext>(t1) - t0) / 2 * (static_cast<Ext>(y0) + y1);
}

template <class TimeAt, class ValueAt>
double DefiniteIntegral(size_t count, TimeAt t, ValueAt y, const MasInt& signs) {
    auto sign = [&](size_t i) { return i < signs.size() ? signs[i] : 0; };
    Ext sum = 0;
    for (size_t i = 0; i + 1 < count; ++i)
        sum += IntervalArea(t(i), y(i), sign(i), t(i + 1), y(i + 1), sign(i + 1));
    return static_cast<double>(sum);
}

// The ring made at least twice as long as `needed`, its entries lo .. hi - 1 kept; the new mask.
size_t WidenRing(std::vector<double>& ring, size_t mask, size_t lo, size_t hi, size_t needed) {
    size_t size = ring.size();
    while (size < 2 * needed) size *= 2;
    std::vector<double> wider(size);
    for (size_t j = lo; j < hi; ++j) wider[j & (size - 1)] = ring[j & mask];
    ring.swap(wider);
    return size - 1;
}

// The areas of the intervals from .. to - 1 in the ring added up, one after the other (out of
// line: seldom wanted, and the loop over the windows is the smaller without it).
[[gnu::noinline]] double RingSum(const double* areas, size_t mask, size_t from, size_t to) {
    double sum = 0;
    for (size_t j = from; j < to; ++j) sum += areas[j & mask];
    return sum;
}

// The sliding one-period effective value over samples (t(i), v(i)): the windows' times and
// values are put into the sink's chunk (sink.Put(j, time, value), j < kEffectiveChunk) and
// handed on a chunk at a time (sink.Take(count)), so that the arrays they go to are neither
// checked for room per value nor filled ahead of their values. The loop over the windows of a
// chunk calls nothing and works on copies of the state in locals, which a store into the chunk
// cannot change, so that they stay in registers; what only an area that is no finite number
// needs (where it lies, whether a sample of it is no number) is kept out of that loop.
//
// The window's whole intervals are summed as it slides: the area of each interval is computed
// once as it comes in and kept in a ring until it goes out, when it is subtracted; the sum is
// added up anew from the ring every two windows' length, so that rounding errors never gather
// beyond those of a few windows' sums. Each window adds its last, partial interval. A value that
// is no number is a gap of the record: a window that holds one has no effective value (NaN). A
// window with an infinite area (a value whose square overflows) has an infinite effective value;
// the windows after it have their own: once such an interval has left the window, the sum is
// added up anew.
constexpr size_t kEffectiveChunk = 256;

// The square root of |x|, as std::sqrt gives it, without the check for a negative argument that
// the library's error reporting asks of std::sqrt.
inline double RootOfMagnitude(double x) {
#if defined(__SSE2__)
    const __m128d magnitude = _mm_set_sd(std::fabs(x));
    return _mm_cvtsd_f64(_mm_sqrt_sd(magnitude, magnitude));
#else
    return std::sqrt(std::fabs(x));
#endif
}

// Where the areas that are no finite number lie: 1 + the last interval taken in whose area is
// not finite (0: none), and 1 + the last sample of such an interval that is no number (0: none).
struct TBadAreas {
    size_t End = 0;
    size_t NanEnd = 0;
};

// The intervals from .. to - 1 just taken in (their areas at j & mask), of which one at least is
// no finite number: where the last such lies, and its samples that are no number (out of line:
// a record's gaps and overflows are rare).
template <class ValueAt>
[[gnu::noinline]] void FindBadAreas(const double* areas, size_t mask, size_t from, size_t to,
                                    ValueAt v, TBadAreas& bad) {
    for (size_t j = from; j < to; ++j) {
        const double x = areas[j & mask];
        if (x - x == 0) continue;
        bad.End = j + 1;
        if (std::isnan(v(j + 1)))
            bad.NanEnd = j + 2;
        else if (std::isnan(v(j)))
            bad.NanEnd = j + 1;
    }
}

// How close an end must lie to a sample whose neighbour beyond lies `step` away to be at it:
// e is a sample's time plus a period, reached by arithmetic, and misses the sample it means by
// its last bits (OneTimeTolerance); the neighbour beyond (a gap, maybe) is then no part of the
// window, and a window whose end misses the last sample so ends at it.
inline double EndNear(double step) {
    return std::isfinite(step) ? OneTimeTolerance(step, step) : 0.0;
}

// Of `count` windows from wi on, the first of which has its end at or before sample wk before
// it is sought (wk + count + 1 a sample still), how many in a row end one sample further on
// than the window before each, and before the last sample's time (`last`, `atLast`): the usual
// run of a record sampled at a steady rate, whose ends are then known without a search. Two
// windows are looked at a time where the machine can. `nearEnd` becomes EndNear of the step
// after the run's last end.
template <class TimeAt>
size_t SteadyWindows(TimeAt t, size_t wi, size_t wk, size_t count, double period, double last,
                     double atLast, double& nearEnd) {
    size_t r = 0;
#if defined(__SSE2__)
    // EndNear two at a time: the same products and comparisons.
    const __m128d zero = _mm_setzero_pd(), top = _mm_set1_pd(std::numeric_limits<double>::max());
    const __m128d share = _mm_set1_pd(kOneTimeShare), after = _mm_set1_pd(period);
    const __m128d lastTime = _mm_set1_pd(last), lastNear = _mm_set1_pd(atLast);
    const auto nearOf = [&](__m128d step) {
        const __m128d finite = _mm_and_pd(_mm_cmpgt_pd(step, zero), _mm_cmple_pd(step, top));
        return _mm_and_pd(finite, _mm_mul_pd(step, share));
    };
    double tk = t(wk), tk1 = t(wk + 1);
    for (; r + 2 <= count; r += 2) {
        // Windows wi + r and wi + r + 1; their ends before the search at samples K and K + 1.
        const size_t K = wk + r;
        const double tk2 = t(K + 2), tk3 = t(K + 3);
        const __m128d e = _mm_add_pd(_mm_set_pd(t(wi + r + 1), t(wi + r)), after);
        const __m128d at = _mm_set_pd(tk1, tk), next = _mm_set_pd(tk2, tk1);
        const __m128d beyond = _mm_set_pd(tk3, tk2);
        const __m128d nearAt = nearOf(_mm_sub_pd(next, at));
        const __m128d nearNext = nearOf(_mm_sub_pd(beyond, next));
        const __m128d inside = _mm_cmpngt_pd(_mm_sub_pd(e, lastTime), lastNear);
        const __m128d onFromAt = _mm_cmpgt_pd(_mm_sub_pd(e, at), nearAt);
        const __m128d atNext = _mm_cmpngt_pd(_mm_sub_pd(e, next), nearNext);
        const int steady = _mm_movemask_pd(_mm_and_pd(_mm_and_pd(inside, onFromAt), atNext));
        if (steady != 3) {
            if (steady & 1) {
                nearEnd = _mm_cvtsd_f64(nearNext);
                ++r;
            }
            return r;
        }
        nearEnd = _mm_cvtsd_f64(_mm_unpackhi_pd(nearNext, nearNext));
        tk = tk2;
        tk1 = tk3;
    }
#endif
    for (; r < count; ++r) {
        const size_t K = wk + r;
        const double e = t(wi + r) + period;
        if (e - last > atLast || !(e - t(K) > EndNear(t(K + 1) - t(K)))) break;
        const double nearNext = EndNear(t(K + 2) - t(K + 1));
        if (e - t(K + 1) > nearNext) break;
        nearEnd = nearNext;
    }
    return r;
}

template <class TimeAt, class ValueAt, class Sink>
void EffectiveCurve(size_t m, TimeAt t, ValueAt v, double f, Sink& sink) {
    if (m < 2 || !(f > 0) || !std::isfinite(f)) return;
    const double period = 1 / f;
    const double last = t(m - 1);
    if (!(last - t(0) > period)) return;
    const double atLast = EndNear(last - t(m - 2));
    // How close an end must lie to sample j to be at it: past the last sample no end moves on.
    const auto nearAt = [&](size_t j) {
        return j + 1 < m ? EndNear(t(j + 1) - t(j)) : std::numeric_limits<double>::infinity();
    };
    // The window i holds the whole intervals i .. k - 2 and the samples i .. k. The ring keeps
    // the areas of the intervals taken in, at j & mask; it is always longer than a window.
    std::vector<double> ring(256);
    size_t mask = ring.size() - 1;
    double sum = 0;        // the areas in the ring
    size_t in = 0;         // the intervals 0 .. in - 1 have been taken in
    TBadAreas bad;         // of the intervals taken in
    size_t untilSum = 32;  // windows until the sum is added up anew
    size_t k = 1;
    double nearK = nearAt(k);
    size_t i = 0;
    for (bool more = true; more;) {
        double* __restrict const areas = ring.data();
        const size_t msk = mask;
        double s = sum, nk = nearK;
        size_t wi = i, wk = k, win = in, until = untilSum;
        // The windows of this chunk, none from sample m on.
        const size_t stop = std::min(kEffectiveChunk, m - i), end = i + stop;
        bool widen = false;
        size_t steady = 0;     // windows ahead known to end one sample further on each
        size_t lookFrom = wi;  // the next window from which such a run is looked for
        for (; wi < end; ++wi) {
            const double e = t(wi) + period;
            if (steady == 0 && wi >= lookFrom && win + 1 == wk && wk > wi && wk + 3 <= m) {
                steady = SteadyWindows(t, wi, wk, std::min(end - wi, m - 2 - wk), period, last,
                                       atLast, nk);
                if (steady == 0) lookFrom = wi + 16;  // not here: looked for again later
            }
            // The trapezoids of the squares over the intervals coming in: samples j (time ta,
            // value a) and j + 1 (time tb, value b).
            const size_t from = win;
            const auto area = [](double ta, double a, double tb, double b) {
                return (tb - ta) * (a * a + b * b) / 2;
            };
            // Sample wk - 1 (once found): the last interval's end and the partial interval's
            // start.
            double t0, v0, change = 0;
            if (steady > 0) {  // one interval comes in
                --steady;
                ++wk;
                t0 = t(wk - 1);
                v0 = v(wk - 1);
                const double x = area(t(win), v(win), t0, v0);
                areas[win++ & msk] = x;
                change += x;
            } else {
                if (e - last > atLast) {
                    more = false;
                    break;
                }
                if (wk <= wi) [[unlikely]] {
                    wk = wi + 1;
                    if (wk >= m) {
                        more = false;
                        break;
                    }
                    nk = nearAt(wk);
                }
                // The first sample at or after e (or at it, `near`); m - 1 at the latest.
                while (e - t(wk) > nk) nk = nearAt(++wk);
                // The intervals win .. wk - 2 come in, and wi - 1 goes out: it came in with
                // this window at the latest (an interval of no window goes out as it came in).
                // The ring is longer than the last window: one interval more always fits.
                if (win + 2 < wk) [[unlikely]] {
                    const size_t first = wi == 0 ? 0 : wi - 1;
                    if (wk - first > msk + 1) {
                        widen = true;
                        break;
                    }
                }
                t0 = t(wk - 1);
                v0 = v(wk - 1);
                if (win + 2 == wk) {  // mostly one interval comes in
                    const double x = area(t(win), v(win), t0, v0);
                    areas[win++ & msk] = x;
                    change += x;
                } else {
                    for (; win + 1 < wk; ++win) {
                        const double x = area(t(win), v(win), t(win + 1), v(win + 1));
                        areas[win & msk] = x;
                        change += x;
                    }
                }
            }
            // Interval wi - 1 goes out; before the first window none, whose slot in the ring
            // still holds 0 then (the first window's intervals fill fewer than all slots).
            change -= areas[(wi - 1) & msk];
            // An area that is no finite number, coming in or going out, makes the change none.
            if (!std::isfinite(change)) [[unlikely]] {
                if (win > from) {
                    const TBadAreas before = bad;
                    FindBadAreas(areas, msk, from, win, v, bad);
                    if (bad.End != before.End) until = 1;
                }
            }
            s += change;
            if (--until == 0) [[unlikely]] {
                if (bad.End > wi) {
                    // The window holds an interval whose area is not finite: its value is no
                    // number if one of its samples is none, else infinite.
                    s = bad.NanEnd > wi ? std::numeric_limits<double>::quiet_NaN()
                                        : std::numeric_limits<double>::infinity();
                    until = 1;
                } else {
                    bad.End = 0;
                    s = RingSum(areas, msk, wi, win);
                    until = std::max<size_t>(32, 2 * (win - wi));
                }
            }
            // A sample at wk - 1 or wk that is no number makes the partial interval, and with
            // it the window's value, no number.
            const double w = v0 + (v(wk) - v0) * ((e - t0) / (t(wk) - t0));
            const double total = s + (e - t0) * (v0 * v0 + w * w) / 2;
            sink.Put(wi - i, e, RootOfMagnitude(f * total));
        }
        const size_t chunk = wi - i;
        if (!widen && chunk == stop && stop < kEffectiveChunk) more = false;  // sample m reached
        sum = s;
        nearK = nk;
        i = wi;
        k = wk;
        in = win;
        untilSum = until;
        sink.Take(chunk);
        if (widen) {
            const size_t first = i == 0 ? 0 : i - 1;
            mask = WidenRing(ring, mask, first, in, k - first);
        }
    }
}

// The same angle modulo 360, moved to within three turns on the same side of zero, so that
// the stepping loops below end after a few steps even for huge angles and land where stepping
// from the original angle would.
double NearRange(double a) {
    if (std::fabs(a) <= 1080) return a;
    const double r = std::fmod(a, 360.0);  // exact; the sign of a
    return a > 0 ? r + 720 : r - 720;
}

}  // namespace

// ---- angle normalisation ----

double NormalizeAngle360(double a) {
    if (!std::isfinite(a)) return a;
    a = NearRange(a);
    while (a > 360) a -= 360;
    while (a < -360) a += 360;
    return a;
}

double NormalizeAnglePositive(double a) {
    if (!std::isfinite(a)) return a;
    a = NearRange(a);
    while (a < 0) a += 360;
    while (a > 360) a -= 360;
    return a;
}

double NormalizeAngle180(double a) {
    if (!std::isfinite(a)) return a;
    a = NearRange(a);
    while (a < -180) a += 360;
    while (a > 180) a -= 360;
    return a;
}

double NormalizeAngle360Open(double a) {
    if (!std::isfinite(a)) return a;
    a = NearRange(a);
    while (a >= 360) a -= 360;
    while (a <= -360) a += 360;
    return a;
}

double NormalizeAnglePositiveOpen(double a) {
    if (!std::isfinite(a)) return a;
    a = NearRange(a);
    while (a >= 360) a -= 360;
    while (a < 0) a += 360;
    if (a >= 360) a = 0;  // a tiny negative angle plus 360 rounds to 360
    return a;
}

// ---- interpolation ----

double InterpolateX(double x1, double y1, double x2, double y2, double y) {
    if (y1 == y2) return x1;
    return static_cast<double>(x1 + (static_cast<Ext>(x2) - x1) * (static_cast<Ext>(y) - y1) /
                                        (static_cast<Ext>(y2) - y1));
}

// ---- resampling ----

namespace {

/// The straight line through (t0, y0) and (t1, y1) at t (t0 < t <= t1), in doubles; y0 where
/// the two samples are at one time, and a sample itself where t lies at it (SampleAtTime with the
/// grid's step), also beside a gap.
[[gnu::noinline]] double LineAt(double t0, double y0, double t1, double y1, double t, double step) {
    double v = t0 == t1 ? y0 : y0 + (y1 - y0) * ((t - t0) / (t1 - t0));
    if (std::isnan(v)) {
        const double pair[2] = {t0, t1};
        const ptrdiff_t at = SampleAtTime(pair, 2, 1, 0, t, step, {});
        if (at >= 0) v = at == 1 ? y1 : y0;
    }
    return v;
}

/// The grid points i, i + 1, ... at times t, t + step, ... (the time added up as the grid's
/// own loop adds it) that lie between two samples and not after the last one, lastTime: each
/// the straight line through the samples around it, in doubles (the extended precision of
/// InterpolateY costs more than the rest of the pass and changes no more than the last bits).
/// The samples before `next` lie before t, and next > 0: the search for the sample at or after
/// a grid time stops at the last sample without a bound of its own. kPlain: no time shift and
/// no scale (adding 0 and multiplying by 1 change no value), so that the pass does neither.
/// Two points go at once, each in its lane of a TTwo (one division for both); a value that is
/// not finite is taken again as LineAt takes it.
template <bool kPlain>
void ResampleBetweenSamples(const double* ts, const double* vs, double shift, double scale,
                            double lastTime, double step, size_t n, size_t& i, double& t,
                            size_t& next, double* ot, double* ov) {
    const double sh = kPlain ? 0 : shift, sc = kPlain ? 1 : scale;
    const auto time = [&](size_t q) { return kPlain ? ts[q] : ts[q] + sh; };
    const auto value = [&](size_t q) { return kPlain ? vs[q] : vs[q] * sc; };
    size_t j = i, k = next;
    double at = t;
    for (; j + 1 < n; j += 2) {
        const double at2 = at + step;
        if (!(at2 <= lastTime)) break;  // then at <= lastTime too
        size_t k1 = k;
        while (time(k1) < at) ++k1;
        k = k1;
        while (time(k) < at2) ++k;
        const TTwo x = {at, at2}, t0 = {time(k1 - 1), time(k - 1)}, t1 = {time(k1), time(k)},
                   y0 = {value(k1 - 1), value(k - 1)}, y1 = {value(k1), value(k)};
        const TTwo v = y0 + (y1 - y0) * ((x - t0) / (t1 - t0));
        StoreTwo(ot + j, x);
        StoreTwo(ov + j, v);
        // A lane whose value is not finite: v - v is no number there (0 elsewhere), and no
        // number is not equal to 0. Both lanes compared at once, one test of both.
        const auto notFinite = (v - v) != TTwo{0, 0};
        if ((notFinite[0] | notFinite[1]) != 0) [[unlikely]] {
            if (notFinite[0]) ov[j] = LineAt(t0[0], y0[0], t1[0], y1[0], at, step);
            if (notFinite[1]) ov[j + 1] = LineAt(t0[1], y0[1], t1[1], y1[1], at2, step);
        }
        at = at2 + step;
    }
    for (; j < n && at <= lastTime; ++j, at += step) {
        ot[j] = at;
        while (time(k) < at) ++k;
        const double t0 = time(k - 1), t1 = time(k), y0 = value(k - 1), y1 = value(k);
        const double v = y0 + (y1 - y0) * ((at - t0) / (t1 - t0));
        // Mostly a finite value; else two samples at one time (a division by 0), a gap or
        // values that overflow, each as the grid's other points take them.
        ov[j] = v - v == 0 ? v : LineAt(t0, y0, t1, y1, at, step);
    }
    i = j;
    t = at;
    next = k;
}

}  // namespace

void ResampleSignal(const MasReal& times, const MasReal& values, double start, double end,
                    double step, double timeShift, double scale, MasReal& outTimes,
                    MasReal& outValues, TResampleOutside outside) {
    const size_t n = GridCount(start, end, step);
    // Every point is written below.
    outTimes.resize(n);
    outValues.resize(n);
    const size_t m = std::min(times.size(), values.size());
    const double* const ts = times.data();
    const double* const vs = values.data();
    double* const ot = outTimes.data();
    double* const ov = outValues.data();
    const double lastTime = m > 0 ? ts[m - 1] + timeShift : 0;
    const bool plain = timeShift == 0 && scale == 1;
    size_t next = 0;  // the first sample at or after the grid time
    double t = start;
    size_t i = 0;
    while (i < n) {
        // Past the first sample, up to the last: the points between samples in one pass.
        if (next > 0) {
            if (plain)
                ResampleBetweenSamples<true>(ts, vs, timeShift, scale, lastTime, step, n, i, t,
                                             next, ot, ov);
            else
                ResampleBetweenSamples<false>(ts, vs, timeShift, scale, lastTime, step, n, i, t,
                                              next, ot, ov);
            if (i == n) break;
        }
        // Every grid point keeps its own time, so that the time array stays ascending.
        ot[i] = t;
        while (next < m && ts[next] + timeShift < t) ++next;
        if (next > 0 && next < m) {
            // Between two samples.
            ov[i] = LineAt(ts[next - 1] + timeShift, vs[next - 1] * scale, ts[next] + timeShift,
                           vs[next] * scale, t, step);
        } else {
            bool zero = outside == TResampleOutside::Zero;
            if (zero && m >= 2) {
                // Inside still: t is at the first or the last sample, or the last grid point lies
                // just past the last sample.
                const double near =
                    OneTimeTolerance(step, next == 0 ? ts[1] - ts[0] : ts[m - 1] - ts[m - 2]);
                const double edge = ts[next == 0 ? 0 : m - 1] + timeShift;
                zero = next == 0 ? edge - t > near
                                 : t - edge > near && !(i + 1 == n && t - edge < kGridTolerance);
            }
            ov[i] = zero ? 0 : HeldValueAt(ts, values, m, next, timeShift, scale, t, step);
        }
        ++i;
        t += step;
    }
}

namespace {

/// The step of the grid from times[0] on that every sample lies on, starting from the guess
/// `step` (taken as the step until the grid counts `trusted` steps, then the span over the steps
/// counted); 0 where a sample lies off it.
double WalkGrid(const double* times, size_t n, double step, size_t trusted,
                const TTimeGrain& grain) {
    const double t0 = times[0];
    int64_t last = 0;  // the grid point of the sample before
    double s = step;
    for (size_t i = 1; i < n; ++i) {
        const double span = times[i] - t0;
        const double k = std::nearbyint(span / s);
        if (!(k > static_cast<double>(last)) || !(k < 0x1p53)) return 0;
        const double reach = AtSampleReach(s, s, grain.At(times[i]));
        if (!(std::fabs(span - k * s) <= 2 * reach)) return 0;
        last = static_cast<int64_t>(k);
        if (static_cast<size_t>(last) >= trusted) s = span / k;
    }
    return s;
}

}  // namespace

double SampleGridStep(const double* times, size_t n, const TTimeGrain& grain) {
    if (n < 2) return 0;
    const double mean = (times[n - 1] - times[0]) / static_cast<double>(n - 1);
    if (!(mean > 0) || !std::isfinite(mean)) return 0;
    // One rate: every sample at its own point of the mean grid.
    if (WalkGrid(times, n, mean, n - 1, grain) > 0) return mean;
    // Several rates: the mean step of the longest run of the shortest steps, as long as the
    // record's times tell such steps apart (a grain of a quarter step tells nothing); the grid
    // of that step from the first sample on, where every sample lies on it.
    double shortest = 0;
    for (size_t i = 1; i < n; ++i) {
        const double d = times[i] - times[i - 1];
        if (d > 0 && (shortest == 0 || d < shortest)) shortest = d;
    }
    const double grainAtEnd = grain.At(std::max(std::fabs(times[0]), std::fabs(times[n - 1])));
    if (!(kGrainsOfOneTime * grainAtEnd < 0.25 * shortest)) return mean;
    const double limit = shortest + 2 * AtSampleReach(shortest, shortest, grainAtEnd);
    size_t runStart = 0, runSteps = 0;  // the longest run
    for (size_t i = 1, from = 0; i < n; ++i) {
        const double d = times[i] - times[i - 1];
        if (!(d >= shortest && d <= limit)) {
            from = i;
            continue;
        }
        if (i - from > runSteps) {
            runStart = from;
            runSteps = i - from;
        }
    }
    if (runSteps < 2) return mean;
    const double fast =
        (times[runStart + runSteps] - times[runStart]) / static_cast<double>(runSteps);
    const double grid = WalkGrid(times, n, fast, runSteps, grain);
    return grid > 0 ? grid : fast;
}

void ResampleStepSignal(const MasReal& times, const MasReal& values, double start, double end,
                        double step, double timeShift, double scale, double initial, MasReal& out) {
    out.clear();
    const size_t n = GridCount(start, end, step);
    if (n == 0) return;
    const size_t m = std::min(times.size(), values.size());
    size_t next = 0;  // the first sample at or after the grid time
    for (size_t i = 0; i < n; ++i) {
        // Each grid time from the start and its index, so that no rounding gathers.
        const double t = start + static_cast<double>(i) * step;
        if (t - end > OneTimeTolerance(step, step)) break;
        while (next < m && times[next] + timeShift < t) ++next;
        // After the last sample (and not at it): no point.
        if (next == m && SampleAtTime(times.data(), m, next, timeShift, t, step, {}) < 0) break;
        out.push_back(HeldStateAt(times.data(), values, m, next, timeShift, t, step, {}, initial) *
                      scale);
    }
}

// ---- integrals and derivative ----

double CalcDefiniteIntegral(const MasReal& times, const MasReal& y, const MasInt& signs) {
    return DefiniteIntegral(
        std::min(times.size(), y.size()), [&](size_t i) { return times[i]; },
        [&](size_t i) { return y[i]; }, signs);
}

double CalcDefiniteIntegral(const TMasCoord& curve, const MasInt& signs) {
    return DefiniteIntegral(
        curve.size(), [&](size_t i) { return curve[i].X; }, [&](size_t i) { return curve[i].Y; },
        signs);
}

void CalcIntegral(const MasReal& times, const MasReal& values, MasReal& out) {
    const size_t m = std::min(times.size(), values.size());
    out.assign(m, 0);
    Ext sum = 0;
    for (size_t i = 0; i + 1 < m; ++i) {
        sum += (static_cast<Ext>(times[i + 1]) - times[i]) *
               (static_cast<Ext>(values[i]) + values[i + 1]) / 2;
        out[i + 1] = static_cast<double>(sum);
    }
}

void CalcDerivative(const MasReal& times, const MasReal& values, MasReal& out) {
    const size_t m = std::min(times.size(), values.size());
    out.assign(m, 0);
    if (m < 4) return;
    for (size_t p = 1; p + 3 <= m; ++p) {
        const Ext step = static_cast<Ext>(times[p + 1]) - times[p];
        if (step == 0) continue;  // equal times: the point stays 0
        const Ext r = (static_cast<Ext>(times[p + 1]) - times[p - 1]) / step;
        const Ext d = r - r * r;
        if (d == 0) continue;
        const Ext h = 1 / d;
        const Ext l = -r * r / d;
        const Ext mid = -l - h;
        const double v =
            static_cast<double>(-(mid * values[p + 1] + l * values[p] + h * values[p - 1]) / step);
        out[p + 1] = std::isfinite(v) ? v : 0;
    }
}

// ---- periodic analysis ----

void CalcFourier(const MasReal& times, const MasReal& values, int n, double f, MasReal& a,
                 MasReal& b, MasReal& phase, MasReal& amplitude, double& mean, double& effective) {
    const size_t count = static_cast<size_t>(std::max(n, 0));
    a.assign(count, 0);
    b.assign(count, 0);
    phase.assign(count, 0);
    amplitude.assign(count, 0);
    const size_t m = std::min(times.size(), values.size());
    auto t = [&](size_t j) { return times[j]; };

    // tau: the running sum of the steps (time since the first sample). The phase angle is
    // formed in extended precision; its sine and cosine in Double are accurate to the last bit
    // and several times faster, which counts for the sliding-window analyses.
    std::vector<Ext> tau(m, 0);
    for (size_t j = 0; j + 1 < m; ++j)
        tau[j + 1] = tau[j] + (static_cast<Ext>(times[j + 1]) - times[j]);

    MasReal y(m);
    MasInt s(m);
    auto integrate = [&] {
        return DefiniteIntegral(
            m, t, [&](size_t j) { return y[j]; }, s);
    };
    for (size_t k = 1; k <= count; ++k) {
        const Ext w = 2 * kPi * static_cast<Ext>(k) * f;
        for (size_t j = 0; j < m; ++j) {
            y[j] = std::sin(static_cast<double>(w * tau[j])) * values[j];
            s[j] = Sign(y[j]);
        }
        b[k - 1] = 2 * f * integrate();
        for (size_t j = 0; j < m; ++j) {
            y[j] = std::cos(static_cast<double>(w * tau[j])) * values[j];
            s[j] = Sign(y[j]);
        }
        a[k - 1] = 2 * f * integrate();
        amplitude[k - 1] = std::sqrt(a[k - 1] * a[k - 1] + b[k - 1] * b[k - 1]);
        phase[k - 1] = std::atan2(a[k - 1], b[k - 1]);
    }

    for (size_t j = 0; j < m; ++j) {
        y[j] = values[j];
        s[j] = Sign(values[j]);
    }
    mean = f * integrate();
    for (size_t j = 0; j < m; ++j) y[j] = values[j] * values[j];
    effective = std::sqrt(std::fabs(f * integrate()));
}

void CalcEffectiveCurve(const TMasCoord& curve, double f, TMasCoord& out) {
    out.clear();
    out.reserve(curve.size());
    const TCoord* p = curve.data();
    // The points of a chunk as the curve keeps them, appended in one copy.
    struct {
        TMasCoord& out;
        TCoord points[kEffectiveChunk];
        void Put(size_t j, double time, double value) { points[j] = {time, value}; }
        void Take(size_t n) { out.insert(out.end(), points, points + n); }
    } sink{out, {}};
    EffectiveCurve(
        curve.size(), [p](size_t i) { return p[i].X; }, [p](size_t i) { return p[i].Y; }, f, sink);
}

void CalcEffectiveCurve(const MasReal& times, const MasReal& values, double f, MasReal& outTimes,
                        MasReal& outValues) {
    const size_t n = std::min(times.size(), values.size());
    outTimes.clear();
    outValues.clear();
    outTimes.reserve(n);
    outValues.reserve(n);
    const double* t = times.data();
    const double* v = values.data();
    struct {
        MasReal &times, &values;
        double chunkTimes[kEffectiveChunk], chunkValues[kEffectiveChunk];
        void Put(size_t j, double time, double value) {
            chunkTimes[j] = time;
            chunkValues[j] = value;
        }
        void Take(size_t count) {
            times.insert(times.end(), chunkTimes, chunkTimes + count);
            values.insert(values.end(), chunkValues, chunkValues + count);
        }
    } sink{outTimes, outValues, {}, {}};
    EffectiveCurve(
        n, [t](size_t i) { return t[i]; }, [v](size_t i) { return v[i]; }, f, sink);
}

namespace {

struct ExtComplex {
    Ext re = 0;
    Ext im = 0;
};

ExtComplex operator+(ExtComplex x, ExtComplex y) {
    return {x.re + y.re, x.im + y.im};
}
ExtComplex operator*(ExtComplex x, ExtComplex y) {
    return {x.re * y.re - x.im * y.im, x.re * y.im + x.im * y.re};
}
ExtComplex FromPolar(Ext m, Ext angle) {
    return {m * std::cos(angle), m * std::sin(angle)};
}
TComplexPolar ToPolarRadians(ExtComplex c, Ext scale = 1) {
    return {static_cast<double>(std::sqrt(c.re * c.re + c.im * c.im) * scale),
            static_cast<double>(std::atan2(c.im, c.re))};
}

}  // namespace

void CalcSymmetricalComponents(MasReal& b, const MasReal& a, std::vector<TComplexPolar>& sequences,
                               std::vector<TComplexPolar>& phases, MasReal& sumRe, MasReal& sumIm) {
    for (double& v : b) v = -v;
    const size_t groups = std::min(a.size(), b.size()) / 3;
    sequences.assign(3 * groups, {});
    phases.assign(3 * groups, {});
    sumRe.assign(3 * groups, 0);
    sumIm.assign(3 * groups, 0);
    const Ext half = static_cast<Ext>(std::sqrt(3.0L) / 2);
    const ExtComplex op{-0.5L, half};    // a
    const ExtComplex op2{-0.5L, -half};  // a^2
    const Ext third = 2 * kPi / 3;       // 120 degrees
    for (size_t g = 0; g < groups; ++g) {
        const size_t k = 3 * g;
        const ExtComplex xa{a[k], b[k]}, xb{a[k + 1], b[k + 1]}, xc{a[k + 2], b[k + 2]};
        const ExtComplex s[3] = {xa + op * xb + op2 * xc, xa + op2 * xb + op * xc, xa + xb + xc};
        for (size_t q = 0; q < 3; ++q) {
            sumRe[k + q] = static_cast<double>(s[q].re);
            sumIm[k + q] = static_cast<double>(s[q].im);
            sequences[k + q] = ToPolarRadians(s[q], 1.0L / 3);
        }
        const TComplexPolar& p1 = sequences[k];
        const TComplexPolar& p2 = sequences[k + 1];
        const TComplexPolar& p0 = sequences[k + 2];
        const ExtComplex zero = FromPolar(p0.Magnitude, p0.Angle);
        phases[k] = ToPolarRadians(FromPolar(p1.Magnitude, p1.Angle) +
                                   FromPolar(p2.Magnitude, p2.Angle) + zero);
        phases[k + 1] = ToPolarRadians(FromPolar(p1.Magnitude, p1.Angle - third) +
                                       FromPolar(p2.Magnitude, p2.Angle + third) + zero);
        phases[k + 2] = ToPolarRadians(FromPolar(p1.Magnitude, p1.Angle + third) +
                                       FromPolar(p2.Magnitude, p2.Angle - third) + zero);
    }
    const double quarter = static_cast<double>(kPi / 2);
    for (TComplexPolar& p : sequences) p.Angle += quarter;
    for (TComplexPolar& p : phases) p.Angle += quarter;
}

namespace {

// The sines and cosines of the fundamental at the sample offsets of one window. A sliding
// analysis over an evenly sampled record meets the same offsets window after window, so they are
// kept and taken again while the offsets and the frequency stay the same; the values are the
// very ones CalcFourier computes, so the results do not change by a bit.
struct FundamentalTable {
    Ext w = 0;
    std::vector<Ext> tau;
    MasReal sin, cos;
    MasReal y;  // work arrays of the integrals
    MasInt s;

    void Prepare(const MasReal& times, size_t m, double f) {
        const Ext newW = 2 * kPi * f;
        bool same = newW == w && tau.size() == m;
        Ext running = 0;
        for (size_t j = 0; same && j + 1 < m; ++j) {
            running += static_cast<Ext>(times[j + 1]) - times[j];
            same = tau[j + 1] == running;
        }
        if (same) return;
        w = newW;
        tau.assign(m, 0);
        for (size_t j = 0; j + 1 < m; ++j)
            tau[j + 1] = tau[j] + (static_cast<Ext>(times[j + 1]) - times[j]);
        sin.resize(m);
        cos.resize(m);
        for (size_t j = 0; j < m; ++j) {
            sin[j] = std::sin(static_cast<double>(w * tau[j]));
            cos[j] = std::cos(static_cast<double>(w * tau[j]));
        }
        y.resize(m);
        s.resize(m);
    }

    // The fundamental's sine (b) and cosine (a) coefficients of values, as CalcFourier gives them.
    void Coefficients(const MasReal& times, const MasReal& values, size_t m, double f, Ext& a,
                      Ext& b) {
        auto t = [&](size_t j) { return times[j]; };
        auto yAt = [&](size_t j) { return y[j]; };
        for (size_t j = 0; j < m; ++j) {
            y[j] = sin[j] * values[j];
            s[j] = Sign(y[j]);
        }
        b = 2 * f * DefiniteIntegral(m, t, yAt, s);
        for (size_t j = 0; j < m; ++j) {
            y[j] = cos[j] * values[j];
            s[j] = Sign(y[j]);
        }
        a = 2 * f * DefiniteIntegral(m, t, yAt, s);
    }
};

}  // namespace

bool CalcImpedanceOverPeriod(const MasReal& times, const MasReal& u, const MasReal& i, double inom,
                             double minPercent, double f, double& t, double& r, double& x) {
    static thread_local FundamentalTable table;
    Ext au = 0, bu = 0, ai = 0, bi = 0;
    const size_t mu = std::min(times.size(), u.size());
    const size_t mi = std::min(times.size(), i.size());
    table.Prepare(times, mu, f);
    table.Coefficients(times, u, mu, f, au, bu);
    table.Prepare(times, mi, f);
    table.Coefficients(times, i, mi, f, ai, bi);
    t = times.empty() ? 0 : times.back();
    r = x = 0;
    const Ext den = ai * ai + bi * bi;
    if (std::sqrt(den) < static_cast<Ext>(inom) * minPercent / 100) return false;
    if (den == 0) return false;
    const double rr = static_cast<double>((au * ai + bu * bi) / den);
    const double xx = static_cast<double>((au * bi - bu * ai) / den);
    if (!std::isfinite(rr) || !std::isfinite(xx)) return false;
    r = rr;
    x = xx;
    return true;
}

bool CalcImpedance(double ure, double ire, double uim, double iim, double inom, double minPercent,
                   double& r, double& x) {
    const Ext den = static_cast<Ext>(ire) * ire + static_cast<Ext>(iim) * iim;
    if (std::sqrt(den) < static_cast<Ext>(inom) * minPercent / 100) return false;
    if (den == 0) return false;
    const double rr =
        static_cast<double>((static_cast<Ext>(ure) * ire + static_cast<Ext>(uim) * iim) / den);
    const double xx =
        static_cast<double>((static_cast<Ext>(uim) * ire - static_cast<Ext>(ure) * iim) / den);
    if (!std::isfinite(rr) || !std::isfinite(xx)) return false;
    r = rr;
    x = xx;
    return true;
}

// ---- complex numbers ----

TComplex MakeComplex(double re, double im) {
    return {re, im};
}

TComplexPolar MakeComplexPolar(double magnitude, double angle) {
    return {magnitude, angle};
}

TComplexPolar ComplexToPolar(const TComplex& c) {
    double angle;
    if (c.Re != 0) {
        angle = Degrees(std::atan(static_cast<Ext>(c.Im) / c.Re));
        if (c.Re < 0) angle += 180;
    } else {
        angle = c.Im > 0 ? 90 : 270;
    }
    return {CalcComplexMagnitude(c), angle};
}

TComplex PolarToComplex(const TComplexPolar& p) {
    const Ext angle = Radians(p.Angle);
    return {static_cast<double>(p.Magnitude * std::cos(angle)),
            static_cast<double>(p.Magnitude * std::sin(angle))};
}

double CalcComplexMagnitude(const TComplex& c) {
    return static_cast<double>(
        std::sqrt(static_cast<Ext>(c.Re) * c.Re + static_cast<Ext>(c.Im) * c.Im));
}

double CalcComplexAngle(const TComplex& c) {
    return Degrees(std::atan2(static_cast<Ext>(c.Im), c.Re));
}

void CalcComplexOperation(const TComplex& a, char op, const TComplex& b, TComplex& result) {
    switch (op) {
        case '+':
            result = {a.Re + b.Re, a.Im + b.Im};
            break;
        case '-':
            result = {a.Re - b.Re, a.Im - b.Im};
            break;
        case '*':
            result = {
                static_cast<double>(static_cast<Ext>(a.Re) * b.Re - static_cast<Ext>(a.Im) * b.Im),
                static_cast<double>(static_cast<Ext>(a.Re) * b.Im + static_cast<Ext>(a.Im) * b.Re)};
            break;
        case '/': {
            const Ext den = static_cast<Ext>(b.Re) * b.Re + static_cast<Ext>(b.Im) * b.Im;
            if (den == 0) {
                result = {0, 0};
                break;
            }
            result = {static_cast<double>(
                          (static_cast<Ext>(a.Re) * b.Re + static_cast<Ext>(a.Im) * b.Im) / den),
                      static_cast<double>(
                          (static_cast<Ext>(b.Re) * a.Im - static_cast<Ext>(a.Re) * b.Im) / den)};
            break;
        }
        default:
            break;
    }
}
