// The operate curve of a characteristic between the two stages, its tolerance band, the
// expected operate time and the band of a point, and the verdicts of measured trips.

#include <gtest/gtest.h>

#include "tests/testsys/modules/relays/differential/DifferentialFixtures.h"
#include "testsys/modules/relays/DifferentialCurves.h"
#include "testsys/shell/settings/Settings.h"

namespace {

struct XY {
    double x, y;
};

void ExpectCurve(const TPointsGraph& curve, std::initializer_list<XY> expected,
                 const std::string& what) {
    ASSERT_EQ(curve.size(), expected.size()) << what;
    size_t k = 0;
    for (const XY& e : expected) {
        EXPECT_NEAR(curve[k].X, e.x, 1e-9) << what << " point " << k;
        EXPECT_NEAR(curve[k].Y, e.y, 1e-9) << what << " point " << k;
        EXPECT_EQ(curve[k].Code, k + 1 == curve.size() ? 12 : 0) << what << " point " << k;
        ++k;
    }
    EXPECT_EQ(curve.back().Angle, 0);
}

/// A bias-test object with the characteristic of the fixtures.
TObjDifferential& BiasObject() {
    DeviceRangeTable = MakeDeviceRangeTable();
    static TObjDifferential* o = nullptr;
    delete o;
    o = new TObjDifferential;
    o->LibGH = {BiasCharacteristic()};
    return *o;
}

}  // namespace

TEST(DifferentialCurves, CharacteristicCutBetweenTheStages) {
    ExpectCurve(BuildCharacteristicCurve(BiasCharacteristic(), 0.3, 6),
                {{0, 0.3}, {1.2, 0.3}, {3, 1.2}, {12.6, 6}, {12.6, 6}}, "four points");
    // The first point already above Iдиф >: the first line goes down to it; when that would
    // need a negative Ibias, the curve starts at Ibias 0 on the line.
    ExpectCurve(BuildCharacteristicCurve(Characteristic("c", {{1, 0.5}, {3, 1.5}}), 0.3, 6),
                {{0, 0.3}, {0.6, 0.3}, {12, 6}, {12, 6}}, "extended down");
    ExpectCurve(BuildCharacteristicCurve(Characteristic("c", {{0.1, 0.5}, {1.1, 1.5}}), 0.3, 6),
                {{0, 0.4}, {5.6, 6}, {5.6, 6}}, "cut at Ibias 0");
    // Ending below Iдиф >> on a slope: extended along it; on a level between the stages: the
    // curve ends there with its ray.
    ExpectCurve(
        BuildCharacteristicCurve(Characteristic("c", {{0, 0.2}, {2, 0.2}, {4, 1.2}}), 0.3, 6),
        {{0, 0.3}, {2.2, 0.3}, {13.6, 6}, {13.6, 6}}, "ends low");
    ExpectCurve(BuildCharacteristicCurve(
                    Characteristic("c", {{0, 0.2}, {1, 0.2}, {3, 1.2}, {5, 2}, {9, 2}}), 0.3, 6),
                {{0, 0.3}, {1.2, 0.3}, {3, 1.2}, {5, 2}, {9, 2}}, "level end");
    // The harmonic restraint: a level up to the blocking share, then vertical.
    ExpectCurve(BuildCharacteristicCurve(HarmonicCharacteristic(), 0.3, 6),
                {{0, 0.3}, {15, 0.3}, {15, 6}, {15, 6}}, "harmonic");
    // Fewer than two points, everything above Iдиф >>, or no start: nothing.
    for (const TLibDiffHaracter& c :
         {Characteristic("c", {{0, 1}}), Characteristic("c", {{0, 7}, {4, 7}}),
          Characteristic("c", {{0, 7}, {4, 7}, {6, 2}, {8, 2}})})
        EXPECT_TRUE(BuildCharacteristicCurve(c, 0.3, 6).empty()) << c.Points.size();
}

TEST(DifferentialCurves, ToleranceBandAroundTheCurve) {
    TObjDifferential& o = BiasObject();
    TDiffCurves c = BuildDiffCurves(o);
    // Lower: x + max(0.05, 2 % of x), y - max(0.05, 2 % of y), cut at y 0; upper the other way,
    // beginning at x 0.
    ExpectCurve(c.TolLow, {{0, 0.25}, {1.25, 0.25}, {3.06, 1.15}, {12.852, 5.88}, {12.852, 5.88}},
                "low");
    ExpectCurve(c.TolHigh, {{0, 0.35}, {1.15, 0.35}, {2.94, 1.25}, {12.348, 6.12}, {12.348, 6.12}},
                "high");

    // A band reaching below y 0 and left of x 0: its first points are cut at the axes.
    o.Tolerance.TolIDiffA = 0.5;
    c = BuildDiffCurves(o);
    EXPECT_EQ(c.TolLow.front().Y, 0);
    EXPECT_GT(c.TolLow.front().X, 1.2);
    EXPECT_EQ(c.TolHigh.front().X, 0);
    EXPECT_NEAR(c.TolHigh.front().Y, 0.8, 1e-9);

    // The harmonic test takes the harmonic tolerance on x.
    o.TestKind = dtHarmonic;
    o.LibHH = {HarmonicCharacteristic()};
    o.Tolerance.TolIDiffA = 0.05;
    c = BuildDiffCurves(o);
    EXPECT_NEAR(c.TolLow[2].X, 15.45, 1e-9);  // 15 + 3 % of 15
    EXPECT_NEAR(c.TolHigh[1].X, 14.55, 1e-9);

    // No display of the tolerances: no band.
    o.Tolerance.VisibleTol = false;
    c = BuildDiffCurves(o);
    EXPECT_FALSE(c.Curve.empty());
    EXPECT_TRUE(c.TolLow.empty());
    EXPECT_TRUE(c.TolHigh.empty());
}

TEST(DifferentialCurves, ExpectedTimesAndTheBand) {
    TObjDifferential& o = BiasObject();
    o.TdiffMin = 0.04;
    o.TdiffMax = 0.02;
    const TDiffCurves c = BuildDiffCurves(o);
    struct Case {
        double ibias, idiff;
        double tust;
        bool inBand;
    };
    const Case cases[] = {
        {0, 0.2, -1, false},    // at Ibias 0 below the start level
        {0, 0.31, 0.04, true},  // just above it, inside the band
        {2, 0.4, -1, false},    // below the slope
        {2, 1.1, 0.04, false},  // above it
        {5, 2.2, 0.04, true},   // on it
        {1, 7, 0.02, false},    // the high-set stage
        {20, 6, 0.02, true},    // right of the curve at its end level
        {20, 5.5, -1, false},   // right of it below
    };
    for (const Case& k : cases) {
        TPointTestDiff p = TestPoint(k.ibias, k.idiff);
        CalcPointAttributes(o, c, p);
        EXPECT_EQ(p.TUst, k.tust) << k.ibias << ", " << k.idiff;
        EXPECT_EQ(p.InBand, k.inBand) << k.ibias << ", " << k.idiff;
    }
    // Without the band nothing is in it.
    o.Tolerance.VisibleTol = false;
    TPointTestDiff p = TestPoint(5, 2.2);
    CalcPointAttributes(o, BuildDiffCurves(o), p);
    EXPECT_FALSE(p.InBand);
}

TEST(DifferentialCurves, ArmCurrentsBeyondTheTestSetByMagnitude) {
    TObjDifferential& o = BiasObject();
    o.Windings[1].IBase = 5;
    const TDiffCurves c = BuildDiffCurves(o);
    TPointTestDiff p = TestPoint(1, 7);  // I2 = 5 x (1 - 7) / 2 = -15 A
    CalcPointAttributes(o, c, p);
    EXPECT_DOUBLE_EQ(p.I2, -15);
    EXPECT_TRUE(p.WithinImax);
    p = TestPoint(1, 12);  // I2 = -27.5 A: more than the test set's 25 A
    CalcPointAttributes(o, c, p);
    EXPECT_FALSE(p.WithinImax);
    o.Config.RangeAC.IRange.Max = 10;  // the configuration's own limit counts too
    p = TestPoint(1, 7);
    CalcPointAttributes(o, c, p);
    EXPECT_FALSE(p.WithinImax);
}

TEST(DifferentialCurves, Verdicts) {
    TObjDifferential& o = BiasObject();
    o.TdiffMin = 0.03;
    o.TdiffMax = 0.02;
    o.Tolerance.TolTDiffA = 0.01;
    o.Tolerance.TolTDiffR = 3;
    const TDiffCurves c = BuildDiffCurves(o);
    struct Case {
        TDiffTestKind kind;
        double ibias, idiff, trip;
        TPointResult result;
    };
    const Case cases[] = {
        {dtBias, 2, 1.1, 0.035, ptPass},    // tol max(0.01, 0.00105): within 0.04
        {dtBias, 2, 1.1, 0.045, ptFail},    // too slow for the biased stage
        {dtBias, 2, 0.4, 0.03, ptFail},     // below the curve and out of the band: tripped
        {dtBias, 2, 0.4, 0, ptPass},        // ... and quiet
        {dtBias, 2, 1.1, 0, ptFail},        // above it and quiet
        {dtBias, 5, 2.2, 0, ptPass},        // inside the band: quiet
        {dtBias, 5, 2.2, 0.03, ptPass},     // ... or tripped within a stage time
        {dtBias, 5, 2.2, 0.2, ptFail},      // ... but not slower
        {dtBias, 1, 7, 0.025, ptPass},      // the high-set stage within its time
        {dtBias, 1, 7, 0.035, ptFail},      // ... and not slower
        {dtBias, 20, 6.05, 0.035, ptPass},  // below the band's end: the biased stage's time
    };
    for (const Case& k : cases) {
        o.TestKind = k.kind;
        TPointTestDiff p = TestPoint(k.ibias, k.idiff);
        CalcPointAttributes(o, c, p);
        p.TimeTrip = k.trip;
        EvaluatePoint(o, c, p);
        EXPECT_EQ(p.Result, k.result) << k.ibias << ", " << k.idiff << " at " << k.trip;
    }

    // The harmonic test checks no times: inside the band either way; outside, as expected.
    o.TestKind = dtHarmonic;
    o.LibHH = {HarmonicCharacteristic()};
    const TDiffCurves h = BuildDiffCurves(o);
    const Case harmonic[] = {
        {dtHarmonic, 5, 1, 0.9, ptPass},    // unrestrained: trips, however slowly
        {dtHarmonic, 5, 1, 0, ptFail},      // ... and must
        {dtHarmonic, 25, 1, 0.03, ptFail},  // restrained: trips
        {dtHarmonic, 25, 1, 0, ptPass},    {dtHarmonic, 15, 1, 0, ptPass},  // in the band
        {dtHarmonic, 15, 1, 0.03, ptPass},
    };
    for (const Case& k : harmonic) {
        TPointTestDiff p = TestPoint(k.ibias, k.idiff);
        CalcPointAttributes(o, h, p);
        p.TimeTrip = k.trip;
        EvaluatePoint(o, h, p);
        EXPECT_EQ(p.Result, k.result) << k.ibias << ", " << k.idiff << " at " << k.trip;
    }

    // Without an operate curve nothing can be told: a dead relay does not pass.
    o.IndexHH = 4;
    TPointTestDiff p = TestPoint(5, 1);
    const TDiffCurves none = BuildDiffCurves(o);
    CalcPointAttributes(o, none, p);
    EXPECT_EQ(p.TUst, -1);
    EvaluatePoint(o, none, p);
    EXPECT_EQ(p.Result, ptUndetermined);
}

TEST(DifferentialCurves, StageTimeWithoutTheBandTakesTheCurvesEndLevel) {
    TObjDifferential& o = BiasObject();
    o.TdiffMin = 0.1;
    o.TdiffMax = 0.02;
    o.Tolerance.VisibleTol = false;
    const TDiffCurves c = BuildDiffCurves(o);
    TPointTestDiff high = TestPoint(1, 7);
    CalcPointAttributes(o, c, high);
    high.TimeTrip = 0.025;
    EvaluatePoint(o, c, high);
    EXPECT_EQ(high.Result, ptPass);
    TPointTestDiff low = TestPoint(2, 1.1);
    CalcPointAttributes(o, c, low);
    low.TimeTrip = 0.12;
    EvaluatePoint(o, c, low);
    EXPECT_EQ(low.Result, ptFail);  // 0.1 + max(0.01, 3 % of 0.12)
    low.TimeTrip = 0.105;
    EvaluatePoint(o, c, low);
    EXPECT_EQ(low.Result, ptPass);
}
