/*
 * Pins the byte layout that the writer and reader share, and how both behave at their limits.
 * Values are written to a buffer and read back in the same order, since no field carries a tag.
 * Failed reads are compared by the user-facing text drawn from ReadError.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ByteStream.h"
#include "platform/ReadErrorReason.h"

TEST(ByteStream, FieldsAreLittleEndian) {
    ByteWriter w;
    w.I32(-2);
    w.U16(0x1234);
    w.Bool(true);
    w.F64(1.0);
    // -2 is stored in two's complement, low byte first; 1.0 is 0x3FF0000000000000, so its F0 3F
    // come last.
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

namespace {

/// The reason a read error gives the user, or "no error".
std::string ReasonOf(const std::function<void()>& read) {
    try {
        read();
    } catch (const ReadError& e) {
        return ReadErrorReason(e);
    }
    return "no error";
}

}  // namespace

TEST(ByteStream, ReadingPastTheEndThrows) {
    const Bytes b = {1, 2, 3};
    ByteReader r(b);
    EXPECT_EQ(ReasonOf([&] { r.I32(); }), kFileShorterText);
    EXPECT_EQ(r.Position(), 0u);  // nothing consumed by the failed read
    EXPECT_THROW(r.RawString(4), ReadError);
    // Takes exactly the three bytes left, which works because both failed reads consumed nothing.
    EXPECT_NO_THROW(r.RawString(3));
    EXPECT_THROW(r.U8(), ReadError);
}

TEST(ByteStream, CountIsCheckedAgainstTheBytesLeft) {
    struct Case {
        int32_t count;
        size_t itemSize;
        size_t payload;
        std::string reason;  // empty: the count is read
    };
    const std::string shorter = "Файл короче, чем его содержимое: в нём нет места для ";
    // Three items of 8 bytes need 24, more than the 16 present. In the last case 0x40000000 * 24
    // is a multiple of 2^32, so a 32-bit product would wrap to 0 and seem to fit. 21 and 11 take
    // different Russian endings.
    const Case cases[] = {
        {0, 8, 0, ""},
        {2, 8, 16, ""},
        {3, 8, 16, shorter + "3 записей."},
        {21, 8, 16, shorter + "21 записи."},
        {11, 8, 16, shorter + "11 записей."},
        {-1, 8, 100, "Неверное число записей: -1."},
        {0x7FFFFFFF, 1, 10, shorter + "2147483647 записей."},
        {0x40000000, 24, 1000, shorter + "1073741824 записей."},
    };
    for (const auto& c : cases) {
        ByteWriter w;
        w.I32(c.count);
        w.Zeros(c.payload);
        ByteReader r(w.Data());
        if (c.reason.empty())
            EXPECT_EQ(r.Count(c.itemSize), c.count);
        else
            EXPECT_EQ(ReasonOf([&] { r.Count(c.itemSize); }), c.reason) << c.count;
    }
}

TEST(ByteWriter, AWriterWithASinkHandsOnTheSameBytesInChunks) {
    ByteWriter whole;
    Bytes streamed;
    std::vector<size_t> chunks;
    ByteWriter w(
        [&](const uint8_t* p, size_t n) {
            chunks.push_back(n);
            streamed.insert(streamed.end(), p, p + n);
        },
        16);
    for (ByteWriter* o : {&whole, &w}) {
        for (int i = 0; i < 10; ++i) o->F64(i * 0.5);
        o->U8(7);
        o->Zeros(3);
        o->I32(-2);
    }
    // Size counts bytes already handed on: 80 + 1 + 3 + 4 = 88, so the patch below lands at offset
    // 84, the final I32.
    EXPECT_EQ(w.Size(), whole.Size());
    w.PatchI32(w.Size() - 4, 5);                        // still in the buffer
    EXPECT_THROW(w.PatchI32(0, 5), std::out_of_range);  // handed on already
    whole.PatchI32(whole.Size() - 4, 5);
    w.Flush();
    EXPECT_EQ(streamed, whole.Data());
    EXPECT_GT(chunks.size(), 3u);
    // The last chunk is exempt, as Flush hands on whatever remains.
    for (size_t k = 0; k + 1 < chunks.size(); ++k) EXPECT_GE(chunks[k], 16u);
    EXPECT_TRUE(w.Data().empty());
}
