// Hodographs: the impedance locus runs a one-period Fourier analysis of U and I at every
// sample position; a click in tool 0 tests every drawn segment of the locus; a rescale fits
// the ranges and screen points to every visible point. Measured on records of 10 kHz.
//
// Each beside its floor, "ratio" the figure's time over the floor's (bench/Floors.h):
// - the locus: one pass of the fundamental's Fourier integral of U and I over all the samples:
//   the sine and cosine of every sample's phase and the trapezoid sums of both signals'
//   products, the least a window sliding over every sample must do;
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

/// The floor of the locus (see above); returns the integrals' sum so that nothing is left out.
double OnePassFourier(const TGodograph& c, double F) {
    const double w = 2 * M_PI * F;
    const int n = c.PointCount();
    const double* t = c.PointTimes.data();
    const double* u = c.Times.data();
    const double* i = c.Values.data();
    double sums[4] = {}, last[4] = {};
    for (int k = 0; k < n; ++k) {
        const double s = std::sin(w * t[k]), co = std::cos(w * t[k]);
        const double y[4] = {u[k] * s, u[k] * co, i[k] * s, i[k] * co};
        const double half = k ? (t[k] - t[k - 1]) / 2 : 0;
        for (int j = 0; j < 4; ++j) {
            sums[j] += half * (last[j] + y[j]);
            last[j] = y[j];
        }
    }
    return sums[0] + sums[1] + sums[2] + sums[3];
}

using floors::Seconds;

void BM_ImpedanceLocus(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    double floor = 0, locus = 0;
    bool floorFirst = true;
    for (auto _ : state) {
        state.PauseTiming();
        auto p = FaultRecord(n);
        state.ResumeTiming();
        // Floor and locus take turns going first, so that neither always finds the samples in
        // the caches.
        const auto measureFloor = [&] {
            const auto t0 = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(OnePassFourier(*p->Window().Locus(), p->Config.MainFrequency));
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
