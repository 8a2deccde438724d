/*
 * Draws the line scheme with plain painter calls, sized to the widget. Helpers draw a network, a
 * bus and a fault around given points, and paintEvent joins them with lines. The ends of those
 * lines depend on the sizes used in the helpers, so the two have to change together.
 */
#include "faultloc/ui/KZScheme.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

/// A network: a circle with a sine wave, its name below.
void Source(QPainter& p, QPointF c, const QString& name) {
    // The radius of 11 sets where the connecting lines stop: a source centred at x = 22 meets its
    // line at 33.
    p.drawEllipse(c, 11, 11);
    QPainterPath wave;
    wave.moveTo(c.x() - 7, c.y());
    // Two curves make one period. y grows downwards, so the first, with control points at -9, is
    // the crest and the second the trough.
    wave.cubicTo(c.x() - 3, c.y() - 9, c.x() - 1, c.y() - 9, c.x(), c.y());
    wave.cubicTo(c.x() + 1, c.y() + 9, c.x() + 3, c.y() + 9, c.x() + 7, c.y());
    p.drawPath(wave);
    p.drawText(QRectF(c.x() - 20, c.y() + 13, 40, 14), Qt::AlignCenter, name);
}

/// A substation bus with its label above and, when recorded, the recorder's box.
void Bus(QPainter& p, QPointF a, QPointF b, const QString& name, bool recorder, QPointF at) {
    QPen thick = p.pen();
    thick.setWidth(3);
    // Keeps the thick pen to the bus line alone. The label and the recorder's box use the caller's
    // pen again.
    p.save();
    p.setPen(thick);
    p.drawLine(a, b);
    p.restore();
    const double mid = (a.x() + b.x()) / 2;
    // Taking the smaller y puts the label above the upper end, which works for an upright bus and
    // for the level one of substation 3.
    p.drawText(QRectF(mid - 30, std::min(a.y(), b.y()) - 16, 60, 14), Qt::AlignCenter, name);
    if (recorder) {
        p.drawRect(QRectF(at.x() - 8, at.y() - 6, 16, 12));
        p.drawText(QRectF(at.x() - 8, at.y() - 6, 16, 12), Qt::AlignCenter, "Р");
    }
}

/// A fault: a lightning arrow onto the line at x, y.
void Fault(QPainter& p, QPointF at) {
    p.save();
    p.setPen(QPen(Qt::red, 2));
    // The zigzag comes down from the upper left and ends at the fault point, where the two short
    // lines below form the arrowhead.
    const QPointF pts[] = {at + QPointF(-6, -24), at + QPointF(2, -12), at + QPointF(-3, -10), at};
    p.drawPolyline(pts, 4);
    p.drawLine(at, at + QPointF(-1, -7));
    p.drawLine(at, at + QPointF(-6, -4));
    p.drawText(QRectF(at.x() + 2, at.y() - 28, 20, 14), Qt::AlignLeft, "К");
    p.restore();
}

}  // namespace

TKZScheme::TKZScheme(int ends, QWidget* parent) : QWidget(parent), ends_(ends) {
    setObjectName("pnScheme");
}

void TKZScheme::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), Qt::white);
    p.setPen(QPen(Qt::black, 1));
    // Shrunk by one pixel, because a one-pixel outline is drawn along the right and bottom edges
    // just outside the rectangle it is given.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    const double y = height() * 0.55, w = width();
    // One-ended and two-ended schemes share this drawing. With one end, the far bus has neither a
    // name nor a recorder.
    if (ends_ <= 2) {
        Source(p, {22, y}, "С1");
        p.drawLine(QPointF(33, y), QPointF(70, y));
        Bus(p, {70, y - 18}, {70, y + 18}, "п/ст 1", true, {90, y + 14});
        p.drawLine(QPointF(70, y), QPointF(w - 70, y));
        Bus(p, {w - 70, y - 18}, {w - 70, y + 18}, ends_ == 1 ? "" : "п/ст 2", ends_ == 2,
            {w - 90, y + 14});
        p.drawLine(QPointF(w - 70, y), QPointF(w - 33, y));
        Source(p, {w - 22, y}, "С2");
        Fault(p, {w * 0.55, y});
        return;
    }
    const double tap = w * 0.5, top = 22;
    Source(p, {22, y}, "С1");
    p.drawLine(QPointF(33, y), QPointF(70, y));
    Bus(p, {70, y - 18}, {70, y + 18}, "п/ст 1", true, {90, y + 14});
    p.drawLine(QPointF(70, y), QPointF(w - 70, y));
    Bus(p, {w - 70, y - 18}, {w - 70, y + 18}, "п/ст 2", true, {w - 90, y + 14});
    p.drawLine(QPointF(w - 70, y), QPointF(w - 33, y));
    Source(p, {w - 22, y}, "С2");
    // The branch from the tap up to substation 3.
    p.drawEllipse(QPointF(tap, y), 2.5, 2.5);
    p.drawLine(QPointF(tap, y), QPointF(tap, top + 8));
    // The level bus spans tap - 18 to tap + 18. Its recorder is centred at tap - 28, so the box
    // ends at tap - 20, just left of the bus.
    Bus(p, {tap - 18, top + 8}, {tap + 18, top + 8}, "п/ст 3", true, {tap - 28, top + 20});
    p.drawLine(QPointF(tap + 18, top + 8), QPointF(tap + 40, top + 8));
    // The centre is the line's end at tap + 40 plus the radius of 11. The name stays empty here
    // because Source would write it below the circle, and it is drawn to the right instead.
    Source(p, {tap + 51, top + 8}, "");
    p.drawText(QRectF(tap + 66, top + 2, 24, 14), Qt::AlignLeft, "С3");
    // The fault sits between substation 1 and the tap. At a width of 300 that is x = 81, with the
    // bus at 70 and the tap at 150.
    Fault(p, {w * 0.27, y});
}
