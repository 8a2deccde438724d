/*
 * Paints small displays into a RecordingCanvas and checks the recorded lines, polygons, boxes and
 * texts instead of pixels. Most tests build a display from channels held in memory, lay it out and
 * then paint it. The layout step must match the output: Arrange goes before Paint,
 * ArrangeForPrinter before PrintWindows, and ArrangeForSize before DrawToMetafile. Global settings
 * in ConfigGraph are changed before the display is made, while p->Config changes one display
 * afterwards. A few tests skip the layout and fill in a window's or curve's geometry by hand.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "RecordFixtures.h"
#include "graphlib/core/SystemValue.h"
#include "platform/ColorContrast.h"
#include "tests/support/ScopedValue.h"

namespace {

using Op = RecordingCanvas::Op;
using OpKind = RecordingCanvas::OpKind;

std::vector<Op> Polylines(const RecordingCanvas& c) {
    return c.OpsOf(OpKind::Polyline);
}

// Matches a whole recorded text, not a part of one.
bool HasText(const RecordingCanvas& c, const std::string& text) {
    const auto t = c.Texts();
    return std::find(t.begin(), t.end(), text) != t.end();
}

/// Vertical lines over a whole window box (marker lines), by x.
std::vector<int> VerticalLinesAt(const RecordingCanvas& c, const TWindowGraph& w, TColor colour) {
    // A line counts only if it runs from exactly the box top to exactly the box bottom in the
    // given colour, so grid or axis strokes of another length or colour stay out. Lines at the
    // same x are kept as separate entries, which lets the tests count them.
    std::vector<int> xs;
    for (const Op& op : c.OpsOf(OpKind::Line))
        if (op.points[0].x == op.points[1].x && op.points[0].y == w.BoxTop &&
            op.points[1].y == w.BoxTop + w.BoxHeight && op.pen.color == colour)
            xs.push_back(op.points[0].x);
    return xs;
}

// The display is given the host's address, so the tests declare the host first and it outlives the
// display.
std::unique_ptr<TPoleCreate> Arranged(FakeHost& host, const MasData& ch) {
    auto p = MakeDisplay(ch, &host);
    p->Arrange();
    return p;
}

}  // namespace

TEST(Paint, CurveInTheBackgroundColourIsDrawnInTheContrastColour) {
    DefaultConfig cfg;
    FakeHost host;
    // Set before the display is made. The first curve is black as well and would vanish on this
    // background.
    ConfigGraph.BackgroundColor = clBlack;
    ConfigGraph.ContrastColor = RGB(224, 224, 224);
    auto p = Arranged(
        host, {MemoryChannel("black", 1, Ramp(50, 0.01), Sine(Ramp(50, 0.01), 1), 0, clBlack),
               MemoryChannel("red", 1, Ramp(50, 0.01), Sine(Ramp(50, 0.01), 2), 0, clRed)});
    RecordingCanvas c(1000, 1000);
    p->Paint(c);
    std::vector<TColor> pens;
    for (const Op& op : Polylines(c)) pens.push_back(op.pen.color);
    EXPECT_NE(std::find(pens.begin(), pens.end(), RGB(224, 224, 224)), pens.end());
    EXPECT_NE(std::find(pens.begin(), pens.end(), clRed), pens.end());
    EXPECT_EQ(std::find(pens.begin(), pens.end(), clBlack), pens.end());
    // The legend lists it in the contrast colour too.
    bool listed = false;
    // Stays false when the legend has no such text, so the check below also fails if the name is
    // missing.
    for (const Op& op : c.OpsOf(OpKind::Text))
        if (op.text == "black") listed = op.font.color == RGB(224, 224, 224);
    EXPECT_TRUE(listed);
    // The curve keeps its own colour.
    EXPECT_EQ(p->Windows[0]->Curves[0]->Pen.Colour, clBlack);
}

TEST(Paint, DiscreteCurveIsDrawnAsSteps) {
    DefaultConfig cfg;
    FakeHost host;
    auto p = Arranged(host, {MemoryChannel("d", 1, {0, 1, 2, 3}, {0, 0, 1, 1}, 1)});
    RecordingCanvas c;
    p->Paint(c);
    const auto lines = Polylines(c);
    ASSERT_EQ(lines.size(), 1u);
    const std::vector<TPoint>& pts = lines[0].points;
    // The samples (0,0) (1,0) (2,1) (3,1) become (0,0) (1,0) (2,0) (2,1) (3,1): the old level is
    // held up to time 2, then the line goes straight up. Points 2 and 3 are the two ends of that
    // riser.
    ASSERT_EQ(pts.size(), 5u);  // one extra corner where the level changes
    EXPECT_EQ(pts[2].x, pts[3].x);
    EXPECT_EQ(pts[2].y, pts[1].y);
    EXPECT_NE(pts[3].y, pts[2].y);
}

TEST(Paint, GapsBreakTheCurveAndTakeNoPartInItsRange) {
    DefaultConfig cfg;
    FakeHost host;
    const double gap = std::nan("");
    // Short and long records: single points, and the column envelope of 200000 samples; an
    // analog curve and a discrete lane.
    for (const auto& [kind, n] : {std::pair{0, 9}, {0, 200000}, {1, 9}, {1, 200000}}) {
        MasReal v(static_cast<size_t>(n));
        // Samples alternate between -1 and 1, so the expected range is known, and a pixel column
        // with many samples spans both levels.
        for (int i = 0; i < n; ++i) v[i] = i % 2 ? 1 : -1;
        v[n / 3] = gap;
        // For n = 9 this blanks index 4 alone, and with the gaps at 0, 3 and 7 leaves 1..2, 5..6
        // and 8. For n = 200000 it blanks 100000 to 120000, wide enough to cover whole pixel
        // columns.
        for (int i = n / 2; i < n / 2 + n / 10 + 1; ++i) v[i] = gap;
        v[n - 2] = gap;  // the last sample stands alone: a dot
        v[0] = gap;
        auto p = Arranged(host, {MemoryChannel("a", 1, Ramp(n, 0.001), v, kind)});
        const TWindowGraph& w = *p->Windows[0];
        // The tolerance leaves room for a margin around the data; the discrete lane's range is not
        // checked.
        if (kind == 0) {
            EXPECT_NEAR(w.YMin, -1, 0.2) << n;
            EXPECT_NEAR(w.YMax, 1, 0.2) << n;
        }
        RecordingCanvas c(1000, 1000);
        p->Paint(c);
        const auto lines = Polylines(c);
        // Runs 1..2, 5..6 and the dot at 8; the long record's single gap lies inside a pixel
        // column: runs up to the long gap, after it, and the dot at its end.
        ASSERT_EQ(lines.size(), 3u) << kind << ", " << n;
        // A sample with gaps on both sides has no neighbour to join, so the dot is recorded as a
        // polyline of two points.
        EXPECT_EQ(lines.back().points.size(), 2u) << kind << ", " << n;
        for (const Op& op : lines)
            for (const TPoint& pt : op.points) {
                // A gap that leaked into the coordinates would be likely to land outside the box.
                EXPECT_GE(pt.y, w.BoxTop) << n;
                EXPECT_LE(pt.y, w.BoxTop + w.BoxHeight) << n;
            }
    }
}

TEST(Paint, MarkersAndLabels) {
    DefaultConfig cfg;
    FakeHost host;
    auto p = Arranged(host, {MemoryChannel("a", 1, Ramp(101, 0.01), Sine(Ramp(101, 0.01), 1)),
                             MemoryChannel("b", 2, Ramp(101, 0.01), Sine(Ramp(101, 0.01), 1))});
    auto user = std::make_unique<TDataMarker>(2);
    user->Time = 0.5;
    user->Name = "M1";
    p->Markers.push_back(std::move(user));
    // An index into Markers; the marker it selects is the one expected in red below.
    p->ActiveMarker = 0;
    auto trigger = std::make_unique<TDataMarker>(0);  // a trigger at time 0
    p->FixedMarkers.push_back(std::move(trigger));
    auto boundary = std::make_unique<TDataMarker>(5);
    boundary->Time = 0.25;
    p->FixedMarkers.push_back(std::move(boundary));

    RecordingCanvas screen;
    p->Paint(screen);
    const TWindowGraph& w0 = *p->Windows[0];
    const TWindowGraph& w1 = *p->Windows[1];
    // Were the trigger line drawn on the screen as well, the count would be 2, since both lines
    // are red.
    EXPECT_EQ(VerticalLinesAt(screen, w0, clRed).size(), 1u);  // the active marker; no trigger at 0
    EXPECT_EQ(VerticalLinesAt(screen, w1, clRed).size(), 1u);
    EXPECT_EQ(VerticalLinesAt(screen, w0, p->Config.ContrastColor).size(), 1u);  // the boundary
    int m1 = 0;
    for (const std::string& t : screen.Texts()) m1 += t == "M1";
    EXPECT_EQ(m1, 1);  // labels only in the top window

    FakeHost pictureHost;
    // A new layout for an 800 by 400 picture replaces the screen's. The box edges change with it,
    // and VerticalLinesAt below compares the line ends with the new ones.
    p->ArrangeForSize(pictureHost.canvas, 800, 400);
    RecordingCanvas picture;
    p->DrawToMetafile(picture);
    EXPECT_EQ(VerticalLinesAt(picture, *p->Windows[0], clRed).size(), 2u);  // the trigger at 0 too
    EXPECT_TRUE(HasText(picture, "T0"));
}

TEST(Paint, TimeZeroLineExceptOnASpectrum) {
    DefaultConfig cfg;
    ConfigGraph.AxesColor = RGB(1, 2, 3);
    TPoleCreate p;
    for (int subKind : {1, 2}) {
        p.SubKind = subKind;
        TWindowGraph w(&p, 0);
        // The two kinds differ in the display's SubKind and in the curve class; the geometry below
        // is the same for both, so the missing line can come only from the kind.
        w.AddCurve(subKind == 1 ? std::make_unique<TGraph>(&w) : std::make_unique<TGraphGar>(&w));
        w.BoxLeft = 10;
        w.BoxWidth = 200;
        w.BoxHeight = 50;
        w.XMin = -1;
        w.XMax = 3;
        // 4 s over 200 pixels is 0.02 s per pixel. Time 0 lies 1 s right of XMin, which is 50
        // pixels, so the line is expected at BoxLeft + 50 = 60.
        w.XPerPixel = 4.0 / 200;
        RecordingCanvas c;
        w.PaintScreen(c);
        const std::vector<int> xs = VerticalLinesAt(c, w, RGB(1, 2, 3));
        if (subKind == 1)
            EXPECT_EQ(xs, std::vector<int>{10 + 50});
        else
            EXPECT_TRUE(xs.empty());
    }
}

TEST(Paint, TwoPointDimensionOnlyInItsOwnWindow) {
    DefaultConfig cfg;
    FakeHost host;
    auto p = Arranged(host, {MemoryChannel("a", 1, Ramp(101, 0.01), Sine(Ramp(101, 0.01), 1)),
                             MemoryChannel("b", 2, Ramp(101, 0.01), Sine(Ramp(101, 0.01), 1))});
    auto m = std::make_unique<TDataMarker2>();
    m->Name1 = "M1-1";
    m->Name2 = "M1-2";
    m->Time1 = 0.2;
    m->Time2 = 0.6;
    m->ShowBar = 1;
    // Indices count from 0, so this is the lower window, w1 below.
    m->WindowIndex = 1;
    m->BarY = 0;
    p->Markers2.push_back(std::move(m));
    RecordingCanvas c;
    p->Paint(c);
    const TWindowGraph& w1 = *p->Windows[1];
    const auto arrows = c.OpsOf(OpKind::Polygon);
    // One arrowhead for each end of the dimension; four would mean that it was drawn in both
    // windows.
    ASSERT_EQ(arrows.size(), 2u);
    for (const Op& a : arrows) {
        EXPECT_GE(a.points[0].y, w1.BoxTop);
        EXPECT_LE(a.points[0].y, w1.BoxTop + w1.BoxHeight);
    }
    int dims = 0;
    // 0.6 - 0.2 s is 400 ms. The text must match in full and appear once.
    for (const std::string& t : c.Texts()) dims += t == "400 мс";
    EXPECT_EQ(dims, 1);
    EXPECT_TRUE(HasText(c, "M1-1"));
}

TEST(Paint, MarkerValuesBesideTheMarker) {
    DefaultConfig cfg;
    FakeHost host;
    auto p = Arranged(host, {MemoryChannel("a", 1, {0, 1}, {0, 10})});
    auto m = std::make_unique<TDataMarker>(2);
    m->Time = 0.25;
    m->ShowValues = 1;
    p->Markers.push_back(std::move(m));
    TGraph& c = *p->Windows[0]->Curves[0];
    // The alternate pair is set by hand after the layout. At 0.25 the main values interpolate
    // between 0 and 10 to 2.50, and the alternate ones give 1.00, which is printed in brackets.
    c.AltTimes = {0, 1};
    c.AltValues = {1, 1};
    RecordingCanvas canvas;
    p->Paint(canvas);
    EXPECT_TRUE(HasText(canvas, "t=0.2500"));
    EXPECT_TRUE(HasText(canvas, "2.50 (1.00)"));
}

TEST(TimeDimension, ArrowsInwardsBelowFifteenPixelsAndTheText) {
    // 0.1 to 0.1075 is 7.5 ms, with one decimal. The next pair is 12.4 ms, printed without
    // decimals, and comes with the later time first: the order of the two times does not matter.
    EXPECT_EQ(TimeDimensionText(0.1, 0.1075), "7.5 мс");
    EXPECT_EQ(TimeDimensionText(0.1124, 0.1), "12 мс");
    RecordingCanvas wide;
    // The pixel ends are 100 and 10, the right one first, so the span is 90 pixels and the
    // arrowheads fit inside it. The first one starts at the left end and reaches 10 + 6 = 16, at
    // 50 - 2 = 48.
    DrawTimeDimension(wide, clWhite, 100, 0, 0.02, 50, 10);
    const auto tri = wide.OpsOf(OpKind::Polygon);
    ASSERT_EQ(tri.size(), 2u);
    EXPECT_EQ(tri[0].points[1], (TPoint{16, 48}));  // outwards from X1 = 10
    EXPECT_TRUE(wide.OpsOf(OpKind::Line).empty());
    RecordingCanvas narrow;
    // Ends 10 and 20 are 10 pixels apart, below fifteen. The first arrowhead now lies outside the
    // span, reaching 10 - 6 = 4.
    DrawTimeDimension(narrow, clWhite, 10, 0, 0.001, 50, 20);
    EXPECT_EQ(narrow.OpsOf(OpKind::Polygon)[0].points[1], (TPoint{4, 48}));
    EXPECT_EQ(narrow.OpsOf(OpKind::Line).size(), 2u);  // the tails
    EXPECT_TRUE(HasText(narrow, "1.0 мс"));
}

TEST(Paint, SpectrumBarsNeedAFundamentalAndMoreThanThreePoints) {
    DefaultConfig cfg;
    TPoleCreate p;
    p.SubKind = 2;
    auto w = std::make_unique<TWindowGraph>(&p, 0);
    auto g = std::make_unique<TGraphGar>(w.get());
    // The window takes ownership of the curve; this pointer stays good as long as w lives.
    TGraphGar* spectrum = g.get();
    w->AddCurve(std::move(g));
    spectrum->SetSamples({-1, 0, 1, 2, 3, 4}, {0, 0.5, 10, 0, 2, 0});
    // No layout runs in this test, so the visible range and the pixel points are given directly,
    // one point for each of the six samples.
    spectrum->FirstVisible = 0;
    spectrum->LastVisible = 5;
    spectrum->Points = {{0, 50}, {10, 50}, {20, 10}, {30, 50}, {40, 40}, {50, 50}};
    w->BoxHeight = 50;
    RecordingCanvas c;
    spectrum->Draw(c, IdentityTransform());
    EXPECT_TRUE(c.Ops().empty());  // no fundamental
    // The value of order 1, against which the percentages are taken: 10 of 10 gives 100.00%. Order
    // 3 has the value 2, printed as 2.00.
    spectrum->Fundamental = 10;
    spectrum->Draw(c, IdentityTransform());
    EXPECT_EQ(c.OpsOf(OpKind::Rectangle).size(), 3u);  // orders 0, 1 and 3; order 2 is 0
    EXPECT_TRUE(HasText(c, "100.00%"));
    EXPECT_TRUE(HasText(c, "2.00"));
    // The fundamental's bar up to the top of the box: its two labels still start inside it.
    c.Clear();
    // Point 2 belongs to order 1. With its top at y = 2 there is no room above the bar, so labels
    // placed there would start at a negative y.
    spectrum->Points[2].Y = 2;
    spectrum->Draw(c, IdentityTransform());
    const std::vector<RecordingCanvas::Op> texts = c.OpsOf(OpKind::Text);
    // Two labels for each of the three bars.
    ASSERT_EQ(texts.size(), 6u);
    for (const RecordingCanvas::Op& t : texts) EXPECT_GE(t.points[0].y, 0) << t.text;
    c.Clear();
    // Three points are too few even with the fundamental still set.
    spectrum->Count = 3;
    spectrum->Draw(c, IdentityTransform());
    EXPECT_TRUE(c.Ops().empty());
}

TEST(Print, PageLayoutInMillimetresAndBlackAndWhite) {
    DefaultConfig cfg;
    // 254 dots per inch over 25.4 mm per inch. The 2100 by 2970 page is therefore 210 by 297 mm,
    // and the millimetres below turn into pixels by a factor of 10.
    SystemValue.PrinterPixelsX = SystemValue.PrinterPixelsY = 254;  // 10 pixels per millimetre
    FakeHost host;
    auto p = MakeDisplay(
        {MemoryChannel("a", 1, Ramp(100, 0.001), Sine(Ramp(100, 0.001), 1), 0, clRed),
         MemoryChannel("b", 2, Ramp(100, 0.001), Sine(Ramp(100, 0.001), 2), 0, clWhite)},
        &host);
    p->Config.AxisX.View = 0;
    RecordingCanvas page(2100, 2970);
    p->ArrangeForPrinter(page, 2100, 2970);
    ASSERT_EQ(p->LayoutValid, 1);
    const TWindowGraph& w0 = *p->Windows[0];
    const TWindowGraph& w1 = *p->Windows[1];
    // Margins 20/10/10/25 mm, 10 mm above and below, 3 mm between the windows.
    const int h = (2970 - 100 - 250 - 200 - 30) / 2;
    // h is 2390 / 2 = 1195, which puts the second window's top at 200 + 1195 + 30 = 1425.
    EXPECT_EQ(w0.BoxHeight, h);
    EXPECT_EQ(w0.BoxTop, 100 + 100);
    EXPECT_EQ(w1.BoxTop, 200 + h + 30);
    EXPECT_GT(w0.BoxLeft, 200);
    EXPECT_EQ(w0.BoxLeft + w0.BoxWidth, 2100 - 100 - 30);

    p->PrintWindows(page);
    EXPECT_TRUE(HasText(page, "Запись"));
    std::vector<Op> curves = Polylines(page);
    ASSERT_EQ(curves.size(), 2u);
    EXPECT_EQ(curves[0].pen.color, clRed);
    EXPECT_EQ(curves[1].pen.color, clBlack);  // white prints black
    EXPECT_EQ(curves[0].pen.width, p->Config.PrintLineWidth);

    p->Config.ColorPrint = false;
    // The canvas keeps what it recorded, so it is cleared before each print; otherwise the red
    // curve from the colour print would still be found.
    page.Clear();
    p->ArrangeForPrinter(page, 2100, 2970);
    p->PrintWindows(page);
    for (const Op& op : Polylines(page)) EXPECT_EQ(op.pen.color, clBlack);

    // Aborted after the first window.
    page.Clear();
    int asked = 0;
    // The callback returns false on the first call and true on the second, so one window gets
    // through, and each window holds one curve.
    p->PrintWindows(page, [&] { return ++asked > 1; });
    EXPECT_EQ(Polylines(page).size(), 1u);

    // A page too small for the windows prints only the caption.
    page.Clear();
    // The side margins of 20 and 10 mm take 200 + 100 = 300 pixels, the whole width, and the
    // vertical margins and bands exceed the 400 pixels of height.
    p->ArrangeForPrinter(page, 300, 400);
    EXPECT_EQ(p->LayoutValid, 0);
    p->PrintWindows(page);
    EXPECT_EQ(page.Texts(), std::vector<std::string>{"Запись"});
    EXPECT_TRUE(Polylines(page).empty());
    // SystemValue outlives the test, so the resolution set above is cleared for the tests that
    // follow.
    SystemValue.PrinterPixelsX = SystemValue.PrinterPixelsY = 0;
}

TEST(ArrangeForSize, EqualWindowsInTheGivenArea) {
    DefaultConfig cfg;
    auto p =
        MakeDisplay({MemoryChannel("a", 1, {0, 1}, {0, 1}), MemoryChannel("b", 2, {0, 1}, {1, 0})});
    RecordingCanvas c;
    p->ArrangeForSize(c, 600, 300);
    ASSERT_EQ(p->LayoutValid, 1);
    const TConfigGraph& k = p->Config;
    // The last window has an axis band of its own, so it is subtracted apart from the band between
    // the two windows. What remains is halved, and an odd pixel is dropped.
    const int h = (300 - k.WindowTopOffset - k.LastWindowAxisBand - k.WindowAxisBand) / 2;
    EXPECT_EQ(p->Windows[0]->BoxHeight, h);
    EXPECT_EQ(p->Windows[1]->BoxTop, k.WindowTopOffset + k.WindowAxisBand + h);
    EXPECT_EQ(p->Windows[0]->BoxWidth, 600 - k.LeftMargin - k.RightMargin);
    // 20 pixels of height are too few for two windows. Unlike a print, which still shows the
    // caption, the picture then stays empty.
    p->ArrangeForSize(c, 600, 20);
    EXPECT_EQ(p->LayoutValid, 0);
    c.Clear();
    p->DrawToMetafile(c);
    EXPECT_TRUE(c.Ops().empty());
}

TEST(Paint, LegendAndMarkerValuesReadOnTheBackground) {
    // A curve in every colour of the default palette, its values read out at a marker: each
    // name and value stands out from the window's background, the default black, white or a
    // middle grey, on the screen and on paper.
    DefaultConfig cfg;
    ScopedValue<int32_t> dpiX(SystemValue.PrinterPixelsX, 254),
        dpiY(SystemValue.PrinterPixelsY, 254);
    FakeHost host;
    for (const TColor back : {clBlack, clWhite, RGB(128, 128, 128)}) {
        ConfigGraph.BackgroundColor = back;
        // Must follow the change of background and come before the display is made, so that the
        // display starts from settings already adapted to it.
        ApplyContrastAndTextColor(ConfigGraph);
        MasData ch;
        for (size_t i = 0; i < 8; ++i)
            ch.push_back(MemoryChannel("K" + std::to_string(i + 1), 1, {0, 1}, {0, 10}, 0,
                                       ConfigGraph.ChannelColors[i]));
        auto p = Arranged(host, ch);
        auto m = std::make_unique<TDataMarker>(2);
        // The curves run from 0 to 10 over one second, so each reads 2.70 here.
        m->Time = 0.27;
        m->ShowValues = 1;
        p->Markers.push_back(std::move(m));
        // The screen comes first: Paint uses the layout made by Arranged, which ArrangeForPrinter
        // then replaces.
        for (const bool paper : {false, true}) {
            RecordingCanvas c(2100, 2970);
            if (paper) {
                p->ArrangeForPrinter(c, 2100, 2970);
                p->PrintWindows(c);
            } else {
                p->Paint(c);
            }
            // Paper is white whatever the window's background.
            const TColor behind = paper ? clWhite : back;
            int names = 0, values = 0;
            for (const Op& op : c.OpsOf(OpKind::Text)) {
                const bool name = op.text.size() == 2 && op.text[0] == 'K';
                // Matches a prefix, since the value may be followed by more text.
                const bool value = op.text.rfind("2.70", 0) == 0;
                if (!name && !value) continue;
                names += name;
                values += value;
                EXPECT_GE(ContrastRatio(op.font.color, behind), kTextContrast)
                    << op.text << (paper ? " on paper" : " on ") << std::hex << back;
            }
            // Guards against a pass with nothing found: the contrast is checked only on texts that
            // were recognised.
            EXPECT_EQ(names, 8);
            if (!paper) EXPECT_EQ(values, 8);
        }
    }
}

TEST(Paint, LegendBoxTakesTheWindowsBackgroundWhenItChangesAndItsNamesReadOnIt) {
    // A window made on one background whose own settings then give it another (its
    // "Настройка"): the legend box is drawn in the background the window has now, and the
    // names in the palette's colours, the dark blue among them, stand out from that box.
    DefaultConfig cfg;
    FakeHost host;
    for (const auto& [made, changed] : {std::pair{clBlack, clWhite}, std::pair{clWhite, clBlack},
                                        std::pair{clBlack, RGB(0, 0, 96)}}) {
        SCOPED_TRACE(testing::Message() << std::hex << made << " -> " << changed);
        ConfigGraph.BackgroundColor = made;
        ApplyContrastAndTextColor(ConfigGraph);
        MasData ch;
        for (size_t i = 0; i < 8; ++i)
            ch.push_back(MemoryChannel("K" + std::to_string(i + 1), 1, {0, 1}, {0, 10}, 0,
                                       ConfigGraph.ChannelColors[i]));
        auto p = Arranged(host, ch);
        // Changes this display alone; ConfigGraph keeps the background the display was made with,
        // so a box drawn from the global settings would show the wrong colour.
        p->Config.BackgroundColor = changed;
        ApplyContrastAndTextColor(p->Config);
        p->Arrange();
        RecordingCanvas c(1000, 1000);
        p->Paint(c);
        // The box starts 2 pixels left of the first legend point, and this left edge tells it from
        // the other rectangles on the canvas.
        const int boxLeft = static_cast<int>(std::lround(p->Windows[0]->Legend.Points[0].X)) - 2;
        std::vector<TColor> boxes;
        for (const Op& op : c.OpsOf(OpKind::Rectangle))
            if (op.rect.left == boxLeft && op.brush.style == BrushStyle::Solid)
                boxes.push_back(op.brush.color);
        // Exactly one box, already in the new colour. The assertion also makes boxes[0] valid
        // below.
        ASSERT_EQ(boxes, std::vector<TColor>{changed});
        int names = 0;
        for (const Op& op : c.OpsOf(OpKind::Text)) {
            if (op.text.size() != 2 || op.text[0] != 'K') continue;
            ++names;
            EXPECT_GE(ContrastRatio(op.font.color, boxes[0]), kTextContrast) << op.text;
        }
        EXPECT_EQ(names, 8);
    }
}
