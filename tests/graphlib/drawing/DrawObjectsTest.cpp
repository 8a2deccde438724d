/*
 * Checks how world coordinates become pixels and what lines, polygons, texts and legends put on a
 * canvas. The drawing tests set up an object, draw it with a chosen transform into a
 * RecordingCanvas, then pick the recorded operations of one kind and compare them with pixels
 * worked out by hand. Operations pile up in a canvas in the order of the Draw calls, so the
 * indices used in the checks depend on that order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "graphlib/drawing/DrawTransform.h"
#include "graphlib/drawing/GraphObject.h"
#include "graphlib/drawing/Line.h"
#include "graphlib/drawing/Polygon.h"
#include "graphlib/drawing/RectText.h"
#include "graphlib/drawing/RectTexts.h"
#include "graphlib/drawing/Text.h"
#include "platform/RecordingCanvas.h"

using Kind = RecordingCanvas::OpKind;

// The rows hold the cases where rounding methods part: 2.5 goes to the even 2, not to 3. The value
// just below 0.5 must give 0, though adding 0.5 to it in double arithmetic already yields 1, so a
// floor of value plus one half would fail here.
TEST(DrawTransform, RoundsToNearestWithTiesToEven) {
    struct Row {
        double world;
        int pixel;
    } rows[] = {{0.5, 0},
                {1.5, 2},
                {2.5, 2},
                {-0.5, 0},
                {-1.5, -2},
                {2.4999, 2},
                {2.5001, 3},
                {-2.6, -3},
                {0.49999999999999994, 0},
                {999999998.5, 999999998},
                {-999999999.5, -1000000000},
                {-0.49999999999999994, 0}};
    const TDrawTransform id = IdentityTransform();
    for (const auto& r : rows) {
        EXPECT_EQ(WorldToScreenX(id, r.world), r.pixel) << r.world;
        EXPECT_EQ(WorldToScreenY(id, r.world), r.pixel) << r.world;
    }
}

TEST(DrawTransform, ScaleThenOffsetPerAxis) {
    // The arguments are X offset, Y offset, X scale, Y scale: 1.1 * 50 + 10 = 65 and 2.5 * -40 +
    // 200 = 100.
    const TDrawTransform t = MakeDrawTransform(10, 200, 50, -40);
    EXPECT_EQ(WorldToScreen({1.1, 2.5}, t), (TPoint{65, 100}));
    EXPECT_EQ(WorldToScreen({1.01, 2.5}, t), (TPoint{60, 100}));  // 60.5 rounds to even
    // Offsets of 0.5 land exactly between pixels: X 0.5 -> 0, Y 1.5 -> 2.
    EXPECT_EQ(WorldToScreen({0.25, 0.75}, MakeDrawTransform(0, 0, 2, 2)), (TPoint{0, 2}));
    EXPECT_EQ(MakeDrawTransformByAxis(1, 2, 3, 4), MakeDrawTransform(1, 3, 2, 4));
}

TEST(DrawTransform, OutOfRangeValuesStayInsideTheIntegerRange) {
    const TDrawTransform id = IdentityTransform();
    // Results are held within plus and minus 1000000000, since converting a double beyond the
    // range of int is undefined in C++. NaN has no nearest limit and gives 0.
    EXPECT_EQ(WorldToScreenX(id, 1e300), 1000000000);
    EXPECT_EQ(WorldToScreenX(id, -std::numeric_limits<double>::infinity()), -1000000000);
    EXPECT_EQ(WorldToScreenY(id, std::nan("")), 0);
}

TEST(DrawTransform, Rotations) {
    double x = 3, y = 2;
    RotatePoint(x, y, 2, 2, 90);  // minus 90 degrees: (1, 0) about the centre becomes (0, -1)
    EXPECT_NEAR(x, 2, 1e-12);
    EXPECT_NEAR(y, 1, 1e-12);
    // Unlike RotatePoint, which changes its arguments in place and takes degrees, this one returns
    // the point, takes radians and keeps the sign: (1, 0) about the centre becomes (0, 1).
    const TDrawPoint q = RotatePointAbout({3, 2}, {2, 2}, M_PI / 2);
    EXPECT_NEAR(q.X, 2, 1e-12);
    EXPECT_NEAR(q.Y, 3, 1e-12);
}

TEST(GraphObject, DefaultsAndPenStyleIndices) {
    TGraphObject o;
    EXPECT_EQ(o.Pen, MakeDrawPen(clBlack, 1, PenStyle::Solid));
    EXPECT_EQ(o.Brush, MakeDrawBrush(clWhite, BrushStyle::Solid));
    EXPECT_EQ(o.Font, MakeDrawFont(clBlack, "MS Sans Serif", 0, 8));
    EXPECT_TRUE(o.Visible);
    const PenStyle styles[] = {PenStyle::Solid, PenStyle::Dash, PenStyle::Dot, PenStyle::DashDot,
                               PenStyle::DashDotDot};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(PenStyleToIndex(styles[i]), i);
        EXPECT_EQ(IndexToPenStyle(i), styles[i]);
    }
    // Styles without an index of their own, and indices outside 0 to 4, fall back to solid.
    EXPECT_EQ(PenStyleToIndex(PenStyle::Clear), 0);
    EXPECT_EQ(PenStyleToIndex(PenStyle::InsideFrame), 0);
    EXPECT_EQ(IndexToPenStyle(5), PenStyle::Solid);
    EXPECT_EQ(IndexToPenStyle(-1), PenStyle::Solid);
}

TEST(Line, DrawsThroughConvertedPointsWithItsPen) {
    RecordingCanvas c;
    TLine line;
    line.Draw(c, IdentityTransform());
    EXPECT_TRUE(c.Ops().empty());
    line.SetPoints({{0, 0}, {1, 1}, {2, 0.5}});
    line.SetPen(MakeDrawPen(clRed, 2, PenStyle::Dash));
    line.Draw(c, MakeDrawTransform(10, 20, 10, -10));
    const auto lines = c.OpsOf(Kind::Line);
    // Three points make two segments, each recorded with its own two ends. The shared point (1, 1)
    // becomes (10 + 10, 20 - 10) = (20, 10).
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].points, (std::vector<TPoint>{{10, 20}, {20, 10}}));
    EXPECT_EQ(lines[1].points, (std::vector<TPoint>{{20, 10}, {30, 15}}));
    EXPECT_EQ(lines[1].pen.color, clRed);
    EXPECT_EQ(lines[1].pen.width, 2);
    EXPECT_EQ(lines[1].pen.style, PenStyle::Dash);
}

TEST(Polygon, FilledWithBrushAndBoundsAreSetNotWidened) {
    RecordingCanvas c;
    TPolygon poly;
    TDrawBounds b{-100, -100, 100, 100};
    poly.GetBounds(b);
    EXPECT_EQ(b, (TDrawBounds{-100, -100, 100, 100}));  // no points: unchanged
    poly.SetPoints({{1, 5}, {3, -2}, {-4, 0}});
    // The old limits enclose all three points, so a method that merely widened the bounds would
    // leave them as they were.
    poly.GetBounds(b);
    EXPECT_EQ(b, (TDrawBounds{-4, -2, 3, 5}));
    poly.SetBrush(MakeDrawBrush(clYellow, BrushStyle::Solid));
    poly.Draw(c, IdentityTransform());
    const auto polys = c.OpsOf(Kind::Polygon);
    ASSERT_EQ(polys.size(), 1u);
    EXPECT_EQ(polys[0].points, (std::vector<TPoint>{{1, 5}, {3, -2}, {-4, 0}}));
    EXPECT_EQ(polys[0].brush.color, clYellow);
}

TEST(Text, PlacementsAndNothingForUnknownPlacement) {
    RecordingCanvas c(300, 200);  // text of n characters: 7n x 11 pixels at size 8
    TText t;
    t.SetText("abc");
    t.SetPosition({10, 20});
    t.Draw(c, MakeDrawTransform(5, 5, 1, 1));
    // Placement 1 ignores the position, which would have come out at (25, 45); the text lands two
    // pixels from the transform's offset on both axes.
    t.Placement = 1;
    t.Draw(c, MakeDrawTransform(5, 5, 2, 2));
    t.Placement = 2;
    // The clip is smaller than the canvas, which shows that placement 2 measures from the clip's
    // lower right corner: x is 100 - 21 - 2 = 77, y is 50 - 11 - 1 = 38.
    c.SetClip(TRect{0, 0, 100, 50});
    t.Draw(c, IdentityTransform());
    t.Placement = 3;
    t.Draw(c, IdentityTransform());
    const auto texts = c.OpsOf(Kind::Text);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].points[0], (TPoint{15, 25}));
    EXPECT_EQ(texts[1].points[0], (TPoint{7, 7}));
    EXPECT_EQ(texts[2].points[0], (TPoint{100 - 21 - 2, 50 - 11 - 1}));
    EXPECT_EQ(texts[0].font.name, "MS Sans Serif");
}

TEST(Text, NothingWithoutTextOrPoint) {
    RecordingCanvas c;
    TText t;
    t.SetPosition({1, 1});
    t.Draw(c, IdentityTransform());
    TText u;
    u.SetText("x");
    u.Draw(c, IdentityTransform());
    EXPECT_TRUE(c.Ops().empty());
}

TEST(RectText, FrameAroundTheText) {
    RecordingCanvas c;
    TRectText t;
    t.SetText("ab");  // 14 x 11
    t.SetPosition({10, 20});
    t.Draw(c, IdentityTransform());
    const auto rects = c.OpsOf(Kind::Rectangle);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].rect, (TRect{8, 18, 10 + 14 + 3, 20 + 11 + 2}));
    ASSERT_EQ(c.Texts(), (std::vector<std::string>{"ab"}));
    EXPECT_EQ(c.OpsOf(Kind::Text)[0].points[0], (TPoint{10, 20}));
}

TEST(RectTexts, FiveLinesOverAHeightLimitShowTwoAndTheCutMark) {
    RecordingCanvas c;
    TRectTexts legend;
    legend.Font.Size = 10;  // 13 pixels a line on the recording canvas
    for (int i = 0; i < 5; ++i) legend.Lines.push_back({"line" + std::to_string(i), RGB(i, 0, 0)});
    // The second line starts at 35 and ends at 48. Another 13 pixels would pass 20 + 40 = 60, so
    // the third line is left out.
    legend.HeightLimit = 40;
    legend.SetPosition({10, 20});
    legend.Draw(c, IdentityTransform());
    EXPECT_EQ(c.Texts(), (std::vector<std::string>{"line0", "line1"}));
    const auto texts = c.OpsOf(Kind::Text);
    EXPECT_EQ(texts[1].points[0], (TPoint{10, 20 + 13 + 2}));
    EXPECT_EQ(texts[1].font.color, RGB(1, 0, 0));
    const int W = 5 * 8;  // 5 characters of 8 pixels
    EXPECT_EQ(c.OpsOf(Kind::Rectangle)[0].rect, (TRect{8, 20, 10 + W + 2, 20 + 40 + 3}));
    const auto tri = c.OpsOf(Kind::Polygon);
    ASSERT_EQ(tri.size(), 1u);
    // cx is the middle of the text, 30, and ey the frame's bottom, 63. The mark is a triangle
    // pointing down inside the frame: (27, 56), (33, 56), (30, 59).
    const int cx = 10 + W / 2, ey = 20 + 40 + 3;
    EXPECT_EQ(tri[0].points,
              (std::vector<TPoint>{{cx - 3, ey - 7}, {cx + 3, ey - 7}, {cx, ey - 4}}));
    EXPECT_EQ(tri[0].brush.color, clBlack);  // on the white brush
}

TEST(RectTexts, UncutLegendWithSunkenFrameAndGetWidth) {
    RecordingCanvas c;
    TRectTexts legend;
    legend.Lines = {{"ab", clRed}, {"", clBlue}, {"abcd", clGreen}};
    legend.FrameStyle = 1;
    legend.SetPosition({0, 0});
    legend.Draw(c, IdentityTransform());
    EXPECT_EQ(c.Texts(), (std::vector<std::string>{"ab", "abcd"}));  // the empty line is skipped
    // The empty line draws nothing but still takes up its height, so the third line starts at 24.
    EXPECT_EQ(c.OpsOf(Kind::Text)[1].points[0], (TPoint{0, 2 * 11 + 2}));
    EXPECT_TRUE(c.OpsOf(Kind::Polygon).empty());
    const auto lines = c.OpsOf(Kind::Line);
    ASSERT_EQ(lines.size(), 6u);  // white, silver and grey edges, two lines each
    EXPECT_EQ(lines[0].pen.color, clWhite);
    EXPECT_EQ(lines[2].pen.color, RGB(192, 192, 192));
    EXPECT_EQ(lines[4].pen.color, RGB(128, 128, 128));
    EXPECT_EQ(lines[4].points, (std::vector<TPoint>{{-2, 36}, {-2, 0}}));
    EXPECT_EQ(legend.GetWidth(c, MakeDrawTransform(3, 0, 1, 1)), 28 + 3);

    RecordingCanvas hidden;
    legend.Visible = false;
    legend.Draw(hidden, IdentityTransform());
    EXPECT_TRUE(hidden.Ops().empty());
}
