/*
 * Takes a test point back to its untested state, Expected and the recorded path included.
 */
#include "testsys/modules/synchro/PointControl.h"

void TPointControl::ClearOutcome() {
    AngleAtCmd = kNoAngle;
    AngleAtClose = kNoAngle;
    Result = prNotTested;
    Expected = 0;
    CmdCame = false;
    Trajectory.clear();
    Limit = TSynchroLimit::None;
    LimitValue = 0;
}
