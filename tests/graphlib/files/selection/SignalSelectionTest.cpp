// The signal-selection dialog's state: the channel file applied and written back, the grid read
// only when every cell is valid, the record chosen by filter entry or extension.

#include "graphlib/files/SignalSelection.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "graphlib/files/RecordFiles.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "tests/graphlib/files/selection/FixtureHead.h"
#include "tests/support/TempDir.h"

namespace {

/// Registers fixture headers as the program-wide headers of all five formats for one test.
class FormatHeads {
public:
    // Each registry slot gets the address of one of this object's own headers. Tests can therefore
    // compare TSignalSelection::Head() with &heads[f] and read the counters of that very header.
    FormatHeads() {
        for (int f = 0; f < kRecordFormatCount; ++f) RecordFormatHead(f) = &heads[f];
    }
    // The slots hold plain pointers into heads, so they are emptied here, before the array itself
    // is destroyed. Without this, a later test would find pointers to dead headers.
    ~FormatHeads() {
        for (int f = 0; f < kRecordFormatCount; ++f) RecordFormatHead(f) = nullptr;
    }
    FixtureHead heads[kRecordFormatCount];
};

/// A header read from a fixture record of n channels "c1".."cn".
void ReadFixture(FixtureHead& head, const TempDir& dir, const std::string& name, int n) {
    std::string names;
    // One name per line: n = 3 gives "c1\nc2\nc3\n", which the fixture header is expected to read
    // as three channels.
    for (int i = 1; i <= n; ++i) names += "c" + std::to_string(i) + "\n";
    WriteFixtureRecord(dir.File(name), names);
    head.Clear();
    // ReadHead takes no path, so the folder and the name must be in place before it is called.
    // TempDir::Path() ends with a slash, as the folder comparisons in these tests require.
    head.Folder = dir.Path();
    head.FileName = name;
    head.ReadHead();
}

TConfigChanels Entries(int n, bool selected) {
    TConfigChanels c;
    // Every entry differs from the settings a fixture record starts with (window 1, scale 1, shift
    // 0), so an applied file is easy to tell from an ignored one. The last of eight entries is
    // {selected, 17, 2.5, 0.007}.
    for (int i = 0; i < n; ++i) c.push_back({selected, 10 + i, 2.5, 0.001 * i});
    return c;
}

// Gives what an unedited grid would hand to Finish: one row per channel, in channel order, with
// the values already in the header.
std::vector<TSignalValues> ValuesOf(const TFileHeadGraph& head) {
    std::vector<TSignalValues> v;
    for (const TData& ch : head.Channels) v.push_back({ch.Window, ch.Scale, ch.TimeShift});
    return v;
}

}  // namespace

TEST(ApplyConfigChanels, OnlyAChannelFileOfTheRecordsChannelCountApplies) {
    TempDir dir;
    FixtureHead head;
    ReadFixture(head, dir, "r.CFG", 8);
    const TFileHeadGraph& h = head;
    // Six entries for eight channels are refused as a whole. The first six channels would have
    // fitted, yet no mark is set and window 0 keeps its 1.
    EXPECT_FALSE(ApplyConfigChanels(head, Entries(6, true)));
    EXPECT_EQ(h.CountSelected(), 0);
    EXPECT_EQ(h.Channels[0].Window, 1);
    ASSERT_TRUE(ApplyConfigChanels(head, Entries(8, true)));
    EXPECT_EQ(h.CountSelected(), 8);
    EXPECT_EQ(h.Channels[7].Window, 17);
    EXPECT_EQ(h.Channels[7].Scale, 2.5);
    EXPECT_DOUBLE_EQ(h.Channels[7].TimeShift, 0.007);

    head.ChannelCount = 9;  // a table shorter than its count is never indexed past its end
    // Nine entries match the ChannelCount of 9, but Channels still holds 8 elements. A check
    // against ChannelCount alone would accept the file and write to Channels[8], so the size of
    // the table has to be compared as well.
    EXPECT_FALSE(ApplyConfigChanels(head, Entries(9, true)));
}

TEST(LoadAndApplyConfigChanels, ChannelFileWithACountItCannotHoldIsIgnored) {
    ScriptedMessages messages;
    TempDir dir;
    FixtureHead head;
    ReadFixture(head, dir, "r.CFG", 2);
    // The call is given the record's name, and the channel file lands beside it with the extension
    // CFC, which is why the next line reads r.CFC.
    ASSERT_TRUE(SaveConfigChanels(dir.File("r.CFG"), Entries(2, true)));
    Bytes bytes = *ReadWholeFile(dir.File("r.CFC"));
    // The first count is the largest signed 32-bit value, the second turns negative when read as
    // signed, and the third is just one more than the two entries stored. The last one catches a
    // check that only looks for absurd sizes.
    for (const uint32_t count : {0x7FFFFFFFu, 0x80000000u, 3u}) {
        // The count is stored low byte first in bytes 131 to 134, so 3 becomes 03 00 00 00.
        // Nothing else in the file changes between the passes.
        for (int k = 0; k < 4; ++k) bytes[131 + k] = static_cast<uint8_t>(count >> (8 * k));
        WriteFileAtomic(dir.File("r.CFC"), bytes);
        EXPECT_FALSE(LoadAndApplyConfigChanels(head)) << count;
        // The stored entries are all marked as selected, so a count of 0 shows that not even the
        // readable ones were applied.
        EXPECT_EQ(head.CountSelected(), 0);
    }
    std::filesystem::remove(dir.File("r.CFC"));
    std::filesystem::create_directory(dir.File("r.CFC"));  // exists but cannot be read
    EXPECT_FALSE(LoadAndApplyConfigChanels(head));
    // A channel file that cannot be used is no error for the user: all four attempts stay silent.
    EXPECT_EQ(messages.Count(), 0u);
}

TEST(SignalSelection, ChoosingWithAHeaderAppliesItsChannelFileButNotForAnOwnGraphFile) {
    TempDir dir;
    FixtureHead head;
    ReadFixture(head, dir, "r.CFG", 3);
    ASSERT_TRUE(SaveConfigChanels(dir.File("r.CFG"), Entries(3, true)));
    // The constructor applies the channel file itself when it is given a header, so the marks are
    // there before any other call.
    TSignalSelection s(&head, true);
    EXPECT_EQ(s.Caption(), "Выбор сигналов");
    EXPECT_EQ(head.CountSelected(), 3);

    FixtureHead own;
    // This record also has a channel file of the right count, saved just below. Only the extension
    // PRV differs from the case above, so the extension must be what keeps the file from being
    // applied.
    ReadFixture(own, dir, "g.PRV", 3);
    ASSERT_TRUE(SaveConfigChanels(dir.File("g.PRV"), Entries(3, true)));
    TSignalSelection p(&own, true);
    EXPECT_EQ(own.CountSelected(), 0);
    // Confirming a display of the own graph file writes no channel file either.
    std::filesystem::remove(dir.File("g.CFC"));
    // One channel is marked so that Finish has a selection to confirm. Otherwise a missing channel
    // file could merely mean that the choice was turned down.
    own.Channels[0].Selected = 1;
    EXPECT_EQ(p.Finish(mrOk, ValuesOf(own)), mrOk);
    EXPECT_FALSE(FileExists(dir.File("g.CFC")));

    // Without a header the caption is in the singular and the grid has no rows; a record has to
    // come through OpenRecord first.
    EXPECT_EQ(TSignalSelection(nullptr, true).Caption(), "Выбор сигнала");
    EXPECT_EQ(TSignalSelection(nullptr, true).RowCount(), 0);
}

TEST(SignalSelection, ChannelFileOfAnotherCountIsIgnoredAndRewrittenWithAllChannels) {
    ScriptedMessages messages;
    TempDir dir;
    FixtureHead head;
    ReadFixture(head, dir, "r.CFG", 8);
    ASSERT_TRUE(SaveConfigChanels(dir.File("r.CFG"), Entries(6, true)));
    TSignalSelection s(&head, true);
    EXPECT_EQ(head.CountSelected(), 0);  // the record's own settings stay
    s.ToggleSelected(2);
    std::vector<TSignalValues> values = ValuesOf(head);
    // Row 2 alone is edited, and it is also the only row marked, so any mix-up of rows shows in
    // the header or in the stored file.
    values[2] = {4, -1.5, 0.02};
    EXPECT_EQ(s.Finish(mrOk, values), mrOk);
    EXPECT_EQ(head.Channels[2].Window, 4);
    EXPECT_EQ(head.Channels[2].Scale, -1.5);

    TConfigChanels stored;
    // Read back from disk, the file now has eight entries instead of the six saved above. Entry 2
    // carries the new mark and the typed values, while entry 0 shows that unmarked channels are
    // written too, with their own settings.
    ASSERT_TRUE(LoadConfigChanels(dir.File("r.CFG"), stored));
    ASSERT_EQ(stored.size(), 8u);
    EXPECT_EQ(stored[2], (TConfigChanel{true, 4, -1.5, 0.02}));
    EXPECT_EQ(stored[0], (TConfigChanel{false, 1, 1.0, 0}));
    EXPECT_EQ(messages.Count(), 0u);
}

TEST(SignalSelection, EditingWithoutASelectionOrCancelledPutsMarksAndColoursBack) {
    TempDir dir;
    FixtureHead head;
    ReadFixture(head, dir, "r.CFG", 3);
    head.Channels[1].Selected = 1;
    const MasData before = head.Channels;
    // The mrOk pass clears all marks, so confirming is refused with a message and comes back as
    // mrCancel. The mrCancel pass marks everything and is simply undone. Channel 1 was marked
    // beforehand, so both passes leave something to restore.
    for (const int modal : {mrOk, mrCancel}) {
        // Created anew in each pass, so the texts checked at the end belong to that pass alone.
        ScriptedMessages messages;
        TSignalSelection s(&head, false);
        EXPECT_EQ(s.Caption(), "Редактирование сигналов");
        s.SelectAll(modal == mrCancel);
        s.SetColour(0, clGreen);
        s.SetColour(99, clGreen);  // no such row: nothing
        // The grid values are empty although there are three channels. Neither way out may read
        // them, since both end without taking any values.
        EXPECT_EQ(s.Finish(modal, {}), mrCancel);
        for (size_t i = 0; i < before.size(); ++i) {
            EXPECT_EQ(head.Channels[i].Selected, before[i].Selected);
            EXPECT_EQ(head.Channels[i].Colour, before[i].Colour);
        }
        EXPECT_EQ(messages.Texts(), modal == mrOk
                                        ? std::vector<std::string>{"Нет выбранных сигналов!"}
                                        : std::vector<std::string>{});
    }
    EXPECT_FALSE(FileExists(dir.File("r.CFC")));
}

TEST(SignalSelection, ChannelFileThatCannotBeWrittenIsReportedAndTheChoiceStands) {
    ScriptedMessages messages;
    TempDir dir;
    FixtureHead head;
    ReadFixture(head, dir, "r.CFG", 2);
    std::filesystem::create_directory(dir.File("r.CFC"));  // in the way of the channel file
    TSignalSelection s(&head, true);
    s.SelectAll(true);
    // The result stays mrOk although the file cannot be written: the selection lives in the
    // header, and only its stored copy is lost.
    EXPECT_EQ(s.Finish(mrOk, ValuesOf(head)), mrOk);
    EXPECT_EQ(
        messages.Texts(),
        std::vector<std::string>{
            "Ошибка записи файла конфигурации <r.CFC>!\nНа месте файла папка с тем же именем."});
}

TEST(ParseSignalCells, EveryCellIsCheckedBeforeAnyValueIsTaken) {
    struct Case {
        TSignalCells cells;
        int column;  // of the bad cell, -1 when valid
    };
    // Spaces around a number and exponents are accepted. The refused cells are a fraction or an
    // empty text for the integer window, 2147483648 as one above the largest int, a decimal comma,
    // infinity, 1e999 as too large for a double, and text that is no number.
    const Case cases[] = {
        {{"2", "1.000000", "0.000000"}, -1},  {{" -3 ", " 1e3 ", "-0.5"}, -1},
        {{"1.5", "1", "0"}, scWindow},        {{"", "1", "0"}, scWindow},
        {{"2147483648", "1", "0"}, scWindow}, {{"1", "1,5", "0"}, scScale},
        {{"1", "inf", "0"}, scScale},         {{"1", "1e999", "0"}, scScale},
        {{"1", "1", "abc"}, scTimeShift},     {{"1", "1", ""}, scTimeShift},
    };
    for (const Case& c : cases) {
        // The bad row comes after a good one: nothing of either is given back.
        TCellError error;
        const auto values = ParseSignalCells({{"7", "2", "0.1"}, c.cells}, &error);
        EXPECT_EQ(values.has_value(), c.column < 0) << c.cells.Window << c.cells.Scale;
        if (c.column >= 0) {
            // Rows count from 0, so the bad second row is reported as 1. Row and column together
            // let the dialog put the cursor on the faulty cell.
            EXPECT_EQ(error.Row, 1);
            EXPECT_EQ(error.Column, c.column);
        }
    }
    // The error argument may be left out. This is the second valid case again, now checked for its
    // values: " 1e3 " becomes 1000.
    const auto values = ParseSignalCells({{" -3 ", " 1e3 ", "-0.5"}});
    ASSERT_TRUE(values);
    EXPECT_EQ((*values)[0].Window, -3);
    EXPECT_EQ((*values)[0].Scale, 1000);
    EXPECT_EQ((*values)[0].TimeShift, -0.5);

    TData ch;
    ch.Window = 12;
    ch.Scale = 1.0 / 3;
    // Cells show six decimals, so 1/3 becomes 0.333333. The shift of -0.0000004 rounds to zero and
    // must lose its minus sign, or the cell would read "-0.000000".
    ch.TimeShift = -0.0000004;
    const TSignalCells cells = SignalCellsOf(ch);
    EXPECT_EQ(cells.Window, "12");
    EXPECT_EQ(cells.Scale, "0.333333");
    EXPECT_EQ(cells.TimeShift, "0.000000");
}

TEST(SignalSelection, RecordChosenByFilterEntryOrByExtension) {
    ScriptedMessages messages;
    TempDir dir;
    FormatHeads heads;
    WriteFixtureRecord(dir.File("X.FA2"), "ua\nub\nuc\n");
    TConfigGraph config;
    // Both settings start out opposite to what the first call should leave, so the checks below
    // cannot pass by chance.
    config.RecordFormat = 0;
    config.AllFormats = true;

    TSignalSelection s(nullptr, true);
    // Filter entries count from 1 and formats from 0, so entry 3 means format 2.
    ASSERT_TRUE(s.OpenRecord(dir.File("X.FA2"), 3, config));
    EXPECT_EQ(config.RecordFormat, 2);
    EXPECT_FALSE(config.AllFormats);
    EXPECT_EQ(s.Head(), &heads.heads[2]);
    EXPECT_EQ(s.Head()->Folder, dir.Path());
    EXPECT_EQ(s.Head()->FileName, "X.FA2");
    EXPECT_EQ(s.RowCount(), 3);
    EXPECT_EQ(RecordFolder, dir.Path());

    // The same file through "Все форматы": the format by its extension. The header that held
    // it is read again from empty, not counted onto.
    ASSERT_TRUE(s.OpenRecord(dir.File("X.FA2"), kAllFormatsFilterIndex, config));
    EXPECT_EQ(config.RecordFormat, 2);
    EXPECT_TRUE(config.AllFormats);
    EXPECT_EQ(s.RowCount(), 3);
    // The header was read twice, yet it holds three rows and not six, so it was emptied in
    // between.
    EXPECT_EQ(heads.heads[2].Reads, 2);

    // A text record through its entry, while the ZIRIZI header still holds the last record:
    // the header held so far is emptied.
    WriteFixtureRecord(dir.File("t.TGR"), "a\n");
    // Entry 1 leads to format 0, a different header. Emptying the previous one matters because the
    // headers are shared by the whole program and would otherwise keep the old record's channels.
    ASSERT_TRUE(s.OpenRecord(dir.File("t.TGR"), 1, config));
    EXPECT_EQ(heads.heads[2].ChannelCount, 0);
    EXPECT_EQ(s.Head(), &heads.heads[0]);
    EXPECT_EQ(config.RecordFormat, 0);
    EXPECT_EQ(messages.Count(), 0u);
}

TEST(SignalSelection, UnknownExtensionOrMissingFileReadsNothing) {
    ScriptedMessages messages;
    TempDir dir;
    FormatHeads heads;
    WriteFixtureRecord(dir.File("t.TGR"), "a\nb\n");
    WriteFixtureRecord(dir.File("x.DAT"), "a\n");
    TConfigGraph config;
    // Starts at 1 so that the 0 expected further down can only come from the first, successful
    // OpenRecord, not from the initial value.
    config.RecordFormat = 1;
    TSignalSelection s(nullptr, true);
    ASSERT_TRUE(s.OpenRecord(dir.File("t.TGR"), 1, config));
    // The file exists, but no format is found for its extension. The choice of all formats is
    // still remembered, while the format number stays as it was.
    EXPECT_FALSE(s.OpenRecord(dir.File("x.DAT"), kAllFormatsFilterIndex, config));
    EXPECT_EQ(config.RecordFormat, 0);  // kept
    EXPECT_TRUE(config.AllFormats);
    EXPECT_EQ(s.RowCount(), 0);  // the record held so far was emptied
    EXPECT_FALSE(s.OpenRecord(dir.File("none.TGR"), 1, config));
    // Both filter indexes lie outside the list, one past its end and one before its first entry.
    // They are refused although the file itself is a readable record.
    EXPECT_FALSE(s.OpenRecord(dir.File("t.TGR"), 7, config));
    EXPECT_FALSE(s.OpenRecord(dir.File("t.TGR"), 0, config));
    EXPECT_EQ(messages.Count(), 0u);  // nothing to tell

    // The destructor of FormatHeads clears the slots anyway, so this one need not be put back.
    RecordFormatHead(4) = nullptr;  // a format the program cannot read: told
    WriteFixtureRecord(dir.File("r.EPK"), "a\n");
    EXPECT_FALSE(s.OpenRecord(dir.File("r.EPK"), kAllFormatsFilterIndex, config));
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"Формат РПН (*.EPK): записи этого формата программа пока "
                                       "не открывает!"});
    // Reading a slot outside 0 to 4 gives null instead of reaching past the table, so callers can
    // test the result without checking the index first.
    EXPECT_EQ(RecordFormatHead(-1), nullptr);
    EXPECT_EQ(RecordFormatHead(5), nullptr);
}

TEST(SignalSelection, ChosenRecordTakesItsFittingChannelFile) {
    TempDir dir;
    FormatHeads heads;
    WriteFixtureRecord(dir.File("r.CFG"), "a\nb\n");
    ASSERT_TRUE(SaveConfigChanels(dir.File("r.CFG"), Entries(2, true)));
    TConfigGraph config;
    TSignalSelection s(nullptr, true);
    ASSERT_TRUE(s.OpenRecord(dir.File("r.CFG"), 2, config));
    // OpenRecord applies the channel file just as the constructor does for a header passed in:
    // both marks are set, and window 11 is 10 + 1 from Entries.
    EXPECT_EQ(s.Head()->CountSelected(), 2);
    EXPECT_EQ(s.Head()->Channels[1].Window, 11);
    EXPECT_EQ(s.Caption(), "Выбор сигнала");  // the caption is set when the dialog opens
}

TEST(SignalSelection, ReaderThatThrowsIsReportedAndKeepsWhatItRead) {
    // The base class reads the record before the throw, so the header already holds its one
    // channel when the error arrives. This imitates a record that breaks off after a readable
    // part.
    class ThrowingHead : public FixtureHead {
    public:
        void ReadHead() override {
            FixtureHead::ReadHead();
            throw std::runtime_error("broken record");
        }
    };
    ScriptedMessages messages;
    TempDir dir;
    ThrowingHead head;
    RecordFormatHead(0) = &head;
    WriteFixtureRecord(dir.File("t.TGR"), "a\n");
    TConfigGraph config;
    TSignalSelection s(nullptr, true);
    // The result is true despite the exception: the message tells the user, and the channels read
    // so far remain usable.
    EXPECT_TRUE(s.OpenRecord(dir.File("t.TGR"), 1, config));
    EXPECT_EQ(s.RowCount(), 1);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"broken record"});
    // The header is a local variable, so its slot must be emptied before the test ends.
    RecordFormatHead(0) = nullptr;
}
