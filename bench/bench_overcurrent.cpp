// The overcurrent point grid: sorting 10 000 test points and computing the nominal time and
// both band times of each against a three-stage characteristic, as every grid fill does; and
// the .ovc file of such an object written and read again. Floors, measured in the same
// iteration (bench/Floors.h):
// - the grid: the points copied and sorted by their currents, and the characteristic's time
//   with both band times at each (bench/CharacteristicFloor.h);
// - the file: its bytes copied into fresh memory for the write and once more for the read.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "bench/CharacteristicFloor.h"
#include "bench/Floors.h"

#include "testsys/modules/relays/ObjOvercurrent.h"

namespace {

constexpr int kPoints = 10000;

void Fill(TObjOvercurrent& o) {
    o.Config.RangeAC.IRange.Default = 5;
    o.Config.RangeAC.IRange.Max = 25;
    auto c = std::make_unique<TDataComplexHIT>();
    const auto add = [&](std::unique_ptr<TDataParentHIT> curve, double iSet, double tSet) {
        auto s = std::make_unique<TDataOneHIT>();
        s->ISet = iSet;
        s->TSet = tSet;
        s->Curve = std::move(curve);
        c->Stages.push_back(std::move(s));
    };
    add(std::make_unique<TDataHInverse>("I>"), 1, 0.3);
    add(std::make_unique<TDataHMRZS05M>("I>>"), 4, 0.2);
    add(std::make_unique<TDataHDeftime>("I>>>"), 10, 0.05);
    o.Library.push_back(std::move(c));
    o.HitLL = o.ActiveHIT = o.Library.back().get();
    // Descending currents: the sort has the whole list to turn round.
    for (int k = 0; k < kPoints; ++k) {
        TPointITRange p;
        p.Current = 25.0 - 0.0024 * k;
        o.Points.push_back(p);
    }
}

void BM_OvercurrentGridFill(benchmark::State& state) {
    TObjOvercurrent o;
    Fill(o);
    const std::vector<TPointITRange> unsorted = o.Points;
    floors::MeasureBeside(
        state,
        [&] {
            std::vector<TPointITRange> copy = unsorted;
            std::sort(copy.begin(), copy.end(), [](const TPointITRange& a, const TPointITRange& b) {
                return a.Current < b.Current;
            });
            std::vector<double> currents;
            currents.reserve(copy.size());
            for (const TPointITRange& p : copy) currents.push_back(p.Current);
            benchmark::DoNotOptimize(floors::CharacteristicTimes(
                *o.ActiveHIT, o.Tolerance, currents, o.NominalCurrent(), o.MaxTime, true));
        },
        [&] {
            o.Points = unsorted;
            o.SortPoints();
            for (TPointITRange& p : o.Points) o.CalcPointTimes(p);
            benchmark::DoNotOptimize(o.Points.back().TimeNom);
        });
}
BENCHMARK(BM_OvercurrentGridFill)->UseManualTime();

void BM_OvercurrentFileRoundTrip(benchmark::State& state) {
    TObjOvercurrent o;
    Fill(o);
    o.FileName = "bench.ovc";
    const Bytes file = o.FileBytes();
    floors::MeasureBeside(
        state, [&] { floors::TwiceFresh(file.data(), file.size()); },
        [&] {
            const Bytes b = o.FileBytes();
            TObjOvercurrent r;
            r.FileName = "bench.ovc";
            benchmark::DoNotOptimize(r.LoadFromData(b));
        });
}
BENCHMARK(BM_OvercurrentFileRoundTrip)->UseManualTime();

}  // namespace
