// The overcurrent point grid: sorting 10 000 test points and computing the nominal time and
// both band times of each against a three-stage characteristic, as every grid fill does; and
// the .ovc file of such an object written and read again. The floor is one pass that only
// copies the points, measured in the same run: the ratio of the two is what to watch.

#include <benchmark/benchmark.h>

#include <memory>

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

void BM_OvercurrentGridFloor(benchmark::State& state) {
    TObjOvercurrent o;
    Fill(o);
    for (auto _ : state) {
        std::vector<TPointITRange> copy = o.Points;
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_OvercurrentGridFloor);

void BM_OvercurrentGridFill(benchmark::State& state) {
    TObjOvercurrent o;
    Fill(o);
    const std::vector<TPointITRange> unsorted = o.Points;
    for (auto _ : state) {
        o.Points = unsorted;
        o.SortPoints();
        for (TPointITRange& p : o.Points) o.CalcPointTimes(p);
        benchmark::DoNotOptimize(o.Points.back().TimeNom);
    }
}
BENCHMARK(BM_OvercurrentGridFill);

void BM_OvercurrentFileRoundTrip(benchmark::State& state) {
    TObjOvercurrent o;
    Fill(o);
    o.FileName = "bench.ovc";
    for (auto _ : state) {
        const Bytes b = o.FileBytes();
        TObjOvercurrent r;
        r.FileName = "bench.ovc";
        benchmark::DoNotOptimize(r.LoadFromData(b));
    }
}
BENCHMARK(BM_OvercurrentFileRoundTrip);

}  // namespace
