#pragma once
// The floor of a display's first picture beyond taking in its samples: each sample looked at
// once, the minimum and maximum of every block of 64 written into fresh memory (what the
// picture's pixel columns are made from; the display keeps them as the first level of its
// min/max pyramid), and the picture's background filled. No display of a whole record can show
// it with less: every sample may be the one that reaches a pixel. The lines (Columns): in every
// pixel column the run from the least to the greatest value that falls in it, gathered from the
// block extremes, as a display drawing a long record's envelope must at least draw; axes and
// texts are left out there. A picture whose own drawing calls are replayed as its floor
// (bench/PaintFloor.h) takes each pixel column's extremes straight from the samples
// (ColumnExtremes) instead.

#include <QImage>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

#include <benchmark/benchmark.h>

namespace floors {

/// The extremes of value(first) .. value(end - 1), end > first, into extremes[0] and [1].
template <class Value>
void SpanExtremes(size_t first, size_t end, const Value& value, double* extremes) {
    double lo = value(first), hi = lo;
    for (size_t i = first + 1; i < end; ++i) {
        const double v = value(i);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    extremes[0] = lo;
    extremes[1] = hi;
}

/// Samples per block of the extremes.
inline constexpr size_t kExtremesBlock = 64;

/// The block extremes of n values value(i), written into fresh memory: the minimum and maximum
/// of block b at [2 * b] and [2 * b + 1].
template <class Value>
std::unique_ptr<double[]> BlockExtremes(size_t n, const Value& value) {
    constexpr size_t kBlock = kExtremesBlock;
    const size_t blocks = (n + kBlock - 1) / kBlock;
    std::unique_ptr<double[]> extremes(new double[2 * blocks + 2]);
    for (size_t b = 0; b < blocks; ++b)
        SpanExtremes(b * kBlock, std::min(n, b * kBlock + kBlock), value, &extremes[2 * b]);
    benchmark::DoNotOptimize(extremes.get());
    return extremes;
}

/// The extremes of n evenly spaced values value(i) in each of `columns` pixel columns, written
/// into fresh memory: the envelope a picture of a long curve is drawn from.
template <class Value>
void ColumnExtremes(size_t n, int columns, const Value& value) {
    std::unique_ptr<double[]> extremes(new double[2 * static_cast<size_t>(columns) + 2]);
    const double perColumn = static_cast<double>(n) / columns;
    size_t first = 0;
    for (int col = 0; col < columns && first < n; ++col) {
        const size_t end = std::clamp(static_cast<size_t>((col + 1) * perColumn), first + 1, n);
        SpanExtremes(first, end, value, &extremes[2 * col]);
        first = end;
    }
    benchmark::DoNotOptimize(extremes.get());
}

/// Draws a curve from its block extremes (`blocks` blocks spread evenly over the image's width)
/// into rows [top, top + height) of the image: in each pixel column the run of pixels from the
/// column's least to its greatest value, scaled so that the curve's extremes fill the rows.
/// The values are numbers.
inline void Columns(QImage& image, const double* extremes, size_t blocks, int top, int height) {
    if (blocks == 0 || height <= 0) return;
    double lo = extremes[0], hi = extremes[1];
    for (size_t b = 1; b < blocks; ++b) {
        lo = std::min(lo, extremes[2 * b]);
        hi = std::max(hi, extremes[2 * b + 1]);
    }
    const double scale = hi > lo ? (height - 1) / (hi - lo) : 0;
    const size_t width = static_cast<size_t>(image.width());
    auto* bits = reinterpret_cast<uint32_t*>(image.bits());
    const size_t stride = static_cast<size_t>(image.bytesPerLine()) / sizeof(uint32_t);
    for (size_t x = 0; x < width; ++x) {
        const size_t first = x * blocks / width,
                     end = std::max(first + 1, (x + 1) * blocks / width);
        double cl = extremes[2 * first], ch = extremes[2 * first + 1];
        for (size_t b = first + 1; b < end && b < blocks; ++b) {
            cl = std::min(cl, extremes[2 * b]);
            ch = std::max(ch, extremes[2 * b + 1]);
        }
        const int bottom = top + height - 1;
        const int y0 = std::clamp(bottom - static_cast<int>((ch - lo) * scale), top, bottom);
        const int y1 = std::clamp(bottom - static_cast<int>((cl - lo) * scale), top, bottom);
        for (int y = y0; y <= y1; ++y) bits[static_cast<size_t>(y) * stride + x] = 0xff0000ffu;
    }
    benchmark::DoNotOptimize(image.constBits());
}

/// The picture's background.
inline void Background(QImage& image) {
    image.fill(0xffc0c0c0u);
    benchmark::DoNotOptimize(image.constBits());
}

}  // namespace floors
