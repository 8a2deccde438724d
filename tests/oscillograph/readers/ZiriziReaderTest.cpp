// The ZIRIZI records (.FLS, .FA2, .A32) from files written word by word from their layouts: the
// stamp and character table, the values and times of each kind, the binary inputs of both
// tails of an .FLS with the recorder's names, and damaged or hostile files.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "graphlib/config/ConfigGraph.h"
#include "graphlib/core/SystemValue.h"
#include "graphlib/files/RecordFiles.h"
#include "oscillograph/readers/ZiriziInputs.h"
#include "oscillograph/readers/ZiriziReader.h"
#include "tests/support/RecorderFiles.h"
#include "tests/support/TempDir.h"

namespace {

// The cast is to a reference, so a record holding another kind of format information throws
// std::bad_cast and fails the test. FormatInfo itself must be set, which means a successful read.
// The result points into r: a temporary r may be used within one expression, as the tests of the
// tails do, but not kept in a variable.
const TZiriziInfo& Info(const TReadResult& r) {
    return dynamic_cast<const TZiriziInfo&>(*r.Record.FormatInfo);
}

// The defaults stand for a file with no names list and no settings. The config pointer is only
// lent for the call, so the caller's settings object has to outlive it.
TReadResult Read(TZiriziKind kind, const std::string& bytes, const TInputNames& names = {},
                 const TConfigGraph* config = nullptr, bool headerOnly = false) {
    TReadOptions o;
    o.Config = config;
    o.HeaderOnly = headerOnly;
    return ReadZiriziBytes(kind, bytes, names, o);
}

/// Settings showing volts and amperes.
TConfigGraph Units(int voltage = 1, int current = 1) {
    // The defaults come first because SetDefaultConfigGraph would overwrite the two units. As the
    // rows of ShownUnitsAndTriggerTitles show, 0, 1 and 2 stand for the milli-unit, the unit and
    // the kilo-unit, and 3 for the bare converter code.
    TConfigGraph c;
    SetDefaultConfigGraph(c);
    c.UnitU = voltage;
    c.UnitI = current;
    return c;
}

}  // namespace

TEST(RecorderStamp, TextAndDate) {
    // The bytes run month, day, hour, year, seconds, minutes, each with its two decimal digits as
    // hex digits, then the milliseconds as a little-endian word: F4 01 is 0x01F4 = 500. All the
    // fields differ, so a swapped pair of bytes would change the text.
    const TRecorderStamp s{0x03, 0x15, 0x10, 0x21, 0x30, 0x45, 0xF4, 0x01};
    EXPECT_EQ(FlashStampText(s), "15.03.21 10:45:30:500");
    EXPECT_EQ(FlashStampText(TRecorderStamp{}), "00.00.00 00:00:00:0");
    // The text is built from the hex digits without checking them, so an impossible day 0b or
    // month 1a is still printed. The milliseconds get no leading zeros.
    EXPECT_EQ(FlashStampText({0x1a, 0x0b, 0, 0, 0, 0, 7, 0}), "0b.1a.00 00:00:00:7");

    TDateTime date = 0, time = 0;
    DecodeFlashStamp(s, date, time);
    TDateTime expected = 0;
    ASSERT_TRUE(TryEncodeDateTime(2021, 3, 15, 0, 0, 0, 0, expected));
    EXPECT_EQ(date, expected);
    // The time is a fraction of a day, so it is multiplied by 86400 to compare seconds:
    // 10:45:30.500 is 38730.5.
    EXPECT_NEAR(time * 86400, 10 * 3600 + 45 * 60 + 30.5, 1e-6);
    // Date and time are decoded separately: a wrong month clears the date and leaves the time, and
    // a wrong hour below does the reverse. Milliseconds of 1000 or more clear both.
    DecodeFlashStamp({0x13, 0x15, 0x10, 0x21, 0x30, 0x45, 0, 0}, date, time);  // month 13
    EXPECT_EQ(date, 0);
    EXPECT_NE(time, 0);
    DecodeFlashStamp({0x03, 0x15, 0x1A, 0x21, 0x30, 0x45, 0, 0}, date, time);  // hour 1a
    EXPECT_NE(date, 0);
    EXPECT_EQ(time, 0);
    DecodeFlashStamp({0x03, 0x15, 0x10, 0x21, 0x30, 0x45, 0xE8, 0x03}, date, time);  // 1000 ms
    EXPECT_EQ(date, 0);
    EXPECT_EQ(time, 0);
}

TEST(RecorderStamp, CharacterTableAndChannelNames) {
    // The result is a string because one code may give no character, a letter of two bytes in
    // UTF-8, or two characters, as 216 does.
    const std::vector<std::pair<int, std::string>> table = {
        {65, "A"},  {122, "z"}, {33, "!"},  {39, "\""},  {96, "\""},  {92, " "},  {32, ""},
        {123, ""},  {0, ""},    {160, "Б"}, {177, "Я"},  {178, "Б"},  {179, "В"}, {181, "е"},
        {199, "я"}, {200, " "}, {201, " "}, {202, "\""}, {203, "\""}, {215, "I"}, {216, "II"},
        {224, "Д"}, {230, "щ"}, {231, "`"}, {233, "~"},  {232, ""},   {255, ""}};
    for (const auto& [code, text] : table)
        EXPECT_EQ(RecorderCharText(static_cast<uint8_t>(code)), text) << code;
    EXPECT_EQ(FlashChannelName(fixture::RecorderName("Ua").data()), "Ua");
    // The characters of each pair are stored swapped: the pairs ('1', 224) and (216, 'I') are read
    // as 224, '1' and 'I', 216. Zero bytes add nothing, so the unused half of the field leaves no
    // trailing blanks.
    const uint8_t cyrillic[8] = {'1', 224, 216, 'I', 0, 0, 0, 0};  // "Д1", "I" "II"
    EXPECT_EQ(FlashChannelName(cyrillic), "Д1III");
}

TEST(ZiriziFls, TwoBlocksGiveValuesTimesAndTitle) {
    fixture::Fls f;
    // A block holds 4096 samples of each channel, so two blocks give 8192 and the last index is
    // 8191.
    f.Blocks = 2;
    // The source counts channels from 1: 2 is Names[1], and that is why the title ends in "Ia".
    f.Trigger = 2;
    f.Names[0] = fixture::RecorderName("Ua");
    f.Names[1] = fixture::RecorderName("Ia");
    f.K1[0] = 1000;
    f.K1[1] = 500;
    f.Unit[0] = 1;        // V
    f.Unit[1] = 4;        // A
    f.Multiplier[1] = 2;  // x0.01
    // The last sample of channel 1 differs from the rest, so a reader that loses or shifts the end
    // of the second block is caught by ia[8191].
    f.Sample = [](size_t c, size_t k) { return int16_t(c == 0 ? 1000 : (k == 8191 ? -2 : 7)); };
    const TConfigGraph units = Units();
    const TReadResult r = Read(TZiriziKind::Fls, f.Bytes(), {}, &units);
    ASSERT_TRUE(r.Ok()) << r.Error;
    EXPECT_TRUE(r.Warnings.empty());
    const TRecord& rec = r.Record;
    EXPECT_EQ(rec.Title, "15.03.21 10:45:30:500 Ia");
    ASSERT_EQ(rec.Channels.size(), 16u);
    EXPECT_EQ(rec.AnalogCount, 16);
    EXPECT_EQ(rec.DiscreteCount, 0);
    EXPECT_EQ(rec.Channels[0].Name, "Ua, В");
    EXPECT_EQ(rec.Channels[1].Name, "Ia, А");
    EXPECT_EQ(rec.Channels[2].Name, ", В");  // no name; recorded in mV, shown in V
    EXPECT_EQ(rec.SampleCount, 8192);
    ASSERT_EQ(rec.Times.size(), 8192u);
    // There are 39 samples in 20 ms, so the step is 20/39 ms, about 0.513 ms. The expected value
    // is written as the unrounded quotient.
    EXPECT_DOUBLE_EQ(rec.Times[1], 20.0 / 39 / 1000);
    EXPECT_DOUBLE_EQ(rec.Times[8191], 8191 * 20.0 / 39 / 1000);
    const MasReal ua = rec.Columns[0].Values(rec.Channels[0].A, rec.Channels[0].B);
    // The value is N * multiplier * K1 / 28431.96 / 1.05, here 1000 * 1 * 1000 / 28431.96 / 1.05.
    // Index 4096 is the first sample of the second block, so this also checks that the blocks are
    // joined in order.
    EXPECT_NEAR(ua[4096], 1000 * 1000 / 28431.96 / 1.05, 1e-9);  // 33.4968...
    EXPECT_NEAR(ua[0], 33.4968, 1e-4);
    const MasReal ia = rec.Columns[1].Values(rec.Channels[1].A, rec.Channels[1].B);
    // The same formula with a negative code and multiplier code 2: -2 * 0.01 * 500 = -10, divided
    // by 28431.96 and 1.05, is about -0.000335 A. The sign shows that samples are read as signed
    // words.
    EXPECT_NEAR(ia[8191], -2 * 0.01 * 500 / 28431.96 / 1.05, 1e-12);
    EXPECT_TRUE(rec.HasTrigger);
    EXPECT_DOUBLE_EQ(rec.TriggerOffset, 0.1);  // no trigger time: the marker at 0.1 s

    const TZiriziInfo& info = Info(r);
    EXPECT_EQ(info.BlockCount, 2);
    EXPECT_EQ(info.TriggerSource, 2);
    EXPECT_EQ(info.Signals[1].MultiplierCode, 2);
    EXPECT_TRUE(info.Inputs.empty());

    // The header alone has the same channels and no samples.
    const TReadResult h = Read(TZiriziKind::Fls, f.Bytes(), {}, &units, true);
    ASSERT_TRUE(h.Ok());
    EXPECT_EQ(h.Record.Channels.size(), 16u);
    EXPECT_TRUE(h.Record.Columns.empty());
}

TEST(ZiriziFls, ShownUnitsAndTriggerTitles) {
    // A row pairs the unit code stored in the file with the units chosen in the settings. The name
    // carries the shown unit, and the factor converts from the recorded one.
    struct Row {
        uint16_t unit;
        int voltage, current;
        std::string name;
        double factor;
    };
    // Value of N = 1000, K1 = 1000, multiplier x1: 33.4968... * factor (0: the code itself).
    const std::vector<Row> rows = {{1, 2, 1, "U, кВ", 0.001}, {2, 1, 1, "U, В", 1000},
                                   {0, 0, 1, "U, мВ", 1},     {1, 3, 1, "U, ДАЦП", 0},
                                   {5, 1, 0, "U, мА", 1e6},   {3, 1, 2, "U, кА", 1e-6},
                                   {4, 1, 3, "U, ДАЦП", 0},   {9, 2, 2, "U", 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name + " " + std::to_string(row.unit));
        fixture::Fls f;
        f.Names[0] = fixture::RecorderName("U");
        f.K1[0] = 1000;
        f.Unit[0] = row.unit;
        f.Sample = [](size_t, size_t) { return int16_t(1000); };
        const TConfigGraph units = Units(row.voltage, row.current);
        const TReadResult r = Read(TZiriziKind::Fls, f.Bytes(), {}, &units, false);
        ASSERT_TRUE(r.Ok());
        const TRecordChannel& c = r.Record.Channels[0];
        EXPECT_EQ(c.Name, row.name);
        EXPECT_DOUBLE_EQ(c.Factor, row.factor);
        const double v = r.Record.Columns[0].Values(c.A, c.B)[0];
        // The tolerance grows with the value, since the factors span twelve orders of magnitude:
        // at 1e6 the value is about 33.5 million and an absolute 1e-9 would be below the
        // resolution of a double.
        EXPECT_NEAR(v, row.factor == 0 ? 1000 : 1e6 / 28431.96 / 1.05 * row.factor,
                    1e-9 * std::max(1.0, std::fabs(v)));
    }
    // Sources 17 and 18 have fixed texts. Source 16 is the last channel, whose name is empty here,
    // so the title ends in the separating space. With 0 and 19 nothing follows the milliseconds.
    for (const auto& [trigger, end] :
         std::vector<std::pair<uint16_t, std::string>>{{17, "500 Тест"},
                                                       {18, "500 Дискретный вход"},
                                                       {0, "500"},
                                                       {19, "500"},
                                                       {16, "500 "}}) {
        fixture::Fls f;
        f.Trigger = trigger;
        const std::string title = Read(TZiriziKind::Fls, f.Bytes(), {}, nullptr, true).Record.Title;
        EXPECT_EQ(title.substr(title.size() - end.size()), end) << trigger;
    }
}

TEST(ZiriziFls, NewTailGivesInputsWithTheRecordersNames) {
    fixture::Fls f;
    f.Blocks = 2;
    // Each change is the input's number, its new state and its moment in milliseconds from the
    // start: {3, 1, 100} closes input 3 at 0.1 s.
    f.Tail = fixture::FlsNewTail({{3, 1, 100}, {3, 0, 250}, {5, 2, 4000}});
    TInputNames names;
    // Line n names input n, so "Пуск" belongs to input 3. Input 4 has an empty line and input 5
    // has none.
    names.Parse("one\r\ntwo\r\nПуск\r\n\r\n");
    const TReadResult r = Read(TZiriziKind::Fls, f.Bytes(), names);
    ASSERT_TRUE(r.Ok()) << r.Error;
    EXPECT_TRUE(r.Warnings.empty());
    const TZiriziInfo& info = Info(r);
    ASSERT_EQ(info.Inputs.size(), 2u);
    // This is the time of the last analog sample: 2 * 4096 samples at 20/39 ms make the last index
    // 8191, and 8191 * 20 = 2 * 81920 - 20.
    const double end = (2 * 81920.0 - 20) / 39 / 1000;
    const TSignalDyscret& in3 = info.Inputs[0];
    EXPECT_EQ(in3.Number, 3);
    EXPECT_EQ(in3.Name, "Пуск");
    // A change is two points at the same time, the old state and the new one, so that the line
    // drawn through them has a vertical edge. A point at 0 and one at the end close the line.
    const std::vector<std::pair<double, int>> points3 = {{0, 0},    {0.1, 0},  {0.1, 1},
                                                         {0.25, 1}, {0.25, 0}, {end, 0}};
    ASSERT_EQ(in3.Points.size(), points3.size());  // 1 + 4 + 1
    for (size_t i = 0; i < points3.size(); ++i) {
        EXPECT_DOUBLE_EQ(in3.Points[i].Time, points3[i].first) << i;
        EXPECT_EQ(in3.Points[i].State, points3[i].second) << i;
    }
    const TSignalDyscret& in5 = info.Inputs[1];
    EXPECT_EQ(in5.Name, "DC5");  // an empty line gives no name
    ASSERT_EQ(in5.Points.size(), 4u);
    EXPECT_EQ(in5.Points[0].State, 0);
    EXPECT_EQ(in5.Points[2].State, 1);  // state 2 counts as 1
    EXPECT_DOUBLE_EQ(in5.Points[3].Time, end);
    EXPECT_NEAR(end, 4.2005, 1e-4);

    // The inputs are discrete channels after the analog ones, on their own times.
    const TRecord& rec = r.Record;
    ASSERT_EQ(rec.Channels.size(), 18u);
    EXPECT_EQ(rec.DiscreteCount, 2);
    EXPECT_EQ(rec.Channels[16].Name, "Пуск");
    EXPECT_EQ(rec.Channels[16].Kind, 1);
    EXPECT_EQ(rec.TimesOf(16).size(), 6u);
    EXPECT_EQ(rec.Columns[16].Size(), 6u);
    // Point 2 is the second of the pair at 0.1 s and so already has the new state.
    EXPECT_EQ(rec.Columns[16].Raw(2), 1);
    EXPECT_EQ(rec.TimesOf(0).size(), 8192u);

    // Without the changes' mark (or with the configuration only) there are no inputs.
    f.Tail = fixture::FlsNewTail({}, false);
    EXPECT_TRUE(Info(Read(TZiriziKind::Fls, f.Bytes())).Inputs.empty());
    // A tail that begins with the changes' mark is no tail.
    f.Tail = fixture::FlsNewTail({{1, 1, 1}}).substr(8 + 520);
    const TReadResult ignored = Read(TZiriziKind::Fls, f.Bytes());
    EXPECT_TRUE(ignored.Ok());
    EXPECT_TRUE(Info(ignored).Inputs.empty());
    EXPECT_TRUE(ignored.Warnings.empty());
}

TEST(ZiriziFls, OldTailListsInputsWithChangesAndGivesTheTriggerTime) {
    fixture::Fls f;
    // Both moments are fractions of a day, 10:45:30 being 38730 / 86400. The trigger time is the
    // difference of the two brought to seconds, here 0.25.
    const double first = (10 * 3600 + 45 * 60 + 30) / 86400.0;
    const double stamp = first + 0.25 / 86400;
    f.Tail = fixture::FlsOldTail(
        first, stamp,
        {{1, "\xCE\xF2\xEA\xEB", 1, {{0.5, 1}, {1.5, 0}}},  // "Откл" in code page 1251
         {2, "Pusk", 0, {{0.0, 1}}},
         {3, "", 0, {}},
         {7, "", 1, {}}},
        f.Blocks);
    const TReadResult r = Read(TZiriziKind::Fls, f.Bytes());
    ASSERT_TRUE(r.Ok()) << r.Error;
    const TZiriziInfo& info = Info(r);
    EXPECT_NEAR(info.TriggerTime, 0.25, 1e-3);
    EXPECT_NEAR(r.Record.TriggerOffset, 0.25, 1e-3);
    ASSERT_EQ(info.Inputs.size(), 2u);  // the inputs of flag 0 are not listed
    const TSignalDyscret& in1 = info.Inputs[0];
    EXPECT_EQ(in1.Name, "Откл");
    ASSERT_EQ(in1.Points.size(), 6u);  // 2c + 2
    EXPECT_EQ(in1.Points[0].State, 0);
    EXPECT_DOUBLE_EQ(in1.Points[1].Time, 0.5);
    EXPECT_EQ(in1.Points[4].State, 0);
    EXPECT_DOUBLE_EQ(in1.Points[5].Time, FlsEndTime(1));
    EXPECT_EQ(info.Inputs[1].Name, "DC7");
    // An input without changes still has its points at the start and at the end.
    EXPECT_EQ(info.Inputs[1].Points.size(), 2u);

    // A tail cut inside an input keeps the inputs before it, with a warning.
    const size_t firstInputEnd = 24 + 4 + (4 + 4 + 4 + 4 + 4 + 2 * 12);
    f.Tail = f.Tail.substr(0, firstInputEnd + 6);
    const TReadResult cut = Read(TZiriziKind::Fls, f.Bytes());
    ASSERT_TRUE(cut.Ok());
    EXPECT_EQ(Info(cut).Inputs.size(), 1u);
    ASSERT_EQ(cut.Warnings.size(), 1u);
    EXPECT_NE(cut.Warnings[0].find("повреждён"), std::string::npos);
}

TEST(ZiriziFls, NamesFileAndNumberOfTheRecorder) {
    TempDir dir;
    // The folder is a process-wide setting read by the names lookup. It is put back straight after
    // the read and before the first ASSERT, which leaves the test at once on failure and would
    // pass the temporary folder on to later tests.
    const std::string saved = SystemValue.ProgramFolder;
    SystemValue.ProgramFolder = dir.Path();
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // reader opens it. Its name is the recorder's number, the 7 that begins "7_2021.fls".
    std::ofstream(dir.File("7.fnb"), std::ios::binary) << "a\r\n\xCF\xF3\xF1\xEA\r\n";  // cp1251
    fixture::Fls f;
    // The names file has two lines: input 2 takes the second one, and input 70 lies past the end
    // and gets its default name.
    f.Tail = fixture::FlsNewTail({{2, 1, 10}, {70, 1, 20}});
    std::ofstream(dir.File("7_2021.fls"), std::ios::binary) << f.Bytes();
    const TReadResult r = TZiriziReader().Read(dir.File("7_2021.fls"), {});
    SystemValue.ProgramFolder = saved;
    ASSERT_TRUE(r.Ok()) << r.Error;
    ASSERT_EQ(Info(r).Inputs.size(), 2u);
    EXPECT_EQ(Info(r).Inputs[0].Name, "Пуск");
    EXPECT_EQ(Info(r).Inputs[1].Name, "DC70");
    EXPECT_EQ(r.Record.Origin.Device, "7");  // the recorder is the record's device
    // The number is taken from the file's own name up to its first underscore; the underscore in
    // the folder's name does not count.
    EXPECT_EQ(RecorderNumberOf("/a_b/12_x_y.fls"), "12");
    EXPECT_EQ(RecorderNumberOf("record.fls"), "");
}

TEST(ZiriziFa2, ValuesTimesAndTitle) {
    fixture::Fa2 f;
    f.Blocks = 2;
    // A block holds 64 * S samples of a channel, so S = 2 and two blocks give 2 * 128 = 256.
    f.S = 2;
    f.Names[1] = fixture::RecorderName("In");
    const TReadResult r = Read(TZiriziKind::Fa2, f.Bytes());
    ASSERT_TRUE(r.Ok()) << r.Error;
    const TRecord& rec = r.Record;
    EXPECT_EQ(rec.Title, "31.12.19 23:58:59:999 In");
    ASSERT_EQ(rec.Channels.size(), 4u);
    EXPECT_EQ(rec.Channels[3].Name, "4");
    EXPECT_EQ(rec.SampleCount, 256);
    EXPECT_DOUBLE_EQ(rec.Times[255], 255.0 / 2048);
    const MasReal v = rec.Columns[2].Values(rec.Channels[2].A, rec.Channels[2].B);
    // Index 129 is the second sample of the second block. Its code 29 times the coefficient 3
    // gives 87.
    EXPECT_DOUBLE_EQ(v[129], (20 + 9) * 3.0);  // N * K1
    EXPECT_FALSE(rec.HasTrigger);
    EXPECT_EQ(Info(r).SamplesPerBlock64, 2);
}

TEST(ZiriziA32, ChannelsFromTheOsBlockAndFrames) {
    fixture::A32 f;
    // Three bytes short, the last frame is dropped as a whole for both channels, which keeps the
    // columns equally long. The nine frames before it remain.
    f.CutBytes = 3;  // the last frame is cut
    const TReadResult r = Read(TZiriziKind::A32, f.Bytes());
    ASSERT_TRUE(r.Ok()) << r.Error;
    const TRecord& rec = r.Record;
    ASSERT_EQ(rec.Channels.size(), 2u);
    EXPECT_EQ(rec.Channels[0].Name, "Ua");
    EXPECT_EQ(rec.Channels[1].Name, "2");  // an empty name: the number
    EXPECT_EQ(rec.SampleCount, 9);
    ASSERT_EQ(rec.Times.size(), 9u);
    EXPECT_DOUBLE_EQ(rec.Times[8], 8 / 5000.0);
    const MasReal a = rec.Columns[0].Values(rec.Channels[0].A, rec.Channels[0].B);
    const MasReal b = rec.Columns[1].Values(rec.Channels[1].A, rec.Channels[1].B);
    // The value is the code times K1 / K2: 1003 * 100 / 10 = 10030. The second channel has a
    // further multiplier of 0.1: 0.1 * 2003 * 50 / 5 = 2003.
    EXPECT_DOUBLE_EQ(a[3], 1003 * 100 / 10.0);
    EXPECT_NEAR(b[3], 0.1 * 2003 * 50 / 5.0, 1e-9);
    ASSERT_EQ(r.Warnings.size(), 1u);  // the cut frame
    EXPECT_EQ(Info(r).SampleCountA32, 9u);
    EXPECT_EQ(Info(r).Signals[0].Word, 0x7777);
    EXPECT_EQ(Info(r).Os.size(), 580u);

    // K2 = 0: the codes, with a warning.
    fixture::A32 z;
    // K2 is a divisor. With 0 the first channel cannot be scaled, so its codes are given as they
    // are and the file still opens.
    z.K2 = {0, 5};
    const TReadResult k = Read(TZiriziKind::A32, z.Bytes());
    ASSERT_TRUE(k.Ok());
    EXPECT_EQ(k.Record.Columns[0].Values(k.Record.Channels[0].A, 0)[0], 1000);
    EXPECT_EQ(k.Warnings.size(), 1u);
}

TEST(ZiriziReader, DamagedAndHostileFilesAreRefusedWithAMessage) {
    fixture::Fls fls;
    fls.Blocks = 2;
    const std::string flsBytes = fls.Bytes();
    fixture::Fa2 fa2;
    fixture::A32 a32;
    std::string manyChannels = a32.Bytes();
    // Byte 172 holds the number of channels and byte 164, changed below, the divider of the
    // sampling rate. Each is altered alone in an otherwise good file, so the refusal can have no
    // other cause.
    manyChannels[172] = 33;
    std::string noRate = a32.Bytes();
    noRate[164] = 0;
    // Records without a sample: 0 blocks, no frames, no "De" or "Os" block.
    fixture::Fls fls0;
    fls0.Blocks = 0;
    fixture::Fa2 fa20;
    fa20.Blocks = 0;
    fixture::A32 noFrames, noDe, noOs;
    noFrames.Frames = 0;
    noDe.De = noDe.Os = false;
    noOs.Os = false;
    struct Row {
        std::string name;
        TZiriziKind kind;
        std::string bytes;
        std::string message;
    };
    // The block counts of FF FF promise far more data than follows, so the size must be compared
    // with the file before any sample is read. The strings given with a length contain zero bytes
    // or must not run on into the next text.
    const std::vector<Row> rows = {
        {"empty fls", TZiriziKind::Fls, "", "короче заголовка"},
        {"fls cut in the samples", TZiriziKind::Fls, flsBytes.substr(0, flsBytes.size() - 1),
         "обрезан"},
        {"fls of 65535 blocks", TZiriziKind::Fls, std::string("\xFF\xFF", 2) + flsBytes.substr(2),
         "обрезан"},
        {"fa2 header cut", TZiriziKind::Fa2, fa2.Bytes().substr(0, 57), "короче заголовка"},
        {"fa2 of huge blocks", TZiriziKind::Fa2,
         std::string("\xFF\xFF\x00\x00", 4) + fa2.Bytes().substr(4, 8) + "\xFF\xFF" +
             fa2.Bytes().substr(14),
         "обрезан"},
        {"a32 config cut", TZiriziKind::A32, a32.Bytes().substr(0, 511), "короче блока"},
        {"a32 of 33 channels", TZiriziKind::A32, manyChannels, "не больше 32"},
        {"a32 divider 0", TZiriziKind::A32, noRate, "частота"},
        {"fls of 0 blocks", TZiriziKind::Fls, fls0.Bytes(), "нет отсчётов"},
        {"fa2 of 0 blocks", TZiriziKind::Fa2, fa20.Bytes(), "нет отсчётов"},
        {"a32 without frames", TZiriziKind::A32, noFrames.Bytes(), "нет отсчётов"},
        {"a32 without De", TZiriziKind::A32, noDe.Bytes(), "«De»"},
        {"a32 without Os", TZiriziKind::A32, noOs.Bytes(), "«Os»"},
    };
    for (const Row& row : rows) {
        const TReadResult r = Read(row.kind, row.bytes);
        EXPECT_FALSE(r.Ok()) << row.name;
        EXPECT_NE(r.Error.find(row.message), std::string::npos) << row.name << ": " << r.Error;
        // A refusal leaves no half-filled columns that a caller could show.
        EXPECT_TRUE(r.Record.Columns.empty()) << row.name;
    }
    TempDir dir;
    const TReadResult missing = TZiriziReader().Read(dir.File("1_x.fls"), {});
    EXPECT_EQ(missing.Error, "Файла с таким именем не существует!");
    std::ofstream(dir.File("cut.fa2"), std::ios::binary) << "\x01";
    const TReadResult named = TZiriziReader().Read(dir.File("cut.fa2"), {});
    // A search backwards from position 0 can match only at the start, so this asks whether the
    // message begins with the file's name. The missing file above has its own text without this
    // prefix.
    EXPECT_EQ(named.Error.rfind("Ошибка в файле <cut.fa2>: ", 0), 0u) << named.Error;
}
