/*
 * Turns the reach, angle, offset and width ratio into a closed ring of points, then has the base
 * class derive the tolerance outlines from that ring, so the points must be complete before that
 * call.
 */
#include "graphlib/zones/ZonaEllipse.h"

#include <cmath>

namespace {
constexpr int kEllipsePoints = 80;
}  // namespace

void TZonaEllipse::BuildOutline(double Scale, double LineAngle) {
    // Reach 10 with Offset 20 gives d = 4 and a = 6, so the axis runs from -2 to 10.
    const double d = Reach / 2 * (1 - Offset / 100);  // centre distance from the origin
    const double a = Reach / 2 * (1 + Offset / 100);  // semi-axis along Angle
    const double b = WidthRatio != 0 ? a * WidthRatio : a;
    const double angle = Angle * M_PI / 180;
    const TDrawPoint centre{d * std::cos(angle), d * std::sin(angle)};
    Points.clear();
    Points.reserve(kEllipsePoints);
    for (int k = 0; k < kEllipsePoints; ++k) {
        const double theta = k * 2 * M_PI / kEllipsePoints;
        const TDrawPoint p{centre.X + a * std::cos(theta), centre.Y + b * std::sin(theta)};
        const TDrawPoint q = RotatePointAbout(p, centre, angle);
        Points.push_back({Scale * q.X, Scale * q.Y});
    }
    VertexWidths.clear();
    BuildToleranceOutlines(LineAngle);
}

// The built points and outlines are not copied; BuildOutline brings them in line with the new
// fields.
void TZonaEllipse::Assign(const TZonaEllipse& Source) {
    AssignGeneral(Source);
    Reach = Source.Reach;
    Angle = Source.Angle;
    Offset = Source.Offset;
    WidthRatio = Source.WidthRatio;
}
