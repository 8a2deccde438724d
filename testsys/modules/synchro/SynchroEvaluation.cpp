/*
 * Judges test points by their voltage and frequency differences from system 1 and by the angle at
 * breaker closing, with tolerances from GetTolerances. PointResult reads the point's Expected
 * without computing it, so for window mode it must be set before the verdict is asked for.
 */
#include "testsys/modules/synchro/SynchroEvaluation.h"

#include "graphlib/core/NumericUtils.h"

int32_t ExpectedOutcome(const TObjSynchro& o, const TPointControl& p) {
    double tolU = 0, tolF = 0, tolAngle = 0;
    o.GetTolerances(tolU, tolF, tolAngle);
    const double df = p.F - o.F1, dU = p.U - o.U1;
    // With the default window and df = 0, the voltage limit of 2 V and tolerance of 0.06 V give 1
    // for dU = 1.9, 0 for 2.0 and -1 for 2.1.
    if (o.dfmin + tolF < df && df < o.dfmax - tolF && o.dUmin + tolU < dU && dU < o.dUmax - tolU)
        return 1;
    if (df < o.dfmin - tolF || df > o.dfmax + tolF || dU < o.dUmin - tolU || dU > o.dUmax + tolU)
        return -1;
    return 0;
}

double MomentAngle(double slip) {
    const double a = NormalizeAngle180(slip);
    // Moves the lower end, -180, to 180 so that half a turn has one reading.
    return a <= -180 ? a + 360 : a;
}

bool AngleTestPasses(const TObjSynchro& o, double angle) {
    double tolU = 0, tolF = 0, tolAngle = 0;
    o.GetTolerances(tolU, tolF, tolAngle);
    const double a = NormalizeAngle180(angle);
    // CloseAngle is the full sector width, hence the half: the defaults allow 20 / 2 + 0.6 = 10.6
    // degrees either way.
    const double half = o.CloseAngle / 2 + tolAngle;
    return -half <= a && a <= half;
}

TPointResult PointResult(const TObjSynchro& o, const TPointControl& p) {
    switch (o.Mode) {
        case smWindow:
            // Staying silent fails only where closing was required; a point in the tolerance band
            // (Expected 0) passes.
            if (!p.CmdCame) return p.Expected == 1 ? prFail : prPass;
            if (p.Expected == -1) return prFail;
            return AngleTestPasses(o, p.AngleAtClose) ? prPass : prFail;
        case smTrajectory:
            return prRecorded;
        default: {
            // Held at a limit of the test set, system 2 went where the test cannot follow.
            if (!p.CmdCame && p.Limit != TSynchroLimit::None) return prLimit;
            // Comes after the limit check, which would otherwise never be reached without a
            // command.
            if (!p.CmdCame) return prFail;
            double tolU = 0, tolF = 0, tolAngle = 0;
            o.GetTolerances(tolU, tolF, tolAngle);
            // Uses the object's run values, not the point's start values, so the verdict must be
            // taken before another run changes them.
            const double df = o.F2Run - o.F1, dU = o.U2Run - o.U1;
            const bool inside = o.dfmin - tolF < df && df < o.dfmax + tolF && o.dUmin - tolU < dU &&
                                dU < o.dUmax + tolU;
            return inside && AngleTestPasses(o, p.AngleAtClose) ? prPass : prFail;
        }
    }
}
