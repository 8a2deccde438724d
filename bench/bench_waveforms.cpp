// Recorded waveforms and power swings: the synthesis of a 100 s swing at the test set's sample
// period with its frames (the largest download a swing makes), the impedance locus of a 100 s
// swing at the preview step, and the cut of a 10 s visible range of six record channels onto
// the test set's grid with the data file written and loaded back into the preview.

#include <benchmark/benchmark.h>

#include <cmath>

#include "graphlib/record/PoleCreate.h"
#include "graphlib/zones/ZonaData.h"
#include "testsys/regimes/DataBeat.h"
#include "testsys/regimes/Digram.h"
#include "testsys/shell/ConfigGeneral.h"
#include "testsys/shell/ResultPole.h"
#include "testsys/shell/TestSetCommands.h"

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
    for (auto _ : state) {
        b.CalcWaveforms(b.Times, b.Values, b.Duration, 0, DeviceSamplePeriod);
        b.BuildFrames(frames, config);
        benchmark::DoNotOptimize(frames.data());
    }
    state.counters["samples"] = static_cast<double>(b.Times.size());
    state.counters["MB"] = static_cast<double>(7 * b.Times.size() * 8 + frames.size()) / 1e6;
}
BENCHMARK(BM_SwingDownloadSynthesis)->Unit(benchmark::kMillisecond);

void BM_SwingLocus(benchmark::State& state) {
    TDataBeat b = SlowSwing();
    TZonaData zones;
    b.Zones = &zones;
    b.CalcWaveforms(b.Times, b.Values, b.Duration, 0, PreviewSampleStep);
    for (auto _ : state) {
        b.CalcLocus(PreviewSampleStep);
        benchmark::DoNotOptimize(zones.Trajectory.data());
    }
    state.counters["points"] = static_cast<double>(zones.Trajectory.size());
}
BENCHMARK(BM_SwingLocus)->Unit(benchmark::kMillisecond);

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

void BM_DigramCutTenSeconds(benchmark::State& state) {
    const TDataDigram source = LongRecord();
    InitResultHead(6, 0);
    auto preview = CreateResultPole(nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        TDataDigram d = source;
        state.ResumeTiming();
        d.Resample(*preview->Head, 5, 15);
        benchmark::DoNotOptimize(d.Values[5].data());
    }
}
BENCHMARK(BM_DigramCutTenSeconds)->Unit(benchmark::kMillisecond);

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
    for (auto _ : state) {
        digram.LoadDataBytes(file, "bench.OGR", config);
        benchmark::DoNotOptimize(preview->Windows.data());
    }
    state.counters["MB"] = static_cast<double>(file.size()) / 1e6;
}
BENCHMARK(BM_DigramDataFileIntoPreview)->Unit(benchmark::kMillisecond);

}  // namespace
