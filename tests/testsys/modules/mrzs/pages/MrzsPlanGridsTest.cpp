// The test-plan grids without the window: layouts by variant and firmware, the expected values
// and allowed deviations, the markers, and the judging of measured results with its verdicts.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "testsys/modules/mrzs/MrzsPlanGrids.h"
#include "testsys/modules/mrzs/MrzsStepStore.h"
#include "testsys/modules/mrzs/ObjMRZC.h"

namespace {

using G = TMrzsGrid;

struct PlanGrids : ::testing::Test {
    TObjMRZC o{kMrzsVariant05M};
    TMrzsPlanGrids g;
    void SetUp() override {
        o.VerProg = 0x0501;
        o.EnabledMSZ = o.MSZ1 = o.MSZ2 = true;
        o.Iust1 = 2;
        o.Tust1 = 1;
        o.Tolerance.CurrentPercent = 10;
        o.Tolerance.CurrentAbs = 0.2;
        o.BuildCharacteristic();
        g.Layout(o.Variant, true);
    }
};

}  // namespace

TEST_F(PlanGrids, LayoutsByVariantAndFirmware) {
    EXPECT_EQ(g.RowCount(G::TimeNZZ), 4);
    EXPECT_EQ(g.Cell(G::TimeNZZ, 3, 1), "ЗЗ");
    EXPECT_EQ(g.RowCount(G::TestAPV), 4);
    EXPECT_EQ(g.Cell(G::TestAPV, 3, 1), "АЧР/ЧАПВ");
    EXPECT_EQ(g.Cell(G::TripReturn, 0, 4), "dIс.р, %");
    g.Layout(kMrzsVariant05M, false);
    EXPECT_EQ(g.RowCount(G::TimeNZZ), 2);
    EXPECT_FALSE(MrzsGridShown(G::UOrgan, kMrzsVariant05M, false));
    g.Layout(kMrzsVariant05L, false);
    EXPECT_EQ(g.RowCount(G::TripReturn), 4);
    EXPECT_EQ(g.RowCount(G::BlockMSZ), 2);
    EXPECT_EQ(g.Cell(G::TestAPV, 3, 1), "МТЗ-3");
    EXPECT_EQ(MrzsGridCheckText(G::IOrgan, kMrzsVariant05L), "Пусковой орган ЗЗ");
    EXPECT_EQ(MrzsGridCheckText(G::TimePRVV2, kMrzsVariant05L), "Временные характеристики УРОВ 2");
}

TEST_F(PlanGrids, ExpectedValuesAndAllowedDeviations) {
    o.Iust3I0 = 0.5;
    o.Tol3I0R = 5;
    o.Tol3I0A = 0.05;
    o.TAPV = 1.5;
    o.Tolerance.TimePercent = 3;
    o.Tolerance.TimeAbs = 0.1;
    o.Tolerance.TimePercent2 = 10;
    o.Tolerance.TimeAbs2 = 0;
    o.TolPhi = 5;
    o.DirectNZZ = 1;
    o.Tust3I0 = 5;
    o.Tust3U0 = 5.01;
    FillExpectedValues(g, o, 120);
    EXPECT_EQ(g.Cell(G::IOrgan, 1, 0), "500");
    EXPECT_EQ(g.Cell(G::IOrgan, 1, 3), "± 10.00");
    for (int row = 1; row <= 3; ++row) EXPECT_EQ(g.Cell(G::TestAPV, row, 5), "± 0.10");
    EXPECT_EQ(g.Cell(G::POrgan, 1, 4), "-185.00 — 5.00");
    o.DirectNZZ = 0;
    FillEarthFaultGrids(g, o, 120);
    EXPECT_EQ(g.Cell(G::POrgan, 1, 4), "-5.00 — 185.00");
    // 5 s is the first time band, 5.01 s the second.
    EXPECT_EQ(g.Cell(G::TimeNZZ, 1, 6), "± 0.15");
    EXPECT_EQ(g.Cell(G::TimeNZZ, 2, 6), "± 0.50");
    EXPECT_EQ(g.Cell(G::TripReturn, 1, 2), "2.0");
    EXPECT_EQ(g.Cell(G::TripReturn, 1, 5), "± 10.00");  // the larger of 10 % and 0.2 A of 2 A
    EXPECT_EQ(g.Cell(G::TimeNZZ, 3, 2), "3I0 = 600 мА; 3U0 = 12.00 В");
    o.Ust3U0 = 150;  // 1.2 x 150 is beyond the test set's 120 V
    FillEarthFaultGrids(g, o, 120);
    EXPECT_EQ(o.U0TestVoltage, 120);
}

TEST_F(PlanGrids, MarkersFollowTheirGroupsCheckBox) {
    o.TestPlan[12] = false;
    EXPECT_FALSE(MrzsToggleMarker(o, G::TimeNZZ, 1, 0, true));  // the grid is disabled
    o.TestPlan[12] = true;
    EXPECT_TRUE(MrzsToggleMarker(o, G::TimeNZZ, 3, 0, true));
    EXPECT_TRUE(o.TestPlan[13]);
    EXPECT_FALSE(MrzsToggleMarker(o, G::TimeNZZ, 3, 0, false));  // not without firmware 5.1
    EXPECT_FALSE(MrzsToggleMarker(o, G::TimeNZZ, 0, 0, true));   // the heading row
    EXPECT_FALSE(MrzsToggleMarker(o, G::TimeNZZ, 1, 2, true));   // another column
    EXPECT_EQ(MrzsCellIcon(o, G::TimeNZZ, 3, 0), TMrzsIcon::Marker);
    o.TestPlan[12] = false;
    o.TestPlan[12] = true;
    EXPECT_TRUE(o.TestPlan[13]);  // the markers survive the check box
    EXPECT_EQ(MrzsMarkerFlag(G::TestAPV, kMrzsVariant05M, 3, 0), 20);
    EXPECT_EQ(MrzsMarkerFlag(G::TestAPV, kMrzsVariant05L, 3, 0), 22);
}

TEST_F(PlanGrids, JudgingPickUpsReturnRatiosAndTimes) {
    struct Case {
        double trip, ret;
        int32_t tripRes, kRes;
        const char* deviation;
    };
    o.KpMSZmin = 0.9;
    o.KpMSZmax = 0.98;
    const Case cases[] = {
        {2.1, 1.995, mrPassed, mrPassed, "5.00"},    // 5 % of 10 allowed; K 0.95
        {2.3, 2.0677, mrFailed, mrFailed, "15.00"},  // K 0.899
        {2.0, 1.962, mrPassed, mrFailed, "0.00"},    // K 0.981
    };
    for (const Case& c : cases) {
        o.ITrip1 = c.trip;
        o.IReturn1 = c.ret;
        o.KReturn1 = c.ret / c.trip;
        const bool overall = EvaluateMrzsResults(g, o, 120);
        EXPECT_EQ(o.ITrip1Res, c.tripRes) << c.trip;
        EXPECT_EQ(o.KReturn1Res, c.kRes) << c.trip;
        EXPECT_EQ(g.Cell(G::TripReturn, 1, 4), c.deviation);
        EXPECT_EQ(overall, c.tripRes == mrPassed && c.kRes == mrPassed);
        EXPECT_EQ(MrzsCellIcon(o, G::TripReturn, 1, 6),
                  c.tripRes == mrPassed ? TMrzsIcon::Passed : TMrzsIcon::Failed);
    }
    // No operation: "не сработало", a failure.
    o.ITrip1 = -1;
    o.IReturn1 = o.KReturn1 = 0;
    EXPECT_FALSE(EvaluateMrzsResults(g, o, 120));
    EXPECT_EQ(g.Cell(G::TripReturn, 1, 3), kMrzsNotOperatedText);
    // A setting of 0: nothing to judge against.
    o.ITrip1 = 1;
    o.Iust1 = 0;
    EXPECT_FALSE(EvaluateMrzsResults(g, o, 120));
    EXPECT_EQ(g.Cell(G::TripReturn, 1, 4), "");
}

TEST_F(PlanGrids, AResultWhoseRoundedDeviationEqualsItsAllowancePasses) {
    // Pick-up: 10.00 % allowed (0.2 A of 2 A). Time: 0.10 s allowed (the larger of 3 % and
    // 0.1 s of 1.5 s). Return ratio: 0.90 to 0.98. Compared rounded: deviations and allowances
    // to 2 decimals, ratios to 3 and their bounds to 2.
    o.TAPV = 1.5;
    o.Tolerance.TimePercent = 3;
    o.Tolerance.TimeAbs = 0.1;
    o.KpMSZmin = 0.9;
    o.KpMSZmax = 0.98;
    struct Case {
        double trip, apv, ratio;
        int32_t verdict;
    };
    const Case cases[] = {
        {2.20008, 1.604, 0.8996, mrPassed},  // 10.004 %, 0.104 s, 0.8996: equal when rounded
        {1.79992, 1.396, 0.9804, mrPassed},  // -10.004 %, -0.104 s, 0.9804
        {2.20012, 1.606, 0.8994, mrFailed},  // 10.006 %, 0.106 s, 0.8994: one step beyond
        {1.79988, 1.394, 0.9806, mrFailed},  // -10.006 %, -0.106 s, 0.9806
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trip);
        o.ITrip1 = c.trip;
        o.IReturn1 = c.ratio * c.trip;
        o.KReturn1 = c.ratio;
        o.TTripAPV1 = c.apv;
        EXPECT_EQ(EvaluateMrzsResults(g, o, 120), c.verdict == mrPassed);
        EXPECT_EQ(o.ITrip1Res, c.verdict);
        EXPECT_EQ(o.TTripAPV1Res, c.verdict);
        EXPECT_EQ(o.KReturn1Res, c.verdict);
    }
}

TEST_F(PlanGrids, AStepThatWatchedNothingSaysSoAndFails) {
    // No relay output wired to the test set carries the step's function: the relay was not
    // seen, neither operating nor not.
    for (TMRZCStepKind kind : {0, 1, 9, 17, 21, 24, 37}) {
        o.StepKind = kind;
        o.StepPhase = 1;
        StoreMrzsStepResult(o, {.Watched = false});
    }
    EXPECT_EQ(o.ITrip1, kMrzsNotWatched);
    EXPECT_EQ(o.IReturn1, kMrzsNotWatched);
    EXPECT_EQ(o.KReturn1, 0);
    EXPECT_EQ(o.BlockMSZ1Res, mrFailed);  // a blocking nobody saw is not proven
    EXPECT_EQ(o.BlockPryscorMSZRes, mrFailed);
    EXPECT_FALSE(EvaluateMrzsResults(g, o, 120));
    EXPECT_EQ(g.Cell(G::TripReturn, 1, 3), kMrzsNotWatchedText);
    EXPECT_EQ(g.Cell(G::TripReturn, 1, 4), "");
    EXPECT_EQ(g.Cell(G::TripReturn, 1, 7), kMrzsNotWatchedText);
    EXPECT_EQ(g.Cell(G::TimeNZZ, 1, 4), kMrzsNotWatchedText);
    EXPECT_EQ(g.Cell(G::TestAPV, 1, 3), kMrzsNotWatchedText);
    EXPECT_EQ(g.Cell(G::TestAPV, 3, 3), kMrzsNotWatchedText);
    EXPECT_EQ(o.ITrip1Res, mrFailed);
    EXPECT_EQ(o.KReturn1Res, mrFailed);
    EXPECT_EQ(MrzsCellIcon(o, G::TripReturn, 1, 6), TMrzsIcon::Failed);

    // The direction organ's sweep likewise.
    o.StepKind = 16;
    for (int sweep : {1, 2}) {
        o.SweepDir = sweep;
        StoreMrzsStepResult(o, {.Watched = false});
    }
    EXPECT_FALSE(EvaluateMrzsResults(g, o, 120));
    EXPECT_EQ(o.PhiTripRes, mrFailed);
    EXPECT_EQ(g.Cell(G::POrgan, 1, 2), kMrzsNotWatchedText);
    EXPECT_EQ(g.Cell(G::POrgan, 1, 6), kMrzsNotWatchedText);
}

TEST_F(PlanGrids, DirectionOrganSectorsAndHysteresis) {
    struct Case {
        int direction;
        double t1, r1, t2, r2;
        double from, to, max;
        int32_t sector, hyst1, hyst2;
    };
    o.TolPhi = 5;
    o.KpPhi = 5;
    const Case cases[] = {
        {0, -1 + 5, 183, 183, -4 + 5, 4, 183, 93.5, mrPassed, mrPassed, mrPassed},
        {0, 0, 182, 180, 0, 0, 180, 90, mrPassed, mrPassed, mrPassed},
        {0, 350, 172, 170, 347, -10, 170, 80, mrFailed, mrPassed, mrPassed},
    };
    for (const Case& c : cases) {
        o.DirectNZZ = c.direction;
        o.PhiTrip1 = c.t1;
        o.PhiReturn1 = c.r1;
        o.PhiTrip2 = c.t2;
        o.PhiReturn2 = c.r2;
        EvaluateDirectionOrgan(o);
        EXPECT_DOUBLE_EQ(o.PhiTripFrom, c.from);
        EXPECT_DOUBLE_EQ(o.PhiTripTo, c.to);
        EXPECT_DOUBLE_EQ(o.PhiMax, c.max);
        EXPECT_EQ(o.PhiTripRes, c.sector) << c.t1;
        EXPECT_EQ(o.PhiHyst1Res, c.hyst1) << c.t1;
        EXPECT_EQ(o.PhiHyst2Res, c.hyst2) << c.t1;
    }
    // A sweep with one event only finds neither of its angles.
    o.ClearStepResults();
    o.StepKind = 16;
    o.SweepDir = 1;
    o.PhiEvent1 = 30;
    o.PhiEvent1Input = 1;
    o.PhiEvent2 = -1;
    StoreMrzsStepResult(o, {});
    EXPECT_EQ(o.PhiTrip1, -2);
    EXPECT_EQ(o.PhiReturn1, -2);
    o.PhiEvent2 = 200;
    o.PhiEvent2Input = 0;
    o.PhiTrip1 = o.PhiReturn1 = -1;
    StoreMrzsStepResult(o, {});
    EXPECT_EQ(o.PhiTrip1, 30);
    EXPECT_EQ(o.PhiReturn1, 200);
}

TEST(MrzsStepStore, WhatEachKindOfStepLeaves) {
    TObjMRZC o(kMrzsVariant05L);
    o.ValueNow = 2.5;
    o.StepKind = 0;
    StoreMrzsStepResult(o, {.Tripped = true});
    EXPECT_EQ(o.ITrip1, 2.5);
    EXPECT_EQ(o.ValueEnd, 3.0);  // the return ramp starts at 1.2 x the pick-up
    o.StepKind = 1;
    o.ValueNow = 2.4;
    StoreMrzsStepResult(o, {.Tripped = true});
    EXPECT_DOUBLE_EQ(o.KReturn1, 0.96);
    o.StepKind = 9;  // a blocked stage must not operate
    StoreMrzsStepResult(o, {.Tripped = true});
    EXPECT_EQ(o.BlockMSZ1Res, mrFailed);
    o.StepKind = 38;  // the relay must signal the block
    StoreMrzsStepResult(o, {.Tripped = true});
    EXPECT_EQ(o.BlockAPVRes, mrPassed);
    o.StepKind = 24;
    StoreMrzsStepResult(o, {.Tripped = true, .Phase1Time = 3.5, .Phase2Time = 5.0});
    EXPECT_DOUBLE_EQ(o.TTripAPV_ACHR, 1.5);
    o.StepKind = 21;  // measured from the step that removed the current
    StoreMrzsStepResult(o, {.Tripped = true, .Phase1Time = 3.5, .Phase2Time = 1.2});
    EXPECT_DOUBLE_EQ(o.TTripAPV1, 1.2);
    o.StepKind = 17;
    StoreMrzsStepResult(o, {});
    EXPECT_EQ(o.TTrip3I0, -1);
}
