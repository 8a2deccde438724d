// Recorded waveforms and power swings: the synthesis of a 100 s swing at the test set's sample
// period with its frames (the largest download a swing makes), the impedance locus of a 100 s
// swing at the preview step, and the cut of a 10 s visible range of six record channels onto
// the test set's grid with the data file written and loaded back into the preview.
// Floors, measured in the same iteration (bench/Floors.h), the least each must do:
// - the synthesis: every value of every waveform as the sum of the two systems' sinusoids, each
//   phasor turned by its step, and the frames' bytes written, into fresh memory;
// - the locus: one pass of a one-period Fourier window sliding over the voltage and the current
//   (a running sum of each sample times the window's sine and cosine, the leaving sample taken
//   out) with one complex division per point;
// - the cut: each value on the new grid interpolated once between its two neighbours, found by
//   walking the channel once;
// - the data file into the preview: a raw read of its bytes (a copy into fresh memory).

#include <benchmark/benchmark.h>

#include <cmath>
#include <complex>
#include <memory>
#include <vector>

#include "bench/Floors.h"

#include "graphlib/record/PoleCreate.h"
#include "graphlib/zones/ZonaData.h"
#include "testsys/regimes/DataBeat.h"
#include "testsys/regimes/Digram.h"
#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/shell/link/TestSetCommands.h"
#include "testsys/shell/results/ResultPole.h"

namespace {

TDataBeat SlowSwing() {
    TDataBeat b;
    b.System1.XS = 2;
    b.System2.XS = 2;
    b.X1 = 4;
    b.Slip = 0.0006;  // 100 s of asynchronous run
    b.AutoDuration = false;
    b.Duration = 100;
    return b;
}

void BM_SwingDownloadSynthesis(benchmark::State& state) {
    TDataBeat b = SlowSwing();
    const TConfigGeneral config;
    Bytes frames;
    const auto synthesis = [&] {
        b.CalcWaveforms(b.Times, b.Values, b.Duration, 0, DeviceSamplePeriod);
        b.BuildFrames(frames, config);
        benchmark::DoNotOptimize(frames.data());
    };
    synthesis();
    floors::MeasureBeside(
        state,
        [&] {
            for (size_t r = 0; r < b.Values.size(); ++r) {
                const double phase = static_cast<double>(r) * 2.0944;
                floors::Sinusoids({{100, 50, phase, 0}, {100, 50 / (1 - b.Slip), phase, 0}},
                                  DeviceSamplePeriod, b.Times.size());
            }
            floors::FreshCopy(frames.data(), frames.size());
        },
        synthesis);
    state.counters["samples"] = static_cast<double>(b.Times.size());
    state.counters["MB"] = static_cast<double>(7 * b.Times.size() * 8 + frames.size()) / 1e6;
}
BENCHMARK(BM_SwingDownloadSynthesis)->UseManualTime()->Unit(benchmark::kMillisecond);

/// The locus floor: a w-sample window slid over u and i in one pass, u / i at every step.
void SlidingFourierLocus(const MasReal& u, const MasReal& i, size_t w) {
    const size_t n = std::min(u.size(), i.size());
    if (w == 0 || n <= w) return;
    std::vector<std::complex<double>> turn(w);
    for (size_t k = 0; k < w; ++k) turn[k] = std::polar(1.0, -2 * M_PI * k / w);
    std::unique_ptr<std::complex<double>[]> z(new std::complex<double>[n - w]);
    std::complex<double> su, si;
    for (size_t k = 0; k < n; ++k) {
        su += u[k] * turn[k % w];
        si += i[k] * turn[k % w];
        if (k < w) continue;
        su -= u[k - w] * turn[(k - w) % w];
        si -= i[k - w] * turn[(k - w) % w];
        z[k - w] = su / si;
    }
    benchmark::DoNotOptimize(z.get());
}

void BM_SwingLocus(benchmark::State& state) {
    TDataBeat b = SlowSwing();
    TZonaData zones;
    b.Zones = &zones;
    b.CalcWaveforms(b.Times, b.Values, b.Duration, 0, PreviewSampleStep);
    const auto w = static_cast<size_t>(std::llround(1 / b.System1.F / PreviewSampleStep));
    floors::MeasureBeside(
        state, [&] { SlidingFourierLocus(b.Values[0], b.Values[3], w); },
        [&] {
            b.CalcLocus(PreviewSampleStep);
            benchmark::DoNotOptimize(zones.Trajectory.data());
        });
    state.counters["points"] = static_cast<double>(zones.Trajectory.size());
}
BENCHMARK(BM_SwingLocus)->UseManualTime()->Unit(benchmark::kMillisecond);

/// Six channels of a 20 s record at 5 kHz (100 000 samples each).
TDataDigram LongRecord() {
    TDataDigram d;
    for (int i = 0; i < 6; ++i)
        for (int k = 0; k < 100000; ++k) {
            const double t = k * 0.0002;
            d.Times[i].push_back(t);
            d.Values[i].push_back(100 * std::sin(2 * M_PI * 50 * t + i));
        }
    return d;
}

/// The cut's floor: the values of `cut` at its times interpolated from `source` into fresh
/// memory, each channel walked once.
void Interpolate(const TDataDigram& source, const TDataDigram& cut) {
    for (size_t c = 0; c < source.Times.size(); ++c) {
        const MasReal& t = source.Times[c];
        const MasReal& v = source.Values[c];
        const MasReal& at = cut.Times[c];
        if (t.size() < 2 || v.size() < t.size()) continue;
        std::unique_ptr<double[]> o(new double[at.size() + 1]);
        size_t k = 0;
        for (size_t j = 0; j < at.size(); ++j) {
            while (k + 2 < t.size() && t[k + 1] < at[j]) ++k;
            const double span = t[k + 1] - t[k];
            o[j] = v[k] + (v[k + 1] - v[k]) * (span > 0 ? (at[j] - t[k]) / span : 0);
        }
        benchmark::DoNotOptimize(o.get());
    }
}

void BM_DigramCutTenSeconds(benchmark::State& state) {
    const TDataDigram source = LongRecord();
    InitResultHead(6, 0);
    auto preview = CreateResultPole(nullptr);
    TDataDigram d = source;
    d.Resample(*preview->Head, 5, 15);
    const TDataDigram cut = d;
    floors::MeasureBeside(
        state, [&] { Interpolate(source, cut); },
        [&] {
            d.Resample(*preview->Head, 5, 15);
            benchmark::DoNotOptimize(d.Values[5].data());
        },
        [&] { d = source; });
}
BENCHMARK(BM_DigramCutTenSeconds)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_DigramDataFileIntoPreview(benchmark::State& state) {
    const TConfigGeneral config;
    TDigram digram;
    digram.Data = LongRecord();
    InitResultHead(6, 0);
    auto preview = CreateResultPole(nullptr);
    digram.Preview = preview.get();
    digram.UpdateGraph(config, true);
    preview->SetXStart(5);
    preview->SetXEnd(15);
    digram.Data.Resample(*preview->Head, 5, 15);
    const Bytes file = digram.DataFileBytes(config);
    floors::MeasureBeside(
        state, [&] { floors::FreshCopy(file.data(), file.size()); },
        [&] {
            digram.LoadDataBytes(file, "bench.OGR", config);
            benchmark::DoNotOptimize(preview->Windows.data());
        });
    state.counters["MB"] = static_cast<double>(file.size()) / 1e6;
}
BENCHMARK(BM_DigramDataFileIntoPreview)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
