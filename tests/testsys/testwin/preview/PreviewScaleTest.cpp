// Axis arithmetic of the characteristic preview: transforms, tick steps and grid tables,
// including ranges that are empty, reversed, far from zero or not finite.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "testsys/testwin/PreviewScale.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace

TEST(PreviewTransform, LogarithmicAxisShowsTheOffsetPlusOneAndFailsToZero) {
    struct Row {
        bool log;
        double t, forward;
    };
    const Row rows[] = {
        {true, 0, 0},    {true, 9, 1},      {true, 99, 2},    {true, -0.9, -1},
        {true, -1, 0},   {true, -5, 0},     {true, kNaN, 0},  {true, kInf, 0},
        {false, -5, -5}, {false, 3.5, 3.5}, {false, kInf, 0},
    };
    for (const Row& r : rows) EXPECT_NEAR(PreviewTransform(r.log, r.t), r.forward, 1e-12) << r.t;
    EXPECT_NEAR(PreviewInverse(true, 2), 99, 1e-9);
    EXPECT_NEAR(PreviewInverse(true, -1), -0.9, 1e-12);
    EXPECT_EQ(PreviewInverse(true, 400), 0);  // 10^400 overflows
    EXPECT_EQ(PreviewInverse(true, kNaN), 0);
    EXPECT_EQ(PreviewInverse(false, -7), -7);
    EXPECT_TRUE(PreviewLogX(pakLogLog) && PreviewLogX(pakLogXLinY));
    EXPECT_FALSE(PreviewLogX(pakLinXLogY) || PreviewLogX(pakLinLin));
    EXPECT_TRUE(PreviewLogY(pakLogLog) && PreviewLogY(pakLinXLogY));
    EXPECT_FALSE(PreviewLogY(pakLogXLinY) || PreviewLogY(pakLinLin) || PreviewLogY(7));
}

TEST(PreviewTickStep, FiveIntervalsAtMostOfDoubledPowersOfTen) {
    struct Row {
        double min, max, scale, step;
        int pixels;
    };
    const Row rows[] = {
        {0, 100, 2, 20, 40},       {0, 37, 1, 8, 8},
        {0, 1, 100, 0.2, 20},       // e = 0: 0.1 doubled
        {0, 10, 10, 2, 20},         // e = 1: 1.0 doubled
        {0, 0.37, 1000, 0.1, 100},  // e = Trunc(-0.43) = 0
        {-50, 50, 3, 20, 60},      {1e6, 1e6 + 10, 20, 2, 40},
        {5, 5, 10, 0, 0},    // empty
        {7, 3, 10, 0, 0},    // reversed
        {0, kInf, 1, 0, 0},  // not finite
        {kNaN, 1, 1, 0, 0},        {0, 1e300, 1e-297, 2e299, 200},
    };
    for (const Row& r : rows) {
        double step = -1;
        int pixels = -1;
        PreviewTickStep(step, pixels, r.max, r.min, r.scale);
        EXPECT_NEAR(step, r.step, std::abs(r.step) * 1e-12) << r.min << ".." << r.max;
        EXPECT_EQ(pixels, r.pixels) << r.min << ".." << r.max;
    }
    // The smallest spans end with a usable step or none, never in a loop.
    for (double span : {1e-300, 4.9e-324, 1e-320}) {
        double step = -1;
        int pixels = -1;
        PreviewTickStep(step, pixels, span, 0, 1);
        EXPECT_GE(step, 0) << span;
        if (step > 0) {
            EXPECT_LE(std::nearbyint(span / step), 5) << span;
        }
    }
}

TEST(PreviewLinearGridValues, PositiveRunThenNegativeRunNeverZero) {
    EXPECT_EQ(PreviewLinearGridValues(0, 100, 20), (std::vector<double>{20, 40, 60, 80, 100}));
    EXPECT_EQ(PreviewLinearGridValues(-50, 50, 20), (std::vector<double>{20, 40, -20, -40}));
    EXPECT_EQ(PreviewLinearGridValues(-37, -3, 8), (std::vector<double>{-8, -16, -24, -32}));
    EXPECT_TRUE(PreviewLinearGridValues(0, 10, 0).empty());
    EXPECT_TRUE(PreviewLinearGridValues(0, 10, -2).empty());
    EXPECT_TRUE(PreviewLinearGridValues(kNaN, 10, 2).empty());
    EXPECT_TRUE(PreviewLinearGridValues(0, kInf, 2).empty());
    EXPECT_TRUE(PreviewLinearGridValues(10, 0, 2).empty());  // reversed: nothing within it
}

TEST(PreviewLinearGridValues, RangesFarFromZeroStartAtTheirFirstMultiple) {
    EXPECT_EQ(PreviewLinearGridValues(1e6, 1e6 + 10, 2),
              (std::vector<double>{1e6, 1e6 + 2, 1e6 + 4, 1e6 + 6, 1e6 + 8, 1e6 + 10}));
    EXPECT_EQ(PreviewLinearGridValues(-1e6 - 4, -1e6, 2),
              (std::vector<double>{-1e6, -1e6 - 2, -1e6 - 4}));
    // Where the step no longer changes the value the list ends instead of repeating for ever.
    for (double base : {1e16, 1e17, -1e17, 1e300}) {
        const auto v = PreviewLinearGridValues(base, base + 10, 2);
        EXPECT_LE(v.size(), 7u) << base;
        for (double x : v) EXPECT_TRUE(x >= base && x <= base + 10) << base;
    }
    EXPECT_LE(PreviewLinearGridValues(-1e300, 1e300, 1e-300).size(),
              size_t(2 * kMaxPreviewGridLines));
}

TEST(PreviewLogGridValues, DecadesUpwardThenTenthsDownward) {
    int labelled = 0;
    const auto xs = PreviewLogXGridValues(0, 100, &labelled);
    ASSERT_EQ(labelled, 19);
    const double upward[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
    for (int i = 0; i < 19; ++i) EXPECT_DOUBLE_EQ(xs[i], upward[i]);
    // 0.9, 0.8, ... 0.1 and the walk's last step at about 0.
    ASSERT_EQ(xs.size(), 29u);
    for (int i = 0; i < 10; ++i) EXPECT_NEAR(xs[19 + i], 0.9 - 0.1 * i, 1e-12);
    EXPECT_EQ(PreviewLogXGridValues(0, 100, nullptr, true).size(), 19u);  // the labelled run

    const auto ys = PreviewLogYGridValues(0, 10, &labelled);
    ASSERT_EQ(labelled, 19);
    ASSERT_EQ(ys.size(), 19u);
    for (int i = 0; i < 10; ++i) EXPECT_NEAR(ys[i], 0.1 * (i + 1), 1e-12);
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(ys[10 + i], i + 2, 1e-12);

    const auto below = PreviewLogYGridValues(-0.35, 0.25, &labelled);
    EXPECT_EQ(labelled, 2);
    ASSERT_EQ(below.size(), 5u);
    EXPECT_NEAR(below[2], -0.1, 1e-12);
    EXPECT_NEAR(below[4], -0.3, 1e-12);
}

TEST(PreviewLogLabelsShown, DecadesFirstThenTheOthersWhereTheyKeepClear) {
    // Labels 10 pixels tall, spaced 6 apart but for the decade's end, only 4 after 0.9: the
    // decades 0.1 and 1 take their places first, then 0.3, 0.5 and 0.7 between them.
    const std::vector<double> values = {0.1, 0.2, 0.3, 0.4, 0.5,
                                        0.6, 0.7, 0.8, 0.9, 0.9999999999999999};
    std::vector<std::pair<int, int>> spans;
    for (int k = 0; k < 9; ++k) spans.emplace_back(100 - 6 * k, 110 - 6 * k);
    spans.emplace_back(100 - 6 * 8 - 4, 110 - 6 * 8 - 4);
    std::vector<bool> fit(values.size(), true);
    EXPECT_EQ(PreviewLogLabelsShown(values, spans, fit, 2),
              (std::vector<bool>{true, false, true, false, true, false, true, false, false, true}));
    // One that does not fit is never written, and leaves its place to the next.
    fit[0] = false;
    EXPECT_EQ(
        PreviewLogLabelsShown(values, spans, fit, 2),
        (std::vector<bool>{false, true, false, true, false, true, false, false, false, true}));
    EXPECT_TRUE(PreviewLogLabelsShown({}, {}, {}, 1).empty());
}

TEST(PreviewLogGridValues, NegativeAndHugeBoundsEndInTime) {
    // A bound far below zero: the tenths are walked only within the range.
    const auto far = PreviewLogXGridValues(-1e9 - 1, -1e9 + 1);
    EXPECT_GE(far.size(), 18u);
    EXPECT_LE(far.size(), 22u);
    for (double v : far) EXPECT_TRUE(v >= -1e9 - 1 && v <= -1e9 + 1);
    // A range too wide to walk stops at the cap.
    EXPECT_LE(PreviewLogXGridValues(-1e12, 10).size(), size_t(2 * kMaxPreviewGridLines));
    EXPECT_LE(PreviewLogYGridValues(-1e12, 1e300).size(), size_t(2 * kMaxPreviewGridLines));
    int labelled = 0;
    const auto huge = PreviewLogYGridValues(1e299, 1e300, &labelled);
    EXPECT_GE(labelled, 9);  // about 1e299 ... 9e299, 1e300
    EXPECT_LE(labelled, 11);
    EXPECT_TRUE(PreviewLogXGridValues(kNaN, 10).empty());
    EXPECT_TRUE(PreviewLogYGridValues(0, kInf).empty());
}
