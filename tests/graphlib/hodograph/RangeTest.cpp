// Visible points, value ranges and scales of the hodograph windows.

#include <gtest/gtest.h>

#include "HodographFixtures.h"

namespace {

void Box(TWindowGraph& w, int width, int height) {
    w.BoxWidth = width;
    w.BoxHeight = height;
}

std::unique_ptr<TZonaEllipse> Circle(double reach, double angle, bool active = true) {
    auto z = std::make_unique<TZonaEllipse>();
    z->Reach = reach;
    z->Angle = angle;
    z->Active = active;
    return z;
}

}  // namespace

TEST(HodographRange, VisiblePointsAndDataRangeFollowThePointTimes) {
    DefaultConfig cfg;
    // X coordinates far from the times: the range must come from the point times.
    auto p = MakeHodograph(101, {1.0, 1.1, 1.2, 1.3, 1.4}, {50, -7, 3, 9, 2}, {0, 1, 2, 3, 4});
    EXPECT_DOUBLE_EQ(p->GetMinX(), 1.0);
    EXPECT_DOUBLE_EQ(p->GetMaxX(), 1.4);
    p->SetXStart(1.15);
    p->SetXEnd(1.25);
    p->ApplyXRange();
    // The point at or before the start and the one at or after the end.
    EXPECT_EQ(p->Curve().FirstVisible, 1);
    EXPECT_EQ(p->Curve().LastVisible, 3);
    EXPECT_DOUBLE_EQ(p->Curve().GetFirstVisibleX(), 1.1);
    EXPECT_DOUBLE_EQ(p->Curve().GetLastVisibleX(), 1.3);
    EXPECT_NEAR(p->GetMinTimeStep(), 0.1, 1e-12);
}

TEST(HodographRange, MarginOfFortyFivePixels) {
    DefaultConfig cfg;
    auto p = MakeHodograph(101, Ramp(11, 0.1), Ramp(11, 1.0), Ramp(11, 0.5));
    TWindowGodograph& w = p->Window();
    Box(w, 200, 100);
    p->SetFullXRange();
    w.CalcRanges();
    EXPECT_DOUBLE_EQ(w.XMin, 0);
    EXPECT_DOUBLE_EQ(w.XMax, 10);
    EXPECT_DOUBLE_EQ(w.YMin, 0);
    EXPECT_DOUBLE_EQ(w.YMax, 5);
    w.CalcScale();
    EXPECT_DOUBLE_EQ(w.XMin, -2.25);
    EXPECT_DOUBLE_EQ(w.XMax, 12.25);
    EXPECT_DOUBLE_EQ(w.XPerPixel, 14.5 / 200);
    EXPECT_DOUBLE_EQ(w.YMin, -2.25);
    EXPECT_DOUBLE_EQ(w.YMax, 7.25);
    EXPECT_DOUBLE_EQ(w.YPerPixel, 9.5 / 100);
    EXPECT_FALSE(w.EqualScales);
}

TEST(HodographRange, NegativeLocusIsNotStretchedToZero) {
    DefaultConfig cfg;
    // The first curve shows nothing in the range; the second lies left of and below zero.
    auto p = MakeHodograph(101, {10, 11}, {100, 200}, {100, 200});
    TWindowGodograph& w = p->Window();
    auto* second = static_cast<TGodograph*>(w.AddCurve(w.NewCurve()));
    second->SetPoints({-5, -2, -3}, {-3, -1, -2}, {0, 0.5, 1});
    Box(w, 200, 200);
    w.SetXRange(0, 1);
    ASSERT_EQ(p->Curve().FirstVisible, -1);
    w.CalcRanges();
    EXPECT_DOUBLE_EQ(w.XMin, -5);
    EXPECT_DOUBLE_EQ(w.XMax, -2);
    EXPECT_DOUBLE_EQ(w.YMin, -3);
    EXPECT_DOUBLE_EQ(w.YMax, -1);
}

TEST(HodographRange, EmptyAndSinglePointRanges) {
    DefaultConfig cfg;
    auto p = MakeHodograph(101, {0, 1}, {4, 4}, {-3, -3});
    TWindowGodograph& w = p->Window();
    Box(w, 100, 100);
    p->SetFullXRange();
    w.CalcRanges();  // one position: one unit either side
    EXPECT_DOUBLE_EQ(w.XMin, 3);
    EXPECT_DOUBLE_EQ(w.XMax, 5);
    EXPECT_DOUBLE_EQ(w.YMin, -4);
    EXPECT_DOUBLE_EQ(w.YMax, -2);
    w.SetXRange(5, 6);  // nothing visible
    w.CalcRanges();
    EXPECT_DOUBLE_EQ(w.XMin, -1);
    EXPECT_DOUBLE_EQ(w.XMax, 1);
    w.CalcScale();
    EXPECT_GT(w.XPerPixel, 0);

    // A steady load: one impedance whose R and X scatter by rounding is one position too,
    // while a range of a millionth of an ohm is a range.
    auto steady =
        MakeHodograph(101, {0, 1, 2}, {166.6669840964, 166.6669840964 + 2e-13, 166.6669840964},
                      {4e-14, -4e-14, 1e-6});
    TWindowGodograph& s = steady->Window();
    Box(s, 100, 100);
    steady->SetFullXRange();
    s.CalcRanges();
    EXPECT_NEAR(s.XMin, 165.667, 1e-3);
    EXPECT_NEAR(s.XMax, 167.667, 1e-3);
    EXPECT_DOUBLE_EQ(s.YMin, -4e-14);
    EXPECT_DOUBLE_EQ(s.YMax, 1e-6);
    s.SetXRange(0, 1);  // without the last point X scatters by 8e-14 only
    s.CalcRanges();
    EXPECT_NEAR(s.YMin, -1, 1e-12);
    EXPECT_NEAR(s.YMax, 1, 1e-12);
}

TEST(HodographRange, ZonesWidenTheImpedanceWindowWithEqualScales) {
    DefaultConfig cfg;
    auto p = MakeHodograph(102, {0, 0.01, 0.02}, {0.1, 0.15, 0.2}, {0.1, 0.2, 0.3});
    TWindowGodographZ& w = p->WindowZ();
    EXPECT_TRUE(w.EqualScales);
    w.ValidFlags = {1, 1, 1};
    Box(w, 400, 200);
    p->SetFullXRange();

    w.CalcRanges();  // the short locus alone
    EXPECT_DOUBLE_EQ(w.XMax, 0.2);
    EXPECT_DOUBLE_EQ(w.YMax, 0.3);

    // A circle of reach 10 along +X (centre 0, 5), and an inactive one far away.
    p->Head->Zones->Ellipses.push_back(Circle(10, 90));
    p->Head->Zones->Ellipses.push_back(Circle(100, 0, false));
    w.CalcRanges();
    EXPECT_NEAR(w.XMin, -5, 0.01);
    EXPECT_NEAR(w.XMax, 5, 0.01);
    EXPECT_NEAR(w.YMin, 0, 0.01);
    EXPECT_NEAR(w.YMax, 10, 0.01);
    w.CalcScale();
    EXPECT_DOUBLE_EQ(w.XPerPixel, w.YPerPixel);
    // The finer axis took the coarser scale and grew about its middle.
    EXPECT_NEAR((w.XMin + w.XMax) / 2, 0, 1e-9);
    EXPECT_NEAR(w.YMax - w.YMin, 200 * w.YPerPixel, 1e-9);
}

TEST(HodographRange, PanLastsUntilTheRangeChanges) {
    DefaultConfig cfg;
    auto p = MakeHodograph(101, Ramp(11, 0.1), Ramp(11, 1.0), Ramp(11, 0.5));
    TWindowGodograph& w = p->Window();
    Box(w, 200, 100);
    p->SetFullXRange();
    w.PanX = 3;
    w.PanY = -1;
    w.CalcRanges();
    EXPECT_DOUBLE_EQ(w.XMin, 3);
    EXPECT_DOUBLE_EQ(w.YMax, 4);
    p->SetXStart(0.2);
    p->SetXEnd(0.8);
    p->ApplyXRange();
    EXPECT_EQ(w.PanX, 0);
    EXPECT_EQ(w.PanY, 0);
}
