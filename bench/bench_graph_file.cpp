// The own graph file and the COMTRADE export of long records, each beside its floor
// (bench/Floors.h), with "ratio" the figure over the floor:
// - COMTRADE: 16 channels (12 analog, 4 discrete) of 10 s at 10 kHz: the 100,001 data lines
//   built in memory (floor: a copy of as many bytes into fresh memory), then both files written
//   (floor: a raw flushed write of their bytes). The CPU column counts every thread.
// - Own graph file: a display of 16 curves of 1,000,000 points (256 MB of points) written to
//   bytes (floor: a copy of the file's bytes into fresh memory), and read back into a new
//   display on a 1600 x 1000 bitmap as mirvas opens it, to the first painted picture (the
//   display's min/max pyramids built). Floor of the read, the least any open of the file to a
//   first picture must do (bench/FirstPaintFloor.h, ReadColumnExtremes): each curve's samples
//   read from the file's bytes once, in one pass that keeps them as the arrays of times and
//   values the display shows (the samples are stored as the doubles it shows), learns whether
//   the times rise and their smallest step (what the display's searches and time scroll need
//   before the picture) and takes every pixel column's extremes; then the background filled and
//   each curve's columns drawn once into its window's band, each the run from its least to its
//   greatest value. The floor's arrays are made in every read as the display's are (as many,
//   as large, from the same allocator, huge pages asked for as for a reader's fresh array, and
//   nothing written into them before the samples) and freed at its end as the display's are when it
//   closes, so that both meet memory of the same kind in the same state. The display also keeps the
//   extremes of every block of 64 samples and of the blocks above them (what the pictures of any
//   other range need), which the floor leaves out. (Until this floor wrote into one block kept from
//   read to read, memory the display's arrays never meet, and learnt nothing of the times.) One
//   open and picture before the timing sets up what a running program has set up long before it
//   opens a file (fonts, painting), so that no iteration pays for it. Counters "faults" and
//   "floor_faults": the minor faults (pages of fresh memory touched) of an open and of its floor.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/BitmapHost.h"
#include "bench/FirstPaintFloor.h"
#include "bench/Floors.h"
#include "bench/RawRead.h"
#include "graphlib/config/ConfigGraph.h"
#include "graphlib/core/DataFileHeader.h"
#include "graphlib/files/ComtradeExport.h"
#include "graphlib/files/GraphFile.h"
#include "graphlib/record/PoleCreate.h"
#include "platform/ByteStream.h"
#include "platform/FileIO.h"
#include "platform/HugePages.h"
#include "tests/support/TempDir.h"

namespace {

constexpr int kChannels = 16;

/// A display of 16 channels of `samples` samples at 10 kHz.
std::unique_ptr<TPoleCreate> LongDisplay(int samples) {
    if (ConfigGraph.MinWindowHeight == 0) SetDefaultConfigGraph(ConfigGraph);
    TFileHeadCreate& head = CreateHead();
    head.Clear();
    MasReal times(samples);
    for (int i = 0; i < samples; ++i) times[i] = i * 1e-4;
    for (int c = 0; c < kChannels; ++c) {
        TData d;
        d.Name = "Канал " + std::to_string(c + 1);
        d.Selected = 1;
        d.Kind = c < 12 ? 0 : 1;
        d.Window = c < 12 ? c + 1 : 13;
        d.Times = times;
        MasReal& values = d.Values.Edit();
        values.resize(samples);
        for (int i = 0; i < samples; ++i)
            values[i] =
                d.Kind == 0 ? (c + 1) * std::sin(2 * M_PI * 50 * times[i] + c) : ((i / 5000) % 2);
        head.Channels.push_back(std::move(d));
    }
    head.ChannelCount = kChannels;
    auto pole = std::make_unique<TPoleCreate>();
    pole->LoadData();
    pole->SetXStart(0);
    pole->SetXEnd(0);
    pole->ApplyXRange();
    head.Clear();
    return pole;
}

TPoleCreate& ComtradeRecord() {
    static auto pole = LongDisplay(100000);
    return *pole;
}

TPoleCreate& GraphFileRecord() {
    static auto pole = LongDisplay(1000000);
    return *pole;
}

}  // namespace

static void BM_ComtradeDataText(benchmark::State& state) {
    TPoleCreate& p = ComtradeRecord();
    TDataComtrade d;
    d.FillFromPole(p);
    size_t bytes = 0;
    double floor = 0, cost = 0;
    for (auto _ : state) {
        const auto t0 = floors::Clock::now();
        const std::string text = ComtradeDataText(p, d);
        cost += floors::Seconds(t0, floors::Clock::now());
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
        state.PauseTiming();
        floor += floors::FreshCopy(text.data(), text.size());
        state.ResumeTiming();
    }
    state.counters["MB"] = bytes / 1e6;
    floors::SetRatio(state, floor, cost);
}
BENCHMARK(BM_ComtradeDataText)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

static void BM_ExportComtradeFiles(benchmark::State& state) {
    TPoleCreate& p = ComtradeRecord();
    TDataComtrade d;
    d.FillFromPole(p);
    TempDir dir;
    floors::MeasureWriter(state, dir.Path(), {dir.File("r.DAT"), dir.File("r.CFG")},
                          [&] { ExportComtrade(p, d, dir.File("r")); });
}
BENCHMARK(BM_ExportComtradeFiles)
    ->Iterations(10)
    ->UseManualTime()
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

static void BM_GraphFileWrite(benchmark::State& state) {
    TPoleCreate& p = GraphFileRecord();
    size_t bytes = 0;
    double floor = 0, cost = 0;
    for (auto _ : state) {
        const auto t0 = floors::Clock::now();
        const Bytes b = GraphFileBytes(p);
        cost += floors::Seconds(t0, floors::Clock::now());
        bytes = b.size();
        benchmark::DoNotOptimize(b.data());
        state.PauseTiming();
        floor += floors::FreshCopy(b.data(), b.size());
        state.ResumeTiming();
    }
    state.counters["MB"] = bytes / 1e6;
    floors::SetRatio(state, floor, cost);
}
BENCHMARK(BM_GraphFileWrite)->UseRealTime()->Unit(benchmark::kMillisecond);

namespace {

/// Where one curve's (time, value) pairs lie in a graph file, and how many there are.
struct TStoredPairs {
    size_t At = 0, Count = 0;
};

/// The pairs of every curve of a graph file of one display, in the file's order: the file's
/// fields walked over without reading them.
std::vector<TStoredPairs> StoredPairs(const Bytes& b) {
    ByteReader r(b);
    const auto text = [&r] { r.Skip(static_cast<size_t>(std::max(0, r.I32()))); };
    r.Skip(kDataFileHeaderSize);
    text();                                    // name
    r.Skip(4 + 4 + kConfigGraphSize + 8 + 8);  // kind, subkind, settings, range
    std::vector<TStoredPairs> pairs;
    for (int32_t w = r.I32(); w > 0; --w) {
        text();  // titles
        text();
        for (int32_t l = r.I32(); l > 0; --l) {  // legend lines
            text();
            r.Skip(4);
        }
        for (int32_t c = r.I32(); c > 0; --c) {
            text();
            r.Skip(4 + 4 + 1 + 4 + 8 + 8);  // pen, kind, scale, shift
            const size_t n = static_cast<size_t>(std::max(0, r.I32()));
            pairs.push_back({r.Position(), n});
            r.Skip(16 * n);
        }
    }
    return pairs;
}

}  // namespace

static void BM_GraphFileRead(benchmark::State& state) {
    TPoleCreate& source = GraphFileRecord();
    const Bytes b = GraphFileBytes(source);
    BitmapHost host(1600, 1000);
    QImage scratch(host.image.size(), host.image.format());
    const size_t columns = static_cast<size_t>(scratch.width());
    const auto open = [&] {
        TPoleCreate p(&host);
        const bool read = LoadFromData(p, b);
        p.ApplyXRange();
        p.Arrange();
        host.Paint(p);
        benchmark::DoNotOptimize(host.image.constBits());
        return read;
    };
    bool ok = open();
    // Each curve's band: the window it is shown in.
    std::vector<int> band;
    for (size_t w = 0; w < source.Windows.size(); ++w)
        band.insert(band.end(), source.Windows[w]->Curves.size(), static_cast<int>(w));
    const int bandHeight = scratch.height() / std::max(1, static_cast<int>(source.Windows.size()));
    // The floor's arrays are made in every read as the display's are (room asked for as a
    // reader's fresh array is: from the same allocator, huge pages asked for, nothing written
    // before the samples), and freed at its end as the display's are when it closes; the floor
    // runs first, so that either meets memory the other freed.
    const std::vector<TStoredPairs> stored = StoredPairs(b);
    std::unique_ptr<double[]> extremes(new double[2 * columns * stored.size()]);
    std::vector<size_t> filled(stored.size());
    std::vector<floors::TRise> rises(stored.size());
    const auto fresh = [](size_t n) {
        std::unique_ptr<double[]> a(new double[n]);
        AdviseHugePages(a.get(), n * sizeof(double));
        return a;
    };
    // The arrays of the last read, for the check below.
    std::vector<std::unique_ptr<double[]>> checkTimes, checkValues;
    const auto floor = [&](bool keep) {
        const std::vector<TStoredPairs> pairs = StoredPairs(b);
        std::vector<std::unique_ptr<double[]>> times(pairs.size()), values(pairs.size());
        for (size_t k = 0; k < pairs.size(); ++k) {
            const size_t n = pairs[k].Count;
            times[k] = fresh(n);
            values[k] = fresh(n);
            filled[k] = floors::ReadColumnExtremes(b.data() + pairs[k].At, n, times[k].get(),
                                                   values[k].get(), columns,
                                                   &extremes[2 * columns * k], rises[k]);
        }
        benchmark::ClobberMemory();
        floors::Background(scratch);
        for (size_t k = 0; k < pairs.size(); ++k)
            floors::Columns(scratch, &extremes[2 * columns * k], filled[k], band[k] * bandHeight,
                            bandHeight);
        if (keep) {
            checkTimes = std::move(times);
            checkValues = std::move(values);
        }
    };
    floor(true);
    // The floor read what the display shows, and learnt the order of its times.
    size_t k = 0;
    for (const auto& w : source.Windows)
        for (const auto& c : w->Curves) {
            MasReal widened;
            const size_t n = static_cast<size_t>(c->SampleCount());
            const TTimeOrder order = c->Times.TimeOrder();
            if (k >= stored.size() || stored[k].Count != n ||
                !std::equal(checkTimes[k].get(), checkTimes[k].get() + n, c->Times.data()) ||
                !std::equal(checkValues[k].get(), checkValues[k].get() + n,
                            c->Values.DoublesFor(widened)) ||
                rises[k].Rising != order.Ascending || rises[k].Smallest != order.MinStep) {
                state.SkipWithError("the floor misread the file");
                return;
            }
            ++k;
        }
    checkTimes.clear();
    checkValues.clear();
    double floorSum = 0, cost = 0;
    long floorFaults = 0, openFaults = 0;
    for (auto _ : state) {
        const long beforeFloor = MinorFaults();
        const auto f0 = floors::Clock::now();
        floor(false);
        floorSum += floors::Seconds(f0, floors::Clock::now());
        const long beforeOpen = MinorFaults();
        const auto t0 = floors::Clock::now();
        ok = open();
        const double seconds = floors::Seconds(t0, floors::Clock::now());
        openFaults += MinorFaults() - beforeOpen;
        floorFaults += beforeOpen - beforeFloor;
        cost += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["read"] = ok;
    const double n = static_cast<double>(state.iterations());
    state.counters["faults"] = static_cast<double>(openFaults) / n;
    state.counters["floor_faults"] = static_cast<double>(floorFaults) / n;
    floors::SetRatio(state, floorSum, cost);
}
BENCHMARK(BM_GraphFileRead)->UseManualTime()->Unit(benchmark::kMillisecond);
