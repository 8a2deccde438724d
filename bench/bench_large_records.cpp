// The writers of large records: the COMTRADE export and the .PRV save of a record built in
// memory, each beside its floor measured in the same iteration so that they meet the same
// machine load (the load, repaint and scroll of large records are in bench_record_display.cpp).
//
// Floor: a raw write of the same bytes from memory into a new file beside it, flushed to the
// disk as the writers do; "ratio_cached" is the same figure over a write that is not flushed.
//
// Arguments: channels, samples per channel. 16 x 1,000,000 is the figure; 4 x 100,000,
// 1,000,000 and 10,000,000 show how the cost grows. Counters: "ratio" (figure / floor),
// "floor_ms", "MB".

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "graphlib/config/ConfigGraph.h"
#include "graphlib/files/ComtradeExport.h"
#include "graphlib/files/DataComtrade.h"
#include "graphlib/files/GraphFile.h"
#include "graphlib/record/PoleCreate.h"
#include "platform/FileIO.h"
#include "tests/support/TempDir.h"

namespace {

using Clock = std::chrono::steady_clock;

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

/// A display of the template, its visible range the whole record, laid out on `host`.
std::unique_ptr<TPoleCreate> LoadDisplay(IPoleGraphHost* host) {
    auto pole = std::make_unique<TPoleCreate>(host);
    pole->LoadData();
    pole->SetXStart(0);
    pole->SetXEnd(0);
    pole->ApplyXRange();
    return pole;
}

// --- Raw writes ------------------------------------------------------------------------------

/// Writes `bytes` into a new file, flushed to the disk when `sync`: the floor of the writers.
void RawWrite(const std::string& path, const std::string& bytes, bool sync) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    if (sync) ::fsync(fd);
    ::close(fd);
}

std::string FileText(const std::string& path) {
    const std::optional<Bytes> b = ReadWholeFile(path, size_t(1) << 34);
    return b ? std::string(b->begin(), b->end()) : std::string();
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

}  // namespace

// --- Writers ---------------------------------------------------------------------------------

namespace {

/// Times a writer beside the raw write of the bytes it wrote (read back once from its file).
/// `write` writes the file(s); `files` are the paths it writes, in order.
template <class Write>
void WriterBenchmark(benchmark::State& state, const std::vector<std::string>& files,
                     const Write& write) {
    for (const std::string& f : files) std::remove(f.c_str());
    write();
    std::vector<std::string> bytes;
    double size = 0;
    for (const std::string& f : files) {
        bytes.push_back(FileText(f));
        size += static_cast<double>(bytes.back().size());
    }
    double synced = 0, cached = 0, written = 0;
    for (auto _ : state) {
        for (const std::string& f : files) std::remove(f.c_str());
        const auto t0 = Clock::now();
        write();
        const auto t1 = Clock::now();
        for (size_t i = 0; i < files.size(); ++i) RawWrite(files[i] + ".raw", bytes[i], true);
        const auto t2 = Clock::now();
        for (size_t i = 0; i < files.size(); ++i) std::remove((files[i] + ".raw").c_str());
        const auto t3 = Clock::now();
        for (size_t i = 0; i < files.size(); ++i) RawWrite(files[i] + ".raw", bytes[i], false);
        const auto t4 = Clock::now();
        for (size_t i = 0; i < files.size(); ++i) std::remove((files[i] + ".raw").c_str());
        written += Seconds(t0, t1);
        synced += Seconds(t1, t2);
        cached += Seconds(t3, t4);
        state.SetIterationTime(Seconds(t0, t1));
    }
    for (const std::string& f : files) std::remove(f.c_str());
    state.counters["MB"] = size / 1e6;
    SetRatio(state, synced, written);
    state.counters["ratio_cached"] = cached > 0 ? written / cached : 0;
}

}  // namespace

static void BM_LargeComtradeExport(benchmark::State& state) {
    FillTemplate(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const std::unique_ptr<TPoleCreate> pole = LoadDisplay(nullptr);
    CreateHead().Clear();
    TDataComtrade data;
    data.FillFromPole(*pole);
    TempDir dir;
    const std::string name = dir.File("r");
    WriterBenchmark(state, {name + ".DAT", name + ".CFG"},
                    [&] { ExportComtrade(*pole, data, name); });
}
BENCHMARK(BM_LargeComtradeExport)
    ->Apply([](auto* b) { Register(b); }) -> UseManualTime() -> Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargeComtradeExport)
    ->Args({4, 10000000})
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

static void BM_LargePrvSave(benchmark::State& state) {
    FillTemplate(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const std::unique_ptr<TPoleCreate> pole = LoadDisplay(nullptr);
    CreateHead().Clear();
    TempDir dir;
    const std::string name = dir.File("r.prv");
    WriterBenchmark(state, {name}, [&] { SaveToFile(*pole, name); });
}
BENCHMARK(BM_LargePrvSave)
    ->Apply([](auto* b) { Register(b); }) -> UseManualTime() -> Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargePrvSave)
    ->Args({4, 10000000})
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
