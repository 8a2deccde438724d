// An object file judged by its header (own, foreign, older or newer, with versions compared as
// versions) and by its body, and the messages that name the file and what is wrong with it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "graphlib/core/ObjectFileKind.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "platform/ReadErrorReason.h"
#include "tests/support/TempDir.h"

namespace {

// The reference header for the first two tests. Its version, V1.22, is also the newest one that
// kKind accepts, as the refusal texts further down show.
const TDataFileHeader kOwn = TDataFileHeader::Make("MRZ", "V1.22", "Data of relay", "maker");
// The pair is the oldest version still read, so the accepted range is V1.20 to V1.22 with both
// ends included. The kind holds a pointer to the header, which must therefore outlive it.
const TObjectFileKind kKind{&kOwn, {1, 20}, "Ошибка чтения данных реле"};

// Gives kOwn's header with another version text and everything else unchanged, so a differing
// verdict can come from the version alone. The text must fit the six bytes that start at offset 4.
TDataFileHeader WithVersion(const char* version) {
    TDataFileHeader h = kOwn;
    // Clearing first matters for texts shorter than the old one: V1.5 written over V1.22 would
    // otherwise leave V1.52.
    std::fill_n(h.Bytes.begin() + 4, 6, 0);
    std::copy_n(version, std::strlen(version), h.Bytes.begin() + 4);
    return h;
}

// Builds a whole file in memory: the header's bytes, then one 32-bit integer as the body.
Bytes FileOf(const TDataFileHeader& h, int32_t body) {
    ByteWriter w;
    w.Raw(h.Bytes.data(), h.Bytes.size());
    w.I32(body);
    return w.Take();
}

}  // namespace

TEST(ObjectFileKind, VersionsCompareAsVersions) {
    // The minor part counts as a whole number, 5 < 20; read as a decimal fraction or as text, 1.5
    // would come after 1.20.
    EXPECT_LT((TFileVersion{1, 5}), (TFileVersion{1, 20}));
    EXPECT_LT((TFileVersion{1, 20}), (TFileVersion{2, 0}));
    EXPECT_GT((TFileVersion{2, 0}), (TFileVersion{1, 99}));

    using enum TObjectFileFit;
    // Both limits are tried from each side: V1.19 and V1.20, V1.22 and V1.23. A version that does
    // not parse as two numbers makes the header foreign, even though the rest of it matches.
    const struct {
        const char* version;
        TObjectFileFit fit;
    } cases[] = {
        {"V1.20", Own},     {"V1.21", Own},   {"V1.22", Own},    {"V1.5", Older},  {"V1.19", Older},
        {"V0.99", Older},   {"V1.23", Newer}, {"V2.0", Newer},   {"V10.1", Newer}, {"V1", Foreign},
        {"Vx.20", Foreign}, {"", Foreign},    {"V1.x", Foreign},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FitObjectHeader(WithVersion(c.version), kKind), c.fit) << c.version;
    // The version is in range in both of these headers, so one changed letter in the first field,
    // or one added to the description, is enough to make a file foreign.
    EXPECT_EQ(FitObjectHeader(TDataFileHeader::Make("MRL", "V1.22", "Data of relay"), kKind),
              Foreign);
    EXPECT_EQ(FitObjectHeader(TDataFileHeader::Make("MRZ", "V1.22", "Data of relays"), kKind),
              Foreign);
}

TEST(ObjectFileKind, ReadingSaysWhatIsWrongAndReadsOnlyItsOwn) {
    ScriptedMessages messages;
    int32_t value = 0;
    TFileVersion seen;
    // Leaves a trace of its call in value and seen, so the checks can tell whether the body was
    // read and which version was handed over.
    const auto body = [&](ByteReader& r, TFileVersion v) {
        value = r.I32();
        seen = v;
    };
    EXPECT_EQ(ReadObjectFileData(FileOf(WithVersion("V1.21"), 7), "/d/a.mrz", kKind, body),
              OwnFileRead::Read);
    EXPECT_EQ(value, 7);
    // The body reader gets the version of the file, 1.21, not the program's own 1.22, so it can
    // follow an older layout.
    EXPECT_EQ(seen, (TFileVersion{1, 21}));
    EXPECT_TRUE(messages.Texts().empty());

    // The second entry is both foreign and older than V1.20; being foreign decides the message.
    // The last two name the file's version and the accepted range.
    const struct {
        Bytes data;
        std::string text;
    } refused[] = {
        {Bytes(40, 'x'),
         "Ошибка чтения данных реле <a.mrz>!\nФайл не является файлом данных "
         "этого модуля."},
        {FileOf(TDataFileHeader::Make("SMR", "V1.5", "Data of simple rele"), 1),
         "Ошибка чтения данных реле <a.mrz>!\nФайл не является файлом данных этого модуля."},
        {FileOf(WithVersion("V2.0"), 1),
         "Ошибка чтения данных реле <a.mrz>!\nФайл записан более новой версией программы: "
         "версия файла V2.0, эта программа читает версии от V1.20 до V1.22."},
        {FileOf(WithVersion("V1.5"), 1),
         "Ошибка чтения данных реле <a.mrz>!\nВерсия файла V1.5 не читается: эта программа "
         "читает версии от V1.20 до V1.22."},
    };
    for (const auto& c : refused) {
        messages.Clear();
        // The files built by FileOf carry 1 in their body, so a value still at 0 afterwards shows
        // that the body reader was not run.
        value = 0;
        EXPECT_EQ(ReadObjectFileData(c.data, "/d/a.mrz", kKind, body), OwnFileRead::Mismatch);
        EXPECT_EQ(value, 0);
        // Exactly one message is expected, with the path shortened to the file name.
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{c.text});
    }
    // A body cut short is a read error, said once with its reason.
    messages.Clear();
    Bytes cut = FileOf(kOwn, 1);
    // Three of the integer's four bytes remain. The header still fits, so the result is Failed and
    // not Mismatch.
    cut.pop_back();
    EXPECT_EQ(ReadObjectFileData(cut, "/d/a.mrz", kKind, body), OwnFileRead::Failed);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Ошибка чтения данных реле <a.mrz>!\n"
                                                         "Файл короче, чем его содержимое."});
}

TEST(ObjectFileKind, RefusalBeforeOpeningJudgesTheWholeFile) {
    TempDir dir;
    const TDataFileHeader single = TDataFileHeader::Make("MRL", "V1.27", "Data of relay");
    // Oldest and newest version are the same here, which changes the wording of the refusal from a
    // range to a single version.
    const TObjectFileKind onlyOne{&single, {1, 27}, "Ошибка чтения данных реле"};
    // The body: one count of 4-byte items, each of which must not be negative.
    const auto body = [](ByteReader& r, TFileVersion) {
        // The count is checked against the bytes left, at 4 per item, before the loop starts: 1000
        // items with 4 bytes left are refused at once.
        const int32_t n = r.Count(4);
        for (int32_t k = 0; k < n; ++k)
            if (const int32_t v = r.I32(); v < 0)
                throw ExplainedReadError("negative",
                                         "Неверное значение: " + std::to_string(v) + ".");
    };
    const auto file = [&](std::initializer_list<int32_t> fields) {
        ByteWriter w;
        w.Raw(single.Bytes.data(), single.Bytes.size());
        for (int32_t f : fields) w.I32(f);
        return w.Take();
    };
    // A count of 2 followed by two items, the one file here that is accepted.
    WriteFileAtomic(dir.File("own.mrl"), file({2, 7, 8}));
    // With no body even the count cannot be read, so the refusal mentions no number of records.
    WriteFileAtomic(dir.File("header.mrl"), file({}));
    WriteFileAtomic(dir.File("cut.mrl"), file({2, 7}));
    WriteFileAtomic(dir.File("count.mrl"), file({1000, 7}));
    WriteFileAtomic(dir.File("value.mrl"), file({2, 7, -8}));
    // WithVersion starts from kOwn, so this file carries MRZ and is foreign to the MRL kind
    // whatever its version.
    WriteFileAtomic(dir.File("old.mrl"), FileOf(WithVersion("V1.26"), 1));
    TDataFileHeader older = single;
    // The version text starts at byte 4, so byte 8 is its last digit and V1.27 becomes V1.26.
    older.Bytes[8] = '6';
    WriteFileAtomic(dir.File("older.mrl"), FileOf(older, 1));
    // A folder exists but holds no header, so it is refused as foreign, unlike none.mrl, which is
    // not found.
    std::filesystem::create_directory(dir.File("folder.mrl"));

    const std::string head = "Ошибка чтения данных реле <";
    const std::string shorter = "Файл короче, чем его содержимое";
    const struct {
        const char* name;
        // Empty when the file would be accepted.
        std::string refusal;
    } cases[] = {
        {"own.mrl", ""},
        {"header.mrl", head + "header.mrl>!\n" + shorter + "."},
        {"cut.mrl", head + "cut.mrl>!\n" + shorter + ": в нём нет места для 2 записей."},
        {"count.mrl", head + "count.mrl>!\n" + shorter + ": в нём нет места для 1000 записей."},
        {"value.mrl", head + "value.mrl>!\nНеверное значение: -8."},
        {"old.mrl", head + "old.mrl>!\nФайл не является файлом данных этого модуля."},
        {"older.mrl", head + "older.mrl>!\nВерсия файла V1.26 не читается: эта программа читает "
                             "только версию V1.27."},
        {"folder.mrl", head + "folder.mrl>!\nФайл не является файлом данных этого модуля."},
        {"none.mrl", head + "none.mrl>!\nФайл не найден."},
    };
    ScriptedMessages messages;
    for (const auto& c : cases)
        EXPECT_EQ(ObjectFileRefusal(dir.File(c.name), onlyOne, body), c.refusal) << c.name;
    EXPECT_EQ(messages.Count(), 0u);  // judged without a word
}
