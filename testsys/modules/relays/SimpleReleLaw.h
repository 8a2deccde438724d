#pragma once
// The preview of the change law on the simple-relay windows' Test page: the rising curve from
// ValueBegin towards ValueEnd and the falling one back, over time from 0, with the levels, the
// ramp time and the values marked.

#include <vector>

#include "platform/Canvas.h"
#include "platform/Color.h"

class TDataSimpleRele;

/// One point of a law curve: time (s) and value (V, A or Hz).
struct TLawPoint {
    double T = 0;
    double Y = 0;
};

/// The two curves of the law: linear two points each (0 and RampTime); non-linear 100 points
/// each over 0 .. 4 RampTime, each the law's step from the one before.
struct TLawCurves {
    std::vector<TLawPoint> Rising;   ///< ValueBegin towards ValueEnd
    std::vector<TLawPoint> Falling;  ///< ValueEnd towards ValueBegin
};
TLawCurves BuildLawCurves(const TDataSimpleRele& rele);

/// Paints the preview into a box of width x height pixels filled with `windowColor`.
void PaintLawPreview(Canvas& c, int width, int height, const TDataSimpleRele& rele,
                     TColor windowColor);
