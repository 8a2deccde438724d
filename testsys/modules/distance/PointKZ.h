#pragma once
// One test point of the impedance-plane test with its evaluation, and the evaluation codes of
// test points and steps.

#include <cstdint>
#include <string>

#include "graphlib/zones/ZonaData.h"
#include "testsys/modules/distance/ParamDyst.h"

/// Evaluation code of a test point or step.
using TPointResult = int32_t;
enum : TPointResult {
    kPointNotTested = 0,
    kPointPassed = 1,
    kPointFailed = -1,
    kPointUndecided = 11,
};

/// The mark of a result: "+" passed, "-" failed, "±" undecided, a blank when not tested (and
/// for any other code).
std::string PointResultMark(TPointResult result);

/// A test point Z = R + jX and what its run found.
class TPointKZ {
public:
    double R = 0;  // [ohm]
    double X = 0;  // [ohm]
    TFaultType FaultType = kFaultABC;
    /// The model's fixed-parameter block when the point was evaluated; its FixedZS then holds
    /// abs(ZS) of the model.
    TFixedParamBlock FixedBlock;
    TNZona ExpectedZone1;  // the fastest zone containing the point
    TNZona ExpectedZone2;  // the fastest other zone when the point lies in Zone1's band
    TNZona RealZone;       // the zone matching the measured trip time (TripTime [s], -1 none)
    TPointResult Result = kPointNotTested;
    bool Tripped = false;  // the run at this point ended by a trip
};
