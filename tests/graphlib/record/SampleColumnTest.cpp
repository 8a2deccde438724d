// A column filled by appends, as a text reader fills it: the room made ahead and grown when the
// appends outrun it, the column widened on the way with every value and gap kept, and no room
// left in it once the appends end.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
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
