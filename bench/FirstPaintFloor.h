#pragma once
// The floor of a display's first picture beyond taking in its samples: each sample looked at
// once, the minimum and maximum of every block of 64 written into fresh memory (what the
// picture's pixel columns are made from; the display keeps them as the first level of its
// min/max pyramid), and the picture's background filled. No display of a whole record can show
// it with less: every sample may be the one that reaches a pixel. Axes, texts and the lines
// themselves are left out.

#include <QImage>

#include <algorithm>
#include <cstddef>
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

/// The block extremes of n values value(i), written into fresh memory.
template <class Value>
void BlockExtremes(size_t n, const Value& value) {
    constexpr size_t kBlock = 64;
    const size_t blocks = (n + kBlock - 1) / kBlock;
    std::unique_ptr<double[]> extremes(new double[2 * blocks + 2]);
    for (size_t b = 0; b < blocks; ++b)
        SpanExtremes(b * kBlock, std::min(n, b * kBlock + kBlock), value, &extremes[2 * b]);
    benchmark::DoNotOptimize(extremes.get());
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

/// The picture's background.
inline void Background(QImage& image) {
    image.fill(0xffc0c0c0u);
    benchmark::DoNotOptimize(image.constBits());
}

}  // namespace floors
