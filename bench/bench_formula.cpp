// The formula language: a formula of ten nodes evaluated over two signals of 10^6 samples,
// against the floor of the same arithmetic written as one plain loop into a fresh array (the
// result is a new signal) with each value checked to be a number, as the formula must refuse an
// overflow; measured in the same run (bench/Floors.h).

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "bench/Floors.h"
#include "oscillograph/TreeFunc.h"

namespace {

constexpr size_t kSamples = 1000000;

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
    bool failed = false;
    floors::MeasureBeside(
        state,
        [&] {
            std::unique_ptr<double[]> floor(new double[kSamples]);
            bool finite = true;
            for (size_t k = 0; k < kSamples; ++k) {
                floor[k] = std::fabs(a[k] * b[k] / 1000 - 2) + (a[k] > 50 ? 1 : 0);
                finite = finite && std::isfinite(floor[k]);
            }
            benchmark::DoNotOptimize(floor.get());
            benchmark::DoNotOptimize(finite);
        },
        [&] {
            TTreeFunc tree(text, bindings);
            MasReal tm = times, values;
            tree.Evaluate(*tree.Root, tm, values);
            benchmark::DoNotOptimize(values.data());
            failed = failed || tree.Error != 0 || values.size() != kSamples;
        });
    if (failed) state.SkipWithError("formula failed");
}
BENCHMARK(BM_FormulaTenNodes)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
