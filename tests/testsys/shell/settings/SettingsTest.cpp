// Calibrate.clb, Duzu.cft, Duzu.cfn, the range table and the DAC scale factors.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include <sys/stat.h>

#include "platform/CodePage.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempDir.h"
#include "testsys/shell/settings/Settings.h"

namespace {

// Passed as today's date wherever a read may fall back to defaults, so the results do not depend
// on the clock.
constexpr double kToday = 45500.0;  // 2024-07-29

// A file that cannot be read comes back empty, so the two layout tests assert the size before they
// index into it.
Bytes ReadFile(const std::string& path) {
    const auto data = ReadWholeFile(path);
    return data ? *data : Bytes{};
}

double F64At(const Bytes& b, size_t at) {
    double v;
    // Fields sit at odd offsets such as 131, where a double may not be read through a pointer,
    // hence the copy. The offset is not checked against the size.
    std::memcpy(&v, b.data() + at, 8);
    return v;
}

int32_t I32At(const Bytes& b, size_t at) {
    int32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// The record a read must leave behind when there is no usable file; the tests compare against it
// and also start from it.
TCalibration Defaults() {
    TCalibration c;
    c.CalibrationDate = kToday;
    SetDefaultCalibration(c);
    return c;
}

/// A calibration file made by hand: date 44000, the name, the 45 coefficients 100, 101, ...,
/// then `delays` Doubles 1, 2, ...
Bytes HandMadeCalibration(const std::string& version, const std::string& name, int delays) {
    ByteWriter w;
    const auto h = TDataFileHeader::Make("CLB", version, "Calibrate koeficients", "someone else");
    w.Raw(h.Bytes.data(), h.Bytes.size());
    w.F64(44000);
    WriteFileString(w, name);
    // Each coefficient carries its own position, so a field read from the wrong place shows up as
    // a wrong number: the 45th and last must be 144.
    for (int i = 0; i < 45; ++i) w.F64(100 + i);
    for (int i = 0; i < delays; ++i) w.F64(1 + i);
    return w.Take();
}

/// Runs a test in another current folder and restores the first one.
class OtherCurrentFolder {
public:
    explicit OtherCurrentFolder(const std::string& folder) {
        // EXPECT is used because ASSERT returns from the function, which a constructor or
        // destructor does not allow. The old folder has to be saved before chdir, or there is no
        // way back.
        EXPECT_NE(::getcwd(previous_, sizeof previous_), nullptr);
        EXPECT_EQ(::chdir(folder.c_str()), 0);
    }
    ~OtherCurrentFolder() { EXPECT_EQ(::chdir(previous_), 0); }
    static std::string Now() {
        char buf[PATH_MAX];
        return ::getcwd(buf, sizeof buf) ? buf : "";
    }

private:
    char previous_[PATH_MAX];
};

}  // namespace

// --- Range table and scale factors --------------------------------------------------------------

TEST(DeviceRangeTable, DerivedFromTheTwoMaxima) {
    const TDeviceRangeTable t = MakeDeviceRangeTable();
    EXPECT_EQ(t.UMaxAC, 125.0);
    EXPECT_EQ(t.IMaxAC, 25.0);
    // Both samples are 1.4 times the AC maximum: 125 gives 175 and 100 gives 140. The product may
    // land just below a whole number, where truncation would lose one.
    EXPECT_EQ(t.UMaxDC, 175.0);  // rounded, not truncated
    EXPECT_EQ(t.IMaxDC, 12.5);
    EXPECT_EQ(t.FreqMin, 1.0);
    EXPECT_EQ(t.FreqMax, 1000.0);
    EXPECT_EQ(MakeDeviceRangeTable(100, 30).UMaxDC, 140.0);
    EXPECT_EQ(DeviceRangeTable.UMaxDC, 175.0);  // ready before anything runs

    const TDacFactors f = MakeDacFactors();
    // The plain factors spread 65536 codes over the maximum: 524.288 per unit of voltage and
    // 2621.44 per unit of current.
    EXPECT_DOUBLE_EQ(f.DacFactorU, 65536.0 / 125);
    EXPECT_DOUBLE_EQ(f.DacFactorI, 65536.0 / 25);
    // The maximum effective value times sqrt(2) is full scale.
    EXPECT_NEAR(125 * std::sqrt(2.0) * f.DacFactorUPeak, 32767, 1e-9);
    // The peak factors go by the amplitude instead: 25 effective peaks at about 35.36, so the
    // factor is about 926.8 and the peak lands on 32767, the largest signed 16-bit value.
    EXPECT_NEAR(25 * std::sqrt(2.0) * f.DacFactorIPeak, 32767, 1e-9);
    EXPECT_EQ(DacFactors.DacFactorU, f.DacFactorU);
}

// --- Calibrate.clb ----------------------------------------------------------------------------

TEST(CalibrationFile, LayoutByteForByte) {
    TempDir dir;
    TCalibration c = Defaults();
    c.CalibrationDate = 45123.5;
    c.CalibratorName = "Петров";
    // The changed fields stand at the edges of the groups: first coefficient, last coefficient,
    // last trip delay and first return delay. A shift by one field would therefore be seen.
    c.KUa = 1.01;
    c.StepI_d = 0.5;
    c.TimeTripOut[7] = 6.0;
    c.TimeReturnOut[0] = 7.0;
    ASSERT_TRUE(WriteCalibrationFile(dir.Path(), c));

    const Bytes f = ReadFile(dir.File("Calibrate.clb"));
    // Header 131, date 8, name length 4 plus six letters, then 45 coefficients and 16 delays of 8
    // bytes each: 637 in all.
    ASSERT_EQ(f.size(), 131u + 8 + (4 + 6) + 61 * 8);
    // The explicit length 11 is needed because the literal contains zeros and would otherwise end
    // after "CLB".
    EXPECT_EQ(std::string(f.begin(), f.begin() + 11), std::string("CLB\0V3.1\0\0\0", 11));
    EXPECT_EQ(std::string(f.begin() + 11, f.begin() + 32), "Calibrate koeficients");
    EXPECT_EQ(F64At(f, 131), 45123.5);
    // The length counts bytes as stored: six Cyrillic letters take 6 bytes in CP1251, not the 12
    // of UTF-8.
    EXPECT_EQ(I32At(f, 139), 6);
    EXPECT_EQ(FromCp1251(std::string(f.begin() + 143, f.begin() + 149)), "Петров");
    // 131 + 8 + 4 + 6. The name has no fixed width, so every later offset moves with its length.
    const size_t first = 149;  // field 3
    const double expected[] = {
        1.01,   0,     1,      0,     1,     0,   1,   0,   1, 0, 1, 0,  // AC coefficients
        1,                                                               // KF
        57.74,  0,     57.74,  -120,  57.74, 120,                        // voltages
        1,      0,     1,      -120,  1,     120, 50,                    // currents, F
        0.0001, 0.001, 0.0001, 0.001, 0.001,                             // steps
        1,      1,     1,      1,     1,     1,   0,   0,   0, 0, 0, 0,  // DC
        0.0001, 0.5,                                                     // DC steps
        4.8,    4.8,   4.8,    4.8,   4.8,   4.8, 4.8, 6.0,              // trip delays
        7.0,    5.8,   5.8,    5.8,   5.8,   5.8, 5.8, 5.8};             // return delays
    // The loop below runs to 61, so a value dropped from the table must fail here rather than be
    // read past its end.
    static_assert(std::size(expected) == 61);
    for (size_t k = 0; k < 61; ++k)
        EXPECT_EQ(F64At(f, first + 8 * k), expected[k]) << "field " << k + 3;

    TCalibration back;
    // The record returns with its own date 45123.5; today's date is used only when the defaults
    // are taken.
    EXPECT_EQ(ReadCalibrationFile(dir.Path(), back, kToday), OwnFileRead::Read);
    EXPECT_EQ(back, c);
}

TEST(CalibrationFile, OlderVersionsCarryFewerDelays) {
    TempDir dir;
    // V3.1 stores eight trip delays and then eight return delays, V3.0 one of each, V1.0 none. As
    // the delays are numbered from 1, the first return delay is the ninth value in V3.1 but the
    // second in V3.0.
    const struct {
        const char* version;
        int delays;
        double trip1, return1;
    } cases[] = {{"V3.1", 16, 1, 9}, {"V3.0", 2, 1, 2}, {"V1.0", 0, 4.8, 5.8}};
    for (const auto& k : cases) {
        WriteFileAtomic(dir.File("Calibrate.clb"),
                        HandMadeCalibration(k.version, "Иванов", k.delays));
        // A fresh record each round keeps the delays of one version from passing for those of the
        // next.
        TCalibration c = Defaults();
        EXPECT_EQ(ReadCalibrationFile(dir.Path(), c, kToday), OwnFileRead::Read) << k.version;
        EXPECT_EQ(c.CalibrationDate, 44000) << k.version;
        EXPECT_EQ(c.CalibratorName, "Иванов");
        EXPECT_EQ(c.KUa, 100);
        EXPECT_EQ(c.StepI_d, 144);
        EXPECT_EQ(c.TimeTripOut[0], k.trip1) << k.version;
        EXPECT_EQ(c.TimeReturnOut[0], k.return1) << k.version;
        // Outputs 2..8 keep 4.8 and 5.8 ms unless the file carries them.
        EXPECT_EQ(c.TimeTripOut[1], k.delays == 16 ? 2 : 4.8) << k.version;
        EXPECT_EQ(c.TimeReturnOut[7], k.delays == 16 ? 16 : 5.8) << k.version;
    }
}

TEST(CalibrationFile, VersionIsTheTextUpToItsFirstZero) {
    TempDir dir;
    Bytes file = HandMadeCalibration("V3.1", "", 16);
    // The version starts at byte 4, so "V3.1" fills bytes 4 to 7 and its zero is byte 8. A
    // comparison of the whole field would reject this file.
    file[9] = 'x';  // after the zero that ends "V3.1"
    WriteFileAtomic(dir.File("Calibrate.clb"), file);
    TCalibration c = Defaults();
    EXPECT_EQ(ReadCalibrationFile(dir.Path(), c, kToday), OwnFileRead::Read);
}

TEST(CalibrationFile, ForeignMissingAndBrokenFilesGiveDefaultsDatedToday) {
    TempDir dir;
    const Bytes good = HandMadeCalibration("V3.1", "Иванов", 16);
    Bytes title = good;
    title[20] = 'X';
    // A file that is absent or not recognised gives the defaults silently; one that is recognised
    // but too short also shows an error. The header cut at 130 is one byte short of its 131.
    const struct {
        const char* what;
        std::optional<Bytes> data;
        const char* message;
    } cases[] = {
        {"missing", std::nullopt, nullptr},
        {"version V2.0", HandMadeCalibration("V2.0", "x", 16), nullptr},
        {"other title", title, nullptr},
        {"cut in the delays", Bytes(good.begin(), good.end() - 1),
         "Ошибка чтения коэффициентов калибровки <calibrate.clb>!"},
        {"cut in the header", Bytes(good.begin(), good.begin() + 130),
         "Ошибка чтения коэффициентов калибровки <calibrate.clb>!"},
    };
    for (const auto& k : cases) {
        ScriptedMessages messages;
        TCalibration c = Defaults();
        // These values differ from the defaults on purpose, so a field the reader failed to reset
        // would show.
        c.CalibrationDate = 1;
        c.KUa = 3;
        c.TimeTripOut[4] = 9;
        ReadCalibrationData(k.data, c, kToday);
        // A partial read is not kept: the file cut in the delays still holds all 45 coefficients,
        // yet the record ends up entirely default.
        EXPECT_EQ(c, Defaults()) << k.what;
        EXPECT_EQ(messages.Texts(),
                  k.message ? std::vector<std::string>{k.message} : std::vector<std::string>{})
            << k.what;
    }
}

TEST(CalibrationFile, WrittenIntoTheGivenFolderWhateverTheCurrentOne) {
    TempDir program, elsewhere;
    // Declared after the folders, so it is destroyed first and the process leaves `elsewhere`
    // before that folder goes.
    const OtherCurrentFolder cd(elsewhere.Path());
    // Taken after the change of folder, so the last check shows that writing does not move the
    // process elsewhere.
    const std::string before = OtherCurrentFolder::Now();
    ASSERT_TRUE(WriteCalibrationFile(program.Path(), Defaults()));
    EXPECT_TRUE(FileExists(program.File("Calibrate.clb")));
    EXPECT_FALSE(FileExists(elsewhere.File("Calibrate.clb")));
    EXPECT_EQ(OtherCurrentFolder::Now(), before);
}

TEST(CalibrationFile, FailedWriteShowsTheErrorAndKeepsTheOldFile) {
    ScriptedMessages messages;
    TempDir dir;
    // Written before the limit applies, so that there is an old file for the failed write to
    // damage.
    ASSERT_TRUE(WriteCalibrationFile(dir.Path(), Defaults()));
    const Bytes before = ReadFile(dir.File("Calibrate.clb"));
    TCalibration changed = Defaults();
    changed.KF = 2;
    {
        // The braces end the limit right after the attempt, before anything else in the process
        // needs to write.
        FileSizeLimit limit(0);  // a disk that takes no more bytes
        EXPECT_FALSE(WriteCalibrationFile(dir.Path(), changed));
    }
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"Ошибка записи файла коэффициентов калибровки "
                                       "<calibrate.clb>!\nНедостаточно места на диске."});
    // The old bytes survive, so new content must not be written over the file in place.
    EXPECT_EQ(ReadFile(dir.File("Calibrate.clb")), before);
}

// --- Duzu.cft ---------------------------------------------------------------------------------

TEST(SettingsFile, DefaultsByteForByte) {
    namespace o = SettingsFileOffset;
    TempDir dir;
    const TSettings s = DefaultSettings();
    ASSERT_TRUE(WriteSettingsFile(dir.Path(), s));
    const Bytes f = ReadFile(dir.File("Duzu.cft"));
    ASSERT_EQ(f.size(), 845u);
    EXPECT_EQ(std::string(f.begin(), f.begin() + 11), std::string("CFT\0V3.1\0\0\0", 11));
    EXPECT_EQ(std::string(f.begin() + 11, f.begin() + 29), "Configuration file");
    EXPECT_EQ(f[29], 0);
    EXPECT_EQ(I32At(f, o::PortNumber), 1);
    EXPECT_EQ(f[o::AutoSave], 1);
    EXPECT_EQ(f[o::AddResult], 1);
    // The graph block is compared with its own serializer here; its single fields are checked
    // further down.
    EXPECT_EQ(Bytes(f.begin() + o::StoredConfigGraph, f.begin() + o::DisplayColors),
              ConfigGraphToBytes(s.StoredConfigGraph));
    EXPECT_EQ(I32At(f, o::DisplayColors), 0x0000FFFF);
    // Entry 13 is input 8 and entry 21 is output 8, so inputs take 6 to 13 and outputs 14 to 21.
    // The report colours follow the same order, which puts output 7 at 20.
    EXPECT_EQ(I32At(f, o::DisplayColors + 4 * 13), 0x00008080);  // binary input 8
    EXPECT_EQ(I32At(f, o::DisplayColors + 4 * 21), 0x00FFFFFF);  // binary output 8
    EXPECT_EQ(I32At(f, o::ReportBackgroundColor), 0xFFFFFF);
    EXPECT_EQ(I32At(f, o::ReportAxesColor), 0xC0C0C0);
    EXPECT_EQ(I32At(f, o::ReportTextColor), 0);
    EXPECT_EQ(f[o::ReportGridVisible], 1);
    // Three filler bytes follow each one-byte field ahead of the next 4-byte one. They must be
    // zero, or equal settings would give different files.
    EXPECT_EQ(Bytes(f.begin() + 742, f.begin() + 745), Bytes(3, 0));
    EXPECT_EQ(I32At(f, o::ReportGridColor), 0xE6E6E6);
    EXPECT_EQ(f[o::ReportGridStyle], 0);
    EXPECT_EQ(Bytes(f.begin() + 750, f.begin() + 753), Bytes(3, 0));
    EXPECT_EQ(I32At(f, o::ReportColors), 0x0000D2D2);
    EXPECT_EQ(I32At(f, o::ReportColors + 4 * 20), 0);  // binary output 7
    // The speed is the last field: it starts at 841 and ends the file at 845.
    EXPECT_EQ(I32At(f, o::PortSpeed), 115200);

    // The test system's own graph values over the library's defaults.
    const TConfigGraph& g = s.StoredConfigGraph;
    EXPECT_EQ(g.LastWindowAxisBand, 27);
    EXPECT_EQ(g.AxisX.Name, "");
    EXPECT_FALSE(g.AxisX.TicksAtSamples);
    EXPECT_EQ(g.AxisY.TickCount, 5);
    EXPECT_EQ(g.AxisY.Scale, 0.75);
    EXPECT_EQ(g.RecordFormat, 2);
    // Every other byte of the block is the library's default.
    namespace go = ConfigGraphOffset;
    namespace ao = ConfigAxisOffset;
    TConfigGraph library;
    SetDefaultConfigGraph(library);
    const Bytes own = ConfigGraphToBytes(g), lib = ConfigGraphToBytes(library);
    // The byte ranges in which the test system may differ from the library. An override added to
    // the defaults needs its range here, or the loop below reports its bytes.
    const struct {
        size_t at, size;
    } ownFields[] = {{go::LastWindowAxisBand, 4},
                     {go::AxisX + ao::Name, 11},
                     {go::AxisX + ao::TicksAtSamples, 1},
                     {go::AxisY + ao::TickCount, 4},
                     {go::AxisY + ao::Scale, 8}};
    for (size_t i = 0; i < kConfigGraphSize; ++i) {
        // Each range is half-open: a field of size 4 at `at` covers `at` to `at` + 3.
        const bool isOwn = std::any_of(std::begin(ownFields), std::end(ownFields),
                                       [i](auto f) { return i >= f.at && i < f.at + f.size; });
        if (!isOwn) {
            EXPECT_EQ(own[i], lib[i]) << "byte " << i;
        }
    }
}

TEST(SettingsFile, RoundTripAndAFileWithoutThePortSpeed) {
    TempDir dir;
    TSettings s = DefaultSettings();
    s.PortNumber = 4;
    s.AddResult = false;
    s.StoredConfigGraph.BackgroundColor = clWhite;
    s.DisplayColors[21] = 0x123456;
    s.ReportGridStyle = PenStyle::Dot;
    s.PortSpeed = 9600;  // kept although not offered
    ASSERT_TRUE(WriteSettingsFile(dir.Path(), s));
    TSettings back;
    EXPECT_EQ(ReadSettingsFile(dir.Path(), back), OwnFileRead::Read);
    EXPECT_EQ(back, s);

    const Bytes full = ReadFile(dir.File("Duzu.cft"));
    // Dropping the last 4 of 845 bytes removes exactly the port speed, and such a file is still
    // accepted.
    WriteFileAtomic(dir.File("Duzu.cft"), Bytes(full.begin(), full.begin() + 841));
    // Cleared so that the 9600 from the first read cannot stand in for the fallback speed.
    back = TSettings{};
    EXPECT_EQ(ReadSettingsFile(dir.Path(), back), OwnFileRead::Read);
    EXPECT_EQ(back.PortSpeed, 115200);
    // This colour is the field just before the cut, so everything ahead of the missing speed is
    // still taken from the file.
    EXPECT_EQ(back.DisplayColors[21], 0x123456);
}

TEST(SettingsFile, BadFilesGiveTheDefaults) {
    TempDir dir;
    ASSERT_TRUE(WriteSettingsFile(dir.Path(), DefaultSettings()));
    const Bytes good = ReadFile(dir.File("Duzu.cft"));
    Bytes version = good;
    // Byte 7 is the last character of "V3.1", so the file now claims V3.2 and is passed over
    // without a message.
    version[7] = '2';
    const char* readError = "Ошибка чтения файла конфигурации <duzu.cft>!";
    // Ending at 841 is a valid file without the speed, but ending at 843 leaves half a number and
    // is an error.
    const struct {
        const char* what;
        std::optional<Bytes> data;
        const char* message;
    } cases[] = {
        {"missing", std::nullopt, nullptr},
        {"version V3.2", version, nullptr},
        {"cut inside the port speed", Bytes(good.begin(), good.begin() + 843), readError},
        {"cut inside the graph configuration", Bytes(good.begin(), good.begin() + 400), readError},
        {"cut inside the header", Bytes(good.begin(), good.begin() + 100), readError},
    };
    for (const auto& k : cases) {
        ScriptedMessages messages;
        TSettings s = DefaultSettings();
        s.PortNumber = 7;
        s.StoredConfigGraph.AxisY.TickCount = 9;
        // The defaults are laid over the record the caller passes, not over an empty one, so this
        // field has to survive the fallback.
        s.StoredConfigGraph.ViewEffective = 1;  // not set by the defaults
        ReadSettingsData(k.data, s);
        TSettings expected = DefaultSettings();
        expected.StoredConfigGraph.ViewEffective = 1;
        EXPECT_EQ(s, expected) << k.what;
        EXPECT_EQ(messages.Texts(),
                  k.message ? std::vector<std::string>{k.message} : std::vector<std::string>{})
            << k.what;
    }
}

TEST(SettingsFile, StoredGraphConfigurationIsValidatedOnLoad) {
    TempDir dir;
    TSettings s = DefaultSettings();
    ASSERT_TRUE(WriteSettingsFile(dir.Path(), s));
    Bytes f = ReadFile(dir.File("Duzu.cft"));
    // Three offsets add up: the block within the file, the axis within the block and the field
    // within the axis.
    const size_t tickCount = SettingsFileOffset::StoredConfigGraph + ConfigGraphOffset::AxisY +
                             ConfigAxisOffset::TickCount;
    // The default count is 5, so its upper bytes are already zero and changing the low byte alone
    // makes it 1.
    f[tickCount] = 1;  // one division: the tick step would divide by zero
    f[SettingsFileOffset::ReportGridStyle] = 99;
    WriteFileAtomic(dir.File("Duzu.cft"), f);
    TSettings back;
    // Values out of range do not reject the file. Each is mended on its own: the tick count is
    // raised to 2 and the unknown pen style becomes solid.
    ASSERT_EQ(ReadSettingsFile(dir.Path(), back), OwnFileRead::Read);
    EXPECT_EQ(back.StoredConfigGraph.AxisY.TickCount, 2);
    EXPECT_EQ(back.ReportGridStyle, PenStyle::Solid);
}

TEST(SettingsFile, FailedWriteShowsTheError) {
    ScriptedMessages messages;
    TempDir dir;
    // The subfolder does not exist and the writer does not create it, so the call has to fail.
    EXPECT_FALSE(WriteSettingsFile(dir.File("missing/"), DefaultSettings()));
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{
                  "Ошибка записи файла конфигурации <duzu.cft>!\nПапка не найдена."});
}

// --- Duzu.cfn ---------------------------------------------------------------------------------

namespace {

// The count and the number of strings are separate so that a file can promise more, or fewer,
// names than it holds.
Bytes HandMadeNames(int32_t count, int strings) {
    ByteWriter w;
    const auto h = NamesHeader();
    w.Raw(h.Bytes.data(), h.Bytes.size());
    w.I32(count);
    for (int i = 0; i < strings; ++i) WriteFileString(w, "obj" + std::to_string(i) + ".gnr");
    return w.Take();
}

}  // namespace

TEST(NamesFile, RoundTrip) {
    TempDir dir;
    TNameObj names;
    names[0] = "/objects/источник.gnr";
    names[12] = "/objects/l.mrl";
    ASSERT_TRUE(WriteNamesFile(dir.Path(), names));
    const Bytes f = ReadFile(dir.File("Duzu.cfn"));
    EXPECT_EQ(std::string(f.begin(), f.begin() + 11), std::string("CFN\0V1.6\0\0\0", 11));
    // The count is 13 although two names are set; each of the other eleven is stored as a bare
    // 4-byte length of zero.
    EXPECT_EQ(I32At(f, 131), 13);
    // The first name is measured after conversion because its Cyrillic letters take one byte each
    // in the file. The other is plain ASCII and has the same size either way.
    EXPECT_EQ(f.size(), 131u + 4 + 13 * 4 + ToCp1251(names[0]).size() + names[12].size());
    TNameObj back;
    // An empty name in the file must overwrite what the record held, not leave it.
    back[5] = "stale";
    EXPECT_EQ(ReadNamesFile(dir.Path(), back), OwnFileRead::Read);
    EXPECT_EQ(back, names);
}

TEST(NamesFile, CountDecidesWhichEntriesAreRead) {
    // The number read is the count held between 0 and 13, so -3 reads nothing. With a count of 20
    // and 13 strings, a fourteenth read would run out of data, so the result Read shows that the
    // reader stops in time.
    const struct {
        const char* what;
        int32_t count;
        int strings;
        int read;  // entries read from the file; the others keep "kept"
    } cases[] = {
        {"eleven: the MRZS entries keep their values", 11, 11, 11},
        {"more than thirteen: the rest is not read", 20, 13, 13},
        {"negative", -3, 0, 0},
        {"zero", 0, 0, 0},
    };
    for (const auto& k : cases) {
        TNameObj names;
        names.fill("kept");
        EXPECT_EQ(ReadNamesData(HandMadeNames(k.count, k.strings), names), OwnFileRead::Read)
            << k.what;
        for (int i = 0; i < 13; ++i)
            EXPECT_EQ(names[i], i < k.read ? "obj" + std::to_string(i) + ".gnr" : "kept")
                << k.what << " " << i;
    }
}

TEST(NamesFile, BadFilesEmptyTheNames) {
    Bytes hugeString = HandMadeNames(13, 1);
    // Close to the largest 32-bit value, so adding it to a position in 32 bits would overflow. The
    // reader must find the length too big for the file without that sum going wrong.
    const int32_t huge = 0x7FFFFFF0;
    // The first string's length follows the 131-byte header and the 4-byte count, hence 135.
    std::memcpy(hugeString.data() + 135, &huge, 4);
    Bytes foreign = HandMadeNames(13, 13);
    foreign[0] = 'X';
    const char* readError = "Ошибка чтения файла наименований <duzu.cfn>!";
    const struct {
        const char* what;
        std::optional<Bytes> data;
        const char* message;
    } cases[] = {
        {"missing", std::nullopt, nullptr},
        {"other tag", foreign, nullptr},
        {"fewer strings than counted", HandMadeNames(13, 5), readError},
        {"string longer than the file", hugeString, readError},
    };
    for (const auto& k : cases) {
        ScriptedMessages messages;
        TNameObj names;
        names.fill("kept");
        ReadNamesData(k.data, names);
        // Names read before the error are dropped too: with five strings of thirteen, even those
        // five end up empty.
        EXPECT_EQ(names, TNameObj{}) << k.what;
        EXPECT_EQ(messages.Texts(),
                  k.message ? std::vector<std::string>{k.message} : std::vector<std::string>{})
            << k.what;
    }
}

// --- Start-up ---------------------------------------------------------------------------------

TEST(DeviceSettingsStart, ReadsEveryFileAndAFileThatCannotBeOpenedStopsNothing) {
    TempDir dir;
    TNameObj names;
    names[1] = "dist.dys";
    ASSERT_TRUE(WriteNamesFile(dir.Path(), names));
    TCalibration cal = Defaults();
    cal.KF = 1.5;
    ASSERT_TRUE(WriteCalibrationFile(dir.Path(), cal));
    // A folder under the file's name makes the path exist while reading it fails, even for a user
    // with full rights.
    ASSERT_EQ(::mkdir(dir.File("Duzu.cft").c_str(), 0700), 0);  // exists, cannot be read

    // The globals are spoiled first, so the checks below pass only if InitDeviceSettings fills
    // them itself.
    Settings.PortNumber = 99;
    DeviceRangeTable = {};
    InitDeviceSettings(dir.Path(), kToday);
    EXPECT_EQ(NameObj[1], "dist.dys");
    EXPECT_EQ(Settings, DefaultSettings());
    // The names and the calibration come from their files although the settings could not be read:
    // one failure does not stop the others.
    EXPECT_EQ(Calibration.KF, 1.5);
    EXPECT_EQ(DeviceRangeTable.UMaxDC, 175.0);
    EXPECT_EQ(DacFactors.DacFactorI, 65536.0 / 25);
}

TEST(DeviceSettingsStart, EmptyFolderGivesDefaultsDatedToday) {
    TempDir dir;
    InitDeviceSettings(dir.Path(), kToday);
    EXPECT_EQ(Calibration, Defaults());
    EXPECT_EQ(Settings, DefaultSettings());
    // The globals outlive a test, so names loaded by an earlier one must be emptied here, not just
    // left alone.
    EXPECT_EQ(NameObj, TNameObj{});
    // This one uses the real clock, so only a lower bound can be checked.
    EXPECT_GT(CurrentDate(), 45000.0);  // after 2023
}
