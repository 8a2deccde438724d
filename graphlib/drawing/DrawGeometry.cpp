/*
 * Geometry helpers for the drawing objects, working on plain points and keeping no state between
 * calls. The arc pair is used in order: CalcArcThroughPoints yields the centre, ordered angles,
 * turn and segment count that MakeArcPoints turns into a polyline, with turn telling it which way
 * to walk. The point test and the reach both go round the edges and join the last point back to
 * the first, so callers need not close their polygons.
 */
#include "graphlib/drawing/DrawGeometry.h"

#include <algorithm>
#include <cmath>

#include "graphlib/core/NumericUtils.h"

namespace {

// v between a and b, both inclusive, allowing for the rounding of a computed crossing.
bool Between(double v, double a, double b) {
    const double lo = std::min(a, b), hi = std::max(a, b);
    // The tolerance grows with the coordinates but has a floor: for bounds 0 and 200 it is 2e-7,
    // for bounds 0 and 0 still 1e-9.
    const double tol = 1e-9 * std::max({1.0, std::fabs(lo), std::fabs(hi)});
    return v >= lo - tol && v <= hi + tol;
}

}  // namespace

bool IsPointInPolygon(const TDrawPoints& points, double x, double y) {
    const size_t n = points.size();
    if (n == 0) return false;
    bool inside = false;
    for (size_t i = 0; i < n; ++i) {
        const TDrawPoint& a = points[i];
        const TDrawPoint& b = points[(i + 1) % n];
        // Such an edge would otherwise count as horizontal and report a point equal to the
        // repeated vertex as lying on it.
        if (i + 1 == n && a == b) continue;  // a closing edge of zero length
        if (a.Y == b.Y) {
            if (a.Y == y && x >= std::min(a.X, b.X) && x <= std::max(a.X, b.X)) return true;
            continue;
        }
        const TDrawPoint& lower = a.Y < b.Y ? a : b;
        const TDrawPoint& upper = a.Y < b.Y ? b : a;
        // The range is half open, so a vertex where one edge ends and the next goes on upwards is
        // counted once, not twice.
        if (lower.Y < y && y <= upper.Y) {
            const double xc = InterpolateX(a.X, a.Y, b.X, b.Y, y);
            if (xc == x) return true;
            // Only crossings to the left count, an odd number meaning inside. In the square 0..4,
            // the point (2, 2) has x = 0 to its left and x = 4 to its right: one crossing.
            if (xc < x) inside = !inside;
        }
    }
    return inside;
}

bool CalcPolygonReach(const TDrawPoints& points, double angle, double& reach) {
    const size_t n = points.size();
    if (n == 0) return false;
    const double tn = std::tan(angle * M_PI / 180.0);
    bool found = false;
    double best = 0;
    for (size_t i = 0; i < n; ++i) {
        const TDrawPoint& a = points[i];
        const TDrawPoint& b = points[(i + 1) % n];
        double x, y;
        if (a.Y == b.Y) {
            y = a.Y;
            // At angle 0 this gives an infinity or a NaN, which the finiteness test below drops.
            x = y / tn;
        } else {
            const double k = (b.X - a.X) / (b.Y - a.Y);
            const double den = 1 - k * tn;
            if (den == 0) continue;  // parallel to the line
            // Puts y = tn * x into the edge's x = a.X + k * (y - a.Y). The edge (4, 0)-(4, 4) at
            // 45 degrees has k = 0, so x = 4, y = 4 and the distance is about 5.66.
            x = (a.X - a.Y * k) / den;
            y = tn * x;
        }
        if (!std::isfinite(x) || !std::isfinite(y)) continue;
        if (!Between(x, a.X, b.X) || !Between(y, a.Y, b.Y)) continue;
        // A crossing at the origin has no direction, so it alone does not count as found.
        if (x == 0 && y == 0) continue;
        const double d = std::hypot(x, y);
        if (!found || d > best) best = d;
        found = true;
    }
    if (found) reach = best;
    return found;
}

bool CalcArcThroughPoints(double x1, double y1, double x2, double y2, double x3, double y3,
                          double& centreX, double& centreY, double& radius, double& startAngle,
                          double& endAngle, double& turn, int& segments) {
    turn = (x2 - x1) * (y3 - y2) - (y2 - y1) * (x3 - x2);
    if (turn == 0) return false;
    const double m1x = (x1 + x2) / 2, m1y = (y1 + y2) / 2;
    const double m2x = (x2 + x3) / 2, m2y = (y2 + y3) / 2;
    // Intersects the perpendicular bisectors of the two chords. For (1, 0), (0, 1), (-1, 0), turn
    // is 2 and t is -0.5, which leads from the midpoint (0.5, 0.5) to the centre (0, 0).
    const double t = ((m2x - m1x) * (-(x3 - x2)) - (m2y - m1y) * (y3 - y2)) / turn;
    centreX = m1x + t * (y2 - y1);
    centreY = m1y + t * (-(x2 - x1));
    radius = std::hypot(x1 - centreX, y1 - centreY);
    const double a1 = std::atan2(y1 - centreY, x1 - centreX);
    const double a3 = std::atan2(y3 - centreY, x3 - centreX);
    if (turn > 0) {
        startAngle = a1;
        endAngle = a3;
    } else {
        startAngle = a3;
        endAngle = a1;
    }
    // atan2 jumps at 180 degrees: a start of 135 and an end of -135 become 135 and 225.
    if (endAngle < startAngle) endAngle += 2 * M_PI;
    segments = 80;
    return true;
}

void MakeArcPoints(int segments, double centreX, double centreY, double startAngle, double endAngle,
                   double radius, double turn, TDrawPoints& points) {
    points.clear();
    if (segments < 1) return;
    if (endAngle < startAngle) endAngle += 2 * M_PI;
    const double step = (endAngle - startAngle) / segments;
    auto at = [&](double a) {
        return TDrawPoint{centreX + radius * std::cos(a), centreY + radius * std::sin(a)};
    };
    points.reserve(segments + 1);
    if (turn > 0) {
        points.push_back(at(startAngle));
        for (int i = 1; i < segments; ++i) points.push_back(at(startAngle + i * step));
        // The end point is taken from its own angle, not from the summed steps, so step rounding
        // does not shift it.
        points.push_back(at(endAngle));
    } else {
        points.push_back(at(endAngle));
        for (int i = 1; i < segments; ++i) points.push_back(at(startAngle + (segments - i) * step));
        points.push_back(at(startAngle));
    }
}

void CalcBSpline(int pointsPerSegment, const MasReal& x, const MasReal& y, MasReal& xs,
                 MasReal& ys) {
    // The outputs are emptied before the inputs are read, so they must not be the same arrays.
    xs.clear();
    ys.clear();
    const size_t count = std::min(x.size(), y.size());
    if (count < 4 || pointsPerSegment < 1) return;
    const size_t total = (count - 3) * static_cast<size_t>(pointsPerSegment);
    xs.reserve(total);
    ys.reserve(total);
    auto segment = [&](const MasReal& p, size_t s, MasReal& out) {
        const double c3 = (3 * (p[s] - p[s + 1]) - p[s - 1] + p[s + 2]) / 6;
        const double c2 = (p[s + 1] + p[s - 1] - 2 * p[s]) / 2;
        const double c1 = (p[s + 1] - p[s - 1]) / 2;
        const double c0 = (p[s + 1] + p[s - 1] + 4 * p[s]) / 6;
        for (int k = 0; k < pointsPerSegment; ++k) {
            // t stops short of 1 because the next segment begins there, which avoids doubled
            // points. Five points at 10 per segment give 2 segments and 20 values.
            const double t = static_cast<double>(k) / pointsPerSegment;
            out.push_back(((c3 * t + c2) * t + c1) * t + c0);
        }
    };
    for (size_t s = 1; s + 2 < count; ++s) {
        segment(x, s, xs);
        segment(y, s, ys);
    }
}
