/*
 * Draws canvas operations with a QPainter passed in by reference. Shapes and text first turn the
 * current pen, brush or font fields into painter state, so a changed field takes effect with the
 * next call. Lines and polylines then try to write pixels straight into the image and fall back to
 * Qt if a condition fails. Drawing and measuring text share one cached font with its metrics and
 * widths. The composition mode stays on the painter between calls, so each operation depending on
 * it sets it anew.
 */
#include "platform/qt/QtCanvas.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

#include <cmath>
#include <string>
#include <unordered_map>

#include "platform/qt/AliasedPolyline.h"

namespace {

/// The font fields a QFont is made of (colour and orientation are applied per text).
bool SameTypeface(const Font& a, const Font& b) {
    return a.name == b.name && a.PixelHeight() == b.PixelHeight() && a.bold == b.bold &&
           a.italic == b.italic && a.underline == b.underline && a.strikeOut == b.strikeOut;
}

/// The whole-pixel translation `t` stands for, if it is no more than that.
std::optional<TPoint> PixelTranslation(const QTransform& t) {
    // Transform types are ordered by complexity, so anything above a translation scales, rotates
    // or shears.
    if (t.type() > QTransform::TxTranslate) return std::nullopt;
    const double dx = t.dx(), dy = t.dy();
    // The bound keeps the casts to int defined; 3.0 passes, 3.5 does not.
    if (dx != std::floor(dx) || dy != std::floor(dy) || std::abs(dx) > 1e6 || std::abs(dy) > 1e6)
        return std::nullopt;
    return TPoint{static_cast<int>(dx), static_cast<int>(dy)};
}

}  // namespace

QColor ToQColor(TColor c) {
    const TColor rgb = ResolveColor(c);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

TColor FromQColor(const QColor& c) {
    return RGB(c.red(), c.green(), c.blue());
}

// A single entry, replaced whole when the typeface or the device changes, so its widths belong to
// its own metrics.
struct QtCanvas::FontCache {
    Font key;
    const QPaintDevice* device;
    QFont font;  // as the painter holds it, resolved for its device
    QFontMetrics metrics;
    /// Widths of the texts measured so far: a layout measures its labels and names again and
    /// again (each tick candidate, each window's axis, the drawing itself).
    std::unordered_map<std::string, int> widths;
    static constexpr size_t kMaxWidths = 1024;

    int Width(const std::string& utf8) {
        if (auto it = widths.find(utf8); it != widths.end()) return it->second;
        // Bounds the memory when texts keep changing: the 1025th distinct text empties the map and
        // becomes its first entry.
        if (widths.size() >= kMaxWidths) widths.clear();
        const int w = metrics.horizontalAdvance(QString::fromStdString(utf8));
        widths.emplace(utf8, w);
        return w;
    }
};

QtCanvas::QtCanvas(QPainter& painter, QImage* image) : p_(painter), image_(image) {}

// Defined here, where FontCache is a complete type that fontCache_ can delete.
QtCanvas::~QtCanvas() = default;

void QtCanvas::ApplyPen() {
    QPen qp;
    if (pen.style == PenStyle::Clear) {
        qp.setStyle(Qt::NoPen);
    } else {
        // Indexed by the numeric pen style, so the order must follow that enum.
        static const Qt::PenStyle styles[] = {Qt::SolidLine,   Qt::DashLine,       Qt::DotLine,
                                              Qt::DashDotLine, Qt::DashDotDotLine, Qt::NoPen,
                                              Qt::SolidLine};
        qp.setStyle(styles[static_cast<int>(pen.style) % 7]);
    }
    // Width 0 would be Qt's cosmetic pen, which ignores scaling.
    qp.setWidth(std::max(1, pen.width));
    // AliasedPolyline reproduces flat-capped lines; another cap would make its pixels differ from
    // Qt's.
    qp.setCapStyle(Qt::FlatCap);
    qp.setJoinStyle(Qt::MiterJoin);
    switch (pen.mode) {
        case PenMode::Copy:
            p_.setCompositionMode(QPainter::CompositionMode_SourceOver);
            qp.setColor(ToQColor(pen.color));
            break;
        case PenMode::Not:
            // This operation inverts the destination and ignores the source, so the colour has no
            // influence.
            p_.setCompositionMode(QPainter::RasterOp_NotDestination);
            qp.setColor(Qt::black);
            break;
        case PenMode::Xor:
            p_.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            qp.setColor(ToQColor(pen.color));
            break;
        // Like Xor, drawing the same line twice restores the pixels. Here black inverts what is
        // below and white leaves it unchanged.
        case PenMode::NotXor:
            p_.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
            qp.setColor(ToQColor(pen.color));
            break;
    }
    p_.setPen(qp);
}

void QtCanvas::ApplyBrush() {
    static const Qt::BrushStyle styles[] = {Qt::SolidPattern, Qt::NoBrush,         Qt::HorPattern,
                                            Qt::VerPattern,   Qt::FDiagPattern,    Qt::BDiagPattern,
                                            Qt::CrossPattern, Qt::DiagCrossPattern};
    p_.setBrush(QBrush(ToQColor(brush.color), styles[static_cast<int>(brush.style) % 8]));
}

void QtCanvas::ApplyFont() {
    // Colour and orientation are not compared: TextOut applies them itself, so changing them keeps
    // the measured widths.
    if (fontCache_ && fontCache_->device == p_.device() && SameTypeface(fontCache_->key, font)) {
        if (!(p_.font() == fontCache_->font)) p_.setFont(fontCache_->font);
        return;
    }
    QFont f(QString::fromStdString(font.name));
    // Qt rejects a pixel size of zero or less.
    f.setPixelSize(std::max(1, font.PixelHeight()));
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    f.setStrikeOut(font.strikeOut);
    p_.setFont(f);
    // The painter's font is the one resolved for its device; the metrics follow that device.
    fontCache_.reset(new FontCache{font, p_.device(), p_.font(), QFontMetrics(p_.font()), {}});
}

void QtCanvas::DrawLine(TPoint from, TPoint to) {
    ApplyPen();
    // With flat caps the end pixel is left out, as on the original surface. A line of no
    // length is Qt's to draw: it sets a pixel, where a polyline's repeated vertex sets none.
    const TPoint ends[] = {from, to};
    if (!(from == to) && DirectPolyline(ends, 2)) {
        ++directPolylines_;
        return;
    }
    p_.drawLine(QPoint(from.x, from.y), QPoint(to.x, to.y));
}

void QtCanvas::Polyline(const std::vector<TPoint>& points) {
    if (points.size() < 2) return;
    ApplyPen();
    if (DirectPolyline(points.data(), points.size())) {
        ++directPolylines_;
        return;
    }
    QPolygon poly;
    poly.reserve(static_cast<int>(points.size()));
    for (const auto& pt : points) poly << QPoint(pt.x, pt.y);
    p_.drawPolyline(poly);
}

// False means nothing was drawn, so the caller can hand the same points to Qt. ApplyPen must have
// run before, because the checks read the painter's pen and composition mode as well as the canvas
// fields.
bool QtCanvas::DirectPolyline(const TPoint* points, size_t count) {
    // Only a one-pixel solid opaque pen copied onto an image of 32-bit pixels, unscaled and
    // without smoothing, clipped to at most one rectangle: there the pixels are Qt's aliased
    // raster lines, which AliasedPolyline covers exactly.
    if (pen.mode != PenMode::Copy || pen.width > 1 ||
        (pen.style != PenStyle::Solid && pen.style != PenStyle::InsideFrame))
        return false;
    QPaintDevice* device = p_.device();
    if (!device || device->devType() != QInternal::Image) return false;
    auto* image = static_cast<QImage*>(device);
    const QImage::Format format = image->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
        format != QImage::Format_ARGB32_Premultiplied)
        return false;
    // On an image sharing its data, bits() below would make a copy, and the line would land in a
    // buffer the painter does not draw into.
    if (image->devicePixelRatio() != 1.0 || !image->isDetached()) return false;
    if (p_.testRenderHint(QPainter::Antialiasing) || p_.opacity() != 1.0 ||
        p_.compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    const QPen& qpen = p_.pen();
    if (qpen.style() != Qt::SolidLine || qpen.widthF() > 1.0 ||
        qpen.brush().style() != Qt::SolidPattern || qpen.color().alpha() != 255)
        return false;
    const std::optional<TPoint> offset = PixelTranslation(p_.combinedTransform());
    if (!offset) return false;
    QRect clip = image->rect();
    if (p_.hasClipping()) {
        const QRegion region = p_.clipRegion();
        // One rectangle on whole pixels (a clip with fractional edges covers pixels by rules
        // of its own).
        if (region.rectCount() != 1 || QRectF(region.boundingRect()) != p_.clipBoundingRect())
            return false;
        // The region is in painter coordinates: with an offset of 5, a left edge at 10 is pixel
        // column 15. Intersecting with the image keeps the writes inside its buffer.
        clip &= region.boundingRect().translated(offset->x, offset->y);
    }
    PixelSurface surface;
    surface.bits = reinterpret_cast<uint32_t*>(image->bits());
    surface.stride = static_cast<int>(image->bytesPerLine() / 4);
    surface.width = image->width();
    surface.height = image->height();
    // QRect::right() is the last pixel, 99 for a width of 100 from 0, while the surface's clip
    // wants the exclusive 100.
    surface.clip = {clip.left(), clip.top(), clip.left() + clip.width(),
                    clip.top() + clip.height()};
    return AliasedPolyline::Draw(surface, points, count, *offset,
                                 qpen.color().rgba() | 0xff000000u);
}

void QtCanvas::Polygon(const std::vector<TPoint>& points) {
    if (points.size() < 2) return;
    ApplyPen();
    // The fill also goes through the composition mode ApplyPen has set for the pen.
    ApplyBrush();
    QPolygon poly;
    for (const auto& pt : points) poly << QPoint(pt.x, pt.y);
    p_.drawPolygon(poly);
}

void QtCanvas::Rectangle(const TRect& r) {
    ApplyPen();
    ApplyBrush();
    // Qt's one-pixel outline reaches one pixel beyond the given width: a rectangle from 0 to 10 is
    // passed as width 9 and covers columns 0 to 9.
    p_.drawRect(QRect(r.left, r.top, std::max(0, r.Width() - 1), std::max(0, r.Height() - 1)));
}

void QtCanvas::FillRect(const TRect& r) {
    // An earlier pen may have left a raster operation on the painter. No outline is drawn here, so
    // the full width is passed.
    p_.setCompositionMode(QPainter::CompositionMode_SourceOver);
    ApplyBrush();
    p_.fillRect(QRect(r.left, r.top, r.Width(), r.Height()), p_.brush());
}

void QtCanvas::Ellipse(const TRect& r) {
    ApplyPen();
    ApplyBrush();
    p_.drawEllipse(QRect(r.left, r.top, std::max(0, r.Width() - 1), std::max(0, r.Height() - 1)));
}

void QtCanvas::Arc(const TRect& r, TPoint start, TPoint end) {
    ApplyPen();
    const double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
    // Angles counter-clockwise with y upwards.
    const double a1 = std::atan2(cy - start.y, start.x - cx) * 180.0 / M_PI;
    const double a2 = std::atan2(cy - end.y, end.x - cx) * 180.0 / M_PI;
    // The arc runs counter-clockwise from start to end: 90 to 0 degrees gives -90, turned into
    // 270, and equal angles give a full turn.
    double span = a2 - a1;
    while (span <= 0) span += 360.0;
    // Qt takes sixteenths of a degree, so 90 becomes 1440.
    p_.drawArc(QRectF(r.left, r.top, r.Width(), r.Height()), static_cast<int>(std::lround(a1 * 16)),
               static_cast<int>(std::lround(span * 16)));
}

void QtCanvas::TextOut(int x, int y, const std::string& utf8) {
    ApplyFont();
    const QString text = QString::fromStdString(utf8);
    const QFontMetrics& fm = fontCache_->metrics;
    // Saved after ApplyFont, so that restore() undoes the translation, rotation, mode and pen but
    // keeps the cached font set.
    p_.save();
    p_.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p_.translate(x, y);
    // Orientation counts tenths of a degree counter-clockwise, while Qt turns clockwise: 900
    // becomes -90 and the text reads upwards. The translation came first, so it turns about (x,
    // y).
    if (font.orientation != 0) p_.rotate(-font.orientation / 10.0);
    if (brush.style != BrushStyle::Clear)
        p_.fillRect(QRect(0, 0, fontCache_->Width(utf8), fm.height()), ToQColor(brush.color));
    p_.setPen(ToQColor(font.color));
    // Qt places text by its baseline; the ascent moves it down so that y is the top.
    p_.drawText(0, fm.ascent(), text);
    p_.restore();
}

TSize QtCanvas::TextExtent(const std::string& utf8) {
    ApplyFont();
    return {fontCache_->Width(utf8), fontCache_->metrics.height()};
}

void QtCanvas::SetPixel(int x, int y, TColor c) {
    p_.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p_.fillRect(QRect(x, y, 1, 1), ToQColor(c));
}

TColor QtCanvas::GetPixel(int x, int y) {
    // Coordinates are image pixels here; the painter's transform, which SetPixel goes through, is
    // not applied.
    if (!image_ || x < 0 || y < 0 || x >= image_->width() || y >= image_->height()) return clNone;
    return FromQColor(image_->pixelColor(x, y));
}

void QtCanvas::SetClip(const std::optional<TRect>& r) {
    if (r)
        p_.setClipRect(QRect(r->left, r->top, r->Width(), r->Height()));
    else
        p_.setClipping(false);
}

TRect QtCanvas::ClipRect() {
    QRect r;
    // A fractional clip is rounded outwards. Unclipped, an 800-pixel device under a scale of 2
    // reports a width of 400; with no device the result is empty.
    if (p_.hasClipping())
        r = p_.clipBoundingRect().toAlignedRect();
    else if (p_.device())  // the device in the painter's (possibly scaled) coordinates
        r = p_.combinedTransform().inverted().mapRect(
            QRect(0, 0, p_.device()->width(), p_.device()->height()));
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}
