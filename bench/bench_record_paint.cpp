// Repaint of a long record: 16 channels of 1,000,000 samples each (12 analog, 4 discrete)
// shown whole in a display 1600 pixels wide, painted through the QPainter canvas onto a bitmap.
// The goal is well under 50 ms per full repaint.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "bench/BitmapHost.h"
#include "graphlib/config/ConfigGraph.h"
#include "graphlib/record/PoleCreate.h"

namespace {

constexpr int kChannels = 16;
constexpr int kSamples = 1000000;
constexpr int kWidth = 1600;
constexpr int kHeight = 1000;

struct LongRecord {
    LongRecord() {
        if (ConfigGraph.MinWindowHeight == 0) SetDefaultConfigGraph(ConfigGraph);
        TFileHeadCreate& head = CreateHead();
        head.Clear();
        MasReal times(kSamples);
        for (int i = 0; i < kSamples; ++i) times[i] = i * 1e-4;  // 10 kHz, 100 s
        for (int c = 0; c < kChannels; ++c) {
            TData d;
            d.Name = "Канал " + std::to_string(c + 1);
            d.Selected = 1;
            d.Kind = c < 12 ? 0 : 1;
            d.Window = c < 12 ? c + 1 : 13;
            d.Colour = ConfigGraph.ChannelColors[c];
            d.Times = times;
            MasReal& values = d.Values.Edit();
            values.resize(kSamples);
            for (int i = 0; i < kSamples; ++i)
                values[i] = d.Kind == 0 ? (c + 1) * std::sin(2 * M_PI * 50 * times[i] + c) +
                                              0.1 * std::sin(i * 0.7)
                                        : ((i / (5000 * (c - 10))) % 2);
            head.Channels.push_back(std::move(d));
        }
        head.ChannelCount = kChannels;
        pole = std::make_unique<TPoleCreate>(&host);
        pole->LoadData();
        pole->SetXStart(0);
        pole->SetXEnd(0);
        pole->ApplyXRange();
        pole->Arrange();
        head.Clear();
    }
    BitmapHost host{kWidth, kHeight};
    std::unique_ptr<TPoleCreate> pole;
};

LongRecord& Record() {
    static LongRecord r;
    return r;
}

}  // namespace

// A full repaint after a range or scale change: ranges, scales, curve points, axes, painting.
static void BM_RecordFullRepaint(benchmark::State& state) {
    LongRecord& r = Record();
    for (auto _ : state) {
        r.pole->Rescale();
        r.host.Paint(*r.pole);
    }
    state.counters["points"] = static_cast<double>(kChannels) * kSamples;
}
BENCHMARK(BM_RecordFullRepaint)->Unit(benchmark::kMillisecond);

// The same with every channel shifted in time (recorder skew, aligned records).
static void BM_RecordFullRepaintShifted(benchmark::State& state) {
    LongRecord& r = Record();
    auto shift = [&](double s) {
        for (auto& w : r.pole->Windows)
            for (auto& c : w->Curves) c->TimeShift = s;
        r.pole->SetXStart(0);
        r.pole->SetXEnd(0);
        r.pole->ApplyXRange();
    };
    shift(0.0013);
    for (auto _ : state) {
        r.pole->Rescale();
        r.host.Paint(*r.pole);
    }
    shift(0);
}
BENCHMARK(BM_RecordFullRepaintShifted)->Unit(benchmark::kMillisecond);

// Scrolling a window of half the record across it, one step per repaint.
static void BM_RecordScrollRepaint(benchmark::State& state) {
    LongRecord& r = Record();
    double start = 0;
    for (auto _ : state) {
        start = start > 45 ? 0 : start + 1.7;
        r.pole->TimeScrollChange(start, start + 50);
        r.host.Paint(*r.pole);
    }
    r.pole->SetXStart(0);
    r.pole->SetXEnd(0);
    r.pole->ApplyXRange();
}
BENCHMARK(BM_RecordScrollRepaint)->Unit(benchmark::kMillisecond);

// A new layout (window resize) and its repaint.
static void BM_RecordArrange(benchmark::State& state) {
    LongRecord& r = Record();
    for (auto _ : state) {
        r.pole->Arrange();
        r.host.Paint(*r.pole);
    }
}
BENCHMARK(BM_RecordArrange)->Unit(benchmark::kMillisecond);
