// The characteristic preview on its paint box, driven by real mouse events, and a picture of
// an inverse-time characteristic on log-log axes with points picked by the mouse.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>

#include <cmath>
#include <memory>

#include "platform/qt/QtCanvas.h"
#include "tests/support/qt/WidgetGrab.h"
#include "testsys/shell/report/ReportMetafile.h"
#include "testsys/shell/settings/Settings.h"
#include "testsys/testwin/ui/DataModPreview.h"
#include "testsys/testwin/ui/GraphPreviewWidget.h"

namespace {

// Feeds mouse, paint and menu events to a preview's box and checks what comes back: the range, the
// readout edits, the painted picture and the overlay. The helpers build events with the button
// states given explicitly and send them synchronously, so a check can follow at once.
// WidgetFixture gives most tests a fixed range whose pixels can be worked out by hand, while the
// last test builds a log-log plot and replays it on a report page. Painting has to come before any
// conversion between pixels and values, because the scales depend on the box size and range. The
// zoom frame test changes the global Settings and puts the defaults back at its end.
void Send(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent e(type, p, w->mapToGlobal(p), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void Press(QWidget* w, QPoint p) {
    Send(w, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
}
// Qt reports a move with no button of its own. The left button appears among the held ones, which
// is what makes it a drag.
void DragTo(QWidget* w, QPoint p) {
    Send(w, QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton);
}
// On release the button is named as the cause but no longer counts as held.
void Release(QWidget* w, QPoint p) {
    Send(w, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
}

// Renders the widget as it appears, overlay included, in a fixed 32-bit format so that pixels of
// different images can be compared.
QImage Shown(QWidget& w) {
    return w.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

/// A preview on a shown 270 x 170 box with a fixed range 0..100 x 0..10.
struct WidgetFixture {
    WidgetFixture() {
        box.resize(270, 170);
        box.show();
        preview = std::make_unique<TGraphPreview>(
            &box, LineEditReadout(&xEdit), LineEditReadout(&yEdit), TDrawBounds{0, 0, 100, 10});
        // Autoscale is switched off before the first paint event is delivered, so painting cannot
        // replace the fixed range. With margins of 35 pixels, 270 x 170 leaves 200 x 100 for the
        // plot: 2 pixels per unit in x and 10 in y.
        preview->AutoScale = false;
        preview->Range = {0, 0, 100, 10};
        QApplication::processEvents();
    }
    // The edits and the box are declared before the preview and so outlive it, which matters
    // because the preview was given pointers to them.
    QLineEdit xEdit, yEdit;
    GraphPreviewWidget box;
    std::unique_ptr<TGraphPreview> preview;
};

/// Operate time of an inverse-time stage: t = TMS * k / ((I / Is)^a - 1), in seconds.
double InverseTime(double current, double pickup, double tms, double k, double a) {
    // The current must be above the pickup: at equality the divisor is zero. For 10 A with pickup
    // 1, TMS 0.1, k 0.14 and a 0.02 this is 0.014 / 0.0471, about 0.297 s.
    return tms * k / (std::pow(current / pickup, a) - 1);
}

}  // namespace

TEST(GraphPreviewWidget, PaintsOnShowAndOnResizeAndReadsOutTheMouse) {
    WidgetFixture f;
    ASSERT_NE(f.box.Picture(), nullptr);  // the first paint event called the preview
    EXPECT_EQ(f.box.Picture()->size(), QSize(270, 170));
    EXPECT_EQ(f.box.cursor().shape(), Qt::CrossCursor);
    f.box.resize(370, 270);
    QApplication::processEvents();
    f.box.repaint();
    EXPECT_EQ(f.box.Picture()->size(), QSize(370, 270));
    // 370 pixels less two margins of 35 leave 300 for 100 units. The mouse at x = 185 is then (185
    // - 35) / 3 = 50, and y = 135 is halfway up the 200 pixel plot, which reads 5.
    EXPECT_DOUBLE_EQ(f.preview->ScaleX, 3);
    QTest::mouseMove(&f.box, QPoint(185, 135));
    EXPECT_EQ(f.xEdit.text(), "50.00");
    EXPECT_EQ(f.yEdit.text(), "5.00");

    // A box squeezed to nothing, and points and ranges out of all proportion, paint quietly.
    f.box.resize(0, 0);
    f.preview->Paint();
    ASSERT_NE(f.box.Picture(), nullptr);
    f.box.resize(270, 170);
    auto s = std::make_unique<TDataGraph>();
    TPreviewPoint far;
    far.X = 1e300;
    far.Y = -1e300;
    far.Code = 12;
    far.Angle = 100;
    s->Points = {far, far};
    f.preview->Series.push_back(std::move(s));
    f.preview->ShowGrid = true;
    // Every axis kind meets every range, including negative bounds, which have no logarithm, and a
    // span of 1 at 1e15, where doubles have few steps left.
    for (TPreviewAxisKind kind = 0; kind <= 3; ++kind)
        for (const TDrawBounds& r : {TDrawBounds{0, 0, 100, 10}, TDrawBounds{-1e6, -1e6, 20, 10},
                                     TDrawBounds{1e15, 1e15, 1e15 + 1, 1e15 + 1}}) {
            f.preview->AxisKind = kind;
            f.preview->Range = r;
            f.preview->Paint();
            f.box.repaint();
        }
    EXPECT_EQ(f.box.Picture()->size(), QSize(270, 170));
}

TEST(GraphPreviewWidget, ZoomFrameShowsInvertedAndZoomsOnRelease) {
    // The frame's inversion mask is contrast ^ background, so a black background makes the mask
    // 224 in each channel. Both are set before the preview first paints.
    Settings.StoredConfigGraph.BackgroundColor = clBlack;
    Settings.StoredConfigGraph.ContrastColor = RGB(224, 224, 224);
    WidgetFixture f;
    f.preview->BackColor = clBlack;
    f.preview->Paint();
    f.preview->MouseMode = pmmZoomRect;
    // Taken before the press, as the frame's pixels are checked against the picture beneath them.
    const QImage before = Shown(f.box);
    Press(&f.box, {55, 35});
    DragTo(&f.box, {95, 85});
    const QImage during = Shown(f.box);
    SaveImage(during, "preview_zoom_frame.png");
    // The frame's top edge: the picture's pixels inverted with contrast ^ background.
    for (int x : {60, 75, 90}) {
        const QRgb under = before.pixel(x, 35);
        // The mask drops the alpha byte, leaving the colour channels alone to be compared.
        EXPECT_EQ(during.pixel(x, 35) & 0xFFFFFF, (under ^ qRgb(224, 224, 224)) & 0xFFFFFF) << x;
    }
    // At 2 pixels per unit, x 55 and 95 become 10 and 30. At 10 pixels per unit from the top, y 35
    // and 85 become 10 and 5, which gives the new range.
    Release(&f.box, {95, 85});
    EXPECT_TRUE(f.box.Overlay.Empty());
    EXPECT_EQ(f.preview->Range, (TDrawBounds{10, 5, 30, 10}));

    // A double click fits the range to the data (here only the initial range) once.
    QTest::mouseDClick(&f.box, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_EQ(f.preview->Range, (TDrawBounds{0, 0, 100, 10}));
    EXPECT_FALSE(f.preview->AutoScale);
    // Settings is global, so the colours set above would otherwise carry over into later tests.
    Settings = DefaultSettings();
}

TEST(GraphPreviewWidget, RightButtonOpensTheSharedPopupForItsPreview) {
    WidgetFixture f;
    TDataModPreview module;
    f.box.SetPopupMenu(module.pmPreview.get());
    module.Preview = f.preview.get();
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(50, 50),
                                f.box.mapToGlobal(QPoint(50, 50)));
    // The menu event is sent directly, and the call returns with the popup still open, so its
    // state can be checked before it is hidden.
    QApplication::sendEvent(&f.box, &menuEvent);
    EXPECT_TRUE(module.pmPreview->isVisible());
    EXPECT_TRUE(module.miZoomRect->isEnabled());  // the autoscale is off
    module.pmPreview->hide();
    f.preview.reset();  // the box outlives its preview
    // Painting and clicking a box whose preview is gone must do nothing, so the box may not keep
    // using the old preview.
    f.box.repaint();
    QTest::mouseClick(&f.box, Qt::LeftButton, {}, QPoint(60, 60));
}

TEST(GraphPreviewWidget, InverseTimeCharacteristicOnLogLogAxesWithPickedPoints) {
    GraphPreviewWidget box;
    box.resize(560, 420);
    QLineEdit tEdit, iEdit;
    TGraphPreview preview(&box, LineEditReadout(&iEdit), LineEditReadout(&tEdit),
                          TDrawBounds{0, 0, 0, 0});
    preview.AxisKind = pakLogLog;
    preview.BackColor = clBlack;
    preview.AxisColor = RGB(128, 128, 128);
    preview.TextColor = clWhite;
    preview.ShowGrid = true;
    preview.GridColor = RGB(64, 64, 64);
    preview.GridStyle = PenStyle::Dot;
    preview.Title = "МТЗ: нормально инверсная, TMS 0.1";
    preview.XReadoutDigits = 3;

    // Returns a reference to the series on the heap. It stays valid when Series grows, because the
    // vector moves the owning pointers and not the objects.
    auto series = [&](TColor colour, int kind, PenStyle style) -> TDataGraph& {
        auto s = std::make_unique<TDataGraph>();
        s->Color = colour;
        s->Kind = kind;
        s->PenStyle = style;
        preview.Series.push_back(std::move(s));
        return *preview.Series.back();
    };
    TDataGraph& nominal = series(clLime, 0, PenStyle::Solid);
    TDataGraph& upper = series(RGB(0, 160, 160), 0, PenStyle::Dot);
    TDataGraph& lower = series(RGB(0, 160, 160), 0, PenStyle::Dot);
    TDataGraph& measured = series(clRed, 9, PenStyle::Solid);
    TDataGraph& picked = series(clYellow, 3, PenStyle::Solid);
    picked.Numbered = true;
    // A constant factor spaces the points evenly on a logarithmic axis. Starting at 1.1 keeps
    // clear of the pickup, where the time has no finite value.
    for (double i = 1.1; i <= 20.0001; i *= 1.04) {
        const double t = InverseTime(i, 1, 0.1, 0.14, 0.02);
        TPreviewPoint p;
        p.X = i;
        p.Y = t;
        p.Color = clLime;
        nominal.Points.push_back(p);
        p.Y = t * 1.1;
        upper.Points.push_back(p);
        p.Y = t * 0.9;
        lower.Points.push_back(p);
    }
    for (double i : {2.0, 5.0, 10.0}) {
        TPreviewPoint p;
        p.X = i;
        // 3% above nominal, so the measured points fall inside the 10% band drawn around the
        // curve.
        p.Y = InverseTime(i, 1, 0.1, 0.14, 0.02) * 1.03;
        p.Color = clRed;
        p.Code = 9;
        measured.Points.push_back(p);
    }
    // The owner picks points in test-point mode: its handler calls the preview's first.
    box.OnMouseDown = [&](TMouseButton b, TShiftState s, int x, int y) {
        preview.MouseDown(b, s, x, y);
        if (preview.MouseMode != pmmPoint || b != TMouseButton::Left) return;
        TPreviewPoint p;
        // Turns the clicked pixel back into values. The y conversion also needs the box height,
        // and its arguments come in the opposite order to those of ValueToPixelY.
        p.X = preview.PixelToValueX(x);
        p.Y = preview.PixelToValueY(y, box.height());
        p.Color = clYellow;
        p.Code = 3;
        p.Size = 2;
        picked.Points.push_back(p);
        preview.TestPointX = p.X;
        preview.TestPointY = p.Y;
        preview.Paint();
    };
    preview.ShowTestPoint = true;
    preview.TestPointKind = 6;
    preview.TestPointX = 3;
    preview.TestPointY = InverseTime(3, 1, 0.1, 0.14, 0.02);
    preview.ShowMark = true;
    preview.MarkX = 5;
    // Points[1] is the measurement at 5 A, so the mark sits on a measured point.
    preview.MarkY = measured.Points[1].Y;
    box.show();
    QApplication::processEvents();
    // A positive scale shows that the preview has been painted and fitted, which the pixel
    // conversions below depend on.
    ASSERT_GT(preview.ScaleX, 0);

    // Click on the curve at 4 A and at 15 A: the picked points lie on it.
    for (double current : {4.0, 15.0}) {
        const double t = InverseTime(current, 1, 0.1, 0.14, 0.02);
        const QPoint at(preview.ValueToPixelX(current), preview.ValueToPixelY(box.height(), t));
        QTest::mouseClick(&box, Qt::LeftButton, {}, at);
        ASSERT_FALSE(picked.Points.empty());
        // A click lands on a whole pixel, which on a logarithmic axis is a relative error, so the
        // tolerances are fractions of the value.
        EXPECT_NEAR(picked.Points.back().X, current, current * 0.02);
        EXPECT_NEAR(picked.Points.back().Y, t, t * 0.03);
    }
    ASSERT_EQ(picked.Points.size(), 2u);
    QTest::mouseMove(&box, QPoint(preview.ValueToPixelX(10), 200));
    EXPECT_NEAR(iEdit.text().toDouble(), 10, 0.2);
    box.repaint();
    const std::string path = GrabToPng(box, "preview_inverse_time_loglog.png");
    EXPECT_FALSE(path.empty());

    // The same picture for a protocol page: no test point, no circle.
    TReportMetafile meta;
    // The page has the box's size, so a pixel position worked out for the screen also holds on the
    // page.
    meta.Width = 560;
    meta.Height = 420;
    preview.TargetMetafile = &meta;
    preview.Paint();
    // Cleared straight after recording, so that later painting goes to the box again and not into
    // the metafile.
    preview.TargetMetafile = nullptr;
    QImage page(560, 420, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        // The inner block ends the painter before the page image is saved and read.
        QPainter painter(&page);
        QtCanvas canvas(painter, &page);
        PlayMetafile(meta, canvas, {0, 0, 560, 420});
    }
    SaveImage(page, "preview_inverse_time_loglog_protocol.png");
    const QImage shown = Shown(box);
    const int px = preview.ValueToPixelX(preview.MarkX),
              py = preview.ValueToPixelY(box.height(), preview.MarkY);
    // Counts pure yellow in a 13 x 13 square around the mark. The picked points are yellow too,
    // but at 4 A and 15 A they lie outside it.
    auto yellowAround = [&](const QImage& image) {
        int n = 0;
        for (int y = py - 6; y <= py + 6; ++y)
            for (int x = px - 6; x <= px + 6; ++x) n += (image.pixel(x, y) & 0xFFFFFF) == 0xFFFF00u;
        return n;
    };
    EXPECT_GT(yellowAround(shown), 10);  // the circle on the screen
    EXPECT_EQ(yellowAround(page), 0);
}
