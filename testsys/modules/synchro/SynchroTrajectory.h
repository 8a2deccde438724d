#pragma once
// A set trajectory of system 2: its two rates kept proportional to its spans, so that voltage
// and frequency reach the end together, and the angle of system 2 at one end computed from the
// other by integrating system 2's own frequency over the trajectory's time.

/// The begin and end of a trajectory (V, Hz).
struct TTrajectorySpan {
    double UBegin = 0, UEnd = 0;
    double FBegin = 0, FEnd = 0;
};

/// Couples the rates to the spans a = |UEnd - UBegin|, b = |FEnd - FBegin| (rounded to 4
/// decimals). UChanged: the voltage rate leads (dfdt follows it; a zero voltage span gives
/// dUdt 0, and dfdt 0.1 when it was 0); otherwise the frequency rate leads likewise (0.5 V/s for
/// a zero dUdt). Rates come out rounded to 4 decimals.
void MatchTrajectoryRates(const TTrajectorySpan& span, bool UChanged, double& dUdt, double& dfdt);

/// The trajectory's time, s: its length over its speed in the (V, Hz) plane; 0 when that
/// division fails.
double TrajectoryTime(const TTrajectorySpan& span, double dUdt, double dfdt);

/// Integration step of the trajectory angle, s.
inline constexpr double kTrajectoryAngleStep = 0.0002;

/// Forward: PhiEnd from PhiBegin, system 2 turning at its frequency from FBegin towards FEnd at
/// dfdt, in steps of 0.2 ms while the time t = 0, h, 2h ... stays within the trajectory's time
/// (so at least one step); the angle is kept in -360..360 and rounded to 2 decimals.
/// Backward: PhiBegin from PhiEnd, turning back from FEnd towards FBegin over the same steps.
/// The sum of the steps is taken in closed form, so a long trajectory costs no more than a short
/// one.
void CalcTrajectoryAngle(const TTrajectorySpan& span, double dUdt, double dfdt, bool Forward,
                         double& PhiBegin, double& PhiEnd);
