// The own graph file and the COMTRADE export of long records.
// - COMTRADE: 16 channels (12 analog, 4 discrete) of 10 s at 10 kHz: the configuration and
//   100,001 data lines built in memory, then both files written.
// - Own graph file: a display of 16 curves of 1,000,000 points (256 MB of points) written to
//   bytes and read back into a new display.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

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
        d.Values.resize(samples);
        for (int i = 0; i < samples; ++i)
            d.Values[i] =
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
    for (auto _ : state) {
        const std::string text = ComtradeDataText(p, d);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["MB"] = bytes / 1e6;
}
BENCHMARK(BM_ComtradeDataText)->Unit(benchmark::kMillisecond);

static void BM_ExportComtradeFiles(benchmark::State& state) {
    TPoleCreate& p = ComtradeRecord();
    TDataComtrade d;
    d.FillFromPole(p);
    TempDir dir;
    for (auto _ : state) {
        state.PauseTiming();
        std::remove(dir.File("r.CFG").c_str());  // no question to answer
        state.ResumeTiming();
        ExportComtrade(p, d, dir.File("r"));
    }
}
BENCHMARK(BM_ExportComtradeFiles)->Unit(benchmark::kMillisecond);

static void BM_GraphFileWrite(benchmark::State& state) {
    TPoleCreate& p = GraphFileRecord();
    size_t bytes = 0;
    for (auto _ : state) {
        const Bytes b = GraphFileBytes(p);
        bytes = b.size();
        benchmark::DoNotOptimize(b.data());
    }
    state.counters["MB"] = bytes / 1e6;
}
BENCHMARK(BM_GraphFileWrite)->Unit(benchmark::kMillisecond);

static void BM_GraphFileRead(benchmark::State& state) {
    const Bytes b = GraphFileBytes(GraphFileRecord());
    bool ok = false;
    for (auto _ : state) {
        TPoleCreate p;
        ok = LoadFromData(p, b);
    }
    state.counters["read"] = ok;
}
BENCHMARK(BM_GraphFileRead)->Unit(benchmark::kMillisecond);
