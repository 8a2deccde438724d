// Stroke text and axes painted through the QPainter canvas, saved for looking at.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "graphlib/axes/Axes.h"
#include "graphlib/drawing/CHRFont.h"
#include "graphlib/drawing/CHRText.h"
#include "platform/MessageService.h"
#include "platform/ProgramFolder.h"
#include "platform/qt/QtCanvas.h"
#include "tests/support/qt/WidgetGrab.h"

namespace {

// Counts the pixels of a colour inside a rectangle of the image.
int CountPixels(const QImage& img, const QRect& r, QRgb colour) {
    int n = 0;
    for (int y = std::max(0, r.top()); y <= std::min(img.height() - 1, r.bottom()); ++y)
        for (int x = std::max(0, r.left()); x <= std::min(img.width() - 1, r.right()); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) ++n;
    return n;
}

TConfigAxis AxisSettings(int count) {
    TConfigAxis s;
    s.TickMode = 1;
    s.TickCount = count;
    s.AutoPrecision = true;
    s.Precision = 4;
    s.UnitFactor = 1000;
    return s;
}

}  // namespace

TEST(DrawingPicture, RotatedCyrillicStrokeTextAndAxesWithGrid) {
    ScriptedMessages messages;
    const TCHRFont font(ExecutableFolder() + "small.chr");
    ASSERT_TRUE(font.Loaded);

    QImage image(640, 420, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QtCanvas canvas(painter, &image);

    // A plot area with a time axis in milliseconds, a value axis and the grid between them.
    TAxesX x;
    x.SetPosition(80, 380, 520);
    x.Visible = true;
    x.CalcTicks(canvas, true, 0, false, 0, 0, {}, AxisSettings(11), 0.1 / 520, 0.1, 0);
    TAxesY y;
    y.SetPosition(80, 40, 340);
    y.Visible = true;
    y.CalcTicks(canvas, false, 0, false, 0, 0, {}, AxisSettings(9), 400.0 / 340, 200, -200);
    ASSERT_EQ(x.TickLabels.front(), "0.0");
    ASSERT_EQ(x.TickLabels.back(), "100.0");
    ASSERT_EQ(y.TickLabels.back(), "200.0");
    TGrid grid;
    grid.AxisX = &x;
    grid.AxisY = &y;
    grid.Draw(canvas, 0, 0);
    x.Draw(canvas);
    y.Draw(canvas);

    // Stroke labels: a horizontal two-line one and one turned by 90 and 30 degrees.
    TCHRText label(&font);
    label.Pen = MakeDrawPen(clBlue, 1, PenStyle::Solid);
    label.SetText("Напряжение фазы A~Ua = 57,7 В  30°");
    label.SetPosition({110, 100});
    label.SetAngleScale(0, 2, 2);
    label.Draw(canvas, IdentityTransform());
    TCHRText turned(&font);
    turned.Pen = MakeDrawPen(clRed, 1, PenStyle::Solid);
    turned.SetText("Ток Ib, А");
    turned.SetPosition({40, 300});
    turned.SetAngleScale(90, 1.3, 1.3);
    turned.Draw(canvas, IdentityTransform());
    TCHRText slanted(&font);
    slanted.Pen = MakeDrawPen(clGreen, 1, PenStyle::Solid);
    slanted.SetText("Ёж Їй Єє Ўў ЩЪЫЬЭЮЯ");
    slanted.SetPosition({300, 330});
    slanted.SetAngleScale(30, 2, 2);
    slanted.Draw(canvas, IdentityTransform());
    painter.end();
    SaveImage(image, "drawing_stroke_text_axes.png");
    EXPECT_EQ(messages.Count(), 0u);

    // The ink lies where the geometry puts it.
    const double h = label.GetTextHeight(), w = label.GetTextWidth();
    EXPECT_GT(CountPixels(image, QRect(110, int(100 - h), int(w), int(h) + 8), qRgb(0, 0, 255)),
              300);
    const double tw = turned.GetTextWidth(), th = turned.GetTextHeight();
    // Turned by 90 degrees the text runs upwards from its anchor with its glyphs to the left of it.
    EXPECT_GT(CountPixels(image, QRect(int(40 - th), int(300 - tw), int(th) + 4, int(tw)),
                          qRgb(255, 0, 0)),
              80);
    EXPECT_EQ(CountPixels(image, QRect(45, 0, 30, 420), qRgb(255, 0, 0)), 0);
    EXPECT_EQ(CountPixels(image, QRect(0, 305, 80, 115), qRgb(255, 0, 0)), 0);
    // Grid lines in silver inside the plot, axis lines in black.
    EXPECT_GT(CountPixels(image, QRect(81, 40, 519, 339), qRgb(192, 192, 192)), 1000);
    EXPECT_GT(CountPixels(image, QRect(80, 380, 520, 1), qRgb(0, 0, 0)), 500);
}
