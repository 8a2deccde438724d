#include "graphlib/config/ConfigGraph.h"

#include <cmath>
#include <stdexcept>

#include "platform/CodePage.h"
#include "platform/FileIO.h"

namespace {

// --- Layout check: every offset must be where natural alignment puts it ---------------------

struct FieldSpec {
    size_t offset;
    size_t size;
    size_t align;
};

constexpr size_t AlignUp(size_t n, size_t a) {
    return (n + a - 1) / a * a;
}

template <size_t N>
constexpr bool LaidOutNaturally(const FieldSpec (&fields)[N], size_t total, size_t recordAlign) {
    size_t end = 0;
    for (const FieldSpec& f : fields) {
        if (AlignUp(end, f.align) != f.offset) return false;
        end = f.offset + f.size;
    }
    return AlignUp(end, recordAlign) == total;
}

namespace ax = ConfigAxisOffset;
namespace cg = ConfigGraphOffset;

constexpr FieldSpec kAxisFields[] = {
    {ax::Name, 11, 1},
    {ax::TickMode, 4, 4},
    {ax::TickCount, 4, 4},
    {ax::TickStep, 8, 8},
    {ax::TicksAtSamples, 1, 1},
    {ax::AutoPrecision, 1, 1},
    {ax::Precision, 4, 4},
    {ax::ScaleMode, 4, 4},
    {ax::Scale, 8, 8},
    {ax::UnitFactor, 8, 8},
    {ax::Min, 8, 8},
    {ax::Max, 8, 8},
    {ax::IncludeZero, 1, 1},
    {ax::View, 4, 4},
};
static_assert(LaidOutNaturally(kAxisFields, kConfigAxisSize, 8));

constexpr FieldSpec kGraphFields[] = {
    {cg::ChannelColors, 64, 4},
    {cg::BackgroundColor, 4, 4},
    {cg::ContrastColor, 4, 4},
    {cg::AxesColor, 4, 4},
    {cg::TextColor, 4, 4},
    {cg::LeftMargin, 4, 4},
    {cg::RightMargin, 4, 4},
    {cg::WindowTopOffset, 4, 4},
    {cg::LastWindowAxisBand, 4, 4},
    {cg::WindowAxisBand, 4, 4},
    {cg::MinWindowHeight, 4, 4},
    {cg::HeightMode, 4, 4},
    {cg::WindowHeight, 4, 4},
    {cg::AxisX, kConfigAxisSize, 8},
    {cg::AxisY, kConfigAxisSize, 8},
    {cg::GridVisible, 1, 1},
    {cg::GridColor, 4, 4},
    {cg::GridStyle, 1, 1},
    {cg::RangeStart, 8, 8},
    {cg::RangeEnd, 8, 8},
    {cg::HodographTimePoints, 4, 4},
    {cg::ShowHodographTimePoints, 1, 1},
    {cg::Reserved, 4, 4},
    {cg::RecordFormat, 4, 4},
    {cg::AllFormats, 1, 1},
    {cg::MainFrequency, 8, 8},
    {cg::HarmonicCount, 4, 4},
    {cg::CurrentTolerance, 8, 8},
    {cg::LineAngle, 8, 8},
    {cg::FourierOption, 4, 4},
    {cg::PrintMarginLeft, 8, 8},
    {cg::PrintMarginTop, 8, 8},
    {cg::PrintMarginRight, 8, 8},
    {cg::PrintMarginBottom, 8, 8},
    {cg::PrintLegendTransform, 32, 8},
    {cg::ColorPrint, 1, 1},
    {cg::PrintLineWidth, 4, 4},
    {cg::ShowTimeScroll, 1, 1},
    {cg::ComtradeCharset, 4, 4},
    {cg::UnitI, 4, 4},
    {cg::UnitU, 4, 4},
    {cg::SplineOn, 1, 1},
    {cg::SplineDivision, 4, 4},
    {cg::ZeroDrift, 1, 1},
    {cg::FilterOn, 1, 1},
    {cg::FilterOrder, 4, 4},
    {cg::FilterLevel, 4, 4},
    {cg::ViewEffective, 4, 4},
    {cg::Layout, 4, 4},
};
static_assert(LaidOutNaturally(kGraphFields, kConfigGraphSize, 8));

// --- Positioned writing and reading -----------------------------------------------------------

/// Zero bytes up to `offset` bytes after `base` (the padding of the block).
void PadTo(ByteWriter& w, size_t base, size_t offset) {
    if (w.Size() > base + offset) throw std::logic_error("record field written past its offset");
    w.Zeros(base + offset - w.Size());
}

void SkipTo(ByteReader& r, size_t base, size_t offset) {
    if (r.Position() > base + offset) throw std::logic_error("record field read past its offset");
    r.Skip(base + offset - r.Position());
}

void WriteShortString(ByteWriter& w, const std::string& utf8, size_t capacity) {
    std::string bytes = ToCp1251(utf8);
    if (bytes.size() > capacity) bytes.resize(capacity);
    w.U8(static_cast<uint8_t>(bytes.size()));
    w.Raw(bytes);
    w.Zeros(capacity - bytes.size());
}

std::string ReadShortString(ByteReader& r, size_t capacity) {
    const size_t length = std::min<size_t>(r.U8(), capacity);
    const std::string chars = r.RawString(capacity);
    return FromCp1251(std::string_view(chars).substr(0, length));
}

TConfigGraph MakeDefaults() {
    TConfigGraph c;
    SetDefaultConfigGraph(c);
    return c;
}

// --- Validation helpers -------------------------------------------------------------------------

class Checker {
public:
    bool changed = false;

    void Clamp(int32_t& v, int32_t lo, int32_t hi) {
        if (v < lo)
            Set(v, lo);
        else if (v > hi)
            Set(v, hi);
    }
    void Choice(int32_t& v, int32_t lo, int32_t hi, int32_t fallback) {
        if (v < lo || v > hi) Set(v, fallback);
    }
    void Finite(double& v, double fallback) {
        if (!std::isfinite(v)) Set(v, fallback);
    }
    void Clamp(double& v, double lo, double hi, double fallback) {
        Finite(v, fallback);
        if (v < lo)
            Set(v, lo);
        else if (v > hi)
            Set(v, hi);
    }

private:
    template <typename T>
    void Set(T& v, T value) {
        v = value;
        changed = true;
    }
};

// Layout values in pixels stay within this bound, so that sums of them cannot overflow.
constexpr int32_t kMaxPixels = 10000;

}  // namespace

// --- Block encodings ------------------------------------------------------------------------

void WriteConfigAxis(ByteWriter& w, const TConfigAxis& x) {
    const size_t base = w.Size();
    WriteShortString(w, x.Name, kConfigAxisNameLength);
    PadTo(w, base, ax::TickMode);
    w.I32(x.TickMode);
    w.I32(x.TickCount);
    PadTo(w, base, ax::TickStep);
    w.F64(x.TickStep);
    w.Bool(x.TicksAtSamples);
    w.Bool(x.AutoPrecision);
    PadTo(w, base, ax::Precision);
    w.I32(x.Precision);
    w.I32(x.ScaleMode);
    PadTo(w, base, ax::Scale);
    w.F64(x.Scale);
    w.F64(x.UnitFactor);
    w.F64(x.Min);
    w.F64(x.Max);
    w.Bool(x.IncludeZero);
    PadTo(w, base, ax::View);
    w.I32(x.View);
    PadTo(w, base, kConfigAxisSize);
}

TConfigAxis ReadConfigAxis(ByteReader& r) {
    r.Need(kConfigAxisSize);
    const size_t base = r.Position();
    TConfigAxis x;
    x.Name = ReadShortString(r, kConfigAxisNameLength);
    SkipTo(r, base, ax::TickMode);
    x.TickMode = r.I32();
    x.TickCount = r.I32();
    SkipTo(r, base, ax::TickStep);
    x.TickStep = r.F64();
    x.TicksAtSamples = r.Bool();
    x.AutoPrecision = r.Bool();
    SkipTo(r, base, ax::Precision);
    x.Precision = r.I32();
    x.ScaleMode = r.I32();
    SkipTo(r, base, ax::Scale);
    x.Scale = r.F64();
    x.UnitFactor = r.F64();
    x.Min = r.F64();
    x.Max = r.F64();
    x.IncludeZero = r.Bool();
    SkipTo(r, base, ax::View);
    x.View = r.I32();
    SkipTo(r, base, kConfigAxisSize);
    return x;
}

void WriteConfigGraph(ByteWriter& w, const TConfigGraph& c) {
    const size_t base = w.Size();
    for (TColor color : c.ChannelColors) w.I32(color);
    w.I32(c.BackgroundColor);
    w.I32(c.ContrastColor);
    w.I32(c.AxesColor);
    w.I32(c.TextColor);
    w.I32(c.LeftMargin);
    w.I32(c.RightMargin);
    w.I32(c.WindowTopOffset);
    w.I32(c.LastWindowAxisBand);
    w.I32(c.WindowAxisBand);
    w.I32(c.MinWindowHeight);
    w.I32(c.HeightMode);
    w.I32(c.WindowHeight);
    PadTo(w, base, cg::AxisX);
    WriteConfigAxis(w, c.AxisX);
    WriteConfigAxis(w, c.AxisY);
    w.Bool(c.GridVisible);
    PadTo(w, base, cg::GridColor);
    w.I32(c.GridColor);
    w.U8(static_cast<uint8_t>(c.GridStyle));
    PadTo(w, base, cg::RangeStart);
    w.F64(c.RangeStart);
    w.F64(c.RangeEnd);
    w.I32(c.HodographTimePoints);
    w.Bool(c.ShowHodographTimePoints);
    PadTo(w, base, cg::Reserved);
    w.I32(c.Reserved);
    w.I32(c.RecordFormat);
    w.Bool(c.AllFormats);
    PadTo(w, base, cg::MainFrequency);
    w.F64(c.MainFrequency);
    w.I32(c.HarmonicCount);
    PadTo(w, base, cg::CurrentTolerance);
    w.F64(c.CurrentTolerance);
    w.F64(c.LineAngle);
    w.I32(c.FourierOption);
    PadTo(w, base, cg::PrintMarginLeft);
    w.F64(c.PrintMarginLeft);
    w.F64(c.PrintMarginTop);
    w.F64(c.PrintMarginRight);
    w.F64(c.PrintMarginBottom);
    w.F64(c.PrintLegendTransform.OffsetX);
    w.F64(c.PrintLegendTransform.OffsetY);
    w.F64(c.PrintLegendTransform.ScaleX);
    w.F64(c.PrintLegendTransform.ScaleY);
    w.Bool(c.ColorPrint);
    PadTo(w, base, cg::PrintLineWidth);
    w.I32(c.PrintLineWidth);
    w.Bool(c.ShowTimeScroll);
    PadTo(w, base, cg::ComtradeCharset);
    w.I32(c.ComtradeCharset);
    w.I32(c.UnitI);
    w.I32(c.UnitU);
    w.Bool(c.SplineOn);
    PadTo(w, base, cg::SplineDivision);
    w.I32(c.SplineDivision);
    w.Bool(c.ZeroDrift);
    w.Bool(c.FilterOn);
    PadTo(w, base, cg::FilterOrder);
    w.I32(c.FilterOrder);
    w.I32(c.FilterLevel);
    w.I32(c.ViewEffective);
    w.I32(c.Layout);
    PadTo(w, base, kConfigGraphSize);
}

TConfigGraph ReadConfigGraph(ByteReader& r) {
    r.Need(kConfigGraphSize);
    const size_t base = r.Position();
    TConfigGraph c;
    for (TColor& color : c.ChannelColors) color = r.I32();
    c.BackgroundColor = r.I32();
    c.ContrastColor = r.I32();
    c.AxesColor = r.I32();
    c.TextColor = r.I32();
    c.LeftMargin = r.I32();
    c.RightMargin = r.I32();
    c.WindowTopOffset = r.I32();
    c.LastWindowAxisBand = r.I32();
    c.WindowAxisBand = r.I32();
    c.MinWindowHeight = r.I32();
    c.HeightMode = r.I32();
    c.WindowHeight = r.I32();
    SkipTo(r, base, cg::AxisX);
    c.AxisX = ReadConfigAxis(r);
    c.AxisY = ReadConfigAxis(r);
    c.GridVisible = r.Bool();
    SkipTo(r, base, cg::GridColor);
    c.GridColor = r.I32();
    c.GridStyle = static_cast<PenStyle>(r.U8());
    SkipTo(r, base, cg::RangeStart);
    c.RangeStart = r.F64();
    c.RangeEnd = r.F64();
    c.HodographTimePoints = r.I32();
    c.ShowHodographTimePoints = r.Bool();
    SkipTo(r, base, cg::Reserved);
    c.Reserved = r.I32();
    c.RecordFormat = r.I32();
    c.AllFormats = r.Bool();
    SkipTo(r, base, cg::MainFrequency);
    c.MainFrequency = r.F64();
    c.HarmonicCount = r.I32();
    SkipTo(r, base, cg::CurrentTolerance);
    c.CurrentTolerance = r.F64();
    c.LineAngle = r.F64();
    c.FourierOption = r.I32();
    SkipTo(r, base, cg::PrintMarginLeft);
    c.PrintMarginLeft = r.F64();
    c.PrintMarginTop = r.F64();
    c.PrintMarginRight = r.F64();
    c.PrintMarginBottom = r.F64();
    c.PrintLegendTransform.OffsetX = r.F64();
    c.PrintLegendTransform.OffsetY = r.F64();
    c.PrintLegendTransform.ScaleX = r.F64();
    c.PrintLegendTransform.ScaleY = r.F64();
    c.ColorPrint = r.Bool();
    SkipTo(r, base, cg::PrintLineWidth);
    c.PrintLineWidth = r.I32();
    c.ShowTimeScroll = r.Bool();
    SkipTo(r, base, cg::ComtradeCharset);
    c.ComtradeCharset = r.I32();
    c.UnitI = r.I32();
    c.UnitU = r.I32();
    c.SplineOn = r.Bool();
    SkipTo(r, base, cg::SplineDivision);
    c.SplineDivision = r.I32();
    c.ZeroDrift = r.Bool();
    c.FilterOn = r.Bool();
    SkipTo(r, base, cg::FilterOrder);
    c.FilterOrder = r.I32();
    c.FilterLevel = r.I32();
    c.ViewEffective = r.I32();
    c.Layout = r.I32();
    SkipTo(r, base, kConfigGraphSize);
    ValidateConfigGraph(c);
    return c;
}

Bytes ConfigGraphToBytes(const TConfigGraph& config) {
    ByteWriter w;
    WriteConfigGraph(w, config);
    return w.Take();
}

bool operator==(const TConfigGraph& a, const TConfigGraph& b) {
    return ConfigGraphToBytes(a) == ConfigGraphToBytes(b);
}

// --- Validation -----------------------------------------------------------------------------

bool ValidateConfigAxis(TConfigAxis& x, const TConfigAxis& d) {
    Checker k;
    k.Choice(x.TickMode, 0, 2, d.TickMode);
    k.Clamp(x.TickCount, 2, 100);
    k.Finite(x.TickStep, d.TickStep);
    k.Clamp(x.Precision, 0, 15);
    k.Choice(x.ScaleMode, 0, 3, d.ScaleMode);
    k.Clamp(x.Scale, 0.0, 1000.0, d.Scale);
    k.Finite(x.UnitFactor, d.UnitFactor);
    k.Finite(x.Min, d.Min);
    k.Finite(x.Max, d.Max);
    k.Choice(x.View, 0, 1, 0);
    return k.changed;
}

bool ValidateConfigGraph(TConfigGraph& c) {
    static const TConfigGraph d = MakeDefaults();
    Checker k;
    k.Clamp(c.LeftMargin, 0, kMaxPixels);
    k.Clamp(c.RightMargin, 0, kMaxPixels);
    k.Clamp(c.WindowTopOffset, 0, kMaxPixels);
    k.Clamp(c.LastWindowAxisBand, 0, kMaxPixels);
    k.Clamp(c.WindowAxisBand, 0, kMaxPixels);
    k.Clamp(c.MinWindowHeight, 1, 1000);
    k.Choice(c.HeightMode, 0, 2, d.HeightMode);
    k.Clamp(c.WindowHeight, c.MinWindowHeight, 1000);
    bool axes = ValidateConfigAxis(c.AxisX, d.AxisX);
    axes = ValidateConfigAxis(c.AxisY, d.AxisY) || axes;
    if (static_cast<uint8_t>(c.GridStyle) > static_cast<uint8_t>(PenStyle::InsideFrame)) {
        c.GridStyle = PenStyle::Solid;
        k.changed = true;
    }
    k.Finite(c.RangeStart, 0);
    k.Finite(c.RangeEnd, 0);
    k.Clamp(c.HodographTimePoints, 0, 1000);
    k.Choice(c.RecordFormat, 0, 4, DefaultRecordFormat);
    k.Clamp(c.MainFrequency, 0.0, 1000.0, d.MainFrequency);
    k.Clamp(c.HarmonicCount, 1, 1000);
    k.Finite(c.CurrentTolerance, d.CurrentTolerance);
    k.Finite(c.LineAngle, d.LineAngle);
    k.Clamp(c.PrintMarginLeft, 0.0, 1000.0, d.PrintMarginLeft);
    k.Clamp(c.PrintMarginTop, 0.0, 1000.0, d.PrintMarginTop);
    k.Clamp(c.PrintMarginRight, 0.0, 1000.0, d.PrintMarginRight);
    k.Clamp(c.PrintMarginBottom, 0.0, 1000.0, d.PrintMarginBottom);
    k.Finite(c.PrintLegendTransform.OffsetX, d.PrintLegendTransform.OffsetX);
    k.Finite(c.PrintLegendTransform.OffsetY, d.PrintLegendTransform.OffsetY);
    k.Finite(c.PrintLegendTransform.ScaleX, d.PrintLegendTransform.ScaleX);
    k.Finite(c.PrintLegendTransform.ScaleY, d.PrintLegendTransform.ScaleY);
    k.Clamp(c.PrintLineWidth, 1, 100);
    k.Choice(c.UnitI, 0, 3, d.UnitI);
    k.Choice(c.UnitU, 0, 3, d.UnitU);
    k.Clamp(c.SplineDivision, 1, 100);
    k.Clamp(c.FilterOrder, 1, 10);
    k.Clamp(c.FilterLevel, 1, 7);
    k.Choice(c.ViewEffective, 0, 1, 0);
    k.Choice(c.Layout, 0, 2, 0);
    return k.changed || axes;
}

// --- Defaults -----------------------------------------------------------------------------

void SetDefaultConfigGraph(TConfigGraph& c) {
    static constexpr TColor kPalette[8] = {clLime, clYellow, clAqua,  clFuchsia,
                                           clRed,  clBlue,   clWhite, clSilver};
    for (size_t i = 0; i < c.ChannelColors.size(); ++i) c.ChannelColors[i] = kPalette[i % 8];
    c.BackgroundColor = clBlack;
    c.ContrastColor = 0x00E0E0E0;
    c.AxesColor = 0x00808080;
    c.TextColor = clWhite;
    c.LeftMargin = 100;
    c.RightMargin = 20;
    c.WindowTopOffset = 8;
    c.LastWindowAxisBand = 25;
    c.WindowAxisBand = 13;
    c.MinWindowHeight = 25;
    c.HeightMode = 0;
    c.WindowHeight = 50;

    TConfigAxis& x = c.AxisX;
    x.Name = "c";  // the Latin letter
    x.TickMode = 1;
    x.TickCount = 10;
    x.TickStep = 0.01;
    x.TicksAtSamples = true;
    x.AutoPrecision = true;
    x.Precision = 4;
    x.ScaleMode = 1;
    x.Scale = 1.0;
    x.UnitFactor = 1.0;
    x.Min = 0.0;
    x.Max = 0.0;

    TConfigAxis& y = c.AxisY;
    y.Name.clear();
    y.TickMode = 1;
    y.TickCount = 10;
    y.TickStep = 0.01;
    y.AutoPrecision = true;
    y.Precision = 4;
    y.ScaleMode = 1;
    y.Scale = 0.9;
    y.UnitFactor = 1.0;
    y.Min = 0.0;
    y.Max = 0.0;
    y.IncludeZero = true;

    c.GridVisible = true;
    c.GridColor = 0x00404040;
    c.GridStyle = PenStyle::Solid;
    c.RangeStart = 0.0;
    c.RangeEnd = 0.0;
    c.HodographTimePoints = 5;
    c.ShowHodographTimePoints = false;
    c.Reserved = 10;
    c.RecordFormat = DefaultRecordFormat;
    c.AllFormats = false;
    c.MainFrequency = 50.0;
    c.HarmonicCount = 13;
    c.CurrentTolerance = 0.05;
    c.LineAngle = 65.0;
    c.FourierOption = 0;
    c.PrintMarginLeft = 20.0;
    c.PrintMarginTop = 10.0;
    c.PrintMarginRight = 10.0;
    c.PrintMarginBottom = 25.0;
    c.PrintLegendTransform.OffsetX = 0.0;
    c.PrintLegendTransform.OffsetY = 0.0;
    c.PrintLegendTransform.ScaleX = 1.0;
    c.PrintLegendTransform.ScaleY = 1.0;
    c.ColorPrint = true;
    c.PrintLineWidth = 3;
    c.ShowTimeScroll = true;
    c.ComtradeCharset = 1;
    c.UnitI = 2;
    c.UnitU = 2;
    c.SplineOn = false;
    c.SplineDivision = 5;
    c.ZeroDrift = false;
    c.FilterOn = false;
    c.FilterOrder = 3;
    c.FilterLevel = 1;
}

TColor ContrastColorFor(TColor background) {
    return background == clWhite ? RGB(64, 64, 64) : RGB(224, 224, 224);
}

void ApplyContrastColor(TConfigGraph& c) {
    c.ContrastColor = ContrastColorFor(c.BackgroundColor);
}

void ApplyContrastAndTextColor(TConfigGraph& c) {
    ApplyContrastColor(c);
    if (c.TextColor == c.BackgroundColor) c.TextColor = c.ContrastColor;
}

// --- Program-wide state ---------------------------------------------------------------------

// The test system's defaults from the start; the analysis program's start-up calls
// InitConfigGraphUnit with its own record format.
int32_t DefaultRecordFormat = kTestSystemRecordFormat;
TConfigGraph ConfigGraph = MakeDefaults();
bool AutoSaveConfig = true;
std::string WorkingDirectory;
int32_t OutputPenWidth = 1;

void InitConfigGraphUnit(int32_t defaultRecordFormat) {
    DefaultRecordFormat = defaultRecordFormat;
    ConfigGraph = TConfigGraph{};
    SetDefaultConfigGraph(ConfigGraph);
    AutoSaveConfig = true;
    WorkingDirectory.clear();
    OutputPenWidth = 1;
}

namespace {
constexpr const char* kMakerText = "Graph library";
}

const TDataFileHeader& GcfHeader() {
    static const TDataFileHeader h =
        TDataFileHeader::Make("GCF", "V3.7", "Configuration of graphic", kMakerText);
    return h;
}

const TDataFileHeader& LcgHeader() {
    static const TDataFileHeader h =
        TDataFileHeader::Make("LCG", "V1.7", "Library configuration of graphic", kMakerText);
    return h;
}

const TDataFileHeader& CfcHeader() {
    static const TDataFileHeader h =
        TDataFileHeader::Make("CFC", "V1.0", "Configuration of chanels", kMakerText);
    return h;
}

// --- Files --------------------------------------------------------------------------------

bool SaveConfigGraphLibrary(const std::string& fileName, const TConfigGraph& config) {
    return WriteConfigGraphFile(fileName, LcgHeader(), config);
}

OwnFileRead ReadConfigGraphData(const Bytes& data, const std::string& path,
                                const TDataFileHeader& own, TConfigGraph& config) {
    TConfigGraph read;
    const OwnFileRead result = ReadOwnData(
        data, path, [&](const TDataFileHeader& h) { return HeaderMatchesExact(h, own); },
        [&](ByteReader& r, const TDataFileHeader&) { read = ReadConfigGraph(r); },
        kConfigReadError);
    if (result == OwnFileRead::Read) {
        config = read;
    } else {
        SetDefaultConfigGraph(config);
    }
    return result;
}

OwnFileRead ReadConfigGraphFile(const std::string& path, const TDataFileHeader& own,
                                TConfigGraph& config) {
    const auto data = ReadWholeFile(path);
    if (!data) {
        SetDefaultConfigGraph(config);
        return OwnFileRead::Missing;
    }
    return ReadConfigGraphData(*data, path, own, config);
}

bool WriteConfigGraphFile(const std::string& path, const TDataFileHeader& own,
                          const TConfigGraph& config) {
    return WriteOwnFile(
        path, own, [&](ByteWriter& w) { WriteConfigGraph(w, config); }, kConfigWriteError);
}

OwnFileRead LoadConfigGraphLibrary(const std::string& fileName, TConfigGraph& config) {
    return ReadConfigGraphFile(fileName, LcgHeader(), config);
}

std::string ConfigChanelsFileName(const std::string& recordFileName) {
    return ChangeFileExt(recordFileName, ".CFC");
}

bool SaveConfigChanels(const std::string& recordFileName, const TConfigChanels& chanels) {
    return WriteOwnFile(ConfigChanelsFileName(recordFileName), CfcHeader(),
                        [&](ByteWriter& w) {
                            w.I32(static_cast<int32_t>(chanels.size()));
                            for (const TConfigChanel& ch : chanels) {
                                w.Bool(ch.Selected);
                                w.Zeros(3);
                                w.I32(ch.Window);
                                w.F64(ch.Scale);
                                w.F64(ch.TimeShift);
                            }
                        },
                        {});
}

TConfigChanels ReadConfigChanelsBody(ByteReader& r) {
    const int32_t n = r.Count(kConfigChanelSize);
    TConfigChanels result(static_cast<size_t>(n));
    for (TConfigChanel& ch : result) {
        ch.Selected = r.Bool();
        r.Skip(3);
        ch.Window = r.I32();
        ch.Scale = r.F64();
        ch.TimeShift = r.F64();
    }
    return result;
}

bool ReadConfigChanelsData(const Bytes& data, TConfigChanels& chanels) {
    chanels.clear();
    TConfigChanels read;
    const OwnFileRead result = ReadOwnData(
        data, {}, [](const TDataFileHeader& h) { return HeaderMatchesExact(h, CfcHeader()); },
        [&](ByteReader& r, const TDataFileHeader&) { read = ReadConfigChanelsBody(r); }, {});
    if (result != OwnFileRead::Read) return false;
    chanels = std::move(read);
    return true;
}

bool LoadConfigChanels(const std::string& recordFileName, TConfigChanels& chanels) {
    chanels.clear();
    const auto data = ReadWholeFile(ConfigChanelsFileName(recordFileName));
    return data && ReadConfigChanelsData(*data, chanels);
}
