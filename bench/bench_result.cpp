// The run result of a long composite regime: twelve curves of 100 s at the 1 ms preview step
// with their effective values, and the binary channels, loaded into the result display. The
// effective values alone are measured over 10 s to 10,000 s (10,001 to 10,000,001 points).
// Floors, measured in the same iteration (bench/Floors.h):
// - the effective values: one pass over each curve, the window slid point by point (each
//   interval's trapezoid of squares computed once, kept, and taken out again as it leaves), the
//   window's end placed in its last interval, and for each window the effective value (a square
//   root) with its time written, the six curves held at once and kept from iteration to
//   iteration, as the result keeps its effective curves (bench/Floors.h, SlidingEffective;
//   until this floor wrote each curve into fresh memory freed before the next, so that its six
//   curves took the memory of one while the result holds six: on a machine where memory first
//   written costs much, as in a virtual machine, a long result's floor then did less than the
//   least work; before that it wrote the running sum of the whole curve, and before that the
//   sums alone: less than any sliding window does);
// - the display, measured to its first painted picture: every point of the twelve curves
//   copied into fresh memory once, which any display of them must take in; each value of the six
//   curves the picture shows looked at once for the extremes of its pixel column (the envelope
//   a picture of a long curve is drawn from), written into fresh memory (bench/FirstPaintFloor.h,
//   ColumnExtremes); and the picture's own drawing calls made once more on a canvas of the same
//   size (bench/PaintFloor.h: the lines of every curve's envelope, the steps of the binary
//   channels, the frames, axes, grid, legends and labels, each filled and rasterised as the
//   picture does). Until now this floor stopped at extremes of blocks of 64 and the background,
//   which leaves out the lines, axes and texts any first picture must draw. What the floor leaves
//   out is the layout that decides the picture: scales, ticks, text measuring and the choice of
//   points.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bench/BitmapHost.h"
#include "bench/FirstPaintFloor.h"
#include "bench/Floors.h"
#include "bench/PaintFloor.h"

#include "graphlib/config/ConfigGraph.h"
#include "graphlib/record/PoleCreate.h"
#include "platform/qt/QtCanvas.h"
#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/shell/config/Trip.h"
#include "testsys/shell/results/DataResult.h"
#include "testsys/shell/results/ResultPole.h"

namespace {

void FillCurves(TDataResult& r, size_t n) {
    for (int k = 0; k < 6; ++k) {
        r.Coords[k].clear();
        r.Coords[k].reserve(n);
        for (size_t s = 0; s < n; ++s) {
            const double t = s * 0.001;
            r.Coords[k].push_back({t, 100 * std::sin(2 * M_PI * 50 * t - k * 2.0944)});
        }
    }
}

void BM_CalcEffectiveValues(benchmark::State& state) {
    TDataResult r;
    FillCurves(r, static_cast<size_t>(state.range(0)));
    // The floor's six curves, held at once and kept from run to run, as the result keeps its
    // effective curves' memory.
    std::unique_ptr<double[]> curves[6];
    const auto floor = [&] {
        for (int k = 0; k < 6; ++k) {
            const TMasCoord& c = r.Coords[k];
            // Pairs of time and value, as a curve keeps them.
            if (!curves[k]) curves[k].reset(new double[2 * c.size() + 2]);
            double* values = curves[k].get();
            floors::SlidingEffective(
                c.size(), 20, 50, [&](size_t i) { return c[i].X; },
                [&](size_t i) { return c[i].Y; },
                [&](size_t i, double time, double value) {
                    values[2 * i] = time;
                    values[2 * i + 1] = value;
                });
            benchmark::DoNotOptimize(values);
        }
    };
    const auto effective = [&] {
        r.CalcEffectiveValues();
        benchmark::DoNotOptimize(r.Coords[11].data());
    };
    floors::MeasureBesideKept(state, floor, effective);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * 6 * state.range(0)));
}
BENCHMARK(BM_CalcEffectiveValues)
    ->Arg(10001)
    ->Arg(100001)
    ->Arg(1000001)
    ->Arg(10000001)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_ShowResultGraph(benchmark::State& state) {
    const auto n = static_cast<size_t>(state.range(0));
    TConfigGeneral config;
    TTripContact trips;
    for (int i = 0; i < 8; ++i) {
        config.BinaryIn[i].Enabled = true;
        config.BinaryOut[i].Enabled = true;
        for (int k = 0; k < 50; ++k) {
            trips.TripsIn[i].push_back({k % 2 == 0 ? 1 : 0, k * 1.0 + i * 0.01, k * 1.0});
            trips.TripsOut[i].push_back({k % 2 == 0 ? 1 : 0, k * 1.0 + 0.5, k * 1.0 + 0.5});
        }
    }
    InitResultHead(6, 0);
    BitmapHost host(1600, 1000);
    auto display = CreateResultPole(&host);
    TDataResult r;
    r.Display = display.get();
    FillCurves(r, n);
    r.CalcEffectiveValues();
    r.BuildBinaryResults(config, &trips);
    // The picture's drawing calls, taken down from one showing of the same result.
    r.ShowResultGraph(true);
    QImage scratch(host.image.size(), host.image.format());
    QPainter recorder(&scratch);
    QtCanvas recorderCanvas(recorder);
    floors::TeeCanvas calls(recorderCanvas);
    display->Paint(calls);
    recorder.end();
    const int columns = display->Windows.front()->BoxWidth;
    floors::MeasureBeside(
        state,
        [&] {
            for (const TMasCoord& c : r.Coords)
                floors::FreshCopy(c.data(), c.size() * sizeof(TCoord));
            for (int k = 0; k < 6; ++k) {
                const TMasCoord& c = r.Coords[k];
                floors::ColumnExtremes(c.size(), columns, [&](size_t i) { return c[i].Y; });
            }
            QPainter painter(&scratch);
            QtCanvas canvas(painter);
            floors::Replay(calls, canvas);
            painter.end();
            benchmark::DoNotOptimize(scratch.constBits());
        },
        [&] {
            r.ShowResultGraph(true);
            host.Paint(*display);
            benchmark::DoNotOptimize(host.image.constBits());
        });
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * 12 * n));
}
BENCHMARK(BM_ShowResultGraph)
    ->Arg(10001)
    ->Arg(100001)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
