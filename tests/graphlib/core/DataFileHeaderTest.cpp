/*
 * Checks a fixed-layout file header, the version and string fields that go with it, and the
 * reading and writing of whole files that begin with it. The first tests work on bytes in memory.
 * The OwnFile tests go through the disk: WriteOwnFile puts the header before what a body callback
 * writes, and ReadOwnFile hands the header to a check callback and the rest to a body callback.
 * Failures come back as a result plus a message to the user, so those tests create
 * ScriptedMessages before the calls to collect the texts.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "graphlib/core/DataFileHeader.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "tests/support/TempDir.h"

namespace {

// The reference header for the whole file. Tests that need a damaged one change a copy. Tag,
// version, title and maker start at bytes 0, 4, 11 and 51.
const TDataFileHeader kOwn =
    TDataFileHeader::Make("LCG", "V1.7", "Graph configuration library", "maker");

// The odd start values show which components the parser left untouched. The field is six bytes
// padded with zeros, and longer text is cut, so "V2.3.4" fills it with no terminating zero.
TFileVersion Parse(const std::string& text, TFileVersion start = {-7, -9}) {
    uint8_t field[6] = {};
    std::copy_n(text.begin(), std::min<size_t>(6, text.size()), field);
    ParseVersion(field, start);
    return start;
}

}  // namespace

TEST(DataFileHeader, LayoutOfAConstant) {
    const auto& b = kOwn.Bytes;
    // The tag with its zero takes bytes 0 to 3, and "V1.7" with zero padding runs from 4 to 10,
    // just before the title.
    const uint8_t first[] = {0x4C, 0x43, 0x47, 0x00, 0x56, 0x31, 0x2E, 0x37, 0x00, 0x00, 0x00};
    EXPECT_TRUE(std::equal(std::begin(first), std::end(first), b.begin()));
    EXPECT_EQ(b[11], 'G');
    EXPECT_EQ(b[51], 'm');
    for (size_t i = 91; i < 131; ++i) EXPECT_EQ(b[i], 0);
    EXPECT_EQ(kOwn.Tag(), "LCG");
    EXPECT_EQ(kOwn.VersionText(), "V1.7");
    EXPECT_EQ(kOwn.Title(), "Graph configuration library");
}

TEST(DataFileHeader, Checks) {
    TDataFileHeader other = kOwn;
    // Byte 60 lies in the maker's text, which neither check compares.
    other.Bytes[60] = 'x';  // free text
    other.Bytes[130] = 1;   // reserved
    EXPECT_TRUE(HeaderMatchesExact(other, kOwn));
    EXPECT_TRUE(HeaderMatchesTagAndTitle(other, kOwn));

    TDataFileHeader afterTitleZero = kOwn;
    // The title field runs from byte 11 to 50 and its 27 characters end at 37. The exact check
    // compares the field to its last byte, not just up to the zero.
    afterTitleZero.Bytes[11 + 39] = 'z';  // a byte after the title's terminating zero
    EXPECT_FALSE(HeaderMatchesExact(afterTitleZero, kOwn));

    TDataFileHeader version = kOwn;
    version.Bytes[9] = '1';  // a byte of the version padding
    EXPECT_FALSE(HeaderMatchesExact(version, kOwn));
    EXPECT_TRUE(HeaderMatchesTagAndTitle(version, kOwn));
}

TEST(DataFileHeader, ParseVersion) {
    struct Case {
        const char* text;
        TFileVersion expected;
    };
    // Components are stored one at a time: "V1" sets the major and leaves -9 as the minor, while
    // "Vx.3" stops at the major and changes nothing. A third number is ignored and a leading space
    // is accepted.
    const Case cases[] = {
        {"V1.11", {1, 11}}, {"V5.1", {5, 1}},  {"V1.27", {1, 27}}, {"V4.2", {4, 2}},
        {"V2.3.4", {2, 3}}, {"V1", {1, -9}},   {"", {-7, -9}},     {"Vx.3", {-7, -9}},
        {"V2.x", {2, -9}},  {" V3.2", {3, 2}},
    };
    for (const auto& c : cases) EXPECT_EQ(Parse(c.text), c.expected) << c.text;
}

TEST(DataFileHeader, UnparsableVersionFailsEveryBound) {
    TDataFileHeader h = kOwn;
    // Overwrites the version bytes 4 to 9. The result is 0.0, so a test for either component above
    // zero fails.
    std::fill_n(h.Bytes.begin() + 4, 6, 'x');
    EXPECT_EQ(ParsedVersion(h), (TFileVersion{0, 0}));
}

// The minor is a whole number, not a decimal fraction: 11 is above 8, although 1.11 is below 1.8.
TEST(DataFileHeader, VersionComponentsAreComparedSeparately) {
    // "V1.11" passes a minor bound above 8 and selects the current layout above 10.
    const auto v = Parse("V1.11", {0, 0});
    EXPECT_GT(v.Minor, 8);
    EXPECT_GT(v.Minor, 10);
    // "V2.0" fails a minor bound of 1 although its major is higher.
    EXPECT_LT(Parse("V2.0", {0, 0}).Minor, 1);
}

TEST(FileString, EncodingAndHostileLengths) {
    ByteWriter w;
    WriteFileString(w, "");
    WriteFileString(w, "Ток");
    // A string is a four-byte little-endian length and then its bytes in Windows-1251, so the
    // length of "Ток" is 3, one byte for each letter.
    EXPECT_EQ(w.Data(), (Bytes{0, 0, 0, 0, 3, 0, 0, 0, 0xD2, 0xEE, 0xEA}));
    ByteReader r(w.Data());
    EXPECT_EQ(ReadFileString(r), "");
    EXPECT_EQ(ReadFileString(r), "Ток");

    const Bytes minusOne = {0xFF, 0xFF, 0xFF, 0xFF, 'a'};
    ByteReader r2(minusOne);
    EXPECT_EQ(ReadFileString(r2), "");
    // A length of -1 reads as an empty string and uses up just the four length bytes; the 'a'
    // stays for the next read.
    EXPECT_EQ(r2.Position(), 4u);

    // The length is 2147483647 with two bytes left, which must end in a ReadError and not in a
    // huge allocation.
    const Bytes huge = {0xFF, 0xFF, 0xFF, 0x7F, 'a', 'b'};
    ByteReader r3(huge);
    EXPECT_THROW(ReadFileString(r3), ReadError);

    const Bytes zeroInside = {3, 0, 0, 0, 'a', 0, 'b'};
    ByteReader r4(zeroInside);
    // The length rules, not the zero. The expected string needs its explicit 3 as well, or it
    // would end after 'a'.
    EXPECT_EQ(ReadFileString(r4), std::string("a\0b", 3));
}

TEST(OwnFile, ReadFlow) {
    TempDir dir;
    ScriptedMessages messages;
    const auto check = [](const TDataFileHeader& h) { return HeaderMatchesExact(h, kOwn); };
    int value = 0;
    const auto body = [&](ByteReader& r, const TDataFileHeader&) { value = r.I32(); };
    const std::string msg = "Ошибка чтения файла конфигурации";

    EXPECT_EQ(ReadOwnFile(dir.File("none.lcg"), check, body, msg), OwnFileRead::Missing);

    ASSERT_TRUE(WriteOwnFile(
        dir.File("ok.lcg"), kOwn, [](ByteWriter& w) { w.I32(42); }, "x"));
    EXPECT_EQ(ReadOwnFile(dir.File("ok.lcg"), check, body, msg), OwnFileRead::Read);
    EXPECT_EQ(value, 42);

    const auto other = TDataFileHeader::Make("LCG", "V1.6", "Graph configuration library");
    ASSERT_TRUE(WriteOwnFile(
        dir.File("old.lcg"), other, [](ByteWriter& w) { w.I32(7); }, "x"));
    EXPECT_EQ(ReadOwnFile(dir.File("old.lcg"), check, body, msg), OwnFileRead::Mismatch);
    // Covers the missing file, the good read and the mismatch together: none of them speaks to the
    // user.
    EXPECT_EQ(messages.Count(), 0u);

    // A file of 100 bytes gives the read-error message, not the silent mismatch.
    WriteFileAtomic(dir.File("short.lcg"), Bytes(100, 0));
    EXPECT_EQ(ReadOwnFile(dir.File("short.lcg"), check, body, msg), OwnFileRead::Failed);
    ASSERT_EQ(messages.Count(), 1u);
    // The caller's text is followed by the file name without its folder, and the reason goes on
    // the second line.
    EXPECT_EQ(messages.Texts()[0],
              "Ошибка чтения файла конфигурации <short.lcg>!\nФайл короче, чем его содержимое.");
    EXPECT_EQ(messages.All()[0].kind, MsgKind::Error);

    // A body cut short is a read error too.
    ASSERT_TRUE(WriteOwnFile(
        dir.File("cut.lcg"), kOwn, [](ByteWriter& w) { w.U16(1); }, "x"));
    // The body holds two bytes, but the callback reads a four-byte integer.
    EXPECT_EQ(ReadOwnFile(dir.File("cut.lcg"), check, body, msg), OwnFileRead::Failed);
}

TEST(OwnFile, FailedWriteShowsTheMessageAndKeepsNothingHalfWritten) {
    TempDir dir;
    ScriptedMessages messages;
    EXPECT_FALSE(WriteOwnFile(
        dir.File("missing/x.lcg"), kOwn, [](ByteWriter&) {}, "Ошибка записи файла конфигурации"));
    // The owner's message, and the reason on a line of its own.
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.Texts()[0], "Ошибка записи файла конфигурации <x.lcg>!\nПапка не найдена.");

    // A file shown under another name (the settings files name theirs in lower case).
    WriteOwnFile(
        dir.File("RO.CFT"), kOwn, [](ByteWriter& w) { w.U8(1); }, "x");
    // The folder stays writable, so the refusal comes from the file's own mode.
    ASSERT_EQ(chmod(dir.File("RO.CFT").c_str(), 0444), 0);
    EXPECT_FALSE(WriteOwnFile(
        dir.File("RO.CFT"), kOwn, [](ByteWriter&) {}, "Ошибка записи файла конфигурации",
        "ro.cft"));
    // Index 1 also shows that the successful write in between raised no message.
    EXPECT_EQ(messages.Texts()[1],
              "Ошибка записи файла конфигурации <ro.cft>!\nФайл только для чтения.");
}

TEST(OwnFile, LongBodyStreamsWholeAndAFailureMidwayKeepsTheOldFile) {
    TempDir dir;
    ScriptedMessages messages;
    const std::string path = dir.File("long.lcg");
    // Several times the writer's buffer, so that most of the body reaches the file before the end.
    constexpr int32_t kWords = 1000000;
    ASSERT_TRUE(WriteOwnFile(
        path, kOwn,
        [](ByteWriter& w) {
            for (int32_t i = 0; i < kWords; ++i) w.I32(i * 7);
        },
        "x"));
    const std::optional<Bytes> written = ReadWholeFile(path);
    ASSERT_TRUE(written);
    // One million four-byte words after the header, about 4 MB.
    ASSERT_EQ(written->size(), kOwn.Bytes.size() + 4u * kWords);
    ByteReader r(*written);
    r.Skip(kOwn.Bytes.size());
    bool same = true;
    // A single flag avoids a million separate expectations, and reading stops at the first
    // difference.
    for (int32_t i = 0; i < kWords; ++i) same = same && r.I32() == i * 7;
    EXPECT_TRUE(same);

    // A body that fails after megabytes have gone out: the old file stays, no temporary is left.
    EXPECT_FALSE(WriteOwnFile(
        path, kOwn,
        [](ByteWriter& w) {
            // These words differ from the first body everywhere but at 0, so new data reaching the
            // old file would show in the comparison below.
            for (int32_t i = 0; i < kWords; ++i) w.I32(-i);
            // A WriteError thrown by the body does not reach the caller; it becomes a false result
            // and one message.
            throw WriteError("disk gone", WriteFailure::Other);
        },
        "Ошибка записи файла конфигурации"));
    EXPECT_EQ(messages.Count(), 1u);
    EXPECT_EQ(ReadWholeFile(path), written);
    EXPECT_FALSE(TemporaryLeftBeside(path));
}
