/*
 * Computes permitted deviations as the larger of a percentage share and an absolute floor, leaving
 * МТЗ stages to their curve.
 */
#include "testsys/modules/mrzs/MrzsTolerances.h"

#include <algorithm>
#include <limits>

#include "testsys/modules/mrzs/ObjMRZC.h"

double MrzsTimeTolerance(const TToleranceIT& tol, double t, double boundary) {
    // With the default boundary, t = 5 still takes the first band.
    const bool second = boundary != 0 && t > boundary;
    return std::max(t * (second ? tol.TimePercent2 : tol.TimePercent) / 100,
                    second ? tol.TimeAbs2 : tol.TimeAbs);
}

double MrzsAbsoluteTolerance(double x, double relative, double absolute) {
    return std::max(x * relative / 100, absolute);
}

double MrzsRelativeTolerance(double x, double relative, double absolute) {
    // NaN fails every ordinary comparison, so test for it first.
    if (x == 0) return std::numeric_limits<double>::quiet_NaN();
    return MrzsAbsoluteTolerance(x, relative, absolute) / x * 100;
}

TMrzsStageTolerance MrzsStageTolerance(const TObjMRZC& o, double i, double t) {
    TMrzsStageTolerance r;
    // The first stage with a curve answers, whatever i is.
    for (const auto& stage : o.MTZCharacteristic.Stages)
        if (stage && stage->Curve) {
            stage->Curve->CalcTolerance(o.Tolerance, r.Current, i, t, r.Time);
            return r;
        }
    return r;
}
