#include "platform/HugePages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <map>
#include <mutex>
#include <new>
#include <sstream>
#include <string>

bool HugePagesWanted = true;
THugePageView HugePageView;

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
    return HugePagesWanted && HugePageView.Offered();
}

using TClock = std::chrono::steady_clock;

/// The huge pages asked for lately, whose memory may not be touched yet: the free ones the
/// system counts still hold them.
struct TAsked {
    std::mutex Lock;
    size_t Pages = 0;  // asked for since Since
    TClock::time_point Since;
    /// The blocks of AllocateLargeBlock asked for huge pages: when, and how many.
    struct TBlock {
        TClock::time_point When;
        size_t Pages = 0;
    };
    std::map<const void*, TBlock> Blocks;
};

TAsked& Asked() {
    static TAsked asked;
    return asked;
}

/// Whether `pages` huge pages are asked for: as many are free beside those asked for lately (a
/// read allocates its arrays first and touches them after; what was asked for more than a second
/// ago is taken as touched). A block's are kept under its address.
bool TakeHugePages(size_t pages, const void* block) {
    if (pages == 0 || !HugePagesOn()) return false;
    TAsked& asked = Asked();
    const std::lock_guard<std::mutex> hold(asked.Lock);
    const TClock::time_point now = HugePageView.Now();
    if (now - asked.Since > std::chrono::seconds(1)) {
        asked.Pages = 0;
        asked.Since = now;
    }
    const size_t free = HugePageView.FreePages();
    if (free != SIZE_MAX && free < asked.Pages + pages) return false;
    asked.Pages += pages;
    if (block) asked.Blocks[block] = {now, pages};
    return true;
}

/// A block freed: the huge pages it was asked for, where it was, are no longer waited for, as
/// far as they are still counted (asked for since the count began again).
void GiveBackHugePages(const void* block) {
    TAsked& asked = Asked();
    const std::lock_guard<std::mutex> hold(asked.Lock);
    const auto it = asked.Blocks.find(block);
    if (it == asked.Blocks.end()) return;
    if (it->second.When >= asked.Since) asked.Pages -= std::min(asked.Pages, it->second.Pages);
    asked.Blocks.erase(it);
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
    std::ifstream in("/proc/buddyinfo");
    std::stringstream text;
    text << in.rdbuf();
    return FreeHugePagesIn(text.str(), SystemPageBytes());
}

size_t FreeHugePagesIn(std::string_view buddyinfo, size_t pageBytes) {
    size_t order = 0;  // of a huge page: 2^order pages
    while ((pageBytes << order) < kHugePageBytes) ++order;
    size_t free = 0;
    bool told = false;
    std::istringstream lines{std::string(buddyinfo)};
    for (std::string line; std::getline(lines, line);) {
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
    if (rest > 0 && (kHugePageBytes - rest <= kHugePageBytes / 8 || whole >= 2 * kHugePageBytes)) {
        whole += kHugePageBytes;
        rest = 0;
    }
    return whole == 0 ? 0 : whole + RoundUp(rest, SystemPageBytes());
}

void* AllocateLargeBlock(size_t bytes) {
    const size_t mapped = LargeBlockBytes(bytes);
    if (mapped == 0) return ::operator new(bytes);
    void* block = Map(mapped, HugePagesOn());
    if (!block) throw std::bad_alloc();
    if (TakeHugePages(mapped / kHugePageBytes, block)) {
#ifdef MADV_HUGEPAGE
        ::madvise(block, mapped, MADV_HUGEPAGE);  // refused: ordinary pages, as elsewhere
#endif
    }
    return block;
}

void FreeLargeBlock(void* block, size_t bytes) noexcept {
    if (!block) return;
    const size_t mapped = LargeBlockBytes(bytes);
    if (mapped == 0) {
        ::operator delete(block);
        return;
    }
    GiveBackHugePages(block);
    ::munmap(block, mapped);
}

bool AskedForHugePages(const void* block) {
    TAsked& asked = Asked();
    const std::lock_guard<std::mutex> hold(asked.Lock);
    return asked.Blocks.count(block) > 0;
}

void AdviseHugePages(void* p, size_t bytes) {
#ifdef MADV_HUGEPAGE
    if (!p) return;
    const uintptr_t start = reinterpret_cast<uintptr_t>(p);
    const uintptr_t first = RoundUp(start, kHugePageBytes);
    const uintptr_t last = (start + bytes) / kHugePageBytes * kHugePageBytes;
    if (last > first && TakeHugePages((last - first) / kHugePageBytes, nullptr))
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)p;
    (void)bytes;
#endif
}

void MapAhead(void* p, size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    if (!p || bytes == 0) return;
    const size_t page = SystemPageBytes();
    const uintptr_t start = reinterpret_cast<uintptr_t>(p) / page * page;
    const uintptr_t end = RoundUp(reinterpret_cast<uintptr_t>(p) + bytes, page);
    ::madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);  // refused: faults
#else
    (void)p;
    (void)bytes;
#endif
}
