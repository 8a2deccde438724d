// The binary-input event log (.flb): the card's entries unpacked, the merge of one download
// into the log of earlier ones (duplicates, order, bounce), and a damaged log.

#include <gtest/gtest.h>

#include <fstream>

#include "graphlib/files/RecordFiles.h"
#include "oscillograph/readers/FlashEventLog.h"
#include "platform/CodePage.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "tests/support/FileText.h"
#include "tests/support/TempDir.h"

namespace {

/// A card entry of input `input` (0..511), state, at 2021-03-15 10:45:<s>.<ms>.
std::array<uint16_t, 4> Entry(int input, int state, int second, int ms) {
    // Dates and times are packed as two decimal digits per byte: 45 gives 4 << 4 | 5 = 0x45. The
    // milliseconds in word 3 stay binary.
    const auto bcd = [](int v) { return static_cast<uint16_t>((v / 10) << 4 | (v % 10)); };
    std::array<uint16_t, 4> w{};
    // The input number is split: its upper three bits go above the month, its lower six into word
    // 3. Input 66 with state 1 gives 0x1500 | 0x03 | 1 << 5 | 0x8000 = 0x9523, and at 500 ms word
    // 3 is 2 << 10 | 500 = 0x09F4. The month reaches 0x12 at most, so bits 5 to 7 are free for it.
    w[0] = static_cast<uint16_t>(bcd(15) << 8 | bcd(3) | ((input / 64) << 5) | (state << 15));
    w[1] = static_cast<uint16_t>(bcd(21) << 8 | bcd(10));
    w[2] = static_cast<uint16_t>(bcd(45) << 8 | bcd(second));
    w[3] = static_cast<uint16_t>(((input % 64) << 10) | ms);
    return w;
}

std::vector<uint16_t> Card(const std::vector<std::array<uint16_t, 4>>& entries) {
    std::vector<uint16_t> words;
    for (const auto& e : entries) words.insert(words.end(), e.begin(), e.end());
    return words;
}

}  // namespace

TEST(FlashEventLog, CardEntriesAndTheirTexts) {
    // Written out by hand, so that a mistake in Entry cannot hide the same mistake in the decoder.
    const uint16_t w[4] = {0x9523, 0x2110, 0x4530, 0x09F4};
    int32_t input = 0, state = 0;
    TRecorderStamp stamp{};
    ASSERT_TRUE(DecodeEventEntry(w, input, state, stamp));
    EXPECT_EQ(input, 66);
    EXPECT_EQ(state, 1);
    EXPECT_EQ(FlashStampText(stamp), "15.03.21 10:45:30:500");
    // A zero first word makes the entry empty, whatever the other three hold. The refused call
    // must also leave stamp alone: the checks below still expect 10:45:30:500 from it.
    const uint16_t empty[4] = {0, 1, 2, 3};
    EXPECT_FALSE(DecodeEventEntry(empty, input, state, stamp));

    TDateTime date = 0, time = 0;
    DecodeFlashStamp(stamp, date, time);
    EXPECT_EQ(FormatEventDate(date), "15.03.21");
    EXPECT_EQ(FormatEventTime(time), "10:45:30:500");
    EXPECT_EQ(ParseEventDate("15.03.21"), date);
    EXPECT_EQ(ParseEventTime("10:45:30:500"), time);
    EXPECT_EQ(FormatEventDate(0), "00.00.00");
    for (const char* bad : {"32.01.21", "1.13.21", "01.01", "01.01.100", "a.b.c", ""})
        EXPECT_EQ(ParseEventDate(bad), 0) << bad;
    // Hour 24 and minute 60 are out of range, the third text lacks its milliseconds, and the
    // fourth has 1000 where 999 is the last.
    for (const char* bad : {"24:00:00:000", "10:60:00:000", "10:00:00", "10:00:00:1000"})
        EXPECT_EQ(ParseEventTime(bad), 0) << bad;
}

TEST(FlashEventLog, MergeOfTwoDownloads) {
    TempDir program, records;
    ScriptedMessages messages;
    // Line n of the names file names input n, so Пуск on the third line belongs to input 3. The
    // unnamed stream closes at the end of the statement, so the file is complete before Merge
    // reads it.
    std::ofstream(program.File("4.fnb"), std::ios::binary) << "one\r\n\r\nПуск\r\n";
    const std::vector<uint16_t> card = Card({
        Entry(3, 1, 30, 100),
        Entry(70, 1, 31, 0),
        Entry(3, 0, 30, 50),
        Entry(2, 1, 10, 0),  // an empty name line: DC2
        Entry(5, 1, 40, 0),
        Entry(5, 0, 40, 3),  // 3 ms apart: both go
        Entry(6, 1, 40, 0),
        Entry(6, 0, 40, 5),                // 5 ms apart: both stay
        {0, 0x2110, 0x4530, 0x0001},       // empty
        {0x3203, 0x2110, 0x4530, 0x0C00},  // day 32: no date
    });
    TFlashEventLog log;
    // The last argument counts entries, not words: 40 / 4 = 10.
    log.Merge(program.Path(), records.Path(), "4", card.data(), card.size() / 4);
    EXPECT_TRUE(messages.Texts().empty());
    // Groups stand by input number and events by time, so 30:050 precedes 30:100, which the card
    // gave first. Input 5 lost both events and gets no group. The entry of day 32 carries 0x0C00
    // >> 10 = 3, yet the group of input 3 counts 2, since an entry without a valid date is
    // dropped.
    const std::string expected =
        "2 DC2\r\n1\r\n15.03.21 10:45:10:000 1\r\n"
        "3 Пуск\r\n2\r\n15.03.21 10:45:30:050 0\r\n15.03.21 10:45:30:100 1\r\n"
        "6 DC6\r\n2\r\n15.03.21 10:45:40:000 1\r\n15.03.21 10:45:40:005 0\r\n"
        "70 DC70\r\n1\r\n15.03.21 10:45:31:000 1\r\n";
    EXPECT_EQ(FromCp1251(FileText(records.File("4.flb"))), expected);

    // The same card again adds nothing; a new event joins its input in order.
    TFlashEventLog again;
    std::vector<uint16_t> more = card;
    const auto extra = Entry(3, 1, 20, 0);
    more.insert(more.end(), extra.begin(), extra.end());
    // This object starts without events, so the earlier ones can only come from 4.flb. The new
    // event is last on the card but, at 10:45:20, first in its group.
    again.Merge(program.Path(), records.Path(), "4", more.data(), more.size() / 4);
    std::string withExtra = expected;
    const std::string group3 = "3 Пуск\r\n2\r\n";
    withExtra.replace(withExtra.find(group3), group3.size(),
                      "3 Пуск\r\n3\r\n15.03.21 10:45:20:000 1\r\n");
    EXPECT_EQ(FromCp1251(FileText(records.File("4.flb"))), withExtra);
    EXPECT_TRUE(messages.Texts().empty());
}

TEST(FlashEventLog, NamesOfInputs) {
    TInputNames names;
    names.Parse("a\r\n \r\n");
    EXPECT_EQ(names.NameOf(1), "a");
    EXPECT_EQ(names.NameOf(2), " ");            // the download takes a blank name as it is
    EXPECT_EQ(names.NameOfNotBlank(2), "DC2");  // reading the log does not
    // The list ends at input 2. A number past its end, or 0, which has no line, falls back to DC
    // and the number.
    EXPECT_EQ(names.NameOf(3), "DC3");
    EXPECT_EQ(names.NameOf(0), "DC0");
    EXPECT_EQ(names.NameOf(63), "DC63");
}

TEST(FlashEventLog, InputsWithoutEventsAreNotWritten) {
    TFlashEventLog log;
    const std::vector<uint16_t> card = Card({Entry(9, 1, 1, 0), Entry(9, 0, 1, 1)});
    // The two events are 1 ms apart, under the limit of 5, so FilterBounce removes both. The input
    // itself stays in Inputs with no events, and FormatEventLog has to skip it.
    log.AddCardEvents(card.data(), 2);
    log.SortEvents();
    log.FilterBounce(5);
    ASSERT_EQ(log.Inputs.size(), 1u);
    EXPECT_EQ(log.FormatEventLog(), "");
    // An empty list leaves the file as it is.
    TempDir dir;
    TFlashEventLog none;
    none.WriteEventLog(dir.File("x.flb"));
    EXPECT_FALSE(FileExists(dir.File("x.flb")));
}

TEST(FlashEventLog, DamagedLogIsKeptAsACopyAndWrittenAnew) {
    // The program directory stays empty: without a names file input 1 is called DC1, and that adds
    // no message to the one about the log.
    TempDir program, records;
    ScriptedMessages messages;
    const std::string damaged = "3 Пуск\r\nabc\r\n15.03.21 10:45:30:050 0\r\n";
    std::ofstream(records.File("4.flb"), std::ios::binary) << damaged;
    const std::vector<uint16_t> card = Card({Entry(1, 1, 1, 0)});
    TFlashEventLog log;
    log.Merge(program.Path(), records.Path(), "4", card.data(), 1);
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"Не правильный формат файла. Файл будет создан заново!"});
    EXPECT_EQ(FileText(records.File("4.flb")), "1 DC1\r\n1\r\n15.03.21 10:45:01:000 1\r\n");
    EXPECT_EQ(FileText(records.File("4.flb.bak")), damaged);

    // In turn: a state that is no number, a count of 2 with one event line, a group line that does
    // not start with its number, and an event line without its parts. A refused log must leave no
    // half-read group behind.
    for (const char* text :
         {"3 x\r\n1\r\n15.03.21 10:45:30:050 z\r\n", "3 x\r\n2\r\n15.03.21 10:45:30:050 1\r\n",
          "x 3\r\n0\r\n", "3 x\r\n1\r\nonly\r\n"}) {
        TFlashEventLog other;
        EXPECT_FALSE(other.ParseEventLog(text)) << text;
        EXPECT_TRUE(other.Inputs.empty());
    }
    // Dates and times that are not valid read as 0; the rest of the log stays.
    TFlashEventLog odd;
    ASSERT_TRUE(odd.ParseEventLog("3 x\r\n1\r\n99.99.99 25:00:00:000 1\r\n\r\n"));
    ASSERT_EQ(odd.Inputs.size(), 1u);
    EXPECT_EQ(odd.Inputs[0].Events[0].Date, 0);
    EXPECT_EQ(odd.Inputs[0].Name, "DC3");  // the names come from the names file
}
