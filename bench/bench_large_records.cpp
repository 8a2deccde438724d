// Large records at the speed of memory: each figure beside its floor, both measured in the same
// iteration so that they meet the same machine load.
//
// - Load: a record built in memory (the template header filled as the test modules fill it,
//   every channel with its own times and values) into a new display: construction and
//   LoadData. Floor: one copy of the same arrays into fresh memory.
// - Repaint: a full repaint (Rescale and Paint through the QPainter canvas, 1600 x 1000
//   pixels) of the whole record, and the repaint after a scroll step of a window of half the
//   record. Floor: a bare minimum/maximum scan of the visible samples of every curve.
// - COMTRADE export and .PRV save of the display. Floor: a raw flushed write of the same bytes
//   (bench/Floors.h); the CPU column counts the writer's threads.
// - Memory: the peak resident size a loaded record adds to the process, over the size of its
//   samples (times and values as doubles): a record built in memory, and a COMTRADE record read
//   from its files into its display (instantaneous and effective values).
//
// Arguments: channels, samples per channel. 16 x 1,000,000 is the figure; 4 x 100,000,
// 1,000,000 and 10,000,000 show how the cost grows. Counters: "ratio" (figure / floor),
// "floor_ms", "memory"; the load's "ratio_derived" adds what the first repaint derives from the
// samples (min/max pyramids, order of times).

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "bench/BitmapHost.h"
#include "bench/Floors.h"
#include "graphlib/config/ConfigGraph.h"
#include "graphlib/files/ComtradeExport.h"
#include "graphlib/files/DataComtrade.h"
#include "graphlib/files/GraphFile.h"
#include "graphlib/record/PoleCreate.h"
#include "oscillograph/PoleRecord.h"
#include "oscillograph/RecordFormats.h"
#include "platform/FileIO.h"
#include "tests/support/TempDir.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1600;
constexpr int kHeight = 1000;
constexpr double kStep = 1e-4;  // [s] 10 kHz

double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

void Settings() {
    if (ConfigGraph.MinWindowHeight == 0) SetDefaultConfigGraph(ConfigGraph);
}

/// Fills the template header with `channels` channels of `samples` samples at 10 kHz: three
/// of four analog (a sine with a ripple), every fourth discrete; each in its own window, the
/// discrete ones together.
void FillTemplate(int channels, int samples) {
    Settings();
    TFileHeadCreate& head = CreateHead();
    head.Clear();
    MasReal times(static_cast<size_t>(samples));
    for (int i = 0; i < samples; ++i) times[i] = i * kStep;
    for (int c = 0; c < channels; ++c) {
        TData d;
        d.Name = "Канал " + std::to_string(c + 1);
        d.Selected = 1;
        d.Kind = c % 4 == 3 ? 1 : 0;
        d.Window = d.Kind == 0 ? c + 1 : channels + 1;
        d.Colour = ConfigGraph.ChannelColors[c % ConfigGraph.ChannelColors.size()];
        d.Times = times;
        MasReal values(static_cast<size_t>(samples));
        for (int i = 0; i < samples; ++i)
            values[i] = d.Kind == 0 ? (c + 1) * std::sin(2 * M_PI * 50 * times[i] + c) +
                                          0.1 * std::sin(i * 0.7)
                                    : (i / (5000 * (c % 7 + 1))) % 2;
        d.Values = std::move(values);
        head.Channels.push_back(std::move(d));
    }
    head.ChannelCount = channels;
}

/// Bytes of the samples of the template's channels.
double TemplateBytes() {
    double n = 0;
    for (const TData& d : CreateHead().Channels) n += 8.0 * (d.Times.size() + d.Values.size());
    return n;
}

/// A display of the template, its visible range the whole record, laid out on `host`.
std::unique_ptr<TPoleCreate> LoadDisplay(IPoleGraphHost* host) {
    auto pole = std::make_unique<TPoleCreate>(host);
    pole->LoadData();
    pole->SetXStart(0);
    pole->SetXEnd(0);
    pole->ApplyXRange();
    return pole;
}

// --- Resident size ---------------------------------------------------------------------------

/// A field of /proc/self/status in bytes ("VmRSS", "VmHWM").
double StatusBytes(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(in, line))
        if (line.compare(0, key.size(), key) == 0)
            return std::atof(line.c_str() + key.size()) * 1024;
    return 0;
}

/// Gives freed memory back and makes the peak resident size the present one.
double ResetPeak() {
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    return StatusBytes("VmRSS");
}

/// Registers a benchmark for the figure and the growth series; the longest records take fewer
/// iterations.
template <class F>
void Register(F* f) {
    f->Args({16, 1000000})->Args({4, 100000})->Args({4, 1000000})->Iterations(5);
}

/// The figure's cost per iteration beside its floor measured in the same run.
void SetRatio(benchmark::State& state, double floor, double cost) {
    state.counters["floor_ms"] = 1000 * floor / static_cast<double>(state.iterations());
    state.counters["ratio"] = floor > 0 ? cost / floor : 0;
}

/// The figure and the whole growth series, for the views that keep their display between runs.
void RegisterViewSizes(benchmark::internal::Benchmark* b) {
    b->Args({16, 1000000})
        ->Args({4, 100000})
        ->Args({4, 1000000})
        ->Args({4, 10000000})
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

}  // namespace

// --- Load ------------------------------------------------------------------------------------

static void BM_LargeRecordLoad(benchmark::State& state) {
    const int channels = static_cast<int>(state.range(0));
    const int samples = static_cast<int>(state.range(1));
    double floor = 0, load = 0, derived = 0;
    for (auto _ : state) {
        // A fresh record each time: what is derived from the samples is kept with them.
        FillTemplate(channels, samples);
        const auto t0 = Clock::now();
        MasData copy;
        copy.reserve(CreateHead().Channels.size());
        for (const TData& d : CreateHead().Channels) {
            TData e;
            e.Times = MasReal(d.Times.begin(), d.Times.end());
            e.Values = MasReal(d.Values.begin(), d.Values.end());
            copy.push_back(std::move(e));
        }
        const auto t1 = Clock::now();
        std::unique_ptr<TPoleCreate> pole = LoadDisplay(nullptr);
        const auto t2 = Clock::now();
        // What the first repaint derives from the samples: the pyramids and the order of times.
        for (const auto& w : pole->Windows)
            for (const auto& c : w->Curves) {
                benchmark::DoNotOptimize(c->Values.Pyramid().Size());
                benchmark::DoNotOptimize(c->TimesAscending());
            }
        const auto t3 = Clock::now();
        benchmark::DoNotOptimize(pole->Windows.data());
        floor += Seconds(t0, t1);
        load += Seconds(t1, t2);
        derived += Seconds(t1, t3);
        state.SetIterationTime(Seconds(t1, t2));
        pole.reset();
        copy.clear();
        CreateHead().Clear();
    }
    SetRatio(state, floor, load);
    state.counters["ratio_derived"] = floor > 0 ? derived / floor : 0;
}
BENCHMARK(BM_LargeRecordLoad)
    ->Apply([](auto* b) { Register(b); }) -> UseManualTime() -> Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargeRecordLoad)
    ->Args({4, 10000000})
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The whole flow a caller goes through, once: fill the template, build the display, clear the
// template, lay the display out. "memory" is the peak resident size it added over the size of
// the samples.
static void BM_LargeRecordLoadMemory(benchmark::State& state) {
    const int channels = static_cast<int>(state.range(0));
    const int samples = static_cast<int>(state.range(1));
    for (auto _ : state) {
        const double base = ResetPeak();
        FillTemplate(channels, samples);
        const double bytes = TemplateBytes();
        std::unique_ptr<TPoleCreate> pole = LoadDisplay(nullptr);
        CreateHead().Clear();
        pole->PaintBoxWidth = kWidth;
        pole->PaintBoxHeight = kHeight;
        pole->Arrange();
        state.counters["memory"] = (StatusBytes("VmHWM") - base) / bytes;
        state.counters["samples_MB"] = bytes / 1e6;
    }
}
BENCHMARK(BM_LargeRecordLoadMemory)
    ->Args({16, 1000000})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// --- A COMTRADE record into its display --------------------------------------------------------

namespace {

/// A binary COMTRADE record of `analog` channels of `samples` samples at 10 kHz; the folder
/// holds "r.cfg" and "r.dat".
void WriteComtrade(const TempDir& dir, int analog, int samples) {
    std::string cfg = "Bench station,Recorder 1,1999\r\n";
    cfg += std::to_string(analog) + "," + std::to_string(analog) + "A,0D\r\n";
    for (int a = 1; a <= analog; ++a)
        cfg +=
            std::to_string(a) + ",U" + std::to_string(a) + ",A,,kV,0.01,0,0,-32767,32767,1,1,P\r\n";
    cfg += "50\r\n1\r\n10000," + std::to_string(samples) + "\r\n";
    cfg += "01/02/2021,10:00:00.000000\r\n01/02/2021,10:00:00.100000\r\nBINARY\r\n1\r\n";
    std::ofstream(dir.File("r.cfg"), std::ios::binary) << cfg;
    std::ofstream out(dir.File("r.dat"), std::ios::binary);
    std::string record(8 + 2 * static_cast<size_t>(analog), '\0');
    for (int k = 0; k < samples; ++k) {
        const uint32_t n = static_cast<uint32_t>(k + 1), t = static_cast<uint32_t>(k * 100);
        std::memcpy(&record[0], &n, 4);
        std::memcpy(&record[4], &t, 4);
        for (int a = 0; a < analog; ++a) {
            const auto v = static_cast<int16_t>(30000 * std::sin(2 * M_PI * 50 * k * kStep + a));
            std::memcpy(&record[8 + 2 * a], &v, 2);
        }
        out.write(record.data(), static_cast<std::streamsize>(record.size()));
    }
}

}  // namespace

// Reads the record's header, selects every channel and loads the display as mirvas does
// (effective values included). "memory": the peak added over the size of the instantaneous
// samples as doubles (values and one time base); "memory_shown": over every array of samples
// the display holds (the instantaneous and the effective curves, each array once).
static void BM_LargeComtradeDisplayMemory(benchmark::State& state) {
    const int channels = static_cast<int>(state.range(0));
    const int samples = static_cast<int>(state.range(1));
    Settings();
    TempDir dir;
    WriteComtrade(dir, channels, samples);
    for (auto _ : state) {
        const double base = ResetPeak();
        const auto t0 = Clock::now();
        std::unique_ptr<TFileHeadRecord> head = NewFormatHead(1);
        head->Folder = dir.Path();
        head->FileName = "r.cfg";
        head->ReadHead();
        for (size_t i = 0; i < head->Channels.size(); ++i) {
            head->Channels[i].Selected = 1;
            head->Channels[i].Window = static_cast<int32_t>(i) + 1;
        }
        TPoleRecord pole(nullptr, 1, *head);
        pole.LoadData();
        pole.SetXStart(0);
        pole.SetXEnd(0);
        pole.ApplyXRange();
        pole.PaintBoxWidth = kWidth;
        pole.PaintBoxHeight = kHeight;
        pole.Arrange();
        state.SetIterationTime(Seconds(t0, Clock::now()));
        const double peak = StatusBytes("VmHWM") - base;
        // Every array the display holds, once however many curves share it.
        std::set<const double*> arrays;
        double shown = 0;
        for (const auto& w : pole.Windows)
            for (const auto& c : w->Curves)
                for (const TSharedReal* a : {&c->Times, &c->Values, &c->AltTimes, &c->AltValues})
                    if (!a->empty() && arrays.insert(a->data()).second) shown += 8.0 * a->size();
        state.counters["memory"] = peak / (8.0 * samples * (channels + 1));
        state.counters["memory_shown"] = peak / shown;
    }
}
BENCHMARK(BM_LargeComtradeDisplayMemory)
    ->Args({16, 1000000})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// --- Repaint ---------------------------------------------------------------------------------

namespace {

/// The display of the last arguments, built once for them.
struct Shown {
    int channels = 0, samples = 0;
    std::unique_ptr<BitmapHost> host;
    std::unique_ptr<TPoleCreate> pole;
};

TPoleCreate& ShownDisplay(Shown& s, int channels, int samples) {
    if (s.pole && s.channels == channels && s.samples == samples) return *s.pole;
    s.pole.reset();
    s.host = std::make_unique<BitmapHost>(kWidth, kHeight);
    FillTemplate(channels, samples);
    s.pole = LoadDisplay(s.host.get());
    CreateHead().Clear();
    s.pole->Arrange();
    s.host->Paint(*s.pole);
    s.channels = channels;
    s.samples = samples;
    return *s.pole;
}

Shown& ShownRecord() {
    static Shown s;
    return s;
}

/// The floor: minimum and maximum of the visible samples of every curve.
double ScanVisible(const TPoleGraph& pole) {
    double sum = 0;
    for (const auto& w : pole.Windows)
        for (const auto& c : w->Curves) {
            const int n = c->SampleCount();
            const int f = std::max(c->FirstVisible, 0), l = std::min(c->LastVisible, n - 1);
            if (f > l) continue;
            const double* v = c->Values.data();
            double lo = v[f], hi = v[f];
            for (int i = f + 1; i <= l; ++i) {
                lo = v[i] < lo ? v[i] : lo;
                hi = v[i] > hi ? v[i] : hi;
            }
            sum += hi - lo;
        }
    return sum;
}

}  // namespace

static void BM_LargeRecordRepaint(benchmark::State& state) {
    TPoleCreate& pole = ShownDisplay(ShownRecord(), static_cast<int>(state.range(0)),
                                     static_cast<int>(state.range(1)));
    BitmapHost& host = *ShownRecord().host;
    double floor = 0, paint = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(ScanVisible(pole));
        const auto t1 = Clock::now();
        pole.Rescale();
        host.Paint(pole);
        const auto t2 = Clock::now();
        floor += Seconds(t0, t1);
        paint += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t1, t2));
    }
    SetRatio(state, floor, paint);
}
BENCHMARK(BM_LargeRecordRepaint)->Apply(RegisterViewSizes);

// A window of half the record scrolled across it, one step of a 30th of the record per repaint.
static void BM_LargeRecordScroll(benchmark::State& state) {
    const int samples = static_cast<int>(state.range(1));
    TPoleCreate& pole = ShownDisplay(ShownRecord(), static_cast<int>(state.range(0)), samples);
    BitmapHost& host = *ShownRecord().host;
    const double span = samples * kStep;
    double start = 0, floor = 0, paint = 0;
    for (auto _ : state) {
        start = start > span / 2 - span / 30 ? 0 : start + span / 30;
        const auto t0 = Clock::now();
        pole.TimeScrollChange(start, start + span / 2);  // the rescale counts with the paint
        host.Paint(pole);
        const auto t2 = Clock::now();
        benchmark::DoNotOptimize(ScanVisible(pole));
        const auto t3 = Clock::now();
        floor += Seconds(t2, t3);
        paint += Seconds(t0, t2);
        state.SetIterationTime(Seconds(t0, t2));
    }
    pole.SetXStart(0);
    pole.SetXEnd(0);
    pole.ApplyXRange();
    pole.Rescale();
    SetRatio(state, floor, paint);
}
BENCHMARK(BM_LargeRecordScroll)->Apply(RegisterViewSizes);

// The display of the largest record goes before the writers build their own.
static void BM_LargeRecordRepaintDone(benchmark::State& state) {
    for (auto _ : state) {
        ShownRecord().pole.reset();
        ShownRecord().host.reset();
        ShownRecord() = Shown{};
    }
}
BENCHMARK(BM_LargeRecordRepaintDone)->Iterations(1);

// --- Writers ---------------------------------------------------------------------------------

static void BM_LargeComtradeExport(benchmark::State& state) {
    FillTemplate(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const std::unique_ptr<TPoleCreate> pole = LoadDisplay(nullptr);
    CreateHead().Clear();
    TDataComtrade data;
    data.FillFromPole(*pole);
    TempDir dir;
    const std::string name = dir.File("r");
    floors::MeasureWriter(state, dir.Path(), {name + ".DAT", name + ".CFG"},
                          [&] { ExportComtrade(*pole, data, name); });
}
BENCHMARK(BM_LargeComtradeExport)
    ->Apply([](auto* b) { Register(b); }) -> UseManualTime() -> MeasureProcessCPUTime()
        -> Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargeComtradeExport)
    ->Args({4, 10000000})
    ->Iterations(2)
    ->UseManualTime()
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

static void BM_LargePrvSave(benchmark::State& state) {
    FillTemplate(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const std::unique_ptr<TPoleCreate> pole = LoadDisplay(nullptr);
    CreateHead().Clear();
    TempDir dir;
    const std::string name = dir.File("r.prv");
    floors::MeasureWriter(state, dir.Path(), {name}, [&] { SaveToFile(*pole, name); });
}
BENCHMARK(BM_LargePrvSave)
    ->Apply([](auto* b) { Register(b); }) -> UseManualTime() -> MeasureProcessCPUTime()
        -> Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargePrvSave)
    ->Args({4, 10000000})
    ->Iterations(2)
    ->UseManualTime()
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
