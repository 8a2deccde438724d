// Harmonic and DC regimes: a harmonic download of 60 s (six outputs of 20 components each at
// the test set's sample period) with its frames, the same regime's run result at its adaptive
// step, the preview of a signal with a sub-harmonic of order 0.001 (1000 periods), and a DC ramp
// of 60 s as a composite step with its frames.

#include <benchmark/benchmark.h>

#include "platform/Canvas.h"
#include "testsys/regimes/LibHarmonics.h"
#include "testsys/regimes/RegimGeneratorDC.h"
#include "testsys/regimes/VectHarmonic.h"
#include "testsys/shell/ConfigGeneral.h"
#include "testsys/shell/DataResult.h"
#include "testsys/shell/Settings.h"
#include "testsys/shell/TestSetCommands.h"

namespace {

/// A canvas that draws nothing.
class NullCanvas : public Canvas {
public:
    void DrawLine(TPoint, TPoint) override {}
    void Polyline(const std::vector<TPoint>& p) override { points += p.size(); }
    void Polygon(const std::vector<TPoint>&) override {}
    void Rectangle(const TRect&) override {}
    void FillRect(const TRect&) override {}
    void Ellipse(const TRect&) override {}
    void Arc(const TRect&, TPoint, TPoint) override {}
    void TextOut(int, int, const std::string&) override {}
    TSize TextExtent(const std::string& s) override { return {int(s.size()) * 6, 10}; }
    void SetPixel(int, int, TColor) override {}
    TColor GetPixel(int, int) override { return clWhite; }
    void SetClip(const std::optional<TRect>&) override {}
    size_t points = 0;
};

TListHarmonic TwentyComponents() {
    TListHarmonic s;
    s.Name = "20";
    for (int n = 1; n <= 20; ++n)
        s.Components.push_back({double(n), 100.0 / n, 7.0 * n, n % 3 ? 0.0 : 2.0});
    return s;
}

void BM_HarmonicDownload60s(benchmark::State& state) {
    TListHarmonic signal = TwentyComponents();
    TVectHarmonic regime;
    regime.Signal.fill(&signal);
    regime.RunMode = 1;
    regime.Duration = 60;
    const TConfigGeneral config;
    MasReal times;
    MatrReal samples;
    Bytes frames;
    for (auto _ : state) {
        regime.BuildDownloadSamples(config, times, samples);
        PackWaveformSamples(samples, frames);
        benchmark::DoNotOptimize(frames.data());
    }
    state.counters["samples"] = double(times.size());
    state.counters["MB frames"] = frames.size() / 1e6;
}
BENCHMARK(BM_HarmonicDownload60s)->Unit(benchmark::kMillisecond);

void BM_HarmonicResult10s(benchmark::State& state) {
    TListHarmonic signal = TwentyComponents();
    TVectHarmonic regime;
    regime.Signal.fill(&signal);
    const TConfigGeneral config;
    TDataResult result;
    for (auto _ : state) {
        regime.FillResult(config, result, 10);
        benchmark::DoNotOptimize(result.Coords[0].data());
    }
    state.counters["points"] = double(result.Coords[0].size());
}
BENCHMARK(BM_HarmonicResult10s)->Unit(benchmark::kMillisecond);

void BM_HarmonicPreviewSubHarmonic(benchmark::State& state) {
    Settings = DefaultSettings();
    TListHarmonic s;
    s.Components = {{0.001, 50, 0, 0}, {1, 100, 0, 0}, {3, 30, 0, 5}};
    NullCanvas canvas;
    for (auto _ : state) {
        s.DrawPreview(canvas, 400, 200);
        benchmark::DoNotOptimize(canvas.points);
    }
    state.counters["periods"] = PreviewPeriods(s.Components);
}
BENCHMARK(BM_HarmonicPreviewSubHarmonic)->Unit(benchmark::kMillisecond);

void BM_DCRamp60sCompositeStep(benchmark::State& state) {
    Settings = DefaultSettings();
    DeviceRangeTable = MakeDeviceRangeTable();
    TRegimGeneratorDC ramp;
    ramp.StartDiagram->SetMaxRange();
    ramp.EndDiagram->SetMaxRange();
    ramp.EndDiagram->Ua->SetValue(120);
    ramp.EndDiagram->Ia->SetValue(6);
    ramp.EndDiagram->Ia->SetSign(-1);
    ramp.dUdt = 2;  // 60 s
    ramp.dIdt = 1;
    double tEnd = 0;
    MasReal times;
    MatrReal samples;
    Bytes frames;
    for (auto _ : state) {
        ramp.CalcSamples(0, DeviceSamplePeriod, 175, 12.5, tEnd, times, samples);
        PackDCRampSamples(samples, frames);
        benchmark::DoNotOptimize(frames.data());
    }
    state.counters["samples"] = double(times.size());
}
BENCHMARK(BM_DCRamp60sCompositeStep)->Unit(benchmark::kMillisecond);

}  // namespace
