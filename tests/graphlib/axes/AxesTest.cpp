/*
 * Checks how axes turn a value range into tick positions and labels, and how the axes and the grid
 * then draw them. Most tests go through Calc, which runs CalcTicks on an axis placed by
 * SetPosition and returns copies of the results. The drawing tests rely on the ticks staying in
 * the axis object: CalcTicks must run first, then Draw reads them, and the grid reads them through
 * pointers to its two axes. Expected pixels follow from the recording canvas's fixed character
 * size, so a change to either the layout or that size moves the numbers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

#include "graphlib/axes/Axes.h"
#include "platform/RecordingCanvas.h"

// The recording canvas measures a character 7 pixels wide and 11 high at the axes' size 8.

using Kind = RecordingCanvas::OpKind;

namespace {

// The tests use mode 0 for a decade step, 1 for a number of ticks with both ends counted, so that
// 5 ticks make 4 divisions, and 2 for the given step. The unit factor of 1 leaves labels in the
// values' own unit until a test replaces it.
TConfigAxis Settings(int mode, int count = 10, double step = 0.01, bool autoPrecision = false,
                     int precision = 0) {
    TConfigAxis s;
    s.TickMode = mode;
    s.TickCount = count;
    s.TickStep = step;
    s.AutoPrecision = autoPrecision;
    s.Precision = precision;
    s.UnitFactor = 1;
    return s;
}

// Holds copies, so a test can lay out the same axis again and still compare the earlier result.
struct Ticks {
    MasInt positions;
    MasStr labels;
    bool visible;
};

// SetPosition must come first, because the value width of a pixel is computed here from the axis
// length: 0 to 1 over 500 pixels gives 0.002. Visible is set before the call since CalcTicks
// clears it when no ticks fit.
template <class Axis>
Ticks Calc(Axis& axis, const TConfigAxis& s, double min, double max, const MasReal& values = {},
           int first = 0, bool scaleByUnit = false, double shift = 0, bool ascending = false) {
    RecordingCanvas c;
    axis.Visible = true;
    axis.CalcTicks(c, scaleByUnit, 0, false, static_cast<int>(values.size()), first, values, s,
                   (max - min) / axis.Length, max, min, shift, ascending);
    EXPECT_EQ(axis.TickCount, static_cast<int>(axis.TickPositions.size()));
    return {axis.TickPositions, axis.TickLabels, axis.Visible};
}

}  // namespace

TEST(AxesCalcTicks, DecadeStepOfAUnitRange) {
    TAxesX x;
    x.SetPosition(50, 300, 500);
    // The range of 1 is cut into steps of 0.1, which is 50 of the 500 pixels. Labels have one
    // decimal although Precision is 4, because automatic precision is on.
    const Ticks t = Calc(x, Settings(0, 10, 0.01, true, 4), 0, 1);
    EXPECT_EQ(t.positions, (MasInt{50, 100, 150, 200, 250, 300, 350, 400, 450, 500, 550}));
    EXPECT_EQ(t.labels, (MasStr{"0.0", "0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8",
                                "0.9", "1.0"}));
    EXPECT_TRUE(t.visible);
}

TEST(AxesCalcTicks, DecadeStepFollowsTheRange) {
    struct Row {
        double min, max;
        std::string second;  // the first inner label
    } rows[] = {{0, 250, "10.0"}, {0, 5, "0.1"}, {0, 0.04, "0.01"}, {-3.05, 1, "-3.0"}};
    // The great length keeps lack of room from thinning out the labels. The last row shows that
    // inner ticks sit on multiples of the step: from -3.05 with a step of 0.1 the first is -3.0,
    // not -2.95.
    for (const auto& r : rows) {
        TAxesX x;
        x.SetPosition(50, 0, 20000);
        const Ticks t = Calc(x, Settings(0, 10, 0.01, true, 4), r.min, r.max);
        // Stops the test before labels[1] is read from a list that is too short.
        ASSERT_GE(t.labels.size(), 3u) << r.max;
        EXPECT_EQ(t.labels[1], r.second) << r.max;
    }
}

TEST(AxesCalcTicks, EqualEndsGiveTwoTicksWhenThereIsRoom) {
    TAxesX x;
    x.SetPosition(20, 0, 100);
    Ticks t = Calc(x, Settings(0, 10, 0.01, true, 4), 5, 5);
    EXPECT_EQ(t.positions, (MasInt{20, 120}));
    EXPECT_EQ(t.labels, (MasStr{"5.0", "5.0"}));
    x.SetPosition(20, 0, 6);
    t = Calc(x, Settings(0), 5, 5);
    EXPECT_TRUE(t.positions.empty());
    EXPECT_FALSE(t.visible);

    TAxesY y;
    y.SetPosition(40, 10, 14);  // 14 - 11 >= 3
    t = Calc(y, Settings(0), 5, 5);
    EXPECT_EQ(t.positions, (MasInt{24, 10}));
    // 13 - 11 leaves 2 pixels, one less than the 3 the two labels need.
    y.SetPosition(40, 10, 13);
    t = Calc(y, Settings(0), 5, 5);
    EXPECT_TRUE(t.positions.empty());
}

TEST(AxesCalcTicks, ShortAxisWithoutRoomHasNoTicks) {
    TAxesX x;
    x.SetPosition(50, 0, 10);
    const Ticks t = Calc(x, Settings(1, 10), 0, 1);
    EXPECT_TRUE(t.positions.empty());
    EXPECT_FALSE(t.visible);
    // With length 0 Calc divides 1 by 0 and passes an infinite value width, which must end in a
    // hidden axis.
    x.SetPosition(50, 0, 0);
    EXPECT_FALSE(Calc(x, Settings(1, 10), 0, 1).visible);
}

TEST(AxesCalcTicks, MillisecondsByUnitFactor) {
    TAxesX x;
    x.SetPosition(50, 0, 400);
    TConfigAxis s = Settings(1, 5);
    // Four divisions of 0.005 s become steps of 5 once multiplied by 1000, and positions stay 100
    // pixels apart. Unscaled, the end value 0.02 printed without decimals reads "0".
    s.UnitFactor = 1000;
    Ticks t = Calc(x, s, 0, 0.02, {}, 0, true);
    EXPECT_EQ(t.labels, (MasStr{"0", "5", "10", "15", "20"}));
    EXPECT_EQ(t.positions, (MasInt{50, 150, 250, 350, 450}));
    t = Calc(x, s, 0, 0.02, {}, 0, false);  // not scaled without ScaleByUnit
    EXPECT_EQ(t.labels.back(), "0");
}

TEST(AxesCalcTicks, VerticalAxisGrowsUpwards) {
    TAxesY y;
    y.SetPosition(60, 10, 200);
    // Values grow upwards while pixels grow downwards: 25 of 100 lies 50 pixels above the bottom
    // at 210, so at 160. The list still starts with the smallest value.
    const Ticks t = Calc(y, Settings(1, 5), 0, 100);
    EXPECT_EQ(t.positions, (MasInt{210, 160, 110, 60, 10}));
    EXPECT_EQ(t.labels, (MasStr{"0", "25", "50", "75", "100"}));
}

TEST(AxesCalcTicks, VerticalLabelsKeepTwoPixelsApart) {
    TAxesY y;
    y.SetPosition(60, 10, 60);
    // 10 pixels a division: labels 11 high collide and every other one goes.
    const Ticks t = Calc(y, Settings(1, 7), 0, 6);
    // A label needs 11 + 2 = 13 pixels. One division offers 10 and two offer 20, so every second
    // label fits, and both ends remain.
    EXPECT_EQ(t.labels, (MasStr{"0", "2", "4", "6"}));
    EXPECT_EQ(t.positions, (MasInt{70, 50, 30, 10}));
}

TEST(AxesCalcTicks, TicksAtSamplePoints) {
    const MasReal times = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    TConfigAxis s = Settings(1, 3);
    s.TicksAtSamples = true;
    TAxesX x;
    x.SetPosition(20, 0, 500);
    // D = 5: the first sample at or past 5 is index 5; four samples lie below 10 after it.
    Ticks t = Calc(x, s, 0, 10, times);
    // After index 5 the step is 4 samples, which leads to 9, and the range end is added as its own
    // tick. Value 9 lies at 20 + 500 * 9 / 10 = 470.
    EXPECT_EQ(t.labels, (MasStr{"0", "5", "9", "10"}));
    EXPECT_EQ(t.positions, (MasInt{20, 270, 470, 520}));
    // From the first visible sample 3 on: D = 3.5, first 7, step 4.
    t = Calc(x, s, 3, 10, times, 3);
    // 3 + 3.5 = 6.5 falls between samples, so the tick moves on to the sample at 7.
    EXPECT_EQ(t.labels, (MasStr{"3", "7", "10"}));
    // Sample times in milliseconds.
    s.UnitFactor = 1000;
    const MasReal seconds = {0,     0.001, 0.002, 0.003, 0.004, 0.005,
                             0.006, 0.007, 0.008, 0.009, 0.01};
    t = Calc(x, s, 0, 0.01, seconds, 0, true);
    EXPECT_EQ(t.labels, (MasStr{"0", "5", "9", "10"}));
    // Ascending times are searched by bisection with the same ticks as the scan, also over
    // repeated times, a shift and a first visible sample.
    MasReal uneven;
    // Integer division repeats each millisecond three times and every seventh entry is moved by
    // 0.4 ms. That breaks the order, as in 0.002, 0.0024, 0.002 for i = 6 to 8, so the sort below
    // is needed before bisection can be used.
    for (int i = 0; i < 3000; ++i) uneven.push_back(i / 3 * 0.001 + (i % 7 == 0 ? 0.0004 : 0));
    std::sort(uneven.begin(), uneven.end());
    s.UnitFactor = 1;
    // Each row is min, max, first visible index and shift. Index 600 is where the times reach 0.2,
    // while index 2990 is near 0.996, well inside its range and with only ten samples left.
    for (const auto& [min, max, first, shift] : {std::tuple{0.0, 1.0, 0, 0.0},
                                                 {0.2, 0.7, 600, 0.0},
                                                 {-0.3, 0.5, 0, -0.25},
                                                 {0.9, 1.0, 2990, 0.0}}) {
        const Ticks scanned = Calc(x, s, min, max, uneven, first, false, shift, false);
        const Ticks bisected = Calc(x, s, min, max, uneven, first, false, shift, true);
        // Two empty results would also be equal, so the comparison counts only if there are ticks.
        EXPECT_GE(scanned.labels.size(), 2u);
        EXPECT_EQ(bisected.labels, scanned.labels) << min << " " << max;
        EXPECT_EQ(bisected.positions, scanned.positions) << min << " " << max;
    }
    // The vertical axis never takes sample values.
    TAxesY y;
    y.SetPosition(60, 10, 200);
    // Three evenly spaced ticks come out, where the horizontal axis gave four for the same
    // settings and times.
    EXPECT_EQ(Calc(y, s, 0, 10, times).labels.size(), 3u);
}

TEST(AxesCalcTicks, AutomaticDecimalsTellNeighbouringTicksApart) {
    // Ranges short against their values: a millisecond sampled at 20 kHz, and two milliseconds
    // a second after the trigger. The magnitude alone gives 4 and 3 decimals, under which
    // neighbouring ticks (and the last inner tick and the end) would read alike.
    MasReal fast, late;
    for (int i = 0; i <= 20; ++i) fast.push_back(i * 5e-5);
    for (int i = 0; i <= 20; ++i) late.push_back(1 + i * 1e-4);
    TConfigAxis samples = Settings(1, 10, 0.01, true, 4);
    samples.TicksAtSamples = true;
    struct Row {
        const char* what;
        TConfigAxis settings;
        double min, max;
        MasReal values;
    } rows[] = {
        {"1 ms at samples", samples, 0, 0.001, fast},
        {"1 ms in divisions", Settings(1, 10, 0.01, true, 4), 0, 0.001, {}},
        {"2 ms after 1 s", samples, 1, 1.002, late},
        {"2 ms after 1 s, decade step", Settings(0, 10, 0.01, true, 4), 1, 1.002, {}},
    };
    for (const Row& r : rows) {
        TAxesX x;
        x.SetPosition(50, 0, 1200);
        const Ticks t = Calc(x, r.settings, r.min, r.max, r.values);
        ASSERT_GE(t.labels.size(), 3u) << r.what;
        // In the third row the first inner tick is the sample 1.0003. With three decimals it would
        // read "1.000", the same as the start of the range.
        for (size_t i = 1; i < t.labels.size(); ++i)
            EXPECT_NE(t.labels[i], t.labels[i - 1]) << r.what << " at " << i;
    }
    // Ranges the magnitude rule already resolves keep its labels.
    TAxesX x;
    x.SetPosition(50, 300, 500);
    EXPECT_EQ(Calc(x, Settings(0, 10, 0.01, true, 4), 0, 1).labels[1], "0.1");
}

TEST(AxesCalcTicks, UntrustedSettingsNeitherDivideByZeroNorLoopForEver) {
    // A count of 1 leaves zero divisions to divide by. In mode 2 a zero, negative or NaN step
    // yields nothing, a tiny one is thinned to the room available, and one longer than the range
    // still yields ticks. Unknown modes must fall back to a layout that works even with step 0.
    struct Row {
        int mode, count;
        double step;
        bool anyTicks;
    } rows[] = {
        {1, 1, 0, true},
        {1, 0, 0, true},
        {1, -7, 0, true},
        {1, 1000000, 0, true},
        {2, 10, 0, false},
        {2, 10, -1, false},
        {2, 10, 1e-300, true},
        {2, 10, 1e-9, true},
        {2, 10, std::numeric_limits<double>::quiet_NaN(), false},
        {2, 10, 1e300, true},
        {7, 10, 0, true},
        {-1, 10, 0, true},
    };
    for (const auto& r : rows) {
        for (bool horizontal : {true, false}) {
            TAxesX x;
            TAxesY y;
            // The cast gives both branches the common base type, so the reference binds to the
            // real axis object. The two derived types alone would not combine.
            TAxes& axis = horizontal ? static_cast<TAxes&>(x) : y;
            axis.SetPosition(60, 10, 300);
            RecordingCanvas c;
            axis.Visible = true;
            TConfigAxis s = Settings(r.mode, r.count, r.step);
            s.AutoPrecision = true;
            s.Precision = 1000;
            axis.CalcTicks(c, false, 0, false, 0, 0, {}, s, 1.0 / 300, 1, 0);
            EXPECT_EQ(axis.TickCount > 0, r.anyTicks) << r.mode << " " << r.count << " " << r.step;
            // Whatever the count or step asks for, ticks are limited to about one per 6 pixels
            // plus the two ends, here 52.
            EXPECT_LE(axis.TickCount, 300 / 6 + 2);
            for (size_t i = 1; i < axis.TickPositions.size(); ++i)
                EXPECT_NE(axis.TickPositions[i], axis.TickPositions[i - 1]);
        }
    }
}

TEST(AxesCalcTicks, PrecisionFromAFileIsHeldAtFifteenDecimals) {
    TAxesY y;
    y.SetPosition(60, 10, 300);
    // Automatic precision is off, so the stored 1000 would reach the formatting directly if it
    // were not limited to 15.
    const Ticks t = Calc(y, Settings(1, 2, 0, false, 1000), 0, 1);
    ASSERT_EQ(t.labels.size(), 2u);
    EXPECT_EQ(t.labels[1], "1.000000000000000");
}

TEST(AxesCalcTicks, UnusableRangesGiveNoTicks) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Row {
        double min, max, upp;
    } rows[] = {{1, 0, 0.01},           {0, 1, 0},  {0, 1, -0.01}, {nan, 1, 0.01}, {0, inf, 0.01},
                {-1e308, 1e308, 1e306}, {0, 1, nan}};
    // The width of a pixel is passed directly instead of through Calc, so that it can contradict
    // the range. The rows cover a reversed range, a zero, negative or NaN width, ends that are not
    // finite, and finite ends whose difference of 2e308 overflows a double.
    for (const auto& r : rows) {
        TAxesX x;
        x.SetPosition(60, 10, 300);
        RecordingCanvas c;
        x.Visible = true;
        x.CalcTicks(c, false, 0, false, 0, 0, {}, Settings(0), r.upp, r.max, r.min);
        EXPECT_EQ(x.TickCount, 0) << r.min << " " << r.max;
        EXPECT_FALSE(x.Visible);
    }
    // Sample values far off the axis and a first visible index past the end.
    TAxesX x;
    x.SetPosition(60, 10, 300);
    TConfigAxis s = Settings(1, 5);
    s.TicksAtSamples = true;
    // A sample at 1e300 maps to a pixel no int can hold. Only the first label is checked, as the
    // point is that the layout survives.
    EXPECT_EQ(Calc(x, s, 0, 1, {0, 1e300, -1e300, 0.5}).labels.front(), "0");
    EXPECT_EQ(Calc(x, s, 0, 1, {0, 0.5, 1}, 99).labels, (MasStr{"0", "1"}));
    // The largest int shows that nothing is added to the first index before it is checked, which
    // would overflow. As with 99, only the range ends remain.
    EXPECT_EQ(Calc(x, s, 0, 1, {0, 0.5, 1}, std::numeric_limits<int>::max()).labels,
              (MasStr{"0", "1"}));
}

TEST(AxesCalcTicks, PlaceholderTicks) {
    TAxesY y;
    y.SetPosition(60, 10, 100);
    RecordingCanvas c;
    y.Visible = true;
    // Three placeholder labels divide the 100 pixels into four gaps of 25, with empty labels at
    // the ends. The zero range and zero pixel width, which otherwise hide the axis, do not matter
    // here.
    y.CalcTicks(c, false, 3, true, 0, 0, {}, Settings(0), 0, 0, 0);
    EXPECT_EQ(y.TickPositions, (MasInt{10, 35, 60, 85, 110}));
    EXPECT_EQ(y.TickLabels, (MasStr{"", "0", "0", "0", ""}));
    EXPECT_EQ(y.TickCount, 5);
    EXPECT_TRUE(y.Visible);
    // One digit of 7 pixels, a mark of 5 and a gap of 2.
    EXPECT_EQ(y.GetLabelSpace(c), 7 + 5 + 2);
}

TEST(AxesDraw, HorizontalMarksAndCentredLabels) {
    TAxesX x;
    x.SetPosition(50, 300, 400);
    TConfigAxis s = Settings(1, 5);
    s.UnitFactor = 1000;
    Calc(x, s, 0, 0.02, {}, 0, true);  // 0 5 10 15 20 at 50 150 250 350 450
    x.AxisColour = clBlue;
    x.TextColour = clRed;
    RecordingCanvas c;
    x.Draw(c);
    const auto lines = c.OpsOf(Kind::Line);
    // The axis line comes first and the five marks follow, so lines[2] belongs to the second tick.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0].points, (std::vector<TPoint>{{50, 300}, {450, 300}}));
    EXPECT_EQ(lines[2].points, (std::vector<TPoint>{{150, 300}, {150, 305}}));
    EXPECT_EQ(lines[2].pen.color, clBlue);
    const auto texts = c.OpsOf(Kind::Text);
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(texts[2].text, "10");
    // "10" is 14 pixels wide, so it starts 7 left of its tick, below the mark of 5 and a gap of 2.
    EXPECT_EQ(texts[2].points[0], (TPoint{250 - 7, 300 + 5 + 2}));
    EXPECT_EQ(texts[2].font.color, clRed);
    EXPECT_EQ(texts[2].brush.style, BrushStyle::Clear);

    RecordingCanvas hidden;
    // Label mode 1 leaves out the first and last labels, "0" and "20".
    x.LabelMode = 1;
    x.UseColours = false;
    x.Draw(hidden);
    EXPECT_EQ(hidden.OpsOf(Kind::Line).size(), 6u);  // the end marks stay
    EXPECT_EQ(hidden.Texts(), (std::vector<std::string>{"5", "10", "15"}));
    EXPECT_EQ(hidden.OpsOf(Kind::Line)[0].pen.color, clBtnFace);
    x.Visible = false;
    RecordingCanvas none;
    x.Draw(none);
    EXPECT_TRUE(none.Ops().empty());
}

TEST(AxesDraw, VerticalMarksAndLabelsLeftOfThem) {
    TAxesY y;
    y.SetPosition(60, 10, 200);
    Calc(y, Settings(1, 5), 0, 100);
    RecordingCanvas c;
    y.Draw(c);
    const auto lines = c.OpsOf(Kind::Line);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0].points, (std::vector<TPoint>{{60, 10}, {60, 210}}));
    EXPECT_EQ(lines[1].points, (std::vector<TPoint>{{60, 210}, {55, 210}}));
    const auto texts = c.OpsOf(Kind::Text);
    EXPECT_EQ(texts[4].text, "100");
    // "100" is 21 pixels wide and ends 2 pixels before the 5-pixel mark. Half the height of 11,
    // rounded down to 5, centres it on the tick.
    EXPECT_EQ(texts[4].points[0], (TPoint{60 - 21 - 5 - 2, 10 - 5}));
}

TEST(Grid, LinesAtInnerTicksOnly) {
    TAxesX x;
    x.SetPosition(50, 300, 400);
    // The ticks must exist before the grid draws, and both axes must outlive the grid, which holds
    // only their addresses.
    Calc(x, Settings(1, 5), 0, 4);  // 50 150 250 350 450
    TAxesY y;
    y.SetPosition(50, 100, 200);
    Calc(y, Settings(1, 3), 0, 2);  // 300 200 100
    TGrid g;
    g.AxisX = &x;
    g.AxisY = &y;
    g.SetRect(50, 100, 400, 200);
    g.PenStyle = PenStyle::Dot;
    RecordingCanvas c;
    // Draw moves the grid's corner from (50, 100) to (10, 20). The tick at x = 150 therefore lands
    // at 110, and the one at y = 200 at 120.
    g.Draw(c, 10, 20);
    const auto lines = c.OpsOf(Kind::Line);
    ASSERT_EQ(lines.size(), 4u);  // three inner x ticks, one inner y tick
    EXPECT_EQ(lines[0].points,
              (std::vector<TPoint>{{150 + 10 - 50, 300 + 20 - 100}, {110, 100 + 20 - 100}}));
    EXPECT_EQ(lines[3].points, (std::vector<TPoint>{{10, 120}, {410, 120}}));
    EXPECT_EQ(lines[3].pen.color, RGB(192, 192, 192));
    EXPECT_EQ(lines[3].pen.style, PenStyle::Dot);
    g.Visible = false;
    RecordingCanvas none;
    g.Draw(none, 0, 0);
    EXPECT_TRUE(none.Ops().empty());
}
