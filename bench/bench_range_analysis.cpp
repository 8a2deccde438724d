// The analyses over time on a long record: symmetrical components and powers of six channels
// (Ua .. Ic) over 10 s at 10 kHz (100,000 samples each, one window end per sample), next to the
// least work of a one-period window slid over them (bench/Floors.h): for every sample of the six
// channels and every harmonic order the analysis takes, the sample times the window's cosine and
// sine added to running sums and the leaving sample's taken out (the window's cosines and sines
// in a table, the index stepped on from sample to sample), and the twelve series written into
// fresh memory, one value per window end, all twelve held at once as the result holds them.
// (Until this floor found each table index by a division, which cost it more than the sums
// themselves, and wrote each series into the memory the one before had freed.)

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bench/Floors.h"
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
        MasReal& values = ch.Values.Edit();
        values.resize(kSamples);
        const double m = c < 3 ? 100 : 10, lag = c < 3 ? 0 : 0.5;
        for (int i = 0; i < kSamples; ++i)
            values[i] = m * std::sin(2 * kPi * 50 * times[i] - (c % 3) * 2 * kPi / 3 - lag) +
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

/// The floor: a window of `w` samples slid over every curve for `orders` harmonics; 12 series
/// of `windows` values written.
void SlidingPass(const std::vector<TGraph*>& curves, size_t w, int orders, size_t windows) {
    std::vector<double> cosine(w), sine(w);
    for (size_t k = 0; k < w; ++k) {
        cosine[k] = std::cos(2 * kPi * static_cast<double>(k) / static_cast<double>(w));
        sine[k] = std::sin(2 * kPi * static_cast<double>(k) / static_cast<double>(w));
    }
    double total = 0;
    for (const TGraph* c : curves)
        for (int h = 1; h <= orders; ++h) {
            double re = 0, im = 0;
            const auto n = static_cast<size_t>(c->SampleCount());
            // The sample leaving the window has the entering one's phase: one table index.
            MasReal widened;
            const double* v = c->Values.DoublesFor(widened);
            const size_t turn = static_cast<size_t>(h) % w;
            size_t at = 0;
            for (size_t i = 0; i < n; ++i) {
                const double d = i < w ? v[i] : v[i] - v[i - w];
                re += d * cosine[at];
                im += d * sine[at];
                at += turn;
                if (at >= w) at -= w;
            }
            total += re + im;
        }
    // The twelve series are the result: all of them are held at once.
    std::unique_ptr<double[]> series[12];
    for (auto& s : series) {
        s.reset(new double[windows + 1]);
        for (size_t i = 0; i < windows; ++i) s[i] = total;
        benchmark::DoNotOptimize(s.get());
    }
    benchmark::DoNotOptimize(total);
}

void OverTime(benchmark::State& state, bool powers) {
    SetDefaultConfigGraph(ConfigGraph);
    const auto display = LongRecord();
    const std::vector<TGraph*> curves = AnalogCurveList(*display);
    MasReal ends;
    if (!TimeWindowEnds(0.02, (kSamples - 1) * kStep, display->GetMinTimeStep(), ends))
        state.SkipWithError("no window ends");
    const auto w = static_cast<size_t>(std::lround(0.02 / kStep));
    floors::MeasureBeside(
        state, [&] { SlidingPass(curves, w, powers ? 13 : 1, ends.size()); },
        [&] {
            TTimeSeries out;
            if (powers)
                PowersOverTime(curves, ends, 50, 13, out);
            else
                SymmetricalComponentsOverTime(curves, ends, 50, 10, 0.05, out);
            benchmark::DoNotOptimize(out.Series[0].data());
        });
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
