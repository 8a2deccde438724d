/*
 * Converts between a polyline zone's element list and the segments an editor shows, and builds the
 * text row of any zone. An element stores no start of its own segment, so PolyLineSegments carries
 * the end of each element forward as the next start. The editing functions keep element 0 as the
 * start point, and a change to one end point thereby moves the start of the following segment.
 */
#include "oscillograph/ZoneEditing.h"

#include "graphlib/core/TextUtils.h"

TZoneRow ZoneRowOf(const TZonaGeneral& zone) {
    TZoneRow row;
    row.Active = zone.Active;
    row.Name = zone.Name;
    GetZoneTypeName(zone.ZoneType, row.Type);
    row.Time = FormatFixed(zone.TripTime, 3);
    GetFaultLoopName(zone.FaultLoop, row.Loop);
    return row;
}

TDrawPoint ElementEnd(const TZoneElement& element) {
    if (const auto* line = std::get_if<TLinePoint>(&element)) return {line->X, line->Y};
    const auto& arc = std::get<TArcPoint>(element);
    return {arc.X2, arc.Y2};
}

namespace {

// Matters for element 0 only: if that is an arc, the polyline starts at the arc's first point
// rather than at its end.
TDrawPoint StartPoint(const TZoneElement& element) {
    if (const auto* arc = std::get_if<TArcPoint>(&element)) return {arc->X1, arc->Y1};
    return ElementEnd(element);
}

// Row 0 is the start point and no segment. Testing for row >= 1 first keeps a negative row from
// becoming a huge size_t.
bool IsSegmentRow(const TZonaPolyLine& zone, int row) {
    return row >= 1 && static_cast<size_t>(row) < zone.Elements.size();
}

}  // namespace

std::vector<TZoneSegment> PolyLineSegments(const TZonaPolyLine& zone) {
    std::vector<TZoneSegment> segments;
    if (zone.Elements.empty()) return segments;
    TDrawPoint start = StartPoint(zone.Elements[0]);
    for (size_t k = 1; k < zone.Elements.size(); ++k) {
        TZoneSegment s;
        s.P0 = start;
        if (const auto* line = std::get_if<TLinePoint>(&zone.Elements[k])) {
            s.P1 = {line->X, line->Y};
        } else {
            // After a line ending at (10, 0), an arc element (12, 3, 10, 6) becomes P0 (10, 0), P1
            // (12, 3), P2 (10, 6).
            const auto& arc = std::get<TArcPoint>(zone.Elements[k]);
            s.Kind = 1;
            s.P1 = {arc.X1, arc.Y1};
            s.P2 = {arc.X2, arc.Y2};
        }
        start = ElementEnd(zone.Elements[k]);
        segments.push_back(s);
    }
    return segments;
}

TDrawPoint NextSegmentStart(const TZonaPolyLine& zone) {
    return zone.Elements.empty() ? TDrawPoint{} : ElementEnd(zone.Elements.back());
}

namespace {

TZoneElement ElementOf(const TZoneSegment& s) {
    if (s.Kind == 1) return TArcPoint{s.P1.X, s.P1.Y, s.P2.X, s.P2.Y};
    return TLinePoint{s.P1.X, s.P1.Y};
}

}  // namespace

void AddSegment(TZonaPolyLine& zone, const TZoneSegment& segment) {
    if (zone.Elements.empty()) zone.Elements.push_back(TLinePoint{segment.P0.X, segment.P0.Y});
    zone.Elements.push_back(ElementOf(segment));
}

void ReplaceSegment(TZonaPolyLine& zone, int row, const TZoneSegment& segment) {
    if (!IsSegmentRow(zone, row)) return;
    TZoneElement& e = zone.Elements[static_cast<size_t>(row)];
    TZoneSegment kept = segment;
    // The element's own kind overrides the caller's, so a straight row given an arc segment takes
    // P1 as its end and ignores P2.
    kept.Kind = std::holds_alternative<TArcPoint>(e) ? 1 : 0;
    e = ElementOf(kept);
    if (row == 1) zone.Elements[0] = TLinePoint{segment.P0.X, segment.P0.Y};
}

void DeleteSegment(TZonaPolyLine& zone, int row) {
    if (!IsSegmentRow(zone, row)) return;
    zone.Elements.erase(zone.Elements.begin() + row);
    // A single remaining element is a bare start point; clearing it lets the next AddSegment set a
    // new start from its P0.
    if (zone.Elements.size() == 1) zone.Elements.clear();
}
