// The impedance locus of a synthetic fault: R and X of a known impedance, invalid points where
// the current is small, and the edges of short and currentless records.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "HodographFixtures.h"
#include "graphlib/core/NumericUtils.h"

namespace {

/// A record sampled at 1 kHz: a load of 100 ohm at 1 A up to sample `faultAt`, then a fault
/// of 1.5 ohm at 75 degrees carrying 20 A.
std::unique_ptr<HodographPole> FaultRecord(int samples, int faultAt) {
    const MasReal t = Ramp(samples, 0.001);
    MasReal u(t.size()), i(t.size());
    for (size_t k = 0; k < t.size(); ++k) {
        const bool fault = static_cast<int>(k) >= faultAt;
        const double w = 2 * M_PI * 50 * t[k];
        i[k] = fault ? 20 * std::sin(w - 75 * M_PI / 180) : 1 * std::sin(w);
        u[k] = fault ? 30 * std::sin(w) : 100 * std::sin(w);
    }
    auto p = MakeHodograph(102, t, u, i);
    p->Config.MainFrequency = 50;
    p->Config.CurrentTolerance = 10;  // 2 A of the largest 20 A
    return p;
}

}  // namespace

TEST(ImpedanceLocus, KnownImpedanceOfTheFaultAndInvalidLoadPoints) {
    DefaultConfig cfg;
    auto p = FaultRecord(201, 100);
    p->WindowZ().CalcImpedanceLocus();
    const TGodograph& c = p->Curve();
    const MasByte& flags = p->WindowZ().ValidFlags;

    // One point per position of the 21-sample period window.
    ASSERT_EQ(c.Count, 181);
    ASSERT_EQ(c.PointCount(), 181);
    ASSERT_EQ(flags.size(), 181u);
    EXPECT_DOUBLE_EQ(c.PointTimes.front(), 0.020);
    EXPECT_DOUBLE_EQ(c.PointTimes.back(), 0.200);

    const double R = 1.5 * std::cos(75 * M_PI / 180), X = 1.5 * std::sin(75 * M_PI / 180);
    for (int k = 0; k < 181; ++k) {
        if (k + 20 < 100) {  // the whole window before the fault: 1 A is below 2 A
            EXPECT_EQ(flags[k], 0) << k;
            EXPECT_EQ(c.Times[k], 0) << k;
            EXPECT_EQ(c.Values[k], 0) << k;
        } else if (k >= 100) {  // the whole window in the fault
            ASSERT_EQ(flags[k], 1) << k;
            EXPECT_NEAR(c.Times[k], R, 1e-9) << k;
            EXPECT_NEAR(c.Values[k], X, 1e-9) << k;
        }
    }
    // The display is left at the first period.
    EXPECT_DOUBLE_EQ(p->XStart, 0);
    EXPECT_DOUBLE_EQ(p->XEnd, 0.02);
    p->SetFullXRange();
    EXPECT_EQ(c.FirstVisible, 0);
    EXPECT_EQ(c.LastVisible, 180);
}

TEST(ImpedanceLocus, LoadPointsAreValidWithASmallTolerance) {
    DefaultConfig cfg;
    auto p = FaultRecord(201, 100);
    p->Config.CurrentTolerance = 4;  // 0.8 A: the 1 A load counts
    p->WindowZ().CalcImpedanceLocus();
    const TGodograph& c = p->Curve();
    EXPECT_EQ(p->WindowZ().ValidFlags[0], 1);
    EXPECT_NEAR(c.Times[0], 100, 1e-9);
    EXPECT_NEAR(c.Values[0], 0, 1e-9);
}

TEST(ImpedanceLocus, RecordWithinOnePeriodGivesOnePointOverAllSamples) {
    DefaultConfig cfg;
    auto p = FaultRecord(10, 0);  // 9 ms of fault
    const MasReal t = p->Curve().PointTimes, u = p->Curve().Times, i = p->Curve().Values.Array();
    p->WindowZ().CalcImpedanceLocus();
    const TGodograph& c = p->Curve();
    ASSERT_EQ(c.PointCount(), 1);
    double tt = 0, r = 0, x = 0;
    const bool valid = CalcImpedanceOverPeriod(t, u, i, 20, 10, 50, tt, r, x);
    EXPECT_EQ(p->WindowZ().ValidFlags[0], valid ? 1 : 0);
    EXPECT_DOUBLE_EQ(c.PointTimes[0], 0.009);
    EXPECT_NEAR(c.Times[0], r, 1e-12 * std::hypot(r, x));  // within rounding
    EXPECT_NEAR(c.Values[0], x, 1e-12 * std::hypot(r, x));
}

TEST(ImpedanceLocus, EdgesKeepTheirPoints) {
    DefaultConfig cfg;
    struct Case {
        const char* name;
        int samples;
        double current;    // amplitude
        double frequency;  // MainFrequency
        int points;        // expected locus points
    };
    const Case cases[] = {
        {"no current: every point invalid and kept", 101, 0, 50, 81},
        {"one sample", 1, 5, 50, 1},
        {"no samples", 0, 5, 50, 0},
        {"no frequency: no locus", 101, 5, 0, 0},
        {"negative frequency: no locus", 101, 5, -50, 0},
    };
    for (const Case& k : cases) {
        const MasReal t = Ramp(k.samples, 0.001);
        auto p = MakeHodograph(102, t, Wave(t, 100, 0), Wave(t, k.current, 0));
        p->Config.MainFrequency = k.frequency;
        p->Config.CurrentTolerance = 5;
        p->WindowZ().CalcImpedanceLocus();
        const TGodograph& c = p->Curve();
        ASSERT_EQ(c.PointCount(), k.points) << k.name;
        ASSERT_EQ(p->WindowZ().ValidFlags.size(), static_cast<size_t>(k.points)) << k.name;
        for (int j = 0; j < k.points; ++j) {
            EXPECT_EQ(p->WindowZ().ValidFlags[j], 0) << k.name;
            EXPECT_EQ(c.Times[j], 0) << k.name;
            EXPECT_EQ(c.Values[j], 0) << k.name;
        }
    }
}

TEST(ImpedanceLocus, APeriodOfSamplesWhateverTheLastBitsOfItsEnd) {
    // Point times made as a record's shifted sample times are (first + k * (1 / rate), then the
    // shift added): the end of the first period (the first time + 1/F) misses sample rate/F by
    // its last bits on some records. The window is that period's samples and no more: one
    // point for each sample from it to the last.
    DefaultConfig cfg;
    for (const double rate : {600.0, 1000.0, 1200.0, 4800.0, 10000.0})
        for (const double first : {0.0, 0.3 - 0.2, 0.0123, -0.25})
            for (const double shift : {0.0, 0.013, -0.0217, 0.001, 0.1}) {
                const int N = static_cast<int>(std::lround(rate / 50)), n = 3 * N + 5;
                MasReal t(n);
                for (int k = 0; k < n; ++k) t[k] = first + k * (1 / rate) + shift;
                const double end = t[N];
                auto p = MakeHodograph(102, t, Wave(t, 100, 0), Wave(t, 20, -75));
                p->Config.MainFrequency = 50;
                p->Config.CurrentTolerance = 10;
                p->WindowZ().CalcImpedanceLocus();
                const TGodograph& c = p->Curve();
                const std::string at = std::to_string(rate) + " Hz from " + std::to_string(first) +
                                       " shifted " + std::to_string(shift);
                ASSERT_EQ(c.PointCount(), n - N) << at;
                EXPECT_EQ(c.PointTimes.front(), end) << at;
            }
}
