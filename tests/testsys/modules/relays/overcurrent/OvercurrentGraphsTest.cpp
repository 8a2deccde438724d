// The overcurrent graphs on a preview without a window: the curve, its band and the point
// times of the active characteristic, the results by verdict, the markers, the sample graph;
// and the numeric edits of the window with their limits and what they refresh.

#include <gtest/gtest.h>

#include <cmath>

#include "tests/testsys/modules/relays/overcurrent/OvercurrentFixtures.h"
#include "testsys/modules/relays/OvercurrentEdits.h"
#include "testsys/modules/relays/OvercurrentGraphs.h"

namespace {

// Checks what the graph builders put into a preview that has no window, then how typed field
// values are limited and stored. The fixture gives the object one definite-time characteristic and
// three currents around its pick-up, creates the series and sets up the preview from that object.
// Tests then change the object directly and call a builder again, because the preview shows a
// change only after such a call. The edit test at the end works on its own objects and needs no
// preview.
class OvercurrentGraphs : public ::testing::Test {
protected:
    void SetUp() override {
        o.Config.RangeAC.IRange.Default = 5;
        o.Config.RangeAC.IRange.Max = 20;
        // The set current is a multiple of the 5 A nominal, so the stage picks up at 1.5 * 5 = 7.5
        // A. The 6 A point therefore lies below pick-up, and 9 A and 12 A lie above it.
        o.HitLL = o.ActiveHIT = AddToLibrary(o, Definite(1.5, 0.5, "ДТ"));
        for (double i : {6.0, 9.0, 12.0}) {
            TPointITRange p;
            p.Current = i;
            o.Points.push_back(p);
        }
        CreateOvercurrentSeries(preview, o.Colors);
        SetupOvercurrentPreview(preview, o);
    }
    // Indexes without a bounds check, so CreateOvercurrentSeries must have filled the preview
    // first.
    TDataGraph& S(int k) { return *preview.Series[static_cast<size_t>(k)]; }

    TObjOvercurrent o;
    TGraphPreview preview{nullptr, {}, {}, TDrawBounds{0, 0, 1, 1}};
};

}  // namespace

TEST_F(OvercurrentGraphs, SixSeriesInTheirStyles) {
    ASSERT_EQ(preview.Series.size(), 6u);
    EXPECT_EQ(S(ocsLowerBand).PenStyle, PenStyle::Dot);
    EXPECT_EQ(S(ocsUpperBand).PenStyle, PenStyle::Dot);
    EXPECT_EQ(S(ocsPointTimes).Kind, 9);
    EXPECT_EQ(S(ocsResults).Kind, 1);
    EXPECT_FALSE(S(ocsSelectedLine).Visible);
    EXPECT_EQ(S(ocsNominal).Color, o.Colors.Item(occCurve));
    EXPECT_EQ(preview.TestPointColor, o.Colors.Item(occTestCurrent));
    EXPECT_EQ(preview.AxisKind, o.ScaleType);
    EXPECT_EQ(preview.XUnit, "о.е");
}

TEST_F(OvercurrentGraphs, CharacteristicBandAndPointTimes) {
    BuildCharacteristicGraphs(preview, o, false);
    EXPECT_EQ(preview.Title, "ДТ");
    // A definite-time stage: its two ends, in multiples of its 7.5 A pick-up.
    ASSERT_EQ(S(ocsNominal).Points.size(), 2u);
    EXPECT_DOUBLE_EQ(S(ocsNominal).Points[0].X, 1);
    EXPECT_DOUBLE_EQ(S(ocsNominal).Points[0].Y, 0.5);
    EXPECT_TRUE(S(ocsUpperBand).Points.empty());  // no band unless it is shown
    // The 6 A point lies below the pick-up: no nominal time, no square.
    ASSERT_EQ(S(ocsPointTimes).Points.size(), 2u);
    EXPECT_DOUBLE_EQ(S(ocsPointTimes).Points[0].X, 9 / 7.5);
    EXPECT_EQ(S(ocsPointTimes).Points[0].Code, 9);

    // The default time tolerance is 3 % or 0.1 s. At 0.5 s the percentage gives just 0.015 s, so
    // the absolute part sets the band: 0.4 to 0.6 s.
    o.Tolerance.ShowBand = true;
    o.Units = 1;
    o.Colors.SetShowPointTimes(false);
    BuildCharacteristicGraphs(preview, o, false);
    ASSERT_EQ(S(ocsUpperBand).Points.size(), 2u);
    EXPECT_DOUBLE_EQ(S(ocsUpperBand).Points[0].Y, 0.6);
    EXPECT_DOUBLE_EQ(S(ocsLowerBand).Points[0].Y, 0.4);
    EXPECT_DOUBLE_EQ(S(ocsNominal).Points[0].X, 7.5);  // amperes
    EXPECT_TRUE(S(ocsPointTimes).Points.empty());

    // Without an active characteristic the rebuild must also clear the title and curve left by the
    // previous call.
    o.ActiveHIT = nullptr;
    BuildCharacteristicGraphs(preview, o, false);
    EXPECT_TRUE(preview.Title.empty());
    EXPECT_TRUE(S(ocsNominal).Points.empty());
}

TEST_F(OvercurrentGraphs, ResultsByVerdict) {
    // The verdicts are set by hand instead of through EvaluatePoint, so the dot colours are
    // checked against the stored result alone, whatever the characteristic would say about the
    // times.
    const TPointResult results[3] = {ocFail, ocPass, ocUndetermined};
    for (size_t k = 0; k < 3; ++k) {
        o.Points[k].TimeMeasured = 0.4 + 0.1 * static_cast<double>(k);
        o.Points[k].Result = results[k];
    }
    o.Points[2].TimeMeasured = 0;  // nothing measured: no dot
    BuildResultGraph(preview, o, false);
    ASSERT_EQ(S(ocsResults).Points.size(), 2u);
    EXPECT_EQ(S(ocsResults).Points[0].Color, o.Colors.Item(occFail));
    EXPECT_EQ(S(ocsResults).Points[1].Color, o.Colors.Item(occPass));
    // The last argument selects the report colours in place of the screen ones for the same
    // verdicts.
    BuildResultGraph(preview, o, true);
    EXPECT_EQ(S(ocsResults).Points[0].Color, o.Colors.Item(occReportFail));
    // Relative units without a characteristic count in nominal currents.
    o.ActiveHIT = nullptr;
    // The divisor drops from the 7.5 A pick-up to the 5 A nominal, so the 6 A dot moves from 0.8
    // to 1.2.
    BuildResultGraph(preview, o, false);
    EXPECT_DOUBLE_EQ(S(ocsResults).Points[0].X, 6 / 5.0);
}

TEST_F(OvercurrentGraphs, Markers) {
    // 15 A over the 7.5 A pick-up puts the marker at x = 2, and the definite-time stage gives 0.5
    // s there.
    o.TestCurrent = 15;
    UpdateTestCurrentMarker(preview, o);
    EXPECT_TRUE(preview.ShowTestPoint);
    EXPECT_DOUBLE_EQ(preview.TestPointX, 2);
    EXPECT_DOUBLE_EQ(preview.TestPointY, 0.5);
    o.TestCurrent = 6;  // below the pick-up
    UpdateTestCurrentMarker(preview, o);
    EXPECT_FALSE(preview.ShowTestPoint);

    // The nominal times have to be in the points before the circle is placed: 9 A gets 0.5 s,
    // while 6 A gets -1 and so has no height to draw at.
    for (auto& p : o.Points) o.CalcPointTimes(p);
    PlaceSelectedPointCircle(preview, o, 1);
    EXPECT_TRUE(preview.ShowMark);
    EXPECT_DOUBLE_EQ(preview.MarkY, 0.5);
    PlaceSelectedPointCircle(preview, o, 0);
    EXPECT_FALSE(preview.ShowMark);  // no nominal time there

    preview.AxisKind = pakLinLin;
    // With linear axes the line runs the full height of this range, from y = 0 to y = 4, at x = 12
    // / 7.5 = 1.6.
    preview.Range = {0, 0, 3, 4};
    UpdateSelectedPointMarker(preview, o, 2);
    ASSERT_TRUE(S(ocsSelectedLine).Visible);
    ASSERT_EQ(S(ocsSelectedLine).Points.size(), 2u);
    EXPECT_DOUBLE_EQ(S(ocsSelectedLine).Points[0].X, 12 / 7.5);
    EXPECT_DOUBLE_EQ(S(ocsSelectedLine).Points[0].Y, 0);
    EXPECT_DOUBLE_EQ(S(ocsSelectedLine).Points[1].Y, 4);
    // Index 5 is past the three points, which hides the line shown by the previous call.
    UpdateSelectedPointMarker(preview, o, 5);
    EXPECT_FALSE(S(ocsSelectedLine).Visible);
}

TEST_F(OvercurrentGraphs, SampleGraph) {
    // This preview starts without series, since BuildSampleGraph adds its own. It draws ShownHIT
    // and does not fall back on the active characteristic, so the first call leaves it empty.
    TGraphPreview sample{nullptr, {}, {}, TDrawBounds{0, 0, 1, 1}};
    BuildSampleGraph(sample, o);
    EXPECT_TRUE(sample.Series.empty());
    o.ShownHIT = o.HitLL;
    BuildSampleGraph(sample, o);
    ASSERT_EQ(sample.Series.size(), 1u);
    EXPECT_EQ(sample.Title, "ДТ");
    EXPECT_EQ(sample.Series[0]->Points.size(), 2u);
}

TEST(OvercurrentEdits, LimitsAndRefreshes) {
    TObjOvercurrent o;
    o.Config.RangeAC.URange.Max = 250;
    o.Config.RangeAC.IRange.Max = 20;
    struct Case {
        int edit;
        const char* typed;
        const char* shown;
        size_t messages;
        TOcRefresh refresh;
    };
    // The cases run in order on one object, and the checks after the loop rely on the values they
    // leave. A number outside its limits is replaced by the nearest limit with one message; text
    // that is no number restores the old value, also with a message, but asks for no refresh.
    const Case cases[] = {
        {oeTolIR, "150", "100.00", 1, TOcRefresh::Characteristic},
        {oeTolIA, "-1", "0.00", 1, TOcRefresh::Characteristic},
        {oeTolTA, "0.05", "0.0500", 0, TOcRefresh::Characteristic},
        {oeTMax, "0.01", "0.10", 1, TOcRefresh::MaxTime},
        {oeUf, "400", "250.00", 1, TOcRefresh::FaultRegime},
        {oeAngleI, "x", "-30.00", 1, TOcRefresh::None},
        {oeTPause, "0", "0.10", 1, TOcRefresh::None},
        {oeITest, "7.1234", "7.123", 0, TOcRefresh::TestCurrent},
        {oeIPreFault, "30", "20.000", 1, TOcRefresh::None},
        {oeTimePreFault, "0.5", "0.50", 0, TOcRefresh::None},
    };
    for (const Case& c : cases) {
        const TOcEditResult r = EditOvercurrentField(o, c.edit, c.typed);
        EXPECT_EQ(r.Text, c.shown) << kOcEditNames[static_cast<size_t>(c.edit)];
        EXPECT_EQ(r.Messages.size(), c.messages) << kOcEditNames[static_cast<size_t>(c.edit)];
        EXPECT_EQ(r.Refresh, c.refresh) << kOcEditNames[static_cast<size_t>(c.edit)];
    }
    EXPECT_EQ(o.PhaseVoltage, 250);
    // The line voltage is derived from the stored phase voltage: 250 * sqrt(3) = 433.01. An edit
    // goes the other way, 173.21 / sqrt(3) = 100.
    EXPECT_EQ(OvercurrentFieldText(o, oeUl), "433.01");
    EXPECT_EQ(EditOvercurrentField(o, oeUl, "173.21").Refresh, TOcRefresh::FaultRegime);
    EXPECT_NEAR(o.PhaseVoltage, 100, 0.01);
    // The same value again changes nothing.
    EXPECT_FALSE(EditOvercurrentField(o, oeITest, "7.123").Changed);

    // The maximum time must exceed the longest stage time of the active characteristic.
    o.ActiveHIT = AddToLibrary(o, Definite(1, 2.5));
    // The lower limit is now the 2.5 s stage time plus 0.1 s, so 1 becomes 2.60; without a
    // characteristic it was 0.10.
    const TOcEditResult r = EditOvercurrentField(o, oeTMax, "1");
    EXPECT_EQ(r.Text, "2.60");
    EXPECT_EQ(r.Messages, std::vector<std::string>{"Значение не может быть меньше, чем 2.60"});

    // A click at x = 2 in relative units, first stage 1.5, nominal 5 A: 15 A.
    TObjOvercurrent p;
    p.Config.RangeAC.IRange.Default = 5;
    p.ActiveHIT = AddToLibrary(p, Definite(1.5, 1));
    EXPECT_DOUBLE_EQ(p.FromDisplayCurrent(2), 15);
}
