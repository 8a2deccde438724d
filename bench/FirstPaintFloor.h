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

/// The block extremes of n values value(i), written into fresh memory.
template <class Value>
void BlockExtremes(size_t n, const Value& value) {
    constexpr size_t kBlock = 64;
    const size_t blocks = (n + kBlock - 1) / kBlock;
    std::unique_ptr<double[]> extremes(new double[2 * blocks + 2]);
    for (size_t b = 0; b < blocks; ++b) {
        const size_t first = b * kBlock, end = std::min(n, first + kBlock);
        double lo = value(first), hi = lo;
        for (size_t i = first + 1; i < end; ++i) {
            const double v = value(i);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        extremes[2 * b] = lo;
        extremes[2 * b + 1] = hi;
    }
    benchmark::DoNotOptimize(extremes.get());
}

/// The picture's background.
inline void Background(QImage& image) {
    image.fill(0xffc0c0c0u);
    benchmark::DoNotOptimize(image.constBits());
}

}  // namespace floors
