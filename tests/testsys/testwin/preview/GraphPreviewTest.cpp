// The characteristic preview's model: conversions, autoscale, the picture it draws on a
// recording canvas and into a metafile, and its mouse driven by synthetic events.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "graphlib/core/SystemValue.h"
#include "tests/testsys/testwin/preview/PreviewFixtures.h"
#include "testsys/shell/report/ReportMetafile.h"
#include "testsys/testwin/GraphPreview.h"

namespace {

using Op = RecordingCanvas::Op;
using OpKind = RecordingCanvas::OpKind;

constexpr int kW = 270, kH = 170;  // 200 x 100 pixels inside the 35-pixel margins

/// A preview with a fixed range on a 270 x 170 box, painted once so that its scales are set.
struct Fixture {
    // Autoscale goes off before the paint, otherwise painting would refit the given range to the
    // data. The paint also computes ScaleX and ScaleY, which the conversions and the mouse tests
    // rely on.
    explicit Fixture(TDrawBounds range = {0, 0, 100, 10}, TPreviewAxisKind kind = pakLinLin)
        : box(kW, kH), preview(&box, {}, {}, {}) {
        preview.AutoScale = false;
        preview.AxisKind = kind;
        preview.Range = range;
        preview.Paint();
    }
    // The preview owns the series. The returned reference stays valid when more series are added,
    // because the vector holds pointers to heap objects. Nothing is repainted here, so a test
    // calls Paint after it has finished setting the series up.
    TDataGraph& AddSeries(int kind, std::vector<TPreviewPoint> points) {
        auto s = std::make_unique<TDataGraph>();
        s->Kind = kind;
        s->Points = std::move(points);
        preview.Series.push_back(std::move(s));
        return *preview.Series.back();
    }
    // The box must stay declared before the preview: it is built first, so the preview gets a live
    // box, and it is destroyed last.
    FakePreviewBox box;
    TGraphPreview preview;
};

TPreviewPoint Pt(double x, double y, int code = 0, TColor colour = clRed) {
    TPreviewPoint p;
    p.X = x;
    p.Y = y;
    p.Code = code;
    p.Color = colour;
    return p;
}

// Matches the pen colour only, not the brush, and keeps the drawing order, so tests can index the
// result. A test therefore gives the item it looks for a colour that nothing else of the same kind
// uses.
std::vector<Op> OpsInColour(const std::vector<Op>& ops, TColor c) {
    std::vector<Op> out;
    for (const Op& op : ops)
        if (op.pen.color == c) out.push_back(op);
    return out;
}

/// The texts drawn at a given top (the X labels) or left (the Y labels).
std::vector<std::string> TextsAt(const RecordingCanvas& c, int x, int y) {
    // A negative coordinate matches anything: TextsAt(c, 2, -1) collects all texts whose left is
    // 2, whatever their top.
    std::vector<std::string> out;
    for (const Op& op : c.OpsOf(OpKind::Text))
        if ((x < 0 || op.points[0].x == x) && (y < 0 || op.points[0].y == y))
            out.push_back(op.text);
    return out;
}

}  // namespace

TEST(GraphPreviewConversions, LinearAndLogarithmicAxesRoundTrip) {
    Fixture lin;
    // 200 pixels over 100 units give 2 pixels per unit, and 100 pixels over 10 units give 10. So x
    // = 50 lies at 35 + 50 * 2 = 135, and y = 5, counted from the bottom, at 170 - 35 - 5 * 10 =
    // 85.
    EXPECT_DOUBLE_EQ(lin.preview.ScaleX, 2);
    EXPECT_DOUBLE_EQ(lin.preview.ScaleY, 10);
    EXPECT_EQ(lin.preview.ValueToPixelX(50), 135);
    EXPECT_EQ(lin.preview.ValueToPixelY(kH, 5), 85);
    EXPECT_DOUBLE_EQ(lin.preview.PixelToValueX(135), 50);
    EXPECT_DOUBLE_EQ(lin.preview.PixelToValueY(85, kH), 5);
    EXPECT_DOUBLE_EQ(lin.preview.PixelsToDeltaX(20), 10);
    EXPECT_EQ(lin.preview.ValueToPixelX(0.25), 36);  // 35.5 rounds half to even

    // log10(1 + v - min): 0 .. 99 takes two decades, 0 .. 9 one.
    Fixture log({0, 0, 99, 9}, pakLogLog);
    // The X axis spans log10(1 + 99) = 2 decades over 200 pixels and the Y axis one decade over
    // 100, so both scales are 100 pixels per decade. The value 9 is log10(10) = 1 decade in, at 35
    // + 100 = 135.
    EXPECT_DOUBLE_EQ(log.preview.ScaleX, 100);
    EXPECT_DOUBLE_EQ(log.preview.ScaleY, 100);
    EXPECT_EQ(log.preview.ValueToPixelX(9), 135);
    EXPECT_EQ(log.preview.ValueToPixelX(99), 235);
    EXPECT_EQ(log.preview.ValueToPixelY(kH, 9), 35);
    EXPECT_NEAR(log.preview.PixelToValueX(135), 9, 1e-9);
    EXPECT_NEAR(log.preview.PixelToValueY(35, kH), 9, 1e-9);
    // On a logarithmic axis a pixel distance is converted as if measured from the lower bound: 100
    // pixels are one decade, 10^1 - 1 = 9.
    EXPECT_NEAR(log.preview.PixelsToDeltaX(100), 9, 1e-9);
    EXPECT_EQ(log.preview.ValueToPixelX(-5), 35);  // no logarithm below the bound: 0
    // The bound's sign does not matter: the axis starts at it.
    Fixture shifted({-10, 0, 89, 9}, pakLogXLinY);
    // The offset from the bound counts, not the value: log10(1 - 1 + 10) = 1 decade, so -1 lies at
    // 35 + 100 = 135.
    EXPECT_EQ(shifted.preview.ValueToPixelX(-1), 135);
    EXPECT_DOUBLE_EQ(shifted.preview.ScaleY, 100.0 / 9);
}

TEST(GraphPreviewConversions, EmptyRangesScaleToZeroAndDrawOnlyTheBackground) {
    // The owner switched the autoscale off before the first paint: the range is empty.
    Fixture empty({0, 0, 0, 0});
    // An empty range gives scale 0 instead of a division by zero. The conversions back to values
    // must then return 0, and each value falls on the left margin at pixel 35.
    EXPECT_EQ(empty.preview.ScaleX, 0);
    EXPECT_EQ(empty.preview.ScaleY, 0);
    EXPECT_EQ(empty.preview.PixelToValueX(100), 0);
    EXPECT_EQ(empty.preview.PixelToValueY(100, kH), 0);
    EXPECT_EQ(empty.preview.PixelsToDeltaY(10), 0);
    EXPECT_EQ(empty.preview.ValueToPixelX(5), 35);
    // The single operation is the background over the whole box; no grid, label or axis follows
    // it.
    ASSERT_EQ(empty.box.Picture.Ops().size(), 1u);
    EXPECT_EQ(empty.box.Picture.Ops()[0].rect, (TRect{0, 0, kW, kH}));

    // One empty axis: the other is still drawn.
    Fixture flat({0, 0, 0, 10});
    EXPECT_EQ(flat.preview.ScaleX, 0);
    EXPECT_GT(flat.box.Picture.Ops().size(), 1u);
    // A box smaller than its margins, and equal scales, take the smaller scale.
    Fixture equal;
    equal.preview.EqualScale = true;
    // CalcScale is called directly, without a paint. The separate scales would be 2 and 10, and
    // with EqualScale both axes take 2, so the whole range still fits.
    equal.preview.CalcScale(kW, kH);
    EXPECT_DOUBLE_EQ(equal.preview.ScaleX, 2);
    EXPECT_DOUBLE_EQ(equal.preview.ScaleY, 2);
}

TEST(GraphPreviewAutoScale, InitialRangeWidenedByVisibleSeriesAndTheTestPoints) {
    FakePreviewBox box(kW, kH);
    TGraphPreview p(&box, {}, {}, {0, 0, 1, 1});
    auto add = [&](std::vector<TPreviewPoint> pts) -> TDataGraph& {
        p.Series.push_back(std::make_unique<TDataGraph>());
        p.Series.back()->Points = std::move(pts);
        return *p.Series.back();
    };
    // The third point ends up with both coordinates NaN, because its 1e9 is overwritten through
    // the returned series. It must not disturb the fit, while the first two points widen the
    // initial range to -1..2 by 0..5.
    add({Pt(2, 5), Pt(-1, 0.5), Pt(std::nan(""), 1e9)}).Points[2].Y = std::nan("");
    add({Pt(100, 100)}).Visible = false;
    add({Pt(-50, -50)}).NoAutoScale = true;
    p.ShowTestPoint = true;
    p.TestPointKind = 14;
    p.TestPointX = 3;
    p.TestPointY = -2;
    p.TestPoint2X = 7;
    p.TestPoint2Y = 8;
    p.ShowMark = true;
    p.MarkX = p.MarkY = 1000;  // the circle is not fitted
    p.Paint();
    // The two test points (3, -2) and (7, 8) stretch the data's range to these bounds. The hidden
    // series at 100, the NoAutoScale series at -50 and the mark at 1000 leave no trace.
    EXPECT_EQ(p.Range, (TDrawBounds{-1, -2, 7, 8}));
    EXPECT_EQ(p.PrevRange, p.Range);
    p.TestPointKind = 6;  // one cross: the second point is left out
    // The fit starts again from the initial range rather than from the current one. Otherwise the
    // maxima 7 and 8 left by the second test point would remain; now X ends at the first point's 3
    // and Y at the data's 5.
    p.AutoScaleRange();
    EXPECT_EQ(p.Range, (TDrawBounds{-1, -2, 3, 5}));
}

TEST(GraphPreviewPaint, LogLogGridFollowsTheDecadesAndLabelsDoNotOverlap) {
    Fixture f({0, 0, 100, 10}, pakLogLog);
    f.preview.ShowGrid = true;
    f.preview.GridColor = RGB(1, 2, 3);
    f.preview.Paint();
    // Sets are compared because neighbouring grid values can round to the same pixel, and because
    // the order of drawing does not matter here.
    std::set<int> verticals, horizontals;
    for (const Op& op : OpsInColour(f.box.Picture.OpsOf(OpKind::Line), RGB(1, 2, 3))) {
        if (op.points[0].x == op.points[1].x) verticals.insert(op.points[0].x);
        if (op.points[0].y == op.points[1].y) horizontals.insert(op.points[0].y);
    }
    std::set<int> expectedX, expectedY;
    // The expected pixels come from the same grid tables and conversions that the preview offers,
    // so this checks that the picture agrees with them. The tables themselves have their own tests
    // in PreviewScaleTest.cpp.
    for (double v : PreviewLogXGridValues(0, 100)) expectedX.insert(f.preview.ValueToPixelX(v));
    for (double v : PreviewLogYGridValues(0, 10)) expectedY.insert(f.preview.ValueToPixelY(kH, v));
    EXPECT_EQ(verticals, expectedX);
    EXPECT_EQ(horizontals, expectedY);
    EXPECT_TRUE(verticals.count(f.preview.ValueToPixelX(100)));
    EXPECT_TRUE(verticals.count(f.preview.ValueToPixelX(0.9)));  // tenths below 1

    // X labels: whole numbers of the decades, left to right, none over another.
    const int h = f.box.Picture.TextHeight("1");
    // The X labels stand on the bottom edge, so their top is the box height less the text height.
    // Any other text counts as a Y label, which holds because this preview has no title.
    std::vector<Op> xLabels, yLabels;
    for (const Op& op : f.box.Picture.OpsOf(OpKind::Text))
        (op.points[0].y == kH - h ? xLabels : yLabels).push_back(op);
    ASSERT_GE(xLabels.size(), 5u);
    EXPECT_EQ(xLabels.front().text, "1");
    // Tracks the right end of the label before. Each next label must start strictly beyond it, and
    // the first one right of pixel 0.
    int right = 0;
    for (const Op& op : xLabels) {
        EXPECT_GT(op.points[0].x, right) << op.text;
        right = op.points[0].x + f.box.Picture.TextWidth(op.text);
        EXPECT_EQ(op.text.find('.'), std::string::npos);
    }
    // Y labels: one decimal, from the bottom up, each above the one before; the decades
    // always among them.
    ASSERT_GE(yLabels.size(), 4u);
    EXPECT_EQ(yLabels.front().text, "0.1");
    for (const char* decade : {"1.0", "10.0"})
        EXPECT_TRUE(std::any_of(yLabels.begin(), yLabels.end(), [&](const Op& op) {
            return op.text == decade;
        })) << decade;
    for (const char* decade : {"1", "10", "100"})
        EXPECT_TRUE(std::any_of(xLabels.begin(), xLabels.end(), [&](const Op& op) {
            return op.text == decade;
        })) << decade;
    // Y labels are recorded from the bottom up, so each top must be smaller than the limit left by
    // the one before. With a text height of 10 and a label at top 100 the limit is 89, so the next
    // top is at most 88 and its bottom at most 98.
    int limit = kH;
    for (const Op& op : yLabels) {
        EXPECT_EQ(op.points[0].x, 2);
        EXPECT_LT(op.points[0].y, limit) << op.text;
        limit = op.points[0].y - h - 1;
        // The point and one digit after it make 2 characters: for "10.0" that is 4 - 2.
        EXPECT_EQ(op.text.size() - op.text.find('.'), 2u) << op.text;
    }
}

TEST(GraphPreviewPaint, LinearLabelsEveryTickStepWithTheirDecimals) {
    struct Row {
        double max;
        int digits;
        std::vector<std::string> labels;
    };
    // The tick step is a power of ten doubled until at most five intervals remain. For 100 it is
    // 10, then 20. For 37 it runs 1, 2, 4, 8, where 37 / 8 rounds to 5, so the labels end at 32.
    // Zero gets no label.
    const Row rows[] = {
        {100, 2, {"20.00", "40.00", "60.00", "80.00", "100.00"}},
        {37, 0, {"8", "16", "24", "32"}},
    };
    for (const Row& r : rows) {
        Fixture f({0, 0, r.max, 10});
        f.preview.XLabelDigits = r.digits;
        // The constructor has already painted with the default digits. Painting again is enough to
        // replace that picture, since the box clears its recording before each one.
        f.preview.Paint();
        const int h = f.box.Picture.TextHeight("0");
        EXPECT_EQ(TextsAt(f.box.Picture, -1, kH - h), r.labels) << r.max;
    }
    Fixture f;
    f.preview.YLabelDigits = 1;
    f.preview.Title = "Характеристика";
    f.preview.Paint();
    EXPECT_EQ(TextsAt(f.box.Picture, 2, -1),
              (std::vector<std::string>{"2.0", "4.0", "6.0", "8.0", "10.0"}));
    // The title is centred by its measured width, one pixel below the top edge.
    const int w = f.box.Picture.TextWidth("Характеристика");
    EXPECT_EQ(TextsAt(f.box.Picture, (kW - w) / 2, 1), std::vector<std::string>{"Характеристика"});
}

TEST(GraphPreviewPaint, MetafileLeavesOutTheTestPointAndTheCircle) {
    Fixture f;
    f.preview.ShowTestPoint = true;
    f.preview.TestPointKind = 14;
    f.preview.TestPointX = 50;
    f.preview.TestPointY = 5;
    f.preview.TestPoint2X = 80;
    f.preview.TestPoint2Y = 8;
    f.preview.ShowMark = true;
    f.preview.MarkX = 20;
    f.preview.MarkY = 2;
    f.preview.Paint();
    // The test point's colour picks out its marks in drawing order: two lines per cross, then the
    // dotted link as the fifth. The point (50, 5) lies at (135, 85), and the horizontal arm runs
    // from 5 pixels left of it to 6 pixels right.
    const auto cross = OpsInColour(f.box.Picture.Ops(), f.preview.TestPointColor);
    ASSERT_EQ(cross.size(), 5u);  // two crosses and the dotted line between them
    EXPECT_EQ(cross[0].points, (std::vector<TPoint>{{130, 85}, {141, 85}}));
    EXPECT_EQ(cross[4].pen.style, PenStyle::Dot);
    const auto circle = OpsInColour(f.box.Picture.OpsOf(OpKind::Ellipse), f.preview.MarkColor);
    ASSERT_EQ(circle.size(), 1u);
    // The mark (20, 2) lies at pixel (75, 115), and the rectangle reaches 5 pixels to the left and
    // up and 6 to the right and down.
    EXPECT_EQ(circle[0].rect, (TRect{70, 110, 81, 121}));

    TReportMetafile meta;
    meta.Width = 300;
    meta.Height = 200;
    f.preview.PaintLocked = true;  // locks the screen only
    f.preview.TargetMetafile = &meta;
    // Neither of the next two paints may reach the box: the first goes to the metafile despite the
    // lock, the second has no metafile and is stopped by the lock. Equal counts prove both.
    const int screenPaints = f.box.Paints;
    f.preview.Paint();
    f.preview.TargetMetafile = nullptr;
    f.preview.Paint();
    EXPECT_EQ(f.box.Paints, screenPaints);
    EXPECT_EQ(meta.Width, 300);
    ASSERT_FALSE(meta.Ops.empty());
    // The background takes the metafile's own 300 x 200 size, not that of the box, so the picture
    // is laid out anew for its target.
    EXPECT_EQ(meta.Ops[0].rect, (TRect{0, 0, 300, 200}));
    for (const TMetaOp& op : meta.Ops) {
        EXPECT_NE(op.pen.color, f.preview.TestPointColor);
        EXPECT_FALSE(op.kind == TMetaOp::Ellipse && op.pen.color == f.preview.MarkColor);
    }
}

TEST(GraphPreviewPaint, PointShapesOnTheScreenAndInAMetafile) {
    // The point (50, 5) lies at pixel (135, 85); the first shape drawn in the point's colour.
    struct Row {
        int code;
        bool ellipse;
        TRect screen, metafile;
    };
    const Row rows[] = {
        {1, true, {133, 83, 138, 88}, {132, 82, 138, 88}},
        {2, false, {133, 83, 137, 87}, {133, 83, 137, 87}},
        {9, false, {134, 84, 137, 87}, {133, 83, 137, 87}},
        {10, true, {129, 79, 142, 92}, {129, 79, 142, 92}},
        {7, false, {133, 83, 137, 87}, {133, 83, 137, 87}},
    };
    for (const Row& r : rows) {
        Fixture f;
        // A series of kind 3 leaves the points their own codes, so one series kind serves all
        // rows. Kind 0 would overwrite them, as the ray test shows.
        f.AddSeries(3, {Pt(50, 5, r.code, clRed)});
        f.preview.Paint();
        const auto screen = OpsInColour(
            f.box.Picture.OpsOf(r.ellipse ? OpKind::Ellipse : OpKind::Rectangle), clRed);
        ASSERT_FALSE(screen.empty()) << r.code;
        EXPECT_EQ(screen[0].rect, r.screen) << r.code;
        // Code 10 is a hollow circle, which must not cover what lies beneath it; the other shapes
        // here are filled.
        EXPECT_EQ(screen[0].brush.style, r.code == 10 ? BrushStyle::Clear : BrushStyle::Solid)
            << r.code;

        TReportMetafile meta;
        // The metafile gets the size of the box, so that the point falls on the same pixel and the
        // rectangles of the two targets can be compared directly.
        meta.Width = kW;
        meta.Height = kH;
        f.preview.TargetMetafile = &meta;
        f.preview.Paint();
        const auto kind = r.ellipse ? TMetaOp::Ellipse : TMetaOp::Rectangle;
        const auto it = std::find_if(meta.Ops.begin(), meta.Ops.end(), [&](const TMetaOp& op) {
            return op.kind == kind && op.pen.color == clRed;
        });
        // The iterator is checked with ASSERT because the next line dereferences it.
        ASSERT_NE(it, meta.Ops.end()) << r.code;
        EXPECT_EQ(it->rect, r.metafile) << r.code;
    }
    // Lines across the box and the bold upright cross.
    Fixture f;
    f.AddSeries(3, {Pt(50, 5, 4, clRed), Pt(50, 5, 5, clRed)});
    TPreviewPoint bold = Pt(50, 5, 6, clBlue);
    bold.Size = 2;
    f.preview.Series[0]->Points.push_back(bold);
    f.preview.Series[0]->Color = clGreen;
    f.preview.Paint();
    // Codes 4 and 5 draw in the series' colour, not in the red of their points, and run from edge
    // to edge through the margins. The cross of code 6 keeps its point's own blue.
    const auto across = OpsInColour(f.box.Picture.OpsOf(OpKind::Line), clGreen);
    ASSERT_EQ(across.size(), 2u);
    EXPECT_EQ(across[0].points, (std::vector<TPoint>{{0, 85}, {kW, 85}}));
    EXPECT_EQ(across[1].points, (std::vector<TPoint>{{135, 0}, {135, kH}}));
    EXPECT_EQ(OpsInColour(f.box.Picture.OpsOf(OpKind::Line), clBlue).size(), 4u);
}

TEST(GraphPreviewPaint, RayAngleIsNormalisedAndStoredBack) {
    Fixture f;
    // The ray is placed between two ordinary points to show that it neither breaks the polyline
    // nor loses its code. The other codes, 3 and 9, differ from the series' kind so that the
    // overwriting is visible.
    TPreviewPoint ray = Pt(50, 5, 12);
    ray.Angle = 370;
    TDataGraph& s = f.AddSeries(0, {Pt(0, 0, 3), ray, Pt(100, 10, 9)});
    s.Color = clGreen;
    f.preview.Paint();
    // A polyline series gives its kind to every point but the ray.
    EXPECT_EQ(s.Points[0].Code, 0);
    EXPECT_EQ(s.Points[1].Code, 12);
    EXPECT_EQ(s.Points[2].Code, 0);
    // Painting changes the stored point: 370 degrees come back as 370 - 360 = 10.
    EXPECT_DOUBLE_EQ(s.Points[1].Angle, 10);
    const auto lines = OpsInColour(f.box.Picture.OpsOf(OpKind::Line), clGreen);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].points, (std::vector<TPoint>{{35, 135}, {135, 85}}));
    // The ray runs to the right edge, 135 pixels from its origin, and rises by tan(10°) * 135,
    // about 23.8, so it ends at 61. The polyline then continues from the ray's origin, not from
    // its end.
    const int endY = static_cast<int>(std::nearbyint(85 - std::tan(10 * M_PI / 180) * (kW - 135)));
    EXPECT_EQ(lines[1].points, (std::vector<TPoint>{{135, 85}, {kW, endY}}));
    EXPECT_EQ(lines[2].points, (std::vector<TPoint>{{135, 85}, {235, 35}}));

    // Rays up, left and down end at their edges.
    struct Row {
        double angle;
        TPoint end;
    };
    // Vertical rays stop at the top or bottom edge, the others at the left or right. At -45
    // degrees the ray falls 135 pixels by the right edge, to 85 + 135 = 220; that is below the
    // 170-pixel box, so the end is not cut off at the bottom.
    for (const Row& r :
         {Row{90, {135, 0}}, Row{180, {0, 85}}, Row{270, {135, kH}}, Row{-45, {kW, 220}}}) {
        Fixture g;
        TPreviewPoint p = Pt(50, 5, 12);
        p.Angle = r.angle;
        g.AddSeries(3, {p}).Color = clGreen;
        g.preview.Paint();
        const auto l = OpsInColour(g.box.Picture.OpsOf(OpKind::Line), clGreen);
        ASSERT_EQ(l.size(), 1u) << r.angle;
        EXPECT_EQ(l[0].points[1], r.end) << r.angle;
    }
}

TEST(GraphPreviewPaint, NumberedPointsAndHiddenSeries) {
    Fixture f;
    f.AddSeries(9, {Pt(50, 5, 9), Pt(100, 10, 9)}).Numbered = true;
    f.AddSeries(9, {Pt(20, 2, 9, clBlue)}).Visible = false;
    f.preview.Paint();
    Font small;
    small.size = SystemValue.SmallFontSize;
    const int h = small.PixelHeight();
    // Numbers start at 1 and stand 10 pixels left of the point, with their bottom 5 pixels above
    // it. The points lie at (135, 85) and (235, 35), hence the lefts 125 and 225.
    EXPECT_EQ(TextsAt(f.box.Picture, 125, 85 - h - 5), std::vector<std::string>{"1"});
    EXPECT_EQ(TextsAt(f.box.Picture, 225, 35 - h - 5), std::vector<std::string>{"2"});
    // The axes are labelled in steps of 20 and 2, so "1" can only be the point's number.
    for (const Op& op : f.box.Picture.OpsOf(OpKind::Text))
        if (op.text == "1") {
            EXPECT_EQ(op.font.size, SystemValue.SmallFontSize);
        }
    EXPECT_TRUE(OpsInColour(f.box.Picture.Ops(), clBlue).empty());
}

TEST(GraphPreviewPaint, DegenerateRangesNeverHangNorDivideByZero) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    // The ranges are chosen to break the arithmetic: bounds so large that adding a step may not
    // change them, spans down to the smallest denormal, NaN and infinity, reversed bounds, and a
    // width that overflows (1e308 less -1e308).
    const TDrawBounds ranges[] = {
        {1e16, 0, 1e16 + 10, 1},
        {0, 1e17, 1, 1e17 + 64},
        {-1e9, -1e9, -1e9 + 5, -1e9 + 5},
        {-1e7, 0, 10, 10},
        {0, 0, 1e-300, 1e-300},
        {0, 0, 5e-324, 1},
        {std::nan(""), 0, 1, 1},
        {0, 0, inf, 1},
        {10, 10, 0, 0},
        {-1e308, -1e308, 1e308, 1e308},
        {0.5, 0.5, 0.5000000001, 0.5000000001},
    };
    for (TPreviewAxisKind kind = 0; kind <= 3; ++kind) {
        for (const TDrawBounds& r : ranges) {
            Fixture f(r, kind);
            f.preview.ShowGrid = true;
            // The points sit on the corners of the range, so the extreme values pass through the
            // point conversion as well as through the grid and labels.
            f.AddSeries(0, {Pt(r.MinX, r.MinY), Pt(r.MaxX, r.MaxY)});
            f.preview.Paint();
            // The limit on operations shows that the grid stays capped even where a step is tiny
            // against its range.
            EXPECT_LT(f.box.Picture.Ops().size(), size_t(3 * kMaxPreviewGridLines))
                << kind << " " << r.MinX;
            // Every label is a finite number.
            for (const std::string& t : f.box.Picture.Texts())
                EXPECT_EQ(t.find_first_of("naif"), std::string::npos) << t;
        }
    }
}

TEST(GraphPreviewMouse, ZoomFrameIsTheSameWhicheverWayItIsDragged) {
    struct Drag {
        TPoint from, to;
    };
    for (const Drag& d :
         {Drag{{55, 35}, {95, 85}}, Drag{{95, 85}, {55, 35}}, Drag{{55, 85}, {95, 35}}}) {
        Fixture f;
        f.preview.MouseMode = pmmZoomRect;
        f.preview.MouseDown(TMouseButton::Left, ssLeft, d.from.x, d.from.y);
        EXPECT_TRUE(f.preview.Dragging);
        EXPECT_EQ(f.box.Overlay.Shapes().size(), 1u);
        // The stop on the way draws one frame, so the next move has to replace it; the single
        // shape checked below depends on this.
        f.preview.MouseMove(ssLeft, 70, 60);
        f.preview.MouseMove(ssLeft, d.to.x, d.to.y);
        ASSERT_EQ(f.box.Overlay.Shapes().size(), 1u);  // the frame before was removed
        // The corners are sorted to top left and bottom right whichever corner the drag started
        // from.
        EXPECT_EQ(f.box.Overlay.Shapes()[0].A, (TPoint{55, 35}));
        EXPECT_EQ(f.box.Overlay.Shapes()[0].B, (TPoint{95, 85}));
        f.preview.MouseUp(TMouseButton::Left, 0, d.to.x, d.to.y);
        EXPECT_FALSE(f.preview.Dragging);
        EXPECT_TRUE(f.box.Overlay.Empty());
        // The frame maps back to X from (55 - 35) / 2 = 10 to (95 - 35) / 2 = 30, and to Y from
        // (135 - 85) / 10 = 5 to (135 - 35) / 10 = 10. The range before it is kept in PrevRange.
        EXPECT_EQ(f.preview.Range, (TDrawBounds{10, 5, 30, 10}));
        EXPECT_EQ(f.preview.PrevRange, (TDrawBounds{0, 0, 100, 10}));
    }
}

TEST(GraphPreviewMouse, FrameWithoutWidthChangesNothingAndEqualScaleMakesASquare) {
    Fixture flat;
    flat.preview.MouseMode = pmmZoomRect;
    const int paints = flat.box.Paints;
    flat.preview.MouseDown(TMouseButton::Left, ssLeft, 55, 35);
    // The frame is 85 pixels tall but has no width, which would leave an empty X range. It is
    // dropped without even a repaint.
    flat.preview.MouseUp(TMouseButton::Left, 0, 55, 120);
    EXPECT_EQ(flat.preview.Range, (TDrawBounds{0, 0, 100, 10}));
    EXPECT_EQ(flat.box.Paints, paints);

    Fixture square;
    square.preview.EqualScale = true;  // 2 pixels per unit on both axes
    // EqualScale takes effect on the scales only when they are computed, so the preview is painted
    // before the drag begins.
    square.preview.Paint();
    square.preview.MouseMode = pmmZoomRect;
    square.preview.MouseDown(TMouseButton::Left, ssLeft, 55, 35);
    square.preview.MouseMove(ssLeft, 95, 45);
    // The frame is 40 pixels wide and only 10 high, so its height is stretched to 40: 35 + 40 =
    // 75. At 2 pixels per unit the new range is 20 units on both axes, although the button is
    // released at y = 45.
    EXPECT_EQ(square.box.Overlay.Shapes()[0].B, (TPoint{95, 75}));
    square.preview.MouseUp(TMouseButton::Left, 0, 95, 45);
    const TDrawBounds& r = square.preview.Range;
    EXPECT_DOUBLE_EQ(r.MaxX - r.MinX, 20);
    EXPECT_DOUBLE_EQ(r.MaxY - r.MinY, 20);
    EXPECT_DOUBLE_EQ(r.MinX, 10);
}

TEST(GraphPreviewMouse, DynamicZoomAndMoveFollowTheMouse) {
    Fixture zoom;
    zoom.preview.MouseMode = pmmZoomStep;
    zoom.preview.MouseDown(TMouseButton::Left, ssLeft, 100, 100);
    zoom.preview.MouseMove(ssLeft, 90, 110);  // left and down: wider
    // 10 pixels left are 10 / 2 = 5 units added at each end of X, and 10 pixels down are 10 / 10 =
    // 1 unit at each end of Y. PrevRange keeps the range from before the drag.
    EXPECT_EQ(zoom.preview.Range, (TDrawBounds{-5, -1, 105, 11}));
    EXPECT_EQ(zoom.preview.PrevRange, (TDrawBounds{0, 0, 100, 10}));
    zoom.preview.MouseUp(TMouseButton::Left, 0, 90, 110);
    EXPECT_FALSE(zoom.preview.Dragging);

    Fixture move;
    move.preview.MouseMode = pmmMove;
    move.preview.MouseDown(TMouseButton::Left, ssLeft, 100, 100);
    move.preview.MouseMove(ssLeft, 110, 90);  // right and up: the picture goes along
    // The range moves against the mouse, 5 units down in X and 1 in Y, and keeps its width and
    // height.
    EXPECT_EQ(move.preview.Range, (TDrawBounds{-5, -1, 95, 9}));
    const int paints = move.box.Paints;
    // The shift state is 0 here, yet the move repaints once: a drag in progress does not depend on
    // the button being reported as held.
    move.preview.MouseMove(0, 120, 90);
    EXPECT_EQ(move.box.Paints, paints + 1);

    // Test-point mode, no mode and the right button leave the range alone.
    for (TPreviewMouseMode mode : {pmmPoint, pmmNone, pmmMove}) {
        Fixture f;
        f.preview.MouseMode = mode;
        const TMouseButton button = mode == pmmMove ? TMouseButton::Right : TMouseButton::Left;
        f.preview.MouseDown(button, ssLeft, 100, 100);
        f.preview.MouseMove(ssLeft, 150, 20);
        f.preview.MouseUp(button, 0, 150, 20);
        EXPECT_EQ(f.preview.Range, (TDrawBounds{0, 0, 100, 10})) << mode;
    }
}

TEST(GraphPreviewMouse, DoubleClickFitsTheDataOnceAndReadOutsFollowTheMouse) {
    FakePreviewBox box(kW, kH);
    std::string x, y;
    TGraphPreview p(
        &box, [&](const std::string& s) { x = s; }, [&](const std::string& s) { y = s; },
        {0, 0, 1, 1});
    EXPECT_EQ(box.Cursor, kCursorCross);
    p.Series.push_back(std::make_unique<TDataGraph>());
    p.Series[0]->Points = {Pt(100, 10)};
    p.AutoScale = false;
    p.Range = {40, 4, 60, 6};
    p.MouseMode = pmmZoomRect;
    // The event goes through the box's handler, which proves that the preview has attached itself.
    // The fit is the initial 0..1 range widened by the point (100, 10).
    box.OnMouseDown(TMouseButton::Left, ssLeft | ssDouble, 10, 10);
    EXPECT_EQ(p.Range, (TDrawBounds{0, 0, 100, 10}));
    EXPECT_EQ(p.PrevRange, p.Range);
    // The fit happens once: the owner's choice to keep autoscale off survives it, and the double
    // click starts no zoom frame although the mode is pmmZoomRect.
    EXPECT_FALSE(p.AutoScale);
    EXPECT_FALSE(p.Dragging);

    // The fit has also renewed the scales, so pixel (135, 85) reads 50 and 5 with two decimals.
    // One pixel on, the values are 50.5 and 5.1, and the latter becomes "5" without decimals.
    box.OnMouseMove(0, 135, 85);
    EXPECT_EQ(x, "50.00");
    EXPECT_EQ(y, "5.00");
    p.XReadoutDigits = 3;
    p.YReadoutDigits = 0;
    box.OnMouseMove(0, 136, 84);
    EXPECT_EQ(x, "50.500");
    EXPECT_EQ(y, "5");

    // In test-point mode a double click is the owner's.
    p.MouseMode = pmmPoint;
    p.Range = {40, 4, 60, 6};
    p.MouseDown(TMouseButton::Left, ssLeft | ssDouble, 10, 10);
    EXPECT_EQ(p.Range, (TDrawBounds{40, 4, 60, 6}));
}

TEST(GraphPreviewLifetime, BoxAndPreviewMayGoFirstAndTheReferenceEmpties) {
    // Declared outside both scopes so that it outlives the preview it refers to.
    TPreviewRef ref;
    {
        FakePreviewBox box(kW, kH);
        {
            auto p = std::make_unique<TGraphPreview>(&box, nullptr, nullptr, TDrawBounds{});
            ref = p.get();
            EXPECT_EQ(ref.get(), p.get());
            ASSERT_TRUE(box.OnPaint);
            box.OnPaint();
            EXPECT_EQ(box.Paints, 1);
        }
        EXPECT_FALSE(ref);
        // The preview must detach its handlers when it is destroyed; a box that lives on would
        // otherwise call into a dead object.
        EXPECT_FALSE(box.OnPaint || box.OnMouseDown || box.OnMouseMove || box.OnMouseUp);
    }
    auto box = std::make_unique<FakePreviewBox>(kW, kH);
    TGraphPreview p(box.get(), nullptr, nullptr, {});
    // Now the box goes first. It must clear the preview's PaintBox, since the paint and the whole
    // mouse sequence below run on a preview without a box.
    box.reset();
    EXPECT_EQ(p.PaintBox, nullptr);
    p.Paint();  // nowhere to draw: nothing happens
    p.MouseMode = pmmZoomRect;
    p.MouseDown(TMouseButton::Left, ssLeft, 5, 5);
    p.MouseMove(ssLeft, 50, 50);
    p.MouseUp(TMouseButton::Left, 0, 50, 50);
}
