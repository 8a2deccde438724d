#include "platform/qt/AliasedPolyline.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

// Pictures stay below this, so that 16.16 positions and their steps fit in an int.
constexpr int kCoordinateLimit = 1 << 14;

/// a / b in 16.16 fixed point, rounded towards zero.
int FixedDiv(int a, int b) {
    return static_cast<int>((static_cast<int64_t>(a) << 16) / b);
}

}  // namespace

bool AliasedPolyline::Draw(const PixelSurface& surface, const TPoint* points, size_t count,
                           TPoint offset, uint32_t pixel) {
    if (surface.width > kCoordinateLimit || surface.height > kCoordinateLimit) return false;
    if (count >= 3 && points[0] == points[count - 1]) return false;
    // Qt cuts a line that leaves the picture and a band of a pixel around it before stepping
    // it; such curves are left to Qt. Inside the band the pixels come from the whole segments,
    // and the clip only decides which of them are set.
    for (size_t i = 0; i < count; ++i) {
        const int64_t x = static_cast<int64_t>(points[i].x) + offset.x;
        const int64_t y = static_cast<int64_t>(points[i].y) + offset.y;
        if (x < -1 || x > surface.width + 1 || y < -1 || y > surface.height + 1) return false;
    }
    AliasedPolyline line(surface, pixel);
    for (size_t i = 1; i < count; ++i)
        line.Segment((points[i - 1].x + offset.x) * 64, (points[i - 1].y + offset.y) * 64,
                     (points[i].x + offset.x) * 64, (points[i].y + offset.y) * 64);
    return true;
}

void AliasedPolyline::Segment(int x1, int y1, int x2, int y2) {
    if (std::abs(x2 - x1) < std::abs(y2 - y1)) {
        const bool swapped = y1 > y2;
        if (swapped) std::swap(x1, x2), std::swap(y1, y2);
        Step<true>(y1, x1, y2, x2, swapped, swapped ? kBottomToTop : kTopToBottom);
    } else {
        if (x1 == x2) return;  // a repeated vertex covers nothing and leaves the join as it was
        const bool swapped = x1 > x2;
        if (swapped) std::swap(x1, x2), std::swap(y1, y2);
        Step<false>(x1, y1, x2, y2, swapped, swapped ? kRightToLeft : kLeftToRight);
    }
}

template <bool Steep>
void AliasedPolyline::Step(int a1, int b1, int a2, int b2, bool swapped, int direction) {
    const int increment = FixedDiv(b2 - b1, a2 - a1);
    int b = b1 * 1024;  // 26.6 to 16.16
    // Turning back along the same axis: the turning vertex's pixel is covered too.
    if ((lastDirection_ ^ (Steep ? kVertical : kHorizontal)) == direction) {
        if (swapped) {
            a2 += 32;
        } else {
            a1 -= 32;
            b -= increment >> 1;
        }
    }
    int a = (a1 + 32) >> 6;
    int end = (a2 + 32) >> 6;
    if (a == end) return;
    // The minor position at the first pixel: its centre when the minor coordinate grows.
    const int centre = increment > 0 ? 32 : 0;
    b += static_cast<int>((static_cast<int64_t>(a) * 64 + centre - a1) * increment >> 6);
    auto at = [](int major, int minor) {
        return Steep ? Pixel{minor, major} : Pixel{major, minor};
    };
    Pixel first = at(a, b >> 16);
    Pixel last =
        at(end - 1,
           static_cast<int>(
               (static_cast<int64_t>(b) + static_cast<int64_t>(end - a - 1) * increment) >> 16));
    if (swapped) std::swap(first, last);
    const bool axisAligned = std::abs(increment) < (1 << 14);
    if (lastPixel_.x != INT_MIN) {
        const int dMajor =
            Steep ? std::abs(lastPixel_.y - first.y) : std::abs(lastPixel_.x - first.x);
        const int dMinor =
            Steep ? std::abs(lastPixel_.x - first.x) : std::abs(lastPixel_.y - first.y);
        if (first.x == lastPixel_.x && first.y == lastPixel_.y) {
            // The join's pixel is the previous run's last one: not again.
            if (swapped) {
                --end;
            } else {
                ++a;
                b += increment;
            }
        } else if (lastDirection_ != direction &&
                   ((axisAligned && lastAxisAligned_ && dMajor != 0 && dMinor != 0) || dMajor > 1 ||
                    dMinor > 1)) {
            // A turn that would leave a gap at the join: one more pixel towards it.
            if (swapped) {
                ++end;
            } else {
                --a;
                b -= increment;
            }
        }
        // With whole-pixel vertices a run going on the same way starts next to the last one.
    }
    lastDirection_ = direction;
    lastAxisAligned_ = axisAligned;
    // At least one pixel, even when the join took the only one.
    Run<Steep>(a, std::max(end, a + 1), b, increment);
    lastPixel_ = last;
}

template <bool Steep>
void AliasedPolyline::Run(int from, int to, int b, int increment) {
    // Only the steps inside the clip along the major axis.
    const TRect& clip = surface_.clip;
    const int majorLow = Steep ? clip.top : clip.left, majorHigh = Steep ? clip.bottom : clip.right;
    const int minorLow = Steep ? clip.left : clip.top, minorHigh = Steep ? clip.right : clip.bottom;
    if (from < majorLow) {
        b += static_cast<int>(static_cast<int64_t>(majorLow - from) * increment);
        from = majorLow;
    }
    to = std::min(to, majorHigh);
    if (from >= to) return;
    const int firstMinor = b >> 16;
    const int lastMinor = static_cast<int>(
        (static_cast<int64_t>(b) + static_cast<int64_t>(to - 1 - from) * increment) >> 16);
    const ptrdiff_t stride = surface_.stride;
    if (std::min(firstMinor, lastMinor) >= minorLow &&
        std::max(firstMinor, lastMinor) < minorHigh) {
        // The whole run lies inside the clip.
        if (Steep && increment == 0) {
            Vertical(firstMinor, from, to);
        } else if (Steep) {
            uint32_t* line = surface_.bits + from * stride;
            for (int a = from; a < to; ++a, line += stride, b += increment) line[b >> 16] = pixel_;
        } else {
            for (int a = from; a < to; ++a, b += increment)
                surface_.bits[(b >> 16) * stride + a] = pixel_;
        }
        return;
    }
    for (int a = from; a < to; ++a, b += increment) {
        const int minor = b >> 16;
        if (minor >= minorLow && minor < minorHigh)
            surface_.bits[(Steep ? a : minor) * stride + (Steep ? minor : a)] = pixel_;
    }
}

void AliasedPolyline::Vertical(int x, int from, int to) {
    const ptrdiff_t stride = surface_.stride;
    auto set = [&](int a, int b) {
        uint32_t* p = surface_.bits + a * stride + x;
        for (int y = a; y < b; ++y, p += stride) *p = pixel_;
    };
    if (x == columnX_ && from <= columnHigh_ && to >= columnLow_) {
        set(from, std::min(to, columnLow_));
        set(std::max(from, columnHigh_), to);
        columnLow_ = std::min(columnLow_, from);
        columnHigh_ = std::max(columnHigh_, to);
        return;
    }
    set(from, to);
    columnX_ = x;
    columnLow_ = from;
    columnHigh_ = to;
}
