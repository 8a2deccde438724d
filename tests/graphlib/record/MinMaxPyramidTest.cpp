/*
 * Checks the extremes a TMinMaxPyramid returns against a plain scan of the same samples. Each test
 * builds the pyramid from an array, then hands an array to Range again with an inclusive pair of
 * indices; NaN samples are gaps. The random generators have fixed seeds, so a failure comes back
 * with the same data and indices.
 */
#include "graphlib/record/MinMaxPyramid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

// The reference answer, found sample by sample. The first number that is not a gap seeds all three
// extremes, so a range of gaps, or one with a > b, comes back with Empty still set. Otherwise both
// ends are read, so b must be below v.size().
TMinMax Scan(const MasReal& v, size_t a, size_t b) {
    TMinMax m;
    for (size_t i = a; i <= b; ++i) {
        if (std::isnan(v[i])) continue;  // a gap
        if (m.Empty) {
            m = {v[i], v[i], std::fabs(v[i]), false};
            continue;
        }
        m.Min = std::min(m.Min, v[i]);
        m.Max = std::max(m.Max, v[i]);
        m.MinAbs = std::min(m.MinAbs, std::fabs(v[i]));
    }
    return m;
}

}  // namespace

TEST(MinMaxPyramid, RangesMatchAPlainScan) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> val(-100, 100);
    // Lengths one below, at and one above 16 and 256, and 70000, which is past 16 to the fourth
    // power (65536).
    for (size_t n : {1u, 15u, 16u, 17u, 255u, 256u, 257u, 5000u, 70000u}) {
        MasReal v(n);
        for (double& x : v) x = val(rng);
        TMinMaxPyramid p;
        p.Build(v);
        std::uniform_int_distribution<size_t> idx(0, n - 1);
        for (int k = 0; k < 300; ++k) {
            size_t a = idx(rng), b = idx(rng);
            if (a > b) std::swap(a, b);
            const TMinMax got = p.Range(v, a, b), want = Scan(v, a, b);
            ASSERT_FALSE(got.Empty);
            // Exact equality is right here: an extreme is one of the samples, picked without
            // rounding.
            ASSERT_EQ(got.Min, want.Min) << n << " " << a << " " << b;
            ASSERT_EQ(got.Max, want.Max) << n << " " << a << " " << b;
            ASSERT_EQ(got.MinAbs, want.MinAbs) << n << " " << a << " " << b;
        }
        const TMinMax all = p.Range(v, 0, n - 1), want = Scan(v, 0, n - 1);
        EXPECT_EQ(all.Min, want.Min);
        EXPECT_EQ(all.Max, want.Max);
    }
}

TEST(MinMaxPyramid, GapsAreLeftOut) {
    // Gaps alone, in runs longer than a block of every level, at the start of blocks and
    // ranges.
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> val(-100, 100);
    const size_t n = 70000;
    MasReal v(n);
    for (double& x : v) x = val(rng);
    // Index 0 is a gap, and 97 is odd, so the gaps fall at shifting offsets within blocks of a
    // power of two.
    for (size_t i = 0; i < n; i += 97) v[i] = std::nan("");
    std::fill(v.begin() + 5000, v.begin() + 30000, std::nan(""));
    TMinMaxPyramid p;
    p.Build(v);
    std::uniform_int_distribution<size_t> idx(0, n - 1);
    for (int k = 0; k < 300; ++k) {
        size_t a = idx(rng), b = idx(rng);
        if (a > b) std::swap(a, b);
        const TMinMax got = p.Range(v, a, b), want = Scan(v, a, b);
        ASSERT_EQ(got.Empty, want.Empty) << a << " " << b;
        if (want.Empty) continue;
        ASSERT_EQ(got.Min, want.Min) << a << " " << b;
        ASSERT_EQ(got.Max, want.Max) << a << " " << b;
        ASSERT_EQ(got.MinAbs, want.MinAbs) << a << " " << b;
    }
    EXPECT_TRUE(p.Range(v, 6000, 29000).Empty);
    EXPECT_TRUE(p.Range(v, 0, 0).Empty);
    EXPECT_FALSE(p.Range(v, 0, 1).Empty);

    // A few samples read in place, as a long curve's pixel columns are: gaps at the start, in
    // the middle, at the end, and gaps only.
    for (size_t a : {size_t{0}, size_t{95}, size_t{4990}, size_t{6000}, size_t{29990}, idx(rng)})
        for (size_t count = 1; count < 2 * TMinMaxPyramid::kFirstBlock && a + count <= n; ++count) {
            // Extremes takes a start and a count, Scan an inclusive last index. From 95 the gap at
            // 97 is the third sample; from 4990 ten numbers precede the long gap; from 29990 ten
            // gaps precede the first number.
            const TMinMax got = TMinMaxPyramid::Extremes(v.data() + a, count),
                          want = Scan(v, a, a + count - 1);
            ASSERT_EQ(got.Empty, want.Empty) << a << " " << count;
            if (want.Empty) continue;
            ASSERT_EQ(got.Min, want.Min) << a << " " << count;
            ASSERT_EQ(got.Max, want.Max) << a << " " << count;
            ASSERT_EQ(got.MinAbs, want.MinAbs) << a << " " << count;
        }
}

TEST(MinMaxPyramid, EmptyAndOutOfRangeQueries) {
    MasReal v = {1, -2, 3};
    TMinMaxPyramid p;
    p.Build(v);
    EXPECT_TRUE(p.Range(v, 2, 1).Empty);
    EXPECT_TRUE(p.Range(v, 3, 5).Empty);
    EXPECT_EQ(p.Range(v, 1, 99).Max, 3);  // the end is cut to the array
    MasReal none;
    EXPECT_TRUE(p.Range(none, 0, 0).Empty);
    // An array the pyramid was not built for is scanned.
    MasReal other(100, 5.0);
    other[50] = -7;
    EXPECT_EQ(p.Range(other, 0, 99).Min, -7);
}
