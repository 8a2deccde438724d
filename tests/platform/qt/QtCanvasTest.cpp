#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "platform/qt/QtCanvas.h"
#include "tests/support/qt/WidgetGrab.h"

TEST(QtCanvas, InvertingPenRestoresThePictureWhenDrawnTwice) {
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QtCanvas c(painter, &image);
    c.pen.color = clRed;
    c.DrawLine({0, 10}, {39, 10});
    EXPECT_EQ(c.GetPixel(5, 10), clRed);

    c.pen.mode = PenMode::Not;
    c.DrawLine({5, 0}, {5, 39});
    EXPECT_EQ(c.GetPixel(5, 20), clBlack);  // white inverted
    c.DrawLine({5, 0}, {5, 39});
    EXPECT_EQ(c.GetPixel(5, 20), clWhite);
    EXPECT_EQ(c.GetPixel(5, 10), clRed);
}

TEST(QtCanvas, LinesLeaveOutTheirLastPixel) {
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QtCanvas c(painter, &image);
    c.pen.color = clBlue;
    c.MoveTo(2, 5);
    c.LineTo(10, 5);
    EXPECT_EQ(c.GetPixel(9, 5), clBlue);
    EXPECT_EQ(c.GetPixel(10, 5), clWhite);
}

TEST(QtCanvas, CyrillicTextRenders) {
    QImage image(200, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        QtCanvas c(painter, &image);
        c.font.height = 16;
        c.brush.style = BrushStyle::Clear;
        const TSize size = c.TextExtent("Осциллограф");
        EXPECT_GT(size.cx, 60);
        EXPECT_GE(size.cy, 16);
        c.TextOut(4, 4, "Осциллограф");
    }
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 128;
    EXPECT_GT(dark, 50);
    SaveImage(image, "qtcanvas_text.png");
}
