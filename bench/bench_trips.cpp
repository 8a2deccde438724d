// The short-pulse filter on a long output list: a chattering relay over a long run.

#include <benchmark/benchmark.h>

#include "testsys/shell/Trip.h"

namespace {

void BM_RemoveShortPulses(benchmark::State& state) {
    const auto n = static_cast<size_t>(state.range(0));
    TTripList chatter;
    chatter.reserve(n);
    double t = 0;
    for (size_t k = 0; k < n; ++k) {
        t += k % 4 == 3 ? 0.010 : 0.001;  // three short gaps, then a long one
        chatter.push_back({static_cast<int32_t>(k % 2), t, t});
    }
    for (auto _ : state) {
        state.PauseTiming();
        TTripContact trips;
        trips.TripsOut[0] = chatter;
        state.ResumeTiming();
        trips.RemoveShortPulses(0, 4.0, 5.0);
        benchmark::DoNotOptimize(trips.TripsOut[0].data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n));
}
BENCHMARK(BM_RemoveShortPulses)->Arg(1000)->Arg(100000);

}  // namespace
