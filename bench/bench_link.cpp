// The test-set link: download throughput over a pseudo-terminal against the line rates, sample
// packing, and the reply reader.
//
// A line of 115200 / 460800 / 921600 baud with 12 bits per character carries 9600 / 38400 /
// 76800 bytes/s; a waveform at the sample period needs 119000 bytes per second of output, so
// a download never runs in real time and the link must at least keep the line busy.
//
// Floors, measured in the same iteration (bench/Floors.h), the least each must do:
// - the download: the same bytes written raw through a pseudo-terminal of its own and read at
//   the other end as they come, the bytes that must move;
// - the packing: each value scaled and rounded to its integer once and its bytes written;
// - the reply reader: every byte of the stream looked at once (folded into a sum).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

#include "bench/Floors.h"
#include "platform/EventLoop.h"
#include "testsys/shell/link/DataModuleCom.h"
#include "testsys/shell/link/TestSetPacking.h"
#include "testsys/shell/link/TestSetReplies.h"
#include "testsys/shell/settings/Settings.h"

namespace {

Bytes SineStream(size_t samples) {
    Bytes data;
    data.reserve(samples * 12);
    int pos = 0;
    const TOutputScaling s;
    for (size_t i = 0; i < samples; ++i) {
        const double v = -100 * std::sin(2 * M_PI * 50 * i * DeviceSamplePeriod);
        PackSample(s, data, pos, v, v, v, v / 20, v / 20, v / 20);
    }
    return data;
}

/// The download's floor: `bytes` written raw into a pseudo-terminal and read at its other end.
void RawPtyTransfer(const Bytes& bytes) {
    int master = -1, slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return;
    termios t{};
    ::tcgetattr(slave, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(slave, TCSANOW, &t);
    std::thread reader([&] {
        uint8_t buf[65536];
        size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::read(master, buf, sizeof buf);
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
    });
    for (size_t at = 0; at < bytes.size();) {
        const ssize_t n = ::write(slave, bytes.data() + at, bytes.size() - at);
        if (n <= 0) break;
        at += static_cast<size_t>(n);
    }
    reader.join();
    ::close(slave);
    ::close(master);
}

/// The whole path of a download on real time: the link's pacing loop, the serial port's output
/// buffer and the kernel. The other end of the pseudo-terminal is read by the same event loop
/// (range 1 = 0), so it drains only during the link's 55 ms waits, or by a thread of its own
/// (range 1 = 1), so that only the link's own work limits the rate.
void BM_WaveformDownloadOverPty(benchmark::State& state) {
    PollEventLoop loop;
    SetAppLoop(&loop);
    SetDefaultCalibration(Calibration);
    int master = -1, slave = -1;
    char name[256] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    termios t{};
    ::tcgetattr(master, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(master, TCSANOW, &t);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    ::close(slave);
    std::atomic<bool> stop{false};
    std::thread reader;
    int watch = 0;
    auto drain = [master] {
        uint8_t buf[65536];
        while (::read(master, buf, sizeof buf) > 0) {
        }
    };
    if (state.range(1) == 0) {
        watch = loop.WatchReadable(master, drain);
    } else {
        reader = std::thread([&] {
            while (!stop) {
                pollfd p{master, POLLIN, 0};
                if (::poll(&p, 1, 10) > 0) drain();
            }
        });
    }
    {
        TDataModuleCom link(&loop);
        link.ComTimer.SetEnabled(false);
        link.dComPort.Open(name, TestSetLineSettings(921600));
        link.PortUnusable = false;
        const Bytes stream = SineStream(static_cast<size_t>(state.range(0)));
        size_t bytes = 0;
        Bytes moved = stream;
        moved.resize(stream.size() + 37);  // the command around the samples
        floors::MeasureBeside(
            state, [&] { RawPtyTransfer(moved); },
            [&] {
                link.DownloadAborted = false;
                if (!link.DownloadWaveform(stream, CmdWaveform))
                    state.SkipWithError("download failed");
                bytes += stream.size() + 37;
            });
        loop.Delay(20);
        state.SetBytesProcessed(static_cast<int64_t>(bytes));
        state.counters["x_line_115200"] =
            benchmark::Counter(double(bytes) / 9600.0, benchmark::Counter::kIsRate);
        state.counters["x_line_921600"] =
            benchmark::Counter(double(bytes) / 76800.0, benchmark::Counter::kIsRate);
    }
    stop = true;
    if (reader.joinable()) reader.join();
    if (watch) loop.Unwatch(watch);
    ::close(master);
    SetAppLoop(nullptr);
}
BENCHMARK(BM_WaveformDownloadOverPty)
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

void BM_PackSample(benchmark::State& state) {
    const size_t n = static_cast<size_t>(state.range(0));
    std::vector<double> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = 100 * std::sin(2 * M_PI * 50 * i * DeviceSamplePeriod);
    SetDefaultCalibration(Calibration);
    Bytes data(n * 12), floor(n * 12);
    const TOutputScaling scaling;
    floors::MeasureBeside(
        state,
        [&] {
            uint8_t* out = floor.data();
            for (size_t i = 0; i < n; ++i) {
                const double u = -v[i] * scaling.DacFactorUPeak,
                             c = -v[i] / 20 * scaling.DacFactorIPeak;
                for (const double x : {u, u, u, c, c, c}) {
                    const auto word = static_cast<int16_t>(std::lround(x));
                    std::memcpy(out, &word, 2);
                    out += 2;
                }
            }
            benchmark::DoNotOptimize(floor.data());
        },
        [&] {
            int pos = 0;
            for (size_t i = 0; i < n; ++i)
                PackSample(data, pos, -v[i], -v[i], -v[i], -v[i] / 20, -v[i] / 20, -v[i] / 20);
            benchmark::DoNotOptimize(data.data());
        });
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * n * 12));
}
BENCHMARK(BM_PackSample)->Arg(991700)->UseManualTime();  // a 100 s power swing

void BM_ReplyReader(benchmark::State& state) {
    Bytes stream;
    for (int i = 0; i < 10000; ++i) {
        const Bytes f = i % 2 ? EncodeReply(TRunTimeReply{uint32_t(i)})
                              : EncodeReply(TInputEventsReply{uint32_t(i), 1, 1});
        stream.insert(stream.end(), f.begin(), f.end());
    }
    floors::MeasureBeside(
        state,
        [&] {
            unsigned sum = 0;
            for (const uint8_t b : stream) sum = (sum << 1 | sum >> 31) ^ b;
            benchmark::DoNotOptimize(sum);
        },
        [&] {
            TestSetReplyReader reader;
            TTestSetReply r;
            size_t n = 0;
            for (size_t i = 0; i < stream.size(); i += 4096) {
                reader.Feed(stream.data() + i, std::min<size_t>(4096, stream.size() - i));
                while (reader.Next(r)) ++n;
            }
            if (n != 10000) state.SkipWithError("frames lost");
            benchmark::DoNotOptimize(n);
        });
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * 10000));
}
BENCHMARK(BM_ReplyReader)->UseManualTime();

}  // namespace
