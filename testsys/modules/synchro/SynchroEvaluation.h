#pragma once
// The verdicts of the synchronizer test: what a window-mode point expects of the synchronizer,
// the angle test of a close command and the result of a point that has run.

#include "testsys/modules/synchro/ObjSynchro.h"

/// A window-mode point's expected outcome from its distance to the window: 1 (it must close)
/// strictly inside the window shrunk by the tolerances, -1 (it must not) strictly outside the
/// window widened by them, 0 in the tolerance band, its edges included.
int32_t ExpectedOutcome(const TObjSynchro& o, const TPointControl& p);

/// A slip angle as a tester reads the angle of a close command or of the breaker's closing:
/// in (-180, 180] degrees, so that a command at the zero crossing after a turn of slip reads 0,
/// not -360, and half a turn reads 180 either way.
double MomentAngle(double slip);

/// The slip angle (at the breaker's closing), brought into -180..180, lies within
/// +-(CloseAngle / 2 + TolAngle), ends included.
bool AngleTestPasses(const TObjSynchro& o, double angle);

/// The result of the point that has run, from its CmdCame, AngleAtClose (the angle when the
/// breaker closes, CBCloseTime after the command's event) and Expected and from system 2's
/// present values (the model modes' window test, strict limits); prLimit for a model-mode point
/// that ended at a limit of the test set without a command.
TPointResult PointResult(const TObjSynchro& o, const TPointControl& p);
