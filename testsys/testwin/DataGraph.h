#pragma once
// One series of points of a characteristic preview.

#include <cstdint>
#include <vector>

#include "platform/Canvas.h"

/// One point of a series. `Code` is the shape it is drawn with:
///  0 polyline, 1 dot, 2 square, 3 diagonal cross, 4 horizontal line across the box,
///  5 vertical line across the box, 6 upright cross, 7 square in a circle, 8 polyline in the
///  points' colours ending in a square, 9 small filled square, 10 open circle, 11 hatched cross,
///  12 polyline ending in a ray at `Angle`, 13 dotted segment to (X2, Y2) with squares at both
///  ends, 14 nothing, 15 as 8 ending in a hatched cross, 16 dotted segment with a hatched cross
///  at its first end; any other code draws nothing.
struct TPreviewPoint {
    int32_t Tag = 0;        // the owners' own; the preview does not read it
    TColor Color = 0;       // colour of the shapes drawn "in the point's colour"
    int32_t Code = 0;       // shape, above
    int32_t Size = 0;       // above 1: the bold variant of codes 3 and 6
    double X = 0, Y = 0;    // world coordinates
    double X2 = 0, Y2 = 0;  // the other end of the segment codes 13 and 16
    double Angle = 0;  // [deg] direction of the ray of code 12, counter-clockwise, 0 rightwards
    friend bool operator==(const TPreviewPoint&, const TPreviewPoint&) = default;
};

using TPointsGraph = std::vector<TPreviewPoint>;

/// A series: its points and how they are drawn. The series kind picks the brush (solid in the
/// series colour for 1, 2 and 9; left as it is for 7, 10, 14 and above 16; clear otherwise), and
/// the kinds 0, 8, 13, 15 and 16 give every point their own code (a ray point, code 12, stays).
class TDataGraph {
public:
    TDataGraph() = default;

    bool Visible = true;  // hidden series are neither drawn nor used by the autoscale
    TColor Color = RGB(0, 255, 0);
    ::PenStyle PenStyle = ::PenStyle::Solid;
    int32_t Kind = 0;
    int32_t PenWidth = 0;      // pixels; 0 draws as 1
    bool Numbered = false;     // writes each point's number (from 1) beside it
    bool NoAutoScale = false;  // the autoscale ignores this series
    TPointsGraph Points;

    void ClearPoints() { Points.clear(); }
};
