// Zero correction, spline and filter of a hodograph work on both coordinates over the points'
// own times.

#include <gtest/gtest.h>

#include <numeric>

#include "HodographFixtures.h"

namespace {

// The sum starts from 0.0 so that it is kept in double; an empty array gives 0/0, a NaN that no
// EXPECT_NEAR accepts.
double Mean(const MasReal& v) {
    return std::accumulate(v.begin(), v.end(), 0.0) / v.size();
}

// X is a 50 Hz wave of amplitude 10 at 30 degrees, Y one of amplitude 4 at 0 degrees. The times
// start at 1.0 s, so a mix-up of times and coordinates shows.
std::unique_ptr<HodographPole> Signals(int n, double step) {
    const MasReal t = Ramp(n, step, 1.0);
    return MakeHodograph(101, t, Wave(t, 10, 30), Wave(t, 4, 0));
}

}  // namespace

TEST(HodographProcessing, ZeroCorrectionOfBothCoordinates) {
    DefaultConfig cfg;
    // 50 samples of 1 ms are two and a half periods, so neither wave averages to zero even before
    // the offsets are added.
    auto p = Signals(50, 0.001);
    for (double& x : p->Curve().Times.Edit()) x += 7;
    for (double& y : p->Curve().Values.Edit()) y -= 3;
    p->Curve().Times.Changed();
    p->Curve().Values.Changed();
    p->Config.ZeroDrift = true;
    p->ApplyZeroCorrection();
    EXPECT_NEAR(Mean(p->Curve().Times), 0, 1e-12);
    EXPECT_NEAR(Mean(p->Curve().Values.Array()), 0, 1e-12);
    EXPECT_DOUBLE_EQ(p->Curve().PointTimes[0], 1.0);
}

TEST(HodographProcessing, SplineKeepsTheThreeArraysEquallyLong) {
    DefaultConfig cfg;
    auto p = Signals(40, 0.001);
    p->Config.SplineOn = true;
    p->Config.SplineDivision = 4;
    p->ApplySpline();
    const TGodograph& c = p->Curve();
    EXPECT_GT(c.Count, 40);
    EXPECT_EQ(c.Times.size(), static_cast<size_t>(c.Count));
    EXPECT_EQ(c.Values.size(), static_cast<size_t>(c.Count));
    EXPECT_EQ(c.PointTimes.size(), static_cast<size_t>(c.Count));
    EXPECT_TRUE(std::is_sorted(c.PointTimes.begin(), c.PointTimes.end()));
    EXPECT_NEAR(c.PointTimes.front(), 1.0, 0.001);
}

TEST(HodographProcessing, EvenStepAndFilterGridComeFromThePointTimes) {
    DefaultConfig cfg;
    auto p = Signals(64, 0.001);
    // Both start false, so the two EXPECT_TRUE below pass only if the call sets them.
    bool same = false, even = false;
    p->CheckTimeArrays(same, even);
    EXPECT_TRUE(same);
    EXPECT_TRUE(even);  // the X coordinates are far from evenly spaced
    EXPECT_DOUBLE_EQ(p->GetMinTimeStep(), p->Curve().PointTimes[1] - p->Curve().PointTimes[0]);

    // Uneven point times: both coordinates are resampled onto the grid of the first step.
    TGodograph& c = p->Curve();
    // The gaps around point 10 become 1.4 and 0.6 ms: the times stay in order and the first step
    // stays 1 ms.
    c.PointTimes[10] += 0.0004;
    p->CheckTimeArrays(same, even);
    EXPECT_FALSE(even);
    p->Config.FilterOn = true;
    p->Config.FilterOrder = 2;
    p->Config.FilterLevel = 1;
    p->ApplyDigitalFilter();
    ASSERT_EQ(c.PointTimes.size(), static_cast<size_t>(c.Count));
    ASSERT_EQ(c.Times.size(), static_cast<size_t>(c.Count));
    ASSERT_EQ(c.Values.size(), static_cast<size_t>(c.Count));
    ASSERT_GE(c.Count, 2);
    EXPECT_DOUBLE_EQ(c.PointTimes[0], 1.0);
    for (int i = 1; i < c.Count; ++i)
        EXPECT_NEAR(c.PointTimes[i] - c.PointTimes[i - 1], c.PointTimes[1] - c.PointTimes[0], 1e-9);
    // The expected Y is taken at the resampled point's own time. Near 1.020 s the wave crosses
    // zero at about 1.26 per ms, so 0.5 allows a shift of roughly 0.4 ms.
    EXPECT_NEAR(c.Values[20], 4 * std::sin(2 * M_PI * 50 * c.PointTimes[20]), 0.5);
}
