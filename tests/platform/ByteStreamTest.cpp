#include <gtest/gtest.h>

#include "platform/ByteStream.h"

TEST(ByteStream, FieldsAreLittleEndian) {
    ByteWriter w;
    w.I32(-2);
    w.U16(0x1234);
    w.Bool(true);
    w.F64(1.0);
    const Bytes expected = {0xFE, 0xFF, 0xFF, 0xFF, 0x34, 0x12, 0x01, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F};
    EXPECT_EQ(w.Data(), expected);

    ByteReader r(w.Data());
    EXPECT_EQ(r.I32(), -2);
    EXPECT_EQ(r.U16(), 0x1234);
    EXPECT_TRUE(r.Bool());
    EXPECT_EQ(r.F64(), 1.0);
    EXPECT_TRUE(r.AtEnd());
}

TEST(ByteStream, AnyNonZeroByteIsTrue) {
    const Bytes b = {0x00, 0x02, 0xFF};
    ByteReader r(b);
    EXPECT_FALSE(r.Bool());
    EXPECT_TRUE(r.Bool());
    EXPECT_TRUE(r.Bool());
}

TEST(ByteStream, ReadingPastTheEndThrows) {
    const Bytes b = {1, 2, 3};
    ByteReader r(b);
    EXPECT_THROW(r.I32(), ReadError);
    EXPECT_EQ(r.Position(), 0u);  // nothing consumed by the failed read
    EXPECT_THROW(r.RawString(4), ReadError);
    EXPECT_NO_THROW(r.RawString(3));
    EXPECT_THROW(r.U8(), ReadError);
}

TEST(ByteStream, CountIsCheckedAgainstTheBytesLeft) {
    struct Case {
        int32_t count;
        size_t itemSize;
        size_t payload;
        bool ok;
    };
    const Case cases[] = {
        {0, 8, 0, true},     {2, 8, 16, true},           {3, 8, 16, false},
        {-1, 8, 100, false}, {0x7FFFFFFF, 1, 10, false}, {0x40000000, 24, 1000, false},
    };
    for (const auto& c : cases) {
        ByteWriter w;
        w.I32(c.count);
        w.Zeros(c.payload);
        ByteReader r(w.Data());
        if (c.ok)
            EXPECT_EQ(r.Count(c.itemSize), c.count);
        else
            EXPECT_THROW(r.Count(c.itemSize), ReadError) << c.count;
    }
}
