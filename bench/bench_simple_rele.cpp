// The simple-relay test: ten minutes of step-timer ticks of the non-linear law with the output
// block of each change, the bounce filter on a chattering contact, the protocol page of many
// saved rows laid out on sheets, and the object file written and read back.
// Floors, measured in the same iteration (bench/Floors.h), the least each must do:
// - the ramp: the law's value at each tick (one multiply-add), rounded and compared with the
//   last, and each changed value's output block written into fresh memory;
// - the bounce filter: one look at the gap within each pair of changes of the burst (a pair
//   that bounces goes whole);
// - the protocol page: its sheets' operations made and texts measured (bench/ReportFloor.h);
// - the file: its bytes copied into fresh memory for the write and once more for the read.

#include <benchmark/benchmark.h>

#include "bench/Floors.h"
#include "bench/ReportFloor.h"
#include "testsys/modules/relays/DataVoltageRele.h"
#include "testsys/modules/relays/SimpleReleRun.h"
#include "testsys/shell/report/ReportLayout.h"

namespace {

void BM_SimpleReleRampTenMinutes(benchmark::State& state) {
    TDataVoltageRele r;
    r.Connection = 3;
    r.ValueBegin = 20;
    r.ValueEnd = 120;
    r.RampTime = 100;
    r.Characteristic = rcPickup;
    const int ticks = 600000 / 55;
    size_t sent = 0, blocks = 0;
    const auto ramp = [&] {
        r.Value = r.ValueBegin;
        for (int k = 0; k < ticks; ++k) {
            r.StepValue(TValueStep::vsRamp, 0.055, 0.055 * k);
            if (RoundToDigits(r.Value, 5) != RoundToDigits(r.PrevValue, 5)) {
                Bytes data;
                r.PackOutput(data, true);
                sent += data.size();
                ++blocks;
            }
        }
    };
    ramp();
    const size_t blockBytes = blocks ? sent / blocks : 0;
    const double slope = (r.ValueEnd - r.ValueBegin) / r.RampTime;
    floors::MeasureBeside(
        state,
        [&] {
            Bytes out;
            double last = r.ValueBegin;
            for (int k = 0; k < ticks; ++k) {
                const double v = RoundToDigits(r.ValueBegin + slope * 0.055 * k, 5);
                if (v != last) out.insert(out.end(), blockBytes, static_cast<uint8_t>(k));
                last = v;
            }
            benchmark::DoNotOptimize(out.data());
        },
        ramp);
    benchmark::DoNotOptimize(sent);
    state.SetItemsProcessed(state.iterations() * ticks);
}
BENCHMARK(BM_SimpleReleRampTenMinutes)->UseManualTime()->Unit(benchmark::kMillisecond);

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
    floors::MeasureBeside(
        state,
        [&] {
            const double bounce = r.BounceTime / 1000;
            size_t pairs = 0;
            for (size_t k = 0; k + 1 < burst.size(); k += 2)
                pairs += burst[k + 1].Time - burst[k].Time < bounce ? 1 : 0;
            benchmark::DoNotOptimize(pairs);
        },
        [&] {
            run.CheckContact();  // the whole burst goes in one tick
            benchmark::DoNotOptimize(r.Trips.TripsIn[0].size());
        },
        [&] {
            r.Trips.TripsIn[0] = burst;
            run.PhaseDone = false;
            run.TripIndex = 0;
            run.PendingTicks = 0;
        });
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n));
}
BENCHMARK(BM_SimpleReleBounceBurst)
    ->Arg(1000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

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
    const auto page = [&] {
        TReportPages pages;
        r.AddReport(0, nullptr, pages, 0);
        return PrepareReports({pages[0].get()});
    };
    const TPreparedReport laidOut = page();
    floors::MeasureBeside(
        state, [&] { floors::LayoutFloor(laidOut); },
        [&] { benchmark::DoNotOptimize(page().Pages.size()); });
}
BENCHMARK(BM_SimpleReleProtocolRows)->Arg(500)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SimpleReleFileRoundTrip(benchmark::State& state) {
    TDataVoltageRele r;
    r.ParamRele = {"РН-53", "KV1", "Панель 2", "100 В"};
    const Bytes saved = r.SaveToData();
    floors::MeasureBeside(
        state, [&] { floors::TwiceFresh(saved.data(), saved.size()); },
        [&] {
            const Bytes file = r.SaveToData();
            TDataVoltageRele back;
            benchmark::DoNotOptimize(back.LoadFromData(file));
        });
}
BENCHMARK(BM_SimpleReleFileRoundTrip)->UseManualTime();

}  // namespace
