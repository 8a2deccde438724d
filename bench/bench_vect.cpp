// AC regimes: a 100 s AC ramp (the longest composite step) synthesised at the test set's
// sample period and packed into frames, the result of a ten-minute steady AC run rebuilt from
// its recorded output states, and one repaint of the vector diagram with its value texts.
// Floors, measured in the same iteration (bench/Floors.h), the least each must do:
// - the ramp: each output's phasor turned by its step and its amplitude moved by one
//   multiply-add at each value, and the frames' bytes written, into fresh memory;
// - the run result: each output's phasor turned by its step at each point of its curve and its
//   effective value written, into fresh memory;
// - the repaint: its drawing calls made once more on the same picture (bench/PaintFloor.h).

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/BenchApp.h"
#include "bench/Floors.h"
#include "bench/PaintFloor.h"
#include "platform/qt/QtCanvas.h"
#include "testsys/regimes/RegimGeneratorAC.h"
#include "testsys/regimes/VectDiagramGeneral.h"
#include "testsys/shell/link/DataModuleCom.h"
#include "testsys/shell/link/TestSetCommands.h"
#include "testsys/shell/results/DataResult.h"

namespace {

void BM_RampCompositeStep(benchmark::State& state) {
    TConfigGeneral config;
    TRegimGeneratorAC ramp(&config);
    ramp.StartDiagram->SetMaxRange();
    ramp.EndDiagram->SetMaxRange();
    ramp.StartDiagram->ResetVectors(false);
    ramp.EndDiagram->SetNominal();
    ramp.dUdt = 0.5774;  // 100 s
    MatrReal samples;
    MasReal times;
    Bytes frames;
    double tEnd = 0;
    const auto step = [&] {
        ramp.CalcSamples(tEnd, &config, true, samples, times, 0, DeviceSamplePeriod);
        PackACRampSamples(frames, samples);
        benchmark::DoNotOptimize(frames.data());
    };
    step();
    floors::MeasureBeside(
        state,
        [&] {
            const size_t n = times.size();
            for (int r = 0; r < 6; ++r) {
                floors::Rotor rotor({1, 50, r * 2.0944, 0}, DeviceSamplePeriod);
                std::unique_ptr<double[]> row(new double[n ? n : 1]);
                for (size_t j = 0; j < n; ++j)
                    row[j] =
                        (10 + 0.5774 * static_cast<double>(j) * DeviceSamplePeriod) * rotor.Next();
                benchmark::DoNotOptimize(row.get());
            }
            floors::FreshCopy(frames.data(), frames.size());
        },
        step);
    state.counters["samples"] = static_cast<double>(times.size());
    state.counters["MB"] = static_cast<double>(13 * times.size() * 8 + frames.size()) / 1e6;
}
BENCHMARK(BM_RampCompositeStep)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SteadyRunResult(benchmark::State& state) {
    TConfigGeneral config;
    TVectDiagramGeneral diagram(&config);
    std::vector<TOutputStepAC> steps(2);
    for (size_t i = 0; i < steps.size(); ++i) {
        steps[i].StartTime = 300.0 * static_cast<double>(i);
        for (auto& o : steps[i].Outputs) o = {50, 5.0 + static_cast<double>(i), 30};
    }
    TDataResult result;
    const auto fill = [&] {
        diagram.FillResultFrom(result, nullptr, steps, 600);
        benchmark::DoNotOptimize(result.Coords[0].data());
    };
    fill();
    const size_t points = result.Coords[0].size();
    const double dt = points > 1 ? result.Coords[0][1].X - result.Coords[0][0].X : 0;
    floors::MeasureBeside(
        state,
        [&] {
            for (int r = 0; r < 12; ++r) {
                floors::Rotor rotor({7.07, 50, static_cast<double>(r), 0}, dt);
                std::unique_ptr<TCoord[]> curve(new TCoord[points]);
                for (size_t j = 0; j < points; ++j)
                    curve[j] = {static_cast<double>(j) * dt, r < 6 ? rotor.Next() : 5.0};
                benchmark::DoNotOptimize(curve.get());
            }
        },
        fill);
    state.counters["points"] = static_cast<double>(points);
    state.counters["MB"] = static_cast<double>(12 * points * sizeof(TCoord)) / 1e6;
}
BENCHMARK(BM_SteadyRunResult)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_VectDiagramRepaint(benchmark::State& state) {
    BenchApp();
    TConfigGeneral config;
    TVectDiagramGeneral diagram(&config);
    diagram.SetRangeFromConfig(true);
    diagram.SetNominal();
    diagram.DisplayMode = 1;
    diagram.ShowPower = true;
    QImage image(400, 400, QImage::Format_RGB32);
    QPainter painter(&image);
    QtCanvas canvas(painter, &image);
    floors::TeeCanvas calls(canvas);
    diagram.PaintPicture(calls, 400, 400);
    floors::MeasureBeside(
        state, [&] { floors::Replay(calls, canvas); },
        [&] { diagram.PaintPicture(canvas, 400, 400); });
}
BENCHMARK(BM_VectDiagramRepaint)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
