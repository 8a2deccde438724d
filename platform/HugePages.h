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

#include <cstddef>

/// [bytes] The huge page the blocks are aligned to and asked for.
inline constexpr size_t kHugePageBytes = size_t(2) << 20;

/// True when the system backs memory with huge pages on request (read once).
bool HugePagesOffered();

/// The huge pages the system has free as they are, without moving memory about: its free
/// blocks of a huge page and larger (/proc/buddyinfo). SIZE_MAX when it does not say.
size_t FreeHugePages();

/// Whether the blocks are asked for huge pages where the system offers them: on, but in a test
/// of the path of a system that does not offer them. A program-wide value.
extern bool HugePagesWanted;

/// The length of the mapping a large block of `bytes` gets: whole huge pages, the last of them
/// partly used when it lacks at most an eighth, then whole pages of the system's size for the
/// rest. 0 when that holds no whole huge page: the block comes from the usual allocator. The
/// same for the same bytes however HugePagesWanted is set, so that a block is always freed the
/// way it was made.
size_t LargeBlockBytes(size_t bytes);

/// Memory for `bytes` bytes, not initialised, aligned for any type: a mapping of its own of
/// LargeBlockBytes(bytes) (aligned to a huge page and asked for huge pages where they are
/// offered, wanted and free), or from the usual allocator when that is 0. Throws
/// std::bad_alloc.
void* AllocateLargeBlock(size_t bytes);
/// Frees a block of AllocateLargeBlock(bytes), given the same bytes.
void FreeLargeBlock(void* block, size_t bytes) noexcept;

/// Asks the system to back the whole huge pages within [p, p + bytes) with huge pages, where it
/// offers them and they are wanted and free: memory of the usual allocator that is not touched
/// yet (an array about to be filled for the first time).
void AdviseHugePages(void* p, size_t bytes);
