#pragma once
#include "graphlib/drawing/GraphObject.h"

/// A closed polygon filled with the brush.
class TPolygon : public TGraphObject {
public:
    void Draw(Canvas& canvas, const TDrawTransform& transform) override;
    /// Sets (does not widen) the bounds to the points' extent; nothing without points.
    void GetBounds(TDrawBounds& bounds) const override;
    void SetPoints(const TDrawPoints& points) { Points = points; }
};

/// The pixel points of world points.
std::vector<TPoint> ToScreen(const TDrawPoints& points, const TDrawTransform& transform);
