/*
 * Tests the plane geometry behind drawing, on shapes small enough to work out by hand: points in
 * polygons, offset outlines, the reach of a polygon along a line, arcs through three points and
 * B-splines. Drawing itself is checked through a RecordingCanvas, which keeps the operations with
 * their pens and brushes. For TPolygonW the order matters: points and widths are set first,
 * BuildOutline then computes one side per call, and Draw and GetBounds use the stored outlines.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "graphlib/drawing/DrawGeometry.h"
#include "graphlib/drawing/PolygonW.h"
#include "platform/RecordingCanvas.h"

using Kind = RecordingCanvas::OpKind;

namespace {

const TDrawPoints kSquare = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

void ExpectNear(const TDrawPoint& a, const TDrawPoint& b) {
    EXPECT_NEAR(a.X, b.X, 1e-12);
    EXPECT_NEAR(a.Y, b.Y, 1e-12);
}

}  // namespace

TEST(IsPointInPolygon, UnitSquareWithEdgesInside) {
    struct Row {
        double x, y;
        bool inside;
    } rows[] = {{0.5, 0.5, true},   {1, 0.5, true},     {0.5, 0, true},
                {0, 0, true},       {1, 1, true},       {2, 0.5, false},
                {-0.1, 0.5, false}, {0.5, 1.01, false}, {0.5, -0.01, false}};
    // The same square with its first point repeated has an extra edge of zero length, which must
    // not change any answer.
    TDrawPoints closed = kSquare;
    closed.push_back({0, 0});
    for (const auto& r : rows) {
        EXPECT_EQ(IsPointInPolygon(kSquare, r.x, r.y), r.inside) << r.x << "," << r.y;
        EXPECT_EQ(IsPointInPolygon(closed, r.x, r.y), r.inside) << "closed " << r.x << "," << r.y;
    }
    // A polygon without points contains nothing, not even the origin.
    EXPECT_FALSE(IsPointInPolygon({}, 0, 0));
}

TEST(IsPointInPolygon, ConcavePolygon) {
    // A U shape: the notch between x 1..2 above y 1 is outside.
    const TDrawPoints u = {{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}};
    EXPECT_TRUE(IsPointInPolygon(u, 0.5, 2));
    EXPECT_TRUE(IsPointInPolygon(u, 2.5, 2));
    // This point is inside the bounding box. Going right from it crosses the arm's sides at x = 2
    // and x = 3, an even number, so it is outside.
    EXPECT_FALSE(IsPointInPolygon(u, 1.5, 2));
    EXPECT_TRUE(IsPointInPolygon(u, 1.5, 0.5));
}

TEST(PolygonW, OutlinesMoveCornersOutwardsOrInwardsWhateverTheWinding) {
    for (bool reversed : {false, true}) {
        TPolygonW p;
        p.Points = kSquare;
        // Reversing the points swaps left and right along every edge, so the outer side cannot be
        // taken from the order of the points alone.
        if (reversed) std::reverse(p.Points.begin(), p.Points.end());
        p.SetOuterWidth(0.1);
        p.SetInnerWidth(0.1);
        p.BuildOutline(+1);
        p.BuildOutline(-1);
        ASSERT_EQ(p.OuterOutline.size(), 4u);
        ASSERT_EQ(p.InnerOutline.size(), 4u);
        for (size_t i = 0; i < 4; ++i) {
            const TDrawPoint c = p.Points[i];
            // Each corner moves by the width along both axes: (1, 0) goes to (1.1, -0.1) outside
            // and to (0.9, 0.1) inside.
            const double ox = c.X == 0 ? -0.1 : 0.1, oy = c.Y == 0 ? -0.1 : 0.1;
            ExpectNear(p.OuterOutline[i], {c.X + ox, c.Y + oy});
            ExpectNear(p.InnerOutline[i], {c.X - ox, c.Y - oy});
        }
    }
}

TEST(PolygonW, OutlineLeftEmptyForFewPointsOrNoWidth) {
    TPolygonW p;
    p.Points = {{0, 0}, {1, 0}};
    p.SetOuterWidth(1);
    // A leftover point shows that BuildOutline clears the old outline even when it cannot build a
    // new one.
    p.OuterOutline = {{5, 5}};
    p.BuildOutline(+1);
    EXPECT_TRUE(p.OuterOutline.empty());
    p.Points = kSquare;
    p.SetOuterWidth(0);
    p.BuildOutline(+1);
    EXPECT_TRUE(p.OuterOutline.empty());
}

TEST(PolygonW, CollinearFirstVertexStillGivesTheOuterSide) {
    // A vertex between collinear edges stays on the polygon; with P1 such a vertex the side is
    // decided at the next vertex, so the outer outline still lies outside.
    TPolygonW p;
    p.Points = {{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}};
    p.SetOuterWidth(0.5);
    p.BuildOutline(+1);
    // The outline keeps one point for each vertex, the collinear one included, so the indices of
    // both lists match.
    ASSERT_EQ(p.OuterOutline.size(), 5u);
    ExpectNear(p.OuterOutline[1], {1, 0});
    ExpectNear(p.OuterOutline[3], {2.5, 2.5});
}

TEST(PolygonW, DrawsShapeUnfilledThenShownOutlines) {
    TPolygonW p;
    p.Points = kSquare;
    p.SetOuterWidth(0.1);
    p.SetInnerWidth(0.1);
    p.BuildOutline(+1);
    p.BuildOutline(-1);
    p.OuterPenStyle = PenStyle::Dash;
    // One unit becomes 100 pixels, so an offset of 0.1 appears as 10 in the points below.
    const TDrawTransform t = MakeDrawTransform(0, 0, 100, 100);

    RecordingCanvas plain;
    p.Draw(plain, t);
    ASSERT_EQ(plain.OpsOf(Kind::Polygon).size(), 1u);  // tolerance not shown
    EXPECT_EQ(plain.Ops()[0].brush.style, BrushStyle::Clear);

    RecordingCanvas shown;
    p.SetShowTolerance(true);
    p.Draw(shown, t);
    const auto polys = shown.OpsOf(Kind::Polygon);
    // The shape comes first, then the outer outline, then the inner one.
    ASSERT_EQ(polys.size(), 3u);
    EXPECT_EQ(polys[1].points[0], (TPoint{-10, -10}));
    EXPECT_EQ(polys[1].pen.style, PenStyle::Dash);
    EXPECT_EQ(polys[2].points[0], (TPoint{10, 10}));
    EXPECT_EQ(polys[2].pen.style, PenStyle::Dot);

    TDrawBounds b;
    p.GetBounds(b);
    // With the tolerance shown, the bounds include the outer outline: -0.1 to 1.1.
    EXPECT_NEAR(b.MinX, -0.1, 1e-12);
    EXPECT_NEAR(b.MaxY, 1.1, 1e-12);
    // BareShape overrides the shown tolerance, both in the bounds and in what is drawn.
    p.BareShape = true;
    p.GetBounds(b);
    EXPECT_EQ(b, (TDrawBounds{0, 0, 1, 1}));
    RecordingCanvas bare;
    p.Draw(bare, t);
    EXPECT_EQ(bare.OpsOf(Kind::Polygon).size(), 1u);
}

TEST(PolygonW, VertexWidthsGiveEachEdgeItsPen) {
    TPolygonW p;
    p.Points = kSquare;
    p.Pen.Width = 1;
    // An entry belongs to the edge that ends at its point.
    p.VertexWidths = {9, 3};  // the edge to point 1 is 3 wide; later ones take the pen's width
    RecordingCanvas c;
    p.Draw(c, MakeDrawTransform(0, 0, 10, 10));
    const auto lines = c.OpsOf(Kind::Line);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].pen.width, 3);
    EXPECT_EQ(lines[1].pen.width, 1);
    EXPECT_EQ(lines[3].points, (std::vector<TPoint>{{0, 10}, {0, 0}}));
    // The closing edge ends at point 0, yet it takes the pen's width and not the 9 stored there.
    EXPECT_EQ(lines[3].pen.width, 1);
}

TEST(CalcPolygonReach, FarthestCrossingOnEitherSide) {
    double reach = -1;
    EXPECT_FALSE(CalcPolygonReach({}, 45, reach));
    // A failed call leaves the result untouched.
    EXPECT_EQ(reach, -1);
    const TDrawPoints box = {{-1, -3}, {2, -3}, {2, 1}, {-1, 1}};
    ASSERT_TRUE(CalcPolygonReach(box, 0, reach));
    // The line runs through the origin at the given angle in degrees. At 0 it leaves the box at x
    // = -1 and x = 2, and the larger distance counts; at 90 the crossings are y = -3 and y = 1,
    // giving 3.
    EXPECT_NEAR(reach, 2, 1e-12);
    ASSERT_TRUE(CalcPolygonReach(box, 90, reach));
    EXPECT_NEAR(reach, 3, 1e-9);
    ASSERT_TRUE(CalcPolygonReach(kSquare, 45, reach));  // through the corner (1, 1)
    EXPECT_NEAR(reach, std::sqrt(2.0), 1e-12);
    // A polygon the line misses.
    EXPECT_FALSE(CalcPolygonReach({{5, 1}, {6, 1}, {6, 2}, {5, 2}}, -45, reach));
}

TEST(CalcArcThroughPoints, HalfCircleAndCollinearPoints) {
    double cx, cy, r, a0, a1, turn;
    int segments = 0;
    // The points are start, middle and end; the middle one decides which way round the arc goes.
    ASSERT_TRUE(CalcArcThroughPoints(1, 0, 0, 1, -1, 0, cx, cy, r, a0, a1, turn, segments));
    EXPECT_NEAR(cx, 0, 1e-12);
    EXPECT_NEAR(cy, 0, 1e-12);
    EXPECT_NEAR(r, 1, 1e-12);
    EXPECT_NEAR(a0, 0, 1e-12);
    EXPECT_NEAR(a1, M_PI, 1e-12);
    EXPECT_GT(turn, 0);
    EXPECT_EQ(segments, 80);
    // Points on one straight line have no circle through them.
    EXPECT_FALSE(CalcArcThroughPoints(0, 0, 1, 1, 2, 2, cx, cy, r, a0, a1, turn, segments));
}

TEST(MakeArcPoints, RunFromTheFirstPointToTheThirdInBothTurns) {
    double cx, cy, r, a0, a1, turn;
    int segments;
    TDrawPoints pts;
    // Clockwise: (-1, 0) over (0, 1) to (1, 0).
    ASSERT_TRUE(CalcArcThroughPoints(-1, 0, 0, 1, 1, 0, cx, cy, r, a0, a1, turn, segments));
    EXPECT_LT(turn, 0);
    MakeArcPoints(segments, cx, cy, a0, a1, r, turn, pts);
    // 80 segments need 81 points because both ends are included, which puts the middle of the arc
    // at index 40.
    ASSERT_EQ(pts.size(), 81u);
    ExpectNear(pts.front(), {-1, 0});
    ExpectNear(pts[40], {0, 1});
    ExpectNear(pts.back(), {1, 0});
    // Counter-clockwise with an end angle below the start angle.
    MakeArcPoints(4, 0, 0, 3 * M_PI / 2, 0, 2, 1, pts);
    ASSERT_EQ(pts.size(), 5u);
    ExpectNear(pts[0], {0, -2});
    // The end angle 0 is taken as a full turn, so the arc covers 270 to 360 degrees in steps of
    // 22.5. Index 2 is at 315 degrees on radius 2.
    ExpectNear(pts[2], {std::sqrt(2.0), -std::sqrt(2.0)});
    ExpectNear(pts[4], {2, 0});
}

TEST(CalcBSpline, PointCountsAndShape) {
    // The old contents show that the outputs are emptied even when three points are too few for a
    // curve.
    MasReal xs{7}, ys{7};
    CalcBSpline(10, {0, 1, 2}, {0, 1, 2}, xs, ys);
    EXPECT_TRUE(xs.empty());
    EXPECT_TRUE(ys.empty());
    CalcBSpline(10, {0, 1, 2, 3}, {5, 5, 5, 5}, xs, ys);
    ASSERT_EQ(xs.size(), 10u);
    ASSERT_EQ(ys.size(), 10u);
    // Equally spaced points on a line: the spline runs from the 2nd point to just before the 3rd.
    for (size_t k = 0; k < 10; ++k) {
        EXPECT_NEAR(xs[k], 1 + k / 10.0, 1e-12);
        EXPECT_NEAR(ys[k], 5, 1e-12);
    }
    CalcBSpline(3, {0, 1, 0, 1, 0}, {0, 0, 0, 0, 0}, xs, ys);
    // Four neighbouring points make one piece, so five points give two pieces of 3 samples each.
    ASSERT_EQ(xs.size(), 6u);
    // At the start of a piece the neighbours weigh 1, 4 and 1 sixths, so the curve reaches 0.667
    // where the point is at 1.
    EXPECT_NEAR(xs[0], (0 + 4 * 1 + 0) / 6.0, 1e-12);  // not through the points
}
