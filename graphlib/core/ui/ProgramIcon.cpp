#include "graphlib/core/ui/ProgramIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>

namespace {

// Both pictures are drawn on a 64 x 64 grid and scaled to the size asked for.
constexpr double kGrid = 64;

QPainterPath Wave(double left, double right, double mid, double amplitude, double periods,
                  double decay) {
    QPainterPath path;
    const int steps = 96;
    for (int i = 0; i <= steps; ++i) {
        const double t = double(i) / steps;
        const double x = left + t * (right - left);
        const double y = mid - amplitude * std::exp(-decay * t) * std::sin(t * periods * 2 * M_PI);
        if (i == 0)
            path.moveTo(x, y);
        else
            path.lineTo(x, y);
    }
    return path;
}

/// A navy plate with a red sine wave and the green step of a trip below it.
void DrawTestSystem(QPainter& p) {
    p.setPen(QPen(QColor(255, 255, 255), 3));
    p.setBrush(QColor(0, 0, 128));
    p.drawRoundedRect(QRectF(3, 3, 58, 58), 10, 10);
    p.setPen(QPen(QColor(96, 96, 192), 1.5));
    p.drawLine(QPointF(9, 26), QPointF(55, 26));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 64, 48), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(Wave(10, 54, 26, 14, 1.5, 0));
    QPainterPath trip;
    trip.moveTo(10, 52);
    trip.lineTo(34, 52);
    trip.lineTo(34, 44);
    trip.lineTo(54, 44);
    p.setPen(QPen(QColor(64, 255, 64), 4, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    p.drawPath(trip);
}

/// A dark screen with a grid, a decaying fault current and a marker.
void DrawAnalysis(QPainter& p) {
    p.setPen(QPen(QColor(192, 192, 192), 3));
    p.setBrush(QColor(16, 24, 16));
    p.drawRoundedRect(QRectF(3, 3, 58, 58), 8, 8);
    p.setPen(QPen(QColor(40, 96, 40), 1.5));
    for (int x : {20, 32, 44}) p.drawLine(QPointF(x, 8), QPointF(x, 56));
    for (int y : {20, 32, 44}) p.drawLine(QPointF(8, y), QPointF(56, y));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0, 255, 0), 4.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(Wave(9, 24, 32, 6, 1, 0));  // load current before the fault
    p.drawPath(Wave(24, 55, 32, 21, 2.5, 1.2));
    p.setPen(QPen(QColor(255, 224, 0), 2.5));
    p.drawLine(QPointF(24, 7), QPointF(24, 57));
}

QPixmap Draw(TProgramIcon which, int size) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / kGrid, size / kGrid);
    if (which == TProgramIcon::TestSystem)
        DrawTestSystem(p);
    else
        DrawAnalysis(p);
    return pm;
}

}  // namespace

QIcon ProgramIcon(TProgramIcon which) {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64}) icon.addPixmap(Draw(which, size));
    return icon;
}
