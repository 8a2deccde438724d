/*
 * Verifies the wavelet filters from their mathematical properties, then the smoothing and the
 * decomposition built on them. Smoothing is checked on signals whose result is known: a small
 * worked example and constants. Decomposition is checked by a round trip, where the details are
 * kept and the signal must come back. A test signal has to allow the requested number of levels,
 * which AllowedLevels works out independently of the library; the last test covers what happens
 * beyond that.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "graphlib/core/Wavelet.h"

namespace {

MasReal Noise(size_t n) {
    MasReal v;
    uint32_t s = 12345;
    for (size_t i = 0; i < n; ++i) {
        // Unsigned arithmetic wraps by definition, so the sequence is the same on every run and
        // platform. The upper 16 bits are used because the low bits of such a generator repeat
        // quickly.
        s = s * 1103515245u + 12345u;
        // A sine of amplitude 10 plus noise from -0.5 up to, but not including, 0.5.
        v.push_back(std::sin(0.1 * i) * 10 + static_cast<double>(s >> 16) / 65536.0 - 0.5);
    }
    return v;
}

// The levels a signal of n samples allows (at most 8): each level's input, rounded up to even,
// must be at least the filter's length.
int AllowedLevels(size_t n, int order) {
    int levels = 0;
    // For n = 37 and order 10 the filter has 20 coefficients: 38 passes, then 19 rounded up to 20
    // passes, then 10 fails, giving 2 levels. With order 1 a length of 1 pads to 2 and halves to 1
    // again, so only the cap of 8 ends the loop.
    while (levels < 8 && n + (n & 1) >= static_cast<size_t>(2 * order)) {
        n = (n + (n & 1)) / 2;
        ++levels;
    }
    return levels;
}

// An empty result means nothing was thrown, so comparing with a message also fails when the call
// succeeds. Exceptions of other types pass through to the test framework.
std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const EWaveletError& e) {
        return e.what();
    }
    return {};
}

}  // namespace

TEST(DaubechiesFilter, OrthonormalWithVanishingMomentsInTheClassicalOrientation) {
    for (int n = 1; n <= 10; ++n) {
        const MasReal& h = DaubechiesFilter(n);
        ASSERT_EQ(h.size(), static_cast<size_t>(2 * n));
        double sum = 0;
        for (double v : h) sum += v;
        EXPECT_NEAR(sum, std::sqrt(2.0), 1e-14) << n;
        for (int shift = 0; shift < n; ++shift) {  // orthogonal to its even shifts
            double s = 0;
            // Shift 0 gives the sum of squares, which must be 1; the other shifts must give 0.
            for (int k = 0; k + 2 * shift < 2 * n; ++k) s += h[k] * h[k + 2 * shift];
            EXPECT_NEAR(s, shift == 0 ? 1 : 0, 1e-14) << n << " shift " << shift;
        }
        for (int p = 0; p < n; ++p) {  // the high-pass filter kills polynomials of degree < n
            double s = 0, scale = 0;
            for (int k = 0; k < 2 * n; ++k) {
                // Alternating signs turn the low-pass coefficients into the high-pass ones. pow(0,
                // 0) is 1, so the moment of degree 0 includes the first coefficient.
                const double term = (k % 2 ? -1 : 1) * std::pow(k, p) * h[k];
                s += term;
                scale += std::fabs(term);
            }
            // The bound is relative because the terms grow steeply: for n = 10 the factor k^9
            // reaches about 3e11, where an absolute bound would mean little.
            EXPECT_LT(std::fabs(s), 1e-13 * scale) << n << " moment " << p;
        }
    }
    const MasReal& d2 = DaubechiesFilter(2);
    // The properties above also hold for a filter stored backwards, so known coefficients are
    // needed to fix the direction.
    EXPECT_NEAR(d2[0], (1 + std::sqrt(3.0)) / (4 * std::sqrt(2.0)), 1e-15);
    EXPECT_NEAR(d2[3], (1 - std::sqrt(3.0)) / (4 * std::sqrt(2.0)), 1e-15);
    EXPECT_NEAR(DaubechiesFilter(4)[0], 0.230377813308896, 1e-14);
    EXPECT_NEAR(DaubechiesFilter(4)[3], -0.027983769416860, 1e-14);
    EXPECT_NEAR(DaubechiesFilter(10)[0], 0.026670057900555, 1e-12);
}

TEST(WaveletSmooth, HaarExampleAndOddLength) {
    MasReal out;
    WaveletSmooth(1, 1, MasReal{1, 3, 5, 7}, out);
    ASSERT_EQ(out.size(), 4u);
    // One level without its details replaces each pair by its mean: (1 + 3) / 2 = 2 and (5 + 7) /
    // 2 = 6.
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(out[i], (MasReal{2, 2, 6, 6})[i], 1e-14);

    WaveletSmooth(1, 1, MasReal{1, 3, 5, 7, 9}, out);
    ASSERT_EQ(out.size(), 5u);  // the padded sixth sample is dropped
    // An odd signal is padded with the mean of its last and first samples, here (9 + 1) / 2 = 5,
    // so the last pair gives (9 + 5) / 2 = 7.
    EXPECT_NEAR(out[4], (9 + (9 + 1) / 2.0) / 2, 1e-14);

    const MasReal signal = Noise(33);
    WaveletSmooth(3, 0, signal, out);
    // Zero levels return the samples unchanged, hence the exact comparison.
    EXPECT_EQ(out, signal);
}

TEST(WaveletSmooth, ConstantSignalStaysForEveryOrderAndLevel) {
    // 64 halves evenly down to 1, while 37 needs padding at its first level and again at 19.
    for (size_t n : {64u, 37u}) {
        const MasReal signal(n, 4.25);
        for (int order = 1; order <= 10; ++order) {
            for (int levels = 1; levels <= AllowedLevels(n, order); ++levels) {
                MasReal out;
                WaveletSmooth(order, levels, signal, out);
                ASSERT_EQ(out.size(), n);
                for (double v : out)
                    ASSERT_NEAR(v, 4.25, 1e-12) << n << " " << order << " " << levels;
            }
        }
    }
}

TEST(WaveletDecompose, ReconstructionWithDetailsGivesTheSignalBack) {
    for (size_t n : {100u, 37u, 64u}) {
        const MasReal signal = Noise(n);
        for (int order = 1; order <= 10; ++order) {
            const int levels = AllowedLevels(n, order);
            if (levels == 0) continue;
            TDecomposition d;
            WaveletDecompose(signal, order, levels, d);
            EXPECT_EQ(d.FilterHalf, order);
            EXPECT_EQ(d.SourceLength, static_cast<int32_t>(n));
            ASSERT_EQ(d.Details.size(), static_cast<size_t>(levels));
            // The first level holds half the padded length: 19 details for 37 samples.
            EXPECT_EQ(d.Details[0].size(), (n + 1) / 2);
            MasReal back;
            WaveletReconstruct(d, back);
            ASSERT_EQ(back.size(), n);
            for (size_t i = 0; i < n; ++i)
                ASSERT_NEAR(back[i], signal[i], 1e-11) << n << " " << order << " " << i;
        }
    }
}

TEST(WaveletErrors, OrderLengthAndRebuiltLength) {
    const MasReal signal = Noise(100);
    MasReal out;
    // 100 -> 50 -> 25 -> 13 with order 10: the fourth level's 14 is below 20.
    EXPECT_NO_THROW(WaveletSmooth(10, 3, signal, out));
    EXPECT_EQ(ErrorOf([&] { WaveletSmooth(10, 4, signal, out); }),
              "Длина сигнала не может быть меньше длины фильтра");
    EXPECT_EQ(ErrorOf([&] { WaveletSmooth(0, 1, signal, out); }), "Недопустимый порядок вейвлета");
    EXPECT_EQ(ErrorOf([&] { WaveletSmooth(11, 1, signal, out); }), "Недопустимый порядок вейвлета");
    EXPECT_EQ(ErrorOf([&] { WaveletSmooth(1, 1, MasReal{}, out); }),
              "Длина сигнала не может быть меньше длины фильтра");

    TDecomposition d;
    WaveletDecompose(signal, 2, 2, d);
    d.SourceLength = 90;
    // The stored levels rebuild 100 samples, which cannot match the 90 set here.
    EXPECT_EQ(ErrorOf([&] { WaveletReconstruct(d, out); }),
              "Длина восстановленного сигнала не соответствует исходному");
    d.FilterHalf = 12;
    // The length is still wrong at this point, so this message shows that the order is checked
    // first.
    EXPECT_EQ(ErrorOf([&] { WaveletReconstruct(d, out); }), "Недопустимый порядок вейвлета");
}
