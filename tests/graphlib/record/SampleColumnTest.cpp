// A column filled by appends, as a text reader fills it: the room made ahead and grown when the
// appends outrun it, the column widened on the way with every value and gap kept, and no room
// left in it once the appends end. Columns of bits made together share one block: each keeps its
// own bits through a copy, a cut and appends, and outlives the others. An array made for a
// filler that writes it whole holds its length at once, while arrays grown any other way still
// start at zero.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "graphlib/record/SampleColumn.h"

TEST(SampleColumn, AppendsFillTheRoomGrowItAndWidenWithEveryValueKept) {
    using TStorage = TSampleColumn::TStorage;
    TSampleColumn col;
    col.MakeInt16(0);
    col.SetMarksGaps(true);
    col.Reserve(3);
    std::vector<double> expected;  // NaN for a gap
    const auto push16 = [&](int16_t v) {
        col.PushInt16(v);
        expected.push_back(v == INT16_MIN ? NAN : v);
    };
    push16(-7);
    push16(INT16_MIN);
    push16(32767);
    for (int i = 0; i < 40; ++i) push16(static_cast<int16_t>(i * 100 - 2000));  // past the room
    col.Widen(TStorage::Int32);
    for (int32_t v : {70000, INT32_MIN, -5}) {
        col.PushInt32(v);
        expected.push_back(v == INT32_MIN ? NAN : v);
    }
    col.Widen(TStorage::Float64);
    for (double v : {0.5, double(NAN), 1e10}) {
        col.PushFloat64(v);
        expected.push_back(v);
    }
    col.DropRoom();

    ASSERT_EQ(col.Storage(), TStorage::Float64);
    ASSERT_EQ(col.Size(), expected.size());
    EXPECT_EQ(col.CountGaps(), 3u);
    const MasReal values = col.Values(2, 1);
    ASSERT_EQ(values.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        if (std::isnan(expected[i])) {
            EXPECT_TRUE(std::isnan(values[i])) << i;
        } else {
            EXPECT_EQ(values[i], 2 * expected[i] + 1) << i;
        }
    }
    // A copy holds the samples and nothing beyond them.
    const TSampleColumn copy = col;
    EXPECT_EQ(copy.Size(), col.Size());
    EXPECT_EQ(copy.MemoryBytes(), sizeof(double) * col.Size());
}

TEST(SampleColumn, BitColumnsMadeTogetherKeepTheirOwnBitsThroughCopiesCutsAndAppends) {
    constexpr size_t n = 200;  // three whole words and a part
    auto a = std::make_unique<TSampleColumn>();
    TSampleColumn b, c;
    MakeBitColumns({a.get(), &b, &c}, n);
    ASSERT_EQ(b.Storage(), TSampleColumn::TStorage::Bits);
    ASSERT_EQ(b.Size(), n);
    for (size_t i = 0; i < n; ++i) EXPECT_EQ(b.Raw(i), 0) << i;  // all 0 until written
    // Each column its own words: sample i of column k is 1 where i % (k + 2) == 0.
    TSampleColumn* columns[] = {a.get(), &b, &c};
    for (size_t k = 0; k < 3; ++k)
        for (size_t i = 0; i < n; ++i)
            if (i % (k + 2) == 0) columns[k]->BitWords()[i / 64] |= uint64_t(1) << (i % 64);
    const auto holds = [](const TSampleColumn& col, size_t k, size_t size) {
        if (col.Size() != size) return false;
        for (size_t i = 0; i < size; ++i)
            if (col.Raw(i) != (i % (k + 2) == 0 ? 1 : 0)) return false;
        return true;
    };
    // A copy has words of its own: a change to it leaves the column as it was.
    TSampleColumn copy = b;
    copy.BitWords()[0] = ~uint64_t(0);
    EXPECT_TRUE(holds(b, 1, n));
    // A cut keeps the first samples and clears the rest of its last word; the next column's
    // words stay as they are.
    b.Truncate(130);
    EXPECT_TRUE(holds(b, 1, 130));
    EXPECT_EQ(b.BitWords()[2] >> 2, 0u);
    EXPECT_TRUE(holds(c, 2, n));
    // Appends move the column's words into an array of their own; the block outlives the column
    // it was made for.
    a->Truncate(128);
    a->PushBits(0b101, 64);
    EXPECT_EQ(a->Size(), 192u);
    EXPECT_EQ(a->Raw(128), 1);
    EXPECT_EQ(a->Raw(130), 1);
    EXPECT_EQ(a->Raw(129), 0);
    a.reset();
    EXPECT_TRUE(holds(c, 2, n));
    EXPECT_EQ(c.MemoryBytes(), 4 * sizeof(uint64_t));
    // Columns whose block is a mapping of its own are all 0 too.
    std::vector<TSampleColumn> many(16);
    std::vector<TSampleColumn*> all;
    for (TSampleColumn& col : many) all.push_back(&col);
    MakeBitColumns(all, size_t(1) << 20);
    for (const TSampleColumn& col : many) {
        const uint64_t* w = col.BitWords();
        EXPECT_TRUE(std::all_of(w, w + (size_t(1) << 14), [](uint64_t x) { return x == 0; }));
    }
}

TEST(FreshUnwritten, HoldsItsLengthForItsFillerWhileArraysGrownOtherwiseStartAtZero) {
    const size_t n = (size_t(3) << 20) / sizeof(double) + 5;  // more than a huge page
    MasReal a = FreshUnwritten(n);
    ASSERT_EQ(a.size(), n);
    for (size_t i = 0; i < n; ++i) a[i] = static_cast<double>(i);
    EXPECT_EQ(a[n - 1], static_cast<double>(n - 1));
    MasReal copy = a;
    EXPECT_EQ(copy, a);
    MasReal z(1000);
    z.resize(70000);
    z.insert(z.begin() + 10, 3, 1.5);
    EXPECT_EQ(std::count(z.begin(), z.end(), 0.0), 70000);
    EXPECT_EQ(std::count(z.begin(), z.end(), 1.5), 3);
    EXPECT_TRUE(FreshUnwritten(0).empty());
}
