// The one-pass sliding Fourier analysis against CalcFourier over the same window from scratch:
// windows of samples and windows of one period over uneven times, several signals and orders,
// and missing samples that spoil only the windows holding them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "graphlib/core/NumericUtils.h"
#include "graphlib/core/SlidingFourier.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kF = 50;

/// 3000 samples of about 10 kHz with jittered times, starting at 0.7 s, and two signals with
/// harmonics, a DC offset and noise.
struct Record {
    MasReal t, u, i;
    Record() {
        std::mt19937 random(11);
        std::uniform_real_distribution<double> jitter(-0.3e-4, 0.3e-4), noise(-0.5, 0.5);
        for (int k = 0; k < 3000; ++k) {
            const double x = 0.7 + k * 1e-4 + (k > 0 && k < 2999 ? jitter(random) : 0);
            t.push_back(x);
            u.push_back(8000 * std::sin(2 * kPi * kF * x + 0.4) +
                        300 * std::sin(2 * kPi * 3 * kF * x) + noise(random));
            i.push_back(1200 * std::sin(2 * kPi * kF * x - 1.2) +
                        900 * std::exp(-(x - 0.7) / 0.04) + noise(random));
        }
    }
};

/// The coefficients CalcFourier gives over points [from, to] of (times, values) times scale.
struct FromScratch {
    MasReal a, b;
    double mean = 0;
    FromScratch(const MasReal& times, const MasReal& values, int from, int to, double scale,
                int orders) {
        const MasReal wt(times.begin() + from, times.begin() + to + 1);
        MasReal wv(values.begin() + from, values.begin() + to + 1);
        for (double& v : wv) v *= scale;
        MasReal phase, amplitude;
        double rms = 0;
        CalcFourier(wt, wv, orders, kF, a, b, phase, amplitude, mean, rms);
    }
};

/// Near with a tolerance relative to the signal's size.
void ExpectClose(double got, double want, double size, const std::string& what) {
    EXPECT_NEAR(got, want, 1e-10 * size) << what;
}

}  // namespace

TEST(SlidingFourier, WindowsOfSamplesEqualTheFourierOfEachWindow) {
    const Record r;
    const int orders = 5, width = 201;
    TSlidingFourier f(r.t.data(), static_cast<int>(r.t.size()), 0,
                      {{r.u.data(), 1}, {r.i.data(), -2.5}}, kF, orders);
    // Every window from the first to the last; every fifth and the last one checked.
    for (int k = 0; k + width <= 3000; ++k) {
        f.MoveToSamples(k, k + width - 1);
        ASSERT_EQ(f.Points, width);
        if (k % 5 != 0 && k + width != 3000) continue;
        const FromScratch u(r.t, r.u, k, k + width - 1, 1, orders);
        const FromScratch i(r.t, r.i, k, k + width - 1, -2.5, orders);
        const std::string at = "window at " + std::to_string(k);
        ExpectClose(f.Signals[0].DC, u.mean, 8000, at);
        ExpectClose(f.Signals[1].DC, i.mean, 5000, at);
        for (int h = 0; h < orders; ++h) {
            ExpectClose(f.Signals[0].A[h], u.a[h], 8000, at);
            ExpectClose(f.Signals[0].B[h], u.b[h], 8000, at);
            ExpectClose(f.Signals[1].A[h], i.a[h], 5000, at);
            ExpectClose(f.Signals[1].B[h], i.b[h], 5000, at);
        }
    }
    // Windows that grow and shrink, jumps, a time shift, and single samples (no interval).
    TSlidingFourier g(r.t.data(), 3000, 0.25, {{r.u.data(), 1}}, kF, 1);
    for (const auto& [first, last] : std::vector<std::pair<int, int>>{
             {0, 0}, {0, 1}, {3, 700}, {10, 20}, {2500, 2999}, {2999, 2999}}) {
        g.MoveToSamples(first, last);
        const FromScratch u(r.t, r.u, first, last, 1, 1);
        const std::string at = std::to_string(first) + ".." + std::to_string(last);
        ExpectClose(g.Signals[0].A[0], u.a[0], 8000, at);
        ExpectClose(g.Signals[0].B[0], u.b[0], 8000, at);
    }
}

TEST(SlidingFourier, MissingSamplesSpoilOnlyTheWindowsHoldingThem) {
    Record r;
    r.i[1000] = std::numeric_limits<double>::quiet_NaN();
    r.i[1001] = std::numeric_limits<double>::infinity();
    const int width = 101;
    TSlidingFourier f(r.t.data(), 3000, 0, {{r.u.data(), 1}, {r.i.data(), 1}}, kF, 1);
    for (int k = 850; k + width <= 1300; ++k) {
        f.MoveToSamples(k, k + width - 1);
        const bool holds = k <= 1001 && 1000 <= k + width - 1;
        const FromScratch u(r.t, r.u, k, k + width - 1, 1, 1);
        ExpectClose(f.Signals[0].A[0], u.a[0], 8000, std::to_string(k));
        if (holds) {
            EXPECT_TRUE(std::isnan(f.Signals[1].A[0])) << k;
            EXPECT_TRUE(std::isnan(f.Signals[1].B[0])) << k;
            double R = 1, X = 1;
            EXPECT_FALSE(ImpedanceOfWindow(f, 1, 1, R, X)) << k;
            EXPECT_EQ(R, 0);
            EXPECT_EQ(X, 0);
        } else {
            const FromScratch i(r.t, r.i, k, k + width - 1, 1, 1);
            ExpectClose(f.Signals[1].A[0], i.a[0], 2000, std::to_string(k));
            ExpectClose(f.Signals[1].B[0], i.b[0], 2000, std::to_string(k));
        }
    }
}

namespace {

/// SlideImpedance over windows of `width` samples (imax 1300, tolerance 20 %) against the
/// windows one by one; `missing` are the samples whose value or time is no number or infinite,
/// which spoil exactly the windows holding them. Returns the invalid windows.
int ExpectLocusOfEachWindow(const MasReal& t, const MasReal& u, const MasReal& i, int width,
                            const std::vector<int>& missing) {
    const int n = static_cast<int>(t.size()), points = n - width + 1;
    MasReal R(points), X(points), T(points);
    MasByte valid(points);
    SlideImpedance(t.data(), u.data(), i.data(), n, width, 1300, 20, kF, R.data(), X.data(),
                   valid.data(), T.data());
    TSlidingFourier f(t.data(), n, 0, {{u.data(), 1}, {i.data(), 1}}, kF, 1);
    int invalid = 0;
    for (int k = 0; k < points; ++k) {
        f.MoveToSamples(k, k + width - 1);
        double rr = 0, xx = 0;
        const bool ok = ImpedanceOfWindow(f, 1300, 20, rr, xx);
        EXPECT_EQ(valid[k], ok ? 1 : 0) << k;
        EXPECT_NEAR(R[k], rr, 1e-12 * std::hypot(rr, xx)) << k;
        EXPECT_NEAR(X[k], xx, 1e-12 * std::hypot(rr, xx)) << k;
        EXPECT_TRUE(T[k] == t[k + width - 1] || std::isnan(T[k])) << k;
        for (const int m : missing)
            if (k <= m && m < k + width) {
                EXPECT_EQ(valid[k], 0) << k;
            }
        invalid += !ok;
    }
    return invalid;
}

/// The windows of `width` samples out of n that hold one of `missing`.
int WindowsHolding(int n, int width, const std::vector<int>& missing) {
    int holding = 0;
    for (int k = 0; k + width <= n; ++k)
        holding += std::any_of(missing.begin(), missing.end(),
                               [&](int m) { return k <= m && m < k + width; });
    return holding;
}

}  // namespace

TEST(SlideImpedance, EqualsTheImpedanceOfEachWindowAcrossMissingSamples) {
    // The one-pass locus (its window's sums kept as it moves) against the windows one by one.
    Record r;
    r.i[1500] = std::numeric_limits<double>::quiet_NaN();
    r.t[2200] = std::numeric_limits<double>::quiet_NaN();
    // The offset current of the record's start is below 20 % of 1300 in no window; the missing
    // samples spoil exactly their windows.
    EXPECT_EQ(ExpectLocusOfEachWindow(r.t, r.u, r.i, 151, {1500, 2200}),
              WindowsHolding(3000, 151, {1500, 2200}));
}

TEST(SlideImpedance, FollowsEvenTimesThroughARateChangeAndMissingSamples) {
    // 10 kHz, then 5 kHz: the phase turned on by a repeated step, left where a value or a time
    // is missing or the step changes, taken up again after.
    const int n = 3000;
    MasReal t(n), u(n), i(n);
    for (int k = 0; k < n; ++k) {
        t[k] = k < 1500 ? 0.5 + k * 1e-4 : 0.5 + 1499 * 1e-4 + (k - 1499) * 2e-4;
        u[k] = 8000 * std::sin(2 * kPi * kF * t[k] + 0.4) + 50 * std::sin(2 * kPi * 5 * kF * t[k]);
        i[k] = 1200 * std::sin(2 * kPi * kF * t[k] - 1.2);
    }
    const std::vector<int> missing = {700, 701, 1200, 2000, 2500};
    u[700] = std::numeric_limits<double>::quiet_NaN();
    i[701] = -std::numeric_limits<double>::infinity();
    t[1200] = std::numeric_limits<double>::quiet_NaN();
    u[2000] = std::numeric_limits<double>::infinity();
    t[2500] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(ExpectLocusOfEachWindow(t, u, i, 201, missing), WindowsHolding(n, 201, missing));
}

TEST(SlideImpedance, ALongRecordsLastWindowsAreWhatTheirOwnSamplesGive) {
    // 40 s at 10 kHz with a large offset on the voltage: the window's sums slide over 400,000
    // samples, and its last windows still are what their own samples give.
    const int n = 400000, width = 201, points = n - width + 1;
    MasReal t(n), u(n), i(n);
    for (int k = 0; k < n; ++k) {
        t[k] = 3 + k * 1e-4;
        u[k] = 5e4 + 8000 * std::sin(2 * kPi * kF * t[k] + 0.4) + 30 * std::sin(2 * kPi * 7 * t[k]);
        i[k] = 1200 * std::sin(2 * kPi * kF * t[k] - 1.2);
    }
    MasReal R(points), X(points), T(points);
    MasByte valid(points);
    SlideImpedance(t.data(), u.data(), i.data(), n, width, 1300, 20, kF, R.data(), X.data(),
                   valid.data(), T.data());
    for (const int k : {points / 2, points - 2, points - 1}) {
        const FromScratch fu(t, u, k, k + width - 1, 1, 1), fi(t, i, k, k + width - 1, 1, 1);
        // (bu + j au) / (bi + j ai)
        const double den = fi.b[0] * fi.b[0] + fi.a[0] * fi.a[0];
        const double rr = (fu.b[0] * fi.b[0] + fu.a[0] * fi.a[0]) / den;
        const double xx = (fu.a[0] * fi.b[0] - fu.b[0] * fi.a[0]) / den;
        ASSERT_EQ(valid[k], 1) << k;
        EXPECT_NEAR(R[k], rr, 1e-10 * std::hypot(rr, xx)) << k;
        EXPECT_NEAR(X[k], xx, 1e-10 * std::hypot(rr, xx)) << k;
        EXPECT_EQ(T[k], t[k + width - 1]) << k;
    }
}

TEST(SlidingFourier, PeriodWindowsInterpolateTheirEnds) {
    const Record r;
    TSlidingFourier f(r.t.data(), 3000, 0, {{r.u.data(), 1}}, kF, 3);
    for (double end = 0.7 + 1 / kF; end <= r.t.back(); end += 1.37e-4) {
        f.MoveTo(end);
        // The period's points: the interpolated start, the samples inside, the end.
        const double start = end - 1 / kF;
        int i0 = 0, i1 = 0;
        while (i0 + 1 < 2999 && r.t[i0 + 1] <= start) ++i0;
        i1 = i0 + 1;
        while (i1 < 2999 && r.t[i1] < end) ++i1;
        MasReal pt{start}, pv{InterpolateY(r.t[i0], r.u[i0], r.t[i0 + 1], r.u[i0 + 1], start)};
        for (int k = i0 + 1; k < i1; ++k) {
            pt.push_back(r.t[k]);
            pv.push_back(r.u[k]);
        }
        pt.push_back(end);
        pv.push_back(InterpolateY(r.t[i1 - 1], r.u[i1 - 1], r.t[i1], r.u[i1], end));
        ASSERT_EQ(f.Points, static_cast<int>(pt.size())) << end;
        const FromScratch u(pt, pv, 0, static_cast<int>(pt.size()) - 1, 1, 3);
        for (int h = 0; h < 3; ++h) {
            ExpectClose(f.Signals[0].A[h], u.a[h], 8000, std::to_string(end));
            ExpectClose(f.Signals[0].B[h], u.b[h], 8000, std::to_string(end));
        }
        ExpectClose(f.Signals[0].DC, u.mean, 8000, std::to_string(end));
    }
}

TEST(SlidingPhasors, AreTheWindowsOfOnePeriodInACommonPhase) {
    // Windows at ends off the samples, one sample on at a time, then apart and beyond one
    // another, across a missing and an infinite value, on a time shift with a display scale; and
    // a record sampled more coarsely than a period (no sample inside a window). Each window must
    // be what TSlidingFourier gives it, turned from the window's start to the common zero. And a
    // record whose rate rises, and a range that starts late in the record.
    Record r;
    r.i[1500] = std::numeric_limits<double>::quiet_NaN();
    r.u[2200] = std::numeric_limits<double>::infinity();
    MasReal coarse{0, 0.03, 0.061, 0.09, 0.12, 0.151, 0.18}, values;
    for (double x : coarse) values.push_back(5 + 7 * std::sin(2 * kPi * kF * x));
    // Two rates: 1 kHz, then 10 kHz, so that the windows' samples outgrow the ring as it slides.
    MasReal twoRates, twoValues;
    for (int k = 0; k < 100; ++k) twoRates.push_back(k * 1e-3);
    for (int k = 0; k < 1000; ++k) twoRates.push_back(0.1 + k * 1e-4);
    for (double x : twoRates) twoValues.push_back(3 * std::sin(2 * kPi * kF * x + 0.2));
    struct Case {
        const char* what;
        const MasReal& t;
        std::vector<TFourierSignal> signals;
        double shift, first, last, step;
    };
    const Case cases[] = {
        {"record", r.t, {{r.u.data(), 1}, {r.i.data(), -2.5}}, 0.01, 0.7305, 1.0088, 1.00037e-4},
        // A range late in the record: the windows start far past its first samples.
        {"late range", r.t, {{r.u.data(), 1}, {r.i.data(), -2.5}}, 0.01, 0.9403, 0.95, 0.7e-4},
        {"coarse", coarse, {{values.data(), 2}}, 0, 0.021, 0.18, 0.0047},
        {"two rates", twoRates, {{twoValues.data(), 1}}, 0, 0.02, 0.199, 1e-4}};
    const int orders = 3;
    const double zero = 0.5;
    for (const Case& c : cases) {
        MasReal ends;
        for (double e = c.first; e <= c.last; e += c.step) ends.push_back(e);
        // Jumps: windows that overlap, one far from the one before, and one past it.
        for (double e : {c.last + 3 * c.step, c.last + 70 * c.step, c.last + 500 * c.step})
            ends.push_back(e);
        while (ends.back() > c.t.back() + c.shift) ends.pop_back();
        const int n = static_cast<int>(c.t.size());
        TSlidingFourier f(c.t.data(), n, c.shift, c.signals, kF, orders);
        TSlidingPhasors p(c.t.data(), n, c.shift, c.signals, kF, orders, true, zero);
        const size_t K = c.signals.size(), lanes = K * 2 * (orders + 1);
        ASSERT_EQ(p.Lanes(), lanes) << c.what;
        MasReal y(ends.size() * lanes);
        std::vector<int> points(ends.size());
        std::vector<uint8_t> spoiled(ends.size() * K);
        // In two calls: the second goes on from the first's last window.
        const size_t half = ends.size() / 2;
        p.Windows(ends.data(), half, y.data(), points.data(), spoiled.data());
        p.Windows(ends.data() + half, ends.size() - half, y.data() + half * lanes,
                  points.data() + half, spoiled.data() + half * K);
        int marked = 0;
        for (size_t w = 0; w < ends.size(); ++w) {
            f.MoveTo(ends[w]);
            const std::string at = std::string(c.what) + " at " + std::to_string(ends[w]);
            ASSERT_EQ(points[w], f.Points) << at;
            for (size_t k = 0; k < K; ++k) {
                const TFourierWindow& want = f.Signals[k];
                const bool spoilt = !std::isfinite(want.DC);
                ASSERT_EQ(spoiled[w * K + k] != 0, spoilt) << at << " signal " << k;
                marked += spoilt;
                if (spoilt) continue;
                const double* got = &y[w * lanes + k * 2 * (orders + 1)];
                ExpectClose(kF * got[0], want.DC, 8000, at);
                ExpectClose(got[1], 0, 8000, at);
                const double start = ends[w] - 1 / kF;
                for (int h = 1; h <= orders; ++h) {
                    // (A + jB) / 2F turned by h 2 pi F (start - zero).
                    const double angle = 2 * kPi * kF * h * (start - zero);
                    const double a = want.A[h - 1], b = want.B[h - 1];
                    ExpectClose(2 * kF * got[2 * h], a * std::cos(angle) - b * std::sin(angle),
                                8000, at + " order " + std::to_string(h));
                    ExpectClose(2 * kF * got[2 * h + 1], a * std::sin(angle) + b * std::cos(angle),
                                8000, at + " order " + std::to_string(h));
                }
            }
        }
        if (&c == &cases[0]) {
            EXPECT_GT(marked, 300);  // both marks were met
        }
    }
}

TEST(SlidingPhasors, AWindowOnSamplesHoldsAGapOnlyWhenItHoldsItsSample) {
    // Sample times made as a reader makes them (first time + k * (1 / rate)), window ends as the
    // analyses over time make them (the range's first sample plus so many steps), starts one
    // period before: ends and samples differ in their last bits on many windows. A window whose
    // ends are samples e - N and e holds samples e - N .. e, and a gap spoils it only when it
    // is one of them: not the window that starts right after the gap, nor the one that ends
    // right before it. The one-pass phasors, their plain and their general path, and the
    // Fourier of each window alike.
    for (const double rate : {600.0, 1000.0, 1200.0, 4800.0, 10000.0}) {
        for (const double first : {0.0, 0.3 - 0.2, 0.0123, -0.25, 1.7}) {
            const int N = static_cast<int>(std::lround(rate / kF)), n = 3 * N + 5, gap = 2 * N;
            MasReal t(n), u(n);
            for (int k = 0; k < n; ++k) {
                t[k] = first + k * (1 / rate);
                u[k] = k == gap ? std::numeric_limits<double>::quiet_NaN()
                                : 100 * std::sin(2 * kPi * kF * t[k] + 0.3);
            }
            MasReal ends;
            for (int k = 0; N + k < n; ++k) ends.push_back(t[N] + k * (1 / rate));
            TSlidingFourier f(t.data(), n, 0, {{u.data(), 1}}, kF, 1);
            TSlidingPhasors p(t.data(), n, 0, {{u.data(), 1}}, kF, 1, false, t[0]);
            MasReal y(2 * ends.size());
            std::vector<int> points(ends.size());
            std::vector<uint8_t> spoiled(ends.size());
            p.Windows(ends.data(), ends.size(), y.data(), points.data(), spoiled.data());
            for (size_t w = 0; w < ends.size(); ++w) {
                const int e = N + static_cast<int>(w);
                const bool holds = e - N <= gap && gap <= e;
                const std::string at = std::to_string(rate) + " Hz from " + std::to_string(first) +
                                       ": window to sample " + std::to_string(e);
                f.MoveTo(ends[w]);
                EXPECT_EQ(f.Points, N + 1) << at;
                EXPECT_EQ(std::isnan(f.Signals[0].A[0]), holds) << at;
                EXPECT_EQ(points[w], N + 1) << at;
                EXPECT_EQ(spoiled[w] != 0, holds) << at;
            }
        }
    }
}
