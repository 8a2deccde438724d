/*
 * Records drawing calls as a list of operations, turns that list into archive bytes and back, and
 * replays it scaled onto another canvas. TMetafileCanvas copies the current pen, brush and font
 * into an op as it is recorded, and PlayMetafile hands the ops in order to a Player that maps
 * picture pixels into the target box. The Uses predicates and PointCount decide which fields a
 * kind has in the archive; the pen and brush ones also steer recording and replaying, so a new
 * kind has to be added to them and to the Play switch together. Order matters, because a clip op
 * acts on the ops after it.
 */
#include "testsys/shell/report/ReportMetafile.h"

#include <algorithm>
#include <cmath>

namespace {

// Limits applied by the reading functions; a value equal to its limit still passes.
constexpr int kMaxCoord = 1000000;  // pixels of a recorded picture, either sign
constexpr int kMaxPictureSide = 100000;
constexpr int kMaxPenWidth = 1000;
constexpr int kMaxFontSize = 10000;

int CheckedCoord(int32_t v) {
    if (v < -kMaxCoord || v > kMaxCoord) throw ReadError("coordinate out of range");
    return v;
}

// Accepts codes 0 to count - 1, so the readers cast a byte to an enum only after it is known to be
// in range.
uint8_t CheckedEnum(uint8_t v, int count) {
    if (v >= count) throw ReadError("unknown code");
    return v;
}

void WriteString(ByteWriter& w, const std::string& s) {
    // The length is in bytes, not characters: a text of two Cyrillic letters is stored with length
    // 4.
    w.I32(static_cast<int32_t>(s.size()));
    w.Raw(s);
}

std::string ReadString(ByteReader& r) {
    const int32_t n = r.Count(1);
    return r.RawString(static_cast<size_t>(n));
}

void WritePoint(ByteWriter& w, TPoint p) {
    w.I32(p.x);
    w.I32(p.y);
}

TPoint ReadPoint(ByteReader& r) {
    // x is read in a statement of its own before y, the order WritePoint uses.
    const int x = CheckedCoord(r.I32());
    return {x, CheckedCoord(r.I32())};
}

void WriteRect(ByteWriter& w, const TRect& rc) {
    WritePoint(w, {rc.left, rc.top});
    WritePoint(w, {rc.right, rc.bottom});
}

TRect ReadRect(ByteReader& r) {
    const TPoint a = ReadPoint(r), b = ReadPoint(r);
    return {a.x, a.y, b.x, b.y};
}

void WritePen(ByteWriter& w, const Pen& p) {
    w.U32(p.color);
    w.I32(p.width);
    w.U8(static_cast<uint8_t>(p.style));
    w.U8(static_cast<uint8_t>(p.mode));
}

Pen ReadPen(ByteReader& r) {
    Pen p;
    p.color = r.U32();
    p.width = r.I32();
    if (p.width < 0 || p.width > kMaxPenWidth) throw ReadError("pen width out of range");
    // Codes 0 to 6 pass. The counts here and below are written by hand, so a style or mode added
    // to the enums needs them raised before it can be read back.
    p.style = static_cast<PenStyle>(CheckedEnum(r.U8(), 7));
    p.mode = static_cast<PenMode>(CheckedEnum(r.U8(), 4));
    return p;
}

void WriteBrush(ByteWriter& w, const Brush& b) {
    w.U32(b.color);
    w.U8(static_cast<uint8_t>(b.style));
}

Brush ReadBrush(ByteReader& r) {
    Brush b;
    b.color = r.U32();
    b.style = static_cast<BrushStyle>(CheckedEnum(r.U8(), 8));
    return b;
}

void WriteFont(ByteWriter& w, const Font& f) {
    WriteString(w, f.name);
    w.I32(f.size);
    w.I32(f.height);
    w.U32(f.color);
    // The styles are packed as bits: a bold underlined font is stored as 1 + 4 = 5.
    w.U8(static_cast<uint8_t>((f.bold ? 1 : 0) | (f.italic ? 2 : 0) | (f.underline ? 4 : 0) |
                              (f.strikeOut ? 8 : 0)));
    w.I32(f.orientation);
}

Font ReadFont(ByteReader& r) {
    Font f;
    f.name = ReadString(r);
    f.size = r.I32();
    f.height = r.I32();
    if (f.size < 0 || f.size > kMaxFontSize || f.height < 0 || f.height > kMaxFontSize)
        throw ReadError("font size out of range");
    f.color = r.U32();
    const uint8_t style = r.U8();
    // With four style bits, 15 is the largest byte WriteFont can produce.
    if (style > 15) throw ReadError("unknown font style");
    f.bold = style & 1;
    f.italic = style & 2;
    f.underline = style & 4;
    f.strikeOut = style & 8;
    f.orientation = r.I32();
    if (f.orientation < -3600 || f.orientation > 3600) throw ReadError("orientation out of range");
    return f;
}

// This and the next two predicates are part of the archive layout: WriteOp and ReadOp both ask
// them which blocks an op has. Changing the answer for an existing kind makes pictures already
// stored read wrongly.
bool UsesPen(TMetaOp::Kind k) {
    return k == TMetaOp::Line || k == TMetaOp::Polyline || k == TMetaOp::Polygon ||
           k == TMetaOp::Rectangle || k == TMetaOp::Ellipse || k == TMetaOp::Arc;
}

bool UsesBrush(TMetaOp::Kind k) {
    return k == TMetaOp::Polygon || k == TMetaOp::Rectangle || k == TMetaOp::FillRect ||
           k == TMetaOp::Ellipse || k == TMetaOp::Text;
}

bool UsesRect(TMetaOp::Kind k) {
    return k == TMetaOp::Rectangle || k == TMetaOp::FillRect || k == TMetaOp::Ellipse ||
           k == TMetaOp::Arc || k == TMetaOp::Clip;
}

/// Points every kind carries: a fixed number, or -1 for a counted list.
int PointCount(TMetaOp::Kind k) {
    switch (k) {
        case TMetaOp::Line:
        case TMetaOp::Arc:
            return 2;
        case TMetaOp::Polyline:
        case TMetaOp::Polygon:
            return -1;
        case TMetaOp::Text:
        case TMetaOp::Pixel:
            return 1;
        default:
            return 0;
    }
}

// The blocks go out as kind, point count (lists only), points, rect, pen, brush, font with text,
// colour, each only if the kind has it. Nothing in the bytes marks where a block starts, so ReadOp
// must take them in exactly this order.
void WriteOp(ByteWriter& w, const TMetaOp& op) {
    w.U8(op.kind);
    const int n = PointCount(op.kind);
    if (n < 0) w.I32(static_cast<int32_t>(op.points.size()));
    const size_t count = n < 0 ? op.points.size() : static_cast<size_t>(n);
    // Points missing from a fixed-count op are written as default points, since ReadOp expects
    // exactly that many: a Line holding one point still goes out as two. Points beyond the fixed
    // count are not written.
    for (size_t i = 0; i < count; ++i)
        WritePoint(w, i < op.points.size() ? op.points[i] : TPoint{});
    if (UsesRect(op.kind)) WriteRect(w, op.rect);
    if (UsesPen(op.kind)) WritePen(w, op.pen);
    if (UsesBrush(op.kind)) WriteBrush(w, op.brush);
    if (op.kind == TMetaOp::Text) {
        WriteFont(w, op.font);
        WriteString(w, op.text);
    }
    if (op.kind == TMetaOp::Pixel) w.U32(op.color);
}

TMetaOp ReadOp(ByteReader& r) {
    TMetaOp op;
    // The kind is stored as its enum number, so a new kind belongs just before KindCount; placed
    // among the others it would renumber those in stored pictures.
    op.kind = static_cast<TMetaOp::Kind>(CheckedEnum(r.U8(), TMetaOp::KindCount));
    int n = PointCount(op.kind);
    // 8 is the stored size of one point, two 32-bit coordinates.
    if (n < 0) n = r.Count(8);
    op.points.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) op.points.push_back(ReadPoint(r));
    if (UsesRect(op.kind)) op.rect = ReadRect(r);
    if (UsesPen(op.kind)) op.pen = ReadPen(r);
    if (UsesBrush(op.kind)) op.brush = ReadBrush(r);
    if (op.kind == TMetaOp::Text) {
        op.font = ReadFont(r);
        op.text = ReadString(r);
    }
    if (op.kind == TMetaOp::Pixel) op.color = r.U32();
    return op;
}

}  // namespace

// Pens, brushes and fonts are compared field by field. Fields the kind does not use count as well;
// Add and ReadOp both leave them at their defaults, so an op read back can equal the recorded one.
bool operator==(const TMetaOp& a, const TMetaOp& b) {
    const auto samePen = [](const Pen& x, const Pen& y) {
        return x.color == y.color && x.width == y.width && x.style == y.style && x.mode == y.mode;
    };
    const auto sameFont = [](const Font& x, const Font& y) {
        return x.name == y.name && x.size == y.size && x.height == y.height && x.color == y.color &&
               x.bold == y.bold && x.italic == y.italic && x.underline == y.underline &&
               x.strikeOut == y.strikeOut && x.orientation == y.orientation;
    };
    return a.kind == b.kind && a.points == b.points && a.rect == b.rect && a.text == b.text &&
           samePen(a.pen, b.pen) && a.brush.color == b.brush.color &&
           a.brush.style == b.brush.style && sameFont(a.font, b.font) && a.color == b.color;
}

// ---- the picture ----------------------------------------------------------------------------

void TReportMetafile::Write(ByteWriter& w) const {
    w.I32(Width);
    w.I32(Height);
    w.I32(static_cast<int32_t>(Ops.size()));
    for (const TMetaOp& op : Ops) WriteOp(w, op);
}

TReportMetafile TReportMetafile::Read(ByteReader& r) {
    TReportMetafile m;
    m.Width = r.I32();
    m.Height = r.I32();
    // A side of 0 is accepted; Player then uses a scale of 1 for it.
    if (m.Width < 0 || m.Width > kMaxPictureSide || m.Height < 0 || m.Height > kMaxPictureSide)
        throw ReadError("picture size out of range");
    const int32_t n = r.Count(1);  // the smallest op is its kind byte
    m.Ops.reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) m.Ops.push_back(ReadOp(r));
    return m;
}

// ---- text metrics ---------------------------------------------------------------------------

TSize EstimateTextExtent(const Font& font, const std::string& utf8) {
    const int h = font.PixelHeight();
    int chars = 0;
    // UTF-8 continuation bytes have the bit form 10xxxxxx and are skipped, so characters are
    // counted and not bytes: "Ток" is 6 bytes but 3 characters.
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80) ++chars;
    // The width of one character is rounded before multiplying: at height 13 it is 7.8, taken as
    // 8, so five characters give 40 and not 39. An empty text is 0 wide but still one font height
    // tall.
    return {chars * static_cast<int>(std::lround(h * 0.6)), h};
}

// Called anew for each measurement. Recorded text keeps the position it was given, so metrics
// installed later do not move it.
std::function<TSize(const Font&, const std::string&)> ReportTextExtent = EstimateTextExtent;

// ---- recording ------------------------------------------------------------------------------

TMetafileCanvas::TMetafileCanvas(TReportMetafile& target, int width, int height) : meta_(target) {
    // The target is held by reference and must outlive this canvas.
    meta_.Width = width;
    meta_.Height = height;
    meta_.Ops.clear();
}

// Appends an op with a copy of the drawing state its kind uses, so later changes to the canvas
// pen, brush or font leave it as it was. The returned reference points into Ops and may dangle
// after the next Add, so callers fill in the geometry at once.
TMetaOp& TMetafileCanvas::Add(TMetaOp::Kind kind) {
    TMetaOp& op = meta_.Ops.emplace_back();
    op.kind = kind;
    if (UsesPen(kind)) op.pen = pen;
    if (UsesBrush(kind)) op.brush = brush;
    if (kind == TMetaOp::Text) op.font = font;
    return op;
}

void TMetafileCanvas::DrawLine(TPoint from, TPoint to) {
    Add(TMetaOp::Line).points = {from, to};
}

void TMetafileCanvas::Polyline(const std::vector<TPoint>& points) {
    // Fewer than two points make no line, and nothing is recorded for them.
    if (points.size() >= 2) Add(TMetaOp::Polyline).points = points;
}

void TMetafileCanvas::Polygon(const std::vector<TPoint>& points) {
    if (points.size() >= 2) Add(TMetaOp::Polygon).points = points;
}

void TMetafileCanvas::Rectangle(const TRect& r) {
    Add(TMetaOp::Rectangle).rect = r;
}
void TMetafileCanvas::FillRect(const TRect& r) {
    Add(TMetaOp::FillRect).rect = r;
}
void TMetafileCanvas::Ellipse(const TRect& r) {
    Add(TMetaOp::Ellipse).rect = r;
}

void TMetafileCanvas::Arc(const TRect& r, TPoint start, TPoint end) {
    TMetaOp& op = Add(TMetaOp::Arc);
    op.rect = r;
    op.points = {start, end};
}

void TMetafileCanvas::TextOut(int x, int y, const std::string& utf8) {
    TMetaOp& op = Add(TMetaOp::Text);
    op.points = {{x, y}};
    op.text = utf8;
}

TSize TMetafileCanvas::TextExtent(const std::string& utf8) {
    return ReportTextExtent(font, utf8);
}

void TMetafileCanvas::SetPixel(int x, int y, TColor c) {
    TMetaOp& op = Add(TMetaOp::Pixel);
    op.points = {{x, y}};
    op.color = c;
}

// The recording holds operations and no pixels, so each position reads as clNone, even one just
// set with SetPixel.
TColor TMetafileCanvas::GetPixel(int, int) {
    return clNone;
}

// The clip is kept twice: in clip_, so that ClipRect can answer while recording, and as an op, so
// that the replay switches it at the same place in the sequence.
void TMetafileCanvas::SetClip(const std::optional<TRect>& r) {
    clip_ = r;
    if (r)
        Add(TMetaOp::Clip).rect = *r;
    else
        Add(TMetaOp::NoClip);
}

TRect TMetafileCanvas::ClipRect() {
    return clip_ ? *clip_ : TRect{0, 0, meta_.Width, meta_.Height};
}

// ---- replaying ------------------------------------------------------------------------------

namespace {

// Maps picture coordinates into the box and draws one op at a time. For a 400 x 200 picture in an
// 800 x 100 box whose left edge is 10, sx_ is 2 and sy_ is 0.5, so x = 100 lands at 10 + 200 =
// 210. A picture side of 0 gives a scale of 1 instead of a division by zero.
class Player {
public:
    Player(const TReportMetafile& m, Canvas& c, const TRect& box)
        : c_(c),
          box_(box),
          sx_(m.Width > 0 ? static_cast<double>(box.Width()) / m.Width : 1.0),
          sy_(m.Height > 0 ? static_cast<double>(box.Height()) / m.Height : 1.0) {}

    int X(int x) const { return box_.left + static_cast<int>(std::lround(x * sx_)); }
    int Y(int y) const { return box_.top + static_cast<int>(std::lround(y * sy_)); }
    TPoint P(TPoint p) const { return {X(p.x), Y(p.y)}; }
    // Edges are mapped, not sizes, so two rectangles sharing an edge in the picture still share it
    // after rounding.
    TRect R(const TRect& r) const { return {X(r.left), Y(r.top), X(r.right), Y(r.bottom)}; }
    std::vector<TPoint> Ps(const std::vector<TPoint>& ps) const {
        std::vector<TPoint> out;
        out.reserve(ps.size());
        for (TPoint p : ps) out.push_back(P(p));
        return out;
    }

    // Overwrites the target's pen, brush and font for this op; the caller's own settings are not
    // put back.
    void Apply(const TMetaOp& op) {
        if (UsesPen(op.kind)) {
            c_.pen = op.pen;
            // The smaller scale is used, so a box stretched one way does not thicken the lines. A
            // width of 0 counts as 1 and the result is at least 1; with scales 2 and 0.5 a pen of
            // 3 becomes 1.5, rounded to 2.
            c_.pen.width = std::max(
                1, static_cast<int>(std::lround(std::max(op.pen.width, 1) * std::min(sx_, sy_))));
        }
        if (UsesBrush(op.kind)) c_.brush = op.brush;
        if (op.kind == TMetaOp::Text) {
            c_.font = op.font;
            // Only the height is scaled, by sy_; sx_ moves where a text starts but does not
            // stretch it.
            c_.font.height =
                std::max(1, static_cast<int>(std::lround(op.font.PixelHeight() * sy_)));
        }
    }

    void Play(const TMetaOp& op) {
        Apply(op);
        // A point the op lacks becomes the picture's origin, the box's top-left corner, so a short
        // list is never indexed past its end.
        const auto pt = [&](size_t i) { return i < op.points.size() ? P(op.points[i]) : P({}); };
        switch (op.kind) {
            case TMetaOp::Line:
                c_.DrawLine(pt(0), pt(1));
                break;
            case TMetaOp::Polyline:
                c_.Polyline(Ps(op.points));
                break;
            case TMetaOp::Polygon:
                c_.Polygon(Ps(op.points));
                break;
            case TMetaOp::Rectangle:
                c_.Rectangle(R(op.rect));
                break;
            case TMetaOp::FillRect:
                c_.FillRect(R(op.rect));
                break;
            case TMetaOp::Ellipse:
                c_.Ellipse(R(op.rect));
                break;
            case TMetaOp::Arc:
                c_.Arc(R(op.rect), pt(0), pt(1));
                break;
            case TMetaOp::Text:
                c_.TextOut(pt(0).x, pt(0).y, op.text);
                break;
            case TMetaOp::Pixel:
                c_.SetPixel(pt(0).x, pt(0).y, op.color);
                break;
            case TMetaOp::Clip:
                c_.SetClip(Intersect(R(op.rect)));
                break;
            case TMetaOp::NoClip:
                // Lifting a clip inside the picture goes back to the box and not to no clip at
                // all; otherwise the following ops could draw outside it.
                c_.SetClip(box_);
                break;
            default:
                break;
        }
    }

private:
    TRect Intersect(const TRect& r) const {
        TRect out{std::max(r.left, box_.left), std::max(r.top, box_.top),
                  std::min(r.right, box_.right), std::min(r.bottom, box_.bottom)};
        // A clip wholly outside the box would come out inverted. With a box from 0 to 100 and a
        // clip from 150 to 200, left is 150 and right 100; right is moved to 150, leaving an empty
        // rectangle.
        if (out.right < out.left) out.right = out.left;
        if (out.bottom < out.top) out.bottom = out.top;
        return out;
    }

    Canvas& c_;
    TRect box_;
    double sx_, sy_;
};

}  // namespace

void PlayMetafile(const TReportMetafile& meta, Canvas& target, const TRect& box) {
    Player player(meta, target, box);
    // Must come before the first op, as a picture without clip ops relies on it to stay inside the
    // box.
    target.SetClip(box);
    for (const TMetaOp& op : meta.Ops) player.Play(op);
    target.SetClip(std::nullopt);
}
