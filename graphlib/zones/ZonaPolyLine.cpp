/*
 * Turns a chain of straight and arc elements into the zone's polygon. Each element continues from
 * the last raw point; the raw points are then thinned into Points, and the base class builds the
 * tolerance outlines from those. A line width travels with every point, so the two lists must grow
 * and shrink together.
 */
#include "graphlib/zones/ZonaPolyLine.h"

#include <cmath>

namespace {

constexpr double kSamePointTolerance = 1e-4;  // [ohm]

bool Near(const TDrawPoint& a, const TDrawPoint& b) {
    return std::fabs(a.X - b.X) <= kSamePointTolerance &&
           std::fabs(a.Y - b.Y) <= kSamePointTolerance;
}

// The first element only supplies the starting point; for an arc that is X1, Y1, and its second
// point is not used.
TDrawPoint StartOf(const TZoneElement& e, double scale) {
    if (const auto* line = std::get_if<TLinePoint>(&e)) return {scale * line->X, scale * line->Y};
    const auto& arc = std::get<TArcPoint>(e);
    return {scale * arc.X1, scale * arc.Y1};
}

// Appends the points of one element that continues from `from`.
void AppendElement(const TZoneElement& e, double scale, const TDrawPoint& from, TDrawPoints& raw) {
    if (const auto* line = std::get_if<TLinePoint>(&e)) {
        raw.push_back({scale * line->X, scale * line->Y});
        return;
    }
    const auto& arc = std::get<TArcPoint>(e);
    const TDrawPoint q{scale * arc.X1, scale * arc.Y1};
    const TDrawPoint end{scale * arc.X2, scale * arc.Y2};
    double cx, cy, radius, start, stop, turn;
    int segments;
    if (!CalcArcThroughPoints(from.X, from.Y, q.X, q.Y, end.X, end.Y, cx, cy, radius, start, stop,
                              turn, segments)) {
        // When no arc can be calculated through the three points, a straight line to the end point
        // replaces it.
        raw.push_back(end);
        return;
    }
    TDrawPoints arcPoints;
    MakeArcPoints(segments, cx, cy, start, stop, radius, turn, arcPoints);
    raw.insert(raw.end(), arcPoints.begin(), arcPoints.end());
}

}  // namespace

void TZonaPolyLine::BuildOutline(double Scale, double LineAngle) {
    Points.clear();
    VertexWidths.clear();
    if (Elements.empty()) {
        BuildToleranceOutlines(LineAngle);
        return;
    }
    const bool highlight = HighlightedElement > 0;
    TDrawPoints raw{StartOf(Elements[0], Scale)};
    MasInt widths{1};
    for (size_t i = 1; i < Elements.size(); ++i) {
        const size_t before = raw.size();
        // The reference to raw.back() points into the vector being extended, so AppendElement must
        // finish reading it before adding points.
        AppendElement(Elements[i], Scale, raw.back(), raw);
        // Element 0 cannot be highlighted, since it has no segment leading to it.
        const int width = highlight && static_cast<int64_t>(i) == HighlightedElement ? 3 : 1;
        widths.insert(widths.end(), raw.size() - before, width);
    }

    // Thinning: a point within the tolerance of the raw point before it adds nothing, and the
    // last point is not repeated when it returns to the start.
    const size_t n = raw.size();
    Points.push_back(raw[0]);
    MasInt kept{widths[0]};
    for (size_t i = 1; i + 1 < n; ++i) {
        if (Near(raw[i], raw[i - 1])) continue;
        Points.push_back(raw[i]);
        kept.push_back(widths[i]);
    }
    // The raw points (0,0), (10,0), (10,5), (0,0) leave three in Points.
    if (n > 1 && !Near(raw[n - 1], raw[n - 2]) && !Near(raw[n - 1], raw[0])) {
        Points.push_back(raw[n - 1]);
        kept.push_back(widths[n - 1]);
    }
    if (highlight) VertexWidths = std::move(kept);
    BuildToleranceOutlines(LineAngle);
}

void TZonaPolyLine::Assign(const TZonaPolyLine& Source) {
    AssignGeneral(Source);
    const std::vector<TZoneElement> copy = Source.Elements;  // the source may be this zone
    // Elements are added to those already here, not exchanged: 3 plus 2 from the source make 5.
    Elements.insert(Elements.end(), copy.begin(), copy.end());
}
