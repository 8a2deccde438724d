// The file list of the record open dialog on a recorder's download folder: thousands of
// records, half named with the recorder's time stamp, half dated by their modification time.

#include <benchmark/benchmark.h>

#include <string>

#include "graphlib/files/RecordFiles.h"
#include "platform/FileIO.h"
#include "tests/support/TempDir.h"

namespace {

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
    for (auto _ : state) {
        auto list = ListRecordFiles(dir.Path(), masks);
        benchmark::DoNotOptimize(list.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ListRecordFiles)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
