// The record files of a folder: the time in a recorder's file name, masks, the filter list of
// the record formats and the list sorted newest first.

#include "graphlib/files/RecordFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cmath>
#include <ctime>
#include <filesystem>

#include "graphlib/files/SignalSelection.h"
#include "platform/FileIO.h"
#include "tests/support/ScopedTimeZone.h"
#include "tests/support/TempDir.h"

namespace {

TDateTime Moment(int y, int mo, int d, int h, int mi, int s, int ms) {
    TDateTime t = 0;
    EXPECT_TRUE(TryEncodeDateTime(y, mo, d, h, mi, s, ms, t));
    return t;
}

/// A file with a modification time given as local time.
void Touch(const std::string& path, int y, int mo, int d, int h, int mi, int s, int ms = 0) {
    WriteFileAtomic(path, std::string("x"));
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    tm.tm_isdst = -1;
    const time_t t = mktime(&tm);
    const long ns = ms * 1000000L;
    const struct timespec times[2] = {{t, ns}, {t, ns}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

}  // namespace

TEST(TryEncodeDateTime, DayZeroIsTheLastDayOf1899AndTimesAreFractions) {
    EXPECT_EQ(Moment(1899, 12, 30, 0, 0, 0, 0), 0.0);
    EXPECT_EQ(Moment(1900, 1, 1, 0, 0, 0, 0), 2.0);
    EXPECT_EQ(Moment(2012, 3, 5, 0, 0, 0, 0), 40973.0);
    EXPECT_DOUBLE_EQ(Moment(2012, 3, 5, 18, 0, 0, 0), 40973.75);
    TDateTime t = 0;
    EXPECT_TRUE(TryEncodeDateTime(2012, 2, 29, 0, 0, 0, 0, t));   // leap year
    EXPECT_FALSE(TryEncodeDateTime(2011, 2, 29, 0, 0, 0, 0, t));  // not one
    EXPECT_FALSE(TryEncodeDateTime(1900, 2, 29, 0, 0, 0, 0, t));  // centuries are not
    EXPECT_TRUE(TryEncodeDateTime(2000, 2, 29, 0, 0, 0, 0, t));   // unless by 400
}

TEST(ParseRecordFileNameTime, ReadsTheRecorderStampAndRejectsEverythingElse) {
    TDateTime t = 0;
    ASSERT_TRUE(ParseRecordFileNameTime("st1_2012-03-05_14-07-09_250.cfg", t));
    const double ms = ((14 * 60 + 7) * 60 + 9) * 1000.0 + 250;
    EXPECT_DOUBLE_EQ(t, 40973.0 + ms / 86400000.0);

    struct Case {
        const char* name;
        bool parsed;
    };
    const Case cases[] = {
        {"/rec_1/a_2/st1_2012-03-05_14-07-09_250.cfg", true},  // folders do not count
        {"C:\\rec_1\\st1_2012-03-05_14-07-09_250.cfg", true},
        {"st1_2012-03-05_14-07-09_250_more.cfg", true},  // later fields are ignored
        {"st1_2012-03-05_14-07-09_250", false},          // no dot: no stamp
        {"st1_2012-03-05_14-07-09_250.x.cfg", false},    // "250.x" is no number
        {"st1_2012-03-05_14-07-09.cfg", false},          // no milliseconds field
        {"st1__14-07-09_250.cfg", false},                // empty date field
        {"st1_2012-13-05_14-07-09_250.cfg", false},      // month 13
        {"st1_2011-02-29_14-07-09_250.cfg", false},      // no such day
        {"st1_2012-03-05_24-00-00_0.cfg", false},        // hour 24
        {"st1_2012-03-05_14-07-09_1000.cfg", false},     // ms 1000
        {"st1_2012-03-05_14-07-09_-1.cfg", false},       // negative ms
        {"st1_2012-03-05_14-07-09_ 25 .cfg", true},      // blanks around a field
        {"fault.cfg", false},
        {".cfg", false},
        {"", false},
        {"_____.cfg", false},
        {"st1_99999-03-05_14-07-09_250.cfg", false},          // year past 9999
        {"st1_2012-03-05_14-07-99999999999_250.cfg", false},  // does not fit an integer
    };
    for (const Case& c : cases) EXPECT_EQ(ParseRecordFileNameTime(c.name, t), c.parsed) << c.name;
}

TEST(GetRecordFileTime, TakesTheNameBeforeTheModificationTime) {
    ScopedTimeZone zone("EET-2");
    TempDir dir;
    Touch(dir.File("fault.cfg"), 2015, 6, 1, 10, 20, 30);
    EXPECT_DOUBLE_EQ(GetRecordFileTime(dir.File("fault.cfg")), Moment(2015, 6, 1, 10, 20, 30, 0));
    Touch(dir.File("a_2011-12-31_23-59-59_0.cfg"), 2015, 6, 1, 10, 20, 30);
    EXPECT_DOUBLE_EQ(GetRecordFileTime(dir.File("a_2011-12-31_23-59-59_0.cfg")),
                     Moment(2011, 12, 31, 23, 59, 59, 0));
    EXPECT_EQ(GetRecordFileTime(dir.File("missing.cfg")), 0.0);
}

TEST(MatchesFileMask, WildcardsIgnoreCase) {
    struct Case {
        const char* name;
        const char* mask;
        bool match;
    };
    const Case cases[] = {
        {"a.cfg", "*.CFG", true},
        {"A.CFG", "*.cfg", true},
        {"a.cfg.bak", "*.CFG", false},
        {"a.dat", "*.CFG", false},
        {"cfg", "*.CFG", false},
        {".cfg", "*.CFG", true},
        {"x.fa2", "*.FA?", true},
        {"x.fa", "*.FA?", false},
        {"abc", "a*c", true},
        {"abcbc", "a*bc", true},
        {"abcbd", "a*bc", false},
        {"anything", "*", true},
        {"", "*", true},
        {"", "?", false},
        {"ЗАПИСЬ.tgr", "запись.TGR", true},
        {"ё.tgr", "Ё.TGR", true},
        {"я.tgr", "?.tgr", true},
        {"a", "", false},
        {"*x", "*", true},
        {"*x", "*y", false},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*a*a*c", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchesFileMask(c.name, c.mask), c.match) << c.name << " " << c.mask;
}

TEST(RecordOpenFilter, SixEntriesWithTheFormatsInOrderAndAllFormatsLast) {
    const std::vector<TFileFilter> entries = ParseFilterList(RecordOpenFilter());
    ASSERT_EQ(entries.size(), 6u);
    EXPECT_EQ(entries[0].Label, "Текстовый формат (*.TGR)");
    EXPECT_EQ(entries[0].Masks, "*.TGR");
    EXPECT_EQ(entries[1].Label, "Формат COMTRADE (*.CFG, *.DAT)");
    EXPECT_EQ(entries[1].Masks, "*.CFG");
    EXPECT_EQ(entries[2].Masks, "*.FLS;*.FA2;*.A32");
    EXPECT_EQ(entries[3].Label, "Формат RE (*.FG)");
    EXPECT_EQ(entries[4].Label, "Формат РПН (*.EPK)");
    EXPECT_EQ(entries[5].Label, "Все форматы (*.TGR;*.CFG;*.FLS;*.FA2;*.A32;*.FG;*.EPK)");
    EXPECT_EQ(entries[5].Masks, "*.TGR;*.CFG;*.FLS;*.FA2;*.A32;*.FG;*.EPK");
    EXPECT_EQ(SplitMaskList(" *.A ;;*.B;"), (std::vector<std::string>{"*.A", "*.B"}));
    ASSERT_EQ(ParseFilterList("only label").size(), 1u);
    EXPECT_EQ(ParseFilterList("only label")[0].Masks, "");
}

TEST(RecordFormatOfExtension, EachFormatByItsExtensionsInAnyCase) {
    const std::pair<const char*, int32_t> cases[] = {
        {"a.TGR", 0}, {"a.tgr", 0},     {"a.CFG", 1},      {"a.Fls", 2},  {"a.FA2", 2},
        {"a.a32", 2}, {"a.FG", 3},      {"a.EPK", 4},      {"a.DAT", -1}, {"a.PRV", -1},
        {"a", -1},    {"a.FG.bak", -1}, {"dir.cfg/a", -1},
    };
    for (const auto& [name, format] : cases)
        EXPECT_EQ(RecordFormatOfExtension(name), format) << name;
    EXPECT_TRUE(IsOwnGraphFile("x.prv"));
    EXPECT_TRUE(IsOwnGraphFile("/a/x.PRV"));
    EXPECT_FALSE(IsOwnGraphFile("x.prv.cfg"));
}

TEST(ListRecordFiles, NewestFirstByNameStampOrModificationTime) {
    ScopedTimeZone zone("UTC");
    TempDir dir;
    // The stamps in the names win over the modification times, which say the opposite.
    Touch(dir.File("a_2011-12-31_23-59-59_0.cfg"), 2020, 1, 1, 0, 0, 0);
    Touch(dir.File("b_2012-01-01_00-00-00_0.cfg"), 2001, 1, 1, 0, 0, 0);
    Touch(dir.File("fault.CFG"), 2011, 6, 1, 0, 0, 0);
    Touch(dir.File("other.dat"), 2030, 1, 1, 0, 0, 0);  // not a mask of the entry
    Touch(dir.File(".hidden.cfg"), 2010, 1, 1, 0, 0, 0);
    std::filesystem::create_directory(dir.File("folder.cfg"));  // folders are not listed

    EXPECT_EQ(
        ListRecordFiles(dir.Path(), "*.CFG"),
        (std::vector<std::string>{"b_2012-01-01_00-00-00_0.cfg", "a_2011-12-31_23-59-59_0.cfg",
                                  "fault.CFG", ".hidden.cfg"}));
    EXPECT_TRUE(ListRecordFiles(dir.File("missing"), "*.CFG").empty());
    EXPECT_TRUE(ListRecordFiles("", "*.CFG").empty());  // never the process's folder
}

TEST(ListRecordFiles, EqualTimesKeepTheMaskOrderThenTheNameOrder) {
    ScopedTimeZone zone("UTC");
    TempDir dir;
    // Names in alphabetical order whatever the case of their letters, as the list shows them
    // in small letters.
    for (const char* name : {"z.FA2", "b.FLS", "C.FLS", "a.FLS", "m.A32"})
        Touch(dir.File(name), 2012, 1, 1, 0, 0, 0);
    Touch(dir.File("new.A32"), 2013, 1, 1, 0, 0, 0);
    EXPECT_EQ(ListRecordFiles(dir.Path(), "*.FLS;*.FA2;*.A32"),
              (std::vector<std::string>{"new.A32", "a.FLS", "b.FLS", "C.FLS", "z.FA2", "m.A32"}));
}

TEST(ListRecordFiles, FilesOfOneCopyReadAsAFileDialogListsThem) {
    // A folder copied in one go: its files' times differ by parts of a second only, in the order
    // the copy took them, and stand for the same time. They are listed by name as a file dialog
    // lists them: without regard to case, numbers by their value; a newer file still leads.
    ScopedTimeZone zone("UTC");
    TempDir dir;
    int ms = 0;
    for (const char* name : {"rec10.cfg", "b.cfg", "rec2.cfg", "Rec1.cfg", "rec02a.cfg",
                             "запись 3.cfg", "Запись 12.cfg"})
        Touch(dir.File(name), 2024, 5, 13, 14, 32, 7, ms += 100);
    Touch(dir.File("later.cfg"), 2024, 5, 13, 14, 32, 8);
    EXPECT_EQ(ListRecordFiles(dir.Path(), "*.CFG"),
              (std::vector<std::string>{"later.cfg", "b.cfg", "Rec1.cfg", "rec2.cfg", "rec02a.cfg",
                                        "rec10.cfg", "запись 3.cfg", "Запись 12.cfg"}));
}
