#include "oscillograph/ui/DataModuleOsc.h"

#include <QCursor>
#include <QPainterPath>

#include "graphlib/core/ui/ScreenCursors.h"

TDataModuleOsc* DataModuleOsc = nullptr;

namespace {

// The pictures are 32 x 32 px; the tools that act at a time column have their hot spot on the
// vertical line at x = 16.
const QPoint kOnLine(16, 16);

void Line(QPainterPath& p, qreal x1, qreal y1, qreal x2, qreal y2) {
    p.moveTo(x1, y1);
    p.lineTo(x2, y2);
}

void Arrow(QPainterPath& p, qreal x1, qreal y1, qreal x2, qreal y2) {
    AddCursorArrow(p, QPointF(x1, y1), QPointF(x2, y2));
}

void TimeLine(QPainterPath& p) {
    Line(p, 16, 3, 16, 29);
}

QCursor Draw(const QString& r) {
    QPainterPath p;
    if (r == "CRRANGEHORIZ") {
        TimeLine(p);
        Line(p, 16, 3, 20, 3);
        Line(p, 16, 29, 20, 29);
        Arrow(p, 16, 16, 29, 16);
    } else if (r == "CRMOVEHORIZ") {
        Arrow(p, 16, 16, 3, 16);
        Arrow(p, 16, 16, 29, 16);
        Line(p, 16, 12, 16, 20);
    } else if (r == "CRMOVEVERT") {
        Arrow(p, 16, 16, 16, 3);
        Arrow(p, 16, 16, 16, 29);
        Line(p, 12, 16, 20, 16);
    } else if (r == "CRMOVE") {
        for (const QPointF end : {QPointF(16, 3), QPointF(16, 29), QPointF(3, 16), QPointF(29, 16)})
            Arrow(p, 16, 16, end.x(), end.y());
    } else if (r == "CRREALVALUE") {
        TimeLine(p);
        p.addEllipse(QPointF(16, 16), 3, 3);
        Line(p, 20, 16, 28, 16);
    } else if (r == "CRHARMONIC") {
        TimeLine(p);
        p.moveTo(2, 16);
        p.cubicTo(5, 6, 6, 6, 9, 16);
        p.cubicTo(12, 26, 13, 26, 15, 16);
    } else if (r == "CRVECTORS" || r == "CRVECTORSTIME") {
        TimeLine(p);
        if (r == "CRVECTORSTIME") Line(p, 16, 29, 30, 29);  // over a time span
        Arrow(p, 23, 17, 23, 4);
        Arrow(p, 23, 17, 30, 24);
        Arrow(p, 23, 17, 19, 27);
    } else if (r == "CRMARKER") {
        TimeLine(p);
        p.moveTo(16, 3);
        p.lineTo(25, 6);
        p.lineTo(16, 9);
    } else if (r == "CRMARKER2") {
        TimeLine(p);
        Line(p, 27, 3, 27, 29);
        Line(p, 16, 16, 27, 16);
    } else if (r == "CRMEASURETIME") {
        TimeLine(p);
        Line(p, 28, 3, 28, 29);
        Arrow(p, 22, 16, 17, 16);
        Arrow(p, 22, 16, 27, 16);
    } else if (r == "CRSELECTRECT") {
        Line(p, 6, 1, 6, 11);
        Line(p, 1, 6, 11, 6);
        p.addRect(10, 10, 18, 14);
        return DrawnCursor(p, QPoint(6, 6));
    } else if (r == "CRPQ") {
        TimeLine(p);
        p.moveTo(3, 14);  // P
        p.lineTo(3, 4);
        p.lineTo(7, 4);
        p.lineTo(9, 6);
        p.lineTo(7, 9);
        p.lineTo(3, 9);
        p.addEllipse(QRectF(19, 4, 7, 10));  // Q
        Line(p, 24, 12, 27, 15);
    } else if (r == "CRFREQ") {
        TimeLine(p);
        p.moveTo(7, 15);  // f
        p.lineTo(7, 6);
        p.lineTo(9, 4);
        p.lineTo(12, 4);
        Line(p, 4, 8, 11, 8);
    } else {
        return QCursor(Qt::ArrowCursor);
    }
    return DrawnCursor(p, kOnLine);
}

}  // namespace

QCursor OscillographCursor(const QString& resource) {
    return Draw(resource);
}

TDataModuleOsc::TDataModuleOsc(QObject* parent) : QObject(parent) {
    DataModuleOsc = this;
    DataModuleCreate();
}

TDataModuleOsc::~TDataModuleOsc() {
    if (DataModuleOsc == this) DataModuleOsc = nullptr;
}

void TDataModuleOsc::DataModuleCreate() {
    for (const TOscToolCursor& c : kOscToolCursors)
        RegisterScreenCursor(c.Id, OscillographCursor(c.Resource));
}
