// Drawing helpers on every repaint: the time axis laid out at the sample points of a long
// record, the stroke text of the vector-diagram labels, and a scroll-bar drag step.
//
// The recording canvas stands in for the painter, so these measure the layout and geometry,
// not the rasterisation. Floors, measured in the same iteration (bench/Floors.h):
// - the axis: each of its ticks found among the samples by a binary search and its label
//   formatted and measured once, which any axis with ticks at the samples must do;
// - the labels and the bar: their drawing calls made once more on the canvas
//   (bench/PaintFloor.h).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>

#include "bench/Floors.h"
#include "bench/PaintFloor.h"
#include "graphlib/axes/Axes.h"
#include "graphlib/drawing/CHRFont.h"
#include "graphlib/drawing/CHRText.h"
#include "graphlib/drawing/ScrollTime.h"
#include "platform/EventLoop.h"
#include "platform/ProgramFolder.h"
#include "platform/RecordingCanvas.h"

namespace {

// A time axis 1600 pixels long over a 1,000,000-sample record at 10 kHz, showing the window
// [40 s, 60 s] with ticks at the sample points, as the record display lays it out on a scroll step.
void BM_TimeAxisTicksAtSamples(benchmark::State& state) {
    MasReal times(1000000);
    for (size_t i = 0; i < times.size(); ++i) times[i] = i * 1e-4;
    TConfigAxis s;
    s.TickMode = 1;
    s.TickCount = 10;
    s.TicksAtSamples = true;
    s.AutoPrecision = true;
    s.UnitFactor = 1000;
    const double min = 40, max = 60;
    TAxesX axis;
    axis.SetPosition(60, 900, 1600);
    RecordingCanvas canvas;
    const auto calc = [&] {
        axis.Visible = true;
        axis.CalcTicks(canvas, true, 0, false, static_cast<int>(times.size()), 400000, times, s,
                       (max - min) / 1600, max, min);
        benchmark::DoNotOptimize(axis.TickPositions.data());
    };
    calc();
    const int ticks = axis.TickCount;
    floors::MeasureBeside(
        state,
        [&] {
            int width = 0;
            for (int k = 0; k < ticks; ++k) {
                const double t = min + (max - min) * k / std::max(1, ticks - 1);
                const auto at = std::lower_bound(times.begin(), times.end(), t);
                char label[32];
                std::snprintf(label, sizeof label, "%.1f", *at * 1000);
                width += canvas.TextExtent(label).cx + static_cast<int>(at - times.begin());
            }
            benchmark::DoNotOptimize(width);
        },
        calc);
    state.counters["ticks"] = axis.TickCount;
}
BENCHMARK(BM_TimeAxisTicksAtSamples)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Twelve rotated two-line Cyrillic labels, as one vector diagram draws them.
void BM_StrokeTextLabels(benchmark::State& state) {
    const TCHRFont font(ExecutableFolder() + "small.chr");
    if (!font.Loaded) {
        state.SkipWithError("small.chr not beside the binary");
        return;
    }
    TCHRText label(&font);
    label.SetText("Фаза A~Ua = 57,7 В  30°");
    label.SetAngleScale(30, 1.3, 1.3);
    label.SetPosition({400, 300});
    RecordingCanvas canvas;
    floors::TeeCanvas calls(canvas);
    for (int i = 0; i < 12; ++i) label.Draw(calls, IdentityTransform());
    floors::MeasureBeside(
        state,
        [&] {
            canvas.Clear();
            floors::Replay(calls, canvas);
            benchmark::DoNotOptimize(canvas.Ops().data());
        },
        [&] {
            canvas.Clear();
            for (int i = 0; i < 12; ++i) label.Draw(canvas, IdentityTransform());
            benchmark::DoNotOptimize(canvas.Ops().data());
        });
    state.counters["lines"] =
        static_cast<double>(canvas.OpsOf(RecordingCanvas::OpKind::Line).size());
}
BENCHMARK(BM_StrokeTextLabels)->UseManualTime()->Unit(benchmark::kMicrosecond);

// One mouse-move step of a thumb drag with the bar's repaint.
void BM_ScrollBarDragStep(benchmark::State& state) {
    VirtualEventLoop loop;
    TScrollTime bar(&loop);
    bar.SetBounds(0, 0, 1600);
    bar.SetRange(0, 100, 40, 60, 0, 0);
    RecordingCanvas canvas;
    bar.OnChange = [&](double, double) {};
    bar.MouseDown(bar.Thumb.Left + 5, 8, false, false);
    int x = bar.Thumb.Left + 5, dir = 1;
    floors::TeeCanvas calls(canvas);
    bar.Paint(calls);
    floors::MeasureBeside(
        state,
        [&] {
            canvas.Clear();
            floors::Replay(calls, canvas);
        },
        [&] {
            x += dir;
            if (x > 1400 || x < 100) dir = -dir;
            bar.MouseMove(x, 8);
            canvas.Clear();
            bar.Paint(canvas);
        });
}
BENCHMARK(BM_ScrollBarDragStep)->UseManualTime();

}  // namespace
