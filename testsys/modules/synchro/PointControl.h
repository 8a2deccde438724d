#pragma once
// The test points of the synchronizer test: a fixed state of system 2 (window and model modes)
// or a trajectory of system 2 (set-trajectory mode), with the outcome of its last run.

#include <memory>
#include <vector>

#include "graphlib/drawing/DrawTransform.h"
#include "testsys/modules/synchro/SynchroCodes.h"

/// One test point and its outcome. Voltages in V, angles in degrees, frequencies in Hz.
class TPointControl {
public:
    TPointControl() = default;
    TPointControl(double u, double phi, double f) : U(u), Phi(phi), F(f) {}
    virtual ~TPointControl() = default;

    double U = 0;         // system-2 voltage of the point (begin of a trajectory)
    double Phi = 0;       // system-2 angle
    double F = 0;         // system-2 frequency
    double UAtCmd = 0;    // system-2 voltage when the close command came
    double FAtCmd = 0;    // system-2 frequency when the close command came
    double UAtClose = 0;  // the same at the breaker closing
    double FAtClose = 0;
    double AngleAtCmd = kNoAngle;    // slip angle (system 2 - system 1) at the command
    double AngleAtClose = kNoAngle;  // slip angle at the breaker closing
    TPointResult Result = prNotTested;
    int32_t Expected = 0;    // 1 should close, -1 should not, 0 not set
    bool CmdCame = false;    // the close command came during the point
    TDrawPoints Trajectory;  // the path on the df-dU plane (df, dU)
    /// The limit of the test set system 2 reached, where the point ended (result prLimit),
    /// and system 2's voltage (V) or frequency (Hz) there.
    TSynchroLimit Limit = TSynchroLimit::None;
    double LimitValue = 0;

    /// The outcome back to untested; the point's own and measured values stay.
    void ClearOutcome();
};

/// A trajectory point: system 2 moves from (U, Phi, F) to (UEnd, PhiEnd, FEnd) at its rates.
class TPointControlManual : public TPointControl {
public:
    using TPointControl::TPointControl;

    double UEnd = 0, PhiEnd = 0, FEnd = 0;
    double dUdt = 0;  // V/s
    double dfdt = 0;  // Hz/s
};

/// A list of points; the trajectory list holds TPointControlManual objects only.
using TPointList = std::vector<std::unique_ptr<TPointControl>>;

/// The trajectory part of a point, or null for a plain point.
inline TPointControlManual* AsManual(TPointControl* p) {
    return dynamic_cast<TPointControlManual*>(p);
}
inline const TPointControlManual* AsManual(const TPointControl* p) {
    return dynamic_cast<const TPointControlManual*>(p);
}
