#pragma once
// The floor of anything that reads a file: a raw read of the whole file into fresh memory of
// the kind the readers keep their samples in. Any reader or load must bring each byte of the
// file into memory it allocates at least once; this does that and nothing more (open, allocate,
// read, close). The memory comes as a reader's large columns get theirs (platform/HugePages.h:
// in huge pages where the system offers them and has them free, else in its ordinary pages),
// fresh from the system in every read, and mapped at once before it is written (MapAhead), as a
// reader maps a column it is about to fill. As the least such work it is the faster of two ways,
// measured one after the other: one buffer of the file's size read at once, or buffers of one
// huge page each read in turn. (Until this floor left its buffers to be mapped page by page at
// their first write: on a machine where that costs more than mapping ahead, more than the least
// work.)

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/HugePages.h"

struct TRawRead {
    size_t Bytes = 0;    // the file's bytes read
    double Seconds = 0;  // [s] the faster of the two ways
    /// Pages of fresh memory the read into one buffer touched (its minor faults): about the
    /// file's size in pages of the memory's kind, the least any read into such memory touches.
    /// (The other way's count depends on what the allocator kept from earlier work.)
    long Pages = 0;
};

/// The minor page faults of the process so far: each is a page of fresh memory touched.
inline long MinorFaults() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

/// Reads the whole file into fresh memory in pieces of `piece` bytes, each in a buffer of its
/// own (one buffer of the file's size when 0) made and mapped as a reader's large column is;
/// returns the bytes read.
inline size_t RawReadInto(const std::string& path, size_t piece) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    const off_t end = ::lseek(fd, 0, SEEK_END);
    ::lseek(fd, 0, SEEK_SET);
    const size_t size = end > 0 ? static_cast<size_t>(end) : 0;
    const size_t step = piece ? piece : std::max<size_t>(size, 1);
    struct TBuffer {
        uint8_t* Bytes;
        size_t Size;
    };
    std::vector<TBuffer> buffers;
    size_t got = 0;
    bool more = true;
    while (more && got < size) {
        const size_t want = std::min(step, size - got);
        buffers.push_back({static_cast<uint8_t*>(AllocateLargeBlock(want)), want});
        MapAhead(buffers.back().Bytes, want);
        size_t in = 0;
        while (in < want) {
            const ssize_t n = ::read(fd, buffers.back().Bytes + in, want - in);
            if (n <= 0) {
                more = false;
                break;
            }
            in += static_cast<size_t>(n);
        }
        benchmark::DoNotOptimize(buffers.back().Bytes[in / 2]);
        got += in;
    }
    ::close(fd);
    for (const TBuffer& b : buffers) FreeLargeBlock(b.Bytes, b.Size);
    return got;
}

/// The floor: the file read both ways, the faster one's time.
inline TRawRead RawRead(const std::string& path) {
    using Clock = std::chrono::steady_clock;
    TRawRead r;
    double best = -1;
    for (size_t piece : {size_t{0}, kHugePageBytes}) {
        const long f0 = MinorFaults();
        const auto t0 = Clock::now();
        r.Bytes = RawReadInto(path, piece);
        const double s = std::chrono::duration<double>(Clock::now() - t0).count();
        if (piece == 0) r.Pages = MinorFaults() - f0;
        if (best < 0 || s < best) best = s;
    }
    r.Seconds = best;
    return r;
}
