// Hodographs: the impedance locus runs a one-period Fourier analysis of U and I at every
// sample position; a click in tool 0 tests every drawn segment of the locus; a rescale fits
// the ranges and screen points to every visible point. Measured on records of 10 kHz.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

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

void BM_ImpedanceLocus(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto p = FaultRecord(n);
        state.ResumeTiming();
        p->Window().CalcImpedanceLocus();
        benchmark::DoNotOptimize(p->Window().ValidFlags.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ImpedanceLocus)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A click beside the locus: every valid segment is tested.
void BM_HodographHitTestMiss(benchmark::State& state) {
    auto p = Locus(static_cast<int>(state.range(0)));
    TWindowGodographZ& w = p->Window();
    for (auto _ : state) benchmark::DoNotOptimize(w.HitTest(2, 2));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_HodographHitTestMiss)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Ranges, scales and screen points of the whole locus.
void BM_HodographRescale(benchmark::State& state) {
    auto p = Locus(static_cast<int>(state.range(0)));
    for (auto _ : state) p->Rescale();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_HodographRescale)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
