#include "testsys/modules/synchro/SynchroTrajectory.h"

#include <cmath>

#include "graphlib/core/TextUtils.h"

namespace {

double R4(double x) {
    return RoundToDigits(x, 4);
}

/// Where an angle kept in -360..360 after every small step of one sign ends up: a total beyond
/// 360 lands in (0, 360], one below -360 in [-360, 0).
double FoldAsStepped(double x) {
    if (!std::isfinite(x)) return 0;
    if (x > 360) {
        const double r = std::fmod(x, 360);
        return r > 0 ? r : 360;
    }
    if (x < -360) {
        const double r = std::fmod(x, 360);
        return r < 0 ? r : -360;
    }
    return x;
}

}  // namespace

void MatchTrajectoryRates(const TTrajectorySpan& span, bool UChanged, double& dUdt, double& dfdt) {
    const double a = std::fabs(span.UEnd - span.UBegin);
    const double b = std::fabs(span.FEnd - span.FBegin);
    if (UChanged) {
        if (R4(a) == 0) {
            dUdt = 0;
            if (dfdt == 0) dfdt = 0.1;
        } else {
            if (dUdt == 0) dUdt = 0.5;
            dfdt = R4(dUdt * b / a);
        }
    } else {
        if (R4(b) == 0) {
            dfdt = 0;
            if (dUdt == 0) dUdt = 0.5;
        } else {
            if (dfdt == 0) dfdt = 0.1;
            dUdt = R4(dfdt * a / b);
        }
    }
}

double TrajectoryTime(const TTrajectorySpan& span, double dUdt, double dfdt) {
    const double length = std::hypot(span.UEnd - span.UBegin, span.FEnd - span.FBegin);
    const double speed = std::hypot(dUdt, dfdt);
    const double t = length / speed;
    return std::isfinite(t) && t >= 0 ? t : 0;
}

void CalcTrajectoryAngle(const TTrajectorySpan& span, double dUdt, double dfdt, bool Forward,
                         double& PhiBegin, double& PhiEnd) {
    const double T = TrajectoryTime(span, dUdt, dfdt);
    const double h = kTrajectoryAngleStep;
    const double g = span.FEnd >= span.FBegin ? 1 : -1;
    // Steps at t = 0, h, 2h ... while t <= T.
    const double n = std::floor(T / h + 1e-9) + 1;
    // Sum over the steps of 360 f h, with f moving by g dfdt h per step away from the start.
    const auto turn = [&](double f0, double direction) {
        return 360 * h * (n * f0 + direction * g * dfdt * h * n * (n - 1) / 2);
    };
    if (Forward)
        PhiEnd = RoundToDigits(FoldAsStepped(PhiBegin + turn(span.FBegin, 1)), 2);
    else
        PhiBegin = RoundToDigits(FoldAsStepped(PhiEnd - turn(span.FEnd, -1)), 2);
}
