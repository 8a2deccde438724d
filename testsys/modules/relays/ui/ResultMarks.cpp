/*
 * Draws a 14 by 14 pixel mark on a transparent ground, with two or three antialiased strokes
 * picked by the image number.
 */
#include "testsys/modules/relays/ui/ResultMarks.h"

#include <QPainter>

QPixmap ResultMarkPixmap(int image) {
    QPixmap pm(14, 14);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    switch (image) {
        case 0:
            p.setPen(QPen(QColor(220, 0, 0), 2.5));
            p.drawLine(3, 3, 11, 11);
            p.drawLine(11, 3, 3, 11);
            break;
        case 1:
            p.setPen(QPen(QColor(0, 160, 0), 2.5));
            p.drawLine(2, 7, 6, 11);
            p.drawLine(6, 11, 12, 2);
            break;
        // Numbers other than 0 and 1 land here, negative ones too, so no call returns an empty
        // pixmap.
        default:
            p.setPen(QPen(QColor(200, 140, 0), 2));
            p.drawLine(7, 2, 7, 9);
            p.drawLine(3, 5, 11, 5);
            p.drawLine(3, 12, 11, 12);
            break;
    }
    return pm;
}
