/*
 * Converts the graph configuration to and from a fixed-size byte record, repairs values that are
 * out of range, supplies defaults and keeps the program-wide configuration. Loading runs from the
 * file bytes through a header match and the Decoder to ValidateConfigGraph; saving lets the
 * Encoder overwrite a copy of the bytes kept from loading. The default record format is shared
 * state that both the defaults and the validation read, so it has to be set before either is used.
 * Per-record channel settings travel in a small file of their own, with a count followed by
 * equal-sized entries.
 */
#include "graphlib/config/ConfigGraph.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "platform/CodePage.h"
#include "platform/FileIO.h"

namespace {

// --- Layout check: every offset must be where natural alignment puts it ---------------------

struct FieldSpec {
    // Counted from the start of the record or, for an axis field, from the start of its axis
    // block.
    size_t offset;
    size_t size;
    size_t align;
};

// Rounds n up to a multiple of a by integer division: AlignUp(11, 4) is 14 / 4 * 4 = 12, and
// AlignUp(12, 4) stays 12. The alignment must not be 0.
constexpr size_t AlignUp(size_t n, size_t a) {
    return (n + a - 1) / a * a;
}

// Walks the table keeping the end of the previous field; each field must start at that end rounded
// up to its own alignment, and the last end rounded up to recordAlign must equal total. Rows
// therefore have to be complete and in offset order, since an omitted or swapped row normally
// shows up as a wrong offset.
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

// Each row is offset, size, alignment. The 11 bytes of the name are a length byte and the
// characters after it, so the next field, aligned to 4, starts at 12.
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
// The last field takes bytes 84 to 87, so the block is 88 bytes, already a multiple of 8. The
// check covers this table only: a new field must also be added to AxisFields to be read and
// written.
static_assert(LaidOutNaturally(kAxisFields, kConfigAxisSize, 8));

// The 64 bytes of channel colours are 16 values of 4 bytes. Each axis enters as one opaque block
// aligned to 8, because it contains doubles.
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
// Fails the build when an offset or the record size no longer agrees with the table; whether
// GraphFields visits every row is not checked here.
static_assert(LaidOutNaturally(kGraphFields, kConfigGraphSize, 8));

// --- The one description of the record ---------------------------------------------------------
//
// AxisFields and GraphFields name every field with its offset once; the reader runs them with a
// Decoder, the writer with an Encoder, so that the two cannot drift apart. The writer starts from
// the bytes the record was read from: padding, the bytes past an axis name and a boolean stored
// as another non-zero byte come back as they were.

template <class Axis, class Visitor>
void AxisFields(Axis& x, size_t base, Visitor& v) {
    // base moves the whole list, so one function serves a lone axis at 0 and both axes inside the
    // graph record.
    v.ShortString(base + ax::Name, x.Name, kConfigAxisNameLength);
    v.I32(base + ax::TickMode, x.TickMode);
    v.I32(base + ax::TickCount, x.TickCount);
    v.F64(base + ax::TickStep, x.TickStep);
    v.Bool(base + ax::TicksAtSamples, x.TicksAtSamples);
    v.Bool(base + ax::AutoPrecision, x.AutoPrecision);
    v.I32(base + ax::Precision, x.Precision);
    v.I32(base + ax::ScaleMode, x.ScaleMode);
    v.F64(base + ax::Scale, x.Scale);
    v.F64(base + ax::UnitFactor, x.UnitFactor);
    v.F64(base + ax::Min, x.Min);
    v.F64(base + ax::Max, x.Max);
    v.Bool(base + ax::IncludeZero, x.IncludeZero);
    v.I32(base + ax::View, x.View);
}

// Graph is deduced as const for an Encoder and as non-const for a Decoder, which lets one list
// serve both directions.
template <class Graph, class Visitor>
void GraphFields(Graph& c, Visitor& v) {
    // The array may hold at most 16 colours; a 17th would land on BackgroundColor.
    for (size_t k = 0; k < c.ChannelColors.size(); ++k)
        v.I32(cg::ChannelColors + 4 * k, c.ChannelColors[k]);
    v.I32(cg::BackgroundColor, c.BackgroundColor);
    v.I32(cg::ContrastColor, c.ContrastColor);
    v.I32(cg::AxesColor, c.AxesColor);
    v.I32(cg::TextColor, c.TextColor);
    v.I32(cg::LeftMargin, c.LeftMargin);
    v.I32(cg::RightMargin, c.RightMargin);
    v.I32(cg::WindowTopOffset, c.WindowTopOffset);
    v.I32(cg::LastWindowAxisBand, c.LastWindowAxisBand);
    v.I32(cg::WindowAxisBand, c.WindowAxisBand);
    v.I32(cg::MinWindowHeight, c.MinWindowHeight);
    v.I32(cg::HeightMode, c.HeightMode);
    v.I32(cg::WindowHeight, c.WindowHeight);
    AxisFields(c.AxisX, cg::AxisX, v);
    AxisFields(c.AxisY, cg::AxisY, v);
    v.Bool(cg::GridVisible, c.GridVisible);
    v.I32(cg::GridColor, c.GridColor);
    v.Style(cg::GridStyle, c.GridStyle);
    v.F64(cg::RangeStart, c.RangeStart);
    v.F64(cg::RangeEnd, c.RangeEnd);
    v.I32(cg::HodographTimePoints, c.HodographTimePoints);
    v.Bool(cg::ShowHodographTimePoints, c.ShowHodographTimePoints);
    v.I32(cg::Reserved, c.Reserved);
    v.I32(cg::RecordFormat, c.RecordFormat);
    v.Bool(cg::AllFormats, c.AllFormats);
    v.F64(cg::MainFrequency, c.MainFrequency);
    v.I32(cg::HarmonicCount, c.HarmonicCount);
    v.F64(cg::CurrentTolerance, c.CurrentTolerance);
    v.F64(cg::LineAngle, c.LineAngle);
    v.I32(cg::FourierOption, c.FourierOption);
    v.F64(cg::PrintMarginLeft, c.PrintMarginLeft);
    v.F64(cg::PrintMarginTop, c.PrintMarginTop);
    v.F64(cg::PrintMarginRight, c.PrintMarginRight);
    v.F64(cg::PrintMarginBottom, c.PrintMarginBottom);
    // The transform's four doubles are visited one by one at steps of 8 bytes, so the order in the
    // file does not depend on how the struct is declared.
    v.F64(cg::PrintLegendTransform, c.PrintLegendTransform.OffsetX);
    v.F64(cg::PrintLegendTransform + 8, c.PrintLegendTransform.OffsetY);
    v.F64(cg::PrintLegendTransform + 16, c.PrintLegendTransform.ScaleX);
    v.F64(cg::PrintLegendTransform + 24, c.PrintLegendTransform.ScaleY);
    v.Bool(cg::ColorPrint, c.ColorPrint);
    v.I32(cg::PrintLineWidth, c.PrintLineWidth);
    v.Bool(cg::ShowTimeScroll, c.ShowTimeScroll);
    v.I32(cg::ComtradeCharset, c.ComtradeCharset);
    v.I32(cg::UnitI, c.UnitI);
    v.I32(cg::UnitU, c.UnitU);
    v.Bool(cg::SplineOn, c.SplineOn);
    v.I32(cg::SplineDivision, c.SplineDivision);
    v.Bool(cg::ZeroDrift, c.ZeroDrift);
    v.Bool(cg::FilterOn, c.FilterOn);
    v.I32(cg::FilterOrder, c.FilterOrder);
    v.I32(cg::FilterLevel, c.FilterLevel);
    v.I32(cg::ViewEffective, c.ViewEffective);
    v.I32(cg::Layout, c.Layout);
}

/// Writes fields into a block that holds the bytes to keep.
class Encoder {
public:
    // The block is borrowed: it must outlive the encoder and cover every offset passed to it.
    explicit Encoder(uint8_t* block) : b_(block) {}
    void I32(size_t at, int32_t v) {
        // Low byte first whatever the host's byte order: 0x00E0E0E0 is stored as E0 E0 E0 00. The
        // unsigned cast gives negative numbers a well-defined shift, so -1 becomes four FF bytes.
        for (size_t k = 0; k < 4; ++k) b_[at + k] = static_cast<uint8_t>(uint32_t(v) >> (8 * k));
    }
    void F64(size_t at, double v) {
        uint64_t bits = 0;
        // memcpy takes over the exact bit pattern, which a numeric cast would not: 1.0 is
        // 3FF0000000000000 and is stored as six zero bytes, then F0 3F.
        std::memcpy(&bits, &v, 8);
        for (size_t k = 0; k < 8; ++k) b_[at + k] = static_cast<uint8_t>(bits >> (8 * k));
    }
    void Bool(size_t at, bool v) {
        // Touches the byte only when its truth value changes: a stored 255 stays 255 for true and
        // becomes 0 for false.
        if ((b_[at] != 0) != v) b_[at] = v ? 1 : 0;
    }
    void Style(size_t at, PenStyle v) { b_[at] = static_cast<uint8_t>(v); }
    void ShortString(size_t at, const std::string& utf8, size_t capacity) {
        // Comparing decoded text also preserves a length byte above the capacity, which decoding
        // caps and a rewrite would replace.
        if (DecodeShortString(b_ + at, capacity) == utf8) return;  // as it was read
        std::string bytes = ToCp1251(utf8);
        // Cutting after the conversion cannot split a character, since CP1251 uses one byte for
        // each. The bytes after a shorter name keep their old content.
        if (bytes.size() > capacity) bytes.resize(capacity);
        b_[at] = static_cast<uint8_t>(bytes.size());
        std::memcpy(b_ + at + 1, bytes.data(), bytes.size());
    }
    static std::string DecodeShortString(const uint8_t* p, size_t capacity) {
        // The length byte can claim up to 255 characters, so it is capped to keep the read inside
        // the field.
        const size_t length = std::min<size_t>(p[0], capacity);
        return FromCp1251(std::string_view(reinterpret_cast<const char*>(p + 1), length));
    }

private:
    uint8_t* b_;
};

/// Reads fields out of a block.
class Decoder {
public:
    // Borrows the block under the same conditions as the Encoder and never writes to it.
    explicit Decoder(const uint8_t* block) : b_(block) {}
    void I32(size_t at, int32_t& v) const {
        uint32_t u = 0;
        // Widened before the shift because a byte promotes to signed int, where a shift by 24
        // could reach the sign bit.
        for (size_t k = 0; k < 4; ++k) u |= uint32_t(b_[at + k]) << (8 * k);
        v = static_cast<int32_t>(u);
    }
    void F64(size_t at, double& v) const {
        uint64_t bits = 0;
        // Shifts go up to 56, so each byte must be 64 bits wide first.
        for (size_t k = 0; k < 8; ++k) bits |= uint64_t(b_[at + k]) << (8 * k);
        std::memcpy(&v, &bits, 8);
    }
    void Bool(size_t at, bool& v) const { v = b_[at] != 0; }
    // Accepts any byte value; ValidateConfigGraph later replaces those beyond InsideFrame.
    void Style(size_t at, PenStyle& v) const { v = static_cast<PenStyle>(b_[at]); }
    void ShortString(size_t at, std::string& v, size_t capacity) const {
        v = Encoder::DecodeShortString(b_ + at, capacity);
    }

private:
    const uint8_t* b_;
};

// Returns the defaults by value, so that they can initialise a static or global object in one
// expression.
TConfigGraph MakeDefaults() {
    TConfigGraph c;
    SetDefaultConfigGraph(c);
    return c;
}

// --- Validation helpers -------------------------------------------------------------------------

class Checker {
public:
    // Set by every replacement and not reset between checks, so one Checker sums up a whole run of
    // them.
    bool changed = false;

    // For quantities, where the nearest bound is the closest usable value: with 2..100, 1 becomes
    // 2 and 500 becomes 100.
    void Clamp(int32_t& v, int32_t lo, int32_t hi) {
        if (v < lo)
            Set(v, lo);
        else if (v > hi)
            Set(v, hi);
    }
    // For codes, where the nearest bound would just be an unrelated option; an unknown code takes
    // the fallback instead.
    void Choice(int32_t& v, int32_t lo, int32_t hi, int32_t fallback) {
        if (v < lo || v > hi) Set(v, fallback);
    }
    void Finite(double& v, double fallback) {
        if (!std::isfinite(v)) Set(v, fallback);
    }
    // Finite has to come first: NaN compares false with both bounds and would pass through. An
    // infinity thus becomes the fallback, not the nearer bound.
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
    // Starts from zeros, as no earlier bytes are at hand: padding and the bytes after the name are
    // written as 0.
    std::array<uint8_t, kConfigAxisSize> block{};
    Encoder e(block.data());
    AxisFields(x, 0, e);
    w.Raw(block.data(), block.size());
}

// Returns the values as stored; unlike ReadConfigGraph it does not validate, which is left to
// ValidateConfigAxis.
TConfigAxis ReadConfigAxis(ByteReader& r) {
    std::array<uint8_t, kConfigAxisSize> block{};
    r.Raw(block.data(), block.size());
    TConfigAxis x;
    const Decoder d(block.data());
    AxisFields(x, 0, d);
    return x;
}

void WriteConfigGraph(ByteWriter& w, const TConfigGraph& c) {
    // Works on a copy, so saving leaves the configuration's own Stored bytes as they were.
    std::array<uint8_t, kConfigGraphSize> block = c.Stored;
    Encoder e(block.data());
    GraphFields(c, e);
    w.Raw(block.data(), block.size());
}

TConfigGraph ReadConfigGraph(ByteReader& r) {
    TConfigGraph c;
    // The raw bytes go into Stored before decoding, because a later WriteConfigGraph builds on
    // them. Validation corrects only the fields: a TickCount read as 500 becomes 100 while Stored
    // keeps 500 until the Encoder overwrites its copy.
    r.Raw(c.Stored.data(), c.Stored.size());
    const Decoder d(c.Stored.data());
    GraphFields(c, d);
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
    // Returns true when at least one value was replaced. Codes and non-finite numbers fall back to
    // d, counts go to the nearest bound.
    Checker k;
    k.Choice(x.TickMode, 0, 2, d.TickMode);
    k.Clamp(x.TickCount, 2, 100);
    k.Finite(x.TickStep, d.TickStep);
    k.Clamp(x.Precision, 0, 15);
    k.Choice(x.ScaleMode, 0, 3, d.ScaleMode);
    k.Clamp(x.Scale, 0.0, 1000.0, d.Scale);
    // A factor of 0 is left in place, since CalcTicks treats 0 like 1 and shows the values
    // unscaled.
    k.Finite(x.UnitFactor, d.UnitFactor);
    k.Finite(x.Min, d.Min);
    k.Finite(x.Max, d.Max);
    k.Choice(x.View, 0, 1, 0);
    return k.changed;
}

bool ValidateConfigGraph(TConfigGraph& c) {
    // Built on the first call and then kept, so its RecordFormat is whatever DefaultRecordFormat
    // was at that moment.
    static const TConfigGraph d = MakeDefaults();
    Checker k;
    k.Clamp(c.LeftMargin, 0, kMaxPixels);
    k.Clamp(c.RightMargin, 0, kMaxPixels);
    k.Clamp(c.WindowTopOffset, 0, kMaxPixels);
    k.Clamp(c.LastWindowAxisBand, 0, kMaxPixels);
    k.Clamp(c.WindowAxisBand, 0, kMaxPixels);
    k.Clamp(c.MinWindowHeight, 1, 1000);
    k.Choice(c.HeightMode, 0, 2, d.HeightMode);
    // MinWindowHeight must be clamped before this, as it is the lower bound here. A stored minimum
    // of 2000 first becomes 1000, and the height is then held at exactly 1000.
    k.Clamp(c.WindowHeight, c.MinWindowHeight, 1000);
    bool axes = ValidateConfigAxis(c.AxisX, d.AxisX);
    // The call stands left of || so that it runs even when the X axis was already changed; the
    // other way round, short-circuiting would skip the Y axis.
    axes = ValidateConfigAxis(c.AxisY, d.AxisY) || axes;
    // The style is an enum that no Checker method accepts, so it is compared as a byte and the
    // flag is set by hand.
    if (static_cast<uint8_t>(c.GridStyle) > static_cast<uint8_t>(PenStyle::InsideFrame)) {
        c.GridStyle = PenStyle::Solid;
        k.changed = true;
    }
    k.Finite(c.RangeStart, 0);
    k.Finite(c.RangeEnd, 0);
    k.Clamp(c.HodographTimePoints, 0, 1000);
    // Takes the variable and not d.RecordFormat, because d may have been built before
    // InitConfigGraphUnit chose another format.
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
    // The axes were checked with Checkers of their own, so their result has to be joined in here.
    return k.changed || axes;
}

// --- Defaults -----------------------------------------------------------------------------

void SetDefaultConfigGraph(TConfigGraph& c) {
    static constexpr TColor kPalette[8] = {clLime, clYellow, clAqua,  clFuchsia,
                                           clRed,  clBlue,   clWhite, clSilver};
    // The palette repeats after eight entries: channel 8 gets clLime again, like channel 0.
    for (size_t i = 0; i < c.ChannelColors.size(); ++i) c.ChannelColors[i] = kPalette[i % 8];
    c.BackgroundColor = clBlack;
    // The same grey that ContrastColorFor gives for the black background set above, 0xE0 being
    // 224.
    c.ContrastColor = 0x00E0E0E0;
    c.AxesColor = 0x00808080;
    c.TextColor = clWhite;
    // ValidateConfigGraph falls back on many of these defaults, so a changed one should stay
    // inside the range checked there; WindowHeight 50, for instance, lies between MinWindowHeight
    // 25 and 1000.
    c.LeftMargin = 100;
    c.RightMargin = 20;
    c.WindowTopOffset = 8;
    c.LastWindowAxisBand = 25;
    c.WindowAxisBand = 13;
    c.MinWindowHeight = 25;
    c.HeightMode = 0;
    c.WindowHeight = 50;

    TConfigAxis& x = c.AxisX;
    // It matters because the Cyrillic look-alike has another CP1251 code, F1 instead of 63, and
    // would give a different record.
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
    // Read at the time of the call, so the result depends on whether InitConfigGraphUnit has
    // already run.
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

// Only exact white counts as light; every other background, however pale, gets the light grey.
TColor ContrastColorFor(TColor background) {
    return background == clWhite ? RGB(64, 64, 64) : RGB(224, 224, 224);
}

void ApplyContrastColor(TConfigGraph& c) {
    c.ContrastColor = ContrastColorFor(c.BackgroundColor);
}

void ApplyContrastAndTextColor(TConfigGraph& c) {
    ApplyContrastColor(c);
    // Needs the contrast colour computed just before: white text on a white background becomes
    // RGB(64, 64, 64). Text that differs from the background is left alone.
    if (c.TextColor == c.BackgroundColor) c.TextColor = c.ContrastColor;
}

// --- Program-wide state ---------------------------------------------------------------------

// The test system's defaults from the start; the analysis program's start-up calls
// InitConfigGraphUnit with its own record format.
int32_t DefaultRecordFormat = kTestSystemRecordFormat;
// Keep this below DefaultRecordFormat: objects in one source file are initialised in order of
// definition, and MakeDefaults reads that variable.
TConfigGraph ConfigGraph = MakeDefaults();
bool AutoSaveConfig = true;
std::string WorkingDirectory;
int32_t OutputPenWidth = 1;

void InitConfigGraphUnit(int32_t defaultRecordFormat) {
    // Must come first, since SetDefaultConfigGraph copies this value into the configuration.
    DefaultRecordFormat = defaultRecordFormat;
    // A fresh object drops the Stored bytes and resets fields that SetDefaultConfigGraph does not
    // assign, such as ViewEffective and Layout.
    ConfigGraph = TConfigGraph{};
    SetDefaultConfigGraph(ConfigGraph);
    AutoSaveConfig = true;
    WorkingDirectory.clear();
    OutputPenWidth = 1;
}

namespace {
constexpr const char* kMakerText = "Graph library";
}

// A function-local static is built on first use, so it is ready even when called during another
// file's static initialisation, and the reference stays valid afterwards.
const TDataFileHeader& GcfHeader() {
    static const TDataFileHeader h =
        TDataFileHeader::Make("GCF", "V3.7", "Configuration of graphic", kMakerText);
    return h;
}

// Saving and loading a library configuration both use this header, so they stay in step.
const TDataFileHeader& LcgHeader() {
    static const TDataFileHeader h =
        TDataFileHeader::Make("LCG", "V1.7", "Library configuration of graphic", kMakerText);
    return h;
}

// Written by SaveConfigChanels and matched again on reading, so its texts, spelling included, are
// part of the file format.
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
    // Decoded into a local object, so config receives file values only after the whole read has
    // succeeded.
    TConfigGraph read;
    const OwnFileRead result = ReadOwnData(
        data, path, [&](const TDataFileHeader& h) { return HeaderMatchesExact(h, own); },
        [&](ByteReader& r, const TDataFileHeader&) { read = ReadConfigGraph(r); },
        kConfigReadError);
    if (result == OwnFileRead::Read) {
        config = read;
    } else {
        // On any other result the caller still gets usable settings, and the returned code tells
        // that they are defaults.
        SetDefaultConfigGraph(config);
    }
    return result;
}

OwnFileRead ReadConfigGraphFile(const std::string& path, const TDataFileHeader& own,
                                TConfigGraph& config) {
    const auto data = ReadWholeFile(path);
    // Whatever the reason for getting no data, it is reported as Missing and the defaults are set,
    // so a first start needs no file.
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

// The name depends on the record's name without its extension, so fault.cfg and fault.dat share
// fault.CFC.
std::string ConfigChanelsFileName(const std::string& recordFileName) {
    return ChangeFileExt(recordFileName, ".CFC");
}

bool SaveConfigChanels(const std::string& recordFileName, const TConfigChanels& chanels) {
    return WriteOwnFile(
        ConfigChanelsFileName(recordFileName), CfcHeader(),
        [&](ByteWriter& w) {
            // The count comes first, then 1 + 3 + 4 + 8 + 8 = 24 bytes for each channel;
            // kConfigChanelSize has to match this when reading.
            w.I32(static_cast<int32_t>(chanels.size()));
            for (const TConfigChanel& ch : chanels) {
                w.Bool(ch.Selected);
                // Padding that puts Window on a multiple of 4 within the entry; the reader skips
                // the same three bytes.
                w.Zeros(3);
                w.I32(ch.Window);
                w.F64(ch.Scale);
                w.F64(ch.TimeShift);
            }
        },
        kConfigWriteError);
}

TConfigChanels ReadConfigChanelsBody(ByteReader& r) {
    const int32_t n = r.Count(kConfigChanelSize);
    // Relies on a count that is not negative, since the cast would turn a negative one into a huge
    // size.
    TConfigChanels result(static_cast<size_t>(n));
    for (TConfigChanel& ch : result) {
        // The order of these reads must mirror the writes in SaveConfigChanels, as the entries
        // carry no field tags.
        ch.Selected = r.Bool();
        r.Skip(3);
        ch.Window = r.I32();
        ch.Scale = r.F64();
        ch.TimeShift = r.F64();
    }
    return result;
}

bool ReadConfigChanelsData(const Bytes& data, TConfigChanels& chanels) {
    // Cleared at once, so a failed read leaves an empty list and not the channels of an earlier
    // record.
    chanels.clear();
    TConfigChanels read;
    const OwnFileRead result = ReadOwnData(
        data, {}, [](const TDataFileHeader& h) { return HeaderMatchesExact(h, CfcHeader()); },
        [&](ByteReader& r, const TDataFileHeader&) { read = ReadConfigChanelsBody(r); }, {});
    if (result != OwnFileRead::Read) return false;
    // Reached only after a complete read, so a partly filled list is never handed out.
    chanels = std::move(read);
    return true;
}

bool LoadConfigChanels(const std::string& recordFileName, TConfigChanels& chanels) {
    // Needed here as well, because without file data ReadConfigChanelsData is not called.
    chanels.clear();
    const auto data = ReadWholeFile(ConfigChanelsFileName(recordFileName));
    // The left operand guards the dereference. A file that gives no data and one that fails to
    // read both return false.
    return data && ReadConfigChanelsData(*data, chanels);
}
