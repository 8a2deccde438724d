#pragma once
// The floor of a display's first picture of a long record: each sample looked at once for the
// extremes of the pixel column it falls in, and nothing else read again. A display of a stored
// file takes its samples in and the columns' extremes in the same pass (ReadColumnExtremes:
// the file's (time, value) pairs read once, kept as the arrays of times and values, and each
// column's extremes taken on the way); one of samples already in memory looks at each once
// (ColumnExtremes). No display of a whole record can show it with less: every sample may be
// the one that reaches a pixel. Then the picture's background filled (Background) and its
// lines (Columns): in every pixel column the run from the least to the greatest value that
// falls in it, as a display drawing a long record's envelope must at least draw; axes and texts
// are left out there. A picture whose own drawing calls are replayed as its floor
// (bench/PaintFloor.h) draws them instead.

#include <QImage>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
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

/// What a read of times learnt of them, as a display must know it before it bisects them or
/// scrolls by their step: whether each time rises above the one before (none is no number), and
/// the smallest rise.
struct TRise {
    bool Rising = true;
    double Smallest = std::numeric_limits<double>::infinity();
};

/// Reads n (time, value) pairs, each two doubles one after the other at `pairs`, into times[i]
/// and values[i], and in the same pass takes the rise of the times (`rise`) and the extremes of
/// the values in each of `columns` pixel columns, the samples spread evenly over them, into
/// extremes[2 * col] and [2 * col + 1]. Returns the number of columns filled: all of them, or n
/// when there are fewer samples than columns. The arrays are written past the cache (streaming
/// stores, two samples at a time), as a copy of this size is: nothing reads them again before
/// the picture. `times` and `values` are aligned to 16 bytes.
[[gnu::noinline]] inline size_t ReadColumnExtremes(const uint8_t* pairs, size_t n, double* times,
                                                   double* values, size_t columns, double* extremes,
                                                   TRise& rise) {
    double before = 0;  // the time before sample i
    bool rising = true;
    double smallest = std::numeric_limits<double>::infinity();
    const auto take = [&](size_t i) {
        double t, v;
        std::memcpy(&t, pairs + 16 * i, sizeof t);
        std::memcpy(&v, pairs + 16 * i + 8, sizeof v);
        times[i] = t;
        values[i] = v;
        if (i > 0) {
            const double d = t - before;
            rising = rising && d > 0;
            smallest = std::min(smallest, d);
        }
        before = t;
        return v;
    };
    const size_t used = std::min(columns, n);
    size_t first = 0;
    for (size_t col = 0; col < used; ++col) {
        const size_t end = (col + 1) * n / used;
        double lo = take(first), hi = lo;
        size_t i = first + 1;
#if defined(__SSE2__)
        if (i % 2 == 1 && i < end) {
            const double v = take(i++);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        __m128d lo2 = _mm_set1_pd(lo), hi2 = _mm_set1_pd(hi);
        __m128d last = _mm_set1_pd(before), least = _mm_set1_pd(smallest), flat = _mm_setzero_pd();
        const __m128d zero = _mm_setzero_pd();
        for (; i + 2 <= end; i += 2) {
            const __m128d a = _mm_loadu_pd(reinterpret_cast<const double*>(pairs + 16 * i));
            const __m128d b = _mm_loadu_pd(reinterpret_cast<const double*>(pairs + 16 * i + 16));
            const __m128d t = _mm_unpacklo_pd(a, b), v = _mm_unpackhi_pd(a, b);
            _mm_stream_pd(times + i, t);
            _mm_stream_pd(values + i, v);
            lo2 = _mm_min_pd(lo2, v);
            hi2 = _mm_max_pd(hi2, v);
            // The rises from the time before each: (t[i] - t[i - 1], t[i + 1] - t[i]).
            const __m128d d = _mm_sub_pd(t, _mm_shuffle_pd(last, t, 1));
            least = _mm_min_pd(d, least);
            flat = _mm_or_pd(flat, _mm_cmpngt_pd(d, zero));
            last = t;
        }
        if (i > first + 1) before = _mm_cvtsd_f64(_mm_unpackhi_pd(last, last));
        lo = std::min(_mm_cvtsd_f64(lo2), _mm_cvtsd_f64(_mm_unpackhi_pd(lo2, lo2)));
        hi = std::max(_mm_cvtsd_f64(hi2), _mm_cvtsd_f64(_mm_unpackhi_pd(hi2, hi2)));
        smallest = std::min(_mm_cvtsd_f64(least), _mm_cvtsd_f64(_mm_unpackhi_pd(least, least)));
        rising = rising && _mm_movemask_pd(flat) == 0;
#endif
        for (; i < end; ++i) {
            const double v = take(i);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        extremes[2 * col] = lo;
        extremes[2 * col + 1] = hi;
        first = end;
    }
#if defined(__SSE2__)
    _mm_sfence();
#endif
    rise = {rising, smallest};
    benchmark::DoNotOptimize(times);
    benchmark::DoNotOptimize(values);
    benchmark::DoNotOptimize(extremes);
    return used;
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

/// Draws a curve from the extremes of `blocks` spans of its samples, spread evenly over the
/// image's width (a span a pixel column, as ReadColumnExtremes takes them: each column drawn
/// once), into rows [top, top + height) of the image: in each pixel column the run of pixels
/// from the column's least to its greatest value, scaled so that the curve's extremes fill the
/// rows. The values are numbers.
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
