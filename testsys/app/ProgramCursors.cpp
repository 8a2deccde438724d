/*
 * Draws the program's cursors as vector paths instead of loading pictures. LoadProgramCursor picks
 * the shape by name, collects its strokes in one path and passes that to DrawnCursor with the hot
 * spot, which has to agree with the point the strokes are centred on.
 */
#include "testsys/app/ProgramCursors.h"

#include <QCursor>
#include <QPainterPath>

#include "graphlib/core/ui/ScreenCursors.h"

namespace {

void Line(QPainterPath& p, qreal x1, qreal y1, qreal x2, qreal y2) {
    p.moveTo(x1, y1);
    p.lineTo(x2, y2);
}

/// A small cross with its centre at the hot spot (x, y).
void HotCross(QPainterPath& p, qreal x, qreal y) {
    Line(p, x, y - 4, x, y + 4);
    Line(p, x - 4, y, x + 4, y);
}

// The handle starts just outside the lens: for radius 5, d is 3.6 on both axes, about 5.09 from
// the centre, and the stroke runs 7 further right and down.
void Magnifier(QPainterPath& p, QPointF centre, qreal radius) {
    p.addEllipse(centre, radius, radius);
    const qreal d = radius * 0.72;
    Line(p, centre.x() + d, centre.y() + d, centre.x() + d + 7, centre.y() + d + 7);
}

}  // namespace

QCursor LoadProgramCursor(const QString& name) {
    QPainterPath p;
    if (name == "CRZOOMRECT") {
        HotCross(p, 5, 5);
        p.addRect(9, 9, 12, 9);
        Magnifier(p, QPointF(21, 20), 5);
        return DrawnCursor(p, QPoint(5, 5));
    }
    if (name == "CRZOOMSTEP") {
        Magnifier(p, QPointF(12, 12), 8);
        Line(p, 8, 12, 16, 12);
        Line(p, 12, 8, 12, 16);
        return DrawnCursor(p, QPoint(12, 12));
    }
    // The four strokes stop 4 short of the centre, which leaves the small circle around the hot
    // spot clear.
    if (name == "CRPOINTKZ") {
        Line(p, 16, 2, 16, 12);
        Line(p, 16, 20, 16, 30);
        Line(p, 2, 16, 12, 16);
        Line(p, 20, 16, 30, 16);
        p.addEllipse(QPointF(16, 16), 2, 2);
        return DrawnCursor(p, QPoint(16, 16));
    }
    if (name == "CRMOVE") {
        p.addRect(13, 13, 6, 6);
        AddCursorArrow(p, QPointF(16, 12), QPointF(16, 2));
        AddCursorArrow(p, QPointF(16, 20), QPointF(16, 30));
        AddCursorArrow(p, QPointF(12, 16), QPointF(2, 16));
        AddCursorArrow(p, QPointF(20, 16), QPointF(30, 16));
        return DrawnCursor(p, QPoint(16, 16));
    }
    if (name == "CRDEL") {
        HotCross(p, 5, 5);
        Line(p, 14, 14, 27, 27);
        Line(p, 27, 14, 14, 27);
        return DrawnCursor(p, QPoint(5, 5));
    }
    return QCursor(Qt::ArrowCursor);
}
