// Harmonic and DC regimes: a harmonic download of 60 s (six outputs of 20 components each at
// the test set's sample period) with its frames, the same regime's run result at its adaptive
// step (10,001 points to the 2,000,000 a result holds at most), the preview of a signal with a
// sub-harmonic of order 0.001 (1000 periods), and a DC ramp of 60 s as a composite step with its
// frames. Floors, measured in the same iteration (bench/Floors.h): every value the regime makes
// computed once — for a harmonic signal each component's phasor turned by its step, for a ramp one
// multiply-add — and the frames' bytes written, into fresh memory (a result's points into memory
// kept, as the result keeps its curves); the least any synthesis of those values and frames must
// do.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bench/Floors.h"
#include "platform/Canvas.h"
#include "testsys/regimes/LibHarmonics.h"
#include "testsys/regimes/RegimGeneratorDC.h"
#include "testsys/regimes/VectHarmonic.h"
#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/shell/link/TestSetCommands.h"
#include "testsys/shell/results/DataResult.h"
#include "testsys/shell/settings/Settings.h"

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

/// The harmonic floor: `rows` rows of `n` values of the signal at the step `dt` [s].
void HarmonicValues(const TListHarmonic& s, size_t rows, size_t n, double dt) {
    std::vector<floors::TSinusoid> parts;
    for (const THarmonic& c : s.Components)
        parts.push_back({c.A, 50 * c.N, c.Phi * M_PI / 180, c.k});
    for (size_t r = 0; r < rows; ++r) floors::Sinusoids(parts, dt, n);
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
    const auto download = [&] {
        regime.BuildDownloadSamples(config, times, samples);
        PackWaveformSamples(samples, frames);
        benchmark::DoNotOptimize(frames.data());
    };
    download();
    floors::MeasureBeside(
        state,
        [&] {
            HarmonicValues(signal, 6, times.size(), DeviceSamplePeriod);
            floors::FreshCopy(frames.data(), frames.size());
        },
        download);
    state.counters["samples"] = double(times.size());
    state.counters["MB frames"] = frames.size() / 1e6;
}
BENCHMARK(BM_HarmonicDownload60s)->UseManualTime()->Unit(benchmark::kMillisecond);

/// The result floor: the twelve curves of a result of `n` points at the step `dt` written into
/// `kept` (2 n doubles a curve, kept from call to call as the result keeps its curves) as points
/// (time, value) — the six outputs' values, each the sum of the signal's components whose
/// phasors are turned by the step side by side (one complex multiplication per component and
/// value, no sine), and their constant effective values.
void ResultPoints(const TListHarmonic& s, size_t n, double dt, std::vector<double>& kept) {
    const size_t count = s.Components.size();
    std::vector<double> re(count), im(count), turnRe(count), turnIm(count);
    kept.resize(kHarmonicRows * 2 * n);
    for (size_t curve = 0; curve < kHarmonicRows; ++curve) {
        double* p = kept.data() + curve * 2 * n;
        if (curve >= 6) {
            for (size_t j = 0; j < n; ++j) {
                p[2 * j] = static_cast<double>(j) * dt;
                p[2 * j + 1] = 1.0;
            }
            continue;
        }
        for (size_t c = 0; c < count; ++c) {
            const THarmonic& h = s.Components[c];
            const double length = std::exp(-h.k * dt), angle = 2 * M_PI * 50 * h.N * dt;
            turnRe[c] = length * std::cos(angle);
            turnIm[c] = length * std::sin(angle);
            re[c] = h.A * std::cos(h.Phi * M_PI / 180);
            im[c] = h.A * std::sin(h.Phi * M_PI / 180);
        }
        for (size_t j = 0; j < n; ++j) {
            double v = 0;
            for (size_t c = 0; c < count; ++c) {
                v += im[c];
                const double r = re[c] * turnRe[c] - im[c] * turnIm[c];
                im[c] = re[c] * turnIm[c] + im[c] * turnRe[c];
                re[c] = r;
            }
            p[2 * j] = static_cast<double>(j) * dt;
            p[2 * j + 1] = v;
        }
    }
    benchmark::DoNotOptimize(kept.data());
    benchmark::ClobberMemory();
}

// The run result over the duration that gives state.range(0) points at the regime's adaptive
// step (20 orders of 50 Hz: 50 us; 10 s are 200,000 points). A result holds at most
// kMaxHarmonicSamples points: more makes no result of its own. Floor: ResultPoints.
void BM_HarmonicResult10s(benchmark::State& state) {
    TListHarmonic signal = TwentyComponents();
    TVectHarmonic regime;
    regime.Signal.fill(&signal);
    const TConfigGeneral config;
    TDataResult result;
    const double duration = static_cast<double>(state.range(0) - 1) * 5e-5;
    const auto fill = [&] {
        regime.FillResult(config, result, duration);
        benchmark::DoNotOptimize(result.Coords[0].data());
    };
    fill();
    const size_t points = result.Coords[0].size();
    const double step = points > 1 ? result.Coords[0][1].X - result.Coords[0][0].X : 0;
    std::vector<double> kept;
    floors::MeasureBesideKept(
        state, [&] { ResultPoints(signal, points, step, kept); }, fill);
    state.counters["points"] = double(points);
}
BENCHMARK(BM_HarmonicResult10s)
    ->Arg(10001)
    ->Arg(100001)
    ->Arg(200001)
    ->Arg(1000001)
    ->Arg(static_cast<int64_t>(kMaxHarmonicSamples))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_HarmonicPreviewSubHarmonic(benchmark::State& state) {
    Settings = DefaultSettings();
    TListHarmonic s;
    s.Components = {{0.001, 50, 0, 0}, {1, 100, 0, 0}, {3, 30, 0, 5}};
    NullCanvas canvas;
    s.DrawPreview(canvas, 400, 200);
    const size_t drawn = canvas.points;
    const double periods = PreviewPeriods(s.Components);
    floors::MeasureBeside(
        state, [&] { HarmonicValues(s, 1, drawn, periods * 0.02 / std::max<size_t>(drawn, 1)); },
        [&] {
            s.DrawPreview(canvas, 400, 200);
            benchmark::DoNotOptimize(canvas.points);
        });
    state.counters["periods"] = periods;
    state.counters["points"] = double(drawn);
}
BENCHMARK(BM_HarmonicPreviewSubHarmonic)->UseManualTime()->Unit(benchmark::kMillisecond);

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
    const auto step = [&] {
        ramp.CalcSamples(0, DeviceSamplePeriod, 175, 12.5, tEnd, times, samples);
        PackDCRampSamples(samples, frames);
        benchmark::DoNotOptimize(frames.data());
    };
    step();
    floors::MeasureBeside(
        state,
        [&] {
            const size_t n = times.size();
            for (size_t r = 0; r < samples.size(); ++r) {
                std::unique_ptr<double[]> row(new double[n ? n : 1]);
                const double slope = 1 + static_cast<double>(r);
                for (size_t j = 0; j < n; ++j)
                    row[j] = 10 + slope * static_cast<double>(j) * DeviceSamplePeriod;
                benchmark::DoNotOptimize(row.get());
            }
            floors::FreshCopy(frames.data(), frames.size());
        },
        step);
    state.counters["samples"] = double(times.size());
}
BENCHMARK(BM_DCRamp60sCompositeStep)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
