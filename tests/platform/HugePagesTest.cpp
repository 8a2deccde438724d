// Large blocks: which sizes get a mapping of their own and how long it is; where the system
// offers huge pages and has them free, a block is aligned to one, asked for them and backed by
// them once touched; with huge pages not wanted (the path of a system without them) and from
// the usual allocator the memory holds what is written to it. The rule by which blocks are asked
// for huge pages, through what it sees of the system: the free count from /proc/buddyinfo's
// text, and the pages asked for and given back within a second and after it.

#include "platform/HugePages.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/ScopedValue.h"

namespace {

constexpr size_t kMiB = size_t(1) << 20;

/// What /proc/self/smaps says of the mapping that holds address p: its "AnonHugePages" [kB]
/// and "THPeligible" fields (-1 where a field is missing).
struct TMappingState {
    bool Found = false;
    long AnonHugeKb = -1;
    int Eligible = -1;
};

TMappingState MappingOf(const void* p) {
    const uintptr_t at = reinterpret_cast<uintptr_t>(p);
    std::ifstream smaps("/proc/self/smaps");
    TMappingState s;
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        uintptr_t from = 0, to = 0;
        char dash = 0;
        std::istringstream head(line);
        if (head >> std::hex >> from >> dash >> to && dash == '-' &&
            line.find(':') > line.find(' ')) {
            if (inside) break;
            inside = at >= from && at < to;
            s.Found = s.Found || inside;
            continue;
        }
        if (!inside) continue;
        std::istringstream field(line);
        std::string name;
        field >> name;
        if (name == "AnonHugePages:") field >> s.AnonHugeKb;
        if (name == "THPeligible:") field >> s.Eligible;
    }
    return s;
}

/// Writes a pattern over the block and reads it back.
bool HoldsWhatIsWritten(void* block, size_t bytes) {
    auto* b = static_cast<uint8_t*>(block);
    for (size_t i = 0; i < bytes; i += 1024) b[i] = static_cast<uint8_t>(i / 1024 * 7);
    b[bytes - 1] = 0x5A;
    for (size_t i = 0; i < bytes; i += 1024)
        if (b[i] != static_cast<uint8_t>(i / 1024 * 7)) return false;
    return b[bytes - 1] == 0x5A;
}

/// Why a test of `pages` huge pages cannot run here: the system offers none or has too few
/// free. Empty when it can.
std::string NoHugePages(size_t pages) {
    if (!HugePagesOffered()) return "the system offers no huge pages";
    if (FreeHugePages() < 2 * pages)
        return "the system has " + std::to_string(FreeHugePages()) + " huge pages free";
    return {};
}

}  // namespace

TEST(HugePages, ABlockGetsAMappingOfItsOwnOnlyWhereItHoldsAWholeHugePage) {
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    const struct {
        size_t bytes, mapped;
    } cases[] = {
        {0, 0},
        {64 << 10, 0},
        {kHugePageBytes - kHugePageBytes / 8 - 1, 0},  // would waste more than an eighth
        {kHugePageBytes - kHugePageBytes / 8, kHugePageBytes},
        {2000000, kHugePageBytes},  // a million 16-bit samples
        {kHugePageBytes, kHugePageBytes},
        {kHugePageBytes + 1, kHugePageBytes + page},  // the rest in ordinary pages
        {3 * kMiB, 3 * kMiB},
        {4 * kMiB - 100, 4 * kMiB},
        // From two whole huge pages on, the rest takes a whole one too.
        {4 * kMiB + 1, 6 * kMiB},
        {8003584, 8 * kMiB},  // 64 columns of a million bits
        {64 * kMiB + 5 * page + 1, 66 * kMiB},
    };
    for (const auto& c : cases) EXPECT_EQ(LargeBlockBytes(c.bytes), c.mapped) << c.bytes;
}

TEST(HugePages, ALargeBlockIsBackedByHugePagesWhereTheSystemOffersThem) {
    if (const std::string why = NoHugePages(2); !why.empty()) GTEST_SKIP() << why;
    const size_t bytes = 4 * kMiB - 100;
    void* block = AllocateLargeBlock(bytes);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % kHugePageBytes, 0u);
    ASSERT_TRUE(HoldsWhatIsWritten(block, bytes));
    const TMappingState s = MappingOf(block);
    ASSERT_TRUE(s.Found);
    if (s.Eligible >= 0) {
        EXPECT_EQ(s.Eligible, 1);
    }
    EXPECT_GE(s.AnonHugeKb, 2048);
    FreeLargeBlock(block, bytes);
}

TEST(HugePages, BlocksNotAskedForHugePagesAndSmallOnesHoldWhatIsWritten) {
    // Huge pages not wanted: ordinary memory, as on a system without them.
    {
        const ScopedValue<bool> off(HugePagesWanted, false);
        for (size_t bytes : {size_t{100}, 3 * kMiB, 4 * kMiB - 100}) {
            void* block = AllocateLargeBlock(bytes);
            ASSERT_NE(block, nullptr);
            EXPECT_TRUE(HoldsWhatIsWritten(block, bytes)) << bytes;
            FreeLargeBlock(block, bytes);
        }
    }
    // A block made without them is freed the same way with them wanted again, and the other
    // way round.
    std::vector<void*> made;
    {
        const ScopedValue<bool> off(HugePagesWanted, false);
        made.push_back(AllocateLargeBlock(3 * kMiB));
    }
    made.push_back(AllocateLargeBlock(3 * kMiB));
    const ScopedValue<bool> off(HugePagesWanted, false);
    for (void* block : made) {
        EXPECT_TRUE(HoldsWhatIsWritten(block, 3 * kMiB));
        FreeLargeBlock(block, 3 * kMiB);
    }
}

TEST(HugePages, AnArrayOfTheUsualAllocatorIsAskedForTheHugePagesWithinIt) {
    if (const std::string why = NoHugePages(2); !why.empty()) GTEST_SKIP() << why;
    std::vector<double> a;
    a.reserve(2 * kHugePageBytes / sizeof(double) + 100);
    const size_t bytes = a.capacity() * sizeof(double);
    AdviseHugePages(a.data(), bytes);
    const uintptr_t start = reinterpret_cast<uintptr_t>(a.data());
    const uintptr_t inner = (start + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
    ASSERT_LE(inner + kHugePageBytes, start + bytes);
    a.assign(a.capacity(), 1.5);
    const TMappingState s = MappingOf(reinterpret_cast<const void*>(inner));
    ASSERT_TRUE(s.Found);
    if (s.Eligible >= 0) {
        EXPECT_EQ(s.Eligible, 1);
    }
    EXPECT_GE(s.AnonHugeKb, 2048);
}

TEST(HugePages, TheFreeHugePagesAreTheBlocksOfAHugePageAndLargerTheSystemHasFree) {
    constexpr size_t k4k = 4096, k64k = 65536;  // a huge page: 2^9 or 2^5 pages
    const struct {
        const char* text;
        size_t page, free;
    } cases[] = {
        // Blocks exactly of a huge page count one each, smaller ones not at all.
        {"Node 0, zone   Normal   3294  46962  5 4 3 2 1 0 0 7 0\n", k4k, 7},
        {"Node 0, zone   Normal   3294  46962  5 4 3 2 1 0 9 0 0\n", k4k, 0},
        // Larger blocks count the huge pages they hold; every zone counts.
        {"Node 0, zone      DMA      0      0      0      0      0      0      0      0      1     "
         " "
         "1      3\n"
         "Node 0, zone    DMA32      2      2      1      1      3      3      1      1      2     "
         " "
         "0    752\n"
         "Node 0, zone   Normal   5537  21269  18529  12413   4741   1415    599    221     86     "
         "28     28\n",
         k4k, (1 + 3 * 2) + (0 + 752 * 2) + (28 + 28 * 2)},
        {"Node 0, zone   Normal   1 1 1 1 1 4 2 0 0 0 0\n", k64k, 4 + 2 * 2},
        // A text that names no zone says nothing.
        {"", k4k, SIZE_MAX},
        {"no such file\n", k4k, SIZE_MAX},
    };
    for (const auto& c : cases) EXPECT_EQ(FreeHugePagesIn(c.text, c.page), c.free) << c.text;
}

TEST(HugePages, BlocksAreAskedForHugePagesAsFarAsTheSystemHasThemFreeBesideThoseAskedForLately) {
    // The system as the rule sees it: huge pages offered, `free` of them free, a clock that
    // moves only when the test moves it. Blocks of two huge pages each (not touched: no memory).
    size_t free = 4;
    auto now = std::chrono::steady_clock::now();
    const ScopedValue<bool> wanted(HugePagesWanted, true);
    const ScopedValue<THugePageView> view(
        HugePageView,
        THugePageView{[] { return true; }, [&] { return free; }, [&] { return now; }});
    const size_t bytes = 2 * kHugePageBytes;
    now += std::chrono::seconds(5);  // what other tests asked for is long past
    void* a = AllocateLargeBlock(bytes);
    void* b = AllocateLargeBlock(bytes);
    void* refused = AllocateLargeBlock(bytes);  // the four free are asked for within the second
    EXPECT_TRUE(AskedForHugePages(a));
    EXPECT_TRUE(AskedForHugePages(b));
    EXPECT_FALSE(AskedForHugePages(refused));
    // A freed block gives back the pages it was asked for, and a refused one none.
    FreeLargeBlock(refused, bytes);
    void* c = AllocateLargeBlock(bytes);
    EXPECT_FALSE(AskedForHugePages(c));
    FreeLargeBlock(a, bytes);
    void* d = AllocateLargeBlock(bytes);
    EXPECT_TRUE(AskedForHugePages(d));
    // A second on, what was asked for before is taken as touched (the system's free count says
    // what is left); a block of then freed now gives back nothing of what is asked for now.
    free = 2;
    now += std::chrono::milliseconds(1500);
    void* e = AllocateLargeBlock(bytes);
    EXPECT_TRUE(AskedForHugePages(e));
    FreeLargeBlock(b, bytes);
    void* f = AllocateLargeBlock(bytes);
    EXPECT_FALSE(AskedForHugePages(f));
    // Huge pages not wanted: no block is asked for them.
    FreeLargeBlock(e, bytes);
    {
        const ScopedValue<bool> off(HugePagesWanted, false);
        void* g = AllocateLargeBlock(bytes);
        EXPECT_FALSE(AskedForHugePages(g));
        FreeLargeBlock(g, bytes);
    }
    for (void* block : {c, d, f}) FreeLargeBlock(block, bytes);
}
