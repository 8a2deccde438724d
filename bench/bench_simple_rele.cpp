// The simple-relay test: ten minutes of step-timer ticks of the non-linear law with the output
// block of each change, the bounce filter on a chattering contact, the protocol page of many
// saved rows laid out on sheets, and the object file written and read back.

#include <benchmark/benchmark.h>

#include "testsys/modules/relays/DataVoltageRele.h"
#include "testsys/modules/relays/SimpleReleRun.h"
#include "testsys/shell/ReportLayout.h"

namespace {

void BM_SimpleReleRampTenMinutes(benchmark::State& state) {
    TDataVoltageRele r;
    r.Connection = 3;
    r.ValueBegin = 20;
    r.ValueEnd = 120;
    r.RampTime = 100;
    r.Characteristic = rcPickup;
    const int ticks = 600000 / 55;
    size_t sent = 0;
    for (auto _ : state) {
        r.Value = r.ValueBegin;
        for (int k = 0; k < ticks; ++k) {
            r.StepValue(TValueStep::vsRamp, 0.055, 0.055 * k);
            if (RoundToDigits(r.Value, 5) != RoundToDigits(r.PrevValue, 5)) {
                Bytes data;
                r.PackOutput(data, true);
                sent += data.size();
            }
        }
    }
    benchmark::DoNotOptimize(sent);
    state.SetItemsProcessed(state.iterations() * ticks);
}
BENCHMARK(BM_SimpleReleRampTenMinutes)->Unit(benchmark::kMillisecond);

void BM_SimpleReleBounceBurst(benchmark::State& state) {
    const auto n = static_cast<size_t>(state.range(0));
    TDataVoltageRele r;
    r.BounceFilter = true;
    r.BounceTime = 5;
    TTripList burst;
    for (size_t k = 0; k < n; ++k)
        burst.push_back({int32_t(k % 2 == 0), 1 + k * 0.001, 1 + k * 0.001});
    TSimpleReleRun run;
    run.Rele = &r;
    for (auto _ : state) {
        state.PauseTiming();
        r.Trips.TripsIn[0] = burst;
        run.PhaseDone = false;
        run.TripIndex = 0;
        run.PendingTicks = 0;
        state.ResumeTiming();
        run.CheckContact();  // the whole burst goes in one tick
        benchmark::DoNotOptimize(r.Trips.TripsIn[0].size());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n));
}
BENCHMARK(BM_SimpleReleBounceBurst)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_SimpleReleProtocolRows(benchmark::State& state) {
    TDataVoltageRele r;
    r.SetPickup = 60;
    for (int k = 0; k < state.range(0); ++k) {
        auto row = std::make_unique<TSumResultControl>();
        row->ParamRele = {"РН-53", "KV" + std::to_string(k), "Панель 2", "100 В"};
        row->Pickup = 60 + k % 7 * 0.1;
        row->Dropout = 54;
        row->KReturn = 0.9;
        row->PickupTime = 0.05;
        r.Summaries.push_back(std::move(row));
    }
    for (auto _ : state) {
        TReportPages pages;
        r.AddReport(0, nullptr, pages, 0);
        const TPreparedReport prepared = PrepareReports({pages[0].get()});
        benchmark::DoNotOptimize(prepared.Pages.size());
    }
}
BENCHMARK(BM_SimpleReleProtocolRows)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_SimpleReleFileRoundTrip(benchmark::State& state) {
    TDataVoltageRele r;
    r.ParamRele = {"РН-53", "KV1", "Панель 2", "100 В"};
    for (auto _ : state) {
        const Bytes file = r.SaveToData();
        TDataVoltageRele back;
        benchmark::DoNotOptimize(back.LoadFromData(file));
    }
}
BENCHMARK(BM_SimpleReleFileRoundTrip);

}  // namespace
