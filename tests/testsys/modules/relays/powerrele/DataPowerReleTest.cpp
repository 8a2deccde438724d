// The power-relay object: defaults, selection of the tests, output maxima, and the .pwr file
// byte for byte, with its version rules and its errors.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "graphlib/core/DataFileHeader.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "tests/support/TempDir.h"
#include "testsys/modules/relays/DataPowerRele.h"
#include "testsys/shell/settings/Settings.h"

namespace {

// A file that cannot be read gives empty bytes, so the comparison in the test fails and not this
// helper.
Bytes FileBytes(const std::string& path) {
    return ReadWholeFile(path).value_or(Bytes{});
}

// The value is copied out because the fixed block follows texts of varying length, so it may lie
// at an unaligned address. Nothing checks the range here: the caller must know that at + 8 lies
// within the bytes.
double F64At(const Bytes& b, size_t at) {
    double v;
    std::memcpy(&v, b.data() + at, 8);
    return v;
}
int32_t I32At(const Bytes& b, size_t at) {
    int32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

/// Size of the configuration block of a new configuration.
size_t ConfigBlockSize(const TConfigGeneral& c) {
    // The configuration is measured by letting it write itself, so the offsets in these tests
    // follow its layout without a constant of their own.
    ByteWriter w;
    c.Write(w);
    return w.Size();
}

/// Where the fixed block starts in a file of `d`.
size_t FixedBlockAt(const TDataPowerRele& d) {
    // Each text takes 4 bytes besides its characters. The names from FillAll have 7, 3, 7 and 9
    // characters and take 16 + 26 = 42 bytes; four empty names take 16.
    size_t strings = 0;
    for (const std::string* s :
         {&d.ParamRele.Type, &d.ParamRele.Note, &d.ParamRele.Location, &d.ParamRele.Nominal})
        strings += 4 + s->size();  // ASCII texts in these tests
    return kDataFileHeaderSize + ConfigBlockSize(*d.Config) + strings;
}

/// Every saved field set away from its default.
void FillAll(TDataPowerRele& d) {
    d.ParamRele = {"RBM-171", "KW1", "Panel 3", "100 V 5 A"};
    d.Config->NameStation = "Station";
    d.TypConectU = 4;
    d.TypConectI = 3;
    d.NumContact = 6;
    // The step is added before each assignment: the first field gets 2.75, the second 4.0 and the
    // last of the 41 gets 52.75. No two values are equal, so a field read into the place of
    // another one shows, and quarters are exact in binary.
    double v = 1.5;
    for (double* f : {&d.UNom,
                      &d.INom,
                      &d.IUst,
                      &d.Freq,
                      &d.FiMaxNom,
                      &d.dFiMax,
                      &d.KReturnNom,
                      &d.SI,
                      &d.SU,
                      &d.SRele,
                      &d.TTripNom,
                      &d.TReturnNom,
                      &d.UPreFault,
                      &d.IPreFault,
                      &d.AngleIPreFault,
                      &d.TimePreFault,
                      &d.dUdt,
                      &d.dIdt,
                      &d.dFi,
                      &d.FiMax,
                      &d.TMax,
                      &d.TPause,
                      &d.MoveUMax,
                      &d.MoveIMax,
                      &d.ParamZona.TPause,
                      &d.ParamZona.TolVibro,
                      &d.KReturnUmin,
                      &d.KReturnUmax,
                      &d.TimeU,
                      &d.TimeI,
                      &d.DownS2U,
                      &d.DownS2I,
                      &d.IFixSforFi,
                      &d.UFixSforFi,
                      &d.UforIImin,
                      &d.UforIImax,
                      &d.UforIdI,
                      &d.MTMin,
                      &d.MTMax,
                      &d.MTDelta,
                      &d.MTValue})
        *f = (v += 1.25);
    d.AutoFiMax = false;
    // Flags 0, 2, 5, 7, 9, 10 and 11 are set. The tests look for 0 and 11 in the file and for 10
    // after SetDefaults.
    d.TestFlags = {true, false, true, false, false, true, false, true, false, true, true, true};
    d.GraphKind = 3;
    d.MTKind = 2;
    d.Colors = {1, 2, 3, 4, 5, 6, 7, 8};
}

// The framework builds a new fixture for each test, so each starts with its own folder and message
// list. Saved turns an object into bytes and Load turns bytes into an object, which lets a test
// change the file in between.
class PowerFile : public ::testing::Test {
protected:
    void SetUp() override {
        // Both are globals that outlive a test, so they are set again before any object of the
        // test is built.
        DeviceRangeTable = MakeDeviceRangeTable();
        Settings = DefaultSettings();
    }
    /// A file of `d` under `name`, returned as bytes.
    Bytes Saved(TDataPowerRele& d, const std::string& name = "relay.pwr") {
        d.FileName = dir.File(name);
        // An ASSERT macro returns without a value and does not compile in a function that returns
        // bytes, so a failed save is noted here and the test goes on.
        EXPECT_TRUE(d.SaveToFile());
        return FileBytes(d.FileName);
    }
    // LoadFromFile takes its path from FileName, so that is set first. The last part of the path
    // also appears in the error texts, which is why the tests expect "in.pwr" or the name they
    // pass.
    bool Load(TDataPowerRele& d, const Bytes& bytes, const std::string& name = "in.pwr") {
        WriteFileAtomic(dir.File(name), bytes);
        d.FileName = dir.File(name);
        return d.LoadFromFile();
    }

    TempDir dir;
    ScriptedMessages messages;
};

}  // namespace

TEST_F(PowerFile, DefaultsOfANewObject) {
    TDataPowerRele d;
    EXPECT_EQ(d.UNom, 100);
    EXPECT_EQ(d.IUst, 1);
    EXPECT_EQ(d.FiMaxNom, 70);
    EXPECT_EQ(d.KReturnNom, 0.9);
    EXPECT_EQ(d.SU, 35);
    EXPECT_TRUE(d.AutoFiMax);
    EXPECT_EQ(d.TPause, 2);
    EXPECT_EQ(d.ParamZona.TPause, 0.05);
    EXPECT_EQ(d.ParamZona.TolVibro, 5);
    EXPECT_EQ(d.KReturnUmax, 120);
    EXPECT_EQ(d.UforIdI, 0.1);
    EXPECT_EQ(d.MTDelta, 0.01);
    // Colours for the screen come first and those for the protocol after them; the drawing code
    // picks its set by index, so the order matters.
    EXPECT_EQ(d.Colors, (TPowerColors{12632256, 65535, 255, 65280, 8421504, 8388608, 255, 32768}));
    EXPECT_EQ(d.TestFlags, (std::array<bool, 12>{}));
    EXPECT_TRUE(d.Results.empty());
}

TEST_F(PowerFile, SetDefaultsLeavesIdentityFlagsAngleGraphAndManualRange) {
    TDataPowerRele d;
    FillAll(d);
    // These are copied first because SetDefaults works on the same object, and a comparison with d
    // itself would prove nothing.
    const double fiMax = d.FiMax, mtMin = d.MTMin, mtMax = d.MTMax, mtValue = d.MTValue;
    d.SetDefaults();
    EXPECT_EQ(d.ParamRele.Type, "RBM-171");
    EXPECT_TRUE(d.TestFlags[10]);
    EXPECT_EQ(d.FiMax, fiMax);
    EXPECT_EQ(d.GraphKind, 3);
    EXPECT_EQ(d.MTMin, mtMin);
    EXPECT_EQ(d.MTMax, mtMax);
    EXPECT_EQ(d.MTValue, mtValue);
    EXPECT_EQ(d.Config->NameStation, "Station");
    // What it sets.
    EXPECT_EQ(d.TypConectU, 0);
    EXPECT_TRUE(d.AutoFiMax);
    EXPECT_EQ(d.MTKind, 0);
    // The manual step goes back to its default although the manual range and value around it stay.
    EXPECT_EQ(d.MTDelta, 0.01);
    EXPECT_EQ(d.Colors[7], 32768);
}

TEST_F(PowerFile, NewObjectRoundTripsByteForByteWithZeroPadding) {
    TDataPowerRele d;
    const Bytes first = Saved(d);
    const size_t block = FixedBlockAt(d);
    // The offsets below are read without a range check, so a file of another size has to end the
    // test here.
    ASSERT_EQ(first.size(), block + TDataPowerRele::kFixedBlockSize);
    EXPECT_EQ(std::string(first.begin(), first.begin() + 3), "PWR");
    // Three 4-byte codes come first, which puts the first double at 12. The frequency is the
    // fourth double: 12 + 3 * 8 = 36.
    EXPECT_EQ(F64At(first, block + 12), 100.0);  // U nominal
    EXPECT_EQ(F64At(first, block + 36), 50.0);   // frequency
    EXPECT_EQ(first[block + 176], 1);            // automatic angle
    // The one-byte flag at 176 is followed by seven bytes of padding, so that the next double
    // starts at 184, a multiple of 8.
    for (size_t k = 177; k < 184; ++k) EXPECT_EQ(first[block + k], 0) << k;
    EXPECT_EQ(F64At(first, block + 224), 0.05);      // zone pause
    EXPECT_EQ(F64At(first, block + 352), 0.01);      // manual step
    EXPECT_EQ(I32At(first, block + 368), 12632256);  // first screen colour
    // Eight colours of 4 bytes start at 368, so the last one is at 368 + 7 * 4 = 396.
    EXPECT_EQ(I32At(first, block + 396), 32768);     // last protocol colour

    TDataPowerRele again;
    ASSERT_TRUE(Load(again, first));
    // The two files have different names and still must be equal, so the name of the file may not
    // get into its content.
    EXPECT_EQ(Saved(again, "again.pwr"), first);
    EXPECT_TRUE(messages.Texts().empty());
}

TEST_F(PowerFile, EveryFieldSurvivesAndTheFileIsWrittenAgainUnchanged) {
    TDataPowerRele d;
    FillAll(d);
    const Bytes first = Saved(d);
    const size_t block = FixedBlockAt(d);
    EXPECT_EQ(I32At(first, block + 0), 4);
    EXPECT_EQ(I32At(first, block + 4), 3);
    EXPECT_EQ(I32At(first, block + 8), 6);
    // Flag i is the byte at 108 + i, right after the twelve doubles that start at 12.
    EXPECT_EQ(first[block + 108], 1);
    EXPECT_EQ(first[block + 119], 1);  // flag 11: no control, still kept
    EXPECT_EQ(F64At(first, block + 184), d.FiMax);
    EXPECT_EQ(I32At(first, block + 328), 3);
    EXPECT_EQ(I32At(first, block + 332), 2);

    TDataPowerRele r;
    ASSERT_TRUE(Load(r, first));
    EXPECT_EQ(r.ParamRele, d.ParamRele);
    EXPECT_EQ(r.TestFlags, d.TestFlags);
    EXPECT_EQ(r.UforIdI, d.UforIdI);
    EXPECT_EQ(r.ParamZona.TolVibro, d.ParamZona.TolVibro);
    EXPECT_FALSE(r.AutoFiMax);
    EXPECT_EQ(r.Colors, d.Colors);
    // Comparing the bytes also covers the fields that have no line of their own above: one that
    // was read wrongly would be written wrongly.
    EXPECT_EQ(Saved(r, "again.pwr"), first);
}

TEST_F(PowerFile, PaddingBytesOfAFileAreWrittenBackAsRead) {
    TDataPowerRele d;
    Bytes b = Saved(d);
    const size_t block = FixedBlockAt(d);
    // The sum passes 255 and the cast keeps its low byte: 0xA0 + 177 = 337 becomes 0x51, and the
    // last one becomes 0x57. All seven are different and none is zero, so zeroed or shifted
    // padding shows.
    for (size_t k = 177; k < 184; ++k) b[block + k] = static_cast<uint8_t>(0xA0 + k);
    TDataPowerRele r;
    ASSERT_TRUE(Load(r, b));
    EXPECT_EQ(Saved(r, "again.pwr"), b);
}

TEST_F(PowerFile, VersionAndTitleDecideAndARefusalIsSaid) {
    TDataPowerRele d;
    d.UNom = 57;
    const Bytes current = Saved(d);

    // Version 2.1 carries the configuration in the layout without the primary part.
    Bytes v21 = current;
    // Only the header is replaced, in place, so the rest of the file keeps its offsets.
    const TDataFileHeader h21 = TDataFileHeader::Make("PWR", "V2.1", "Data of power rele");
    std::copy(h21.Bytes.begin(), h21.Bytes.end(), v21.begin());
    // The sum is the header, the 4 length bytes of each empty name and the first 24 bytes of the
    // configuration. The 17 bytes after that point are what the 2.1 layout does without.
    const size_t primaryAt = kDataFileHeaderSize + 16 + 24;  // four empty names, three doubles
    v21.erase(v21.begin() + static_cast<long>(primaryAt),
              v21.begin() + static_cast<long>(primaryAt + 17));
    TDataPowerRele old;
    ASSERT_TRUE(Load(old, v21));
    // The nominal voltage lies behind the removed bytes, so it comes out as 57 only if the loader
    // read a configuration shorter by exactly 17 bytes.
    EXPECT_EQ(old.UNom, 57);
    EXPECT_FALSE(old.FileName.empty());

    struct Case {
        const char* tag;
        const char* version;
        const char* title;
        bool accepted;
    };
    // V3.2 is newer than this program and no longer read in today's layout.
    const Case cases[] = {
        {"PWR", "V2.2", "Data of power rele", true},   {"PWR", "V3.2", "Data of power rele", false},
        {"PWR", "V1.9", "Data of power rele", false},  {"PWR", "V2.0", "Data of power rele", false},
        {"PWR", "V2.2", "Data of power relay", false}, {"PWX", "V2.2", "Data of power rele", false},
        {"PWR", "Vx.y", "Data of power rele", false},
    };
    // Each case differs from a good file in its header alone, so the tag, the version or the title
    // must be what decides. A refused file leaves the default of 100 and an empty FileName.
    for (const Case& c : cases) {
        messages.Clear();
        Bytes b = current;
        const TDataFileHeader h = TDataFileHeader::Make(c.tag, c.version, c.title);
        std::copy(h.Bytes.begin(), h.Bytes.end(), b.begin());
        TDataPowerRele r;
        EXPECT_EQ(Load(r, b), c.accepted) << c.version << " " << c.title;
        EXPECT_EQ(r.UNom, c.accepted ? 57 : 100) << c.version;
        EXPECT_EQ(r.FileName.empty(), !c.accepted) << c.version;
        // The count has to stop the test when it is wrong, because the first text is used right
        // after it. There, rfind with position 0 asks whether the text starts with the given words
        // and leaves the reason after them open.
        ASSERT_EQ(messages.Count(), c.accepted ? 0u : 1u) << c.version << " " << c.title;
        if (!c.accepted)
            EXPECT_EQ(
                messages.Texts()[0].rfind("Ошибка чтения данных реле мощности <in.pwr>!\n", 0), 0u);
    }
}

TEST_F(PowerFile, ReadErrorShowsItsMessageRestoresDefaultsAndKeepsWhatWasRead) {
    TDataPowerRele d;
    d.ParamRele.Type = "RM-11";
    d.UNom = 57;
    d.FiMax = 33;
    d.TestFlags[3] = true;
    const Bytes full = Saved(d);
    // The cut at 150 falls into the double at 144 to 151. The codes, the nominal values and the
    // flags at 108 to 119 are read before it; the angle at 184 is not reached.
    const size_t block = FixedBlockAt(d);
    // Cut inside the fixed block, after the test flags.
    const Bytes cut(full.begin(), full.begin() + static_cast<long>(block + 150));
    TDataPowerRele r;
    EXPECT_FALSE(Load(r, cut, "cut.pwr"));
    EXPECT_EQ(
        messages.Texts(),
        std::vector<std::string>{
            "Ошибка чтения данных реле мощности <cut.pwr>!\nФайл короче, чем его содержимое."});
    EXPECT_TRUE(r.FileName.empty());
    EXPECT_EQ(r.ParamRele.Type, "RM-11");  // read before the error, left by the defaults
    // The flags stay because SetDefaults does not touch them, unlike the nominal voltage below.
    EXPECT_TRUE(r.TestFlags[3]);
    EXPECT_EQ(r.UNom, 100);  // read, then set back by the defaults
}

TEST_F(PowerFile, MissingFileOrUnreadablePath) {
    TDataPowerRele d;
    d.FileName = dir.File("nothing.pwr");
    // A file that does not exist is a quiet failure: false and an empty FileName, but no message.
    // The folder below fails with one.
    EXPECT_FALSE(d.LoadFromFile());
    EXPECT_TRUE(d.FileName.empty());
    EXPECT_TRUE(messages.Texts().empty());

    // A folder where a file is expected cannot be read.
    d.FileName = dir.Path();
    EXPECT_FALSE(d.LoadFromFile());
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.Texts()[0].rfind("Ошибка чтения данных реле мощности <", 0), 0u);
}

TEST_F(PowerFile, WriteErrorLeavesTheOlderFile) {
    TDataPowerRele d;
    const Bytes old = Saved(d);
    // The changed value makes a new file differ from the old one, so the last check would notice
    // if the save had reached it.
    d.UNom = 10;
    // A folder that does not exist cannot take the file; the old one stays.
    d.FileName = dir.File("missing/relay.pwr");
    EXPECT_FALSE(d.SaveToFile());
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{
                  "Ошибка записи данных реле мощности <relay.pwr>!\nПапка не найдена."});
    EXPECT_EQ(FileBytes(dir.File("relay.pwr")), old);
}

TEST_F(PowerFile, CodesOutsideTheirListsReadAsTheFirstItem) {
    TDataPowerRele d;
    Bytes b = Saved(d);
    const size_t block = FixedBlockAt(d);
    const int32_t bad[] = {9, -1, 8};
    // The three codes lie side by side at the start of the block, so one copy sets them all. The
    // voltage connection has codes 0 to 5 and the current connection 0 to 3, so 9 and -1 are
    // outside.
    std::memcpy(&b[block], bad, sizeof bad);
    const int32_t badKinds[] = {6, 77};
    std::memcpy(&b[block + 328], badKinds, sizeof badKinds);
    TDataPowerRele r;
    // A code out of range is no read error: the load succeeds and the code becomes 0.
    ASSERT_TRUE(Load(r, b));
    EXPECT_EQ(r.TypConectU, 0);
    EXPECT_EQ(r.TypConectI, 0);
    EXPECT_EQ(r.NumContact, 0);
    EXPECT_EQ(r.GraphKind, 0);
    EXPECT_EQ(r.MTKind, 0);
}

// ---- selection and maxima ----

TEST(PowerRele, SelectTestKindCountsTheSetFlags) {
    TDataPowerRele d;
    d.TestFlags[0] = d.TestFlags[2] = d.TestFlags[7] = true;
    // TestIndex counts set flags, not positions: with 0, 2 and 7 set, index 1 gives kind 2 and
    // index 2 gives kind 7. Past the last set flag the kind is -1.
    const int32_t expected[] = {0, 2, 7, -1, -1};
    for (int index = 0; index < 5; ++index) {
        d.TestIndex = index;
        d.SelectTestKind();
        EXPECT_EQ(d.TestKind, expected[index]) << index;
    }
    d.TestFlags.fill(false);
    d.TestIndex = 0;
    d.SelectTestKind();
    EXPECT_EQ(d.TestKind, -1);
}

TEST(PowerRele, RunnableTestsLeaveOutTheKindsWithoutSteps) {
    TDataPowerRele d;
    d.TestFlags[2] = d.TestFlags[10] = d.TestFlags[11] = true;
    // Three flags are set, but kinds 10 and 11 do not count, so only kind 2 is left.
    EXPECT_EQ(d.CountRunnableTests(), 1);
}

TEST(PowerRele, MaximaFollowTheConnection) {
    DeviceRangeTable = MakeDeviceRangeTable();
    TDataPowerRele d;
    d.Config->RangeAC.URange.Max = 120;
    d.Config->RangeAC.IRange.Max = 20;
    // Codes 0 to 2 give the range of one output, 120, and codes 3 to 5 twice that.
    const double u[] = {120, 120, 120, 240, 240, 240};
    for (int c = 0; c < 6; ++c) {
        d.TypConectU = c;
        EXPECT_EQ(d.MaxVoltage(), u[c]) << c;
    }
    // Code 3 gives three times the range of one output, 3 * 20 = 60.
    const double i[] = {20, 20, 20, 60};
    for (int c = 0; c < 4; ++c) {
        d.TypConectI = c;
        EXPECT_EQ(d.MaxCurrent(), i[c]) << c;
    }
}

TEST(PowerRele, KindNamesResultsAndZoneRange) {
    EXPECT_EQ(TDataPowerRele::GetTestKindName(6), "Сброс S2");
    EXPECT_EQ(TDataPowerRele::GetTestKindName(8), "S = U · I ( Phi )");
    EXPECT_EQ(TDataPowerRele::GetTestKindName(11), "Мощность цепей напряжения");
    EXPECT_EQ(TDataPowerRele::GetTestKindName(20), "U = f ( I )");
    EXPECT_EQ(TDataPowerRele::GetTestKindName(12), "");
    EXPECT_EQ(TDataPowerRele::GetTestKindName(-1), "");

    TDataPowerRele d;
    // Both start at 5 so that the zeros show that GetZoneRange writes them even without a zone
    // result.
    double start = 5, end = 5;
    d.GetZoneRange(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 0);
    EXPECT_EQ(d.GetManualKind(), -1);
    // A kind without a result of its own gives null, so a caller with an arbitrary kind must check
    // the pointer before using it.
    EXPECT_EQ(d.AddResult(10), nullptr);

    d.AddResult(ptkMoveU);
    auto* z = static_cast<TResZona*>(d.AddResult(ptkZona));
    z->OperateUp = 300;
    z->OperateDown = 60;
    // This second zone keeps its initial angles. Index 1 and the range below show that the first
    // zone is the one that is found.
    d.AddResult(ptkZona);
    EXPECT_EQ(d.FindResult(ptkZona), 1);
    EXPECT_EQ(d.FindResult(ptkUforI), -1);
    d.GetZoneRange(start, end);
    // The zone runs through zero: 300 is above the end of 60, so the start becomes 300 - 360 = -60
    // and stays below the end.
    EXPECT_EQ(start, -60);
    EXPECT_EQ(end, 60);
    EXPECT_EQ(d.GetManualKind(), -1);  // the first result decides

    d.ClearResults();
    d.ParamZona.Messages = {"x"};
    d.AddResult(ptkManualIforFi);
    EXPECT_EQ(d.GetManualKind(), 2);
    d.ClearResults();
    // ClearResults empties the zone messages along with the results, so an old search leaves no
    // lines behind.
    EXPECT_TRUE(d.ParamZona.Messages.empty());
    d.AddResult(ptkManualUforI);
    EXPECT_EQ(d.GetManualKind(), 0);
}
