// Composite characteristics: which stage acts at which current, the nominal and band curves,
// operate times, the longest time, the graph end, copies and the stage records.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "testsys/modules/relays/CompositeCharacteristic.h"
#include "testsys/testwin/DataGraph.h"

namespace {

// Checks how several stages, each a curve with its own current and time setting, act together as
// one characteristic. AddStage builds the characteristic, and Graph and TimeAt then ask it for the
// drawn curve and for a single operate time, which have to agree on the stage in charge. Relative
// currents are multiples of the first active stage's setting; absolute ones are amperes, that is
// setting times nominal current. The mode selects the nominal curve or one of the two tolerance
// bands, which move the limits between stages as well as the times. The last tests cover copying
// and the stored records.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Appends a stage, and the order of the calls is the order of the stages. The curve may be null.
// The returned reference points at the stage object itself, not at the vector slot, so it survives
// further calls.
TDataOneHIT& AddStage(TDataComplexHIT& c, std::unique_ptr<TDataParentHIT> curve, double iSet,
                      double tSet, bool active = true) {
    auto s = std::make_unique<TDataOneHIT>();
    s->ISet = iSet;
    s->TSet = tSet;
    s->Active = active;
    s->Curve = std::move(curve);
    c.Stages.push_back(std::move(s));
    return *c.Stages.back();
}

std::unique_ptr<TDataParentHIT> DefTime(const char* name = "") {
    return std::make_unique<TDataHDeftime>(name);
}

// The preset 7 differs from the -1 for no operation, so a result that was not filled in cannot
// pass for an answer.
struct Times {
    double nom = 7, min = 7, max = 7;  // 7: not written
};

// Gathers the three output arguments into one value. The defaults stand for relative units, a
// nominal current of 1, no tolerance and a time limit of 200.
Times TimeAt(const TDataComplexHIT& c, int mode, double i, bool absolute = false, double iNom = 1,
             const TToleranceIT& tol = {}, double tLimit = 200) {
    Times t;
    c.CalcTimeForCurrent(mode, tol, i, iNom, tLimit, absolute, t.nom, t.min, t.max);
    return t;
}

// Turns the series into plain pairs so that a whole curve can be compared with a list in one
// expectation.
std::vector<std::pair<double, double>> Graph(const TDataComplexHIT& c, int mode,
                                             bool absolute = false, double iNom = 1,
                                             const TToleranceIT& tol = {}, double tLimit = 200) {
    TDataGraph series;
    c.BuildGraph(mode, &series, tol, iNom, tLimit, absolute);
    std::vector<std::pair<double, double>> points;
    for (const auto& p : series.Points) points.emplace_back(p.X, p.Y);
    return points;
}

using Points = std::vector<std::pair<double, double>>;

// The normal inverse formula written out separately, so that expected times do not come from the
// code under test. For m = 2 and k = 0.1 it gives about 1.003.
double NormalInverse(double m, double k) {
    return 0.14 * k / (std::pow(m, 0.02) - 1);
}

std::string Hex(const Bytes& b) {
    static const char* digits = "0123456789ABCDEF";
    std::string s;
    for (uint8_t v : b) {
        if (!s.empty()) s += ' ';
        s += digits[v >> 4];
        s += digits[v & 15];
    }
    return s;
}

}  // namespace

TEST(CompositeCharacteristic, NoActiveStage) {
    TDataComplexHIT c;
    EXPECT_TRUE(Graph(c, hmNominal).empty());
    AddStage(c, DefTime(), 2, 1, false);
    AddStage(c, nullptr, 3, 1);  // a stage without a curve counts as inactive
    EXPECT_TRUE(Graph(c, hmNominal).empty());
    // With nothing active there is no current to start from, so the start is 0, while the first
    // stage's current falls back to 1, which keeps it usable as a divisor.
    EXPECT_EQ(c.GetStartCurrent(true, 5, 200), 0);
    EXPECT_EQ(c.GetFirstStageCurrent(), 1.0);
    for (int mode : {hmNominal, hmUpperBand, hmLowerBand}) {
        const Times t = TimeAt(c, mode, 3);
        // Looks at the output that belongs to the mode: nom for the nominal curve, max for the
        // upper band, min for the lower.
        EXPECT_EQ(mode == hmNominal ? t.nom : mode == hmUpperBand ? t.max : t.min, -1);
    }
    c.BuildGraph(hmNominal, nullptr, {}, 1, 200, false);  // a null series does nothing
}

TEST(CompositeCharacteristic, DefiniteTimeStageInAmperes) {
    TDataComplexHIT c;
    AddStage(c, DefTime(), 2, 0.5);
    // The end is a multiple of the first setting, not amperes. It stays at 20 unless a later stage
    // needs more room.
    EXPECT_EQ(c.GetGraphMaxCurrent(), 20);
    // 20 times the first setting, as in relative units: 20 x 2 x 5 A.
    EXPECT_EQ(Graph(c, hmNominal, true, 5), (Points{{10, 0.5}, {200, 0.5}}));
    // The stage covers 10 to 200 A with both ends included. Just outside, at 9 and 200.01, there
    // is no operation, so a time is reported only where the graph has a curve.
    EXPECT_EQ(TimeAt(c, hmNominal, 9, true, 5).nom, -1);
    EXPECT_EQ(TimeAt(c, hmNominal, 10, true, 5).nom, 0.5);
    EXPECT_EQ(TimeAt(c, hmNominal, 200, true, 5).nom, 0.5);
    EXPECT_EQ(TimeAt(c, hmNominal, 200.01, true, 5).nom, -1);
    EXPECT_EQ(c.GetStartCurrent(true, 5, 200), 10);
    // In relative units the start of a definite time stage is its own setting divided by itself,
    // whatever the nominal current.
    EXPECT_EQ(c.GetStartCurrent(false, 5, 200), 1);
}

TEST(CompositeCharacteristic, TwoDefiniteStagesHandOverAtTheSecondSetting) {
    TDataComplexHIT c;
    AddStage(c, DefTime(), 2, 1);
    AddStage(c, DefTime(), 4, 0.2);
    // The second stage takes over at 4 / 2 = 2. Both stages have a point there, at 1 and at 0.2,
    // which draws the vertical step.
    EXPECT_EQ(Graph(c, hmNominal), (Points{{1, 1}, {2, 1}, {2, 0.2}, {20, 0.2}}));
    EXPECT_EQ(TimeAt(c, hmNominal, 0.99).nom, -1);
    EXPECT_EQ(TimeAt(c, hmNominal, 2).nom, 1);  // the earlier stage decides at the boundary
    EXPECT_EQ(TimeAt(c, hmNominal, 2.01).nom, 0.2);
    // The first stage's current is its setting as entered, not a multiple of itself, which would
    // be 1.
    EXPECT_EQ(c.GetFirstStageCurrent(), 2);
    EXPECT_EQ(c.CalcMaxStageTime({}), 1);

    // An inactive stage in between is ignored everywhere.
    TDataComplexHIT d;
    AddStage(d, DefTime(), 1, 2);
    // The setting 25 is chosen to be noticed: if it were counted it would lie beyond the usual end
    // of 20, and the hand-over at 3 would be disturbed.
    AddStage(d, DefTime(), 25, 1, false);
    AddStage(d, DefTime(), 3, 0.5);
    EXPECT_EQ(d.GetGraphMaxCurrent(), 20);
    EXPECT_EQ(Graph(d, hmNominal), (Points{{1, 2}, {3, 2}, {3, 0.5}, {20, 0.5}}));
}

TEST(CompositeCharacteristic, AbsoluteUnitsGiveTheLastStageTheRangeOfRelativeUnits) {
    // Settings 2 and 30 of 5 A: the last stage covers 15..20 times the first setting, that is
    // 150..200 A, whichever units the window shows.
    TDataComplexHIT c;
    AddStage(c, DefTime(), 2, 1);
    AddStage(c, DefTime(), 30, 0.1);
    // The hand-over is 30 / 2 = 15 in multiples. In amperes a multiple is worth 2 * 5 = 10, so the
    // next line expects the same four points with the currents ten times as large.
    EXPECT_EQ(Graph(c, hmNominal), (Points{{1, 1}, {15, 1}, {15, 0.1}, {20, 0.1}}));
    EXPECT_EQ(Graph(c, hmNominal, true, 5), (Points{{10, 1}, {150, 1}, {150, 0.1}, {200, 0.1}}));
    for (const auto& [relative, absolute] :
         {std::pair{16.0, 160.0}, {20.0, 200.0}, {14.0, 140.0}}) {
        EXPECT_EQ(TimeAt(c, hmNominal, relative).nom, TimeAt(c, hmNominal, absolute, true, 5).nom)
            << absolute;
    }
    // Pins one value, because the loop above compares two results with each other and would also
    // pass if both were -1.
    EXPECT_EQ(TimeAt(c, hmNominal, 160, true, 5).nom, 0.1);
}

TEST(CompositeCharacteristic, StageWhoseNextBeginsNoHigherNeverActs) {
    TDataComplexHIT c;
    AddStage(c, DefTime(), 2, 1);
    AddStage(c, DefTime(), 2, 0.5);
    // Both stages start at multiple 1, so the first has an empty range and draws nothing, not even
    // a single point.
    EXPECT_EQ(Graph(c, hmNominal), (Points{{1, 0.5}, {20, 0.5}}));
    EXPECT_EQ(TimeAt(c, hmNominal, 1).nom, 0.5);
    // 1.5 / 2 = 0.75: multiples still refer to the first setting, although that stage no longer
    // acts, so the curve may begin below 1. Both earlier stages now end before they begin.
    AddStage(c, DefTime(), 1.5, 0.1);  // starts below the one before it
    EXPECT_EQ(Graph(c, hmNominal), (Points{{0.75, 0.1}, {20, 0.1}}));
}

TEST(CompositeCharacteristic, InverseStageThenDefiniteTimeInAmperes) {
    TDataComplexHIT c;
    AddStage(c, std::make_unique<TDataHInverse>("I>"), 1, 0.1);
    AddStage(c, DefTime("I>>"), 4, 0.2);
    // The current at which the inverse time is the limit of 200, in amperes: (0.14 * 0.1 / 200 +
    // 1)^(1 / 0.02) times the 5 A pick-up, about 5.018.
    const double start = 5 * std::pow(0.014 / 200 + 1, 50);
    EXPECT_NEAR(c.GetStartCurrent(true, 5, 200), start, 1e-12);

    const Points g = Graph(c, hmNominal, true, 5);
    // From 5.018 to 20 A in steps of 0.02 there are 750 points. The range end adds one, and the
    // definite time stage two: 753.
    ASSERT_EQ(g.size(), 753u);
    EXPECT_NEAR(g.front().first, start, 1e-12);
    EXPECT_NEAR(g.front().second, 200, 1e-6);
    EXPECT_NEAR(g[1].first - g[0].first, 0.02, 1e-12);
    // The steps do not land on 20 exactly. Without this extra point the inverse curve would stop
    // short of the hand-over and leave a gap before the vertical step.
    EXPECT_EQ(g[g.size() - 3].first, 20);  // the range end itself
    EXPECT_NEAR(g[g.size() - 3].second, NormalInverse(4, 0.1), 1e-12);
    EXPECT_EQ(g[g.size() - 2], std::make_pair(20.0, 0.2));
    EXPECT_EQ(g.back(), std::make_pair(100.0, 0.2));

    // 5 A is exactly pick-up, M = 1, where an inverse curve has no time.
    EXPECT_EQ(TimeAt(c, hmNominal, 5, true, 5).nom, -1);
    EXPECT_NEAR(TimeAt(c, hmNominal, 10, true, 5).nom, NormalInverse(2, 0.1), 1e-12);
    EXPECT_NEAR(TimeAt(c, hmNominal, 20, true, 5).nom, NormalInverse(4, 0.1), 1e-12);
    EXPECT_EQ(TimeAt(c, hmNominal, 20.01, true, 5).nom, 0.2);
    // For an inverse stage the time counted is the one at the end of its range, M = 4, about
    // 0.498, and not the slow times near pick-up. It exceeds the 0.2 of the second stage.
    EXPECT_NEAR(c.CalcMaxStageTime({}), NormalInverse(4, 0.1), 1e-12);

    // The time limit drops the slow part of the curve (times rounded to 10 ms).
    for (const auto& [x, t] : Graph(c, hmNominal, true, 5, {}, 2)) EXPECT_LE(t, 2.005) << x;
}

// With a 10 % current tolerance the limits at 1, 2 and 20 become 1.1, 2.2 and 22 for the upper
// band and 0.9, 1.8 and 18 for the lower. The time tolerance is 0.1 for both stages, as 3 % of 2
// is only 0.06.
TEST(CompositeCharacteristic, BandsMoveTheRangesTowardTheSlowerStage) {
    TToleranceIT tol;
    tol.CurrentPercent = 10;
    tol.TimePercent = 3;
    tol.TimeAbs = 0.1;
    TDataComplexHIT c;
    AddStage(c, DefTime(), 1, 2);
    AddStage(c, DefTime(), 2, 1);
    const auto near = [](const Points& a, const Points& b) {
        // Stops the comparison when the sizes differ, since the loop indexes both lists by the
        // length of the first.
        ASSERT_EQ(a.size(), b.size());
        for (size_t k = 0; k < a.size(); ++k) {
            EXPECT_NEAR(a[k].first, b[k].first, 1e-12) << k;
            EXPECT_NEAR(a[k].second, b[k].second, 1e-12) << k;
        }
    };
    near(Graph(c, hmUpperBand, false, 1, tol), {{1.1, 2.1}, {2.2, 2.1}, {2.2, 1.1}, {22, 1.1}});
    near(Graph(c, hmLowerBand, false, 1, tol), {{0.9, 1.9}, {1.8, 1.9}, {1.8, 0.9}, {18, 0.9}});

    const Times upper = TimeAt(c, hmUpperBand, 2.1, false, 1, tol);
    // Above the nominal hand-over at 2 but below the shifted one at 2.2, so the first stage is
    // still in charge. The nominal time reported is that stage's 2, not the 1 that the nominal
    // mode would give.
    EXPECT_EQ(upper.nom, 2);
    EXPECT_NEAR(upper.max, 2.1, 1e-12);
    const Times lower = TimeAt(c, hmLowerBand, 1.9, false, 1, tol);
    // The opposite case: 1.9 is already past the lowered hand-over at 1.8, so the second stage
    // answers, with a nominal time of 1.
    EXPECT_EQ(lower.nom, 1);
    EXPECT_NEAR(lower.min, 0.9, 1e-12);
    // 1.05 is above the setting but below the shifted start of 1.1, and 18.5 in the next line is
    // past the shifted end of 18. Neither band has a time there.
    EXPECT_EQ(TimeAt(c, hmUpperBand, 1.05, false, 1, tol).max, -1);
    EXPECT_EQ(TimeAt(c, hmLowerBand, 18.5, false, 1, tol).min, -1);

    // An inverse stage's band points are the band of its curve at each current.
    TDataComplexHIT inv;
    AddStage(inv, std::make_unique<TDataHVeryInverse>(), 1, 1);
    // Checks the drawn points against the curve's own CalcTimeBand, so the graph and the curve
    // cannot drift apart in how they apply the tolerance.
    for (const auto& [x, t] : Graph(inv, hmUpperBand, false, 1, tol)) {
        double tMin = 0, tMax = 0;
        inv.Stages[0]->Curve->CalcTimeBand(tol, tMin, x, 0, 0, 0, 1, 1, 1, 200, tMax);
        ASSERT_NEAR(t, tMax, 1e-12) << x;
    }
}

TEST(CompositeCharacteristic, TableStage) {
    TDataComplexHIT c;
    auto table = std::make_unique<TDataHTable>("T");
    table->Points = {{2, 10}, {5, 1}};
    AddStage(c, std::move(table), 1, 3);
    // The start is the stage's setting, although the table's first point lies at 2. Between the
    // two the stage is in charge but has no time.
    EXPECT_EQ(c.GetStartCurrent(false, 1, 200), 1);
    EXPECT_EQ(TimeAt(c, hmNominal, 3.5).nom, 5.5);  // TSet does not enter
    EXPECT_EQ(TimeAt(c, hmNominal, 1.5).nom, -1);
    const Points g = Graph(c, hmNominal);
    // The points run from 2 to 5 in steps of 0.02, about 150 of them. One more or less is allowed,
    // because rounding decides whether a step falls just inside an end.
    ASSERT_GE(g.size(), 149u);
    ASSERT_LE(g.size(), 151u);
    for (const auto& [x, t] : g) {
        EXPECT_TRUE(x >= 2 - 1e-9 && x <= 5 + 1e-9) << x;
        // The straight line through {2, 10} and {5, 1}, the same interpolation as a single curve
        // gives.
        EXPECT_NEAR(t, 10 - 9 * (x - 2) / 3, 1e-9);
    }
    for (const auto& [x, t] : Graph(c, hmNominal, false, 1, {}, 5)) EXPECT_LE(t, 5.005);
    // The table stretches the graph to its last point, in multiples of the first setting.
    auto last = std::make_unique<TDataHTable>();
    last->Points = {{1, 5}, {30, 0.1}};
    AddStage(c, std::move(last), 2, 1);
    AddStage(c, std::make_unique<TDataHTable>(), 50, 1);  // no points: passed over
    // The last point is 30 times its own setting of 2, so 60 A or 60 multiples of the first
    // setting, which is 1.
    EXPECT_EQ(c.GetGraphMaxCurrent(), 60);
    AddStage(c, DefTime(), 60, 1);
    // A definite time stage that starts at 60 would have no width if the graph ended there, so the
    // end lies 10 % above its setting: 66.
    EXPECT_NEAR(c.GetGraphMaxCurrent(), 66, 1e-12);
}

TEST(CompositeCharacteristic, ExtremeSettingsEndWithoutHangOrDivisionByZero) {
    // A first setting far below the second: a graph end of 1.1e9 multiples.
    TDataComplexHIT wide;
    AddStage(wide, std::make_unique<TDataHInverse>(), 1e-9, 1);
    AddStage(wide, DefTime(), 1, 0.5);
    EXPECT_NEAR(wide.GetGraphMaxCurrent(), 1.1e9, 1);
    const Points g = Graph(wide, hmUpperBand, false, 1, {}, 200);
    // Each of the two stages may add no more than kMaxHITGraphSteps plus two points. A fixed step
    // of 0.02 over 1e9 multiples would not finish in practice.
    EXPECT_LE(g.size(), 2u * (kMaxHITGraphSteps + 2));
    // The hand-over lies at 1 / 1e-9 = 1e9 and the end at 1.1e9, so 1.05e9 belongs to the second
    // stage.
    EXPECT_NEAR(TimeAt(wide, hmNominal, 1.05e9).nom, 0.5, 1e-12);

    // Settings of zero, infinity and not-a-number.
    for (double bad : {0.0, -1.0, kInf, kNaN}) {
        // The bad value goes in as a setting, a time, a table point and a tolerance, and below
        // also as nominal current and time limit. A percentage of 1e300 adds an extreme current
        // tolerance.
        TDataComplexHIT c;
        AddStage(c, std::make_unique<TDataHInverse>(), bad, 1);
        AddStage(c, DefTime(), 2, bad);
        auto table = std::make_unique<TDataHTable>();
        table->Points = {{bad, 1}, {3, bad}};
        AddStage(c, std::move(table), 3, 1);
        TToleranceIT tol;
        tol.CurrentAbs = bad;
        tol.CurrentPercent = 1e300;
        for (int mode : {hmNominal, hmUpperBand, hmLowerBand}) {
            for (bool absolute : {false, true}) {
                // Only the number of points is limited, not their values. The calls without an
                // expectation pass by returning at all, without a hang or an exception.
                EXPECT_LE(Graph(c, mode, absolute, 5, tol).size(), 3u * (kMaxHITGraphSteps + 2));
                TimeAt(c, mode, 3, absolute, 5, tol);
            }
        }
        c.CalcMaxStageTime(tol);
        c.GetStartCurrent(false, bad, bad);
    }
}

// Assign replaces the whole characteristic: the stage the copy had before is gone, inactive stages
// come along, and the curves are copied rather than shared.
TEST(CompositeCharacteristic, AssignMakesNewCurves) {
    TDataComplexHIT source;
    source.Name = "МТЗ";
    source.Value1 = 3;
    source.Value2 = 255;
    source.Flag = 1;
    AddStage(source, std::make_unique<TDataHIT>("1"), 1, 0.3, false);
    auto table = std::make_unique<TDataHTable>("2");
    table->Points = {{2, 1}};
    AddStage(source, std::move(table), 2, 1);
    TDataComplexHIT copy;
    AddStage(copy, DefTime(), 9, 9);
    copy.Assign(source);
    ASSERT_EQ(copy.Stages.size(), 2u);
    EXPECT_EQ(copy.Name, "МТЗ");
    EXPECT_EQ(std::make_tuple(copy.Value1, copy.Value2, copy.Flag),
              std::make_tuple(3, 255, uint8_t{1}));
    EXPECT_FALSE(copy.Stages[0]->Active);
    EXPECT_EQ(copy.Stages[0]->TSet, 0.3);
    EXPECT_EQ(copy.Stages[1]->Curve->GetKind(), hkTable);
    EXPECT_NE(copy.Stages[1]->Curve.get(), source.Stages[1]->Curve.get());
    // Changes the copy's number and clears its points, then looks at the source. Had the two
    // shared a curve, the source would have changed too.
    dynamic_cast<TDataHIT&>(*copy.Stages[0]->Curve).A = 5;
    dynamic_cast<TDataHTable&>(*copy.Stages[1]->Curve).Points.clear();
    EXPECT_EQ(dynamic_cast<TDataHIT&>(*source.Stages[0]->Curve).A, 0);
    EXPECT_EQ(dynamic_cast<TDataHTable&>(*source.Stages[1]->Curve).Points.size(), 1u);
    // If Assign cleared the target's stages before reading the source, this call would leave none.
    copy.Assign(copy);  // itself: nothing changes
    EXPECT_EQ(copy.Stages.size(), 2u);
}

TEST(CompositeCharacteristic, KindNames) {
    const std::vector<std::pair<int, std::string>> names = {{0, "Обратная"},
                                                            {1, "I2T"},
                                                            {2, "Табличная"},
                                                            {3, ""},
                                                            {4, "Независимая"},
                                                            {5, "Normal Inverse"},
                                                            {6, "Very Inverse"},
                                                            {7, "Extremely Inverse"},
                                                            {8, "МРЗС (I)"},
                                                            {9, "МРЗС (II)"},
                                                            {10, "МРЗС (III)"},
                                                            {11, "РТ-80 (МРЗС-05М)"},
                                                            {12, ""},
                                                            {-1, ""}};
    for (const auto& [code, name] : names) {
        // Starts with text in the string, so that an unknown code has to empty it and not just
        // leave it alone.
        std::string n = "x";
        TDataComplexHIT::GetKindName(code, n);
        EXPECT_EQ(n, name) << code;
    }
}

TEST(CompositeCharacteristic, RecordByteForByte) {
    TDataComplexHIT c;
    c.Name = "Т";
    AddStage(c, DefTime("I"), 2, 0.5);
    AddStage(c, nullptr, 3, 1);  // not written
    ByteWriter w;
    c.Write(w);
    // After the name and the characteristic's own values comes a stage count of 1, although two
    // stages were added. The stage is its active byte, the settings 2 and 0.5 as doubles, kind
    // code 4, and then the curve's own record, here just the name I.
    EXPECT_EQ(Hex(w.Data()),
              "01 00 00 00 D2 00 00 00 00 00 FF 00 00 00 01 00 00 00 01 00 00 00 00 00 00 00 "
              "40 00 00 00 00 00 00 E0 3F 04 00 00 00 01 00 00 00 49");
}

TEST(CompositeCharacteristic, RecordReadsBackAppending) {
    TDataComplexHIT c;
    c.Name = "Ступени";
    c.Value1 = -5;
    c.Flag = 7;
    AddStage(c, std::make_unique<TDataHMRZS05M>("II"), 1.5, 0.4);
    AddStage(c, std::make_unique<TDataHI2T>("I2t"), 3, 1, false);
    AddStage(c, DefTime("III"), 6, 0.1);
    ByteWriter w;
    c.Write(w);
    TDataComplexHIT back;
    // A stage already in the target shows what Read replaces and what it keeps: stages are added,
    // so a caller who wants only the stored ones must start with an empty characteristic.
    AddStage(back, DefTime("kept"), 1, 1);
    ByteReader r(w.Data());
    back.Read(r);
    EXPECT_TRUE(r.AtEnd());
    ASSERT_EQ(back.Stages.size(), 4u);  // appended after the stage it had
    EXPECT_EQ(back.Stages[0]->Curve->Name, "kept");
    // With the old stage removed, a second write must equal the first, which also shows that the
    // name and values were taken from the record.
    back.Stages.erase(back.Stages.begin());
    ByteWriter again;
    back.Write(again);
    EXPECT_EQ(again.Data(), w.Data());
}

TEST(CompositeCharacteristic, HostileRecordsLeaveTheCharacteristicAsItWas) {
    TDataComplexHIT c;
    c.Name = "x";
    AddStage(c, DefTime("I"), 2, 0.5);
    ByteWriter w;
    c.Write(w);
    const Bytes good = w.Data();
    // The record ends with four bytes of kind code, four of name length and one of name, 9 in all.
    const size_t kindPos = good.size() - 9;  // kind code, then the name "I"
    for (int32_t code : {3, -1, 12, 0x7FFFFFFF}) {
        Bytes bad = good;
        // Overwrites the kind code low byte first, the order in which the record stores it. The
        // rest stays valid, so the code alone causes the refusal.
        for (int b = 0; b < 4; ++b) bad[kindPos + b] = static_cast<uint8_t>(code >> (8 * b));
        TDataComplexHIT target;
        target.Name = "before";
        ByteReader r(bad);
        EXPECT_THROW(target.Read(r), ReadError) << code;
        // The bad code comes after the name and settings have been read, yet the name is
        // unchanged. Read must therefore finish parsing before it alters the target.
        EXPECT_EQ(target.Name, "before");
        EXPECT_TRUE(target.Stages.empty());
    }
    // The same guarantee for data that ends early, at each length short of the full record. A new
    // target for each cut keeps one failure from hiding another.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        TDataComplexHIT target;
        ByteReader r(good.data(), cut);
        EXPECT_THROW(target.Read(r), ReadError) << cut;
        EXPECT_TRUE(target.Stages.empty());
        EXPECT_TRUE(target.Name.empty());
    }
}

TEST(CompositeCharacteristic, OvercurrentFileHeader) {
    const TDataFileHeader& h = OvercurrentFileHeader();
    EXPECT_EQ(h.Tag(), "OVC");
    EXPECT_EQ(h.VersionText(), "V1.11");
    EXPECT_EQ(h.Title(), "Data of current protect");
    // The version text is parsed into two whole numbers, so the part after the point is 11 and
    // compares as higher than 2.
    EXPECT_EQ(ParsedVersion(h), (TFileVersion{1, 11}));
}
