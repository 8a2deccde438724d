#pragma once
// What the zone editors do to zones, without their windows: the rows of the zone grids, and the
// segments of a polyline zone as the segment grid shows them, added, replaced and deleted.
//
// A polyline's element 0 is its start point; element k (from 1) is segment k, a straight line to
// its end point or an arc through one point to its end point, starting where segment k - 1 ends.

#include <string>
#include <vector>

#include "graphlib/drawing/DrawTransform.h"
#include "graphlib/zones/ZonaPolyLine.h"

/// The texts of a zone's row: its name, type, trip time [s] with 3 decimals and fault loops.
struct TZoneRow {
    bool Active = true;
    std::string Name;
    std::string Type;
    std::string Time;
    std::string Loop;
};
TZoneRow ZoneRowOf(const TZonaGeneral& zone);

/// One segment of a polyline: Kind 0 a straight line from P0 to P1, 1 an arc from P0 through P1
/// to P2 [ohm].
struct TZoneSegment {
    int Kind = 0;
    TDrawPoint P0, P1, P2;
};

/// The end point of an element.
TDrawPoint ElementEnd(const TZoneElement& element);
/// Segments 1..n of the polyline in order; none without segments.
std::vector<TZoneSegment> PolyLineSegments(const TZonaPolyLine& zone);
/// The start of a new segment: the end of the last element, (0, 0) for an empty polyline.
TDrawPoint NextSegmentStart(const TZonaPolyLine& zone);

/// Appends a segment; an empty polyline first gets its start point at P0.
void AddSegment(TZonaPolyLine& zone, const TZoneSegment& segment);
/// Replaces the points of segment `row` (from 1; its kind stays); row 1 also moves the start
/// point to P0. Nothing for a row that is no segment.
void ReplaceSegment(TZonaPolyLine& zone, int row, const TZoneSegment& segment);
/// Deletes segment `row` (from 1): the next segment then starts where the one before ended.
/// Deleting the only segment removes the start point too. Nothing for a row that is no segment.
void DeleteSegment(TZonaPolyLine& zone, int row);
