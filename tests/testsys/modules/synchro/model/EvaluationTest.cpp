// Verdicts of synchronizer points: the expected outcome of window-mode points, the angle test
// and the result by mode.

#include <gtest/gtest.h>

#include "testsys/modules/synchro/SynchroEvaluation.h"

namespace {

/// A window whose edges and tolerances are binary fractions, so that the edges are exact.
void ExactWindow(TObjSynchro& o) {
    o.dfmin = -0.125;
    o.dfmax = 0.125;
    o.UTolAbs = 0.0625;      // above 3 % of 2 V
    o.FTolAbs = 0.00390625;  // above 3 % of 0.125 Hz
}

TEST(MomentAngle, ReadsWithinHalfATurnEitherWay) {
    // The slip angle runs within -360..360; a tester reads the angle of a command within half
    // a turn, 180 (not -180) for half a turn.
    const std::pair<double, double> cases[] = {{-360, 0},   {360, 0},       {-359.5, 0.5},
                                               {-180, 180}, {180, 180},     {-190, 170},
                                               {190, -170}, {12.35, 12.35}, {-540, 180}};
    for (const auto& [slip, read] : cases) EXPECT_DOUBLE_EQ(MomentAngle(slip), read) << slip;
}

TEST(ExpectedOutcome, InsideOutsideAndTheBand) {
    TObjSynchro o;
    ExactWindow(o);
    struct Case {
        double dU, df;
        int32_t expected;
    };
    const Case cases[] = {
        {0, 0, 1},       {1.9, 0.12, 1},      {1.9375, 0, 0},      {0, 0.12109375, 0},
        {2.0625, 0, 0},  {2.078125, 0, -1},   {0, -0.1328125, -1}, {-1.9, -0.05, 1},
        {-2.0625, 0, 0}, {0, -0.12890625, 0}, {5, 5, -1},          {-1.9375, 0, 0},
    };
    for (const Case& c : cases) {
        TPointControl p(o.U1 + c.dU, 0, o.F1 + c.df);
        EXPECT_EQ(ExpectedOutcome(o, p), c.expected) << c.dU << " " << c.df;
    }
}

TEST(PointResult, TheBreakerClosingAngleIsJudgedNotTheCommand) {
    // A synchronizer that gives its command early by the breaker's closing time closes at
    // 0 degrees and passes; one that commands at 0 degrees closes late and fails.
    TObjSynchro o;  // the sector is +-10.6
    TPointControl early(100, 0, 50), late(100, 0, 50);
    early.Expected = late.Expected = 1;
    early.CmdCame = late.CmdCame = true;
    early.AngleAtCmd = -12;
    early.AngleAtClose = 0;
    late.AngleAtCmd = 0;
    late.AngleAtClose = 12;
    EXPECT_EQ(PointResult(o, early), prPass);
    EXPECT_EQ(PointResult(o, late), prFail);
}

TEST(PointResult, WindowMode) {
    TObjSynchro o;  // CloseAngle 20, TolAngle 0.6: the sector is +-10.6
    struct Case {
        int32_t expected;
        bool cmd;
        double angle;
        TPointResult result;
    };
    const Case cases[] = {
        {1, false, kNoAngle, prFail}, {1, true, 10.6, prPass},       {1, true, -10.6, prPass},
        {1, true, 10.61, prFail},     {-1, false, kNoAngle, prPass}, {-1, true, 0, prFail},
        {0, false, kNoAngle, prPass}, {0, true, 3, prPass},          {0, true, 30, prFail},
        {1, true, 359, prPass},  // -1 degree
        {1, true, 190, prFail},  // -170 degrees
        {1, true, -355, prPass},
    };
    for (const Case& c : cases) {
        TPointControl p(100, 0, 50);
        p.Expected = c.expected;
        p.CmdCame = c.cmd;
        p.AngleAtClose = c.angle;
        p.AngleAtCmd = c.angle == kNoAngle ? kNoAngle : c.angle + 180;  // not the one judged
        EXPECT_EQ(PointResult(o, p), c.result) << c.expected << " " << c.angle;
    }
}

TEST(PointResult, ModelModesTestTheValuesAtTheCommandStrictly) {
    TObjSynchro o;
    ExactWindow(o);
    o.Mode = smNonlinearModel;
    struct Case {
        bool cmd;
        double dU, df, angle;
        TPointResult result;
    };
    const Case cases[] = {
        {false, 0, 0, kNoAngle, prFail},  {true, 0, 0, 5, prPass},
        {true, 0, 0.12890625, 5, prFail},  // df exactly dfmax + TolF
        {true, 0, 0.125, 5, prPass},      {true, -2.0625, 0, 5, prFail},
        {true, -2.05, 0, 5, prPass},      {true, 0, 0, 11, prFail},
    };
    for (const Case& c : cases) {
        o.U2Run = o.U1 + c.dU;
        o.F2Run = o.F1 + c.df;
        TPointControl p(100, 0, 50);
        p.CmdCame = c.cmd;
        p.AngleAtClose = c.angle;
        p.AngleAtCmd = c.angle == kNoAngle ? kNoAngle : c.angle + 180;  // not the one judged
        EXPECT_EQ(PointResult(o, p), c.result) << c.dU << " " << c.df << " " << c.angle;
    }
    o.Mode = smTrajectory;
    TPointControl p(100, 0, 50);
    EXPECT_EQ(PointResult(o, p), prRecorded);
    p.CmdCame = true;
    EXPECT_EQ(PointResult(o, p), prRecorded);
}

}  // namespace
