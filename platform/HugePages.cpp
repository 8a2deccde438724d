#include "platform/HugePages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <mutex>
#include <new>
#include <sstream>
#include <string>

bool HugePagesWanted = true;

namespace {

size_t SystemPageBytes() {
    static const size_t bytes = [] {
        const long n = ::sysconf(_SC_PAGESIZE);
        return n > 0 ? static_cast<size_t>(n) : size_t(4096);
    }();
    return bytes;
}

size_t RoundUp(size_t n, size_t unit) {
    return (n + unit - 1) / unit * unit;
}

/// True when huge pages are asked for at all (then blocks are aligned to them).
bool HugePagesOn() {
    return HugePagesWanted && HugePagesOffered();
}

/// The huge pages asked for lately, whose memory may not be touched yet: the free ones the
/// system counts still hold them.
struct TAsked {
    std::mutex Lock;
    size_t Pages = 0;
    std::chrono::steady_clock::time_point Since;
};

TAsked& Asked() {
    static TAsked asked;
    return asked;
}

/// Whether `pages` huge pages are asked for: as many are free beside those asked for lately (a
/// read allocates its arrays first and touches them after; what was asked for more than a second
/// ago is taken as touched).
bool TakeHugePages(size_t pages) {
    if (pages == 0 || !HugePagesOn()) return false;
    TAsked& asked = Asked();
    const std::lock_guard<std::mutex> hold(asked.Lock);
    const auto now = std::chrono::steady_clock::now();
    if (now - asked.Since > std::chrono::seconds(1)) {
        asked.Pages = 0;
        asked.Since = now;
    }
    const size_t free = FreeHugePages();
    if (free != SIZE_MAX && free < asked.Pages + pages) return false;
    asked.Pages += pages;
    return true;
}

/// A block of `pages` huge pages freed: they are no longer waited for.
void GiveBackHugePages(size_t pages) {
    TAsked& asked = Asked();
    const std::lock_guard<std::mutex> hold(asked.Lock);
    asked.Pages -= std::min(asked.Pages, pages);
}

/// An anonymous mapping of `bytes` (a multiple of the system's page), aligned to a huge page
/// when `aligned`; nullptr when the system has no memory for it.
void* Map(size_t bytes, bool aligned) {
    const size_t extra = aligned ? kHugePageBytes : 0;
    void* raw =
        ::mmap(nullptr, bytes + extra, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    if (!aligned) return raw;
    // The pages before the first huge page boundary and after the block are given back.
    const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t at = RoundUp(start, kHugePageBytes);
    const uintptr_t end = start + bytes + extra;
    if (at > start) ::munmap(raw, at - start);
    if (end > at + bytes) ::munmap(reinterpret_cast<void*>(at + bytes), end - at - bytes);
    return reinterpret_cast<void*>(at);
}

}  // namespace

bool HugePagesOffered() {
    static const bool offered = [] {
#ifdef MADV_HUGEPAGE
        std::ifstream in("/sys/kernel/mm/transparent_hugepage/enabled");
        std::string modes;
        std::getline(in, modes);
        return modes.find("[always]") != std::string::npos ||
               modes.find("[madvise]") != std::string::npos;
#else
        return false;
#endif
    }();
    return offered;
}

size_t FreeHugePages() {
    // "Node 0, zone   Normal   3294  46962 ...": the zone's free blocks of 1, 2, 4 ... pages.
    std::ifstream in("/proc/buddyinfo");
    size_t order = 0;  // of a huge page: 2^order pages
    while ((SystemPageBytes() << order) < kHugePageBytes) ++order;
    size_t free = 0;
    bool told = false;
    for (std::string line; std::getline(in, line);) {
        const size_t zone = line.find("zone");
        if (zone == std::string::npos) continue;
        std::istringstream fields(line.substr(zone + 4));
        std::string name;
        fields >> name;
        size_t blocks = 0;
        for (size_t o = 0; fields >> blocks; ++o)
            if (o >= order) free += blocks << (o - order);
        told = true;
    }
    return told ? free : SIZE_MAX;
}

size_t LargeBlockBytes(size_t bytes) {
    size_t whole = bytes / kHugePageBytes * kHugePageBytes;
    size_t rest = bytes - whole;
    if (rest > 0 && kHugePageBytes - rest <= kHugePageBytes / 8) {
        whole += kHugePageBytes;
        rest = 0;
    }
    return whole == 0 ? 0 : whole + RoundUp(rest, SystemPageBytes());
}

void* AllocateLargeBlock(size_t bytes) {
    const size_t mapped = LargeBlockBytes(bytes);
    if (mapped == 0) return ::operator new(bytes);
    const bool huge = TakeHugePages(mapped / kHugePageBytes);
    void* block = Map(mapped, HugePagesOn());
    if (!block) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    if (huge) ::madvise(block, mapped, MADV_HUGEPAGE);  // refused: ordinary pages, as elsewhere
#endif
    return block;
}

void FreeLargeBlock(void* block, size_t bytes) noexcept {
    if (!block) return;
    const size_t mapped = LargeBlockBytes(bytes);
    if (mapped == 0) {
        ::operator delete(block);
        return;
    }
    ::munmap(block, mapped);
    GiveBackHugePages(mapped / kHugePageBytes);
}

void AdviseHugePages(void* p, size_t bytes) {
#ifdef MADV_HUGEPAGE
    if (!p) return;
    const uintptr_t start = reinterpret_cast<uintptr_t>(p);
    const uintptr_t first = RoundUp(start, kHugePageBytes);
    const uintptr_t last = (start + bytes) / kHugePageBytes * kHugePageBytes;
    if (last > first && TakeHugePages((last - first) / kHugePageBytes))
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)p;
    (void)bytes;
#endif
}
