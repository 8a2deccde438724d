// The R-X diagram: ohms to pixels, the window and scale, and what Paint and PaintPreview draw.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "graphlib/zones/ZonaData.h"
#include "platform/RecordingCanvas.h"

namespace {

using Op = RecordingCanvas::Op;
using OpKind = RecordingCanvas::OpKind;

// Picks lines by pen colour alone, so a test can tell axes, grid, ray and trajectory apart only
// while each is drawn in a colour of its own.
std::vector<Op> LinesIn(const RecordingCanvas& c, TColor colour) {
    std::vector<Op> out;
    for (const Op& op : c.OpsOf(OpKind::Line))
        if (op.pen.color == colour) out.push_back(op);
    return out;
}

// Compares whole strings, not parts of them: looking for "1" does not match a scale mark such as
// "-1.0".
bool HasText(const RecordingCanvas& c, const std::string& text) {
    const auto texts = c.Texts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Every colour here is different, and none is clRed, which the tests look for to find the
// line-angle ray. ShowGrid is left at its default; tests that want a grid set it themselves.
TZonaPaintStyle Style() {
    TZonaPaintStyle s;
    s.BackgroundColour = clWhite;
    s.AxisColour = clBlack;
    s.TextColour = clNavy;
    s.GridColour = clSilver;
    s.TrajectoryColour = clBlue;
    s.PointColour = clFuchsia;
    s.SelectedColour = clMaroon;
    return s;
}

// The corners run from the lowest R and X, first along R, then up X. Tests that compare outline
// points or the place of a zone's name depend on this order.
std::unique_ptr<TZonaPolyLine> Square(double lo, double hi, TColor colour) {
    auto z = std::make_unique<TZonaPolyLine>();
    z->Colour = colour;
    z->Elements = {TLinePoint{lo, lo}, TLinePoint{hi, lo}, TLinePoint{hi, hi}, TLinePoint{lo, hi}};
    return z;
}

}  // namespace

// The power of ten has its exponent cut towards zero. For 37 it is 10, so the step starts at 1 and
// doubles through 2 and 4 to 8, where 37 / 8 is at last no more than 5. For 0.5 it is 1, and the
// starting step of 0.1 already gives exactly five marks. Spans that are zero, negative or not
// finite give 0, meaning no marks.
TEST(ZoneScaleStep, TenthOfThePowerOfTenDoubledToAtMostFiveMarks) {
    const struct {
        double span, step;
    } rows[] = {
        {37, 8},
        {0.5, 0.1},
        {0.06, 0.02},
        {200, 40},
        {10, 2},
        {1, 0.2},
        {0, 0},
        {-5, 0},
        {std::numeric_limits<double>::infinity(), 0},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {std::numeric_limits<double>::denorm_min(), 0},  // a tenth of it underflows to 0
    };
    for (const auto& row : rows) EXPECT_DOUBLE_EQ(ZoneScaleStep(row.span), row.step) << row.span;
    // Numbers this small have too few digits left for an exact comparison, so only the rules are
    // checked: the step is positive and gives at most five marks.
    const double tiny = ZoneScaleStep(1e-320);
    EXPECT_GT(tiny, 0);
    EXPECT_LE(1e-320 / tiny, 5);
}

TEST(ZonaDataMapping, ScaleIsEqualOnBothAxesAndNeverNegative) {
    TZonaData z;
    // Bounds are listed as lowest R, lowest X, highest R, highest X. A margin of 20 pixels stays
    // free on each side, so the height allows (200 - 40) / 20 = 8 pixels per ohm and the width 13;
    // the smaller one serves both axes.
    z.Bounds = {-10, -10, 10, 10};
    z.CalcScale(300, 200);
    EXPECT_EQ(z.ScaleR, 8);
    EXPECT_EQ(z.ScaleX, 8);
    EXPECT_EQ(z.RToScreen(0), 100);
    EXPECT_EQ(z.XToScreen(200, 0), 100);
    // Screen y grows downwards while X grows upwards, so the highest X lands on the top margin:
    // 200 - 20 - 20 * 8 = 20.
    EXPECT_EQ(z.XToScreen(200, 10), 20);
    double r, x;
    // The way back from pixels: (108 - 100) / 8 = 1 ohm of R, and (100 - 84) / 8 = 2 ohm of X,
    // with the sign of y turned round.
    z.ScreenToRX(108, 84, 200, r, x);
    EXPECT_DOUBLE_EQ(r, 1);
    EXPECT_DOUBLE_EQ(x, 2);
    EXPECT_DOUBLE_EQ(z.PixelsToR(16), 2);
    EXPECT_DOUBLE_EQ(z.PixelsToX(-4), -0.5);

    // An all-zero window shows -100..100 ohm.
    TZonaData empty;
    empty.CalcScale(300, 200);
    EXPECT_EQ(empty.Bounds, (TDrawBounds{-100, -100, 100, 100}));
    EXPECT_DOUBLE_EQ(empty.ScaleR, 0.8);

    // Drawings too small for the margins: scale 0, never negative; conversions give 0.
    for (int w : {0, 10, 39, 40}) {
        z.Bounds = {-10, -10, 10, 10};
        z.CalcScale(w, 200);
        EXPECT_EQ(z.ScaleR, 0) << w;
        EXPECT_GE(z.ScaleX, 0) << w;
        // With a scale of 0 the conversion cannot divide by it, so it has to answer 0 instead of
        // infinity or NaN.
        z.ScreenToRX(50, 50, 200, r, x);
        EXPECT_EQ(r, 0);
        EXPECT_EQ(z.PixelsToR(5), 0);
    }
    // Unlike the all-zero window, this one is not replaced by -100..100; its zero span gives scale
    // 0.
    z.Bounds = {5, 5, 5, 5};  // empty ranges
    z.CalcScale(300, 200);
    EXPECT_EQ(z.ScaleR, 0);
    EXPECT_EQ(z.ScaleX, 0);
}

TEST(ZonaDataMapping, SetBoundsEqualisesTheSpansAndKeepsThePrevious) {
    TZonaData z;
    z.Bounds = {1, 2, 3, 4};
    // The shorter span is widened about its own centre to match the longer one: X 0..4 has centre
    // 2 and grows to 10 ohm, giving -3..7.
    z.SetBounds({0, 0, 10, 4});
    EXPECT_EQ(z.PrevBounds, (TDrawBounds{1, 2, 3, 4}));
    EXPECT_EQ(z.Bounds, (TDrawBounds{0, -3, 10, 7}));
    z.SetBounds({-1, -6, 1, 6});
    EXPECT_EQ(z.Bounds, (TDrawBounds{-6, -6, 6, 6}));
    // Only one step back is kept, and it is the equalised window that was in force, not the one
    // passed in.
    EXPECT_EQ(z.PrevBounds, (TDrawBounds{0, -3, 10, 7}));
}

TEST(ZonaDataMapping, CalcBoundsCoversWhatIsShown) {
    TZonaData z;
    z.PolyLines.push_back(Square(2, 4, clLime));
    z.Points.push_back({-3, 1, clRed, false});
    // Only the first point can count: the second lies after TimeTo and the third is not valid.
    // Their 50 and -50 would show up in the bounds at once.
    z.Trajectory = {{7, -2, 1, true}, {50, 50, 9, true}, {-50, 0, 2, false}};
    z.TimeTo = 5;
    // The origin is always included, so the square from 2 to 4 gives 0..4. With ShowPoints off,
    // the current point at X = 9 does not count either.
    EXPECT_EQ(z.CalcBounds(1, {0, 9}, 1, 0), (TDrawBounds{0, 0, 4, 4}));
    z.ShowPoints = true;
    z.ShowTrajectory = true;
    // Doubling the third argument stretches the zone from 4 to 8 in R, past the trajectory's 7,
    // which is not scaled. The top is now the current point's 9, the left edge the test point's
    // -3.
    EXPECT_EQ(z.CalcBounds(1, {0, 9}, 2, 0), (TDrawBounds{-3, -2, 8, 9}));
    EXPECT_EQ(z.CalcBounds(-1, {0, 9}, 1, 0), (TDrawBounds{-3, -2, 7, 4}));  // no current point
    z.PolyLines[0]->FaultLoop = 0;  // single-phase zones do not show for a three-phase fault
    z.ShowPoints = z.ShowTrajectory = false;
    EXPECT_EQ(z.CalcBounds(0, {0, 9}, 1, 0), (TDrawBounds{0, 0, 0, 0}));
}

TEST(ZonaDataPaint, AxesAndScaleMarksOfAnEmptySet) {
    TZonaData z;
    RecordingCanvas c(300, 200);
    // AutoScale is on by default, so Paint works out the window itself. An empty set gives
    // all-zero bounds, which become -100..100.
    z.Paint(c, TZonaPaintTarget::Screen, 300, 200, Style(), -1, 0, {}, 1);
    EXPECT_EQ(z.Bounds, (TDrawBounds{-100, -100, 100, 100}));
    const auto background = c.OpsOf(OpKind::Rectangle);
    ASSERT_FALSE(background.empty());
    EXPECT_EQ(background[0].rect, (TRect{0, 0, 300, 200}));
    const auto axes = LinesIn(c, clBlack);
    ASSERT_EQ(axes.size(), 2u);
    // The axes run from edge to edge, through the margins, and cross at 20 + 100 * 0.8 = 100.
    EXPECT_EQ(axes[0].points, (std::vector<TPoint>{{100, 0}, {100, 200}}));
    EXPECT_EQ(axes[1].points, (std::vector<TPoint>{{0, 100}, {300, 100}}));
    // Span 200: marks every 40 ohm = 32 pixels.
    EXPECT_TRUE(HasText(c, "40.0"));
    EXPECT_TRUE(HasText(c, "-40.0"));
    EXPECT_TRUE(HasText(c, "0"));
    EXPECT_TRUE(LinesIn(c, clSilver).empty()) << "no grid unless asked";
}

TEST(ZonaDataPaint, GridLinesCrossTheWholeDrawingInBothDirections) {
    TZonaData z;
    // Without this, Paint would replace the window set below with one computed from the contents.
    z.AutoScale = false;
    z.Bounds = {-10, -10, 10, 10};
    TZonaPaintStyle s = Style();
    s.ShowGrid = true;
    RecordingCanvas c(400, 200);
    z.Paint(c, TZonaPaintTarget::Screen, 400, 200, s, -1, 0, {}, 1);
    // 8 pixels per ohm, marks every 4 ohm = 32 pixels from the origin at (100, 100).
    int vertical = 0, horizontal = 0;
    for (const Op& op : LinesIn(c, clSilver)) {
        if (op.points[0].x == op.points[1].x) {
            EXPECT_EQ(op.points[0].y, 0);
            EXPECT_EQ(op.points[1].y, 200);
            EXPECT_EQ((op.points[0].x - 100) % 32, 0);
            ++vertical;
        } else {
            EXPECT_EQ(op.points[0].x, 0);
            EXPECT_EQ(op.points[1].x, 400);
            ++horizontal;
        }
        EXPECT_EQ(op.pen.style, PenStyle::Dot);
    }
    // The lines at the origin itself are not counted, as the axes take their place. The last one
    // on the right is at 100 + 9 * 32 = 388, the last on the left at 4.
    EXPECT_EQ(vertical, 12);   // 9 right of x = 100 up to 400, 3 left of it
    EXPECT_EQ(horizontal, 6);  // 3 above and below y = 100
    EXPECT_TRUE(HasText(c, "4.0"));
    EXPECT_TRUE(HasText(c, "-8.0"));
}

TEST(ZonaDataPaint, SmallOrFarWindowsFinishWithoutMarksOrEndlessLoops) {
    TZonaData z;
    z.PolyLines.push_back(Square(-1000, 1000, clLime));
    // At 40 and below there is no room inside the margins and the scale is 0. At 41 one pixel
    // covers 2000 ohm, so marks every 400 ohm would be 0.2 pixel apart, some 200 on each axis; the
    // limit on drawing calls catches both cases.
    for (int size : {0, 1, 20, 39, 40, 41, 45}) {
        RecordingCanvas c(size, size);
        z.Paint(c, TZonaPaintTarget::Screen, size, size, Style(), -1, 0, {}, 1);
        EXPECT_GE(z.ScaleR, 0) << size;
        EXPECT_LT(c.Ops().size(), 100u) << size;
    }
    // A zoomed window far from the origin: the marks start where the drawing starts.
    z.AutoScale = false;
    // Marks are 2 ohm apart here, so stepping out from the origin would take five million steps
    // before the first visible one.
    z.Bounds = {1e7, 1e7, 1e7 + 10, 1e7 + 10};
    TZonaPaintStyle s = Style();
    s.ShowGrid = true;
    RecordingCanvas c(300, 300);
    z.Paint(c, TZonaPaintTarget::Screen, 300, 300, s, -1, 0, {}, 1);
    EXPECT_LT(c.Ops().size(), 200u);
    EXPECT_GE(LinesIn(c, clSilver).size(), 8u);
}

TEST(ZonaDataPaint, LineAngleRayRunsToTheEdgeInItsDirection) {
    const struct {
        double angle;
        TPoint end;
    } rows[] = {
        {0, {300, 100}},   {-30, {300, 215}},  // drawn as 330: towards the right edge, downwards
        {90, {100, 0}},    {45, {200, 0}},    {180, {0, 100}},
        {270, {100, 200}}, {135, {0, 0}},     {225, {0, 200}},
    };
    // The origin is at (100, 100), and the ray is extended until it meets an edge. At -30 degrees
    // it goes 200 pixels right and 200 * tan 30 = 115 down, so its end may lie below the drawing.
    // One pixel of tolerance allows for rounding.
    for (const auto& row : rows) {
        TZonaData z;
        z.AutoScale = false;
        z.Bounds = {-10, -10, 10, 10};
        RecordingCanvas c(200, 200);
        z.Paint(c, TZonaPaintTarget::Screen, 300, 200, Style(), 0, row.angle, {}, 1);
        const auto red = LinesIn(c, clRed);
        ASSERT_EQ(red.size(), 1u) << row.angle;
        EXPECT_EQ(red[0].points[0], (TPoint{100, 100})) << row.angle;
        EXPECT_NEAR(red[0].points[1].x, row.end.x, 1) << row.angle;
        EXPECT_NEAR(red[0].points[1].y, row.end.y, 1) << row.angle;
    }
}

TEST(ZonaDataPaint, CurrentPointOnScreenAndNumbersInTheReport) {
    TZonaData z;
    z.AutoScale = false;
    z.Bounds = {-10, -10, 10, 10};
    z.ShowPoints = true;
    z.Points = {{1, 1, clGreen, false}, {2, -2, clRed, true}, {-3, 0, clGreen, false}};
    // An index from 0, so this selects the third point, at (-3, 0).
    z.SelectedPoint = 2;
    const TZonaPaintStyle s = Style();

    RecordingCanvas screen(300, 200);
    z.Paint(screen, TZonaPaintTarget::Screen, 300, 200, s, 1, 0, {5, 5}, 1);
    const auto cross = LinesIn(screen, clFuchsia);
    ASSERT_EQ(cross.size(), 2u);
    // The point (5, 5) falls on pixel (140, 60); each stroke starts 5 pixels before it and ends 6
    // past it.
    EXPECT_EQ(cross[0].points, (std::vector<TPoint>{{135, 60}, {146, 60}}));
    EXPECT_EQ(cross[1].points, (std::vector<TPoint>{{140, 55}, {140, 66}}));
    EXPECT_EQ(LinesIn(screen, clRed).size(), 1u + 6u);  // the ray and the six strokes of the X
    EXPECT_FALSE(HasText(screen, "1"));
    // Squares for the plain points, the selected one in the selected colour, ringed.
    const auto squares = screen.OpsOf(OpKind::Rectangle);
    ASSERT_EQ(squares.size(), 3u);  // background + two squares
    EXPECT_EQ(squares[1].rect, (TRect{107, 91, 110, 94}));
    EXPECT_EQ(squares[1].brush.color, clGreen);
    EXPECT_EQ(squares[2].brush.color, clMaroon);
    const auto rings = screen.OpsOf(OpKind::Ellipse);
    ASSERT_EQ(rings.size(), 1u);
    // The ring is centred on the selected point, at pixel 100 - 3 * 8 = 76, and reaches from 5
    // before to 6 past it, like the cross.
    EXPECT_EQ(rings[0].rect, (TRect{71, 95, 82, 106}));
    EXPECT_EQ(rings[0].brush.style, BrushStyle::Clear);

    RecordingCanvas report(300, 200);
    z.Paint(report, TZonaPaintTarget::Metafile, 300, 200, s, 1, 0, {5, 5}, 1);
    EXPECT_TRUE(LinesIn(report, clFuchsia).empty());
    EXPECT_TRUE(HasText(report, "1"));
    // The numbers in the report count from 1, so the point with index 2 is labelled 3.
    EXPECT_TRUE(HasText(report, "3"));

    // Fault type -1: neither the current point nor the ray, but the test points.
    RecordingCanvas any(300, 200);
    z.Paint(any, TZonaPaintTarget::Screen, 300, 200, s, -1, 0, {5, 5}, 1);
    EXPECT_TRUE(LinesIn(any, clFuchsia).empty());
    EXPECT_EQ(LinesIn(any, clRed).size(), 6u);
}

TEST(ZonaDataPaint, TrajectoryBreaksAtInvalidAndOutOfWindowPoints) {
    TZonaData z;
    z.AutoScale = false;
    z.Bounds = {-10, -10, 10, 10};
    z.ShowTrajectory = true;
    z.TimeFrom = 0;
    z.TimeTo = 10;
    // The third number is the time. The point at R = 3 has time 20, outside 0..10, so it breaks
    // the line just as the invalid ones do, and R = 2 is not joined to R = 4.
    z.Trajectory = {{0, 0, 1, true},  {1, 0, 2, true}, {2, 0, 3, true},
                    {3, 0, 20, true}, {4, 0, 4, true}, {5, 0, 5, true},
                    {6, 0, 6, false}, {7, 0, 7, true}, {8, 0, 8, false}};
    RecordingCanvas c(300, 200);
    z.Paint(c, TZonaPaintTarget::Screen, 300, 200, Style(), -1, 0, {}, 1);
    const auto lines = LinesIn(c, clBlue);
    ASSERT_EQ(lines.size(), 3u);  // 0-1, 1-2, then 4-5; the lone point 7 draws nothing
    EXPECT_EQ(lines[0].points, (std::vector<TPoint>{{100, 100}, {108, 100}}));
    EXPECT_EQ(lines[2].points, (std::vector<TPoint>{{132, 100}, {140, 100}}));
    const auto pixels = c.OpsOf(OpKind::Pixel);
    // One yellow pixel for each line drawn, at its far end: the last is at R = 5, not at R = 4
    // where that line starts.
    ASSERT_EQ(pixels.size(), 3u);
    EXPECT_EQ(pixels[0].color, clYellow);
    EXPECT_EQ(pixels[2].points[0], (TPoint{140, 100}));
}

TEST(ZonaDataPaint, ActiveZonesOfTheFaultTypeWithTheirNames) {
    TZonaData z;
    z.AutoScale = false;
    z.Bounds = {-10, -10, 10, 10};
    z.PolyLines.push_back(Square(-5, 5, clLime));
    z.PolyLines[0]->Name = "Z1";
    z.PolyLines.push_back(Square(-2, 2, clAqua));
    z.PolyLines[1]->Active = false;
    z.PolyLines.push_back(Square(-3, 3, clPurple));
    // The zone is active but belongs to fault loop 0, so painting for fault type 1 leaves it out.
    z.PolyLines[2]->FaultLoop = 0;
    z.Ellipses.push_back(std::make_unique<TZonaEllipse>());  // reach 0: skipped
    z.Ellipses[0]->Colour = clOlive;
    RecordingCanvas c(300, 200);
    z.Paint(c, TZonaPaintTarget::Screen, 300, 200, Style(), 1, 0, {}, 1);
    const auto polygons = c.OpsOf(OpKind::Polygon);
    ASSERT_EQ(polygons.size(), 1u);
    EXPECT_EQ(polygons[0].pen.color, clLime);
    EXPECT_EQ(polygons[0].brush.style, BrushStyle::Clear);
    // At 8 pixels per ohm the corners lie 40 pixels from the origin at (100, 100). They keep the
    // order of the elements, starting at the lower left.
    EXPECT_EQ(polygons[0].points,
              (std::vector<TPoint>{{60, 140}, {140, 140}, {140, 60}, {60, 60}}));
    // The name just above the first outline point of the largest |X| (here the lowest), right
    // of the X axis.
    const auto texts = c.OpsOf(OpKind::Text);
    const auto name =
        std::find_if(texts.begin(), texts.end(), [](const Op& op) { return op.text == "Z1"; });
    ASSERT_NE(name, texts.end());
    EXPECT_EQ(name->font.color, clLime);
    // All four corners have |X| = 5, so the first one decides the height, y = 140. The text starts
    // 3 pixels right of the axis at x = 100.
    EXPECT_EQ(name->points[0], (TPoint{103, 140 - name->font.PixelHeight() - 1}));
}

TEST(ZonaPreview, OneZoneFillsTheBox) {
    TZonaPolyLine z;
    z.Elements = {TLinePoint{0, 0}, TLinePoint{4, 0}, TLinePoint{4, 2}};
    z.Colour = clRed;
    // Counts from 1: the thick edge is the one from the first element to the second.
    z.HighlightedElement = 1;
    z.ZTolAbs = 1;
    z.ShowTolerance = true;
    RecordingCanvas c(140, 100);
    // The width allows (140 - 40) / 4 = 25 pixels per ohm and the height 30, so the width decides
    // and the triangle fills the box only from side to side.
    z.PaintPreview(c, 140, 100, clBlack, clGray, 1, 0);
    // Bounds 0..4 x 0..2: 25 pixels per ohm; origin at (20, 80).
    ASSERT_EQ(c.OpsOf(OpKind::FillRect).size(), 1u);
    const auto axes = LinesIn(c, clGray);
    ASSERT_EQ(axes.size(), 2u);
    EXPECT_EQ(axes[0].points, (std::vector<TPoint>{{20, 0}, {20, 100}}));
    EXPECT_EQ(axes[1].points, (std::vector<TPoint>{{0, 80}, {140, 80}}));
    const auto edges = LinesIn(c, clRed);  // drawn edge by edge for the highlighted element
    // Three elements give three edges, as the last one closes the outline back to the first.
    ASSERT_EQ(edges.size(), 3u);
    EXPECT_EQ(edges[0].pen.width, 3);
    EXPECT_EQ(edges[0].points, (std::vector<TPoint>{{20, 80}, {120, 80}}));
    EXPECT_EQ(edges[1].pen.width, 1);
    EXPECT_EQ(edges[1].points[1], (TPoint{120, 30}));
    EXPECT_TRUE(c.OpsOf(OpKind::Polygon).empty()) << "no tolerance outlines in a preview";
    EXPECT_FALSE(z.BareShape);

    TZonaEllipse none;
    RecordingCanvas empty(140, 100);
    // A zone without a shape draws nothing at all, not even the background or the axes.
    none.PaintPreview(empty, 140, 100, clBlack, clGray, 1, 0);
    EXPECT_TRUE(empty.Ops().empty());
}
