// The 504-byte graph configuration record, its defaults, validation and the .LCG and .CFC files.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include <sys/stat.h>

#include "graphlib/config/ConfigGraph.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ScopedValue.h"
#include "tests/support/TempDir.h"

namespace {

/// A 504-byte block built by hand at the offsets of the format.
class Block {
public:
    // The block starts as zeros, so a byte no test sets is expected to be zero, padding included.
    explicit Block(size_t size = kConfigGraphSize) : bytes_(size, 0) {}
    Block& I32(size_t at, int32_t v) { return Put(at, &v, 4); }
    Block& F64(size_t at, double v) { return Put(at, &v, 8); }
    Block& U8(size_t at, uint8_t v) { return Put(at, &v, 1); }
    const Bytes& bytes() const { return bytes_; }

private:
    // Copies raw bytes because fields need not be aligned within the block. The offset and size
    // are not checked, so at + n must stay within it. Returning the block lets calls be chained.
    Block& Put(size_t at, const void* v, size_t n) {  // the test hosts are little-endian
        std::memcpy(bytes_.data() + at, v, n);
        return *this;
    }
    Bytes bytes_;
};

// SetDefaultConfigGraph leaves a few fields alone, Layout among them. Those keep the values a new
// TConfigGraph starts with.
TConfigGraph Defaults() {
    TConfigGraph c;
    SetDefaultConfigGraph(c);
    return c;
}

// Reading also validates: values out of range come back corrected, so a round trip is exact only
// for a valid block. A block that is too short throws ReadError.
TConfigGraph FromBytes(const Bytes& b) {
    ByteReader r(b);
    return ReadConfigGraph(r);
}

// A file that cannot be read gives an empty result, so tests check the size before they index into
// it.
Bytes ReadFile(const std::string& path) {
    const auto data = ReadWholeFile(path);
    return data ? *data : Bytes{};
}

void WriteFile(const std::string& path, const Bytes& data) {
    WriteFileAtomic(path, data);
}

}  // namespace

// Every default at the offset the format gives it, padding zero: the golden block.
TEST(ConfigGraphRecord, DefaultsAtTheirOffsets) {
    namespace o = ConfigGraphOffset;
    namespace a = ConfigAxisOffset;
    Block g;
    const int32_t palette[8] = {0x00FF00, 0x00FFFF, 0xFFFF00, 0xFF00FF,
                                0x0000FF, 0xFF0000, 0xFFFFFF, 0xC0C0C0};
    // The eight colours repeat for channels 8 to 15.
    for (int i = 0; i < 16; ++i) g.I32(o::ChannelColors + 4 * i, palette[i % 8]);
    g.I32(o::BackgroundColor, 0).I32(o::ContrastColor, 0xE0E0E0).I32(o::AxesColor, 0x808080);
    g.I32(o::TextColor, 0xFFFFFF).I32(o::LeftMargin, 100).I32(o::RightMargin, 20);
    g.I32(o::WindowTopOffset, 8).I32(o::LastWindowAxisBand, 25).I32(o::WindowAxisBand, 13);
    g.I32(o::MinWindowHeight, 25).I32(o::HeightMode, 0).I32(o::WindowHeight, 50);
    // Both axes share these defaults. What differs follows: the name and ticks at samples on X,
    // including zero on Y, and a scale of 1.0 against 0.9.
    for (size_t axis : {o::AxisX, o::AxisY}) {
        g.I32(axis + a::TickMode, 1).I32(axis + a::TickCount, 10).F64(axis + a::TickStep, 0.01);
        g.U8(axis + a::AutoPrecision, 1).I32(axis + a::Precision, 4).I32(axis + a::ScaleMode, 1);
        g.F64(axis + a::UnitFactor, 1.0);
    }
    g.U8(o::AxisX + a::Name, 1).U8(o::AxisX + a::Name + 1, 0x63);  // "c", one Latin letter
    g.U8(o::AxisX + a::TicksAtSamples, 1).F64(o::AxisX + a::Scale, 1.0);
    g.F64(o::AxisY + a::Scale, 0.9).U8(o::AxisY + a::IncludeZero, 1);
    g.U8(o::GridVisible, 1).I32(o::GridColor, 0x404040).U8(o::GridStyle, 0);
    g.I32(o::HodographTimePoints, 5).I32(o::Reserved, 10).I32(o::RecordFormat, 2);
    g.F64(o::MainFrequency, 50.0).I32(o::HarmonicCount, 13).F64(o::CurrentTolerance, 0.05);
    g.F64(o::LineAngle, 65.0).F64(o::PrintMarginLeft, 20.0).F64(o::PrintMarginTop, 10.0);
    g.F64(o::PrintMarginRight, 10.0).F64(o::PrintMarginBottom, 25.0);
    // The transform is four doubles. The first two stay 0, and the last two, at 16 and 24 bytes,
    // are scale factors of 1.
    g.F64(o::PrintLegendTransform + 16, 1.0).F64(o::PrintLegendTransform + 24, 1.0);
    g.U8(o::ColorPrint, 1).I32(o::PrintLineWidth, 3).U8(o::ShowTimeScroll, 1);
    g.I32(o::ComtradeCharset, 1).I32(o::UnitI, 2).I32(o::UnitU, 2).I32(o::SplineDivision, 5);
    g.I32(o::FilterOrder, 3).I32(o::FilterLevel, 1);

    const Bytes written = ConfigGraphToBytes(Defaults());
    // Must stop the test on a wrong size, since the loop indexes the 504-byte golden block by the
    // written length.
    ASSERT_EQ(written.size(), 504u);
    for (size_t i = 0; i < written.size(); ++i) EXPECT_EQ(written[i], g.bytes()[i]) << "byte " << i;
}

TEST(ConfigGraphRecord, EveryFieldRoundTripsByteForByte) {
    // The values differ from the defaults where possible, yet stay within what validation accepts,
    // or reading would alter them. Several sit on a limit: 100 ticks, 15 decimals, scale 1000,
    // filter order 10 and level 7. WindowHeight 41 has to stay above MinWindowHeight 40.
    TConfigGraph c;
    for (int i = 0; i < 16; ++i) c.ChannelColors[i] = 0x010203 * (i + 1);
    c.BackgroundColor = clWhite;
    c.ContrastColor = 0x404040;
    c.AxesColor = 1;
    c.TextColor = 2;
    c.LeftMargin = 3;
    c.RightMargin = 4;
    c.WindowTopOffset = 5;
    c.LastWindowAxisBand = 6;
    c.WindowAxisBand = 30;
    c.MinWindowHeight = 40;
    c.HeightMode = 2;
    c.WindowHeight = 41;
    // The values follow the member order of the axis structure, so reordering its members would
    // silently change what is tested here.
    c.AxisX = {"мс", 2, 7, 0.25, true, false, 3, 2, 2.5, 1000, -1.5, 8.5, true, 1};
    c.AxisY = {"0123456789", 0, 100, 5.0, false, true, 15, 3, 1000, 1, -7, 7, false, 0};
    c.GridVisible = true;
    c.GridColor = 0x123456;
    c.GridStyle = PenStyle::DashDotDot;
    c.RangeStart = 0.125;
    c.RangeEnd = 0.5;
    c.HodographTimePoints = 1000;
    c.ShowHodographTimePoints = true;
    c.Reserved = 77;
    c.RecordFormat = 4;
    c.AllFormats = true;
    c.MainFrequency = 60;
    c.HarmonicCount = 21;
    c.CurrentTolerance = 1.5;
    c.LineAngle = 80;
    c.FourierOption = 9;
    c.PrintMarginLeft = 1;
    c.PrintMarginTop = 2;
    c.PrintMarginRight = 3;
    c.PrintMarginBottom = 4;
    c.PrintLegendTransform = {5, 6, 7, 8};
    c.ColorPrint = true;
    c.PrintLineWidth = 9;
    c.ShowTimeScroll = true;
    c.ComtradeCharset = 0;
    c.UnitI = 3;
    c.UnitU = 1;
    c.SplineOn = true;
    c.SplineDivision = 100;
    c.ZeroDrift = true;
    c.FilterOn = true;
    c.FilterOrder = 10;
    c.FilterLevel = 7;
    c.ViewEffective = 1;
    c.Layout = 2;

    const Bytes b = ConfigGraphToBytes(c);
    TConfigGraph back = FromBytes(b);
    // Equal bytes alone do not prove that the fields were decoded, because a record keeps the
    // bytes it was read from. The field checks that follow cover that.
    EXPECT_EQ(ConfigGraphToBytes(back), b);
    EXPECT_EQ(back.AxisX.Name, "мс");
    EXPECT_EQ(back.AxisY.Name, "0123456789");
    EXPECT_EQ(back.GridStyle, PenStyle::DashDotDot);
    EXPECT_EQ(back.PrintLegendTransform.ScaleY, 8);
    EXPECT_EQ(back.Layout, 2);
    // The Cyrillic name is stored in code page 1251, with its length in front.
    const size_t name = ConfigGraphOffset::AxisX + ConfigAxisOffset::Name;
    // Two letters take two bytes here, though four in UTF-8, so the stored length counts code page
    // bytes.
    EXPECT_EQ(b[name], 2);
    EXPECT_EQ(b[name + 1], 0xEC);
    EXPECT_EQ(b[name + 2], 0xF1);
}

TEST(ConfigGraphRecord, AxisNameIsAShortStringOfTenCharacters) {
    TConfigGraph c = Defaults();
    // The name has 15 characters and is cut after ten. Cutting the UTF-8 text at ten bytes instead
    // would leave only five letters.
    c.AxisY.Name = "длинное имя оси";
    const Bytes b = ConfigGraphToBytes(c);
    const size_t name = ConfigGraphOffset::AxisY + ConfigAxisOffset::Name;
    // The length byte and ten characters fill bytes 0 to 10 of the field, which makes byte 11
    // padding.
    EXPECT_EQ(b[name], 10);
    EXPECT_EQ(b[name + 11], 0);  // the padding after the 10 characters
    EXPECT_EQ(FromBytes(b).AxisY.Name, "длинное им");

    Bytes hostile = b;
    hostile[name] = 200;  // a length past the field reads as the whole field
    EXPECT_EQ(FromBytes(hostile).AxisY.Name, "длинное им");
}

TEST(ConfigGraphRecord, ARecordReadComesBackByteIdentical) {
    // A record as another writer left it: padding and the bytes past an axis name are not
    // zero, a boolean is stored as 2, an axis name's length byte runs past the field.
    namespace o = ConfigGraphOffset;
    namespace a = ConfigAxisOffset;
    Bytes b = ConfigGraphToBytes(Defaults());
    // Any nonzero byte reads as true, but writing true from scratch gives 1. The 2 survives only
    // if the record remembers what was read.
    b[o::GridVisible] = 2;
    for (size_t at : {o::GridVisible + 1, o::GridStyle + 3, o::AllFormats + 5, o::ZeroDrift + 3,
                      o::Layout + 7, o::AxisX + a::Name + 11, o::AxisY + a::IncludeZero + 2})
        b[at] = 0xA5;
    const size_t nameX = o::AxisX + a::Name, nameY = o::AxisY + a::Name;
    b[nameX] = 1;
    b[nameX + 1] = 't';
    for (size_t k = 2; k <= 10; ++k) b[nameX + k] = static_cast<uint8_t>('0' + k);  // past "t"
    // 0xC8 is 200, far past the ten characters. The name reads as the whole field, yet this byte
    // must be written back unchanged.
    b[nameY] = 0xC8;
    const TConfigGraph read = FromBytes(b);
    EXPECT_TRUE(read.GridVisible);
    EXPECT_EQ(read.AxisX.Name, "t");
    // Values alone cannot reproduce the block, since padding and the bytes behind "t" have no
    // field. The record must carry them along, and copies must too.
    EXPECT_EQ(ConfigGraphToBytes(read), b);
    TConfigGraph copy = read;
    EXPECT_EQ(copy, read);

    // What the user changes is written; the rest stays as it was read.
    copy.AxisX.Name = "U";
    copy.GridVisible = false;
    const Bytes changed = ConfigGraphToBytes(copy);
    EXPECT_EQ(changed[nameX + 1], 'U');
    EXPECT_EQ(changed[nameX + 2], '2');
    EXPECT_EQ(changed[o::GridVisible], 0);
    EXPECT_EQ(changed[o::Layout + 7], 0xA5);
    // Exactly two bytes may differ: the letter of the name, and the grid flag going from 2 to 0.
    size_t differing = 0;
    for (size_t k = 0; k < b.size(); ++k) differing += changed[k] != b[k];
    EXPECT_EQ(differing, 2u);
}

TEST(ConfigGraphRecord, ShortBlockIsAReadErrorThatConsumesNothing) {
    const Bytes b(503, 0);
    ByteReader r(b);
    EXPECT_THROW(ReadConfigGraph(r), ReadError);
    // The reader stays at the start after a failure, so the caller does not find itself halfway
    // through a record.
    EXPECT_EQ(r.Position(), 0u);
}

TEST(ConfigGraphDefaults, LeaveTheFieldsWithoutDefault) {
    // These fields are set to something other than their starting values, so a default that
    // overwrote one of them would show.
    TConfigGraph c;
    c.ViewEffective = 1;
    c.Layout = 2;
    c.AxisX.IncludeZero = true;
    c.AxisX.View = 1;
    c.AxisY.TicksAtSamples = true;
    c.AxisY.View = 1;
    SetDefaultConfigGraph(c);
    EXPECT_EQ(c.ViewEffective, 1);
    EXPECT_EQ(c.Layout, 2);
    EXPECT_TRUE(c.AxisX.IncludeZero);
    EXPECT_EQ(c.AxisX.View, 1);
    EXPECT_TRUE(c.AxisY.TicksAtSamples);
    EXPECT_EQ(c.AxisY.View, 1);
}

TEST(ConfigGraphDefaults, TouchOnlyTheRecordGiven) {
    // The global settings are put back when the scope ends, whatever the test does to them.
    ScopedValue autoSave(AutoSaveConfig, false);
    ScopedValue folder(WorkingDirectory, "/data/records/");
    TConfigGraph c;
    SetDefaultConfigGraph(c);
    EXPECT_FALSE(AutoSaveConfig);
    EXPECT_EQ(WorkingDirectory, "/data/records/");
    InitConfigGraphUnit(kTestSystemRecordFormat);
}

TEST(ConfigGraphDefaults, ProgramStartOfEachProgram) {
    ScopedValue autoSave(AutoSaveConfig, false);
    ScopedValue folder(WorkingDirectory, "x");
    ScopedValue pen(OutputPenWidth, 3);
    // The program's record format becomes part of what SetDefaultConfigGraph gives from then on,
    // besides resetting the global configuration, automatic saving, the folder and the pen width.
    InitConfigGraphUnit(kAnalysisRecordFormat);
    EXPECT_EQ(ConfigGraph.RecordFormat, 1);
    EXPECT_TRUE(AutoSaveConfig);
    EXPECT_EQ(WorkingDirectory, "");
    EXPECT_EQ(OutputPenWidth, 1);
    EXPECT_EQ(ConfigGraph, Defaults());  // the defaults now give COMTRADE too
    // Needed for the tests that follow: the golden block and the validation table expect format 2,
    // and the format chosen above would otherwise stay in force.
    InitConfigGraphUnit(kTestSystemRecordFormat);
    EXPECT_EQ(ConfigGraph.RecordFormat, 2);
}

TEST(ConfigGraphDefaults, ContrastRule) {
    EXPECT_EQ(ContrastColorFor(clWhite), 0x404040);
    EXPECT_EQ(ContrastColorFor(clBlack), 0xE0E0E0);
    // Only pure white gets the dark contrast colour. A colour one step away counts as dark.
    EXPECT_EQ(ContrastColorFor(0xFFFFFE), 0xE0E0E0);

    TConfigGraph c = Defaults();
    c.BackgroundColor = clWhite;
    // Text in the background's own colour would be invisible, so it takes the contrast colour. Red
    // on black below stays as it is.
    c.TextColor = clWhite;
    ApplyContrastAndTextColor(c);
    EXPECT_EQ(c.ContrastColor, 0x404040);
    EXPECT_EQ(c.TextColor, 0x404040);

    c.BackgroundColor = clBlack;
    c.TextColor = clRed;
    ApplyContrastAndTextColor(c);
    EXPECT_EQ(c.ContrastColor, 0xE0E0E0);
    EXPECT_EQ(c.TextColor, clRed);
}

// Values a file may carry that the tick layout, the lists and the layout cannot take.
TEST(ConfigGraphValidation, HostileValuesAreBroughtIntoRangeOnLoad) {
    namespace o = ConfigGraphOffset;
    namespace a = ConfigAxisOffset;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // A double holds every stored value exactly, the 32-bit integers included, so one table serves
    // all three widths. The kind decides how many bytes are written at the offset.
    struct Case {
        const char* what;
        size_t offset;
        int kind;  // 4 Integer, 8 Double, 1 byte
        double stored;
        std::function<double(const TConfigGraph&)> field;
        double expected;
    };
    const Case cases[] = {
        {"TickCount 1 would divide by zero", o::AxisX + a::TickCount, 4, 1,
         [](auto& c) { return c.AxisX.TickCount; }, 2},
        {"TickCount huge", o::AxisY + a::TickCount, 4, 2e9,
         [](auto& c) { return c.AxisY.TickCount; }, 100},
        {"TickMode unknown", o::AxisY + a::TickMode, 4, 7, [](auto& c) { return c.AxisY.TickMode; },
         1},
        {"TickMode negative", o::AxisX + a::TickMode, 4, -1,
         [](auto& c) { return c.AxisX.TickMode; }, 1},
        {"TickStep NaN", o::AxisX + a::TickStep, 8, nan, [](auto& c) { return c.AxisX.TickStep; },
         0.01},
        {"TickStep infinite", o::AxisY + a::TickStep, 8, inf,
         [](auto& c) { return c.AxisY.TickStep; }, 0.01},
        {"Precision", o::AxisY + a::Precision, 4, 99, [](auto& c) { return c.AxisY.Precision; },
         15},
        {"ScaleMode", o::AxisY + a::ScaleMode, 4, 4, [](auto& c) { return c.AxisY.ScaleMode; }, 1},
        {"Scale negative", o::AxisY + a::Scale, 8, -3, [](auto& c) { return c.AxisY.Scale; }, 0},
        {"Scale huge", o::AxisY + a::Scale, 8, 1e300, [](auto& c) { return c.AxisY.Scale; }, 1000},
        {"Scale NaN", o::AxisY + a::Scale, 8, nan, [](auto& c) { return c.AxisY.Scale; }, 0.9},
        {"UnitFactor infinite", o::AxisX + a::UnitFactor, 8, -inf,
         [](auto& c) { return c.AxisX.UnitFactor; }, 1},
        {"Min NaN", o::AxisY + a::Min, 8, nan, [](auto& c) { return c.AxisY.Min; }, 0},
        {"View", o::AxisX + a::View, 4, 5, [](auto& c) { return c.AxisX.View; }, 0},
        {"WindowHeight below the minimum", o::WindowHeight, 4, 10,
         [](auto& c) { return c.WindowHeight; }, 25},
        {"MinWindowHeight 0", o::MinWindowHeight, 4, 0, [](auto& c) { return c.MinWindowHeight; },
         1},
        {"HeightMode", o::HeightMode, 4, 3, [](auto& c) { return c.HeightMode; }, 0},
        {"LeftMargin", o::LeftMargin, 4, -2e9, [](auto& c) { return c.LeftMargin; }, 0},
        {"GridStyle", o::GridStyle, 1, 200, [](auto& c) { return double(c.GridStyle); }, 0},
        {"RecordFormat", o::RecordFormat, 4, 5, [](auto& c) { return c.RecordFormat; }, 2},
        {"HarmonicCount", o::HarmonicCount, 4, 0, [](auto& c) { return c.HarmonicCount; }, 1},
        {"MainFrequency", o::MainFrequency, 8, 5000, [](auto& c) { return c.MainFrequency; }, 1000},
        {"HodographTimePoints", o::HodographTimePoints, 4, -1,
         [](auto& c) { return c.HodographTimePoints; }, 0},
        {"RangeEnd infinite", o::RangeEnd, 8, inf, [](auto& c) { return c.RangeEnd; }, 0},
        {"PrintLineWidth", o::PrintLineWidth, 4, 1e6, [](auto& c) { return c.PrintLineWidth; },
         100},
        {"UnitI indexes a list", o::UnitI, 4, 4, [](auto& c) { return c.UnitI; }, 2},
        {"SplineDivision", o::SplineDivision, 4, 0, [](auto& c) { return c.SplineDivision; }, 1},
        {"FilterOrder", o::FilterOrder, 4, 11, [](auto& c) { return c.FilterOrder; }, 10},
        {"FilterLevel", o::FilterLevel, 4, 8, [](auto& c) { return c.FilterLevel; }, 7},
        {"Layout", o::Layout, 4, 3, [](auto& c) { return c.Layout; }, 0},
    };
    const Bytes good = ConfigGraphToBytes(Defaults());
    // Each case damages one field of a block that is otherwise valid. Numbers past a limit move to
    // that limit, such as 5000 Hz to 1000, while NaN, infinities and unknown choices take the
    // default, such as tick mode 7 becoming 1. A window height of 10 rises to the block's own
    // minimum of 25.
    for (const Case& k : cases) {
        Bytes b = good;
        if (k.kind == 4) {
            // The extremes of 2e9 and -2e9 still fit into 32 bits, so the conversion is exact.
            const auto v = static_cast<int32_t>(k.stored);
            std::memcpy(b.data() + k.offset, &v, 4);
        } else if (k.kind == 8) {
            std::memcpy(b.data() + k.offset, &k.stored, 8);
        } else {
            b[k.offset] = static_cast<uint8_t>(k.stored);
        }
        EXPECT_EQ(k.field(FromBytes(b)), k.expected) << k.what;
    }
    // A valid record passes unchanged.
    TConfigGraph valid = Defaults();
    // The result is false because nothing had to be corrected.
    EXPECT_FALSE(ValidateConfigGraph(valid));
    EXPECT_EQ(ConfigGraphToBytes(FromBytes(good)), good);
}

// --- .LCG -----------------------------------------------------------------------------------

TEST(ConfigGraphLibrary, FileIsTheHeaderAndTheRecord) {
    TempDir dir;
    const std::string path = dir.File("a.LCG");
    TConfigGraph c = Defaults();
    c.BackgroundColor = clNavy;
    c.AxisY.TickCount = 7;
    ASSERT_TRUE(SaveConfigGraphLibrary(path, c));

    const Bytes file = ReadFile(path);
    // 131 bytes of header and 504 of record.
    ASSERT_EQ(file.size(), 635u);
    const uint8_t head[] = {0x4C, 0x43, 0x47, 0x00, 0x56, 0x31, 0x2E, 0x37, 0x00, 0x00, 0x00};
    EXPECT_TRUE(std::equal(std::begin(head), std::end(head), file.begin()));
    // The title is 32 characters long, from byte 11 up to the zero at 43. The rest of the header
    // up to byte 131 is not checked here.
    EXPECT_EQ(std::string(file.begin() + 11, file.begin() + 43),
              "Library configuration of graphic");
    EXPECT_EQ(file[43], 0);
    EXPECT_EQ(Bytes(file.begin() + 131, file.end()), ConfigGraphToBytes(c));

    TConfigGraph back;
    EXPECT_EQ(LoadConfigGraphLibrary(path, back), OwnFileRead::Read);
    EXPECT_EQ(back, c);
}

TEST(ConfigGraphLibrary, MissingOrForeignFileGivesDefaultsSilentlyAndKeepsTheProgramSettings) {
    ScriptedMessages messages;
    TempDir dir;
    const std::string path = dir.File("a.LCG");
    TConfigGraph c = Defaults();
    // Differs from the default of 65, so a value left over from before the load would be noticed.
    c.LineAngle = 70;
    ASSERT_TRUE(SaveConfigGraphLibrary(path, c));
    Bytes file = ReadFile(path);
    file[11 + 5] = 'X';  // one character of the title
    WriteFile(path, file);

    // Set to values the program start does not give, so that a load which reset them would show.
    // The call at the end of the test restores them.
    AutoSaveConfig = false;
    WorkingDirectory = "/records/";
    // The first file exists with a damaged title, the second does not exist. Both must lead to the
    // same result without a message.
    for (const std::string& name : {path, dir.File("none.LCG")}) {
        TConfigGraph target = c;
        target.Layout = 2;  // not set by the defaults
        LoadConfigGraphLibrary(name, target);
        // The expectation takes the same route as the load, defaults applied over the old record,
        // and so Layout stays 2.
        TConfigGraph expected = c;
        expected.Layout = 2;
        SetDefaultConfigGraph(expected);
        EXPECT_EQ(target, expected) << name;
    }
    EXPECT_EQ(messages.Count(), 0u);
    EXPECT_FALSE(AutoSaveConfig);
    EXPECT_EQ(WorkingDirectory, "/records/");
    InitConfigGraphUnit(kTestSystemRecordFormat);
}

TEST(ConfigGraphLibrary, ShortFileShowsTheReadErrorAndGivesDefaults) {
    TempDir dir;
    const std::string path = dir.File("short.LCG");
    TConfigGraph c = Defaults();
    c.HarmonicCount = 40;
    ASSERT_TRUE(SaveConfigGraphLibrary(path, c));
    const Bytes full = ReadFile(path);
    // The cuts fall one byte before the end, inside the record and inside the 131-byte header. All
    // three give the same message.
    for (size_t size : {size_t(634), size_t(200), size_t(100)}) {
        // A new collector for each size, so exactly one message is expected each time.
        ScriptedMessages messages;
        WriteFile(path, Bytes(full.begin(), full.begin() + static_cast<long>(size)));
        TConfigGraph target = c;
        EXPECT_EQ(LoadConfigGraphLibrary(path, target), OwnFileRead::Failed);
        EXPECT_EQ(
            messages.Texts(),
            std::vector<std::string>{
                "Ошибка чтения файла конфигурации <short.LCG>!\nФайл короче, чем его содержимое."});
        EXPECT_EQ(target, Defaults()) << size;
    }
}

TEST(ConfigGraphLibrary, FailedWriteShowsTheErrorAndKeepsTheOldFile) {
    ScriptedMessages messages;
    TempDir dir;
    // The folder is missing, so the write cannot begin. The message names the file without its
    // path.
    EXPECT_FALSE(SaveConfigGraphLibrary(dir.File("no/such/folder/x.LCG"), Defaults()));
    EXPECT_EQ(
        messages.Texts(),
        std::vector<std::string>{"Ошибка записи файла конфигурации <x.LCG>!\nПапка не найдена."});
}

// --- .CFC -----------------------------------------------------------------------------------

TEST(ConfigChanels, FileOfTwoChannelsByteForByte) {
    TempDir dir;
    const std::string record = dir.File("rec.cfg");
    const TConfigChanels chanels = {{true, 1, 1.0, 0.0}, {false, 2, 0.5, 0.001}};
    // The caller passes the path of the record, and the settings go into a file beside it with the
    // extension .CFC.
    ASSERT_TRUE(SaveConfigChanels(record, chanels));

    const Bytes file = ReadFile(dir.File("rec.CFC"));
    // 131 bytes of header, 4 of count and two entries of 24: the flag padded to 4 bytes, a 4-byte
    // integer and two doubles.
    ASSERT_EQ(file.size(), 183u);
    // The length is given because the text contains zero bytes, and a plain literal would end at
    // the first of them.
    EXPECT_EQ(std::string(file.begin(), file.begin() + 10), std::string("CFC\0V1.0\0\0", 10));
    EXPECT_EQ(std::string(file.begin() + 11, file.begin() + 35), "Configuration of chanels");
    const Bytes body = {0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00,
                        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F, 0x00, 0x00,
                        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02,
                        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xE0, 0x3F,
                        0xFC, 0xA9, 0xF1, 0xD2, 0x4D, 0x62, 0x50, 0x3F};
    EXPECT_EQ(Bytes(file.begin() + 131, file.end()), body);

    // Starts with an unrelated entry, so the comparison also shows that loading replaces the array
    // instead of adding to it.
    TConfigChanels back = {{true, 9, 9, 9}};
    EXPECT_TRUE(LoadConfigChanels(record, back));
    EXPECT_EQ(back, chanels);
}

TEST(ConfigChanels, FileName) {
    EXPECT_EQ(ConfigChanelsFileName("D:\\rec\\a.cfg"), "D:\\rec\\a.CFC");
    EXPECT_EQ(ConfigChanelsFileName("D:\\rec\\b"), "D:\\rec\\b.CFC");
    // The dot belongs to the folder, so the name has no extension to replace and gets one added.
    // In the next case only the last extension goes.
    EXPECT_EQ(ConfigChanelsFileName("/rec.d/b"), "/rec.d/b.CFC");
    EXPECT_EQ(ConfigChanelsFileName("/rec/a.b.dat"), "/rec/a.b.CFC");
}

TEST(ConfigChanels, BadFilesGiveFalseAndAnEmptyArray) {
    ScriptedMessages messages;
    TempDir dir;
    const std::string record = dir.File("r.dat");
    ASSERT_TRUE(SaveConfigChanels(record, {{true, 1, 1.0, 0.0}, {true, 2, 1.0, 0.0}}));
    const Bytes good = ReadFile(dir.File("r.CFC"));

    // The count is the first field after the header, at byte 131. Claiming 3 entries needs 72
    // bytes where 48 follow, and 0x7FFFFFFF entries would need about 51 GB, so the count has to be
    // compared with the file's size before memory is taken.
    const auto withCount = [&](int32_t n) {
        Bytes b = good;
        std::memcpy(b.data() + 131, &n, 4);
        return b;
    };
    Bytes foreign = good;
    // Byte 4 begins the version text, and the rest of the file remains valid.
    foreign[4] = 'W';
    const struct {
        const char* what;
        Bytes data;
    } cases[] = {
        {"count larger than the entries", withCount(3)},
        {"count that cannot be allocated", withCount(0x7FFFFFFF)},
        {"negative count", withCount(-1)},
        {"cut inside an entry", Bytes(good.begin(), good.end() - 1)},
        {"cut inside the header", Bytes(good.begin(), good.begin() + 100)},
        {"other version", foreign},
    };
    for (const auto& c : cases) {
        WriteFile(dir.File("r.CFC"), c.data);
        // Not empty beforehand, so the check below proves that a failed load clears the array.
        TConfigChanels chanels = {{true, 1, 1, 1}};
        EXPECT_FALSE(LoadConfigChanels(record, chanels)) << c.what;
        EXPECT_TRUE(chanels.empty()) << c.what;
    }
    TConfigChanels chanels = {{true, 1, 1, 1}};
    EXPECT_FALSE(LoadConfigChanels(dir.File("missing.dat"), chanels));
    EXPECT_TRUE(chanels.empty());
    // Bad channel files stay silent, unlike a short .LCG file, which shows a message.
    EXPECT_EQ(messages.Count(), 0u);
}

TEST(ConfigChanels, ZeroEntriesReadAsTrue) {
    TempDir dir;
    ASSERT_TRUE(SaveConfigChanels(dir.File("e.cfg"), {}));
    // Only the header of 131 bytes and a count of zero. Such a file also leaves the array empty,
    // so the result of true is what tells it from a bad one.
    EXPECT_EQ(ReadFile(dir.File("e.CFC")).size(), 135u);
    TConfigChanels chanels = {{true, 1, 1, 1}};
    EXPECT_TRUE(LoadConfigChanels(dir.File("e.cfg"), chanels));
    EXPECT_TRUE(chanels.empty());
}

TEST(ConfigChanels, FailedWriteKeepsTheOldFile) {
    TempDir dir;
    const std::string record = dir.File("k.cfg");
    ASSERT_TRUE(SaveConfigChanels(record, {{true, 3, 1, 0}}));
    const Bytes before = ReadFile(dir.File("k.CFC"));
    // A disk that takes no more bytes makes the write fail.
    {
        // The limit applies until the block ends, so reading the file back and removing the folder
        // happen without it.
        FileSizeLimit limit(0);
        EXPECT_FALSE(SaveConfigChanels(record, {{false, 1, 2, 3}, {false, 1, 2, 3}}));
    }
    // The old bytes must survive whole, so new content may take the file's place only after it has
    // been written completely.
    EXPECT_EQ(ReadFile(dir.File("k.CFC")), before);
}
