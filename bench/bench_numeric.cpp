// Record-sized numerics: a 16-channel record of 1 M samples per channel is the target size.
// Each beside its floor, the least work it must do, measured in the same iteration; "ratio" is
// the figure's time over the floor's (bench/Floors.h):
// - effective curve: one pass over the samples, the running trapezoid sum of the squares
//   written for each;
// - resampling: a value for each grid point from the two samples around it (the grid and the
//   samples both regular, so that no search is needed);
// - wavelet smoothing: each sample read and its result written once (a copy);
// - Fourier of one period: for each harmonic the sine and cosine of every sample's phase and
//   their products summed.

#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>

#include "bench/Floors.h"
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

/// Times `figure` and `floor` in each iteration and sets the ratio.
void Beside(benchmark::State& state, const std::function<void()>& floor,
            const std::function<void()>& figure) {
    double floorSeconds = 0, figureSeconds = 0;
    for (auto _ : state) {
        const auto t0 = floors::Clock::now();
        floor();
        const auto t1 = floors::Clock::now();
        figure();
        const auto t2 = floors::Clock::now();
        floorSeconds += floors::Seconds(t0, t1);
        figureSeconds += floors::Seconds(t1, t2);
        state.SetIterationTime(floors::Seconds(t1, t2));
    }
    floors::SetRatio(state, floorSeconds, figureSeconds);
}

void BM_CalcEffectiveCurve(benchmark::State& state) {
    MasReal t, v, ot, ov, floor;
    Signal(static_cast<size_t>(state.range(0)), t, v);
    Beside(
        state,
        [&] {
            floor.resize(v.size());
            double sum = 0;
            for (size_t i = 1; i < v.size(); ++i) {
                sum += (t[i] - t[i - 1]) * (v[i - 1] * v[i - 1] + v[i] * v[i]) / 2;
                floor[i] = sum;
            }
            benchmark::DoNotOptimize(floor.data());
        },
        [&] {
            CalcEffectiveCurve(t, v, 50, ot, ov);
            benchmark::DoNotOptimize(ov.data());
        });
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CalcEffectiveCurve)->Arg(1 << 20)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ResampleSignal(benchmark::State& state) {
    MasReal t, v, ot, ov, floor;
    const size_t n = static_cast<size_t>(state.range(0));
    Signal(n, t, v);
    Beside(
        state,
        [&] {
            floor.resize(n);
            for (size_t i = 0; i + 1 < n; ++i) floor[i] = (v[i] + v[i + 1]) / 2;
            benchmark::DoNotOptimize(floor.data());
        },
        [&] {
            // Shifted by half a step so that every grid point interpolates.
            ResampleSignal(t, v, 0, t.back(), 1 / kRate, 0.5 / kRate, 1, ot, ov);
            benchmark::DoNotOptimize(ov.data());
        });
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ResampleSignal)->Arg(1 << 20)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_WaveletSmooth(benchmark::State& state) {
    MasReal t, v, out, floor;
    Signal(static_cast<size_t>(state.range(0)), t, v);
    const int order = static_cast<int>(state.range(1));
    Beside(
        state,
        [&] {
            floor.assign(v.begin(), v.end());
            benchmark::DoNotOptimize(floor.data());
        },
        [&] {
            WaveletSmooth(order, 7, v, out);
            benchmark::DoNotOptimize(out.data());
        });
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WaveletSmooth)
    ->Args({1 << 20, 2})
    ->Args({1 << 20, 10})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_CalcFourierOnePeriod(benchmark::State& state) {
    MasReal t, v, a, b, ph, amp;
    Signal(200, t, v);  // one 50 Hz period at 10 kHz
    const int harmonics = static_cast<int>(state.range(0));
    double mean = 0, eff = 0;
    Beside(
        state,
        [&] {
            double sum = 0;
            for (int h = 1; h <= harmonics; ++h)
                for (size_t i = 0; i < t.size(); ++i) {
                    const double w = 2 * M_PI * 50 * h * t[i];
                    sum += v[i] * std::sin(w) + v[i] * std::cos(w);
                }
            benchmark::DoNotOptimize(sum);
        },
        [&] {
            CalcFourier(t, v, harmonics, 50, a, b, ph, amp, mean, eff);
            benchmark::DoNotOptimize(eff);
        });
}
BENCHMARK(BM_CalcFourierOnePeriod)->Arg(1)->Arg(50)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
