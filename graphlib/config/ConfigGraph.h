#pragma once
// The graph configuration: the 504-byte display settings record every record display draws by,
// its defaults and contrast rule, the program-wide copy, the settings library (.LCG) and the
// per-record channel file (.CFC).
//
// The record is a file format (.LCG, .PRV, Duzu.cft, mirvas.gcf): it is written and read field
// by field at the fixed byte offsets below, little-endian. A record read from a file keeps its
// bytes and is written back byte for byte, padding and the bytes past an axis name included;
// a record made anew has them zero.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "graphlib/core/DataFileHeader.h"
#include "graphlib/drawing/DrawTransform.h"
#include "platform/ByteStream.h"
#include "platform/Canvas.h"
#include "platform/Color.h"

constexpr size_t kConfigGraphSize = 504;
constexpr size_t kConfigAxisSize = 88;
constexpr size_t kConfigChanelSize = 24;
constexpr size_t kConfigAxisNameLength = 10;  // characters (bytes in code page 1251)

/// Settings of one axis (88 bytes in the record).
struct TConfigAxis {
    std::string Name;             // UTF-8; stored as a short string of at most 10 characters
    int32_t TickMode = 0;         // 0 automatic decade step, 1 number of divisions, 2 division step
    int32_t TickCount = 0;        // number of divisions, 2..100
    double TickStep = 0;          // division step, axis units
    bool TicksAtSamples = false;  // divisions at the real sample points (abscissa only)
    bool AutoPrecision = false;   // decimals of the labels chosen automatically
    int32_t Precision = 0;        // decimals of the labels, 0..15
    int32_t ScaleMode = 0;     // 0 automatic, 1 by Scale, 2 by Min..Max, 3 each sub-window its own
    double Scale = 0;          // scale factor of mode 1, 0..1000
    double UnitFactor = 0;     // abscissa: 1 seconds, 1000 milliseconds
    double Min = 0;            // lower limit of mode 2
    double Max = 0;            // upper limit of mode 2
    bool IncludeZero = false;  // an automatic range is widened to contain zero
    int32_t View = 0;          // abscissa: 0 one common axis, 1 an axis under every sub-window
};

/// The graph configuration. A value made anew is all zero (as a zero-filled record); the
/// defaults come from SetDefaultConfigGraph. Colours are 0x00BBGGRR.
struct TConfigGraph {
    std::array<TColor, 16> ChannelColors{};
    TColor BackgroundColor = 0;
    TColor ContrastColor = 0;  // drawn in place of a colour equal to the background
    TColor AxesColor = 0;
    TColor TextColor = 0;
    int32_t LeftMargin = 0;          // pixels
    int32_t RightMargin = 0;         // pixels
    int32_t WindowTopOffset = 0;     // pixels above the first sub-window
    int32_t LastWindowAxisBand = 0;  // pixels, abscissa strip under the last sub-window
    int32_t WindowAxisBand = 0;      // pixels, strip under each other sub-window (13 or 30)
    int32_t MinWindowHeight = 0;     // pixels
    int32_t HeightMode = 0;          // 0 automatic, 1 every sub-window WindowHeight, 2 each its own
    int32_t WindowHeight = 0;        // pixels
    TConfigAxis AxisX;
    TConfigAxis AxisY;
    bool GridVisible = false;
    TColor GridColor = 0;
    PenStyle GridStyle = PenStyle::Solid;  // one byte: 0 solid .. 4 dash-dot-dot
    double RangeStart = 0;                 // seconds; both 0: the whole record
    double RangeEnd = 0;                   // seconds
    int32_t HodographTimePoints = 0;       // 0..1000
    bool ShowHodographTimePoints = false;
    int32_t Reserved = 0;      // carried unchanged, read by nothing (10)
    int32_t RecordFormat = 0;  // 0 text, 1 COMTRADE, 2 ZIRIZI, 3 RE, 4 tap-changer
    bool AllFormats = false;
    double MainFrequency = 0;  // Hz
    int32_t HarmonicCount = 0;
    double CurrentTolerance = 0;  // percent of the largest current of the record
    double LineAngle = 0;         // degrees
    int32_t FourierOption = 0;
    double PrintMarginLeft = 0;           // millimetres
    double PrintMarginTop = 0;            // millimetres
    double PrintMarginRight = 0;          // millimetres
    double PrintMarginBottom = 0;         // millimetres
    TDrawTransform PrintLegendTransform;  // legends on the printer
    bool ColorPrint = false;
    int32_t PrintLineWidth = 0;  // printer pixels
    bool ShowTimeScroll = false;
    int32_t ComtradeCharset = 0;  // 0 DOS (OEM), 1 Windows
    int32_t UnitI = 0;            // 0 mA, 1 A, 2 kA, 3 ADC codes
    int32_t UnitU = 0;            // 0 mV, 1 V, 2 kV, 3 ADC codes
    bool SplineOn = false;
    int32_t SplineDivision = 0;  // 1..100
    bool ZeroDrift = false;
    bool FilterOn = false;
    int32_t FilterOrder = 0;    // 1..10
    int32_t FilterLevel = 0;    // 1..7
    int32_t ViewEffective = 0;  // 0 instantaneous values, 1 effective values
    int32_t Layout = 0;         // 0 by window numbers, 1 one sub-window per channel, 2 all in one

    /// The bytes the record was read from (zero for one made anew): what lies between and
    /// past the fields is written back from here.
    std::array<uint8_t, kConfigGraphSize> Stored{};

    /// Equal when the 504 stored bytes are equal.
    friend bool operator==(const TConfigGraph& a, const TConfigGraph& b);
};

/// Display settings of one channel of a record (24 bytes in a .CFC file).
struct TConfigChanel {
    bool Selected = false;
    int32_t Window = 0;  // sub-window the channel is drawn in
    double Scale = 0;
    double TimeShift = 0;  // seconds
    friend bool operator==(const TConfigChanel&, const TConfigChanel&) = default;
};
using TConfigChanels = std::vector<TConfigChanel>;

/// Byte offsets inside the 504-byte record (checked against the alignment rule in the .cpp).
namespace ConfigGraphOffset {
inline constexpr size_t ChannelColors = 0, BackgroundColor = 64, ContrastColor = 68, AxesColor = 72,
                        TextColor = 76, LeftMargin = 80, RightMargin = 84, WindowTopOffset = 88,
                        LastWindowAxisBand = 92, WindowAxisBand = 96, MinWindowHeight = 100,
                        HeightMode = 104, WindowHeight = 108, AxisX = 112, AxisY = 200,
                        GridVisible = 288, GridColor = 292, GridStyle = 296, RangeStart = 304,
                        RangeEnd = 312, HodographTimePoints = 320, ShowHodographTimePoints = 324,
                        Reserved = 328, RecordFormat = 332, AllFormats = 336, MainFrequency = 344,
                        HarmonicCount = 352, CurrentTolerance = 360, LineAngle = 368,
                        FourierOption = 376, PrintMarginLeft = 384, PrintMarginTop = 392,
                        PrintMarginRight = 400, PrintMarginBottom = 408, PrintLegendTransform = 416,
                        ColorPrint = 448, PrintLineWidth = 452, ShowTimeScroll = 456,
                        ComtradeCharset = 460, UnitI = 464, UnitU = 468, SplineOn = 472,
                        SplineDivision = 476, ZeroDrift = 480, FilterOn = 481, FilterOrder = 484,
                        FilterLevel = 488, ViewEffective = 492, Layout = 496;
}  // namespace ConfigGraphOffset

/// Byte offsets inside the 88-byte axis block.
namespace ConfigAxisOffset {
inline constexpr size_t Name = 0, TickMode = 12, TickCount = 16, TickStep = 24, TicksAtSamples = 32,
                        AutoPrecision = 33, Precision = 36, ScaleMode = 40, Scale = 48,
                        UnitFactor = 56, Min = 64, Max = 72, IncludeZero = 80, View = 84;
}  // namespace ConfigAxisOffset

// --- The block encodings --------------------------------------------------------------------

/// Writes the 88 bytes of an axis block.
void WriteConfigAxis(ByteWriter& w, const TConfigAxis& axis);
/// Reads the 88 bytes of an axis block; a length byte above 10 reads as 10. ReadError when short.
/// (Within a whole record the axis blocks keep their bytes with the record's.)
TConfigAxis ReadConfigAxis(ByteReader& r);

/// Writes the 504 bytes of the record.
void WriteConfigGraph(ByteWriter& w, const TConfigGraph& config);
/// Reads the 504 bytes of a record and validates them (ValidateConfigGraph). ReadError when
/// fewer than 504 bytes are left; then nothing is consumed.
TConfigGraph ReadConfigGraph(ByteReader& r);

Bytes ConfigGraphToBytes(const TConfigGraph& config);

/// Brings values read from a file into the ranges the configuration dialog allows, so that no
/// stored record can make the tick layout divide by zero, a count run away or a list index go
/// out of range: counts and modes are clamped to their ranges, reals that are not finite take
/// their defaults. A valid record is left unchanged. Returns true when anything changed.
bool ValidateConfigGraph(TConfigGraph& config);
bool ValidateConfigAxis(TConfigAxis& axis, const TConfigAxis& defaults);

// --- Defaults and the contrast rule ---------------------------------------------------------

/// The record format the defaults preselect in each program.
constexpr int32_t kTestSystemRecordFormat = 2;  // ZIRIZI
constexpr int32_t kAnalysisRecordFormat = 1;    // COMTRADE

/// Writes the defaults into every field that has one; leaves ViewEffective, Layout,
/// AxisX.IncludeZero, AxisX.View, AxisY.TicksAtSamples and AxisY.View as they were.
/// Touches nothing but the record it is given.
void SetDefaultConfigGraph(TConfigGraph& config);

/// 0x00404040 on a white background, 0x00E0E0E0 on any other.
TColor ContrastColorFor(TColor background);
/// Sets ContrastColor from BackgroundColor.
void ApplyContrastColor(TConfigGraph& config);
/// The rule applied when a dialog confirms: the contrast colour, and a text colour equal to the
/// background replaced by it.
void ApplyContrastAndTextColor(TConfigGraph& config);

// --- Program-wide state ---------------------------------------------------------------------

/// The program-wide graph configuration (the test system's defaults before any start-up code
/// runs); every record display copies it when created.
extern TConfigGraph ConfigGraph;
/// The analysis program stores ConfigGraph at exit when this is on.
extern bool AutoSaveConfig;
/// The working folder of the oscillograph (UTF-8).
extern std::string WorkingDirectory;
/// 1 drawing on the screen, 2 into a metafile, 3 on the printer; also the curve pen width.
extern int32_t OutputPenWidth;
/// The record format the defaults give RecordFormat in this program.
extern int32_t DefaultRecordFormat;

/// Program start: DefaultRecordFormat, the defaults into ConfigGraph, AutoSaveConfig on,
/// WorkingDirectory empty, OutputPenWidth 1.
void InitConfigGraphUnit(int32_t defaultRecordFormat);

/// Header constants of the analysis program's settings file, the library and the channel file.
const TDataFileHeader& GcfHeader();
const TDataFileHeader& LcgHeader();
const TDataFileHeader& CfcHeader();

// --- Files ----------------------------------------------------------------------------------

inline constexpr const char* kConfigReadError = "Ошибка чтения файла конфигурации";
inline constexpr const char* kConfigWriteError = "Ошибка записи файла конфигурации";
inline constexpr size_t kConfigGraphLibrarySize = kDataFileHeaderSize + kConfigGraphSize;  // 635

/// A file of a header and one record (.LCG, mirvas.gcf) from its bytes: with a header equal to
/// `own` (the exact check) the record is read into config; otherwise config gets the defaults,
/// after "Ошибка чтения файла конфигурации <name>!" when the file is too short. Only config is
/// touched.
OwnFileRead ReadConfigGraphData(const Bytes& data, const std::string& path,
                                const TDataFileHeader& own, TConfigGraph& config);
/// The same from a file; a missing file gives the defaults silently. A file that exists but
/// cannot be opened throws FileOpenError.
OwnFileRead ReadConfigGraphFile(const std::string& path, const TDataFileHeader& own,
                                TConfigGraph& config);
/// Writes `own` and the record; a failure shows "Ошибка записи файла конфигурации <name>!",
/// leaves an older file intact and returns false.
bool WriteConfigGraphFile(const std::string& path, const TDataFileHeader& own,
                          const TConfigGraph& config);

/// Writes a settings library (.LCG): header and the record, 635 bytes. A failure shows
/// "Ошибка записи файла конфигурации <name>!", leaves an older file intact and returns false.
bool SaveConfigGraphLibrary(const std::string& fileName, const TConfigGraph& config);

/// Reads a settings library into config. A missing file or another header gives config the
/// defaults silently; a read error (a short file) shows "Ошибка чтения файла конфигурации
/// <name>!" and gives the defaults. Only config is touched. A file that exists but cannot be
/// opened throws FileOpenError.
OwnFileRead LoadConfigGraphLibrary(const std::string& fileName, TConfigGraph& config);

/// The channel file of a record: its name with the extension replaced by ".CFC".
std::string ConfigChanelsFileName(const std::string& recordFileName);

/// Writes the channel file of a record: header, the count, the entries (135 + 24 n bytes).
/// Returns false when it could not be written, after "Ошибка записи файла конфигурации
/// <name>!" with the reason; an older file stays.
bool SaveConfigChanels(const std::string& recordFileName, const TConfigChanels& chanels);

/// Empties chanels and reads the record's channel file into it; true only when a whole file
/// with a matching header was read. A missing file, another header, a short file or a count
/// the file cannot hold give false with chanels empty and no message. A file that exists but
/// cannot be opened throws FileOpenError.
bool LoadConfigChanels(const std::string& recordFileName, TConfigChanels& chanels);

/// The body of a channel file after its header: the count (checked against the bytes left)
/// and the entries. ReadError when short.
TConfigChanels ReadConfigChanelsBody(ByteReader& r);
/// A whole channel file from its bytes, as LoadConfigChanels.
bool ReadConfigChanelsData(const Bytes& data, TConfigChanels& chanels);
