#pragma once
#include <variant>
#include <vector>

#include "graphlib/drawing/DrawGeometry.h"
#include "graphlib/zones/ZonaGeneral.h"

/// One element of a polyline zone: a straight segment to its end point, or an arc from the
/// previous element's end through one point to its end point. Element 0 is the start point
/// (an arc there gives its X1, Y1).
using TZoneElement = std::variant<TLinePoint, TArcPoint>;

/// A closed outline of straight segments and circular arcs.
class TZonaPolyLine : public TZonaGeneral {
public:
    std::vector<TZoneElement> Elements;  // owned; the outline closes back to element 0
    /// The element whose segment is drawn 3 pixels wide (0: none); set by the zone editor.
    int32_t HighlightedElement = 0;

    /// The points of every element (81 per arc; an arc through three collinear points is a
    /// straight segment), points closer than 1e-4 ohm to the one before dropped; then the
    /// tolerance outlines. Without elements the polygon is empty.
    void BuildOutline(double Scale, double LineAngle) override;
    bool HasShape() const override { return !Elements.empty(); }

    /// Frees every element.
    void ClearElements() { Elements.clear(); }
    /// Copies the common fields and ShowTolerance (not Index) and appends copies of the
    /// source's elements to the own ones.
    void Assign(const TZonaPolyLine& Source);
};
