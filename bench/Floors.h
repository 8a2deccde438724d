#pragma once
// Floors the benchmarks share: the least work an operation must do, measured in the same run.
//
// - Bytes made in memory: a copy of as many bytes into fresh memory (FreshCopy).
// - A writer (floors::MeasureWriter): the bytes it wrote, written raw into a new file beside its
//   own and flushed to the disk. That is the least any writer of those bytes must do, so the
//   floor is the fastest of five ways to do it: the whole buffer in one write and then the
//   flush; the buffer a piece of 1 MB or of 8 MB at a time, each piece handed to the disk as
//   it is written (so that the disk works while the rest is written) and then the flush; or
//   pieces of 1 MB handed to the disk and flushed on a second thread while the next are written,
//   one flush at a time, from the first piece on or from the 16th MB on, and then the last flush
//   (a disk that writes nothing before it is asked to flush, as a virtual machine's may, then
//   works while the rest is written). Each
//   iteration writes the file(s) with the writer and with every raw way, the writer first in one
//   iteration and last in the next, each after the disk has taken everything written before, so
//   that all meet the same machine and the same disk. Counters: "ratio" (the writer's time over the
//   floor's), "floor_ms", "cpu_ms" (the writer's processor time over all its threads) and "MB".
//   With MeasureProcessCPUTime the CPU column counts the writer alone, over all its threads.
// - Anything else (floors::MeasureBeside): the benchmark's own floor, run in every iteration
//   just before the operation, so that both meet the same machine; the iteration's time is the
//   operation's. Counters: "ratio", "floor_ms" and "cpu_ms" (the operation's processor time over
//   all the process's threads). Register such a benchmark with UseManualTime(). An operation
//   that keeps its memory from call to call, beside a floor that keeps its own
//   (MeasureBesideKept): each runs once before the timing.
// - Bytes that a file's writer and reader must move (TwiceFresh): the file's bytes copied into
//   fresh memory once for the write and once more for the read.
// - Values an operation makes: written into fresh memory (new, not zeroed), which on these
//   machines costs less than writing again into memory kept from the iteration before.
// - A sum of sinusoids at a fixed step (Sinusoids): each one's phasor turned by its step, one
//   complex multiplication per sinusoid and value; no sine needs evaluating.
// - A sliding one-period effective value over regular samples (SlidingEffective): each
//   interval's trapezoid of squares computed once and kept until it leaves the window, the
//   window's sum changed by the one coming in and the one going out, the window's end placed in
//   its last interval (a division: times need not be even), a square root, and the time and the
//   value put. The samples being regular, the window's last sample needs no search.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/FileIO.h"

namespace floors {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

/// Copies n bytes into fresh memory (allocated, written, freed); returns the time it took [s].
inline double FreshCopy(const void* data, size_t n) {
    const auto t0 = Clock::now();
    std::unique_ptr<char[]> copy(new char[n ? n : 1]);
    std::memcpy(copy.get(), data, n);
    benchmark::DoNotOptimize(copy.get());
    benchmark::ClobberMemory();
    copy.reset();
    return Seconds(t0, Clock::now());
}

/// Sets "floor_ms" and "ratio" from the sums of the figure's and the floor's times.
inline void SetRatio(benchmark::State& state, double floor, double cost) {
    state.counters["floor_ms"] = 1000 * floor / static_cast<double>(state.iterations());
    state.counters["ratio"] = floor > 0 ? cost / floor : 0;
}

/// Processor time of the process [s], all its threads.
inline double ProcessCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

/// Waits until the disk holds everything written to the file system of `folder`.
inline void SettleDisk(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::syncfs(fd);
    ::close(fd);
}

/// Writes `bytes` into a new file and flushes it to the disk: in one write when `piece` is 0,
/// else in pieces of `piece` bytes, each handed to the disk as it is written and, once
/// `flushFrom` bytes are written, flushed on a second thread (one flush at a time: the pieces
/// written while a flush runs go with the next). Returns the time it took [s].
inline double RawFlushedWrite(const std::string& path, const std::string& bytes, size_t piece,
                              size_t flushFrom = SIZE_MAX) {
    const auto t0 = Clock::now();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return 0;
    // Bytes handed to the disk so far; one more than the file's when no more come.
    std::atomic<size_t> handedOn{0};
    std::thread flusher;
    const auto flush = [&] {
        for (size_t flushed = 0;;) {
            const size_t upTo = handedOn.load();
            if (upTo > bytes.size()) return;
            if (upTo == flushed) {
                handedOn.wait(upTo);
                continue;
            }
            ::fdatasync(fd);
            flushed = upTo;
        }
    };
    const auto handOn = [&](size_t end) {
        handedOn.store(end);
        handedOn.notify_one();
    };
    const size_t step = piece ? piece : bytes.size();
    size_t done = 0;
    while (done < bytes.size()) {
        const size_t end = std::min(bytes.size(), done + step);
        for (size_t at = done; at < end;) {
            const ssize_t n = ::write(fd, bytes.data() + at, end - at);
            if (n <= 0) break;
            at += static_cast<size_t>(n);
        }
        if (piece)
            ::sync_file_range(fd, static_cast<off_t>(done), static_cast<off_t>(end - done),
                              SYNC_FILE_RANGE_WRITE);
        done = end;
        if (piece && !flusher.joinable() && done >= flushFrom) flusher = std::thread(flush);
        if (flusher.joinable()) handOn(done);
    }
    if (flusher.joinable()) {
        handOn(bytes.size() + 1);
        flusher.join();
    }
    ::fsync(fd);
    ::close(fd);
    return Seconds(t0, Clock::now());
}

inline std::string FileText(const std::string& path) {
    const std::optional<Bytes> b = ReadWholeFile(path, size_t(1) << 34);
    return b ? std::string(b->begin(), b->end()) : std::string();
}

/// Times `write`, which writes `files` (the paths, in order), beside the floor of the bytes it
/// wrote (read back once from its files); see above.
template <class Write>
void MeasureWriter(benchmark::State& state, const std::string& folder,
                   const std::vector<std::string>& files, const Write& write) {
    for (const std::string& f : files) std::remove(f.c_str());
    write();
    std::vector<std::string> bytes;
    double size = 0;
    for (const std::string& f : files) {
        bytes.push_back(FileText(f));
        size += static_cast<double>(bytes.back().size());
    }
    // The ways: pieces, and bytes from which they are also flushed beside (none: SIZE_MAX).
    constexpr size_t kMB = size_t(1) << 20;
    constexpr std::pair<size_t, size_t> kWays[] = {
        {0, SIZE_MAX}, {kMB, SIZE_MAX}, {8 * kMB, SIZE_MAX}, {kMB, 0}, {kMB, 16 * kMB}};
    constexpr size_t kWayCount = std::size(kWays);
    double written = 0, floor = 0, cpu = 0;
    bool writerFirst = true;
    for (auto _ : state) {
        state.PauseTiming();
        double raw[kWayCount] = {};
        const auto floors = [&] {
            for (size_t way = 0; way < kWayCount; ++way) {
                SettleDisk(folder);
                for (size_t i = 0; i < files.size(); ++i)
                    raw[way] += RawFlushedWrite(files[i] + ".raw", bytes[i], kWays[way].first,
                                                kWays[way].second);
                for (const std::string& f : files) std::remove((f + ".raw").c_str());
            }
        };
        if (!writerFirst) floors();
        for (const std::string& f : files) std::remove(f.c_str());
        SettleDisk(folder);
        const double c0 = ProcessCpuSeconds();
        const auto t0 = Clock::now();
        state.ResumeTiming();
        write();
        state.PauseTiming();
        const double seconds = Seconds(t0, Clock::now());
        cpu += ProcessCpuSeconds() - c0;
        if (writerFirst) floors();
        state.ResumeTiming();
        written += seconds;
        floor += *std::min_element(raw, raw + kWayCount);
        writerFirst = !writerFirst;
        state.SetIterationTime(seconds);
    }
    for (const std::string& f : files) std::remove(f.c_str());
    state.counters["MB"] = size / 1e6;
    SetRatio(state, floor, written);
    state.counters["cpu_ms"] = 1000 * cpu / static_cast<double>(state.iterations());
}

/// Times `floor` and then `op` in every iteration, after `prepare` (not timed); see above.
template <class Floor, class Op, class Prepare>
void MeasureBeside(benchmark::State& state, const Floor& floor, const Op& op,
                   const Prepare& prepare) {
    double floorSum = 0, cost = 0, cpu = 0;
    for (auto _ : state) {
        prepare();
        const auto f0 = Clock::now();
        floor();
        const auto f1 = Clock::now();
        const double c0 = ProcessCpuSeconds();  // outside the times: a system call each
        const auto t0 = Clock::now();
        op();
        const auto t1 = Clock::now();
        cpu += ProcessCpuSeconds() - c0;
        floorSum += Seconds(f0, f1);
        cost += Seconds(t0, t1);
        state.SetIterationTime(Seconds(t0, t1));
    }
    SetRatio(state, floorSum, cost);
    state.counters["cpu_ms"] = 1000 * cpu / static_cast<double>(state.iterations());
}

template <class Floor, class Op>
void MeasureBeside(benchmark::State& state, const Floor& floor, const Op& op) {
    MeasureBeside(state, floor, op, [] {});
}

/// As MeasureBeside, for an operation that keeps its memory from call to call, as the program
/// keeps a result's curves, beside a floor that keeps its own: each runs once before the timing,
/// so that neither meets the first touch of its pages in the timed part (on a virtual machine
/// that touch can cost more than the whole pass, and which side met it would decide the ratio).
template <class Floor, class Op>
void MeasureBesideKept(benchmark::State& state, const Floor& floor, const Op& op) {
    floor();
    op();
    MeasureBeside(state, floor, op);
}

/// The bytes of a file written into fresh memory and read back into fresh memory: two copies.
inline void TwiceFresh(const void* data, size_t n) {
    std::unique_ptr<char[]> written(new char[n ? n : 1]);
    std::memcpy(written.get(), data, n);
    benchmark::DoNotOptimize(written.get());
    std::unique_ptr<char[]> read(new char[n ? n : 1]);
    std::memcpy(read.get(), written.get(), n);
    benchmark::DoNotOptimize(read.get());
    benchmark::ClobberMemory();
}

/// One sinusoid of a sum: peak, frequency [Hz], phase [rad] at t = 0 and decay rate [1/s].
struct TSinusoid {
    double Peak = 0, Hz = 0, Phase = 0, Decay = 0;
};

/// The values of one sinusoid at the step dt [s], one after the other: its phasor turned by
/// the step (the decay folded into the turn's length). Four phasors a step apart, each turned by
/// four steps in turn, so that one turn does not wait on the one before.
class Rotor {
public:
    Rotor(const TSinusoid& p, double dt) {
        const double length = std::exp(-p.Decay * dt), angle = 2 * M_PI * p.Hz * dt;
        const double tr = length * std::cos(angle), ti = length * std::sin(angle);
        re_[0] = p.Peak * std::cos(p.Phase);
        im_[0] = p.Peak * std::sin(p.Phase);
        for (size_t q = 1; q < kLanes; ++q) {
            re_[q] = re_[q - 1] * tr - im_[q - 1] * ti;
            im_[q] = re_[q - 1] * ti + im_[q - 1] * tr;
        }
        const double l4 = std::pow(length, static_cast<double>(kLanes));
        fr_ = l4 * std::cos(kLanes * angle);
        fi_ = l4 * std::sin(kLanes * angle);
    }
    double Next() {
        const double v = im_[q_];
        const double r = re_[q_] * fr_ - im_[q_] * fi_;
        im_[q_] = re_[q_] * fi_ + im_[q_] * fr_;
        re_[q_] = r;
        q_ = (q_ + 1) % kLanes;
        return v;
    }

private:
    static constexpr size_t kLanes = 4;
    double re_[kLanes], im_[kLanes], fr_, fi_;
    size_t q_ = 0;
};

/// n values at the step dt [s] of the sum of `parts`, written into fresh memory.
inline void Sinusoids(const std::vector<TSinusoid>& parts, double dt, size_t n) {
    std::unique_ptr<double[]> out(new double[n ? n : 1]);
    std::vector<Rotor> rotors;
    for (const TSinusoid& p : parts) rotors.emplace_back(p, dt);
    for (size_t j = 0; j < n; ++j) {
        double v = 0;
        for (Rotor& r : rotors) v += r.Next();
        out[j] = v;
    }
    benchmark::DoNotOptimize(out.get());
}

/// The sliding effective value at frequency f [Hz] over the samples (t(i), v(i)), i < n, p of
/// them a period apart: put(i, time, value) for each window i. See above.
template <class TimeAt, class ValueAt, class Put>
[[gnu::noinline]] void SlidingEffective(size_t n, size_t p, double f, const TimeAt& t,
                                        const ValueAt& v, const Put& put) {
    if (p < 2 || n <= p) return;
    size_t size = 1;
    while (size <= p) size *= 2;
    std::vector<double> kept(size, 0.0);  // the area of interval j (samples j, j + 1) at j + 1
    const size_t mask = size - 1;
    const auto area = [&](size_t j) {
        return (t(j + 1) - t(j)) * (v(j) * v(j) + v(j + 1) * v(j + 1)) / 2;
    };
    double sum = 0;  // the areas of the window's whole intervals
    for (size_t j = 0; j + 2 < p; ++j) sum += kept[(j + 1) & mask] = area(j);
    const double period = 1 / f;
    for (size_t i = 0; i + p < n; ++i) {
        // The window i: the whole intervals i .. i + p - 2, the end in interval i + p - 1.
        const size_t k = i + p;
        const double in = area(k - 2);
        sum += in - kept[i & mask];  // the interval i - 1 goes out (none for the first window)
        kept[(k - 1) & mask] = in;
        const double e = t(i) + period;
        const double t0 = t(k - 1), v0 = v(k - 1);
        const double w = v0 + (v(k) - v0) * ((e - t0) / (t(k) - t0));
        put(i, e, std::sqrt(f * (sum + (e - t0) * (v0 * v0 + w * w) / 2)));
    }
}

}  // namespace floors
