// The file list of the record open dialog on a recorder's download folder: thousands of
// records, half named with the recorder's time stamp, half dated by their modification time.
// Floor, measured in the same iteration: reading every entry of the folder (opendir/readdir,
// the names alone), which any listing of the folder must do; "ratio" is the list's time over it.

#include <benchmark/benchmark.h>

#include <dirent.h>

#include <string>

#include "bench/Floors.h"
#include "graphlib/files/RecordFiles.h"
#include "platform/FileIO.h"
#include "tests/support/TempDir.h"

namespace {

/// The floor: the folder's entries read once; returns their count.
size_t ReadFolder(const std::string& path) {
    size_t n = 0;
    if (DIR* d = ::opendir(path.c_str())) {
        while (const dirent* e = ::readdir(d)) n += e->d_name[0] != 0;
        ::closedir(d);
    }
    return n;
}

void BM_ListRecordFiles(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    TempDir dir;
    for (int k = 0; k < n; ++k) {
        char name[64];
        if (k % 2)
            std::snprintf(name, sizeof name, "st%d_2012-%02d-%02d_%02d-%02d-%02d_%03d.cfg", k % 7,
                          1 + k % 12, 1 + k % 28, k % 24, k % 60, (k / 60) % 60, k % 1000);
        else
            std::snprintf(name, sizeof name, "fault%05d.%s", k, k % 4 ? "CFG" : "FA2");
        WriteFileAtomic(dir.File(name), std::string("x"));
    }
    const std::string masks = "*.TGR;*.CFG;*.FLS;*.FA2;*.A32;*.FG;*.EPK";
    double floor = 0, cost = 0;
    for (auto _ : state) {
        const auto t0 = floors::Clock::now();
        benchmark::DoNotOptimize(ReadFolder(dir.Path()));
        const auto t1 = floors::Clock::now();
        auto list = ListRecordFiles(dir.Path(), masks);
        benchmark::DoNotOptimize(list.data());
        const auto t2 = floors::Clock::now();
        floor += floors::Seconds(t0, t1);
        cost += floors::Seconds(t1, t2);
        state.SetIterationTime(floors::Seconds(t1, t2));
    }
    floors::SetRatio(state, floor, cost);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ListRecordFiles)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
