// A record from its file to the painted record window, and the repaint and the scroll of large
// records; each figure beside its floor, both measured in the same iteration so that they meet
// the same machine load. Every benchmark prints "ratio" (figure / floor) and "floor_ms"; the
// CPU column counts the time of every thread of the process.
//
// - Load ("BM_RecordLoad/channels/samples"): a BINARY 1999 COMTRADE record that the benchmark
//   writes into a temporary folder, opened as mirvas opens it: the header read, every channel
//   selected (each analog channel in a sub-window of its own, the digital ones together), the
//   display loaded, laid out on a 1600 x 1000 bitmap and painted once: the time ends with the
//   first painted record window. 88/1000000 is 24 analog and 64 digital channels of 1,000,000
//   samples (64 MB); 4/10000000 is 4 analog channels of 10,000,000 samples (as many bytes per
//   channel-sample, to show that the cost grows linearly). Floor: a raw read of the data file
//   into fresh memory (bench/RawRead.h): no load can show the record without bringing each of
//   its bytes into memory of its own once, and this does nothing more (the file is in the page
//   cache for both). "reader_ms" is the reader alone reading the whole
//   record in the same iteration, "ratio_reader" the load over it, "reader_ratio" the reader
//   over the floor. One load before the timing sets up fonts and painting, as a running program
//   has them, and leaves the room of its display's points behind when it closes.
// - Memory ("BM_RecordLoadMemory"): the same load once, with the peak resident size of the
//   process measured through /proc/self/status (VmHWM, its peak reset through clear_refs just
//   before): "memory" is what the load added over the file's bytes, "memory_process" the peak of
//   the whole process over the file's bytes (run the benchmark alone for a clean figure).
// - Repaint and scroll ("BM_RecordRepaint", "BM_RecordScroll"): a full repaint (Rescale and
//   Paint through the QPainter canvas) of the loaded record, and the repaint after a scroll step
//   of a window of half the record. Records: the two COMTRADE records above (the samples as the
//   reader keeps them) and one built in memory as the test modules build theirs (16 channels of
//   1,000,000 doubles, 12 analog and 4 discrete). Floor: what any repaint must at least touch
//   given the min/max pyramid of the values: for every curve and every pixel column of its
//   sub-window, the extremes of the samples in the column (whole pyramid blocks, and single
//   samples where the column's edges cut a block; the column's samples found from the even
//   step), the column's run of pixels between them written into the picture, and the picture's
//   background filled once. A picture of the curves cannot be made with less: each column's
//   pixels depend on the extremes of its samples, and the pyramid is the cheapest known way to
//   have them (no axes, grid, texts or markers are drawn in the floor).

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/BitmapHost.h"
#include "bench/Floors.h"
#include "bench/RawRead.h"
#include "graphlib/config/ConfigGraph.h"
#include "graphlib/record/PoleCreate.h"
#include "oscillograph/PoleRecord.h"
#include "oscillograph/RecordFormats.h"
#include "oscillograph/readers/ComtradeReader.h"
#include "tests/support/TempDir.h"

namespace {

using floors::Clock;
using floors::Seconds;
using floors::SetRatio;

constexpr int kWidth = 1600;
constexpr int kHeight = 1000;
constexpr double kStep = 1e-4;  // [s] 10 kHz

void Settings() {
    if (ConfigGraph.MinWindowHeight == 0) SetDefaultConfigGraph(ConfigGraph);
}

/// The analog channels of a record of `channels` channels: 24 of 88, else all.
int AnalogOf(int channels) {
    return channels == 88 ? 24 : channels;
}

// --- The record files ------------------------------------------------------------------------

/// Writes "r.cfg" and "r.dat" of a BINARY 1999 COMTRADE record into the folder: `analog`
/// channels of 16-bit samples (sines), `digital` channels in 16-bit words (slow square
/// waves), `samples` samples at 10 kHz with time stamps.
void WriteComtrade(const TempDir& dir, int analog, int digital, int samples) {
    std::string cfg = "Bench station,Recorder 1,1999\r\n";
    cfg += std::to_string(analog + digital) + "," + std::to_string(analog) + "A," +
           std::to_string(digital) + "D\r\n";
    for (int a = 1; a <= analog; ++a)
        cfg +=
            std::to_string(a) + ",U" + std::to_string(a) + ",A,,kV,0.01,0,0,-32767,32767,1,1,P\r\n";
    for (int d = 1; d <= digital; ++d)
        cfg += std::to_string(d) + ",D" + std::to_string(d) + ",,,0\r\n";
    cfg += "50\r\n1\r\n10000," + std::to_string(samples) + "\r\n";
    cfg += "01/02/2021,10:00:00.000000\r\n01/02/2021,10:00:00.100000\r\nBINARY\r\n1\r\n";
    std::ofstream(dir.File("r.cfg"), std::ios::binary) << cfg;

    const size_t size = 8 + 2 * static_cast<size_t>(analog) + 2 * ((digital + 15) / 16);
    std::vector<int16_t> wave(200);  // one period of 50 Hz at 10 kHz
    for (size_t k = 0; k < wave.size(); ++k)
        wave[k] = static_cast<int16_t>(30000 * std::sin(2 * M_PI * static_cast<double>(k) / 200));
    std::ofstream out(dir.File("r.dat"), std::ios::binary);
    constexpr int kBlock = 4096;
    std::string block(size * kBlock, '\0');
    for (int k0 = 0; k0 < samples; k0 += kBlock) {
        const int m = std::min(kBlock, samples - k0);
        for (int j = 0; j < m; ++j) {
            const int k = k0 + j;
            char* p = &block[size * static_cast<size_t>(j)];
            const uint32_t n = static_cast<uint32_t>(k + 1), t = static_cast<uint32_t>(k * 100);
            std::memcpy(p, &n, 4);
            std::memcpy(p + 4, &t, 4);
            for (int a = 0; a < analog; ++a) {
                const int16_t v = wave[static_cast<size_t>(k + 7 * a) % wave.size()];
                std::memcpy(p + 8 + 2 * a, &v, 2);
            }
            for (int w = 0; w < (digital + 15) / 16; ++w) {
                const uint16_t v = static_cast<uint16_t>((k / 1000) * (w + 1));
                std::memcpy(p + 8 + 2 * analog + 2 * w, &v, 2);
            }
        }
        out.write(block.data(), static_cast<std::streamsize>(size * static_cast<size_t>(m)));
    }
}

/// The record of `channels` channels by `samples` samples, written once for the whole run.
const TempDir& RecordFolder(int channels, int samples) {
    static std::map<std::pair<int, int>, std::unique_ptr<TempDir>> folders;
    auto& dir = folders[{channels, samples}];
    if (!dir) {
        dir = std::make_unique<TempDir>();
        const int analog = AnalogOf(channels);
        WriteComtrade(*dir, analog, channels - analog, samples);
    }
    return *dir;
}

/// Opens the record as mirvas does and paints it once on the host's bitmap.
std::unique_ptr<TPoleRecord> OpenAndPaint(const TempDir& dir, BitmapHost& host) {
    std::unique_ptr<TFileHeadRecord> head = NewFormatHead(1);
    head->Folder = dir.Path();
    head->FileName = "r.cfg";
    head->ReadHead();
    for (size_t i = 0; i < head->Channels.size(); ++i) {
        TData& c = head->Channels[i];
        c.Selected = 1;
        c.Window = c.Kind == 0 ? static_cast<int32_t>(i) + 1 : head->AnalogCount + 1;
    }
    auto pole = std::make_unique<TPoleRecord>(&host, 1, *head);
    pole->LoadData();
    pole->ApplyXRange();
    pole->Arrange();
    host.Paint(*pole);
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

}  // namespace

// --- Load ------------------------------------------------------------------------------------

static void BM_RecordLoad(benchmark::State& state) {
    Settings();
    InitRecordFormats();
    const TempDir& dir =
        RecordFolder(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    BitmapHost host(kWidth, kHeight);
    const TComtradeReader reader;
    // One open and picture before the timing sets up what a running program has set up long
    // before it opens a record (fonts, painting), so that no iteration pays for it; closed, it
    // leaves the room of its curves' points to the next display, as any display closed before
    // does.
    OpenAndPaint(dir, host).reset();
    double floor = 0, read = 0, load = 0;
    for (auto _ : state) {
        floor += RawRead(dir.File("r.dat")).Seconds;
        const auto t1 = Clock::now();
        {
            const TReadResult r = reader.Read(dir.File("r.cfg"), {});
            if (!r.Ok()) state.SkipWithError(r.Error.c_str());
            benchmark::DoNotOptimize(r.Record.Times.data());
        }
        const auto t2 = Clock::now();
        std::unique_ptr<TPoleRecord> pole = OpenAndPaint(dir, host);
        const auto t3 = Clock::now();
        benchmark::DoNotOptimize(host.image.constBits());
        pole.reset();
        read += Seconds(t1, t2);
        load += Seconds(t2, t3);
        state.SetIterationTime(Seconds(t2, t3));
    }
    SetRatio(state, floor, load);
    state.counters["reader_ms"] = 1000 * read / static_cast<double>(state.iterations());
    state.counters["ratio_reader"] = read > 0 ? load / read : 0;
    state.counters["reader_ratio"] = floor > 0 ? read / floor : 0;
}
BENCHMARK(BM_RecordLoad)
    ->Args({88, 1000000})
    ->Args({4, 10000000})
    ->Iterations(5)
    ->UseManualTime()
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

static void BM_RecordLoadMemory(benchmark::State& state) {
    Settings();
    InitRecordFormats();
    const TempDir& dir =
        RecordFolder(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const double file = static_cast<double>(RawRead(dir.File("r.dat")).Bytes);
    for (auto _ : state) {
        auto host = std::make_unique<BitmapHost>(kWidth, kHeight);
        const double base = ResetPeak();
        std::unique_ptr<TPoleRecord> pole = OpenAndPaint(dir, *host);
        const double peak = StatusBytes("VmHWM");
        state.counters["memory"] = (peak - base) / file;
        state.counters["memory_process"] = peak / file;
        state.counters["file_MB"] = file / 1e6;
    }
}
BENCHMARK(BM_RecordLoadMemory)
    ->Args({88, 1000000})
    ->Args({4, 10000000})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// --- Repaint and scroll ----------------------------------------------------------------------

namespace {

/// Fills the template header as a test module does: 16 channels of `samples` samples at
/// 10 kHz, 12 analog (a sine with a ripple) each in its own window and 4 discrete together.
void FillMemoryRecord(int samples) {
    TFileHeadCreate& head = CreateHead();
    head.Clear();
    MasReal times(static_cast<size_t>(samples));
    for (int i = 0; i < samples; ++i) times[i] = i * kStep;
    const TSharedReal shared(std::move(times));
    for (int c = 0; c < 16; ++c) {
        TData d;
        d.Name = "Канал " + std::to_string(c + 1);
        d.Selected = 1;
        d.Kind = c < 12 ? 0 : 1;
        d.Window = c < 12 ? c + 1 : 13;
        d.Colour = ConfigGraph.ChannelColors[c % ConfigGraph.ChannelColors.size()];
        d.Times = shared;
        MasReal values(static_cast<size_t>(samples));
        for (int i = 0; i < samples; ++i)
            values[i] = d.Kind == 0 ? (c + 1) * std::sin(2 * M_PI * 50 * i * kStep + c) +
                                          0.1 * std::sin(i * 0.7)
                                    : (i / (5000 * (c - 10))) % 2;
        d.Values = std::move(values);
        head.Channels.push_back(std::move(d));
    }
    head.ChannelCount = 16;
}

/// The display of the last arguments, kept between the benchmarks that show it. Channels 16:
/// the record built in memory; else the COMTRADE record of the load.
struct Shown {
    int channels = 0, samples = 0;
    std::unique_ptr<BitmapHost> host;
    std::unique_ptr<TPoleGraph> pole;  // lives on the host: goes first

    void Reset() {
        pole.reset();
        host.reset();
        channels = samples = 0;
    }
};

Shown& ShownRecord() {
    static Shown s;
    return s;
}

TPoleGraph& ShownDisplay(int channels, int samples) {
    Shown& s = ShownRecord();
    if (s.pole && s.channels == channels && s.samples == samples) return *s.pole;
    s.Reset();
    s.host = std::make_unique<BitmapHost>(kWidth, kHeight);
    Settings();
    InitRecordFormats();
    if (channels == 16) {
        FillMemoryRecord(samples);
        auto pole = std::make_unique<TPoleCreate>(s.host.get());
        pole->LoadData();
        CreateHead().Clear();
        pole->ApplyXRange();
        pole->Arrange();
        s.host->Paint(*pole);
        s.pole = std::move(pole);
    } else {
        s.pole = OpenAndPaint(RecordFolder(channels, samples), *s.host);
    }
    s.channels = channels;
    s.samples = samples;
    return *s.pole;
}

/// The floor of a repaint: for every curve and every pixel column of its window, the time of
/// the column's first sample and the extremes of its samples (from the min/max pyramid), and
/// the column's run of pixels between them set in the picture (within its lane for a discrete
/// curve); the picture's background filled first.
void RepaintFloor(const TPoleGraph& pole, QImage& image, double xStart, double xEnd) {
    image.fill(0xffc0c0c0u);
    uchar* bits = image.bits();
    const qsizetype line = image.bytesPerLine();
    const int height = image.height();
    for (const auto& w : pole.Windows) {
        if (w->BoxWidth < 1 || !(xEnd > xStart) || !(w->YPerPixel > 0)) continue;
        const double perPixel = (xEnd - xStart) / w->BoxWidth;
        const bool lanes = w->DiscreteOnly == 1;
        const int lane =
            static_cast<int>(std::lround(static_cast<double>(w->BoxHeight) / (w->CurveCount + 1)));
        for (size_t ci = 0; ci < w->Curves.size(); ++ci) {
            const TGraph& c = *w->Curves[ci];
            const int n = c.SampleCount();
            if (n < 2) continue;
            const double t0 = c.Times[0] + c.TimeShift;
            const double step = (c.Times[n - 1] - c.Times[0]) / (n - 1);
            const double scale = c.GetScale();
            const uint32_t colour = static_cast<uint32_t>(c.Pen.Colour) | 0xff000000u;
            const int baseline = w->BoxTop + static_cast<int>(ci + 1) * lane;
            double top = 0;  // a lane's full level
            if (lanes) {
                const TMinMax all = c.Values.Range(0, static_cast<size_t>(n) - 1);
                top = std::max(std::fabs(all.Min), std::fabs(all.Max));
            }
            for (int col = 0; col < w->BoxWidth; ++col) {
                const double a = xStart + col * perPixel, b = a + perPixel;
                const long first = std::max(0L, static_cast<long>(std::ceil((a - t0) / step)));
                const long last = std::min(static_cast<long>(n) - 1,
                                           static_cast<long>(std::ceil((b - t0) / step)) - 1);
                if (first > last) continue;
                // The times are the display's own (not even in general): the column's first
                // one is read.
                if (!(c.Times[static_cast<size_t>(first)] + c.TimeShift >= a - step)) continue;
                const TMinMax m =
                    c.Values.Range(static_cast<size_t>(first), static_cast<size_t>(last));
                int y0, y1;
                if (lanes) {
                    const bool high = std::max(std::fabs(m.Min), std::fabs(m.Max)) >= top;
                    const bool low = m.MinAbs < top;
                    y0 = high ? baseline - lane / 2 : baseline;
                    y1 = low ? baseline : baseline - lane / 2;
                } else {
                    y0 = w->BoxTop + w->BoxHeight -
                         static_cast<int>((m.Max * scale - w->YMin) / w->YPerPixel);
                    y1 = w->BoxTop + w->BoxHeight -
                         static_cast<int>((m.Min * scale - w->YMin) / w->YPerPixel);
                }
                if (y0 > y1) std::swap(y0, y1);
                if (y1 < 0 || y0 >= height) continue;  // a window below the picture
                y0 = std::max(y0, 0);
                y1 = std::min(y1, height - 1);
                const int x = std::min(w->BoxLeft + col, image.width() - 1);
                for (int y = y0; y <= y1; ++y)
                    reinterpret_cast<uint32_t*>(bits + y * line)[x] = colour;
            }
        }
    }
}

void RegisterShownRecords(benchmark::internal::Benchmark* b) {
    b->Args({88, 1000000})
        ->Args({4, 10000000})
        ->Args({16, 1000000})
        ->UseManualTime()
        ->MeasureProcessCPUTime()
        ->Unit(benchmark::kMillisecond);
}

}  // namespace

namespace {

/// Times `paint` beside the repaint floor of the window start..end, the floor before the paint
/// in one iteration and after it in the next, so that neither finds the other's data in the
/// caches more often; `range(i)` gives iteration i's window.
template <class Range, class Paint>
void RepaintBesideFloor(benchmark::State& state, const TPoleGraph& pole, const Range& range,
                        const Paint& paint) {
    QImage scratch(kWidth, kHeight, QImage::Format_RGB32);
    double floor = 0, painting = 0;
    bool floorFirst = true;
    int i = 0;
    for (auto _ : state) {
        const auto [start, end] = range(i++);
        const auto t0 = Clock::now();
        if (floorFirst) RepaintFloor(pole, scratch, start, end);
        const auto t1 = Clock::now();
        paint(start, end);
        const auto t2 = Clock::now();
        if (!floorFirst) RepaintFloor(pole, scratch, start, end);
        const auto t3 = Clock::now();
        floor += Seconds(t0, t1) + Seconds(t2, t3);
        painting += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t1, t2));
        floorFirst = !floorFirst;
    }
    benchmark::DoNotOptimize(scratch.constBits());
    SetRatio(state, floor, painting);
}

}  // namespace

static void BM_RecordRepaint(benchmark::State& state) {
    TPoleGraph& pole =
        ShownDisplay(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    BitmapHost& host = *ShownRecord().host;
    RepaintBesideFloor(
        state, pole,
        [&](int) {
            return std::pair{pole.XStart, pole.XEnd};
        },
        [&](double, double) {
            pole.Rescale();
            host.Paint(pole);
        });
}
BENCHMARK(BM_RecordRepaint)->Apply(RegisterShownRecords);

// A window of half the record scrolled across it, one step of a 30th of the record per repaint.
static void BM_RecordScroll(benchmark::State& state) {
    TPoleGraph& pole =
        ShownDisplay(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    BitmapHost& host = *ShownRecord().host;
    const double span = pole.GetMaxX() - pole.GetMinX();
    double start = pole.GetMinX();
    RepaintBesideFloor(
        state, pole,
        [&](int) {
            start = start > span / 2 - span / 30 ? pole.GetMinX() : start + span / 30;
            return std::pair{start, start + span / 2};
        },
        [&](double a, double b) {
            pole.TimeScrollChange(a, b);  // the rescale counts with the paint
            host.Paint(pole);
        });
    pole.SetXStart(0);
    pole.SetXEnd(0);
    pole.ApplyXRange();
    pole.Rescale();
}
BENCHMARK(BM_RecordScroll)->Apply(RegisterShownRecords);

// The largest display goes before the benchmarks that follow build their own.
static void BM_RecordDisplayDone(benchmark::State& state) {
    for (auto _ : state) ShownRecord().Reset();
}
BENCHMARK(BM_RecordDisplayDone)->Iterations(1);
