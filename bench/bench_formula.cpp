// The formula language: a formula of ten nodes evaluated over two signals of 10^6 samples,
// against the floor of the same arithmetic written as one plain loop, measured in the same run.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

#include "oscillograph/TreeFunc.h"

namespace {

constexpr size_t kSamples = 1000000;

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

void BM_FormulaTenNodes(benchmark::State& state) {
    MasReal times(kSamples), a(kSamples), b(kSamples);
    for (size_t k = 0; k < kSamples; ++k) {
        times[k] = static_cast<double>(k) * 1e-4;
        a[k] = 100 * std::sin(2 * M_PI * 50 * times[k]);
        b[k] = 5 * std::sin(2 * M_PI * 50 * times[k] - 1.1);
    }
    TFormulaBindings bindings;
    const long t = bindings.AddArray(times), ha = bindings.AddArray(a), hb = bindings.AddArray(b);
    const std::string A = "[Ua.2." + std::to_string(ha) + "." + std::to_string(t) + "]";
    const std::string B = "[Ia.2." + std::to_string(hb) + "." + std::to_string(t) + "]";
    // Five operators, four operands and a function: the instantaneous power and a threshold.
    const std::string text = "ABS(" + A + "*" + B + "/1000-2)+(" + A + ">50)";
    double plain = 0, formula = 0;
    MasReal floor(kSamples);
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        for (size_t k = 0; k < kSamples; ++k)
            floor[k] = std::fabs(a[k] * b[k] / 1000 - 2) + (a[k] > 50 ? 1 : 0);
        benchmark::DoNotOptimize(floor.data());
        const auto t1 = std::chrono::steady_clock::now();
        TTreeFunc tree(text, bindings);
        MasReal tm = times, values;
        tree.Evaluate(*tree.Root, tm, values);
        benchmark::DoNotOptimize(values.data());
        const auto t2 = std::chrono::steady_clock::now();
        if (tree.Error != 0 || values.size() != kSamples) state.SkipWithError("formula failed");
        plain += Seconds(t0, t1);
        formula += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t1, t2));
    }
    state.counters["floor_ms"] = 1000 * plain / static_cast<double>(state.iterations());
    state.counters["ratio"] = plain > 0 ? formula / plain : 0;
}
BENCHMARK(BM_FormulaTenNodes)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
