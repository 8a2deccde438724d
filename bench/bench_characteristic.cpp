// Characteristic work that follows every edit of the overcurrent test: the nominal curve and
// both band curves of a three-stage characteristic in amperes (the preview), the times and
// bands of 200 test points (the point grid), and the listing of a large DCC file.
// Floors, measured in the same iteration (bench/Floors.h):
// - the curves and the point times: the characteristic's times at each current they show
//   (bench/CharacteristicFloor.h);
// - the listing: every line of the file found once (a search for the line ends), which any
//   listing of its names must do.

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "bench/CharacteristicFloor.h"
#include "bench/Floors.h"
#include "testsys/modules/relays/CompositeCharacteristic.h"
#include "testsys/modules/relays/DccImport.h"
#include "testsys/testwin/DataGraph.h"

namespace {

/// An inverse stage, an RT-80 stage and a definite-time stage; nominal current 5 A.
void ThreeStages(TDataComplexHIT& c) {
    const auto add = [&](std::unique_ptr<TDataParentHIT> curve, double iSet, double tSet) {
        auto s = std::make_unique<TDataOneHIT>();
        s->ISet = iSet;
        s->TSet = tSet;
        s->Curve = std::move(curve);
        c.Stages.push_back(std::move(s));
    };
    add(std::make_unique<TDataHInverse>("I>"), 1, 0.3);
    add(std::make_unique<TDataHMRZS05M>("I>>"), 4, 0.2);
    add(std::make_unique<TDataHDeftime>("I>>>"), 10, 0.05);
}

TToleranceIT Tolerance() {
    TToleranceIT t;
    t.CurrentPercent = 10;
    t.CurrentAbs = 0.1;
    t.TimePercent = 3;
    t.TimeAbs = 0.1;
    return t;
}

void BM_CompositeCurvesInAmperes(benchmark::State& state) {
    TDataComplexHIT c;
    ThreeStages(c);
    const TToleranceIT tol = Tolerance();
    TDataGraph series;
    size_t points = 0;
    std::vector<double> currents;  // every point of the three curves
    for (int mode = hmNominal; mode <= hmLowerBand; ++mode) {
        c.BuildGraph(mode, &series, tol, 5, 200, true);
        for (const auto& p : series.Points) currents.push_back(p.X);
    }
    floors::MeasureBeside(
        state,
        [&] {
            benchmark::DoNotOptimize(floors::CharacteristicTimes(c, tol, currents, 5, 200, false));
        },
        [&] {
            for (int mode = hmNominal; mode <= hmLowerBand; ++mode) {
                c.BuildGraph(mode, &series, tol, 5, 200, true);
                points += series.Points.size();
            }
        });
    state.counters["points"] =
        benchmark::Counter(static_cast<double>(points), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CompositeCurvesInAmperes)->UseManualTime();

void BM_PointTimesAndBands(benchmark::State& state) {
    TDataComplexHIT c;
    ThreeStages(c);
    const TToleranceIT tol = Tolerance();
    std::vector<double> currents;
    for (int k = 0; k < 200; ++k) currents.push_back(5.5 + k * 0.5);
    floors::MeasureBeside(
        state,
        [&] {
            benchmark::DoNotOptimize(floors::CharacteristicTimes(c, tol, currents, 5, 200, true));
        },
        [&] {
            for (const double i : currents) {
                double tNom = 0, tMin = 0, tMax = 0;
                for (int mode = hmNominal; mode <= hmLowerBand; ++mode)
                    c.CalcTimeForCurrent(mode, tol, i, 5, 200, true, tNom, tMin, tMax);
                benchmark::DoNotOptimize(tNom + tMin + tMax);
            }
        });
}
BENCHMARK(BM_PointTimesAndBands)->UseManualTime();

/// The listing's floor: the line ends of the text found once; returns their count.
size_t LineEnds(const std::string& text) {
    size_t n = 0;
    for (const char* p = text.data();
         (p = static_cast<const char*>(std::memchr(p, '\n', text.data() + text.size() - p))) !=
         nullptr;
         ++p)
        ++n;
    return n;
}

void BM_DccListingOneMegabyte(benchmark::State& state) {
    std::string file = "BEGIN CURR-DEVICE\r\n";
    while (file.size() < (1u << 20)) {
        file += "CHAR \"Inverse\", 0.14, 0, 0.02, 1, 0, 0\r\nBEGIN TABLE\r\nNAME \"Table\"\r\n";
        for (int k = 0; k < 20; ++k)
            file += std::to_string(1 + k) + ", " + std::to_string(20 - k) + "\r\n";
        file += "END TABLE\r\n";
    }
    double floor = 0, cost = 0;
    for (auto _ : state) {
        const auto t0 = floors::Clock::now();
        benchmark::DoNotOptimize(LineEnds(file));
        const auto t1 = floors::Clock::now();
        benchmark::DoNotOptimize(ListDccNames(file).size());
        const auto t2 = floors::Clock::now();
        floor += floors::Seconds(t0, t1);
        cost += floors::Seconds(t1, t2);
        state.SetIterationTime(floors::Seconds(t1, t2));
    }
    floors::SetRatio(state, floor, cost);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(file.size()));
}
BENCHMARK(BM_DccListingOneMegabyte)->UseManualTime();

}  // namespace
