#pragma once
// Memory for large arrays (a record's columns of samples and its times) that the system can
// back with huge pages.
//
// The first touch of fresh memory costs the kernel a fault per page: with 4 kB pages that is
// most of the time a large record takes to read. Linux maps a 2 MB huge page with one fault
// where 4 kB pages take 512, for memory asked for them (transparent huge pages in "madvise"
// mode) or for any (in "always" mode): /sys/kernel/mm/transparent_hugepage/enabled. A large
// block here is a mapping of its own, aligned to a huge page and asked for huge pages where the
// system offers them; elsewhere (huge pages off, another system) it is ordinary memory, and
// nothing is said. A block that would not hold a whole huge page comes from the usual
// allocator: small arrays cost nothing more.
//
// Huge pages are asked for only as far as the system has them free. Where its free memory lies
// in pieces (a busy machine whose memory the file cache fills), a fault in memory asked for
// huge pages has the kernel move memory about until a huge page is whole: that stalls the
// first touch for longer than the ordinary pages' faults take.

#include <chrono>
#include <cstddef>
#include <functional>
#include <string_view>

/// [bytes] The huge page the blocks are aligned to and asked for.
inline constexpr size_t kHugePageBytes = size_t(2) << 20;

/// True when the system backs memory with huge pages on request (read once).
bool HugePagesOffered();

/// The huge pages the system has free as they are, without moving memory about: its free
/// blocks of a huge page and larger (/proc/buddyinfo). SIZE_MAX when it does not say.
size_t FreeHugePages();
/// The same from the text of /proc/buddyinfo ("Node 0, zone Normal 3294 46962 ...": each zone's
/// free blocks of 1, 2, 4 ... pages), for pages of `pageBytes`: every block of a huge page or
/// larger counted in the huge pages it holds. SIZE_MAX when the text names no zone.
size_t FreeHugePagesIn(std::string_view buddyinfo, size_t pageBytes);

/// Whether the blocks are asked for huge pages where the system offers them: on, but in a test
/// of the path of a system that does not offer them. A program-wide value.
extern bool HugePagesWanted;

/// What the rule by which memory is asked for huge pages sees of the system: whether it offers
/// them, how many it has free and the time. The rule asks for as many as are free beside those
/// it asked for within the last second (memory that may not be touched yet, which the free count
/// still holds) and takes a block's pages as no longer asked for once the block is freed. A
/// program-wide value; a test puts its own in place.
struct THugePageView {
    std::function<bool()> Offered = HugePagesOffered;
    std::function<size_t()> FreePages = FreeHugePages;
    std::function<std::chrono::steady_clock::time_point()> Now = [] {
        return std::chrono::steady_clock::now();
    };
};
extern THugePageView HugePageView;

/// The length of the mapping a large block of `bytes` gets: whole huge pages, the last of them
/// partly used when it lacks at most an eighth or when the block holds two whole ones already
/// (the rest of such a block in ordinary pages would cost a fault per page, for one huge page
/// of memory at most), else whole pages of the system's size for the rest. 0 when that holds
/// no whole huge page: the block comes from the usual allocator. The same for the same bytes
/// however HugePagesWanted is set, so that a block is always freed the way it was made.
size_t LargeBlockBytes(size_t bytes);

/// Memory for `bytes` bytes, aligned for any type: a mapping of its own of LargeBlockBytes(bytes)
/// (aligned to a huge page and asked for huge pages where they are offered, wanted and free;
/// zeroed, as the system gives every new mapping), or from the usual allocator when that is 0
/// (not initialised). Throws std::bad_alloc.
void* AllocateLargeBlock(size_t bytes);
/// Frees a block of AllocateLargeBlock(bytes), given the same bytes.
void FreeLargeBlock(void* block, size_t bytes) noexcept;
/// True while the block of AllocateLargeBlock at `block` is one that was asked for huge pages.
bool AskedForHugePages(const void* block);

/// Asks the system to back the whole huge pages within [p, p + bytes) with huge pages, where it
/// offers them and they are wanted and free: memory of the usual allocator that is not touched
/// yet (an array about to be filled for the first time).
void AdviseHugePages(void* p, size_t bytes);

/// Has the system map the pages of [p, p + bytes) now: memory about to be written whole for the
/// first time (a column a reader fills). One call in place of a fault at the first touch of
/// every page, which on a virtual machine costs many times the writing of the page. What the
/// memory holds stays as it is; where the system cannot (Linux before 5.14, another system)
/// the pages are mapped at their first touch, as usual.
void MapAhead(void* p, size_t bytes);
