#pragma once
// One-pixel solid polylines with integer vertices, written straight into 32-bit pixels.
//
// Qt's aliased raster lines of width up to one pixel cover, for integer vertices and flat caps,
// a pixel per step along each segment's major axis (16.16 fixed point, sampled at the pixel's
// centre on the minor axis when that coordinate grows); at each join they drop the pixel both
// segments would set, add the pixel a turn would leave out, and cover the vertex where a curve
// turns back along the same axis. This class covers the same pixels, so a picture painted
// through it is the picture Qt paints, byte for byte, at a fraction of the cost for long curves.

#include <climits>
#include <cstddef>
#include <cstdint>

#include "platform/Canvas.h"

/// 32-bit pixels (RGB32 or ARGB32 in memory order of the platform) a polyline is drawn into.
struct PixelSurface {
    uint32_t* bits = nullptr;
    int stride = 0;  // pixels from one line to the next
    int width = 0;
    int height = 0;
    TRect clip;  // pixels that may change, inside the picture; right and bottom exclusive
};

class AliasedPolyline {
public:
    /// Draws the polyline through `points`, each shifted by `offset`, with `pixel`. Returns false
    /// and leaves the surface as it was when the pixels would not be Qt's: a vertex more than a
    /// pixel outside the picture (Qt cuts such a line before stepping it), a closed polyline,
    /// or a picture beyond the range the fixed-point steps hold.
    static bool Draw(const PixelSurface& surface, const TPoint* points, size_t count, TPoint offset,
                     uint32_t pixel);

private:
    enum Direction : int {
        kNone = 0,
        kTopToBottom = 1,
        kBottomToTop = 2,
        kLeftToRight = 4,
        kRightToLeft = 8,
        kVertical = kTopToBottom | kBottomToTop,
        kHorizontal = kLeftToRight | kRightToLeft,
    };
    struct Pixel {
        int x = INT_MIN;
        int y = INT_MIN;
    };
    AliasedPolyline(const PixelSurface& surface, uint32_t pixel)
        : surface_(surface), pixel_(pixel) {}

    /// One segment between two points in 26.6 fixed point.
    void Segment(int x1, int y1, int x2, int y2);
    /// Steps one segment along its major axis; `a` is the major and `b` the minor coordinate in
    /// 26.6 fixed point, `swapped` tells that the segment runs towards smaller major values.
    template <bool Steep>
    void Step(int a1, int b1, int a2, int b2, bool swapped, int direction);
    /// Sets the pixels of the steps `from` to `to` (exclusive) along the major axis, starting at
    /// the 16.16 minor position `b`, as far as they lie inside the clip.
    template <bool Steep>
    void Run(int from, int to, int b, int increment);

    /// Sets rows from..to (exclusive) of column x; rows this line set there just before are
    /// not set again (the column of a long record's envelope goes over its run two or three
    /// times).
    void Vertical(int x, int from, int to);

    const PixelSurface& surface_;
    uint32_t pixel_;
    int columnX_ = INT_MIN;               // the column of the last vertical run
    int columnLow_ = 0, columnHigh_ = 0;  // the rows set there (high exclusive)
    int lastDirection_ = kNone;
    bool lastAxisAligned_ = false;
    Pixel lastPixel_;
};
