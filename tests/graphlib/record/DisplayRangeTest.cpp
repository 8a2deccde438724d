/*
 * Checks how a display settles its time range, which samples of each curve that range makes
 * visible, and how a sub-window then derives its value range and pixel scales. The displays are
 * built from in-memory channels. Show sets both ends and then calls ApplyXRange, which leaves
 * FirstVisible and LastVisible on the curves; RangeWindow fills in the axis settings and box size
 * and then calls CalcRanges, which reads those indices. The time range therefore has to be applied
 * before the value range. Further tests cover the lookup of curve values at one time, the change
 * event and the coordinate texts.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <limits>

#include "RecordFixtures.h"

namespace {

/// Two curves: 0, 0.1, ..., 1.0 s and 0.5 .. 1.5 s.
std::unique_ptr<TPoleCreate> TwoCurves() {
    return MakeDisplay({MemoryChannel("a", 1, Ramp(11, 0.1), Ramp(11, 1)),
                        MemoryChannel("b", 2, Ramp(11, 0.1, 0.5), Ramp(11, -1))});
}

const TGraph& Curve(const TPoleGraph& p, int w, int c = 0) {
    return *p.Windows[w]->Curves[c];
}

// Both ends are set before ApplyXRange runs, because it judges them as a pair: it may swap them,
// clamp them or widen them, and writes the result back to XStart and XEnd.
void Show(TPoleGraph& p, double start, double end) {
    p.SetXStart(start);
    p.SetXEnd(end);
    p.ApplyXRange();
}

}  // namespace

TEST(ApplyXRange, BothZeroShowsEverySample) {
    DefaultConfig cfg;
    auto p = TwoCurves();
    // A range of 0 to 0 asks for the whole record. The end becomes 1.5, the last time of the later
    // curve, and both curves show indices 0 to 10.
    Show(*p, 0, 0);
    EXPECT_DOUBLE_EQ(p->XStart, 0);
    EXPECT_DOUBLE_EQ(p->XEnd, 1.5);
    for (int w = 0; w < 2; ++w) {
        EXPECT_EQ(Curve(*p, w).FirstVisible, 0);
        EXPECT_EQ(Curve(*p, w).LastVisible, 10);
    }
}

TEST(ApplyXRange, SwapsAndClampsTheRange) {
    DefaultConfig cfg;
    auto p = TwoCurves();
    struct Case {
        double start, end, wantStart, wantEnd;
    };
    // The cases share one display, so a result must not depend on the range the case before left
    // behind. For 7 to 9 both ends lie past 1.5, and the whole record is shown instead of an empty
    // range.
    const std::vector<Case> cases = {
        {0.8, 0.3, 0.3, 0.8},  // backwards
        {-5, 0.4, 0, 0.4},     // start before the data
        {0.2, 99, 0.2, 1.5},   // end past the data
        {7, 9, 0, 1.5},        // both past the data
    };
    for (const Case& c : cases) {
        Show(*p, c.start, c.end);
        EXPECT_DOUBLE_EQ(p->XStart, c.wantStart) << c.start << ".." << c.end;
        EXPECT_DOUBLE_EQ(p->XEnd, c.wantEnd) << c.start << ".." << c.end;
    }
}

TEST(ApplyXRange, ZoomBetweenSamplesWidensToTheBracketingSamples) {
    DefaultConfig cfg;
    auto p = MakeDisplay({MemoryChannel("a", 1, {0, 1, 2, 3}, {0, 1, 2, 3})});
    // No sample lies between 1.2 and 1.4, so the range itself moves out to the samples at 1 and 2.
    // A range that has samples inside, such as 1.5 to 4.5 in a later test, keeps its ends.
    Show(*p, 1.2, 1.4);
    EXPECT_EQ(Curve(*p, 0).FirstVisible, 1);
    EXPECT_EQ(Curve(*p, 0).LastVisible, 2);
    EXPECT_DOUBLE_EQ(p->XStart, 1);
    EXPECT_DOUBLE_EQ(p->XEnd, 2);
    EXPECT_DOUBLE_EQ(p->PrevXStart, 0);  // SetXStart kept the previous value
}

TEST(FindVisibleRange, IncludesTheBracketingSamplesAndMarksNone) {
    // The search needs only the curve's samples and TimeShift, so a null window pointer is enough
    // here.
    TGraph c(nullptr);
    c.SetSamples({0, 1, 2, 3, 4}, {0, 0, 0, 0, 0});
    struct Case {
        double shift, start, end;
        int first, last;
    };
    // The first index is the last sample at or before the start, the last index the first sample
    // at or after the end: 1.5 to 2.5 gives 1 and 3. With nothing visible the pair is -1 and -2,
    // so a loop from first to last runs zero times. A shift of 10 puts sample 1 at time 11, just
    // before 11.5.
    const std::vector<Case> cases = {
        {0, 1.5, 2.5, 1, 3},    {0, 1, 3, 1, 3},   {0, -1, 10, 0, 4},
        {0, 0.5, 0.7, 0, 1},    {0, 5, 6, -1, -2},  // the curve ends before the start
        {0, -3, -1, -1, -2},                        // starts after the end
        {10, 11.5, 12.5, 1, 3},                     // shifted times
        {0, 2, 2, 2, 2},
    };
    for (const Case& k : cases) {
        c.TimeShift = k.shift;
        c.FindVisibleRange(k.start, k.end);
        EXPECT_EQ(c.FirstVisible, k.first) << k.start << ".." << k.end;
        EXPECT_EQ(c.LastVisible, k.last) << k.start << ".." << k.end;
    }
}

TEST(FindVisibleRange, UnorderedTimesAreSearchedInOrder) {
    TGraph c(nullptr);
    c.SetSamples({0, 2, 1, 3}, {0, 0, 0, 0});
    // Index 2 also brackets 1.5, since 1 <= 1.5 < 3, so a binary search could settle there and
    // hide samples 0 and 1.
    c.FindVisibleRange(1.5, 2.5);
    EXPECT_EQ(c.FirstVisible, 0);  // first i with t(i) <= 1.5 < t(i + 1)
    EXPECT_EQ(c.LastVisible, 3);   // last i with t(i - 1) < 2.5 <= t(i)
}

TEST(PoleGraph, MinTimeStepIgnoresEqualAndDecreasingTimes) {
    DefaultConfig cfg;
    // The steps of "a" are 0, 0.5, -0.1 and 1, so its smallest usable step is 0.5 and the 0.3 of
    // "b" wins. On average "a" advances 1.4 / 4 = 0.35 per step, which again leaves 0.3 as the
    // smaller.
    auto p = MakeDisplay({MemoryChannel("a", 1, {0, 0, 0.5, 0.4, 1.4}, {0, 0, 0, 0, 0}),
                          MemoryChannel("b", 2, {1, 1.3}, {0, 0})});
    EXPECT_DOUBLE_EQ(p->GetMinTimeStep(), 0.3);
    EXPECT_DOUBLE_EQ(p->GetMinMeanStep(), 0.3);
    auto empty = MakeDisplay({});
    // Without curves the results are plain zeros, so a caller must not divide by this step
    // unchecked.
    EXPECT_EQ(empty->GetMinTimeStep(), 0);
    EXPECT_EQ(empty->GetMinX(), 0);
    EXPECT_EQ(empty->GetMaxX(), 0);
}

TEST(PoleGraph, MinAndMaxXIncludeTimeShifts) {
    DefaultConfig cfg;
    TData a = MemoryChannel("a", 1, {0, 1}, {0, 0});
    // The shift moves "a" to -0.25 .. 0.75, so the minimum comes from "a" and the maximum from
    // "b".
    a.TimeShift = -0.25;
    auto p = MakeDisplay({a, MemoryChannel("b", 2, {0, 2}, {0, 0})});
    EXPECT_DOUBLE_EQ(p->GetMinX(), -0.25);
    EXPECT_DOUBLE_EQ(p->GetMaxX(), 2);
}

TEST(PoleGraph, CountsCurveKinds) {
    DefaultConfig cfg;
    auto p = MakeDisplay({MemoryChannel("a", 1, {0}, {0}, 0), MemoryChannel("d", 1, {0}, {0}, 1),
                          MemoryChannel("x", 2, {0}, {0}, 2)});
    int analog = 0, discrete = 0;
    p->CountCurveKinds(analog, discrete);
    EXPECT_EQ(analog, 2);  // kind 2 counts as analog here
    EXPECT_EQ(discrete, 1);
    // For the same three curves this counter gives 1 where CountCurveKinds gives 2, so the two
    // can't stand in for each other.
    EXPECT_EQ(p->CountAnalogCurves(), 1);
}

TEST(TimeScrollChange, SameRangeDoesNothingNewRangeFiresTheEvent) {
    DefaultConfig cfg;
    FakeHost host;
    auto p = MakeDisplay({MemoryChannel("a", 1, Ramp(11, 0.1), Ramp(11, 1))}, &host);
    int fired = 0;
    p->OnRangeChange = [&] { ++fired; };
    // Reading the ends back makes the first call pass exactly the values already held, which
    // counts as no change. After the second call the old start is in PrevXStart.
    const double s = p->XStart, e = p->XEnd;
    p->TimeScrollChange(s, e);
    EXPECT_EQ(fired, 0);
    p->TimeScrollChange(0.2, 0.6);
    EXPECT_EQ(fired, 1);
    EXPECT_DOUBLE_EQ(p->XStart, 0.2);
    EXPECT_DOUBLE_EQ(p->XEnd, 0.6);
    EXPECT_DOUBLE_EQ(p->PrevXStart, s);
}

TEST(GetCurveValuesAt, ASampleShowsItselfBetweenAnalogLinearDiscreteTheLower) {
    DefaultConfig cfg;
    TData a = MemoryChannel("a", 1, {0, 1, 2, 3}, {0, 10, NAN, 30});  // sample 2 missing
    a.Scale = 2;
    TData d = MemoryChannel("d", 1, {0, 1, 2, 3}, {1, 0, 1, 1}, 1);
    TData late = MemoryChannel("late", 1, {5, 6}, {1, 1});
    auto p = MakeDisplay({a, d, late});
    struct Case {
        double t;
        double a, d;  // NaN: no value
    };
    // At 0.25 the line gives 2.5 and the scale of 2 makes it 5, while the discrete curve takes the
    // lower of its neighbours 1 and 0.
    const Case cases[] = {
        {0.25, 5, 0},   // between: the line (times 2) and the lower state
        {0, 0, 1},      // the last 1 before its change to 0 reads 1
        {1, 20, 0},     // a sample right before a gap
        {1.5, NAN, 0},  // between a sample and a gap: no value
        {2, NAN, 1},    // the gap
        {3, 60, 1},     // the last sample
    };
    for (const Case& c : cases) {
        // The array holds one entry per curve of the window. The -1 shows which entries were
        // written: "late" starts at 5, after every time asked for, so a caller must preset the
        // entries itself.
        MasReal v = {-1, -1, -1};
        p->Windows[0]->GetCurveValuesAt(c.t, v);
        // NaN equals nothing, not even itself, so a missing value needs its own check.
        if (std::isnan(c.a))
            EXPECT_TRUE(std::isnan(v[0])) << c.t;
        else
            EXPECT_DOUBLE_EQ(v[0], c.a) << c.t;
        EXPECT_EQ(v[1], c.d) << c.t;
        EXPECT_EQ(v[2], -1) << c.t << ": outside its samples the entry is left alone";
    }
}

TEST(PoleGraph, CoordinateReadout) {
    DefaultConfig cfg;
    TPoleCreate p;
    p.Config.AxisX.UnitFactor = 1;
    EXPECT_EQ(p.CoordinatesText(-1, 2.5, 0.125), "T=0.1250   cек     Y=2.5000      ");
    p.Config.AxisX.UnitFactor = 1000;
    // The arguments are the time difference, the value and the time. A factor of 1000 turns 0.125
    // into 125 and 0.002 into 2, and a difference of -1 leaves out the dT part, as in the text
    // above.
    EXPECT_EQ(p.CoordinatesText(0.002, -1, 0.125),
              "T=125.0000 мcек     Y=-1.0000          dT=2.0000   мсек");

    struct Bar : IStatusBar {
        int PanelCount() const override { return panels; }
        void SetPanelText(int i, const std::string& t) override { texts[i] = t; }
        int panels = 1;
        std::string texts[2];
    } bar;
    p.StatusBar = &bar;
    // The text goes to panel 1, which does not exist when the bar has a single panel, so the count
    // has to be checked first.
    p.ShowCoordinates(-1, 0, 0);
    EXPECT_EQ(bar.texts[1], "");  // a single panel shows nothing
    bar.panels = 2;
    p.ShowCoordinates(-1, 0, 0);
    EXPECT_NE(bar.texts[1], "");
    p.ClearCoordinates();
    EXPECT_EQ(bar.texts[1], "");
}

// --- Value ranges of a sub-window -------------------------------------------------------------

namespace {

// Mode, zero flag, factor and box size are overwritten on each call, but Min, Max, YMin and YMax
// are not, which the tests of modes 2 and 3 rely on. The result refers into the display, so it
// shows the outcome of later calls too.
TWindowGraph& RangeWindow(TPoleGraph& p, int scaleMode, bool includeZero, double factor = 0.9) {
    TWindowGraph& w = *p.Windows[0];
    w.AxisSettings.ScaleMode = scaleMode;
    w.AxisSettings.IncludeZero = includeZero;
    w.AxisSettings.Scale = factor;
    w.BoxWidth = 100;
    w.BoxHeight = 50;
    w.CalcRanges();
    return w;
}

}  // namespace

TEST(CalcRanges, AutomaticFromVisibleSamplesInterpolatedAtTheEdges) {
    DefaultConfig cfg;
    auto p = MakeDisplay({MemoryChannel("a", 1, Ramp(9, 1), Ramp(9, 10, 10))});
    Show(*p, 1.5, 4.5);
    TWindowGraph& w = RangeWindow(*p, 0, false);
    // The values follow 10 + 10t, so the cut edges at 1.5 and 4.5 read 25 and 55, though no sample
    // lies there.
    EXPECT_DOUBLE_EQ(w.YMin, 25);
    EXPECT_DOUBLE_EQ(w.YMax, 55);
    EXPECT_DOUBLE_EQ(w.XPerPixel, 3.0 / 100);
    EXPECT_DOUBLE_EQ(w.YPerPixel, 30.0 / 50);
    RangeWindow(*p, 0, true);
    EXPECT_DOUBLE_EQ(w.YMin, 0);
    EXPECT_DOUBLE_EQ(w.YMax, 55);
}

TEST(CalcRanges, AutomaticUsesTheScaleAndEffectiveAbsoluteScale) {
    DefaultConfig cfg;
    TData a = MemoryChannel("a", 1, {0, 1, 2}, {1, 2, 3});
    a.Scale = -2;
    auto p = MakeDisplay({a});
    TWindowGraph& w = RangeWindow(*p, 0, false);
    // Scaling 1 .. 3 by -2 reverses the order, so the minimum has to be taken after scaling. The
    // effective view uses 2 instead and gives 2 .. 6.
    EXPECT_DOUBLE_EQ(w.YMin, -6);
    EXPECT_DOUBLE_EQ(w.YMax, -2);
    p->Windows[0]->Curves[0]->EffectiveView = true;
    RangeWindow(*p, 0, false);
    EXPECT_DOUBLE_EQ(w.YMin, 2);
    EXPECT_DOUBLE_EQ(w.YMax, 6);
}

TEST(CalcRanges, AutomaticWithNothingVisibleFallsBackToTheDataOrUnitRange) {
    DefaultConfig cfg;
    auto p =
        MakeDisplay({MemoryChannel("a", 1, {0, 1}, {3, 7}), MemoryChannel("b", 2, {5, 6}, {0, 0})});
    for (auto& w : p->Windows)
        for (auto& c : w->Curves) {
            c->FirstVisible = -1;
            c->LastVisible = -2;
        }
    TWindowGraph& w = RangeWindow(*p, 0, false);
    EXPECT_DOUBLE_EQ(w.YMin, 3);
    EXPECT_DOUBLE_EQ(w.YMax, 7);
    EXPECT_GT(w.YPerPixel, 0);

    auto empty = MakeDisplay({MemoryChannel("e", 1, {}, {})});
    TWindowGraph& e = RangeWindow(*empty, 0, false);
    EXPECT_DOUBLE_EQ(e.YMin, -1);
    EXPECT_DOUBLE_EQ(e.YMax, 1);
}

TEST(CalcRanges, ByFactorManualAndPerWindow) {
    DefaultConfig cfg;
    auto p = MakeDisplay({MemoryChannel("a", 1, {0, 1}, {10, 30})});
    TWindowGraph& w = RangeWindow(*p, 1, false, 0.5);
    // The data spans 20 around the centre 20. A factor of 0.5 means the data fills half the
    // height, so the range spans 40, from 0 to 40.
    EXPECT_DOUBLE_EQ(w.YMin, 0);
    EXPECT_DOUBLE_EQ(w.YMax, 40);
    RangeWindow(*p, 1, false, 0);  // a factor of 0 is 1: the data range exactly
    EXPECT_DOUBLE_EQ(w.YMin, 10);
    EXPECT_DOUBLE_EQ(w.YMax, 30);
    RangeWindow(*p, 1, true, 1);
    EXPECT_DOUBLE_EQ(w.YMin, 0);

    w.AxisSettings.Min = -5;
    w.AxisSettings.Max = 5;
    RangeWindow(*p, 2, false);
    EXPECT_DOUBLE_EQ(w.YMin, -5);
    EXPECT_DOUBLE_EQ(w.YMax, 5);
    w.AxisSettings.Max = -5;  // not above Min: the data range
    RangeWindow(*p, 2, false);
    EXPECT_DOUBLE_EQ(w.YMin, 10);
    EXPECT_DOUBLE_EQ(w.YMax, 30);

    w.YMin = -123;
    w.YMax = 456;
    // Mode 3 leaves the window's own YMin and YMax as they stand.
    RangeWindow(*p, 3, false);
    EXPECT_DOUBLE_EQ(w.YMin, -123);
    EXPECT_DOUBLE_EQ(w.YMax, 456);
}

TEST(CalcRanges, LaneWindowTakesTheDataRangeAndZeroSizeGivesZeroScales) {
    DefaultConfig cfg;
    auto p = MakeDisplay(
        {MemoryChannel("d", 1, {0, 1}, {0, 1}, 1), MemoryChannel("e", 1, {0, 1}, {4, 0}, 1)});
    // Mode 2 is asked for, but a window of discrete curves only ignores it and takes the data
    // range.
    TWindowGraph& w = RangeWindow(*p, 2, false);
    EXPECT_DOUBLE_EQ(w.YMin, 0);
    EXPECT_DOUBLE_EQ(w.YMax, 4);
    // CalcRanges is called directly, since RangeWindow would put the box size back. A zero or
    // negative size gives a scale of 0, which users of the scale must expect.
    w.BoxWidth = 0;
    w.BoxHeight = -3;
    w.CalcRanges();
    EXPECT_EQ(w.XPerPixel, 0);
    EXPECT_EQ(w.YPerPixel, 0);
}

TEST(CalcScale, EqualScalesGrowTheNarrowerRange) {
    DefaultConfig cfg;
    auto p = MakeDisplay({MemoryChannel("a", 1, {0, 1}, {0, 1})});
    TWindowGraph& w = *p->Windows[0];
    w.BoxWidth = 100;
    w.BoxHeight = 100;
    w.XMin = 0;
    w.XMax = 10;
    w.YMin = 0;
    w.YMax = 1;
    // Alone, X would need 10 / 100 = 0.1 per pixel and Y 0.01. The larger scale wins, so nothing
    // is cut off, and Y grows to 100 * 0.1 = 10 around its centre 0.5.
    w.EqualScales = true;
    w.CalcScale();
    EXPECT_DOUBLE_EQ(w.XPerPixel, 0.1);
    EXPECT_DOUBLE_EQ(w.YPerPixel, 0.1);
    EXPECT_DOUBLE_EQ(w.YMin, -4.5);
    EXPECT_DOUBLE_EQ(w.YMax, 5.5);
}
