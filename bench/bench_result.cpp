// The run result of a long composite regime: twelve curves of 100 s at the 1 ms preview step
// with their effective values, and the binary channels, loaded into the result display.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "graphlib/config/ConfigGraph.h"
#include "graphlib/record/PoleCreate.h"
#include "testsys/shell/ConfigGeneral.h"
#include "testsys/shell/DataResult.h"
#include "testsys/shell/ResultPole.h"
#include "testsys/shell/Trip.h"

namespace {

void FillCurves(TDataResult& r, size_t n) {
    for (int k = 0; k < 6; ++k) {
        r.Coords[k].clear();
        r.Coords[k].reserve(n);
        for (size_t s = 0; s < n; ++s) {
            const double t = s * 0.001;
            r.Coords[k].push_back({t, 100 * std::sin(2 * M_PI * 50 * t - k * 2.0944)});
        }
    }
}

void BM_CalcEffectiveValues(benchmark::State& state) {
    TDataResult r;
    FillCurves(r, static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        r.CalcEffectiveValues();
        benchmark::DoNotOptimize(r.Coords[11].data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * 6 * state.range(0)));
}
BENCHMARK(BM_CalcEffectiveValues)->Arg(10001)->Arg(100001)->Unit(benchmark::kMillisecond);

void BM_ShowResultGraph(benchmark::State& state) {
    const auto n = static_cast<size_t>(state.range(0));
    TConfigGeneral config;
    TTripContact trips;
    for (int i = 0; i < 8; ++i) {
        config.BinaryIn[i].Enabled = true;
        config.BinaryOut[i].Enabled = true;
        for (int k = 0; k < 50; ++k) {
            trips.TripsIn[i].push_back({k % 2 == 0 ? 1 : 0, k * 1.0 + i * 0.01, k * 1.0});
            trips.TripsOut[i].push_back({k % 2 == 0 ? 1 : 0, k * 1.0 + 0.5, k * 1.0 + 0.5});
        }
    }
    InitResultHead(6, 0);
    auto display = CreateResultPole(nullptr);
    TDataResult r;
    r.Display = display.get();
    FillCurves(r, n);
    r.CalcEffectiveValues();
    r.BuildBinaryResults(config, &trips);
    for (auto _ : state) {
        r.ShowResultGraph(true);
        benchmark::DoNotOptimize(display->Windows.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * 12 * n));
}
BENCHMARK(BM_ShowResultGraph)->Arg(10001)->Arg(100001)->Unit(benchmark::kMillisecond);

}  // namespace
