/*
 * Fills transforms and applies them one axis at a time, scale before offset, with RoundToPixel as
 * the last step. The two rotations are separate helpers on world points and differ in both unit
 * and direction.
 */
#include "graphlib/drawing/DrawTransform.h"

#include <cmath>

TDrawTransform MakeDrawTransform(double offsetX, double offsetY, double scaleX, double scaleY) {
    return {offsetX, offsetY, scaleX, scaleY};
}

TDrawTransform MakeDrawTransformByAxis(double offsetX, double scaleX, double offsetY,
                                       double scaleY) {
    return {offsetX, offsetY, scaleX, scaleY};
}

TDrawPoint MakeDrawPoint(double x, double y) {
    return {x, y};
}

int WorldToScreenX(const TDrawTransform& t, double x) {
    return RoundToPixel(x * t.ScaleX + t.OffsetX);
}

int WorldToScreenY(const TDrawTransform& t, double y) {
    return RoundToPixel(y * t.ScaleY + t.OffsetY);
}

TPoint WorldToScreen(const TDrawPoint& p, const TDrawTransform& t) {
    return {WorldToScreenX(t, p.X), WorldToScreenY(t, p.Y)};
}

// The offsets are taken before x and y are overwritten, as both results need the old pair. With
// angle 90 about the origin, (1, 0) becomes (0, -1), up to rounding.
void RotatePoint(double& x, double& y, double cx, double cy, double angle) {
    const double a = -angle * M_PI / 180.0;
    const double dx = x - cx, dy = y - cy;
    const double c = std::cos(a), s = std::sin(a);
    x = cx + dx * c - dy * s;
    y = cy + dx * s + dy * c;
}

TDrawPoint RotatePointAbout(const TDrawPoint& p, const TDrawPoint& centre, double angle) {
    const double dx = p.X - centre.X, dy = p.Y - centre.Y;
    const double c = std::cos(angle), s = std::sin(angle);
    return {centre.X + dx * c - dy * s, centre.Y + dx * s + dy * c};
}
