// The own graph file and the COMTRADE export of long records, each beside its floor
// (bench/Floors.h), with "ratio" the figure over the floor:
// - COMTRADE: 16 channels (12 analog, 4 discrete) of 10 s at 10 kHz: the 100,001 data lines
//   built in memory (floor: a copy of as many bytes into fresh memory), then both files written
//   (floor: a raw flushed write of their bytes). The CPU column counts every thread.
// - Own graph file: a display of 16 curves of 1,000,000 points (256 MB of points) written to
//   bytes (floor: a copy of the file's bytes into fresh memory), and read back into a new
//   display on a 1600 x 1000 bitmap as mirvas opens it, to the first painted picture (the
//   display's min/max pyramids built). Floor of the read, the least any open of the file to a
//   first picture must do: the file's bytes copied into memory (kept, as the display's arrays
//   are; the samples are stored as the doubles the display shows, so the copy converts them
//   too), and the first picture's floor (bench/FirstPaintFloor.h: every value looked at once
//   for the extremes of its block, the background filled, and each curve drawn into its
//   window's band as its pixel columns' runs from least to greatest). The display also learns
//   whether each curve's times ascend and their smallest step (what its searches and time
//   scroll need), which the floor leaves out. One open and picture before the timing sets up
//   what a running program has set up long before it opens a file (fonts, painting), so that
//   no iteration pays for it.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/BitmapHost.h"
#include "bench/FirstPaintFloor.h"
#include "bench/Floors.h"
#include "graphlib/config/ConfigGraph.h"
#include "graphlib/files/ComtradeExport.h"
#include "graphlib/files/GraphFile.h"
#include "graphlib/record/PoleCreate.h"
#include "platform/FileIO.h"
#include "tests/support/TempDir.h"

namespace {

constexpr int kChannels = 16;

/// A display of 16 channels of `samples` samples at 10 kHz.
std::unique_ptr<TPoleCreate> LongDisplay(int samples) {
    if (ConfigGraph.MinWindowHeight == 0) SetDefaultConfigGraph(ConfigGraph);
    TFileHeadCreate& head = CreateHead();
    head.Clear();
    MasReal times(samples);
    for (int i = 0; i < samples; ++i) times[i] = i * 1e-4;
    for (int c = 0; c < kChannels; ++c) {
        TData d;
        d.Name = "Канал " + std::to_string(c + 1);
        d.Selected = 1;
        d.Kind = c < 12 ? 0 : 1;
        d.Window = c < 12 ? c + 1 : 13;
        d.Times = times;
        MasReal& values = d.Values.Edit();
        values.resize(samples);
        for (int i = 0; i < samples; ++i)
            values[i] =
                d.Kind == 0 ? (c + 1) * std::sin(2 * M_PI * 50 * times[i] + c) : ((i / 5000) % 2);
        head.Channels.push_back(std::move(d));
    }
    head.ChannelCount = kChannels;
    auto pole = std::make_unique<TPoleCreate>();
    pole->LoadData();
    pole->SetXStart(0);
    pole->SetXEnd(0);
    pole->ApplyXRange();
    head.Clear();
    return pole;
}

TPoleCreate& ComtradeRecord() {
    static auto pole = LongDisplay(100000);
    return *pole;
}

TPoleCreate& GraphFileRecord() {
    static auto pole = LongDisplay(1000000);
    return *pole;
}

}  // namespace

static void BM_ComtradeDataText(benchmark::State& state) {
    TPoleCreate& p = ComtradeRecord();
    TDataComtrade d;
    d.FillFromPole(p);
    size_t bytes = 0;
    double floor = 0, cost = 0;
    for (auto _ : state) {
        const auto t0 = floors::Clock::now();
        const std::string text = ComtradeDataText(p, d);
        cost += floors::Seconds(t0, floors::Clock::now());
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
        state.PauseTiming();
        floor += floors::FreshCopy(text.data(), text.size());
        state.ResumeTiming();
    }
    state.counters["MB"] = bytes / 1e6;
    floors::SetRatio(state, floor, cost);
}
BENCHMARK(BM_ComtradeDataText)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

static void BM_ExportComtradeFiles(benchmark::State& state) {
    TPoleCreate& p = ComtradeRecord();
    TDataComtrade d;
    d.FillFromPole(p);
    TempDir dir;
    floors::MeasureWriter(state, dir.Path(), {dir.File("r.DAT"), dir.File("r.CFG")},
                          [&] { ExportComtrade(p, d, dir.File("r")); });
}
BENCHMARK(BM_ExportComtradeFiles)
    ->Iterations(10)
    ->UseManualTime()
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

static void BM_GraphFileWrite(benchmark::State& state) {
    TPoleCreate& p = GraphFileRecord();
    size_t bytes = 0;
    double floor = 0, cost = 0;
    for (auto _ : state) {
        const auto t0 = floors::Clock::now();
        const Bytes b = GraphFileBytes(p);
        cost += floors::Seconds(t0, floors::Clock::now());
        bytes = b.size();
        benchmark::DoNotOptimize(b.data());
        state.PauseTiming();
        floor += floors::FreshCopy(b.data(), b.size());
        state.ResumeTiming();
    }
    state.counters["MB"] = bytes / 1e6;
    floors::SetRatio(state, floor, cost);
}
BENCHMARK(BM_GraphFileWrite)->UseRealTime()->Unit(benchmark::kMillisecond);

static void BM_GraphFileRead(benchmark::State& state) {
    TPoleCreate& source = GraphFileRecord();
    const Bytes b = GraphFileBytes(source);
    BitmapHost host(1600, 1000);
    QImage scratch(host.image.size(), host.image.format());
    // The floor's copy goes into memory kept from iteration to iteration, as the display's
    // arrays come from memory the one before freed: memory of the file's size fresh from the
    // system in every iteration would cost the floor more page faults than the display meets.
    std::unique_ptr<uint8_t[]> copy(new uint8_t[b.size()]);
    std::memcpy(copy.get(), b.data(), b.size());
    const auto open = [&] {
        TPoleCreate p(&host);
        const bool read = LoadFromData(p, b);
        p.ApplyXRange();
        p.Arrange();
        host.Paint(p);
        benchmark::DoNotOptimize(host.image.constBits());
        return read;
    };
    bool ok = open();
    const int bandHeight = scratch.height() / std::max(1, static_cast<int>(source.Windows.size()));
    std::vector<std::unique_ptr<double[]>> extremes;
    std::vector<size_t> blocks;
    double floor = 0, cost = 0;
    for (auto _ : state) {
        const auto f0 = floors::Clock::now();
        std::memcpy(copy.get(), b.data(), b.size());
        benchmark::DoNotOptimize(copy.get());
        benchmark::ClobberMemory();
        // The extremes first, as the display takes them while reading, then the picture.
        for (const auto& w : source.Windows)
            for (const auto& c : w->Curves) {
                MasReal widened;
                const double* v = c->Values.DoublesFor(widened);
                const size_t n = static_cast<size_t>(c->SampleCount());
                extremes.push_back(floors::BlockExtremes(n, [&](size_t i) { return v[i]; }));
                blocks.push_back((n + floors::kExtremesBlock - 1) / floors::kExtremesBlock);
            }
        floors::Background(scratch);
        for (size_t w = 0, k = 0; w < source.Windows.size(); ++w)
            for (size_t c = 0; c < source.Windows[w]->Curves.size(); ++c, ++k)
                floors::Columns(scratch, extremes[k].get(), blocks[k],
                                static_cast<int>(w) * bandHeight, bandHeight);
        extremes.clear();
        blocks.clear();
        floor += floors::Seconds(f0, floors::Clock::now());
        const auto t0 = floors::Clock::now();
        ok = open();
        const double seconds = floors::Seconds(t0, floors::Clock::now());
        cost += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["read"] = ok;
    floors::SetRatio(state, floor, cost);
}
BENCHMARK(BM_GraphFileRead)->UseManualTime()->Unit(benchmark::kMillisecond);
