/*
 * Draws the oscillograph's tool cursors and button pictures as line paths on a 32 x 32 grid.
 * OscImage builds an icon from image numbers: Picture asks Glyph for the path, which comes from
 * OscCursorShape for a tool and from ImageShape for the rest, and strokes it at 24 x 24 px. A
 * tool's button and its cursor thus share one shape, and a change to the cursor shows in both. The
 * paths carry no pen or fill; whoever draws them chooses these.
 */
#include "oscillograph/ui/OscImages.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "graphlib/core/ui/ScreenCursors.h"

namespace {

// The tool cursors are 32 x 32 px; the tools that act at a time column have their hot spot on
// the vertical line at x = 16.
const QPoint kOnLine(16, 16);

// moveTo starts a new subpath, so the line is not joined to whatever was drawn before it.
void Line(QPainterPath& p, qreal x1, qreal y1, qreal x2, qreal y2) {
    p.moveTo(x1, y1);
    p.lineTo(x2, y2);
}

void Arrow(QPainterPath& p, qreal x1, qreal y1, qreal x2, qreal y2) {
    AddCursorArrow(p, QPointF(x1, y1), QPointF(x2, y2));
}

// Must stay at the x of kOnLine, so that the line drawn is the time column the tool acts on.
void TimeLine(QPainterPath& p) {
    Line(p, 16, 3, 16, 29);
}

// One full period from (x, y) to (x + w, y), crossing the axis in the middle. A positive h rises
// first, since y grows downwards. The control points lie at h but the curve reaches only three
// quarters of it: h = 8 gives a crest of 6.
void Wave(QPainterPath& p, qreal x, qreal y, qreal w, qreal h) {
    p.moveTo(x, y);
    p.cubicTo(x + w * 0.2, y - h, x + w * 0.3, y - h, x + w * 0.5, y);
    p.cubicTo(x + w * 0.7, y + h, x + w * 0.8, y + h, x + w, y);
}

/// The glyphs of the pictures that are not tool cursors, on a 32 x 32 grid.
QPainterPath ImageShape(int image) {
    // A number without a case gives an empty path, hence a picture with no glyph.
    QPainterPath p;
    switch (image) {
        case 22:  // effective values: a wave under its flat level
            Wave(p, 3, 20, 26, 8);
            Line(p, 3, 9, 29, 9);
            break;
        case 24:  // instantaneous values
            Wave(p, 3, 16, 26, 10);
            break;
        case 26:  // fault location from one end
        case 47:  // branched line
        case 48:  // from two ends
            Line(p, 2, 22, 30, 22);
            Line(p, 4, 16, 4, 28);
            // The three pictures share the line, its left end and the fault mark; 48 adds the
            // right end, 47 a branch.
            if (image == 48) Line(p, 28, 16, 28, 28);
            if (image == 47) Line(p, 20, 22, 28, 12);
            p.moveTo(15, 5);  // the fault
            p.lineTo(11, 14);
            p.lineTo(16, 13);
            p.lineTo(12, 22);
            break;
        case 27:  // signals apart
            p.addRect(4, 4, 24, 10);
            p.addRect(4, 18, 24, 10);
            Wave(p, 6, 9, 20, 3);
            Wave(p, 6, 23, 20, 3);
            break;
        case 29:  // signals together
            p.addRect(4, 4, 24, 24);
            Wave(p, 6, 13, 20, 6);
            // The negative height turns the wave over, so the two signals mirror each other.
            Wave(p, 6, 19, 20, -6);
            break;
        case 31:  // by the configuration
            p.addRect(4, 4, 24, 24);
            for (int y : {10, 16, 22}) Line(p, 8, y, 24, y);
            break;
        case 33:  // open: a folder
            p.moveTo(3, 26);
            p.lineTo(3, 8);
            p.lineTo(12, 8);
            p.lineTo(14, 11);
            p.lineTo(27, 11);
            p.lineTo(27, 26);
            // Closing the outline draws the bottom edge of the folder.
            p.closeSubpath();
            Wave(p, 7, 19, 16, 4);
            break;
        case 34:  // print: a printer
            p.addRect(4, 13, 24, 10);
            p.addRect(9, 4, 14, 9);
            p.addRect(9, 19, 14, 9);
            break;
        case 35:  // full time range
            Line(p, 4, 6, 4, 26);
            Line(p, 28, 6, 28, 26);
            Arrow(p, 16, 16, 6, 16);
            Arrow(p, 16, 16, 26, 16);
            break;
        case 46:  // full value range
            Line(p, 6, 4, 26, 4);
            Line(p, 6, 28, 26, 28);
            Arrow(p, 16, 16, 16, 6);
            Arrow(p, 16, 16, 16, 26);
            break;
        case 36:  // previous range: a turning arrow
            p.moveTo(24, 24);
            p.cubicTo(30, 14, 20, 4, 10, 10);
            Arrow(p, 14, 8, 8, 12);
            break;
        case 40:  // help
            p.addEllipse(QPointF(16, 16), 12, 12);
            p.moveTo(12, 12);
            p.cubicTo(12, 6, 21, 6, 20, 12);
            p.cubicTo(19, 16, 16, 15, 16, 19);
            p.addRect(15, 22, 2, 2);
            break;
        case 41:  // cascade
            // Each frame is shifted by 5 to the right and 6 down. Nothing is filled, so the edges
            // of the rear frames show through the front ones.
            p.addRect(3, 3, 16, 12);
            p.addRect(8, 9, 16, 12);
            p.addRect(13, 15, 16, 12);
            break;
        case 42:  // tile one above the other
            p.addRect(4, 4, 24, 11);
            p.addRect(4, 17, 24, 11);
            break;
        case 43:  // tile side by side
            p.addRect(4, 4, 11, 24);
            p.addRect(17, 4, 11, 24);
            break;
        default:
            break;
    }
    return p;
}

/// The cursor whose glyph a tool's picture shows, by the tool's unchecked image.
QString ToolResource(int image) {
    // Knows the unchecked numbers only, so Glyph has to map a checked number first. Every name
    // returned needs its branch in OscCursorShape, and an empty result sends Glyph to ImageShape.
    switch (image) {
        case 0:
            return "CRRANGEHORIZ";
        case 2:
            return "CRMOVEHORIZ";
        case 4:
            return "CRMOVEVERT";
        case 6:
            return "CRMOVE";
        case 8:
            return "CRSELECTRECT";
        case 10:
            return "CRMARKER";
        case 12:
            return "CRMARKER2";
        case 14:
            return "CRREALVALUE";
        case 16:
            return "CRHARMONIC";
        case 18:
            return "CRVECTORS";
        case 20:
            return "CRVECTORSTIME";
        case 44:
            return "CRPQ";
        case 49:
            return "CRFREQ";
        case 51:
            return "CRMEASURETIME";
        default:
            return {};
    }
}

/// The glyph of picture `image` (a checked picture shows the glyph of its unchecked one).
QPainterPath Glyph(int image, bool& checked) {
    // The unchecked numbers whose successor is their checked picture. The others have no such
    // partner: 34 is a picture of its own, not a checked 33. A new picture with a checked state
    // needs its first number here.
    static const int pairs[] = {0,  2,  4,  6,  8,  10, 12, 14, 16, 18,
                                20, 22, 24, 27, 29, 31, 44, 49, 51};
    checked = false;
    // Image 17 matches first = 16, so it is marked checked and drawn as 16, the glyph of
    // CRHARMONIC. The list ascends, so the replaced number cannot match again later in the loop.
    for (int first : pairs)
        if (image == first + 1) {
            checked = true;
            image = first;
        }
    const QString tool = ToolResource(image);
    if (!tool.isEmpty()) {
        // Needed for the call only; a button picture has no use for the hot spot.
        QPoint hot;
        return OscCursorShape(tool, hot);
    }
    return ImageShape(image);
}

QPixmap Picture(int image) {
    constexpr int kSize = 24;
    QPixmap pixmap(kSize, kSize);
    // A new QPixmap has undefined content, so it is cleared before anything is painted.
    pixmap.fill(Qt::transparent);
    bool checked = false;
    const QPainterPath glyph = Glyph(image, checked);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, true);
    // The plate behind a checked picture is drawn before scaling, in real pixels. The half-pixel
    // inset centres its 1 px border on the pixels, from 0.5 to 23.5.
    if (checked) {
        p.setPen(QPen(QColor(0, 84, 166), 1));
        p.setBrush(QColor(198, 222, 247));
        p.drawRoundedRect(QRectF(0.5, 0.5, kSize - 1, kSize - 1), 3, 3);
    }
    // From here on the coordinates are those of the 32-unit grid, at 0.75 px a unit: x = 16 lands
    // on 12 and the pen of 2 becomes 1.5 px wide.
    p.scale(kSize / 32.0, kSize / 32.0);
    // Without this the plate's brush would fill the glyph of a checked picture.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(20, 20, 20), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(glyph);
    return pixmap;
}

}  // namespace

// Builds the glyph for a cursor name and sets its hot spot. The hot spot starts on the time line
// and only CRSELECTRECT moves it. An unknown name gives an empty path with the default hot spot.
QPainterPath OscCursorShape(const QString& r, QPoint& hotSpot) {
    QPainterPath p;
    hotSpot = kOnLine;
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
        // Three vectors from the common origin (23, 17), set to the right of the time line to keep
        // it readable.
        Arrow(p, 23, 17, 23, 4);
        Arrow(p, 23, 17, 30, 24);
        Arrow(p, 23, 17, 19, 27);
    } else if (r == "CRMARKER") {
        TimeLine(p);
        // The flag is left open on its mast side, where the time line already draws the edge.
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
        // The centre of the small cross, where the corner of the selection is to be set, rather
        // than the middle of the cursor.
        hotSpot = QPoint(6, 6);
    } else if (r == "CRPQ") {
        TimeLine(p);
        p.moveTo(3, 14);  // P
        p.lineTo(3, 4);
        p.lineTo(7, 4);
        p.lineTo(9, 6);
        p.lineTo(7, 9);
        // Ends on the stem, which closes the bowl of the letter.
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
    }
    return p;
}

// A negative image gives an empty icon. A negative checkedImage leaves out the On picture, and Qt
// then shows the Off one in both states.
QIcon OscImage(int image, int checkedImage) {
    QIcon icon;
    if (image < 0) return icon;
    icon.addPixmap(Picture(image), QIcon::Normal, QIcon::Off);
    if (checkedImage >= 0) icon.addPixmap(Picture(checkedImage), QIcon::Normal, QIcon::On);
    return icon;
}
