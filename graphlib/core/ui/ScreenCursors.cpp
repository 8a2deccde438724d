/*
 * Keeps a program-wide table of cursors by number and paints cursor pictures from painter paths.
 * Registration fills the table, and a lookup that finds no entry falls back to a stock Qt shape.
 * The first registration made while an application object exists also hooks the table's clean-up
 * to that object's end. The drawing helpers do not touch the table: a path is built first, then
 * painted.
 */
#include "graphlib/core/ui/ScreenCursors.h"

#include <QCoreApplication>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <map>

namespace {

std::map<int, QCursor>& Registry() {
    static std::map<int, QCursor> cursors;
    return cursors;
}

constexpr int kCursorSize = 32;  // px

}  // namespace

void RegisterScreenCursor(int number, const QCursor& cursor) {
    // The pictures must go before the application object that their pixmaps need.
    static bool cleanupHooked = false;
    // With no application object yet, the flag stays false and a later registration sets the hook.
    if (!cleanupHooked && QCoreApplication::instance()) {
        qAddPostRoutine(ClearScreenCursors);
        cleanupHooked = true;
    }
    Registry().insert_or_assign(number, cursor);
}

bool ScreenCursorRegistered(int number) {
    return Registry().count(number) != 0;
}

QCursor ScreenCursor(int number) {
    const auto it = Registry().find(number);
    if (it != Registry().end()) return it->second;
    return QCursor(number == -3 ? Qt::CrossCursor : Qt::ArrowCursor);
}

void ClearScreenCursors() {
    Registry().clear();
}

QCursor DrawnCursor(const QPainterPath& shape, const QPoint& hotSpot) {
    QPixmap picture(kCursorSize, kCursorSize);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setBrush(Qt::NoBrush);
    // White goes first; painted second, its 3-pixel stroke would cover the black one.
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.drawPath(shape);
    p.setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.drawPath(shape);
    p.end();
    return QCursor(picture, hotSpot.x(), hotSpot.y());
}

void AddCursorArrow(QPainterPath& shape, const QPointF& from, const QPointF& to) {
    shape.moveTo(from);
    shape.lineTo(to);
    const QLineF back = QLineF(to, from).unitVector();
    // d leads 4 pixels back from the tip and n 2.4 pixels sideways: for a line from (0, 0) to (10,
    // 0) the head's ends are (6, -2.4) and (6, 2.4).
    const QPointF d = (back.p2() - back.p1()) * 4;
    const QPointF n(-d.y() * 0.6, d.x() * 0.6);
    shape.moveTo(to + d + n);
    shape.lineTo(to);
    shape.lineTo(to + d - n);
}
