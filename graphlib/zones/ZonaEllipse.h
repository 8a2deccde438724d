#pragma once
#include "graphlib/zones/ZonaGeneral.h"

/// A mho characteristic: a circle or ellipse whose major axis runs along Angle from the
/// reverse reach (-Offset/100 x Reach) to the reach.
class TZonaEllipse : public TZonaGeneral {
public:
    double Reach = 0;       // [ohm] distance of the far end from the origin along Angle
    double Angle = 0;       // [degrees] direction of the characteristic's axis
    double Offset = 0;      // [% of Reach] the reverse reach
    double WidthRatio = 1;  // minor / major semi-axis; 1 and 0 both give a circle

    /// 80 points, the first at the far end, counter-clockwise; then the tolerance outlines.
    void BuildOutline(double Scale, double LineAngle) override;
    bool HasShape() const override { return Reach != 0; }

    /// Copies the common fields, the geometry and ShowTolerance; not Index.
    void Assign(const TZonaEllipse& Source);
};
