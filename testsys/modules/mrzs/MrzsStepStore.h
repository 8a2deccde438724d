#pragma once
// What a finished step of the automatic MRZS test leaves in the object: the measured pick-up
// or return value, the return ratio, the operate time, the blocking verdict or the boundary
// angles of the direction organ, by step kind. The time characteristic (kind 6) is stored
// with the test points of the overcurrent part, not here.

#include "testsys/modules/mrzs/MrzsTables.h"

class TObjMRZC;

/// What the run measured in the step.
struct TMrzsStepMeasurement {
    /// A trip was captured (the step did not end by its time limit).
    bool Tripped = false;
    /// [s] the trip time less the start of the test-set step that applied the fault.
    double OperateTime = 0;
    /// [s] the trip times of the first and the second phase of a two-phase step; 0 none.
    double Phase1Time = 0;
    double Phase2Time = 0;
    /// The step watched at least one binary input of the test set (in the phase it ended in).
    /// Without one it could see nothing of the relay: its value is kMrzsNotWatched, not "did
    /// not operate", and a blocking it checks is not proven.
    bool Watched = true;
};

/// Stores the result of the object's StepKind (ValueNow is the output at the trip). A stored
/// pick-up sets ValueEnd to 1.2 x it, the start of the return ramp that follows. Kind 16
/// stores the angles of the sweep that ended (SweepDir).
void StoreMrzsStepResult(TObjMRZC& o, const TMrzsStepMeasurement& m);

/// Clears what the step kind stores, its values and their verdicts, so that a run that is
/// about to measure it shows nothing of an earlier run there until it has: a step the run does
/// not reach reads as not tested. The angles of the direction organ go back to -1 (not
/// measured). The time characteristic's points are the overcurrent part's (ClearResults).
void ClearMrzsStepResult(TObjMRZC& o, TMRZCStepKind kind);
