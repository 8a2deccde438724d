// The COMTRADE reader on large records, next to the least work a read of the same data file
// must do:
// - binary: 24 analog and 64 digital channels of 1,000,000 samples (64 MB); the floor is a
//   raw read of the data file into fresh memory (bench/RawRead.h);
// - ASCII: the same channels, 200,000 samples, and 8 analog channels of 1,000,000 samples
//   (AsciiLong: columns and times of 24 MB); besides the raw read, its floor turns every field
//   of the file into the number it is, an integer as an integer (the readers' own parsers over
//   the file's text in memory): the reader cannot do less than read the text and parse its
//   numbers.
// Each iteration runs the floors and then reads the whole record through the reader, so that
// all meet the same machine load, and then once more with no memory asked for huge pages (as
// on a system that does not offer them, platform/HugePages.h). Counters: "ratio" the reader's
// time over the raw read's, "ratio_parse" (ASCII) over the raw read's and the parse's together,
// "faults" the minor faults of a read (each a page of fresh memory touched), "pages" those over
// the raw read's, "ordinary" the time of the read without huge pages over the read's and
// "faults_ordinary" its faults, "memory" the bytes the record holds over the file's size,
// "memory_binary" (ASCII) over the bytes the same samples hold when read from a BINARY data
// file, "cpu_ms" and "floor_cpu_ms" the processor time of a read and of the raw read (over all
// threads: a read that works on two threads meets a loaded machine otherwise than one on one).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "bench/Floors.h"
#include "bench/RawRead.h"
#include "graphlib/config/ConfigGraph.h"
#include "oscillograph/readers/ComtradeReader.h"
#include "oscillograph/readers/ReaderText.h"
#include "platform/HugePages.h"
#include "tests/support/ScopedValue.h"
#include "tests/support/TempDir.h"

namespace {

/// A record's layout: its channels and samples.
struct TShape {
    int Analog = 24;
    int Digital = 64;
    int Samples = 0;
};

std::string Config(const char* type, const TShape& shape) {
    std::string s = "Bench station,Recorder 1,1999\r\n";
    s += std::to_string(shape.Analog + shape.Digital) + "," + std::to_string(shape.Analog) + "A," +
         std::to_string(shape.Digital) + "D\r\n";
    for (int a = 1; a <= shape.Analog; ++a)
        s +=
            std::to_string(a) + ",U" + std::to_string(a) + ",A,,kV,0.01,0,0,-32767,32767,1,1,P\r\n";
    for (int d = 1; d <= shape.Digital; ++d)
        s += std::to_string(d) + ",D" + std::to_string(d) + ",,,0\r\n";
    s += "50\r\n1\r\n10000," + std::to_string(shape.Samples) + "\r\n";
    s += "01/02/2021,10:00:00.000000\r\n01/02/2021,10:00:00.100000\r\n";
    return s + type + "\r\n1\r\n";
}

int16_t Sample(int k, int a) {
    return static_cast<int16_t>(30000 * std::sin(2 * M_PI * 50 * k * 1e-4 + a));
}

/// A record's data file, in BINARY or ASCII; the same values either way (digital channels in
/// whole status words).
void WriteData(const std::string& path, bool ascii, const TShape& shape) {
    std::ofstream out(path, std::ios::binary);
    std::string record(8 + 2 * shape.Analog + 2 * (shape.Digital / 16), '\0'), line;
    for (int k = 0; k < shape.Samples; ++k) {
        const uint32_t n = static_cast<uint32_t>(k + 1), t = static_cast<uint32_t>(k * 100);
        if (ascii) {
            line = std::to_string(k + 1) + "," + std::to_string(k * 100);
            for (int a = 0; a < shape.Analog; ++a) line += "," + std::to_string(Sample(k, a));
            for (int d = 0; d < shape.Digital; ++d) line += ((k / 1000 + d) % 3 == 0) ? ",1" : ",0";
            line += "\r\n";
            out << line;
            continue;
        }
        std::memcpy(&record[0], &n, 4);
        std::memcpy(&record[4], &t, 4);
        for (int a = 0; a < shape.Analog; ++a) {
            const int16_t v = Sample(k, a);
            std::memcpy(&record[8 + 2 * a], &v, 2);
        }
        for (int w = 0; w < shape.Digital / 16; ++w) {
            uint16_t v = 0;
            for (int b = 0; b < 16; ++b)
                if ((k / 1000 + 16 * w + b) % 3 == 0) v |= static_cast<uint16_t>(1u << b);
            std::memcpy(&record[8 + 2 * shape.Analog + 2 * w], &v, 2);
        }
        out.write(record.data(), static_cast<std::streamsize>(record.size()));
    }
}

/// The record files, written once: folder + "binary.cfg", "ascii.cfg", "ascii_twin.cfg" (the
/// ASCII record's samples in BINARY), "ascii_long.cfg" and "ascii_long_twin.cfg".
const TempDir& Records() {
    static TempDir dir;
    static bool written = false;
    if (written) return dir;
    written = true;
    const TShape binary{24, 64, 1000000}, ascii{24, 64, 200000}, asciiLong{8, 0, 1000000};
    const struct {
        const char* name;
        bool ascii;
        TShape shape;
    } records[] = {{"binary", false, binary},
                   {"ascii", true, ascii},
                   {"ascii_twin", false, ascii},
                   {"ascii_long", true, asciiLong},
                   {"ascii_long_twin", false, asciiLong}};
    for (const auto& r : records) {
        std::ofstream(dir.File(std::string(r.name) + ".cfg"), std::ios::binary)
            << Config(r.ascii ? "ASCII" : "BINARY", r.shape);
        WriteData(dir.File(std::string(r.name) + ".dat"), r.ascii, r.shape);
    }
    return dir;
}

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

/// True at the end of a field of an ASCII data file.
bool FieldEnds(const char* p, const char* end) {
    return p == end || *p == ',' || *p == '\r' || *p == '\n';
}

/// Every field of every line of an ASCII data file as what it is, by the readers' own number
/// parsers (the fastest at hand): an integer as an integer, any other number as a double. The
/// time it takes [s].
double ParseNumbers(const std::string& text) {
    const auto t0 = std::chrono::steady_clock::now();
    int64_t integers = 0;
    double reals = 0;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        const std::string_view rest(p, static_cast<size_t>(end - p));
        int64_t n = 0;
        double v = 0;
        const char* q = p + ParsePlainInteger(rest, n);
        if (q != p && FieldEnds(q, end)) {
            integers += n;
        } else {
            q = p + ParsePlainDecimal(rest, v);
            if (q == p || !FieldEnds(q, end)) {  // anything else, by the general parser
                q = p;
                while (!FieldEnds(q, end)) ++q;
                if (!ParseReal(std::string_view(p, static_cast<size_t>(q - p)), v)) v = 0;
            }
            reals += v;
        }
        p = q;
        while (p < end && (*p == ',' || *p == '\r' || *p == '\n')) ++p;
    }
    benchmark::DoNotOptimize(integers);
    benchmark::DoNotOptimize(reals);
    return Seconds(t0, std::chrono::steady_clock::now());
}

/// The bytes a record's samples and times take.
size_t RecordBytes(const TRecord& r) {
    size_t bytes = r.Times.capacity() * sizeof(double);
    for (const TSampleColumn& c : r.Columns) bytes += c.MemoryBytes();
    return bytes;
}

void ReadRecord(benchmark::State& state, const char* name, bool ascii) {
    SetDefaultConfigGraph(ConfigGraph);
    const std::string cfg = Records().File(std::string(name) + ".cfg");
    const std::string dat = Records().File(std::string(name) + ".dat");
    const std::string text = ascii ? FileText(dat) : std::string();
    const TComtradeReader reader;
    // The same samples read from BINARY: what the ASCII record may hold.
    const size_t twinBytes =
        ascii ? RecordBytes(reader.Read(Records().File(std::string(name) + "_twin.cfg"), {}).Record)
              : 0;
    double plain = 0, parse = 0, read = 0, ordinary = 0, readCpu = 0, plainCpu = 0;
    long plainPages = 0, readPages = 0, ordinaryPages = 0;
    size_t fileBytes = 0, recordBytes = 0;
    // A read, its time [s] and faults; the record freed before the next.
    const auto timedRead = [&](long& faults, double& cpu) {
        const long f0 = MinorFaults();
        const double c0 = floors::ProcessCpuSeconds();
        const auto t1 = std::chrono::steady_clock::now();
        TReadResult res = reader.Read(cfg, {});
        const auto t2 = std::chrono::steady_clock::now();
        cpu += floors::ProcessCpuSeconds() - c0;
        faults += MinorFaults() - f0;
        if (!res.Ok()) state.SkipWithError(res.Error.c_str());
        recordBytes = RecordBytes(res.Record);
        benchmark::DoNotOptimize(res.Record.Times.data());
        return Seconds(t1, t2);
    };
    const auto ordinaryRead = [&] {
        const ScopedValue<bool> off(HugePagesWanted, false);
        double cpu = 0;
        ordinary += timedRead(ordinaryPages, cpu);
    };
    bool ordinaryFirst = false;  // in turn: either read may meet what the other left
    for (auto _ : state) {
        const double c0 = floors::ProcessCpuSeconds();
        const TRawRead raw = RawRead(dat);
        plainCpu += (floors::ProcessCpuSeconds() - c0) / 2;  // of the two ways
        fileBytes = raw.Bytes;
        if (ascii) parse += ParseNumbers(text);
        if (ordinaryFirst) ordinaryRead();
        const double seconds = timedRead(readPages, readCpu);
        if (!ordinaryFirst) ordinaryRead();
        ordinaryFirst = !ordinaryFirst;
        plain += raw.Seconds;
        plainPages += raw.Pages;
        read += seconds;
        state.SetIterationTime(seconds);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["floor_ms"] = 1000 * plain / n;
    state.counters["ratio"] = plain > 0 ? read / plain : 0;
    state.counters["faults"] = static_cast<double>(readPages) / n;
    state.counters["cpu_ms"] = 1000 * readCpu / n;
    state.counters["floor_cpu_ms"] = 1000 * plainCpu / n;
    state.counters["faults_ordinary"] = static_cast<double>(ordinaryPages) / n;
    state.counters["ordinary"] = read > 0 ? ordinary / read : 0;
    if (ascii) {
        state.counters["parse_ms"] = 1000 * parse / n;
        state.counters["ratio_parse"] = plain + parse > 0 ? read / (plain + parse) : 0;
        state.counters["memory_binary"] =
            twinBytes ? static_cast<double>(recordBytes) / static_cast<double>(twinBytes) : 0;
    }
    state.counters["pages"] =
        plainPages > 0 ? static_cast<double>(readPages) / static_cast<double>(plainPages) : 0;
    state.counters["memory"] =
        fileBytes ? static_cast<double>(recordBytes) / static_cast<double>(fileBytes) : 0;
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fileBytes));
}

void BM_ComtradeBinaryRead(benchmark::State& state) {
    ReadRecord(state, "binary", false);
}
BENCHMARK(BM_ComtradeBinaryRead)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_ComtradeAsciiRead(benchmark::State& state) {
    ReadRecord(state, "ascii", true);
}
BENCHMARK(BM_ComtradeAsciiRead)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_ComtradeAsciiLongRead(benchmark::State& state) {
    ReadRecord(state, "ascii_long", true);
}
BENCHMARK(BM_ComtradeAsciiLongRead)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
