#include "platform/qt/QtCanvas.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

#include <cmath>

QColor ToQColor(TColor c) {
    const TColor rgb = ResolveColor(c);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

TColor FromQColor(const QColor& c) {
    return RGB(c.red(), c.green(), c.blue());
}

QtCanvas::QtCanvas(QPainter& painter, QImage* image) : p_(painter), image_(image) {}

void QtCanvas::ApplyPen() {
    QPen qp;
    if (pen.style == PenStyle::Clear) {
        qp.setStyle(Qt::NoPen);
    } else {
        static const Qt::PenStyle styles[] = {Qt::SolidLine,   Qt::DashLine,       Qt::DotLine,
                                              Qt::DashDotLine, Qt::DashDotDotLine, Qt::NoPen,
                                              Qt::SolidLine};
        qp.setStyle(styles[static_cast<int>(pen.style) % 7]);
    }
    qp.setWidth(std::max(1, pen.width));
    qp.setCapStyle(Qt::FlatCap);
    qp.setJoinStyle(Qt::MiterJoin);
    switch (pen.mode) {
        case PenMode::Copy:
            p_.setCompositionMode(QPainter::CompositionMode_SourceOver);
            qp.setColor(ToQColor(pen.color));
            break;
        case PenMode::Not:
            p_.setCompositionMode(QPainter::RasterOp_NotDestination);
            qp.setColor(Qt::black);
            break;
        case PenMode::Xor:
            p_.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            qp.setColor(ToQColor(pen.color));
            break;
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
    QFont f(QString::fromStdString(font.name));
    f.setPixelSize(std::max(1, font.PixelHeight()));
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    f.setStrikeOut(font.strikeOut);
    p_.setFont(f);
}

void QtCanvas::DrawLine(TPoint from, TPoint to) {
    ApplyPen();
    // With flat caps the end pixel is left out, as on the original surface.
    p_.drawLine(QPoint(from.x, from.y), QPoint(to.x, to.y));
}

void QtCanvas::Polyline(const std::vector<TPoint>& points) {
    if (points.size() < 2) return;
    ApplyPen();
    QPolygon poly;
    poly.reserve(static_cast<int>(points.size()));
    for (const auto& pt : points) poly << QPoint(pt.x, pt.y);
    p_.drawPolyline(poly);
}

void QtCanvas::Polygon(const std::vector<TPoint>& points) {
    if (points.size() < 2) return;
    ApplyPen();
    ApplyBrush();
    QPolygon poly;
    for (const auto& pt : points) poly << QPoint(pt.x, pt.y);
    p_.drawPolygon(poly);
}

void QtCanvas::Rectangle(const TRect& r) {
    ApplyPen();
    ApplyBrush();
    p_.drawRect(QRect(r.left, r.top, std::max(0, r.Width() - 1), std::max(0, r.Height() - 1)));
}

void QtCanvas::FillRect(const TRect& r) {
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
    double span = a2 - a1;
    while (span <= 0) span += 360.0;
    p_.drawArc(QRectF(r.left, r.top, r.Width(), r.Height()), static_cast<int>(std::lround(a1 * 16)),
               static_cast<int>(std::lround(span * 16)));
}

void QtCanvas::TextOut(int x, int y, const std::string& utf8) {
    ApplyFont();
    const QString text = QString::fromStdString(utf8);
    const QFontMetrics fm(p_.font());
    p_.save();
    p_.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p_.translate(x, y);
    if (font.orientation != 0) p_.rotate(-font.orientation / 10.0);
    const QRect box(0, 0, fm.horizontalAdvance(text), fm.height());
    if (brush.style != BrushStyle::Clear) p_.fillRect(box, ToQColor(brush.color));
    p_.setPen(ToQColor(font.color));
    p_.drawText(0, fm.ascent(), text);
    p_.restore();
}

TSize QtCanvas::TextExtent(const std::string& utf8) {
    ApplyFont();
    const QFontMetrics fm(p_.font());
    return {fm.horizontalAdvance(QString::fromStdString(utf8)), fm.height()};
}

void QtCanvas::SetPixel(int x, int y, TColor c) {
    p_.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p_.fillRect(QRect(x, y, 1, 1), ToQColor(c));
}

TColor QtCanvas::GetPixel(int x, int y) {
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
    if (p_.hasClipping())
        r = p_.clipBoundingRect().toAlignedRect();
    else if (p_.device())  // the device in the painter's (possibly scaled) coordinates
        r = p_.combinedTransform().inverted().mapRect(
            QRect(0, 0, p_.device()->width(), p_.device()->height()));
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}
