// Picking segments of a locus with the mouse (tool 0), the double click that resets it, the
// hit test behind it, and the pan of the plane.

#include <gtest/gtest.h>

#include "HodographFixtures.h"

namespace {

/// Eleven points 0.1 s apart along a zig-zag, laid out in an 800 x 600 display.
std::unique_ptr<HodographPole> Arranged(int subKind, FakeHost& host) {
    MasReal t(11), x(11), y(11);
    for (int i = 0; i < 11; ++i) {
        t[i] = 0.1 * i;
        x[i] = i;
        y[i] = (i % 2) * 5;
    }
    auto p = MakeHodograph(subKind, t, x, y, &host);
    if (subKind == 102) p->WindowZ().ValidFlags.assign(11, 1);
    p->SetFullXRange();
    p->Arrange();
    return p;
}

/// The middle of segment j in the pixels of the window's box.
TPoint Middle(const HodographPole& p, int j) {
    const TGodograph& c = p.Curve();
    const int f = c.FirstVisible;
    const TDrawPoint& a = c.Points[j - f];
    const TDrawPoint& b = c.Points[j - f + 1];
    return {RoundToPixel((a.X + b.X) / 2), RoundToPixel((a.Y + b.Y) / 2)};
}

void Click(HodographPole& p, TPoint at, TMouseButton button = TMouseButton::Left) {
    p.Window().MouseDown(button, 0, at.x, at.y);
    p.Window().MouseUp(button, 0, at.x, at.y);
}

}  // namespace

TEST(SegmentCoversPixel, PixelsOfThinAndWidePens) {
    struct Case {
        TPoint a, b;
        int width;
        TPoint p;
        bool covered;
    };
    const Case cases[] = {
        {{0, 0}, {10, 0}, 1, {0, 0}, true},
        {{0, 0}, {10, 0}, 1, {9, 0}, true},
        {{0, 0}, {10, 0}, 1, {10, 0}, false},  // the far end is not drawn
        {{10, 0}, {0, 0}, 1, {0, 0}, true},    // whichever way the segment runs
        {{10, 0}, {0, 0}, 1, {10, 0}, false},
        {{0, 0}, {10, 0}, 1, {5, 1}, false},
        {{0, 0}, {0, -10}, 1, {0, -10}, true},
        {{0, 0}, {0, -10}, 1, {0, 0}, false},
        {{0, 0}, {10, 5}, 1, {1, 0}, true},  // a tie on a rising line goes below
        {{0, 0}, {10, 5}, 1, {4, 2}, true},
        {{0, 0}, {10, 5}, 1, {4, 3}, false},
        {{0, 5}, {10, 0}, 1, {1, 4}, true},  // on a falling line the position rounds down
        {{0, 5}, {10, 0}, 1, {2, 4}, true},
        {{0, 0}, {2, 10}, 1, {1, 5}, true},
        {{2, 0}, {0, 10}, 1, {1, 1}, true},
        {{3, 3}, {3, 3}, 1, {3, 3}, false},  // a line of no length draws nothing
        {{0, 0}, {10, 0}, 3, {5, 1}, true},
        {{0, 0}, {10, 0}, 3, {5, 2}, false},
        {{0, 0}, {10, 0}, 3, {10, 0}, false},  // flat ends
        {{-1000000000, 0}, {1000000000, 1}, 1, {-500000000, 0}, true},
    };
    for (const Case& k : cases)
        EXPECT_EQ(SegmentCoversPixel(k.a, k.b, k.width, k.p), k.covered)
            << k.a.x << "," << k.a.y << "-" << k.b.x << "," << k.b.y << " w" << k.width << " at "
            << k.p.x << "," << k.p.y;
}

TEST(HodographPick, TwoPicksShowTheLocusBetweenThem) {
    DefaultConfig cfg;
    ToolScope tool(GraphTool::RangeHorizontal);
    struct Case {
        int first, second;
        int from, to;  // visible points afterwards
    };
    const Case cases[] = {
        {2, 6, 2, 7},
        {6, 2, 2, 7},  // the second pick earlier on the locus
        {4, 4, 4, 5},  // the same segment twice: its two points
    };
    for (const Case& k : cases) {
        FakeHost host;
        auto p = Arranged(101, host);
        TWindowGodograph& w = p->Window();
        Click(*p, Middle(*p, k.first));
        EXPECT_EQ(w.PickState, 1);
        EXPECT_TRUE(w.PickMarkShown());
        EXPECT_DOUBLE_EQ(p->XStart, 0.1 * k.first);
        EXPECT_DOUBLE_EQ(w.FirstPickNext, 0.1 * (k.first + 1));
        Click(*p, Middle(*p, k.second));
        EXPECT_EQ(w.PickState, 0);
        EXPECT_FALSE(w.PickMarkShown());
        EXPECT_EQ(p->Curve().FirstVisible, k.from) << k.first << " " << k.second;
        EXPECT_EQ(p->Curve().LastVisible, k.to) << k.first << " " << k.second;
        EXPECT_LT(p->XStart, p->XEnd);
    }
}

TEST(HodographPick, DoubleClickAbandonsThePick) {
    DefaultConfig cfg;
    ToolScope tool(GraphTool::RangeHorizontal);
    FakeHost host;
    auto p = Arranged(101, host);
    TWindowGodograph& w = p->Window();
    Click(*p, Middle(*p, 2));
    ASSERT_EQ(w.PickState, 1);
    w.DblClick();
    EXPECT_EQ(w.PickState, -1);
    EXPECT_FALSE(w.PickMarkShown());
    EXPECT_EQ(p->Curve().FirstVisible, 0);
    EXPECT_EQ(p->Curve().LastVisible, 10);
    // The release that follows only clears the reset.
    const double start = p->XStart;
    Click(*p, Middle(*p, 6));
    EXPECT_EQ(w.PickState, 0);
    EXPECT_DOUBLE_EQ(p->XStart, start);
    // The next click picks again.
    Click(*p, Middle(*p, 6));
    EXPECT_EQ(w.PickState, 1);
}

TEST(HodographPick, OnlyTheLocusAndOnlyArmedToolZeroReleasesPick) {
    DefaultConfig cfg;
    FakeHost host;
    auto p = Arranged(101, host);
    TWindowGodograph& w = p->Window();
    {
        ToolScope tool(GraphTool::RangeHorizontal);
        EXPECT_FALSE(w.HitTest(w.BoxWidth / 2, 2));  // far from every segment
        Click(*p, Middle(*p, 3), TMouseButton::Right);
        EXPECT_EQ(w.PickState, 0);
        // The release that activates the window only arms the display.
        p->Disarm();
        Click(*p, Middle(*p, 3));
        EXPECT_EQ(w.PickState, 0);
        EXPECT_EQ(p->MouseArmed, 1);
    }
    {
        ToolScope tool(GraphTool::RealValue);
        Click(*p, Middle(*p, 3));
        EXPECT_EQ(w.PickState, 0);
        EXPECT_EQ(w.Cursor, 11);
    }
}

TEST(HodographPick, ImpedanceLocusPicksValidSegmentsOnly) {
    DefaultConfig cfg;
    ToolScope tool(GraphTool::RangeHorizontal);
    FakeHost host;
    auto p = Arranged(102, host);
    TWindowGodographZ& w = p->WindowZ();
    w.ValidFlags[3] = 0;
    EXPECT_FALSE(w.HitTest(Middle(*p, 2).x, Middle(*p, 2).y));
    EXPECT_FALSE(w.HitTest(Middle(*p, 3).x, Middle(*p, 3).y));
    EXPECT_TRUE(w.HitTest(Middle(*p, 4).x, Middle(*p, 4).y));
    EXPECT_DOUBLE_EQ(p->XStart, 0.4);
}

TEST(HodographPan, DragMovesThePlaneUntilTheRangeChanges) {
    DefaultConfig cfg;
    FakeHost host;
    auto p = Arranged(101, host);
    TWindowGodograph& w = p->Window();
    struct Case {
        int32_t tool;
        bool x, y;
    };
    for (const Case& k :
         {Case{GraphTool::MoveHorizontal, true, false}, Case{GraphTool::MoveVertical, false, true},
          Case{GraphTool::Move, true, true}}) {
        ToolScope tool(k.tool);
        p->SetFullXRange();
        p->ApplyXRange();
        p->Rescale();
        const double xmin = w.XMin, ymin = w.YMin, xpp = w.XPerPixel, ypp = w.YPerPixel;
        w.MouseDown(TMouseButton::Left, 0, 100, 100);
        w.MouseMove(0, 150, 80);
        w.MouseUp(TMouseButton::Left, 0, 150, 80);
        EXPECT_FALSE(w.Dragging);
        p->Rescale();  // the pan survives a new scale
        EXPECT_NEAR(w.XMin, k.x ? xmin - 50 * xpp : xmin, 1e-9) << k.tool;
        EXPECT_NEAR(w.YMin, k.y ? ymin - 20 * ypp : ymin, 1e-9) << k.tool;
        EXPECT_EQ(w.PickState, 0);
    }
    w.DblClick();
    EXPECT_EQ(w.PanX, 0);
    EXPECT_EQ(w.PanY, 0);
}

TEST(HodographCursor, ToolCursorsOfTheHodographWindow) {
    const std::pair<int, int> table[] = {{0, -3}, {1, 8},  {2, 11}, {3, 0},  {4, 0},
                                         {5, 0},  {8, 0},  {11, 0}, {12, 7}, {13, 4},
                                         {14, 1}, {15, 0}, {16, 0}, {17, 0}, {-1, 0}};
    for (auto [mode, cursor] : table) EXPECT_EQ(HodographToolCursor(mode), cursor) << mode;
}
