#pragma once
// Geometry of the drawing objects: point in polygon, the reach of a polygon along a direction,
// arcs through three points and the uniform cubic B-spline.

#include "graphlib/core/Arrays.h"
#include "graphlib/drawing/DrawTransform.h"

/// A straight element of a polyline zone: its end point (world units).
struct TLinePoint {
    double X = 0;
    double Y = 0;
};

/// An arc element of a polyline zone: a point the arc passes through and its end point; the arc
/// starts at the previous element's end (world units).
struct TArcPoint {
    double X1 = 0;
    double Y1 = 0;
    double X2 = 0;
    double Y2 = 0;
};

/// True when (x, y) lies inside the polygon or on one of its edges; false for no points. The
/// polygon closes by itself; a last point equal to the first changes nothing.
bool IsPointInPolygon(const TDrawPoints& points, double x, double y);

/// The largest distance from the origin at which the line through the origin at `angle`
/// degrees crosses an edge of the polygon (on either side of the origin). False without points
/// or without a crossing; `reach` is then left unchanged.
bool CalcPolygonReach(const TDrawPoints& points, double angle, double& reach);

/// The circle through three points. `turn` > 0 when they run counter-clockwise; the angles are
/// radians about the centre, start < end, so that the arc from start to end counter-clockwise
/// is the arc through the middle point. False for three points on a line.
bool CalcArcThroughPoints(double x1, double y1, double x2, double y2, double x3, double y3,
                          double& centreX, double& centreY, double& radius, double& startAngle,
                          double& endAngle, double& turn, int& segments);

/// segments + 1 points of the arc, running from the first of the three points of
/// CalcArcThroughPoints to the third (walked backwards when `turn` is not positive).
void MakeArcPoints(int segments, double centreX, double centreY, double startAngle, double endAngle,
                   double radius, double turn, TDrawPoints& points);

/// The uniform cubic B-spline of the points, pointsPerSegment points per segment; nothing for
/// fewer than 4 points. The curve does not pass through the points and leaves out the end of
/// its last segment.
void CalcBSpline(int pointsPerSegment, const MasReal& x, const MasReal& y, MasReal& xs,
                 MasReal& ys);
