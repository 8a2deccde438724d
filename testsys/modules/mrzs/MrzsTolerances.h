#pragma once
// The allowed deviations of the MRZS test: of a time setting (two time bands), of a setting
// with a relative and an absolute tolerance, and of an МТЗ stage (through the characteristic's
// own tolerance routine). Shared by the test-plan grids, the judging of the results and the
// protocol page.

#include "testsys/modules/relays/CharacteristicKinds.h"

class TObjMRZC;

/// Time settings up to this many seconds use the first time band.
inline constexpr double kMrzsTimeBandBoundary = 5;

/// [s] The allowed deviation of a time setting t: the larger of t x relative / 100 and the
/// absolute value of the first band, or of the second band when the boundary is not 0 and t
/// lies above it.
double MrzsTimeTolerance(const TToleranceIT& tol, double t,
                         double boundary = kMrzsTimeBandBoundary);

/// The allowed deviation of a setting x in its own unit: the larger of x x relative / 100 and
/// the absolute tolerance.
double MrzsAbsoluteTolerance(double x, double relative, double absolute);

/// [%] The same as a percentage of x; not a number for x = 0.
double MrzsRelativeTolerance(double x, double relative, double absolute);

/// The tolerances of an МТЗ stage (current [A] and time [s]) by the characteristic's own
/// routine at the current i and the time t; both 0 while the object's characteristic has no
/// stage.
struct TMrzsStageTolerance {
    double Current = 0;
    double Time = 0;
};
TMrzsStageTolerance MrzsStageTolerance(const TObjMRZC& o, double i, double t);
