#pragma once
// World coordinates and their conversion to pixels.
//
// Drawing objects keep their geometry in world units (ohms on the impedance plane, seconds and
// volts in a record display, or plain pixels) and go through one linear transform per axis
// when they draw: pixel = Round(world * Scale + Offset), ties to even.

#include <vector>

#include "platform/Canvas.h"

/// A point in world units.
struct TDrawPoint {
    double X = 0;
    double Y = 0;
    friend bool operator==(const TDrawPoint&, const TDrawPoint&) = default;
};

using TDrawPoints = std::vector<TDrawPoint>;

/// The world-to-pixel transform handed to every drawing operation; (0, 0, 1, 1) draws in pixels.
struct TDrawTransform {
    double OffsetX = 0;  // pixels
    double OffsetY = 0;  // pixels
    double ScaleX = 1;   // pixels per world unit
    double ScaleY = 1;   // pixels per world unit
    friend bool operator==(const TDrawTransform&, const TDrawTransform&) = default;
};

/// The smallest rectangle holding some world points.
struct TDrawBounds {
    double MinX = 0;
    double MinY = 0;
    double MaxX = 0;
    double MaxY = 0;
    friend bool operator==(const TDrawBounds&, const TDrawBounds&) = default;
};

TDrawTransform MakeDrawTransform(double offsetX, double offsetY, double scaleX, double scaleY);
/// The same transform with its arguments grouped by axis.
TDrawTransform MakeDrawTransformByAxis(double offsetX, double scaleX, double offsetY,
                                       double scaleY);
/// The identity: world units are pixels.
inline TDrawTransform IdentityTransform() {
    return {};
}

TDrawPoint MakeDrawPoint(double x, double y);

/// A pixel coordinate: rounded to the nearest integer, ties to even. Values beyond the pixel
/// range are held at +-1e9 and a NaN gives 0, so that no conversion overflows. Inline: the
/// curves of a long record round millions of points a repaint.
inline int RoundToPixel(double v) {
    constexpr double limit = 1e9;
    if (!(v == v)) return 0;  // NaN
    if (v > limit) return static_cast<int>(limit);
    if (v < -limit) return -static_cast<int>(limit);
    // Adding 1.5 * 2^52 leaves no bits below the units: the sum is rounded to the nearest
    // integer, ties to even, as nearbyint rounds in the default mode; subtracting it is exact.
    constexpr double kRound = 6755399441055744.0;
    return static_cast<int>((v + kRound) - kRound);
}

int WorldToScreenX(const TDrawTransform& t, double x);
int WorldToScreenY(const TDrawTransform& t, double y);
TPoint WorldToScreen(const TDrawPoint& p, const TDrawTransform& t);

/// Rotates (x, y) about (cx, cy) by minus `angle` degrees (clockwise on a y-up plane).
void RotatePoint(double& x, double& y, double cx, double cy, double angle);

/// Rotates p about `centre` by plus `angle` radians.
TDrawPoint RotatePointAbout(const TDrawPoint& p, const TDrawPoint& centre, double angle);
