// A series of six overcurrent points run against the emulated test set with an emulated
// overcurrent relay, on reports that come at once and 700 ms late: how much longer the series
// takes than its points and the pauses between them.
//
// Measured on virtual time: the link and the emulated test set share one virtual loop, so the
// figure is the series' own time, what a user waits for it, counted to the millisecond and the
// same on any machine; the machine's time would measure how fast the test set's every
// millisecond is lived through, not what the program waits for. The iteration's time is that
// series time (manual time).
//
// Floor, from the same run: each point as long as the test set needed for it by its own clock
// (from applying the point's current to the trip it reported, the relay's operate time), and
// the pause the user set after every point but the last. "ratio" is the series over it. A line
// whose reports come late adds what no program can save: each trip is heard that much later,
// and the test set's word on each stop, a status it sent after it took the stop, comes no
// earlier than that after the stop; "line_floor_ms" adds both, and "line_ratio" is the series
// over that, so that what the program itself adds shows on a slow line too.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "platform/EventLoop.h"
#include "tests/emulators/testset/OvercurrentRelay.h"
#include "tests/emulators/testset/TestSetEmulator.h"
#include "tests/support/SilentOvercurrentView.h"
#include "tests/testsys/modules/relays/overcurrent/OvercurrentFixtures.h"
#include "testsys/modules/relays/OvercurrentRun.h"
#include "testsys/shell/link/DataModuleCom.h"
#include "testsys/shell/service/ServiceCommands.h"
#include "testsys/shell/settings/Settings.h"

namespace {

constexpr double kPauseS = 0.5;
/// Operate after 1.0, 0.63, 0.5 s on the inverse stage, 0.1 s on the definite one.
constexpr double kCurrents[] = {2, 3, 4, 6, 8, 10};

void BM_OvercurrentSeriesOfSixPoints(benchmark::State& state) {
    VirtualEventLoop loop;  // the program's loop while it lives
    const TSettings settings = Settings;
    const TCalibration calibration = Calibration;
    const bool linkEnabled = LinkEnabled;
    Settings = DefaultSettings();
    SetDefaultCalibration(Calibration);
    DeviceRangeTable = MakeDeviceRangeTable();
    {
        testset::Emulator emulator(&loop);
        emulator.KeepReceived = false;
        emulator.ReplyDelayMs = static_cast<int>(state.range(0));
        const std::string path = emulator.OpenPty();
        TDataModuleCom link(&loop);
        link.PortDevice = [&](int) { return path; };
        DataModuleCom = &link;
        LinkEnabled = true;
        if (!loop.AdvanceUntil([&] { return link.Connected; }, 5000)) {
            state.SkipWithError("the emulated test set does not answer");
        } else {
            TObjOvercurrent o;
            o.Config.RangeAC.IRange.Default = 1;
            o.Config.RangeAC.IRange.Max = 25;
            o.FaultRegime.SetRangeFromConfig(true);
            o.PreFaultRegime.SetRangeFromConfig(true);
            o.MaxTime = 3;
            o.PauseTime = kPauseS;
            o.HitLL = AddToLibrary(o, InverseAndDefinite());
            o.SelectActiveCharacteristic();
            for (const double i : kCurrents) {
                TPointITRange p;
                p.Current = i;
                o.Points.push_back(p);
            }
            SilentOvercurrentView view;
            TOvercurrentRun run(o, view);
            run.InstallLinkHandlers();
            testset::OvercurrentRelay relay(emulator);
            relay.Stages = {{testset::OcCurve::IecNormalInverse, 1, 0.1},
                            {testset::OcCurve::DefiniteTime, 5, 0.1}};
            const double lateS = double(state.range(0)) / 1000;
            const double pauses = double(std::size(kCurrents) - 1);
            double series = 0, floor = 0, lineFloor = 0;
            for (auto _ : state) {
                // The relay resets, and the last series' stop has its word.
                loop.AdvanceUntil([&] { return !link.StopUnconfirmed(); }, 20000);
                loop.Advance(300);
                const int64_t start = loop.NowMs();
                run.btStartClick();
                if (!loop.AdvanceUntil([&] { return !run.Running; }, 120000, 1)) {
                    state.SkipWithError("the series did not end");
                    break;
                }
                const double seconds = double(loop.NowMs() - start) / 1000;
                double points = 0;
                for (const TPointITRange& p : o.Points) {
                    if (!(p.TimeMeasured > 0)) state.SkipWithError("a point did not operate");
                    points += p.TimeMeasured;
                }
                state.SetIterationTime(seconds);
                series += seconds;
                floor += points + kPauseS * pauses;
                lineFloor += points + lateS * double(std::size(kCurrents)) +
                             std::max(kPauseS, lateS) * pauses;
            }
            const double n = double(state.iterations());
            state.counters["ratio"] = floor > 0 ? series / floor : 0;
            state.counters["floor_ms"] = 1000 * floor / n;
            state.counters["line_ratio"] = lineFloor > 0 ? series / lineFloor : 0;
            state.counters["line_floor_ms"] = 1000 * lineFloor / n;
            run.RemoveLinkHandlers();
        }
        DataModuleCom = nullptr;
    }
    LinkEnabled = linkEnabled;
    Calibration = calibration;
    Settings = settings;
}
BENCHMARK(BM_OvercurrentSeriesOfSixPoints)
    ->ArgName("reply_delay_ms")
    ->Arg(0)
    ->Arg(700)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
