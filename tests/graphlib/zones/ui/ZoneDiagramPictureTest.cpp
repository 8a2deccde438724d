// An R-X diagram with zones, tolerance outlines, test points and a power-swing trajectory, and
// the preview of one zone, painted through the QPainter canvas and saved for looking at.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>

#include "graphlib/zones/RioZones.h"
#include "graphlib/zones/ZonaData.h"
#include "platform/qt/QtCanvas.h"
#include "tests/support/qt/WidgetGrab.h"

namespace {

int CountPixels(const QImage& img, const QRect& r, TColor colour) {
    const QRgb want = ToQColor(colour).rgb() & 0xFFFFFF;
    int n = 0;
    for (int y = std::max(0, r.top()); y <= std::min(img.height() - 1, r.bottom()); ++y)
        for (int x = std::max(0, r.left()); x <= std::min(img.width() - 1, r.right()); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) == want) ++n;
    return n;
}

/// A distance relay of three zones: a quadrilateral first zone with an arc for its reach, a
/// mho second zone and a lens starting zone; a line angle of 75 degrees.
void RelayZones(TZonaData& set) {
    auto z1 = std::make_unique<TZonaPolyLine>();
    z1->Name = "Z1";
    z1->TripTime = 0;
    z1->Colour = clGreen;
    z1->Elements = {TLinePoint{-1, -1.5}, TLinePoint{6, -1.5}, TArcPoint{7.2, 3, 4, 7.5},
                    TLinePoint{-2, 7.5}};
    set.PolyLines.push_back(std::move(z1));

    auto z2 = std::make_unique<TZonaEllipse>();
    z2->Name = "Z2";
    z2->Reach = 12;
    z2->Angle = 75;
    z2->Offset = 10;
    z2->TripTime = 0.4;
    z2->Colour = clBlue;
    set.Ellipses.push_back(std::move(z2));

    auto start = std::make_unique<TZonaPolyLine>();
    start->Name = "Пуск";
    start->TripTime = 2;
    start->ZoneType = kZoneStarting;
    start->Colour = clPurple;
    start->PenStyle = PenStyle::Dash;
    BuildLensElements(75, 18, 4, 9, 0, start->Elements);
    set.PolyLines.push_back(std::move(start));

    set.ShowTolerance = true;
    set.ApplyShowTolerance();
    set.ApplyDefaultTolerances();
}

}  // namespace

TEST(ZoneDiagramPicture, ZonesPointsAndTrajectory) {
    TZonaData set;
    RelayZones(set);
    set.ShowPoints = true;
    set.ShowTrajectory = true;
    set.Points = {{2, 3, clGreen, false}, {5, 8.5, clRed, true}, {-3, 5, clGreen, false}};
    set.SelectedPoint = 0;
    // A power swing: the impedance runs in from the right and out on the left.
    for (int i = 0; i <= 60; ++i) {
        const double t = i * 0.02;
        set.Trajectory.push_back({22 - 0.7 * i, 4 + 6 * std::sin(i * 0.05), t, i != 30});
    }
    set.TimeFrom = 0;
    set.TimeTo = 1.2;

    TZonaPaintStyle style;
    style.BackgroundColour = clWhite;
    style.AxisColour = clBlack;
    style.TextColour = clBlack;
    style.GridColour = clSilver;
    style.GridStyle = PenStyle::Dot;
    style.ShowGrid = true;
    style.TrajectoryColour = clTeal;
    style.PointColour = clFuchsia;
    style.SelectedColour = clMaroon;

    const int w = 640, h = 480;
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        QtCanvas canvas(painter, &image);
        set.Paint(canvas, TZonaPaintTarget::Screen, w, h, style, 1, 75, {3, 1}, 1);
    }
    const std::string path = SaveImage(image, "zone_diagram.png");
    EXPECT_FALSE(path.empty());

    // The window fits the content and keeps equal ohms per pixel on both axes.
    EXPECT_EQ(set.ScaleR, set.ScaleX);
    EXPECT_LE(set.Bounds.MinX, -14);  // the trajectory's left end
    EXPECT_GE(set.Bounds.MaxX, 22);
    // Each zone, the trajectory, the ray, the current point and the selected point are there.
    const QRect all(0, 0, w, h);
    EXPECT_GT(CountPixels(image, all, clGreen), 150);
    EXPECT_GT(CountPixels(image, all, clBlue), 150);
    EXPECT_GT(CountPixels(image, all, clPurple), 100);
    EXPECT_GT(CountPixels(image, all, clTeal), 150);
    EXPECT_GT(CountPixels(image, all, clRed), 100);
    EXPECT_GT(CountPixels(image, all, clMaroon), 20);
    const int cx = set.RToScreen(3), cy = set.XToScreen(h, 1);
    EXPECT_GE(CountPixels(image, QRect(cx - 5, cy, 11, 1), clFuchsia), 8);
    // The red ray leaves the origin at 75 degrees towards the top edge.
    const int x0 = set.RToScreen(0), y0 = set.XToScreen(h, 0);
    const int xTop = x0 + static_cast<int>(std::lround(y0 / std::tan(75 * M_PI / 180)));
    EXPECT_GT(CountPixels(image, QRect(xTop - 3, 0, 7, 3), clRed), 0);
}

TEST(ZoneDiagramPicture, PreviewOfOneZone) {
    TZonaData set;
    RelayZones(set);
    TZonaPolyLine& z1 = *set.PolyLines[0];
    z1.HighlightedElement = 2;  // the arc
    QImage image(240, 180, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        QtCanvas canvas(painter, &image);
        z1.PaintPreview(canvas, 240, 180, clBlack, clGray, 1, 0);
    }
    SaveImage(image, "zone_preview.png");
    EXPECT_GT(CountPixels(image, QRect(0, 0, 240, 180), clBlack), 240 * 180 / 2);
    EXPECT_GT(CountPixels(image, QRect(0, 0, 240, 180), clGreen), 300);  // 3 pixels wide on the arc
    EXPECT_GT(CountPixels(image, QRect(0, 0, 240, 180), clGray), 300);
}
