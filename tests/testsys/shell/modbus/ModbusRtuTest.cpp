// CRC, frame builder and reply check of the relay link, by byte tables.

#include <gtest/gtest.h>

#include <vector>

#include "testsys/shell/modbus/ModbusRtu.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Reference CRC computed bit by bit, apart from the table-driven one under test.
uint16_t BitwiseCrc(const Bytes& b) {
    // The register starts at all ones, so leading zero bytes still change the result.
    uint16_t crc = 0xFFFF;
    for (uint8_t x : b) {
        crc ^= x;
        // Bits go in lowest first, so the register shifts right and the polynomial 0x8005 appears
        // bit-reversed as 0xA001. For a first byte of 0x01 the register is 0xFFFE: the low bit is
        // 0, giving 0x7FFF, then the low bit is 1, giving 0x3FFF ^ 0xA001 = 0x9FFE.
        for (int i = 0; i < 8; ++i) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
    }
    return crc;
}

// Appends the CRC low byte first, so 0xCDC5 goes out as C5 CD. It uses the bitwise reference, so a
// fault in ModbusCRC cannot cancel itself out in the expected frames.
Bytes WithCrc(Bytes b) {
    const uint16_t crc = BitwiseCrc(b);
    b.push_back(static_cast<uint8_t>(crc));
    b.push_back(static_cast<uint8_t>(crc >> 8));
    return b;
}

// The defaults keep the tables short: address 1 and value 0 unless a row says otherwise. The
// address comes last, so a row that changes it must also spell out the value.
TModbusRequest Req(uint8_t function, uint16_t start, uint16_t count, uint16_t value = 0,
                   uint8_t address = 1) {
    TModbusRequest r;
    r.Address = address;
    r.Function = function;
    r.Start = start;
    r.Count = count;
    r.Value = value;
    return r;
}

}  // namespace

TEST(ModbusCRC, KnownFramesLowByteFirstOnTheWire) {
    struct Row {
        Bytes frame;
        uint8_t lo, hi;
    };
    // These CRC bytes are literals and do not depend on BitwiseCrc. The empty frame processes no
    // byte and so returns the initial 0xFFFF.
    const std::vector<Row> rows = {
        {{0x01, 0x03, 0x00, 0x00, 0x00, 0x0A}, 0xC5, 0xCD},
        {{0x01, 0x06, 0x00, 0x01, 0x00, 0x03}, 0x98, 0x0B},
        {{0x11, 0x03, 0x00, 0x6B, 0x00, 0x03}, 0x76, 0x87},
        {{}, 0xFF, 0xFF},
    };
    for (const Row& r : rows) {
        const uint16_t crc = ModbusCRC(r.frame.data(), r.frame.size());
        EXPECT_EQ(crc & 0xFF, r.lo);
        EXPECT_EQ(crc >> 8, r.hi);
    }
    // As 37 is odd, i * 37 + 11 modulo 256 yields each byte value exactly once, out of order; i =
    // 7 gives 270, stored as 14.
    Bytes all(256);
    for (int i = 0; i < 256; ++i) all[i] = static_cast<uint8_t>(i * 37 + 11);
    EXPECT_EQ(ModbusCRC(all.data(), all.size()), BitwiseCrc(all));
}

TEST(ModbusHelpers, WordsLongsSwapsAndBaudCodes) {
    EXPECT_EQ(MakeWordHiLo(0x12, 0x34), 0x1234);
    EXPECT_EQ(MakeLongHiLo(1, -1), 131071);  // low half taken unsigned
    EXPECT_EQ(MakeLongHiLo(-1, -1), -1);     // wraps like 32-bit arithmetic
    EXPECT_EQ(MakeLongHiLo(0x7FFF, 0x1234), 0x7FFF1234);
    EXPECT_EQ(SwapBytes(0x1234), 0x3412);
    // A rate outside the five known ones, zero and negatives included, gives code 0.
    const std::vector<std::pair<int, int>> bauds = {
        {9600, 1}, {19200, 2}, {38400, 3}, {57600, 4}, {115200, 5}, {4800, 0}, {0, 0}, {-9600, 0}};
    for (auto [baud, code] : bauds) EXPECT_EQ(BaudRateToCode(baud), code) << baud;
}

TEST(BuildModbusFrame, FramesOfEveryFunction) {
    const std::vector<uint16_t> values = {0x0001, 0x0203, 0xFFFE};
    struct Row {
        TModbusRequest request;
        Bytes expected;  // without CRC
    };
    // Start, count and value go high byte first: start 512 is 02 00. The 0xA55A passed to the
    // builder appears only in the function 31 row, after the value; function 30 goes out without
    // it. Function 16 puts a byte count, 3 * 2 = 6, before its words.
    const std::vector<Row> rows = {
        {Req(3, 0, 10), {0x01, 0x03, 0x00, 0x00, 0x00, 0x0A}},
        {Req(1, 512, 8), {0x01, 0x01, 0x02, 0x00, 0x00, 0x08}},
        {Req(4, 0x1234, 2, 0, 0xF7), {0xF7, 0x04, 0x12, 0x34, 0x00, 0x02}},
        {Req(6, 64, 0, 0xBEEF), {0x01, 0x06, 0x00, 0x40, 0xBE, 0xEF}},
        {Req(3, 5, 0, 0x0077),
         {0x01, 0x03, 0x00, 0x05, 0x00, 0x77}},  // count 0: the value goes instead
        {Req(30, 256, 30), {0x01, 0x1E, 0x01, 0x00, 0x00, 0x1E}},
        {Req(31, 257, 0, 0x0102), {0x01, 0x1F, 0x01, 0x01, 0x01, 0x02, 0xA5, 0x5A}},
        {Req(16, 100, 3),
         {0x01, 0x10, 0x00, 0x64, 0x00, 0x03, 0x06, 0x00, 0x01, 0x02, 0x03, 0xFF, 0xFE}},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(BuildModbusFrame(r.request, 0xA55A, values), WithCrc(r.expected))
            << "function " << int{r.request.Function};
    }
    // Here the CRC is written out, so this check holds without WithCrc.
    EXPECT_EQ(BuildModbusFrame(Req(3, 0, 10), 0, {}),
              (Bytes{0x01, 0x03, 0x00, 0x00, 0x00, 0x0A, 0xC5, 0xCD}));
    // 7 header bytes, 6 data bytes and 2 CRC bytes make 15.
    EXPECT_EQ(BuildModbusFrame(Req(16, 100, 3), 0, values).size(), 15u);
}

TEST(BuildModbusFrame, RequestsBeyondTheBuffersAreNotBuilt) {
    const std::vector<uint16_t> values(ModbusWriteValuesSize, 7);
    // 7 + 2 * 495 + 2 = 999 bytes just fits, while 496 registers need 1001. The values vector must
    // hold at least 496 entries, or the next case would be refused for missing values instead of
    // frame size.
    EXPECT_EQ(BuildModbusFrame(Req(16, 0, 495), 0, values).size(), ModbusTxBufferSize);
    EXPECT_TRUE(BuildModbusFrame(Req(16, 0, 496), 0, values).empty());  // frame over 999 bytes
    EXPECT_TRUE(BuildModbusFrame(Req(16, 0, 4), 0, std::vector<uint16_t>(3))
                    .empty());  // more than the values
    // The byte count keeps its low 8 bits, as the field is one byte.
    EXPECT_EQ(BuildModbusFrame(Req(16, 0, 130), 0, values)[6], (2 * 130) & 0xFF);
}

// Apart from the rows about the CRC or short replies, replies carry a valid CRC, so the expected
// fault can only come from the field under test.
TEST(CheckModbusReplyBytes, AcceptsAndRefusesByTable) {
    using F = ModbusReplyFault;
    struct Row {
        const char* name;
        TModbusRequest request;
        Bytes reply;
        F expected;
    };
    // Several rows fix which fault wins. A wrong byte count is reported as ByteCount even where
    // the length disagrees too, and a cut-off echo as TooShort, not Crc. Function 30 expects one
    // word more than asked: count 1 means 2 * (1 + 1) = 4 data bytes. For count 128 the 256 bytes
    // needed must not be cut to 0 and match the reply's 0.
    const std::vector<Row> rows = {
        {"read 3", Req(3, 0, 2), WithCrc({1, 3, 4, 0, 10, 0, 11}), F::None},
        {"read 4", Req(4, 7, 1), WithCrc({1, 4, 2, 0x12, 0x34}), F::None},
        {"read 1, two bytes per item", Req(1, 4, 1), WithCrc({1, 1, 2, 5, 1}), F::None},
        {"read 1, packed bits", Req(1, 4, 1), WithCrc({1, 1, 1, 1}), F::ByteCount},
        {"device read 30", Req(30, 256, 1), WithCrc({1, 30, 4, 0, 5, 0xA5, 0x5A}), F::None},
        {"device read 30 without the extra word", Req(30, 256, 1), WithCrc({1, 30, 2, 0, 5}),
         F::ByteCount},
        {"byte count wrong, CRC right", Req(3, 0, 2), WithCrc({1, 3, 2, 0, 10, 0, 11}),
         F::ByteCount},
        {"byte count right, packet longer", Req(3, 0, 1), WithCrc({1, 3, 2, 0, 10, 0, 11}),
         F::Length},
        {"write 6 echo, value not compared", Req(6, 64, 0, 5), WithCrc({1, 6, 0, 64, 0x99, 0x99}),
         F::None},
        {"write 6 echo of another register", Req(6, 64, 0, 5), WithCrc({1, 6, 0, 65, 0, 5}),
         F::StartEcho},
        {"write 16 echo", Req(16, 100, 3), WithCrc({1, 16, 0, 100, 0, 3}), F::None},
        {"device write 31 echo", Req(31, 256, 0, 1), WithCrc({1, 31, 1, 0, 0, 1, 0xA5, 0x5A}),
         F::None},
        {"foreign address", Req(3, 0, 1), WithCrc({2, 3, 2, 0, 1}), F::Address},
        {"exception reply", Req(3, 0, 1), WithCrc({1, 0x83, 2}), F::Function},
        {"CRC wrong", Req(3, 0, 1), {1, 3, 2, 0, 1, 0x00, 0x00}, F::Crc},
        {"CRC bytes swapped", Req(6, 1, 0, 3), {1, 6, 0, 1, 0, 3, 0x0B, 0x98}, F::Crc},
        {"empty", Req(3, 0, 1), {}, F::TooShort},
        {"three bytes", Req(3, 0, 1), {1, 3, 2}, F::TooShort},
        {"write echo cut short", Req(6, 1, 0, 3), {1, 6, 0, 1, 0}, F::TooShort},
        {"function not of this link", Req(5, 0, 1), WithCrc({1, 5, 0, 0, 0, 1}), F::Function},
        {"large count never matches a byte", Req(3, 0, 128), WithCrc({1, 3, 0}), F::ByteCount},
    };
    for (const Row& r : rows)
        EXPECT_EQ(CheckModbusReplyBytes(r.request, r.reply), r.expected) << r.name;
}

TEST(ModbusReplyWords, WordsOfAReadReplyHighByteFirst) {
    const Bytes reply = WithCrc({1, 30, 4, 0x12, 0x34, 0xA5, 0x5A});
    // The count includes the extra word of function 30: 4 bytes make 2 words. ASSERT stops the
    // test here on a mismatch, before words are read that may not be there.
    ASSERT_EQ(ModbusReplyWordCount(reply, 30), 2u);
    // Word i starts at byte 3 + 2 * i, after address, function and byte count.
    EXPECT_EQ(ModbusReplyWord(reply, 0), 0x1234);
    EXPECT_EQ(ModbusReplyWord(reply, 1), 0xA55A);
    EXPECT_EQ(ModbusReplyWordCount(WithCrc({1, 6, 0, 1, 0, 3}), 6), 0u);
    EXPECT_EQ(ModbusReplyWordCount(Bytes{1, 3, 200, 0, 0}, 3), 0u);  // count beyond the bytes
}

// The refused numbers 5, 8 and 15 lie between accepted ones, so a plain range check would not
// pass. The cast to int makes a failure print the function as a number instead of a character.
TEST(ModbusRequestRepeatable, ReadsAndRegisterWritesOnly) {
    for (uint8_t f : {1, 3, 4, 30, 6, 16, 31})
        EXPECT_TRUE(ModbusRequestRepeatable({.Function = f})) << int(f);
    // A function the relays are not asked for, such as a diagnostic (8) or a coil write (5):
    // sent once.
    for (uint8_t f : {0, 5, 8, 15, 23})
        EXPECT_FALSE(ModbusRequestRepeatable({.Function = f})) << int(f);
}
