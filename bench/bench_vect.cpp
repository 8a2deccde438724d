// AC regimes: a 100 s AC ramp (the longest composite step) synthesised at the test set's
// sample period and packed into frames, the result of a ten-minute steady AC run rebuilt from
// its recorded output states, and one repaint of the vector diagram with its value texts.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdlib>

#include "bench/BenchApp.h"
#include "platform/qt/QtCanvas.h"
#include "testsys/regimes/RegimGeneratorAC.h"
#include "testsys/regimes/VectDiagramGeneral.h"
#include "testsys/shell/DataModuleCom.h"
#include "testsys/shell/DataResult.h"
#include "testsys/shell/TestSetCommands.h"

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
    for (auto _ : state) {
        ramp.CalcSamples(tEnd, &config, true, samples, times, 0, DeviceSamplePeriod);
        PackACRampSamples(frames, samples);
        benchmark::DoNotOptimize(frames.data());
    }
    state.counters["samples"] = static_cast<double>(times.size());
    state.counters["MB"] = static_cast<double>(13 * times.size() * 8 + frames.size()) / 1e6;
}
BENCHMARK(BM_RampCompositeStep)->Unit(benchmark::kMillisecond);

void BM_SteadyRunResult(benchmark::State& state) {
    TConfigGeneral config;
    TVectDiagramGeneral diagram(&config);
    std::vector<TOutputStepAC> steps(2);
    for (size_t i = 0; i < steps.size(); ++i) {
        steps[i].StartTime = 300.0 * static_cast<double>(i);
        for (auto& o : steps[i].Outputs) o = {50, 5.0 + static_cast<double>(i), 30};
    }
    TDataResult result;
    for (auto _ : state) {
        diagram.FillResultFrom(result, nullptr, steps, 600);
        benchmark::DoNotOptimize(result.Coords[0].data());
    }
    state.counters["points"] = static_cast<double>(result.Coords[0].size());
    state.counters["MB"] = static_cast<double>(12 * result.Coords[0].size() * sizeof(TCoord)) / 1e6;
}
BENCHMARK(BM_SteadyRunResult)->Unit(benchmark::kMillisecond);

void BM_VectDiagramRepaint(benchmark::State& state) {
    BenchApp();
    TConfigGeneral config;
    TVectDiagramGeneral diagram(&config);
    diagram.SetRangeFromConfig(true);
    diagram.SetNominal();
    diagram.DisplayMode = 1;
    diagram.ShowPower = true;
    QImage image(400, 400, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&image);
        QtCanvas canvas(painter, &image);
        diagram.PaintPicture(canvas, 400, 400);
    }
}
BENCHMARK(BM_VectDiagramRepaint)->Unit(benchmark::kMicrosecond);

}  // namespace
