// Hodographs: the impedance locus runs a one-period Fourier analysis of U and I at every
// sample position; a click in tool 0 tests every drawn segment of the locus; a rescale fits
// the ranges and screen points to every visible point. Measured on records of 10 kHz.
//
// Each beside its floor, "ratio" the figure's time over the floor's (bench/Floors.h):
// - the locus: one pass of a one-period window sliding over U and I sample by sample, the least
//   any such locus must do: each sample's phase factor turned on from the last one's by the
//   step (no sine evaluated), its products with U and I and the trapezoids of the interval that
//   ends at it added to the window's four sums, the leaving interval's (kept in a ring)
//   subtracted, and for each window U / I of its sums (one division: a common phase turns both
//   alike and leaves the ratio alone), R, X and the point's time written (into arrays kept, as
//   the locus writes into the arrays its samples came from) and its flag (into fresh memory, as
//   the locus does). (Until this floor took a sine and a cosine of every sample's phase, which
//   cost more than the whole analysis and let a slow locus pass for a fast one.) The floor takes
//   the times as evenly spaced; the locus takes them as they come (a rate may change, a time
//   may be missing), but on even times it too turns the phase by a step it knows, so the floor
//   is still the least it must do there. Left out of the floor, though the locus must do them:
//   the largest current, the check of every value and time, the phase made anew every so many
//   samples and the visible range of the first period.
// - the click: a look at every segment the click may hit: the squared distance of the click
//   from the segment's two screen points;
// - the rescale: a screen point for every visible point (the ranges may come from what is
//   kept with the samples).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "bench/Floors.h"
#include "graphlib/config/ConfigGraph.h"
#include "graphlib/hodograph/WindowGodographZ.h"
#include "graphlib/record/PoleCreate.h"

namespace {

class BenchPole : public TPoleGraph {
public:
    BenchPole() {
        Kind = 2;
        SubKind = 102;
        SourceFormat = 255;
        Head = std::make_unique<TFileHeadCreate>();
        Config.MainFrequency = 50;
        Config.CurrentTolerance = 5;
        PaintBoxWidth = 1600;
        PaintBoxHeight = 900;
    }
    void LoadData() override {}
    TWindowGodographZ& Window() { return static_cast<TWindowGodographZ&>(*Windows[0]); }
};

/// A fault record of n samples at 10 kHz (200 per period): load, then a fault whose
/// impedance drifts, U on the X array and I on the Y array of the one curve.
std::unique_ptr<BenchPole> FaultRecord(int n) {
    auto p = std::make_unique<BenchPole>();
    auto w = NewHodographWindow(p.get(), 0);
    auto* c = static_cast<TGodograph*>(w->AddCurve(w->NewCurve()));
    MasReal t(n), u(n), i(n);
    for (int k = 0; k < n; ++k) {
        t[k] = k * 1e-4;
        const double wt = 2 * M_PI * 50 * t[k];
        const bool fault = k > n / 4;
        const double im = fault ? 12 : 1, r = fault ? 2 + t[k] : 30, x = fault ? 5 : 8;
        i[k] = im * std::sin(wt);
        u[k] = im * std::hypot(r, x) * std::sin(wt + std::atan2(x, r));
    }
    c->SetPoints(std::move(u), std::move(i), std::move(t));
    p->Windows.push_back(std::move(w));
    p->WindowCount = 1;
    return p;
}

std::unique_ptr<BenchPole> Locus(int n) {
    auto p = FaultRecord(n);
    p->Window().CalcImpedanceLocus();
    p->SetFullXRange();
    p->Arrange();
    return p;
}

/// The floor of the locus (see above) for windows of `width` samples, R, X and the times into
/// `out` (three arrays of the sample count, kept from call to call as the locus writes into the
/// arrays its samples came from), the flags into fresh memory; returns a sum of what it wrote
/// so that nothing is left out.
/// (A function of its own, so that an instruction count, valgrind --tool=callgrind, tells it
/// from the analysis.)
[[gnu::noinline]] double SlidingLocusFloor(const TGodograph& c, double F, int width,
                                           MasReal (&out)[3]) {
    const int n = c.PointCount();
    if (width < 2 || n < width) return 0;
    const double* t = c.PointTimes.data();
    const double* u = c.Times.data();
    MasReal widened;  // none: the locus keeps doubles
    const double* i = c.Values.DoublesFor(widened);
    const int points = n - width + 1;
    for (MasReal& a : out) a.resize(static_cast<size_t>(n));
    double* r = out[0].data();
    double* x = out[1].data();
    double* times = out[2].data();
    std::unique_ptr<uint8_t[]> flags(new uint8_t[points]);
    const double step = t[1] - t[0], angle = 2 * M_PI * F * step;
    const double tr = std::cos(angle), ti = std::sin(angle);
    const int intervals = width - 1;  // of a window
    std::vector<double> ring(4 * static_cast<size_t>(intervals), 0.0);
    double er = 1, ei = 0, sums[4] = {}, last[4] = {u[0], 0, i[0], 0};
    for (int k = 1; k < n; ++k) {
        const double nr = er * tr - ei * ti;
        ei = er * ti + ei * tr;
        er = nr;
        const double y[4] = {u[k] * er, u[k] * ei, i[k] * er, i[k] * ei};
        const double half = (t[k] - t[k - 1]) / 2;
        double* slot = &ring[4 * static_cast<size_t>(k % intervals)];
        for (int j = 0; j < 4; ++j) {
            const double term = half * (last[j] + y[j]);
            sums[j] += term - slot[j];
            slot[j] = term;
            last[j] = y[j];
        }
        const int p = k - width + 1;
        if (p < 0) continue;
        const double den = sums[2] * sums[2] + sums[3] * sums[3];
        const double inverse = 1 / den;
        r[p] = (sums[0] * sums[2] + sums[1] * sums[3]) * inverse;
        x[p] = (sums[1] * sums[2] - sums[0] * sums[3]) * inverse;
        times[p] = t[k];
        flags[p] = den > 0;
    }
    benchmark::DoNotOptimize(flags.get());
    return r[points - 1] + x[points - 1] + times[points - 1];
}

using floors::Seconds;

void BM_ImpedanceLocus(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    double floor = 0, locus = 0;
    bool floorFirst = true;
    MasReal kept[3];
    for (auto _ : state) {
        state.PauseTiming();
        auto p = FaultRecord(n);
        state.ResumeTiming();
        // Floor and locus take turns going first, so that neither always finds the samples in
        // the caches.
        const auto measureFloor = [&] {
            const auto t0 = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(
                SlidingLocusFloor(*p->Window().Locus(), p->Config.MainFrequency, 201, kept));
            floor += Seconds(t0, std::chrono::steady_clock::now());
        };
        if (floorFirst) measureFloor();
        const auto t1 = std::chrono::steady_clock::now();
        p->Window().CalcImpedanceLocus();
        benchmark::DoNotOptimize(p->Window().ValidFlags.data());
        const auto t2 = std::chrono::steady_clock::now();
        if (!floorFirst) {
            auto q = FaultRecord(n);  // the locus replaced the samples
            std::swap(p, q);
            measureFloor();
        }
        floorFirst = !floorFirst;
        locus += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t1, t2));
    }
    floors::SetRatio(state, floor, locus);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ImpedanceLocus)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

/// The click's floor (see above): the nearest squared distance of (x, y) from a segment end.
double ClickFloor(const TGodograph& c, int x, int y) {
    double nearest = 1e300;
    for (size_t i = 0; i + 1 < c.Points.size(); ++i)
        for (const TDrawPoint& p : {c.Points[i], c.Points[i + 1]}) {
            const double dx = p.X - x, dy = p.Y - y;
            nearest = std::min(nearest, dx * dx + dy * dy);
        }
    return nearest;
}

/// The rescale's floor (see above): the visible points' screen points.
double RescaleFloor(const TGodograph& c, std::vector<TDrawPoint>& points) {
    const int first = std::max(c.FirstVisible, 0), last = c.LastVisible;
    points.resize(static_cast<size_t>(std::max(last - first + 1, 0)));
    if (points.empty()) return 0;
    const double x0 = c.Times[first], y0 = c.Values[first], sx = 1e-3, sy = 1e-3;
    for (int i = first; i <= last; ++i)
        points[static_cast<size_t>(i - first)] = {(c.Times[i] - x0) * sx, (y0 - c.Values[i]) * sy};
    return points.back().X;
}

// A click beside the locus: every valid segment is tested.
void BM_HodographHitTestMiss(benchmark::State& state) {
    auto p = Locus(static_cast<int>(state.range(0)));
    TWindowGodographZ& w = p->Window();
    double floor = 0, cost = 0;
    for (auto _ : state) {
        const auto t0 = floors::Clock::now();
        benchmark::DoNotOptimize(ClickFloor(*w.Locus(), 2, 2));
        const auto t1 = floors::Clock::now();
        benchmark::DoNotOptimize(w.HitTest(2, 2));
        const auto t2 = floors::Clock::now();
        floor += Seconds(t0, t1);
        cost += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t1, t2));
    }
    floors::SetRatio(state, floor, cost);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_HodographHitTestMiss)
    ->Arg(100000)
    ->Arg(1000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Ranges, scales and screen points of the whole locus.
void BM_HodographRescale(benchmark::State& state) {
    auto p = Locus(static_cast<int>(state.range(0)));
    std::vector<TDrawPoint> points;
    double floor = 0, cost = 0;
    for (auto _ : state) {
        const auto t0 = floors::Clock::now();
        benchmark::DoNotOptimize(RescaleFloor(*p->Window().Locus(), points));
        const auto t1 = floors::Clock::now();
        p->Rescale();
        const auto t2 = floors::Clock::now();
        floor += Seconds(t0, t1);
        cost += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t1, t2));
    }
    floors::SetRatio(state, floor, cost);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_HodographRescale)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
