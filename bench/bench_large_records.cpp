// The writers of large records: the COMTRADE export and the .PRV save of a record built in
// memory, each beside its floor measured in the same iteration so that they meet the same
// machine load (the load, repaint and scroll of large records are in bench_record_display.cpp).
//
// Floor: a raw flushed write of the same bytes (bench/Floors.h); the CPU column counts the
// writer's threads.
//
// Arguments: channels, samples per channel. 16 x 1,000,000 is the figure; 4 x 100,000,
// 1,000,000 and 10,000,000 show how the cost grows. Counters: "ratio" (figure / floor),
// "floor_ms", "MB".

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "bench/Floors.h"
#include "graphlib/config/ConfigGraph.h"
#include "graphlib/files/ComtradeExport.h"
#include "graphlib/files/DataComtrade.h"
#include "graphlib/files/GraphFile.h"
#include "graphlib/record/PoleCreate.h"
#include "tests/support/TempDir.h"

namespace {

constexpr double kStep = 1e-4;  // [s] 10 kHz

void Settings() {
    if (ConfigGraph.MinWindowHeight == 0) SetDefaultConfigGraph(ConfigGraph);
}

/// Fills the template header with `channels` channels of `samples` samples at 10 kHz: three
/// of four analog (a sine with a ripple), every fourth discrete; each in its own window, the
/// discrete ones together.
void FillTemplate(int channels, int samples) {
    Settings();
    TFileHeadCreate& head = CreateHead();
    head.Clear();
    MasReal times(static_cast<size_t>(samples));
    for (int i = 0; i < samples; ++i) times[i] = i * kStep;
    for (int c = 0; c < channels; ++c) {
        TData d;
        d.Name = "Канал " + std::to_string(c + 1);
        d.Selected = 1;
        d.Kind = c % 4 == 3 ? 1 : 0;
        d.Window = d.Kind == 0 ? c + 1 : channels + 1;
        d.Colour = ConfigGraph.ChannelColors[c % ConfigGraph.ChannelColors.size()];
        d.Times = times;
        MasReal values(static_cast<size_t>(samples));
        for (int i = 0; i < samples; ++i)
            values[i] = d.Kind == 0 ? (c + 1) * std::sin(2 * M_PI * 50 * times[i] + c) +
                                          0.1 * std::sin(i * 0.7)
                                    : (i / (5000 * (c % 7 + 1))) % 2;
        d.Values = std::move(values);
        head.Channels.push_back(std::move(d));
    }
    head.ChannelCount = channels;
}

/// A display of the template, its visible range the whole record, laid out on `host`.
std::unique_ptr<TPoleCreate> LoadDisplay(IPoleGraphHost* host) {
    auto pole = std::make_unique<TPoleCreate>(host);
    pole->LoadData();
    pole->SetXStart(0);
    pole->SetXEnd(0);
    pole->ApplyXRange();
    return pole;
}

/// Registers a benchmark for the figure and the growth series; the longest records take fewer
/// iterations.
template <class F>
void Register(F* f) {
    f->Args({16, 1000000})->Args({4, 100000})->Args({4, 1000000})->Iterations(5);
}

}  // namespace

// --- Writers ---------------------------------------------------------------------------------

static void BM_LargeComtradeExport(benchmark::State& state) {
    FillTemplate(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const std::unique_ptr<TPoleCreate> pole = LoadDisplay(nullptr);
    CreateHead().Clear();
    TDataComtrade data;
    data.FillFromPole(*pole);
    TempDir dir;
    const std::string name = dir.File("r");
    floors::MeasureWriter(state, dir.Path(), {name + ".DAT", name + ".CFG"},
                          [&] { ExportComtrade(*pole, data, name); });
}
BENCHMARK(BM_LargeComtradeExport)
    ->Apply([](auto* b) { Register(b); }) -> UseManualTime() -> MeasureProcessCPUTime()
        -> Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargeComtradeExport)
    ->Args({4, 10000000})
    ->Iterations(2)
    ->UseManualTime()
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

static void BM_LargePrvSave(benchmark::State& state) {
    FillTemplate(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const std::unique_ptr<TPoleCreate> pole = LoadDisplay(nullptr);
    CreateHead().Clear();
    TempDir dir;
    const std::string name = dir.File("r.prv");
    floors::MeasureWriter(state, dir.Path(), {name}, [&] { SaveToFile(*pole, name); });
}
BENCHMARK(BM_LargePrvSave)
    ->Apply([](auto* b) { Register(b); }) -> UseManualTime() -> MeasureProcessCPUTime()
        -> Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargePrvSave)
    ->Args({4, 10000000})
    ->Iterations(2)
    ->UseManualTime()
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
