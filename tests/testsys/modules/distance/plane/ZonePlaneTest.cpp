// The mouse of the R-X planes: a pick reports ohms, a delete the pixel, the square zoom band
// zooms only beyond its threshold, dynamic zoom and move shift the bounds with the mouse, a
// double click outside the pick mode asks for the automatic scaling, every move reads out.

#include <gtest/gtest.h>

#include <cmath>

#include "tests/testsys/testwin/preview/PreviewFixtures.h"
#include "testsys/modules/distance/ZonePlane.h"

namespace {

/// A 420 x 420 plane over -10..10 ohm on both axes: 380 pixels for 20 ohm, 19 pixels an ohm.
struct PlaneFixture {
    FakePreviewBox box{420, 420};
    TZonaData zones;
    TZonePlane plane{&box, &zones};
    int boundsChanges = 0;
    PlaneFixture() {
        zones.AutoScale = false;
        zones.SetBounds({-10, -10, 10, 10});
        plane.OnDraw = [this](Canvas& c, int w, int h) {
            zones.Paint(c, TZonaPaintTarget::Screen, w, h, {}, 0, 75, {0, 0}, 1);
        };
        plane.OnBoundsChanged = [this] { ++boundsChanges; };
        plane.Paint();
    }
    int PxR(double r) const { return zones.RToScreen(r); }
    int PxX(double x) const { return zones.XToScreen(420, x); }
    void Drag(TPlaneMouseMode mode, TPoint from, TPoint to) {
        plane.SetMode(mode);
        plane.MouseDown(TMouseButton::Left, 0, from.x, from.y);
        plane.MouseMove(0, to.x, to.y);
        plane.MouseUp(TMouseButton::Left, 0, to.x, to.y);
    }
};

}  // namespace

TEST(ZonePlane, APickGivesOhmsAndADeleteThePixel) {
    PlaneFixture f;
    double r = 0, x = 0;
    bool dbl = true;
    f.plane.OnPick = [&](double pr, double px, bool d) { r = pr, x = px, dbl = d; };
    f.plane.MouseDown(TMouseButton::Left, 0, f.PxR(3), f.PxX(-2));
    EXPECT_NEAR(r, 3, 0.06);
    EXPECT_NEAR(x, -2, 0.06);
    EXPECT_FALSE(dbl);
    f.plane.MouseDown(TMouseButton::Left, ssDouble, f.PxR(1), f.PxX(1));
    EXPECT_TRUE(dbl);
    TPoint deleted{-1, -1};
    f.plane.OnDeleteAt = [&](int px, int py) { deleted = {px, py}; };
    f.plane.SetMode(kPlaneDelete);
    EXPECT_EQ(f.box.Cursor, 5);
    f.plane.MouseDown(TMouseButton::Left, 0, 100, 120);
    EXPECT_EQ(deleted, (TPoint{100, 120}));
    f.plane.MouseDown(TMouseButton::Right, 0, 1, 1);
    EXPECT_EQ(deleted, (TPoint{100, 120}));
}

TEST(ZonePlane, TheZoomBandZoomsOnlyBeyondItsThreshold) {
    for (const auto& [threshold, side, zooms] :
         {std::tuple{0.1, 0.05, false}, std::tuple{0.1, 0.5, true}, std::tuple{1.0, 0.8, false},
          std::tuple{1.0, 1.5, true}}) {
        PlaneFixture f;
        f.plane.MinZoomSpan = threshold;
        const TDrawBounds before = f.zones.Bounds;
        // A band of `side` ohm across, drawn towards the lower right.
        f.Drag(kPlaneZoomRect, {f.PxR(1), f.PxX(2)},
               {f.PxR(1) + static_cast<int>(std::lround(side * 19)), f.PxX(2) + 1});
        EXPECT_TRUE(f.box.Overlay.Empty());  // the band is gone
        if (!zooms) {
            EXPECT_EQ(f.zones.Bounds, before) << side;
            EXPECT_EQ(f.boundsChanges, 0);
            continue;
        }
        EXPECT_EQ(f.boundsChanges, 1) << side;
        // A square of the band's larger side from its lower-left corner.
        EXPECT_NEAR(f.zones.Bounds.MaxX - f.zones.Bounds.MinX, side, 0.06) << side;
        EXPECT_NEAR(f.zones.Bounds.MaxY - f.zones.Bounds.MinY, side, 0.06) << side;
        EXPECT_NEAR(f.zones.Bounds.MinX, 1, 0.06);
        EXPECT_EQ(f.zones.PrevBounds, before);
    }
}

TEST(ZonePlane, DynamicZoomAndMoveFollowTheMouse) {
    PlaneFixture f;
    // Dragging 19 pixels down widens every side by an ohm.
    f.Drag(kPlaneZoomStep, {200, 200}, {200, 219});
    EXPECT_NEAR(f.zones.Bounds.MinX, -11, 1e-9);
    EXPECT_NEAR(f.zones.Bounds.MaxY, 11, 1e-9);
    EXPECT_EQ(f.zones.PrevBounds, (TDrawBounds{-10, -10, 10, 10}));
    PlaneFixture m;
    // The picture follows the mouse: right and down by an ohm each.
    m.Drag(kPlaneMove, {200, 200}, {219, 219});
    EXPECT_NEAR(m.zones.Bounds.MinX, -11, 1e-9);
    EXPECT_NEAR(m.zones.Bounds.MinY, -9, 1e-9);
    EXPECT_GE(m.box.Paints, 2);
}

TEST(ZonePlane, ADoubleClickOutsideThePickModeAsksForTheAutomaticScaling) {
    PlaneFixture f;
    int asked = 0;
    f.plane.OnDoubleClick = [&] { ++asked; };
    f.plane.SetMode(kPlaneMove);
    f.plane.MouseDown(TMouseButton::Left, ssDouble, 10, 10);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(f.plane.MouseMode, kPlaneNone);
    EXPECT_EQ(f.box.Cursor, kCursorCross);
    std::string read;
    f.plane.OnCursor = [&](double r, double x) { read = PlaneReadout(r, x).Z; };
    f.plane.MouseMove(0, f.PxR(3), f.PxX(4));
    EXPECT_EQ(read, "5.000");
}
