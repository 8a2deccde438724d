// The scroll bar's widget: placed by the bar, painted through the QPainter canvas, fed by the
// mouse with the Shift and Ctrl keys.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>

#include <vector>

#include "graphlib/drawing/ui/ScrollTimeWidget.h"
#include "platform/EventLoop.h"
#include "tests/support/qt/WidgetGrab.h"

namespace {

void Send(QWidget& w, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons = Qt::NoButton,
          Qt::KeyboardModifiers mods = Qt::NoModifier) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(pos), QPointF(w.mapToGlobal(pos)), button, buttons, mods);
    QApplication::sendEvent(&w, &e);
}

QRgb At(const QImage& img, int x, int y) {
    return img.pixel(x, y) | 0xFF000000u;
}

}  // namespace

TEST(ScrollTimeWidget, PlacedPaintedAndDrivenByTheMouse) {
    VirtualEventLoop loop;
    QWidget parent;
    parent.resize(260, 40);
    TScrollTimeWidget widget(&parent, &loop);
    TScrollTime& bar = widget.Bar();
    std::vector<std::pair<double, double>> changes;
    bar.OnChange = [&](double s, double e) { changes.push_back({s, e}); };
    bar.SetBounds(4, 20, 233);
    EXPECT_EQ(widget.geometry(), QRect(4, 20, 233, 17));
    bar.SetRange(0, 10, 2, 4, 0.5, 0);
    parent.show();

    QImage img = widget.grab().toImage();
    SaveImage(img, "scroll_time_range.png");
    EXPECT_EQ(At(img, 70, 8), qRgb(200, 200, 200));   // the thumb, 56..96
    EXPECT_EQ(At(img, 150, 8), qRgb(224, 224, 224));  // the track
    EXPECT_EQ(At(img, 56, 1), qRgb(255, 255, 255));   // the thumb's raised frame
    EXPECT_EQ(At(img, 96, 8), qRgb(128, 128, 128));
    EXPECT_EQ(At(img, 7, 7), qRgb(0, 0, 0));  // the left arrow's head

    // Shift + left arrow shrinks the range from its end; the repeat scrolls it.
    Send(widget, QEvent::MouseButtonPress, {6, 8}, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_DOUBLE_EQ(bar.End, 3.5);
    EXPECT_DOUBLE_EQ(bar.Start, 2);
    img = widget.grab().toImage();
    EXPECT_EQ(At(img, 1, 8), qRgb(128, 128, 128));  // the pressed arrow's frame
    loop.Advance(220);
    EXPECT_DOUBLE_EQ(bar.Start, 1.5);
    Send(widget, QEvent::MouseButtonRelease, {6, 8});
    EXPECT_EQ(bar.PressState, 0);

    // Ctrl + right arrow moves the start up.
    Send(widget, QEvent::MouseButtonPress, {220, 8}, Qt::LeftButton, Qt::ControlModifier);
    Send(widget, QEvent::MouseButtonRelease, {220, 8});
    EXPECT_DOUBLE_EQ(bar.Start, 2);
    EXPECT_DOUBLE_EQ(bar.End, 3);

    // Hovering the thumb's left edge shows the resize cursor; dragging it moves the start.
    const int edge = bar.Thumb.Left;
    Send(widget, QEvent::MouseMove, {edge, 8});
    EXPECT_EQ(widget.cursor().shape(), Qt::SizeHorCursor);
    Send(widget, QEvent::MouseButtonPress, {edge, 8}, Qt::LeftButton);
    Send(widget, QEvent::MouseMove, {edge - 20, 8}, Qt::LeftButton);
    Send(widget, QEvent::MouseButtonRelease, {edge - 20, 8});
    EXPECT_DOUBLE_EQ(bar.Start, 1);
    EXPECT_DOUBLE_EQ(bar.End, 3);
    EXPECT_EQ(widget.cursor().shape(), Qt::ArrowCursor);
    EXPECT_GE(changes.size(), 6u);

    // Slider mode: the 14-pixel thumb.
    bar.SetProportional(false);
    bar.SetRange(0, 360, 180, 180, 0, 0);
    img = widget.grab().toImage();
    SaveImage(img, "scroll_time_slider.png");
    const int left = bar.Thumb.Left;
    EXPECT_EQ(bar.Thumb.Width, 14);
    EXPECT_EQ(At(img, left + 7, 8), qRgb(200, 200, 200));
    EXPECT_EQ(At(img, left + 20, 8), qRgb(224, 224, 224));
}
