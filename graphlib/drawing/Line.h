#pragma once
#include "graphlib/drawing/GraphObject.h"

/// An open polyline through its points; the base of the record display's curves.
class TLine : public TGraphObject {
public:
    /// Nothing without points; else a move to the first point and a line to each next one.
    void Draw(Canvas& canvas, const TDrawTransform& transform) override;
    void SetPoints(const TDrawPoints& points) { Points = points; }
};
