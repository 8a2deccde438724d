/*
 * Runs the processing steps of a display (spline, digital filter, zero correction and effective
 * values) on curves built in memory and checks the samples they leave behind. Each step works in
 * place on the curves of all windows and obeys switches in the display's Config, which the tests
 * set after building it. A step that cannot be carried out leaves the samples as they were, and
 * discrete curves pass through unchanged. Nothing is arranged or painted.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/BusyCursor.h"

#include "RecordFixtures.h"

namespace {

// Three windows with one curve each: analog a and b in windows 0 and 1, discrete d in window 2.
// The arguments move b in time or change its length, which is how the tests break the shared time
// base.
std::unique_ptr<TPoleCreate> Record(double shiftOfB = 0, int nB = 64) {
    TData a = MemoryChannel("a", 1, Ramp(64, 0.001), Sine(Ramp(64, 0.001), 1));
    TData b = MemoryChannel("b", 2, Ramp(nB, 0.001), Sine(Ramp(nB, 0.001), 2));
    b.TimeShift = shiftOfB;
    TData d = MemoryChannel("d", 3, Ramp(64, 0.001), MasReal(64, 1), 1);
    return MakeDisplay({a, b, d});
}

// Returns a reference into the display, so it shows later changes to the curve; a test that needs
// the old samples copies the array first.
const TGraph& Curve(const TPoleGraph& p, int w) {
    return *p.Windows[w]->Curves[0];
}

}  // namespace

TEST(Processing, SwitchesOffLeaveEveryCurveAlone) {
    DefaultConfig cfg;
    auto p = Record();
    const MasReal before = Curve(*p, 0).Values;
    p->Config.SplineOn = p->Config.FilterOn = p->Config.ZeroDrift = false;
    p->ApplySpline();
    p->ApplyDigitalFilter();
    p->ApplyZeroCorrection();
    EXPECT_EQ(Curve(*p, 0).Values, before);
    EXPECT_EQ(Curve(*p, 0).Count, 64);
}

TEST(Processing, SplineReplacesAnalogSamplesOnly) {
    DefaultConfig cfg;
    auto p = Record();
    p->Config.SplineOn = true;
    p->Config.SplineDivision = 5;
    p->ApplySpline();
    // A cubic piece is made for each of the 64 - 3 = 61 inner segments, at 5 points each: 305.
    EXPECT_EQ(Curve(*p, 0).Count, (64 - 3) * 5);
    EXPECT_EQ(Curve(*p, 0).Times.size(), Curve(*p, 0).Values.size());
    EXPECT_EQ(Curve(*p, 2).Count, 64);  // discrete untouched
    // Too few points for a spline: the samples stay.
    auto shortOne = MakeDisplay({MemoryChannel("s", 1, {0, 1, 2}, {1, 2, 3})});
    shortOne->Config.SplineOn = true;
    shortOne->ApplySpline();
    // With three samples the count above would be (3 - 3) * 5 = 0, which would empty the curve.
    EXPECT_EQ(Curve(*shortOne, 0).Values, (MasReal{1, 2, 3}));
}

TEST(Processing, ASplineBeyondTheSampleLimitKeepsTheSamples) {
    DefaultConfig cfg;
    const int n = 400000;  // at 100 points per segment: 40 million points
    auto p = MakeDisplay({MemoryChannel("long", 1, Ramp(n, 1e-4), MasReal(n, 1.0))});
    p->Config.SplineOn = true;
    p->Config.SplineDivision = 100;
    p->ApplySpline();
    // The result would have (400000 - 3) * 100 = 39999700 points.
    EXPECT_EQ(Curve(*p, 0).Count, n);
}

TEST(Processing, ZeroCorrectionSubtractsTheMeanOfAnalogCurves) {
    DefaultConfig cfg;
    auto p = MakeDisplay(
        {MemoryChannel("a", 1, {0, 1, 2}, {1, 2, 6}), MemoryChannel("d", 2, {0, 1}, {1, 1}, 1)});
    p->Config.ZeroDrift = true;
    p->ApplyZeroCorrection();
    // The mean is (1 + 2 + 6) / 3 = 3. The discrete curve has a mean of 1 and would turn into
    // zeros if it were corrected too.
    EXPECT_EQ(Curve(*p, 0).Values, (MasReal{-2, -1, 3}));
    EXPECT_EQ(Curve(*p, 1).Values, (MasReal{1, 1}));
}

TEST(Processing, GapsOfTheRecordStayGapsAndTakeNoPart) {
    DefaultConfig cfg;
    const double gap = std::nan("");
    const int n = 256;
    MasReal t = Ramp(n, 0.001), v(n);
    for (int i = 0; i < n; ++i) v[i] = 2 + std::sin(i * 0.3);
    v[100] = gap;
    auto p = MakeDisplay(
        {MemoryChannel("a", 1, {0, 1, 2, 3}, {1, gap, 2, 6}), MemoryChannel("b", 2, t, v)});
    p->Config.ZeroDrift = true;
    p->ApplyZeroCorrection();
    const MasReal& a = Curve(*p, 0).Values;
    // 1 - 3 = -2. Dividing by all four samples would make the mean 2.25.
    EXPECT_EQ(a[0], -2);  // the mean of 1, 2 and 6
    EXPECT_TRUE(std::isnan(a[1]));
    EXPECT_EQ(a[3], 3);
    // The filter would spread the gap over the whole curve: the curve keeps its samples.
    const MasReal before = Curve(*p, 1).Values;
    p->Config.FilterOn = true;
    p->ApplyDigitalFilter();
    // NaN is not equal to itself, so comparing the whole arrays would fail even when nothing has
    // changed. The length, one ordinary sample and the gap are checked instead.
    EXPECT_EQ(Curve(*p, 1).Values.size(), before.size());
    EXPECT_EQ(Curve(*p, 1).Values[5], before[5]);
    EXPECT_TRUE(std::isnan(Curve(*p, 1).Values[100]));
}

TEST(CheckTimeArrays, SameEvenBaseAndWhatBreaksIt) {
    DefaultConfig cfg;
    bool same = false, even = false;
    Record()->CheckTimeArrays(same, even);
    EXPECT_TRUE(same);
    EXPECT_TRUE(even);
    // A shift of 0.5 microseconds against a step of 1 ms; the next one, 10 microseconds, is
    // already too much.
    Record(0.0000005)->CheckTimeArrays(same, even);
    EXPECT_TRUE(same);  // within the tolerance
    Record(0.00001)->CheckTimeArrays(same, even);
    EXPECT_FALSE(same);
    // No shift, but b is one sample shorter than a.
    Record(0, 63)->CheckTimeArrays(same, even);
    EXPECT_FALSE(same);
    auto uneven =
        MakeDisplay({MemoryChannel("a", 1, {0, 0.001, 0.001, 0.0015, 0.003}, {0, 0, 0, 0, 0})});
    uneven->CheckTimeArrays(same, even);
    EXPECT_FALSE(even);
    auto none = MakeDisplay({});
    // With no curves there is nothing to disagree, so both answers are true; even was false after
    // the call before, so it must be written here.
    none->CheckTimeArrays(same, even);
    EXPECT_TRUE(same);
    EXPECT_TRUE(even);
}

TEST(Processing, FilterKeepsAnEvenSharedBaseAndResamplesOtherwise) {
    DefaultConfig cfg;
    auto p = Record();
    p->Config.FilterOn = true;
    p->Config.FilterOrder = 1;
    p->Config.FilterLevel = 1;
    const MasReal times = Curve(*p, 0).Times;
    p->ApplyDigitalFilter();
    EXPECT_EQ(Curve(*p, 0).Times, times);
    // Shows that the filter did run: the times are kept, but the values differ from the input.
    EXPECT_NE(Curve(*p, 0).Values, Sine(times, 1));
    EXPECT_EQ(Curve(*p, 2).Values, MasReal(64, 1));  // discrete untouched

    // Half a step of shift is far beyond the tolerance, so the curves no longer share a base.
    auto shifted = Record(0.0005);
    shifted->Config.FilterOn = true;
    shifted->Config.FilterOrder = 1;
    shifted->Config.FilterLevel = 1;
    shifted->ApplyDigitalFilter();
    // Resampled onto the display's grid: from 0 to 0.0635 s at 0.001 s.
    const TGraph& a = Curve(*shifted, 0);
    // The step fits 63 whole times into 0.0635 s, which gives 64 points counting the one at 0.
    EXPECT_EQ(a.Count, 64);
    EXPECT_DOUBLE_EQ(a.Times.front(), 0);
    EXPECT_EQ(Curve(*shifted, 1).Count, 64);
}

TEST(Processing, FilterGridHoldsTheEdgesOfShiftedCurves) {
    DefaultConfig cfg;
    // Two constant curves, one shifted by 10 ms: the display's grid runs past the data of
    // each at one end, where the edge value is held and the filter keeps the constant.
    TData a = MemoryChannel("a", 1, Ramp(64, 0.001), MasReal(64, 5.0));
    TData b = MemoryChannel("b", 2, Ramp(64, 0.001), MasReal(64, 5.0));
    b.TimeShift = 0.01;
    auto p = MakeDisplay({a, b});
    p->Config.FilterOn = true;
    p->Config.FilterOrder = 2;
    p->Config.FilterLevel = 2;
    p->ApplyDigitalFilter();
    for (int w = 0; w < 2; ++w) {
        const TGraph& c = Curve(*p, w);
        // Curve a covers 0 to 0.063 s and b 0.010 to 0.073 s, so the common grid has 74 points.
        // Ten of them lie past the end of a and ten before the start of b.
        ASSERT_EQ(c.Count, 74);
        for (int i = 0; i < c.Count; ++i) EXPECT_NEAR(c.Values[i], 5.0, 1e-9) << w << " " << i;
    }
}

TEST(Processing, FilterGridBeyondTheSampleLimitKeepsEveryCurve) {
    DefaultConfig cfg;
    // The curves need resampling (different lengths), and one close pair of samples makes the
    // step 1 ns: a grid of a billion points over the second of data.
    const MasReal ta = {0, 1e-9, 0.5, 1.0}, tb = {0, 0.5, 1.0};
    auto p = MakeDisplay(
        {MemoryChannel("a", 1, ta, {1, 2, 3, 4}), MemoryChannel("b", 2, tb, {5, 6, 7})});
    p->Config.FilterOn = true;
    p->Config.FilterOrder = 1;
    p->Config.FilterLevel = 1;
    p->ApplyDigitalFilter();
    // The curve without the close pair must stay as it was too, since the grid is common to both.
    EXPECT_EQ(Curve(*p, 0).Times, ta);
    EXPECT_EQ(Curve(*p, 0).Values, (MasReal{1, 2, 3, 4}));
    EXPECT_EQ(Curve(*p, 1).Times, tb);
    EXPECT_EQ(Curve(*p, 1).Values, (MasReal{5, 6, 7}));
}

TEST(Processing, FilterLeavesASignalTooShortForIt) {
    DefaultConfig cfg;
    auto p = MakeDisplay({MemoryChannel("a", 1, {0, 1, 2, 3}, {1, 2, 3, 4})});
    p->Config.FilterOn = true;
    p->Config.FilterOrder = 10;
    p->Config.FilterLevel = 1;
    // Four samples against a filter of order 10.
    p->ApplyDigitalFilter();
    EXPECT_EQ(Curve(*p, 0).Values, (MasReal{1, 2, 3, 4}));
}

TEST(EffectiveValues, OnlyRecordFormatsGetAlternatePairsAndSwitchViews) {
    DefaultConfig cfg;
    MasReal t = Ramp(400, 0.0005);
    auto p = MakeDisplay(
        {MemoryChannel("a", 1, t, Sine(t, 10)), MemoryChannel("d", 2, t, MasReal(400, 1), 1)});
    p->CalcEffectiveValues();  // built in memory: nothing
    EXPECT_TRUE(Curve(*p, 0).AltTimes.empty());
    for (int format : {4, 5, 100, 255}) {
        p->SourceFormat = format;
        p->SetValueView(1);
        EXPECT_EQ(p->ValueView, 0) << format;
    }

    p->SourceFormat = 1;
    // The effective values are computed but not shown: they wait in the alternate pair while the
    // curve keeps its 400 samples.
    ConfigGraph.ViewEffective = 0;
    p->CalcEffectiveValues();
    const TGraph& a = Curve(*p, 0);
    ASSERT_FALSE(a.AltTimes.empty());
    EXPECT_FALSE(a.EffectiveView);
    EXPECT_EQ(a.Count, 400);
    // The effective value of a sine is its amplitude over the square root of 2, here about 7.07.
    EXPECT_NEAR(a.AltValues.back(), 10 / std::sqrt(2.0), 0.05);
    EXPECT_TRUE(Curve(*p, 1).AltTimes.empty());

    p->SetValueView(1);
    EXPECT_EQ(p->ValueView, 1);
    EXPECT_TRUE(a.EffectiveView);
    EXPECT_NEAR(a.Values.back(), 10 / std::sqrt(2.0), 0.05);
    // Showing the other view exchanges the two pairs of arrays, which may differ in length, so
    // Count has to follow.
    EXPECT_EQ(a.Count, static_cast<int>(a.Times.size()));
    const MasReal shown = a.Values;
    // As the views are exchanged, a second exchange would bring the samples back; asking for the
    // view already shown must do nothing.
    p->SetValueView(1);  // already shown: nothing
    EXPECT_EQ(a.Values, shown);
    p->SetValueView(0);
    EXPECT_FALSE(a.EffectiveView);
    EXPECT_EQ(a.Count, 400);

    ConfigGraph.ViewEffective = 1;
    auto q = MakeDisplay({MemoryChannel("a", 1, t, Sine(t, 10))});
    q->SourceFormat = 0;
    q->CalcEffectiveValues();
    EXPECT_EQ(q->ValueView, 1);
    EXPECT_TRUE(Curve(*q, 0).EffectiveView);
    // With ViewEffective set the calculation switches the view itself, so the original samples end
    // up in the alternate pair.
    EXPECT_EQ(Curve(*q, 0).AltValues, Sine(t, 10));
}

TEST(EffectiveValues, NegativeScaleShowsPositiveEffectiveValues) {
    TGraph c(nullptr);
    c.Scale = -2;
    EXPECT_EQ(c.GetScale(), -2);
    c.EffectiveView = true;
    // An effective value is a magnitude, so the sign of the scale is dropped; -2 would show it
    // below zero.
    EXPECT_EQ(c.GetScale(), 2);
}

TEST(ProcessingCaption, EnabledItemsInOrder) {
    DefaultConfig cfg;
    TPoleCreate p;
    std::string s = "x";
    p.Config.ZeroDrift = p.Config.FilterOn = p.Config.SplineOn = false;
    p.GetProcessingCaption(s);
    // The text given in is replaced, not added to, and nothing enabled leaves it empty.
    EXPECT_EQ(s, "");
    p.Config.FilterOn = true;
    p.Config.FilterOrder = 4;
    p.Config.FilterLevel = 3;
    p.Config.SplineOn = true;
    p.Config.SplineDivision = 5;
    p.GetProcessingCaption(s);
    // The brackets hold the filter's order and level, then the spline's division.
    EXPECT_EQ(s, " [цифровой фильтр (4,3), сплайн (5)]");
    p.Config.ZeroDrift = true;
    p.GetProcessingCaption(s);
    EXPECT_EQ(s, " [коррекция нуля, цифровой фильтр (4,3), сплайн (5)]");
}

TEST(EffectiveValues, ComputedUnderTheHourglass) {
    DefaultConfig cfg;
    std::vector<bool> shown;
    BusyCursor::SetHandler([&](bool busy) { shown.push_back(busy); });
    MasReal t = Ramp(400, 0.0005);
    auto p = MakeDisplay({MemoryChannel("a", 1, t, Sine(t, 10))});
    p->SourceFormat = 1;
    p->CalcEffectiveValues();
    // The handler refers to the local vector shown, so it must be removed before the test ends.
    BusyCursor::SetHandler(nullptr);
    // Switched on once and off once, in that order.
    EXPECT_EQ(shown, (std::vector<bool>{true, false}));
}
