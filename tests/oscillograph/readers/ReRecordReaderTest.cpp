// The RE record (.FG description, .REC data): labels of the group types, 1-based words in
// frames, each group on its own times, and descriptions or data files that do not fit.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <limits>

#include "oscillograph/readers/ReRecordReader.h"
#include "tests/support/TempDir.h"

namespace {

TReadOptions HeaderOnly() {
    TReadOptions o;
    o.HeaderOnly = true;
    return o;
}

/// A description of three groups: type 1 (two channels), type 5 (label kept), type 12, with a
/// frame of 6 words: word 1 time of groups 1-2, words 2-4 values, word 5 time of group 3, word
/// 6 its value.
const char* const kDescription =
    "RE record 1\r\n"
    "N6\r\n"
    "G 1\r\n"
    "1 0 2 1 3\r\n"
    "0 2 1\r\n"
    "0 3 2\r\n"
    "G 2\r\n"
    "5 0 1 1 3\r\n"
    "0 4 7\r\n"
    "H 3\r\n"
    "12 0 1\r\n"  // a description may run over line ends
    "5 2\r\n"
    "0 6 1\r\n"
    "E\r\n";

/// Three frames: times 0.0, 0.5, 1.0 (group 3: 10, 11), values frame * 10 + word.
std::string Data(size_t frames = 3) {
    std::string b;
    for (size_t k = 0; k < frames; ++k)
        for (size_t w = 1; w <= 6; ++w) {
            const float v = w == 1   ? 0.5f * static_cast<float>(k)
                            : w == 5 ? 10.0f + static_cast<float>(k)
                                     : static_cast<float>(k * 10 + w);
            char bytes[4];
            std::memcpy(bytes, &v, 4);
            b.append(bytes, 4);
        }
    return b;
}

}  // namespace

TEST(ReRecord, GroupsGiveLabelledChannelsOnTheirOwnTimes) {
    const TReadResult r = ReadReRecordBytes(kDescription, Data(), {});
    ASSERT_TRUE(r.Ok()) << r.Error;
    EXPECT_TRUE(r.Warnings.empty());
    const TRecord& rec = r.Record;
    std::vector<std::string> names;
    for (const TRecordChannel& c : rec.Channels) names.push_back(c.Name);
    EXPECT_EQ(names, (std::vector<std::string>{"U1", "U2", "U7", "F1"}));
    EXPECT_EQ(rec.AnalogCount, 4);
    EXPECT_EQ(rec.SampleCount, 3);  // the longest group
    EXPECT_EQ(rec.TimesOf(0), (MasReal{0, 0.5, 1.0}));
    EXPECT_EQ(rec.Columns[0].Values(), (MasReal{2, 12, 22}));  // word 2 + k * 6
    EXPECT_EQ(rec.Columns[2].Values(), (MasReal{4, 14, 24}));
    EXPECT_EQ(rec.TimesOf(3), (MasReal{10, 11}));
    EXPECT_EQ(rec.Columns[3].Values(), (MasReal{6, 16}));

    // Values that are no numbers are 0, told by channel.
    std::string spoilt = Data();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const size_t word : {2, 2 + 6, 4}) std::memcpy(&spoilt[4 * (word - 1)], &nan, 4);
    const TReadResult bad = ReadReRecordBytes(kDescription, spoilt, {});
    ASSERT_TRUE(bad.Ok()) << bad.Error;
    EXPECT_EQ(bad.Record.Columns[0].Values(), (MasReal{0, 0, 22}));
    EXPECT_EQ(bad.Warnings,
              std::vector<std::string>{"значения, которые не числа (приняты 0): U1 — 2, U7 — 1"});

    const TReadResult labels = ReadReRecordBytes(
        "x\nN1\nG 0\n0 0 1 1 1\n0 1 3\nG 0\n11 0 1 1 1\n0 1 4\nG 0\n99 0 1 1 1\n0 1 5\nE\n",
        std::nullopt, HeaderOnly());
    ASSERT_TRUE(labels.Ok()) << labels.Error;
    EXPECT_EQ(labels.Record.Channels[0].Name, "I3");
    EXPECT_EQ(labels.Record.Channels[1].Name, "Uф4");
    EXPECT_EQ(labels.Record.Channels[2].Name, "Uф5");
}

TEST(ReRecord, ShortDataFileAndDescriptionsThatDoNotFit) {
    // Two whole frames and a part: each channel keeps the samples the file holds.
    const TReadResult cut = ReadReRecordBytes(kDescription, Data(3).substr(0, 4 * 15), {});
    ASSERT_TRUE(cut.Ok()) << cut.Error;
    EXPECT_EQ(cut.Record.Columns[0].Size(), 3u);  // word 2 + 12 = 14 <= 15
    EXPECT_EQ(cut.Record.Columns[2].Size(), 2u);  // word 4 + 12 = 16 > 15
    EXPECT_EQ(cut.Record.TimesOf(2).size(), 2u);
    ASSERT_EQ(cut.Warnings.size(), 1u);
    EXPECT_NE(cut.Warnings[0].find("U7 (2 из 3)"), std::string::npos) << cut.Warnings[0];
    // An empty data file (also one of no bytes at all to point into): no sample, told; a header
    // read refuses it, and one of a data file that holds a sample of one channel takes it.
    for (const std::string_view none : {std::string_view(), std::string_view("", 0)}) {
        const TReadResult empty = ReadReRecordBytes(kDescription, none, {});
        ASSERT_TRUE(empty.Ok()) << empty.Error;
        for (const TSampleColumn& c : empty.Record.Columns) EXPECT_TRUE(c.Empty());
        EXPECT_EQ(empty.Warnings.size(), 1u);
        EXPECT_FALSE(ReadReRecordBytes(kDescription, none, HeaderOnly()).Ok());
    }
    EXPECT_FALSE(ReadReRecordBytes(kDescription, Data(1).substr(0, 4), HeaderOnly()).Ok());
    EXPECT_TRUE(ReadReRecordBytes(kDescription, Data(1).substr(0, 8), HeaderOnly()).Ok());

    const std::vector<std::pair<std::string, std::string>> bad = {
        {"x\nM6\nE\n", "длины кадра"},
        {"x\nN0\nE\n", "длины кадра"},
        {"x\nN-1\nE\n", "длины кадра"},
        {"x\nN6\nG 1\n1 0 2 1\n", "неполно"},
        {"x\nN6\nG 1\n1 0 2 1 3\n0 2 1\n", "неполно"},
        {"x\nN6\nG 1\n1 0 -2 1 3\nE\n", "число каналов"},
        {"x\nN6\nG 1\n1 0 1 0 3\n0 2 1\nE\n", "слово времени"},
        {"x\nN6\nG 1\n1 0 1 1 3\n0 0 1\nE\n", "слово значения"},
        {"x\nN6\nG 1\n1 0 99999999999 1 3\nE\n", "неполно"},
        {"x\nN6\nE\n", "нет ни одного канала"},
        {"", "длины кадра"},
    };
    for (const auto& [text, message] : bad) {
        const TReadResult r = ReadReRecordBytes(text, Data(), {});
        EXPECT_FALSE(r.Ok()) << text;
        EXPECT_NE(r.Error.find(message), std::string::npos) << text << ": " << r.Error;
    }
    // A description without its end line is read to its end, with a warning.
    const TReadResult open = ReadReRecordBytes("x\nN6\nG 1\n1 0 1 1 3\n0 2 1\n", Data(), {});
    ASSERT_TRUE(open.Ok()) << open.Error;
    EXPECT_EQ(open.Warnings.size(), 1u);
}

TEST(ReRecord, FilesBesideEachOther) {
    TempDir dir;
    std::ofstream(dir.File("r.fg"), std::ios::binary) << kDescription;
    // Without a data file, or with one that holds no sample, the record is refused already
    // when its header is read, with the message the read of the samples gives.
    for (const TReadOptions& o : {HeaderOnly(), TReadOptions{}})
        EXPECT_EQ(TReRecordReader().Read(dir.File("r.fg"), o).Error,
                  "Файл данных <r.REC> не найден!");
    std::ofstream(dir.File("r.Rec"), std::ios::binary) << "";
    EXPECT_EQ(TReRecordReader().Read(dir.File("r.fg"), HeaderOnly()).Error,
              "В записи <r.fg> нет ни одного отсчёта: показывать нечего.");
    std::ofstream(dir.File("r.Rec"), std::ios::binary) << Data();
    EXPECT_TRUE(TReRecordReader().Read(dir.File("r.fg"), HeaderOnly()).Ok());
    const TReadResult r = TReRecordReader().Read(dir.File("r.fg"), {});
    ASSERT_TRUE(r.Ok()) << r.Error;
    EXPECT_EQ(r.Record.Columns[1].Values(), (MasReal{3, 13, 23}));
    EXPECT_EQ(TReRecordReader().Read(dir.File("none.fg"), {}).Error,
              "Файла с таким именем не существует!");
}
