// The text record (.TGR): names from the second line, samples line by line, and the lines that
// are short, long, blank or not numbers.

#include <gtest/gtest.h>

#include <fstream>

#include "oscillograph/readers/TextRecordReader.h"
#include "tests/support/TempDir.h"

namespace {

TReadResult Read(const std::string& text, bool headerOnly = false) {
    TReadOptions o;
    o.HeaderOnly = headerOnly;
    return ReadTextRecordBytes(text, o);
}

std::vector<std::string> Names(const TReadResult& r) {
    std::vector<std::string> names;
    for (const TRecordChannel& c : r.Record.Channels) names.push_back(c.Name);
    return names;
}

}  // namespace

TEST(TextRecord, NamesOfTheSecondLine) {
    struct Row {
        std::string text;
        std::vector<std::string> names;
    };
    const std::vector<Row> rows = {
        {"TGR\r\nt Ua Ub Uc\r\n0\r\n", {"Ua", "Ub", "Uc"}},
        {"TGR\r\n  t   Ua  Ub    Uc  \r\n0", {"Ua", "Ub", "Uc"}},
        {"  tgr \r\nt Ua\tx Ub\n0\n", {"Ua\tx", "Ub"}},  // a tab belongs to the name
        {"TGR\nt \xD3\xE0\n0\n", {"Уа"}},                // code page 1251
        {"TGR\nt Уа\n0\n", {"Уа"}},                      // UTF-8 as it is
    };
    for (const Row& row : rows) {
        const TReadResult r = Read(row.text, true);
        ASSERT_TRUE(r.Ok()) << row.text << r.Error;
        EXPECT_EQ(Names(r), row.names) << row.text;
        EXPECT_EQ(r.Record.AnalogCount, static_cast<int32_t>(row.names.size()));
    }
    // Not a text record, no names, no sample line.
    for (const char* bad :
         {"", "TGX\nt a\n1 2\n", "TGR\nt\n1\n", "TGR\n", "\x01\xFF", "TGR\nt a\n \n"}) {
        const TReadResult r = Read(bad, true);
        EXPECT_FALSE(r.Ok()) << bad;
        EXPECT_FALSE(r.Error.empty());
    }
}

TEST(TextRecord, SamplesLineByLine) {
    const std::string text =
        "TGR\r\n"
        "t a b\r\n"
        "0.0 1 2\r\n"
        "0.001 -1.5e1 4 99 99\r\n"  // more numbers than channels: the rest is not read, told
        "\r\n"                      // a blank line is no sample: nothing moves
        "0.002\t3\r\n"              // fewer: b is 0
        "0.003 5 6";                // no line end at the end
    const TReadResult r = Read(text);
    ASSERT_TRUE(r.Ok()) << r.Error;
    const TRecord& rec = r.Record;
    EXPECT_EQ(rec.SampleCount, 4);
    EXPECT_EQ(rec.Times, (MasReal{0, 0.001, 0.002, 0.003}));
    EXPECT_EQ(rec.Columns[0].Values(), (MasReal{1, -15, 3, 5}));
    EXPECT_EQ(rec.Columns[1].Values(), (MasReal{2, 4, 0, 6}));
    EXPECT_EQ(r.Warnings,
              (std::vector<std::string>{
                  "строки, в которых значений меньше, чем сигналов: 1 (строка 6); недостающие "
                  "значения приняты 0",
                  "строки, в которых значений больше, чем сигналов: 1 (строка 4); лишние значения "
                  "не прочитаны"}));

    // One channel read: the others are not kept.
    TReadOptions one;
    one.Channels = {false, true};
    const TReadResult b = ReadTextRecordBytes(text, one);
    EXPECT_TRUE(b.Record.Columns[0].Empty());
    EXPECT_EQ(b.Record.Columns[1].Size(), 4u);
}

TEST(TextRecord, NumbersThatAreNotNumbersRefuseTheFileWithTheirLine) {
    const TReadResult letters = Read("TGR\nt a b\n0 1 2\n0.1 1 x2\n");
    EXPECT_FALSE(letters.Ok());
    EXPECT_NE(letters.Error.find("строка 4"), std::string::npos) << letters.Error;
    EXPECT_NE(letters.Error.find("b"), std::string::npos);
    EXPECT_TRUE(letters.Record.Columns.empty());
    const TReadResult time = Read("TGR\nt a\n1,5 1\n");
    EXPECT_FALSE(time.Ok());
    EXPECT_NE(time.Error.find("строка 3"), std::string::npos);
    EXPECT_FALSE(Read("TGR\nt a\n0 nan\n").Ok());

    TempDir dir;
    EXPECT_EQ(TTextRecordReader().Read(dir.File("none.tgr"), {}).Error,
              "Файла с таким именем не существует!");
    std::ofstream(dir.File("x.tgr"), std::ios::binary) << "TGR\nt a\n0 z\n";
    EXPECT_EQ(
        TTextRecordReader().Read(dir.File("x.tgr"), {}).Error.rfind("Ошибка в файле <x.tgr>", 0),
        0u);
}
