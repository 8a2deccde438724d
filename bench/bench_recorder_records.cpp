// The readers of the recorders' and the text formats on the largest records of each family,
// next to a plain read of the same bytes:
// - text (.TGR): 16 channels of 200,000 lines (about 26 MB);
// - RE (.FG + .REC): 32 channels in frames of 33 floats, 500,000 samples (66 MB of data);
// - ZIRIZI .FLS: 128 blocks, 16 channels of 524,288 samples (17 MB);
// - ZIRIZI .A32: 32 channels and 2 status words a frame, 500,000 frames (34 MB);
// - tap-changer (.EPK): a dump of all 60 channel blocks (about 1 MB).
// Each iteration reads the file once plainly (open, one buffer of its size, read) and then the
// whole record through its reader, so that both meet the same machine load; the counter "ratio"
// is the reader's time over the plain read's, "memory" the bytes the record holds over the
// file's size.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include "bench/RawRead.h"
#include "graphlib/config/ConfigGraph.h"
#include "oscillograph/readers/ReRecordReader.h"
#include "oscillograph/readers/TapChangerReader.h"
#include "oscillograph/readers/TextRecordReader.h"
#include "oscillograph/readers/ZiriziReader.h"
#include "tests/support/RecorderFiles.h"
#include "tests/support/TempDir.h"

namespace {

int16_t Sine(size_t c, size_t k) {
    return static_cast<int16_t>(20000 * std::sin(0.0314 * static_cast<double>(k) + c));
}

/// The record files, written once.
const TempDir& Records() {
    static TempDir dir;
    static bool written = false;
    if (written) return dir;
    written = true;
    {
        std::ofstream out(dir.File("big.tgr"), std::ios::binary);
        out << "TGR\r\nt";
        for (int c = 1; c <= 16; ++c) out << " U" << c;
        out << "\r\n";
        char number[32];
        for (int k = 0; k < 200000; ++k) {
            std::string line = std::to_string(k * 0.0001);
            for (int c = 0; c < 16; ++c) {
                std::snprintf(number, sizeof number, " %.4f", Sine(c, k) / 100.0);
                line += number;
            }
            out << line << "\r\n";
        }
    }
    {
        constexpr int kChannels = 32, kFrame = kChannels + 1, kSamples = 500000;
        std::ofstream fg(dir.File("big.fg"), std::ios::binary);
        fg << "RE\r\nN" << kFrame << "\r\nG 1\r\n1 0 " << kChannels << " 1 " << kSamples << "\r\n";
        for (int c = 0; c < kChannels; ++c) fg << "0 " << c + 2 << " " << c + 1 << "\r\n";
        fg << "E\r\n";
        std::ofstream rec(dir.File("big.rec"), std::ios::binary);
        std::vector<float> frame(kFrame);
        for (int k = 0; k < kSamples; ++k) {
            frame[0] = static_cast<float>(k * 0.0001);
            for (int c = 0; c < kChannels; ++c) frame[c + 1] = Sine(c, k) / 10.0f;
            rec.write(reinterpret_cast<const char*>(frame.data()), sizeof(float) * kFrame);
        }
    }
    {
        fixture::Fls fls;
        fls.Blocks = 128;
        fls.Sample = Sine;
        fls.Tail = fixture::FlsNewTail({{1, 1, 100}, {1, 0, 200}, {2, 1, 300}});
        std::ofstream(dir.File("1_big.fls"), std::ios::binary) << fls.Bytes();
    }
    {
        fixture::A32 a32;
        a32.Channels = 32;
        a32.FurtherWords = 0;
        a32.Inputs = 32;
        a32.Frames = 500000;
        a32.Multiplier.assign(32, 0);
        a32.Unit.assign(32, 1);
        a32.K1.assign(32, 100);
        a32.K2.assign(32, 10);
        a32.Names.assign(32, "U");
        a32.Sample = Sine;
        std::ofstream(dir.File("big.a32"), std::ios::binary) << a32.Bytes();
    }
    std::ofstream(dir.File("full.epk"), std::ios::binary) << fixture::Epk(60, Sine, 1921 * 256);
    return dir;
}

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

/// Reads `record` through `reader` next to a plain read of `data` (the file holding the
/// samples).
void ReadRecord(benchmark::State& state, const IRecordReader& reader, const char* record,
                const char* data) {
    SetDefaultConfigGraph(ConfigGraph);
    const std::string path = Records().File(record);
    const std::string dataPath = Records().File(data);
    double plain = 0, read = 0;
    size_t fileBytes = 0, recordBytes = 0;
    for (auto _ : state) {
        const TRawRead raw = RawRead(dataPath);
        fileBytes = raw.Bytes;
        const auto t1 = std::chrono::steady_clock::now();
        const TReadResult res = reader.Read(path, {});
        const auto t2 = std::chrono::steady_clock::now();
        if (!res.Ok()) state.SkipWithError(res.Error.c_str());
        recordBytes = res.Record.Times.size() * sizeof(double);
        std::set<const MasReal*> ownTimes;  // shared by the channels of a group
        for (size_t i = 0; i < res.Record.Columns.size(); ++i) {
            recordBytes += res.Record.Columns[i].MemoryBytes();
            if (i < res.Record.ChannelTimes.size() && res.Record.ChannelTimes[i] &&
                ownTimes.insert(res.Record.ChannelTimes[i].get()).second)
                recordBytes += res.Record.ChannelTimes[i]->size() * sizeof(double);
        }
        benchmark::DoNotOptimize(res.Record.Columns.data());
        plain += raw.Seconds;
        read += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t1, t2));
    }
    state.counters["floor_ms"] = 1000 * plain / static_cast<double>(state.iterations());
    state.counters["ratio"] = plain > 0 ? read / plain : 0;
    state.counters["memory"] =
        fileBytes ? static_cast<double>(recordBytes) / static_cast<double>(fileBytes) : 0;
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fileBytes));
}

void BM_TextRecordRead(benchmark::State& state) {
    ReadRecord(state, TTextRecordReader(), "big.tgr", "big.tgr");
}
BENCHMARK(BM_TextRecordRead)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_ReRecordRead(benchmark::State& state) {
    ReadRecord(state, TReRecordReader(), "big.fg", "big.rec");
}
BENCHMARK(BM_ReRecordRead)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_ZiriziFlsRead(benchmark::State& state) {
    ReadRecord(state, TZiriziReader(), "1_big.fls", "1_big.fls");
}
BENCHMARK(BM_ZiriziFlsRead)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_ZiriziA32Read(benchmark::State& state) {
    ReadRecord(state, TZiriziReader(), "big.a32", "big.a32");
}
BENCHMARK(BM_ZiriziA32Read)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_TapChangerRead(benchmark::State& state) {
    ReadRecord(state, TTapChangerReader(), "full.epk", "full.epk");
}
BENCHMARK(BM_TapChangerRead)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
