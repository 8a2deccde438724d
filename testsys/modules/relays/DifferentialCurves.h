#pragma once
// The operate curve of the differential test and what it expects of each test point.
//
// The curve is the characteristic of the test kind cut between the two stages Iдиф >
// (IdiffMin) and Iдиф >> (IdiffMax): it runs horizontally from x 0 at the level where it starts,
// follows the characteristic from Iдиф > up to Iдиф >> and goes on to the right at its end level
// (its last point carries a ray). x is the bias current in per unit (bias test) or the harmonic
// share in % (harmonic test); y the differential current in per unit. The tolerance band lies
// one tolerance below and right of it and one above and left of it.
//
// From the curves: a point above the curve is expected to operate with the biased stage's time
// below the end level and with the high-set stage's time at or above it; a point below it not at
// all; a point inside the band may do either. The run judges measured trips by these values.

#include "testsys/modules/relays/ObjDifferential.h"
#include "testsys/testwin/DataGraph.h"

/// The operate curve and the two tolerance curves (points with code 0; the last point of each
/// carries code 12, a ray at 0 degrees).
struct TDiffCurves {
    TPointsGraph Curve;
    TPointsGraph TolLow;   // lower and right
    TPointsGraph TolHigh;  // upper and left
};

/// The curve of a characteristic cut between the levels low (Iдиф >) and high (Iдиф >>);
/// empty when the characteristic has fewer than two points or no part between the levels.
TPointsGraph BuildCharacteristicCurve(const TLibDiffHaracter& c, double low, double high);
/// The curves of the object's test kind: the curve of the characteristic it uses, and the
/// tolerance curves while their display is on. All empty without a usable characteristic.
TDiffCurves BuildDiffCurves(const TObjDifferential& o);

/// y of a curve at x: the last point's y right of it, the segment's line where a segment
/// holds x; -1 for an empty curve or an x before the first point.
double GetCurveValue(const TPointsGraph& curve, double x);
/// [s] the expected operate time at a point: TdiffMax at or above the curve's end level,
/// TdiffMin above the curve below it, -1 below the curve (no trip expected).
double CalcExpectedTime(const TObjDifferential& o, const TPointsGraph& curve, double ibias,
                        double idiff);
/// I1, I2, WithinImax (both arm currents, by magnitude, within what the test set gives), TUst
/// and InBand of a point.
void CalcPointAttributes(const TObjDifferential& o, const TDiffCurves& curves, TPointTestDiff& p);
/// The verdict of a point from its measured time, its expected time and the band: 1 or -1;
/// 11 when there is no curve to judge against (nothing can be told of the relay then).
void EvaluatePoint(const TObjDifferential& o, const TDiffCurves& curves, TPointTestDiff& p);
