// Record-sized numerics: a 16-channel record of 1 M samples per channel is the target size.

#include <benchmark/benchmark.h>

#include <cmath>

#include "graphlib/core/NumericUtils.h"
#include "graphlib/core/Wavelet.h"

namespace {

constexpr double kRate = 10000;  // [Hz]

void Signal(size_t n, MasReal& t, MasReal& v) {
    t.resize(n);
    v.resize(n);
    for (size_t i = 0; i < n; ++i) {
        t[i] = static_cast<double>(i) / kRate;
        v[i] = 100 * std::sin(2 * M_PI * 50 * t[i]) + 3 * std::sin(2 * M_PI * 250 * t[i]);
    }
}

void BM_CalcEffectiveCurve(benchmark::State& state) {
    MasReal t, v, ot, ov;
    Signal(static_cast<size_t>(state.range(0)), t, v);
    for (auto _ : state) {
        CalcEffectiveCurve(t, v, 50, ot, ov);
        benchmark::DoNotOptimize(ov.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CalcEffectiveCurve)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

void BM_ResampleSignal(benchmark::State& state) {
    MasReal t, v, ot, ov;
    const size_t n = static_cast<size_t>(state.range(0));
    Signal(n, t, v);
    for (auto _ : state) {
        // Shifted by half a step so that every grid point interpolates.
        ResampleSignal(t, v, 0, t.back(), 1 / kRate, 0.5 / kRate, 1, ot, ov);
        benchmark::DoNotOptimize(ov.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ResampleSignal)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

void BM_WaveletSmooth(benchmark::State& state) {
    MasReal t, v, out;
    Signal(static_cast<size_t>(state.range(0)), t, v);
    const int order = static_cast<int>(state.range(1));
    for (auto _ : state) {
        WaveletSmooth(order, 7, v, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WaveletSmooth)->Args({1 << 20, 2})->Args({1 << 20, 10})->Unit(benchmark::kMillisecond);

void BM_CalcFourierOnePeriod(benchmark::State& state) {
    MasReal t, v, a, b, ph, amp;
    Signal(200, t, v);  // one 50 Hz period at 10 kHz
    double mean = 0, eff = 0;
    for (auto _ : state) {
        CalcFourier(t, v, static_cast<int>(state.range(0)), 50, a, b, ph, amp, mean, eff);
        benchmark::DoNotOptimize(eff);
    }
}
BENCHMARK(BM_CalcFourierOnePeriod)->Arg(1)->Arg(50)->Unit(benchmark::kMicrosecond);

}  // namespace
