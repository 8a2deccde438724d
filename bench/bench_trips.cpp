// The short-pulse filter on a long output list: a chattering relay over a long run, beside its
// floor, one pass over the list looking at the gap before each entry (counting those long
// enough); "ratio" is the filter's time over the floor's (bench/Floors.h).

#include <benchmark/benchmark.h>

#include "bench/Floors.h"
#include "testsys/shell/config/Trip.h"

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
    double floor = 0, cost = 0;
    for (auto _ : state) {
        TTripContact trips;
        trips.TripsOut[0] = chatter;
        const auto t0 = floors::Clock::now();
        size_t kept = 0;
        for (size_t k = 1; k < chatter.size(); ++k)
            kept += chatter[k].Time - chatter[k - 1].Time > 0.004 ? 1 : 0;
        benchmark::DoNotOptimize(kept);
        const auto t1 = floors::Clock::now();
        trips.RemoveShortPulses(0, 4.0, 5.0);
        benchmark::DoNotOptimize(trips.TripsOut[0].data());
        const auto t2 = floors::Clock::now();
        floor += floors::Seconds(t0, t1);
        cost += floors::Seconds(t1, t2);
        state.SetIterationTime(floors::Seconds(t1, t2));
    }
    floors::SetRatio(state, floor, cost);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n));
}
BENCHMARK(BM_RemoveShortPulses)->Arg(1000)->Arg(100000)->UseManualTime();

}  // namespace
