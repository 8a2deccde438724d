// The analyses over time on a long record: symmetrical components and powers of six channels
// (Ua .. Ic) over 10 s at 10 kHz (100,000 samples each, one window end per sample), next to one
// plain pass over the same samples (the fundamental's sine and cosine products of every sample
// of the six channels, summed). Each iteration runs the pass and then the analysis, so that both
// meet the same machine load; the counter "ratio" is the analysis's time over the pass's.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "graphlib/config/ConfigGraph.h"
#include "graphlib/record/PoleCreate.h"
#include "oscillograph/RangeAnalysis.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kSamples = 100000;  // 10 s at 10 kHz
constexpr double kStep = 1e-4;

std::unique_ptr<TPoleCreate> LongRecord() {
    TFileHeadCreate& head = CreateHead();
    head.Clear();
    head.Channels.clear();
    MasReal times(kSamples);
    for (int i = 0; i < kSamples; ++i) times[i] = i * kStep;
    for (int c = 0; c < 6; ++c) {
        TData ch;
        ch.Selected = 1;
        ch.Name = std::string(c < 3 ? "U" : "I") + "abc"[c % 3];
        ch.Window = 1 + c / 3;
        ch.Times = times;
        ch.Values.resize(kSamples);
        const double m = c < 3 ? 100 : 10, lag = c < 3 ? 0 : 0.5;
        for (int i = 0; i < kSamples; ++i)
            ch.Values[i] = m * std::sin(2 * kPi * 50 * times[i] - (c % 3) * 2 * kPi / 3 - lag) +
                           0.1 * m * std::sin(2 * kPi * 150 * times[i]);
        head.Channels.push_back(std::move(ch));
    }
    head.ChannelCount = head.AnalogCount = 6;
    auto d = std::make_unique<TPoleCreate>();
    d->Config.Layout = 0;
    d->LoadData();
    head.Clear();
    head.Channels.clear();
    return d;
}

/// One pass over the samples of the curves: the fundamental's products, summed.
double OnePass(const std::vector<TGraph*>& curves) {
    double re = 0, im = 0;
    for (const TGraph* c : curves)
        for (int i = 0; i < c->SampleCount(); ++i) {
            const double a = 2 * kPi * 50 * c->Times[i];
            re += c->Values[i] * std::cos(a);
            im += c->Values[i] * std::sin(a);
        }
    return re + im;
}

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

void OverTime(benchmark::State& state, bool powers) {
    SetDefaultConfigGraph(ConfigGraph);
    const auto display = LongRecord();
    const std::vector<TGraph*> curves = AnalogCurveList(*display);
    MasReal ends;
    if (!TimeWindowEnds(0.02, (kSamples - 1) * kStep, display->GetMinTimeStep(), ends))
        state.SkipWithError("no window ends");
    double pass = 0, analysis = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(OnePass(curves));
        const auto t1 = std::chrono::steady_clock::now();
        TTimeSeries out;
        if (powers)
            PowersOverTime(curves, ends, 50, 13, out);
        else
            SymmetricalComponentsOverTime(curves, ends, 50, 10, 0.05, out);
        benchmark::DoNotOptimize(out.Series[0].data());
        const auto t2 = std::chrono::steady_clock::now();
        pass += Seconds(t0, t1);
        analysis += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t1, t2));
    }
    state.counters["floor_ms"] = 1000 * pass / static_cast<double>(state.iterations());
    state.counters["ratio"] = pass > 0 ? analysis / pass : 0;
    state.counters["windows"] = static_cast<double>(ends.size());
}

void BM_SymmetricalComponentsOverTime(benchmark::State& state) {
    OverTime(state, false);
}
void BM_PowersOverTime(benchmark::State& state) {
    OverTime(state, true);
}

}  // namespace

BENCHMARK(BM_SymmetricalComponentsOverTime)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PowersOverTime)->UseManualTime()->Unit(benchmark::kMillisecond);
