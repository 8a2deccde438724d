// Set trajectories: rates coupled to the spans, and the angle of system 2 at the far end.

#include <gtest/gtest.h>

#include <cmath>

#include "graphlib/core/NumericUtils.h"
#include "graphlib/core/TextUtils.h"
#include "testsys/modules/synchro/SynchroTrajectory.h"

namespace {

TEST(MatchTrajectoryRates, ByTable) {
    struct Case {
        TTrajectorySpan span;
        bool uChanged;
        double dUdt, dfdt;        // in
        double outdUdt, outdfdt;  // out
    };
    const Case cases[] = {
        // 110 V / 49.5 Hz to 100 V / 49.7 Hz: 0.5 x 0.2 / 10.
        {{110, 100, 49.5, 49.7}, true, 0.5, 0.3, 0.5, 0.01},
        {{110, 100, 49.5, 49.7}, true, 0, 0.3, 0.5, 0.01},    // a zero leading rate becomes 0.5
        {{110, 100, 49.5, 49.7}, false, 0.5, 0.02, 1, 0.02},  // frequency leads: 0.02 x 10 / 0.2
        {{110, 100, 49.5, 49.7}, false, 0.5, 0, 5, 0.1},
        {{110, 110, 49.5, 49.7}, true, 0.5, 0, 0, 0.1},  // no voltage span
        {{110, 110, 49.5, 49.7}, true, 0.5, 0.03, 0, 0.03},
        {{110, 100, 49.5, 49.5}, false, 0, 0.05, 0.5, 0},  // no frequency span
        {{110, 100.00001, 49.5, 49.7}, true, 0.5, 0.3, 0.5, 0.01},
        {{100, 100.00001, 49.5, 49.7}, true, 0.5, 0.3, 0, 0.3},  // a span that rounds to 0
        {{110, 103, 49.5, 49.6}, true, 0.7, 0, 0.7, 0.01},       // rounded to 4 decimals
    };
    for (const Case& c : cases) {
        double u = c.dUdt, f = c.dfdt;
        MatchTrajectoryRates(c.span, c.uChanged, u, f);
        EXPECT_DOUBLE_EQ(u, c.outdUdt) << c.span.UEnd << " " << c.uChanged;
        EXPECT_DOUBLE_EQ(f, c.outdfdt) << c.span.UEnd << " " << c.uChanged;
    }
}

/// The angle integrated step by step, as a reference.
double Stepped(const TTrajectorySpan& s, double dUdt, double dfdt, double phiBegin) {
    const double T = TrajectoryTime(s, dUdt, dfdt);
    const double h = kTrajectoryAngleStep;
    const double g = s.FEnd >= s.FBegin ? 1 : -1;
    const long n = static_cast<long>(std::floor(T / h + 1e-9)) + 1;
    double a = phiBegin, f = s.FBegin;
    for (long k = 0; k < n; ++k) {
        a = NormalizeAngle360(a + 360 * f * h);
        f += g * dfdt * h;
    }
    return RoundToDigits(a, 2);
}

TEST(CalcTrajectoryAngle, MatchesTheStepwiseIntegration) {
    struct Case {
        TTrajectorySpan span;
        double dUdt, dfdt, phi;
    };
    const Case cases[] = {
        {{110, 100, 49.5, 49.7}, 0.5, 0.01, 0}, {{110, 100, 49.5, 49.7}, 0.5, 0.01, -350},
        {{100, 100, 50.2, 49.8}, 0, 0.1, 20},   {{90, 105, 49.9, 49.9}, 0.37, 0, 100},
        {{100, 101, 45, 55}, 0.013, 0.13, -10},
    };
    for (const Case& c : cases) {
        double begin = c.phi, end = 0;
        CalcTrajectoryAngle(c.span, c.dUdt, c.dfdt, true, begin, end);
        EXPECT_NEAR(end, Stepped(c.span, c.dUdt, c.dfdt, c.phi), 0.011) << c.span.FEnd;
        EXPECT_GE(end, -360);
        EXPECT_LE(end, 360);
        EXPECT_EQ(begin, c.phi);
    }
}

TEST(CalcTrajectoryAngle, ZeroLengthAdvancesByOneStep) {
    double begin = 10, end = 0;
    CalcTrajectoryAngle({100, 100, 50, 50}, 0.5, 0.1, true, begin, end);
    EXPECT_DOUBLE_EQ(end, 13.6);                                      // 360 x 50 Hz x 0.2 ms
    CalcTrajectoryAngle({100, 100, 50, 50}, 0, 0, true, begin, end);  // no speed: time 0
    EXPECT_DOUBLE_EQ(end, 13.6);
}

TEST(CalcTrajectoryAngle, BackwardUndoesForward) {
    const TTrajectorySpan span{110, 100, 49.5, 49.7};
    for (double phi : {0.0, 123.45, -300.0}) {
        double begin = phi, end = 0;
        CalcTrajectoryAngle(span, 0.5, 0.01, true, begin, end);
        double back = 0;
        CalcTrajectoryAngle(span, 0.5, 0.01, false, back, end);
        EXPECT_NEAR(NormalizeAngle180(back - phi), 0, 0.03) << phi;
    }
}

TEST(CalcTrajectoryAngle, LongTrajectoriesCostNoMore) {
    // 100 V at 0.0001 V/s: a million seconds, five billion steps.
    double begin = 0, end = 0;
    CalcTrajectoryAngle({100, 0, 50, 50}, 0.0001, 0, true, begin, end);
    EXPECT_GE(end, -360);
    EXPECT_LE(end, 360);
}

}  // namespace
