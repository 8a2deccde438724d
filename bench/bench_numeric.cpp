// Record-sized numerics: a 16-channel record of 1 M samples per channel is the target size;
// the effective curve and the resampling of one channel are measured at 10,000 to 10,000,000
// samples.
// Each beside its floor, the least work it must do, measured in the same iteration; "ratio" is
// the figure's time over the floor's (bench/Floors.h):
// - effective curve: one pass over the samples, the window slid sample by sample (each
//   interval's trapezoid of squares computed once, kept, and taken out again as it leaves), the
//   window's end placed in its last interval, and for each window the effective value (a square
//   root) and its time written: the curve is both arrays (bench/Floors.h, SlidingEffective).
//   (Until this floor wrote the running sum of the whole record, and before that the sums alone:
//   less than any sliding window does.)
// - resampling: for each grid point its time (the grid's start plus the point's number times
//   the step: a multiplication) and the value of the straight line through the two samples
//   around it (a division by their interval: the samples' times need not be even), both
//   written; the grid and the samples both regular, so that no search is needed. (Until this
//   floor took each grid time with a division by the rate, which no resampling needs, and
//   before that the mean of the two samples, writing no times: less than any resampling of
//   uneven samples does.)
// - wavelet smoothing: the filter bank with every detail zero, the least any smoothing that
//   drops the details must compute: at each level the approximation (the filter's 2 * order
//   taps at every second sample), then each level rebuilt from it alone (order taps a sample),
//   all into fresh memory;
// - Fourier of one period: for each harmonic the sine and cosine of every sample's phase and
//   their products summed.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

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

void BM_CalcEffectiveCurve(benchmark::State& state) {
    MasReal t, v, ot, ov, floor, floorTimes;
    Signal(static_cast<size_t>(state.range(0)), t, v);
    floors::MeasureBesideKept(
        state,
        [&] {
            floor.resize(v.size());
            floorTimes.resize(v.size());
            floors::SlidingEffective(
                v.size(), static_cast<size_t>(kRate / 50), 50, [&](size_t i) { return t[i]; },
                [&](size_t i) { return v[i]; },
                [&](size_t i, double time, double value) {
                    floorTimes[i] = time;
                    floor[i] = value;
                });
            benchmark::DoNotOptimize(floor.data());
            benchmark::DoNotOptimize(floorTimes.data());
        },
        [&] {
            CalcEffectiveCurve(t, v, 50, ot, ov);
            benchmark::DoNotOptimize(ov.data());
        });
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CalcEffectiveCurve)
    ->RangeMultiplier(10)
    ->Range(10000, 10000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_ResampleSignal(benchmark::State& state) {
    MasReal t, v, ot, ov, floor, floorTimes;
    const size_t n = static_cast<size_t>(state.range(0));
    Signal(n, t, v);
    const double step = 1 / kRate, shift = 0.5 / kRate;
    floors::MeasureBesideKept(
        state,
        [&] {
            floor.resize(n);
            floorTimes.resize(n);
            for (size_t i = 0; i + 1 < n; ++i) {
                const double at = shift + static_cast<double>(i) * step;
                floorTimes[i] = at;
                floor[i] = v[i] + (v[i + 1] - v[i]) * ((at - t[i]) / (t[i + 1] - t[i]));
            }
            benchmark::DoNotOptimize(floor.data());
            benchmark::DoNotOptimize(floorTimes.data());
        },
        [&] {
            // Shifted by half a step so that every grid point interpolates.
            ResampleSignal(t, v, 0, t.back(), 1 / kRate, 0.5 / kRate, 1, ot, ov);
            benchmark::DoNotOptimize(ov.data());
        });
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ResampleSignal)
    ->RangeMultiplier(10)
    ->Range(10000, 10000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

/// The smoothing floor: `levels` levels of an m-tap filter down and back up, details zero.
void SmoothingFloor(const MasReal& v, size_t m, int levels) {
    std::vector<std::unique_ptr<double[]>> kept;
    const double* x = v.data();
    size_t n = v.size();
    for (int l = 0; l < levels && n >= 2 * m; ++l) {
        const size_t half = n / 2;
        std::unique_ptr<double[]> e(new double[n + m]);  // the level, its start again after it
        std::copy(x, x + n, e.get());
        std::copy(x, x + m, e.get() + n);
        kept.emplace_back(new double[half]);
        double* a = kept.back().get();
        for (size_t i = 0; i < half; ++i) {
            double sum = 0;
            for (size_t j = 0; j < m; ++j) sum += e[2 * i + j] * 0.5;
            a[i] = sum;
        }
        x = a;
        n = half;
    }
    std::unique_ptr<double[]> rebuilt;
    for (size_t l = kept.size(); l > 0; --l) {
        std::unique_ptr<double[]> e(new double[n + m]);
        std::copy(x, x + n, e.get());
        std::copy(x, x + std::min(n, m), e.get() + n);
        std::unique_ptr<double[]> up(new double[2 * n]);
        for (size_t i = 0; i < 2 * n; ++i) {
            double sum = 0;
            for (size_t j = 0; j < m / 2; ++j) sum += e[i / 2 + j] * 0.5;
            up[i] = sum;
        }
        rebuilt = std::move(up);
        x = rebuilt.get();
        n *= 2;
    }
    benchmark::DoNotOptimize(x);
}

void BM_WaveletSmooth(benchmark::State& state) {
    MasReal t, v, out;
    Signal(static_cast<size_t>(state.range(0)), t, v);
    const int order = static_cast<int>(state.range(1));
    floors::MeasureBeside(
        state, [&] { SmoothingFloor(v, static_cast<size_t>(2 * order), 7); },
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
    floors::MeasureBeside(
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
