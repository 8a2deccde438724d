#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "graphlib/core/NumericUtils.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// A signal of n + 1 samples from t0 to t1 inclusive.
void Sample(double t0, double t1, int n, const std::function<double(double)>& fn, MasReal& t,
            MasReal& v) {
    t.clear();
    v.clear();
    for (int i = 0; i <= n; ++i) {
        t.push_back(t0 + (t1 - t0) * i / n);
        v.push_back(fn(t.back()));
    }
}

MasInt SignsOf(const MasReal& v) {
    MasInt s;
    for (double x : v) s.push_back(x > 0 ? 1 : (x < 0 ? -1 : 0));
    return s;
}

}  // namespace

TEST(NormalizeAngle, EndsAndFarAngles) {
    using Fn = double (*)(double);
    struct Row {
        Fn fn;
        double in;
        double out;
    };
    const std::vector<Row> rows = {
        {NormalizeAngle360, 720, 360},
        {NormalizeAngle360, 360, 360},
        {NormalizeAngle360, -360, -360},
        {NormalizeAngle360, -370, -10},
        {NormalizeAngle360, 1e6, 280},
        {NormalizeAngle360, -1e6, -280},
        {NormalizeAngle360Open, 720, 0},
        {NormalizeAngle360Open, -360, 0},
        {NormalizeAngle360Open, 359, 359},
        {NormalizeAnglePositive, 360, 360},
        {NormalizeAnglePositive, -30, 330},
        {NormalizeAnglePositive, 0, 0},
        {NormalizeAnglePositiveOpen, 360, 0},
        {NormalizeAnglePositiveOpen, -720, 0},
        {NormalizeAngle180, 540, 180},
        {NormalizeAngle180, -180, -180},
        {NormalizeAngle180, 190, -170},
        {NormalizeAngle180, 1e300, NormalizeAngle180(std::fmod(1e300, 360.0))},
    };
    for (const Row& r : rows) EXPECT_DOUBLE_EQ(r.fn(r.in), r.out) << r.in;
    const double justBelow = NormalizeAnglePositiveOpen(-0.0001);
    EXPECT_LT(justBelow, 360);
    EXPECT_NEAR(justBelow, 359.9999, 1e-9);
    EXPECT_LT(NormalizeAnglePositiveOpen(-1e-20), 360);  // never 360 itself
    EXPECT_TRUE(std::isnan(NormalizeAngle360(NAN)));
    EXPECT_EQ(NormalizeAngle180(INFINITY), INFINITY);
}

TEST(Complex, PolarFormsAndOperations) {
    struct Row {
        TComplex c;
        double magnitude;
        double angle;
    };
    const std::vector<Row> rows = {
        {{0, 0}, 0, 270},
        {{-1, 0}, 1, 180},
        {{0, -1}, 1, 270},
        {{0, 2}, 2, 90},
        {{1, 1}, std::sqrt(2.0), 45},
        {{-1, -1}, std::sqrt(2.0), 225},
        {{1, -1}, std::sqrt(2.0), -45},
    };
    for (const Row& r : rows) {
        const TComplexPolar p = ComplexToPolar(r.c);
        EXPECT_DOUBLE_EQ(p.Magnitude, r.magnitude) << r.c.Re << "," << r.c.Im;
        EXPECT_DOUBLE_EQ(p.Angle, r.angle) << r.c.Re << "," << r.c.Im;
    }
    EXPECT_DOUBLE_EQ(CalcComplexAngle({-1, -1}), -135);
    const TComplex back = PolarToComplex({2, 30});
    EXPECT_NEAR(back.Re, std::sqrt(3.0), 1e-15);
    EXPECT_NEAR(back.Im, 1, 1e-15);

    const TComplex a{1, 2}, b{3, -4};
    struct Op {
        char op;
        TComplex expected;
    };
    for (const Op& o :
         std::vector<Op>{{'+', {4, -2}}, {'-', {-2, 6}}, {'*', {11, 2}}, {'/', {-0.2, 0.4}}}) {
        TComplex r{9, 9};
        CalcComplexOperation(a, o.op, b, r);
        EXPECT_NEAR(r.Re, o.expected.Re, 1e-15) << o.op;
        EXPECT_NEAR(r.Im, o.expected.Im, 1e-15) << o.op;
    }
    TComplex r{9, 9};
    CalcComplexOperation(a, '/', {0, 0}, r);
    EXPECT_EQ(r, (TComplex{0, 0}));
    r = {9, 9};
    CalcComplexOperation(a, '^', b, r);
    EXPECT_EQ(r, (TComplex{9, 9}));
}

TEST(Interpolate, LinesAndDegenerateSteps) {
    EXPECT_DOUBLE_EQ(InterpolateY(0, 0, 2, 10, 1), 5);
    EXPECT_DOUBLE_EQ(InterpolateY(0, 0, 2, 10, 3), 15);  // extrapolates
    EXPECT_DOUBLE_EQ(InterpolateY(1, 7, 1, 9, 5), 7);
    EXPECT_DOUBLE_EQ(InterpolateX(0, -1, 1, 1, 0), 0.5);
    EXPECT_DOUBLE_EQ(InterpolateX(3, 2, 5, 2, 0), 3);
}

TEST(ResampleSignal, GridCountShiftAndScale) {
    const MasReal t = {0.0, 0.05, 0.1};
    const MasReal v = {0.0, 5.0, 0.0};
    MasReal ot, ov;
    ResampleSignal(t, v, 0, 0.1, 0.001, 0, 1, ot, ov);
    ASSERT_EQ(ot.size(), 101u);
    EXPECT_NEAR(ov[25], 2.5, 1e-12);
    EXPECT_NEAR(ot[100], 0.1, 1e-12);  // the last point still gets a value
    EXPECT_NEAR(ov[50], 5, 1e-12);
    ResampleSignal(t, v, 0, 0.1, 0.01, 0.02, 2, ot, ov);  // shifted by 0.02 s and doubled
    EXPECT_NEAR(ov[4], 2 * 5 * (0.04 - 0.02) / 0.05, 1e-12);

    ResampleSignal(t, v, 0, 0.1, 0, 0, 1, ot, ov);  // no usable step
    EXPECT_TRUE(ot.empty());
    ResampleSignal(t, v, 1, 0, 0.1, 0, 1, ot, ov);  // end before start
    EXPECT_TRUE(ov.empty());
}

TEST(ResampleSignal, GridPointsOutsideTheSamples) {
    // Samples from 0.02 to 0.06 s (ramp 3 .. 7, doubled by the scale) on a grid 0 .. 0.1 s.
    const MasReal t = {0.02, 0.04, 0.06};
    const MasReal v = {3, 5, 7};
    struct Row {
        const char* what;
        MasReal times, values;
        TResampleOutside outside;
        MasReal expected;  // the grid 0, 0.02, ..., 0.1
    };
    const Row rows[] = {
        {"edges held", t, v, TResampleOutside::Hold, {6, 6, 10, 14, 14, 14}},
        {"zero outside", t, v, TResampleOutside::Zero, {0, 6, 10, 14, 0, 0}},
        {"one sample is held everywhere", {0.05}, {4}, TResampleOutside::Hold, MasReal(6, 8)},
        {"one sample brackets nothing", {0.05}, {4}, TResampleOutside::Zero, MasReal(6, 0)},
        {"no samples", {}, {}, TResampleOutside::Hold, MasReal(6, 0)},
    };
    for (const Row& r : rows) {
        MasReal ot, ov;
        ResampleSignal(r.times, r.values, 0, 0.1, 0.02, 0, 2, ot, ov, r.outside);
        ASSERT_EQ(ov.size(), r.expected.size()) << r.what;
        for (size_t i = 0; i < ov.size(); ++i) {
            EXPECT_NEAR(ot[i], 0.02 * i, 1e-12) << r.what;  // times ascend outside the data too
            EXPECT_NEAR(ov[i], r.expected[i], 1e-12) << r.what << " at " << i;
        }
    }
    // A time shift moves the edges with the samples.
    MasReal ot, ov;
    ResampleSignal(t, v, 0, 0.1, 0.02, 0.04, 1, ot, ov);
    const MasReal shifted = {3, 3, 3, 3, 5, 7};
    ASSERT_EQ(ov.size(), shifted.size());
    for (size_t i = 0; i < ov.size(); ++i) EXPECT_NEAR(ov[i], shifted[i], 1e-9) << i;
}

TEST(ResampleSignal, SamplesOnTheGridKeepTheirValuesBesideGaps) {
    // Sample times made as a reader makes them (first time + k * (1 / rate)), a grid of the same
    // rate added up from another start: the two differ in their last bits on many points. Each
    // point at a sample is that sample, also right before or after a gap (NaN), and the edge
    // samples of a waveform stay inside it where the grid starts earlier and ends later.
    for (const double rate : {600.0, 1200.0, 4800.0, 10000.0}) {
        const double step = 1.0 / rate, first = 0.1;
        const int m = 60, before = 7;
        MasReal t(m), v(m);
        for (int k = 0; k < m; ++k) {
            t[k] = first + k * step;
            v[k] = k % 3 == 1 ? NAN : k + 1;
        }
        for (const TResampleOutside outside : {TResampleOutside::Hold, TResampleOutside::Zero}) {
            MasReal ot, ov;
            const double start = first - before / rate, end = first + (m - 1 + 5) / rate;
            ResampleSignal(t, v, start, end, 1 / rate, 0, 1, ot, ov, outside);
            ASSERT_EQ(ov.size(), static_cast<size_t>(m + before + 5)) << rate;
            for (int k = 0; k < m; ++k) {
                const double got = ov[static_cast<size_t>(k + before)];
                if (std::isnan(v[k]))
                    EXPECT_TRUE(std::isnan(got)) << rate << ": sample " << k;
                else
                    EXPECT_NEAR(got, v[k], 1e-9) << rate << ": sample " << k;
            }
            const double outsideValue = outside == TResampleOutside::Zero ? 0 : v[0];
            EXPECT_EQ(ov[before - 1], outsideValue) << rate;
        }
    }
}

TEST(ResampleStepSignal, TakesEachSampleAtItsOwnTimeAndHoldsItBetween) {
    const MasReal t = {0.0, 0.5, 1.0};
    const MasReal v = {1, 2, 3};
    struct Case {
        const char* what;
        double start, end, step, shift, scale, initial;
        MasReal expected;
    };
    const Case cases[] = {
        // 0.0, 0.5 and 1.0 are the samples; 0.25 and 0.75 hold the one before; nothing after
        // the last sample.
        {"on and between samples", 0, 2, 0.25, 0, 10, -1, {10, 10, 20, 20, 30}},
        {"before the first sample: initial", -0.5, 2, 0.25, 0, 1, 7, {7, 7, 1, 1, 2, 2, 3}},
        {"shifted; the grid ends first", 0, 0.6, 0.25, 0.25, 1, 7, {7, 1, 1}},
        {"a step that is not positive", 0, 1, -0.1, 0, 1, 7, {}},
    };
    for (const Case& c : cases) {
        MasReal out;
        ResampleStepSignal(t, v, c.start, c.end, c.step, c.shift, c.scale, c.initial, out);
        EXPECT_EQ(out, c.expected) << c.what;
    }
    // Sample times made as a reader makes them (first time + k * (1 / rate)) on a grid of the
    // same rate from a start computed another way: the two differ in their last bits on many
    // points, the first among them. Every sample comes out at its own point, none a point late.
    for (const double rate : {600.0, 1000.0, 1200.0, 4800.0, 10000.0}) {
        const double first = 0.3 - 0.2;  // 0.1 less a bit
        const int m = 40;
        MasReal times(m), states(m);
        for (int k = 0; k < m; ++k) {
            times[k] = first + k * (1 / rate);
            states[k] = (k * 7 / 3) % 2;
        }
        MasReal out;
        ResampleStepSignal(times, states, 0.1, 0.1 + (m - 1) / rate, 1 / rate, 0, 1, -1, out);
        EXPECT_EQ(out, states) << rate;
    }
}

TEST(SampleAtTime, ATimeIsAtASampleWithinTheGrainOfTheRecordsTimes) {
    // Samples at 1200 Hz from t0, sample 6 missing; a time `off` after sample 5 (before it when
    // negative), read on a grid of the samples' own step.
    const double step = 1.0 / 1200;
    struct Case {
        const char* what;
        TTimeGrain grain;
        double t0, off;
        bool at;
    };
    const Case cases[] = {
        {"exact times: computed two ways", {}, 0.1, 0.5e-9, true},
        {"exact times: nanoseconds apart are two times", {}, 0.1, -5e-9, false},
        {"stamps of 1 us: rounded", {1e-6, 0}, 0.1, 0.5e-6, true},
        {"stamps of 1 us: jitter of a unit", {1e-6, 0}, 0.1, -2.9e-6, true},
        {"stamps of 1 us: beyond three units", {1e-6, 0}, 0.1, -3.2e-6, false},
        {"stamps of 1 ms: a quarter step at most", {1e-3, 0}, 0.1, -0.24 * step, true},
        {"stamps of 1 ms: never half a step", {1e-3, 0}, 0.1, 0.26 * step, false},
        {"single precision at 100 s (7.6 us)", {0, 0x1p-23}, 100, -20e-6, true},
        {"single precision at 100 s: beyond", {0, 0x1p-23}, 100, -25e-6, false},
        {"single precision at 0.1 s (7.5 ns)", {0, 0x1p-23}, 0.1, 20e-9, true},
        {"single precision at 0.1 s: beyond", {0, 0x1p-23}, 0.1, 40e-9, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MasReal t(11), v(11);
        for (int k = 0; k < 11; ++k) {
            t[k] = c.t0 + k * step;
            v[k] = k == 6 ? NAN : 10 * k + 1;
        }
        const double x = t[5] + c.off;
        const auto next = static_cast<size_t>(std::lower_bound(t.begin(), t.end(), x) - t.begin());
        EXPECT_EQ(SampleAtTime(t.data(), t.size(), next, 0, x, step, c.grain), c.at ? 5 : -1);
        // The sample's own value, also beside the gap; else the line to its neighbour (no number
        // towards the gap).
        const double value = HeldValueAt(t.data(), v, t.size(), next, 0, 1, x, step, c.grain);
        if (c.at)
            EXPECT_EQ(value, 51);
        else if (c.off > 0)
            EXPECT_TRUE(std::isnan(value));
        else
            EXPECT_NEAR(value, 51 + 10 * c.off / step, 1e-9);
        // A state: its own, else the one before.
        EXPECT_EQ(HeldStateAt(t.data(), v, t.size(), next, 0, x, step, c.grain, -1),
                  c.at || c.off > 0 ? 51 : 41);
    }
    // A read-out at a single time: the samples' step alone bounds the reach.
    const double t[2] = {0, 1e-3};
    EXPECT_EQ(SampleAtTime(t, 2, 1, 0, 0.76e-3, kNoGridStep, {1, 0}), 1);
    EXPECT_EQ(SampleAtTime(t, 2, 1, 0, 0.74e-3, kNoGridStep, {1, 0}), -1);
    EXPECT_EQ(SampleAtTime(t, 2, 2, 0, 1.2e-3, kNoGridStep, {1, 0}), 1) << "past the last";
    EXPECT_EQ(SampleAtTime(t, 1, 1, 0, 1e-9, kNoGridStep, {1, 0}), -1) << "one sample: no step";
}

TEST(SampleGridStep, TheStepOfTheGridEverySampleLiesOn) {
    const TTimeGrain us{1e-6, 0};
    const auto stamped = [](double rate, int n, auto jitter) {
        MasReal t;
        for (int k = 0; k < n; ++k)
            t.push_back((std::round(0.0371 * 1e6 + k * 1e6 / rate) + jitter(k)) * 1e-6);
        return t;
    };
    const auto none = [](int) { return 0; };
    const MasReal rounded = stamped(1200, 300, none);
    const double roundedMean = (rounded.back() - rounded.front()) / 299;
    const MasReal jittered = stamped(1200, 300, [](int k) { return k % 3 - 1; });
    MasReal lost = rounded;
    lost.erase(lost.begin() + 37);  // a sample lost: its stamp missing
    MasReal doubled = rounded;
    doubled[50] = doubled[49] + 1e-6;  // a spoilt stamp a microsecond after the one before
    MasReal sections;                  // 1200, 600 and 1200 Hz, as a rate line makes them
    for (int k = 0; k < 100; ++k) sections.push_back(0.2 + k * (1.0 / 1200));
    for (int k = 0; k < 100; ++k) sections.push_back(sections[99] + 1.0 / 600 + k * (1.0 / 600));
    for (int k = 0; k < 100; ++k) sections.push_back(sections[199] + 1.0 / 1200 + k * (1.0 / 1200));
    MasReal unaligned;  // 1000 Hz, then 600 Hz
    for (int k = 0; k < 50; ++k) unaligned.push_back(k * 1e-3);
    for (int k = 1; k < 50; ++k) unaligned.push_back(0.049 + k / 600.0);
    const MasReal changes = {0.01, 0.013, 0.0131, 0.05, 0.0507, 0.2};  // a binary input's
    struct Case {
        const char* what;
        MasReal times;
        TTimeGrain grain;
        double step;
    };
    const Case cases[] = {
        {"stamps rounded to the microsecond: the mean step", rounded, us, roundedMean},
        {"stamps a microsecond off", jittered, us, (jittered.back() - jittered.front()) / 299},
        {"a lost sample: the step of the others", lost, us, roundedMean},
        {"several rates: the fastest", sections, {}, 1.0 / 1200},
        {"rates that are no multiples: the fastest part's", unaligned, {}, 1e-3},
        {"a spoilt stamp tells no step of a microsecond", doubled, us,
         (doubled.back() - doubled.front()) / 299},
        {"times of their own: the mean step", changes, {}, 0.19 / 5},
        {"one sample", {0.5}, {}, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(SampleGridStep(c.times.data(), c.times.size(), c.grain), c.step, 1e-9 * c.step)
            << c.what;
}

TEST(CalcDefiniteIntegral, TrapezoidsAndSplitAtSignChange) {
    const MasReal t = {0, 1, 2};
    const MasReal y = {1, -1, -1};
    // With the signs of y the first interval is split at 0.5: 0.5/2*1 + 0.5/2*(-1) = 0.
    EXPECT_DOUBLE_EQ(CalcDefiniteIntegral(t, y, SignsOf(y)), -1);
    // Without signs it is a plain trapezoid.
    EXPECT_DOUBLE_EQ(CalcDefiniteIntegral(t, y, MasInt{0, 0, 0}), -1);
    const MasReal y2 = {2, 4, 4};
    EXPECT_DOUBLE_EQ(CalcDefiniteIntegral(t, y2, MasInt{1, 1, 1}), 7);
    // Signs that differ over equal values split at the first time (c = t[i]).
    EXPECT_DOUBLE_EQ(CalcDefiniteIntegral(MasReal{0, 2}, MasReal{3, 3}, MasInt{1, -1}), 3);
    TMasCoord curve = {{0, 1}, {1, -1}, {2, -1}};
    EXPECT_DOUBLE_EQ(CalcDefiniteIntegral(curve, SignsOf(y)), -1);
    EXPECT_EQ(CalcDefiniteIntegral(MasReal{}, MasReal{}, MasInt{}), 0);
    // Missing signs count as 0.
    EXPECT_DOUBLE_EQ(CalcDefiniteIntegral(t, y, MasInt{1}), -1);
}

TEST(CalcIntegralAndDerivative, RunningIntegralAndBackwardDifference) {
    MasReal out;
    CalcIntegral(MasReal{0, 1, 3}, MasReal{2, 2, 4}, out);
    EXPECT_EQ(out, (MasReal{0, 2, 8}));

    CalcDerivative(MasReal{0, 1, 2}, MasReal{1, 2, 3}, out);
    EXPECT_EQ(out, (MasReal{0, 0, 0}));

    // The three-point difference is exact for a parabola, also with uneven steps.
    const MasReal t = {0, 0.5, 1.5, 2, 3.5};
    MasReal v;
    for (double x : t) v.push_back(x * x - 3 * x);
    CalcDerivative(t, v, out);
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 0);
    EXPECT_NEAR(out[2], 2 * 1.5 - 3, 1e-12);
    EXPECT_NEAR(out[3], 2 * 2 - 3, 1e-12);
    EXPECT_EQ(out[4], 0);  // the last entry is never computed

    // Two equal times: that point is 0, the others go on.
    CalcDerivative(MasReal{0, 1, 2, 2, 3, 4}, MasReal{0, 1, 2, 2, 3, 4}, out);
    EXPECT_EQ(out[3], 0);
    EXPECT_NEAR(out[4], 0, 1e-12);  // r = 1 there: degenerate as well
}

TEST(CalcFourier, HarmonicsMeanAndEffectiveOfOnePeriod) {
    const double f = 50;
    MasReal t, v;
    Sample(
        0.1, 0.12, 4000,
        [&](double x) {
            const double tau = x - 0.1;
            return 3 + 2 * std::sin(2 * kPi * f * tau + 0.5) + std::cos(2 * kPi * 3 * f * tau);
        },
        t, v);
    MasReal a, b, phase, amplitude;
    double mean = 0, effective = 0;
    CalcFourier(t, v, 3, f, a, b, phase, amplitude, mean, effective);
    ASSERT_EQ(a.size(), 3u);
    EXPECT_NEAR(amplitude[0], 2, 1e-5);
    EXPECT_NEAR(phase[0], 0.5, 1e-5);
    EXPECT_NEAR(b[0], 2 * std::cos(0.5), 1e-5);
    EXPECT_NEAR(a[0], 2 * std::sin(0.5), 1e-5);
    EXPECT_NEAR(amplitude[1], 0, 1e-5);
    EXPECT_NEAR(amplitude[2], 1, 1e-5);
    EXPECT_NEAR(phase[2], kPi / 2, 1e-5);
    EXPECT_NEAR(mean, 3, 1e-5);
    EXPECT_NEAR(effective, std::sqrt(9 + 2 + 0.5), 1e-4);

    CalcFourier(MasReal{}, MasReal{}, 2, f, a, b, phase, amplitude, mean, effective);
    EXPECT_EQ(a, (MasReal{0, 0}));
    EXPECT_EQ(effective, 0);
}

TEST(CalcEffectiveCurve, SineGivesItsRmsFromOnePeriodOn) {
    MasReal t, v;
    Sample(
        0, 0.1, 10000, [](double x) { return std::sin(2 * kPi * 50 * x); }, t, v);
    MasReal ot, ov;
    CalcEffectiveCurve(t, v, 50, ot, ov);
    ASSERT_FALSE(ot.empty());
    EXPECT_NEAR(ot.front(), 0.02, 1e-12);
    EXPECT_EQ(ot.size(), 8001u);  // windows ending at 0.02 .. 0.1
    for (double x : ov) EXPECT_NEAR(x, std::sqrt(0.5), 1e-6);

    TMasCoord curve, out;
    for (size_t i = 0; i < t.size(); ++i) curve.push_back({t[i], v[i]});
    CalcEffectiveCurve(curve, 50, out);
    ASSERT_EQ(out.size(), ot.size());
    EXPECT_EQ(out[123].Y, ov[123]);

    // A span of exactly one period, or less, gives nothing.
    Sample(
        0, 0.02, 100, [](double x) { return x; }, t, v);
    CalcEffectiveCurve(t, v, 50, ot, ov);
    EXPECT_TRUE(ot.empty());
    CalcEffectiveCurve(t, v, 0, ot, ov);
    EXPECT_TRUE(ot.empty());
}

TEST(CalcEffectiveCurve, AWindowHoldingAGapHasNoValueAndTheOthersTheirs) {
    MasReal t, v;
    Sample(
        0, 0.1, 10000, [](double x) { return std::sin(2 * kPi * 50 * x); }, t, v);
    v[5000] = std::nan("");  // t = 0.05
    MasReal ot, ov;
    CalcEffectiveCurve(t, v, 50, ot, ov);
    ASSERT_EQ(ot.size(), 8001u);
    size_t gaps = 0;
    for (size_t k = 0; k < ot.size(); ++k) {
        if (ot[k] > 0.05 - 1e-9 && ot[k] < 0.07 - 1e-9) {  // windows from 0.03 .. 0.05 on
            EXPECT_TRUE(std::isnan(ov[k])) << ot[k];
            ++gaps;
        } else if (ot[k] < 0.05 - 2e-5 || ot[k] > 0.07 + 2e-5) {
            EXPECT_NEAR(ov[k], std::sqrt(0.5), 1e-6) << ot[k];
        }
    }
    EXPECT_GT(gaps, 1900u);

    // Sample times made as a reader makes them (first time + k * (1 / rate)): a window's end,
    // a sample's time plus a period, misses the sample a period on by its last bits on many
    // windows. The window from sample i holds samples i .. i + N and no more: a gap spoils it
    // only when it is one of them, and the last window ends at the last sample.
    for (const double rate : {600.0, 1000.0, 1200.0, 4800.0, 10000.0}) {
        for (const double first : {0.0, 0.3 - 0.2, 0.0123, -0.25, 1.7}) {
            const int N = static_cast<int>(std::lround(rate / 50)), n = 3 * N + 5, gap = 2 * N;
            t.assign(n, 0);
            v.assign(n, 0);
            for (int k = 0; k < n; ++k) {
                t[k] = first + k * (1 / rate);
                v[k] = k == gap ? std::nan("") : std::sin(2 * kPi * 50 * t[k]);
            }
            CalcEffectiveCurve(t, v, 50, ot, ov);
            ASSERT_EQ(ot.size(), static_cast<size_t>(n - N)) << rate << " Hz from " << first;
            for (int i = 0; i < n - N; ++i)
                EXPECT_EQ(std::isnan(ov[i]), i <= gap && gap <= i + N)
                    << rate << " Hz from " << first << ": window from sample " << i;
        }
    }
}

TEST(CalcEffectiveCurve, ALongRecordsLastWindowsAreTheirOwnIntegrals) {
    // 200 s at 10 kHz of a large offset with a ripple and an overflowing square early on: the
    // window's sum slides over two million intervals, and its last windows are still the
    // integrals of their own samples, to the last few bits.
    MasReal t, v;
    Sample(
        0, 200, 2000000,
        [](double x) { return 30000 + 500 * std::sin(2 * kPi * 50 * x) + 7 * std::sin(x * 9e3); },
        t, v);
    v[1000] = 1e200;  // its windows are infinite, the later ones their own
    const double f = 50;
    MasReal ot, ov;
    CalcEffectiveCurve(t, v, f, ot, ov);
    ASSERT_GT(ot.size(), 1999000u);
    EXPECT_TRUE(std::isinf(ov[900]));
    EXPECT_FALSE(std::isinf(ov[1001]));
    for (size_t i : {size_t(1001), ot.size() / 2, ot.size() - 2, ot.size() - 1}) {
        const double e = t[i] + 1 / f;
        long double area = 0;
        size_t k = i;
        for (; t[k + 1] < e; ++k)
            area += (static_cast<long double>(t[k + 1]) - t[k]) *
                    (static_cast<long double>(v[k]) * v[k] +
                     static_cast<long double>(v[k + 1]) * v[k + 1]) /
                    2;
        const double w = InterpolateY(t[k], v[k], t[k + 1], v[k + 1], e);
        area += (static_cast<long double>(e) - t[k]) *
                (static_cast<long double>(v[k]) * v[k] + static_cast<long double>(w) * w) / 2;
        const double expected = static_cast<double>(std::sqrt(f * area));
        EXPECT_NEAR(ov[i], expected, expected * 1e-12) << i;
    }
}

TEST(CalcEffectiveCurve, EachWindowIsTheDefiniteIntegralOfItsSamples) {
    // Every window compared with a direct build of the window, on three clocks: uneven steps
    // with sign changes, 1200 Hz kept in whole microseconds (a stamped record), whose window ends
    // fall a microsecond before or after a sample, and steps that wander: runs of windows ending
    // one sample further on each keep breaking off.
    const double f = 50;
    const auto check = [f](const MasReal& t, const MasReal& v) {
        MasReal ot, ov;
        CalcEffectiveCurve(t, v, f, ot, ov);
        ASSERT_FALSE(ot.empty());
        for (size_t i = 0; i < ot.size(); ++i) {
            const double e = t[i] + 1 / f;
            MasReal wt, wy;
            MasInt ws;
            size_t k = i;
            for (; t[k] < e; ++k) {
                wt.push_back(t[k]);
                wy.push_back(v[k] * v[k]);
                ws.push_back(v[k] > 0 ? 1 : (v[k] < 0 ? -1 : 0));
            }
            const double w = InterpolateY(t[k - 1], v[k - 1], t[k], v[k], e);
            wt.push_back(e);
            wy.push_back(w * w);
            ws.push_back(w > 0 ? 1 : (w < 0 ? -1 : 0));
            EXPECT_DOUBLE_EQ(ot[i], e);
            EXPECT_NEAR(ov[i], std::sqrt(std::fabs(f * CalcDefiniteIntegral(wt, wy, ws))), 1e-12)
                << i;
        }
    };
    MasReal t, v;
    double x = 0;
    for (int i = 0; i < 300; ++i) {
        t.push_back(x);
        v.push_back(std::sin(x * 97.0) * 3 + std::cos(x * 13.0));
        x += 0.0004 + 0.0003 * ((i * 7) % 5);
    }
    check(t, v);
    t.clear();
    v.clear();
    for (int i = 0; i < 1200; ++i) {
        t.push_back(std::round(i * 1e6 / 1200) / 1e6);
        v.push_back(std::sin(t.back() * 314.159) * 3 + 0.5);
    }
    check(t, v);
    // A clock whose steps wander by up to a half about 1 ms: ends now one, now none, now two
    // samples further on.
    t.clear();
    v.clear();
    x = 0;
    for (int i = 0; i < 1200; ++i) {
        t.push_back(x);
        v.push_back(std::sin(x * 314.159) * 3 - 0.25);
        x += 0.001 * (0.5 + std::fmod(i * 0.618034, 1.0));
    }
    check(t, v);
}

TEST(CalcEffectiveCurve, WindowsAroundGapsOverflowsAndDenseOrSparseSamplesAreTheirOwn) {
    // Uneven steps, a dense stretch (thousands of samples a window), a pause longer than a period
    // (windows without a whole interval), gaps, an overflowing square and infinite values: every
    // window is compared with a direct build of the window.
    MasReal t, v;
    double x = 0;
    const auto add = [&](double step, int n) {
        for (int i = 0; i < n; ++i, x += step) {
            t.push_back(x);
            v.push_back(100 * std::sin(x * 314.159) + 7 * std::cos(x * 1700.0));
        }
    };
    add(0.0004, 120);
    add(0.00001, 4000);
    add(0.0011, 40);
    x += 0.05;
    add(0.0007, 150);
    add(0.00002, 3000);
    add(0.0009, 100);
    v[30] = std::nan("");
    v[1500] = 1e200;
    v[4200] = std::numeric_limits<double>::infinity();
    v[4201] = -std::numeric_limits<double>::infinity();
    v[4300] = std::nan("");
    v[4301] = std::numeric_limits<double>::infinity();
    v[6000] = 1e300;
    const double f = 50;
    MasReal ot, ov;
    CalcEffectiveCurve(t, v, f, ot, ov);
    ASSERT_GT(ot.size(), 7000u);
    size_t nan = 0, inf = 0;
    for (size_t i = 0; i < ot.size(); ++i) {
        const double e = t[i] + 1 / f;
        ASSERT_EQ(ot[i], e);
        size_t k = i + 1;
        while (t[k] < e) ++k;
        bool gap = false, infinite = false;
        long double area = 0;
        for (size_t j = i; j <= k; ++j) gap = gap || std::isnan(v[j]);
        for (size_t j = i; j + 1 < k; ++j) {
            const double a = (t[j + 1] - t[j]) * (v[j] * v[j] + v[j + 1] * v[j + 1]) / 2;
            infinite = infinite || !std::isfinite(a);
            area += a;
        }
        // The last, partial interval in doubles, as the curve takes it: a square that
        // overflows is infinite.
        const double w = InterpolateY(t[k - 1], v[k - 1], t[k], v[k], e);
        const double partial = (e - t[k - 1]) * (v[k - 1] * v[k - 1] + w * w) / 2;
        if (gap || std::isnan(partial)) {
            EXPECT_TRUE(std::isnan(ov[i])) << i;
            ++nan;
        } else if (infinite || std::isinf(partial)) {
            EXPECT_TRUE(std::isinf(ov[i])) << i;
            ++inf;
        } else {
            const double expected = static_cast<double>(std::sqrt(f * (area + partial)));
            EXPECT_NEAR(ov[i], expected, expected * 1e-12 + 1e-12) << i;
        }
    }
    EXPECT_GT(nan, 50u);
    EXPECT_GT(inf, 100u);

    TMasCoord curve, out;
    for (size_t i = 0; i < t.size(); ++i) curve.push_back({t[i], v[i]});
    CalcEffectiveCurve(curve, f, out);
    ASSERT_EQ(out.size(), ot.size());
    for (size_t i = 0; i < out.size(); ++i) {
        EXPECT_EQ(out[i].X, ot[i]);
        if (!std::isnan(ov[i])) {
            EXPECT_EQ(out[i].Y, ov[i]) << i;
        }
    }
}

TEST(CalcSymmetricalComponents, BalancedAndUnbalancedSets) {
    // Sine-form phasors M*sin(wt + phi): b = M cos(phi), a = M sin(phi).
    auto coefficients = [](const std::vector<std::pair<double, double>>& phasors, MasReal& a,
                           MasReal& b) {
        a.clear();
        b.clear();
        for (auto [m, phi] : phasors) {
            a.push_back(m * std::sin(phi));
            b.push_back(m * std::cos(phi));
        }
    };
    const double deg = kPi / 180;
    MasReal a, b;
    coefficients({{100, 10 * deg}, {100, -110 * deg}, {100, 130 * deg}}, a, b);
    const MasReal bIn = b;
    std::vector<TComplexPolar> seq, ph;
    MasReal sumRe, sumIm;
    CalcSymmetricalComponents(b, a, seq, ph, sumRe, sumIm);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(b[i], -bIn[i]);  // negated in place
    ASSERT_EQ(seq.size(), 3u);
    EXPECT_NEAR(seq[0].Magnitude, 100, 1e-12);
    EXPECT_NEAR(seq[0].Angle, 10 * deg, 1e-12);
    EXPECT_NEAR(seq[1].Magnitude, 0, 1e-12);
    EXPECT_NEAR(seq[2].Magnitude, 0, 1e-12);
    EXPECT_NEAR(std::hypot(sumRe[0], sumIm[0]), 300, 1e-12);  // threefold

    // Two groups; the second unbalanced: the phases rebuilt from the sequences are the inputs.
    const std::vector<std::pair<double, double>> set = {
        {100, 10 * deg}, {100, -110 * deg}, {100, 130 * deg}, {57, 0.3}, {12, -2.0}, {80, 1.9}};
    coefficients(set, a, b);
    CalcSymmetricalComponents(b, a, seq, ph, sumRe, sumIm);
    ASSERT_EQ(ph.size(), 6u);
    for (size_t i = 3; i < 6; ++i) {
        EXPECT_NEAR(ph[i].Magnitude, set[i].first, 1e-12) << i;
        EXPECT_NEAR(std::remainder(ph[i].Angle - set[i].second, 2 * kPi), 0, 1e-12) << i;
    }
    EXPECT_GT(seq[4].Magnitude, 1);
    EXPECT_GT(seq[5].Magnitude, 1);
}

TEST(CalcImpedance, LimitAndZeroCurrent) {
    struct Row {
        double ire, iim, inom, percent;
        bool ok;
    };
    const std::vector<Row> rows = {
        {1, 0, 1, 100, true},  // exactly at the limit passes
        {0.5, 0, 1, 100, false},
        {0, 0, 0, 0, false},  // no current, no limit
        {0, 2, 5, 10, true},
    };
    for (const Row& r : rows) {
        double R = -9, X = -9;
        EXPECT_EQ(CalcImpedance(10, r.ire, 5, r.iim, r.inom, r.percent, R, X), r.ok) << r.ire;
        if (!r.ok) {
            EXPECT_EQ(R, -9);
            EXPECT_EQ(X, -9);
        }
    }
    double R = 0, X = 0;
    ASSERT_TRUE(CalcImpedance(10, 1, 5, 1, 0, 0, R, X));  // (10 + 5j) / (1 + 1j)
    EXPECT_DOUBLE_EQ(R, 7.5);
    EXPECT_DOUBLE_EQ(X, -2.5);
}

TEST(CalcImpedanceOverPeriod, FundamentalRatio) {
    const double f = 50, w = 2 * kPi * f;
    MasReal t, u, i;
    Sample(
        0, 0.02, 2000, [&](double x) { return 10 * std::sin(w * x + kPi / 6); }, t, u);
    Sample(
        0, 0.02, 2000, [&](double x) { return 2 * std::sin(w * x); }, t, i);
    double T = 0, R = 0, X = 0;
    ASSERT_TRUE(CalcImpedanceOverPeriod(t, u, i, 1, 10, f, T, R, X));
    EXPECT_DOUBLE_EQ(T, 0.02);
    EXPECT_NEAR(R, 5 * std::cos(kPi / 6), 1e-5);
    EXPECT_NEAR(X, 2.5, 1e-5);
    // A current below 300 % of 1 A: no impedance.
    EXPECT_FALSE(CalcImpedanceOverPeriod(t, u, i, 1, 300, f, T, R, X));
    EXPECT_EQ(R, 0);
    EXPECT_EQ(X, 0);
}

TEST(CalcImpedanceOverPeriod, SlidingWindowsGiveExactlyTheFourierRatio) {
    // Windows over an evenly sampled record share their sines; an uneven window does not. Every
    // window must give exactly what the coefficients of CalcFourier give.
    const double f = 50;
    MasReal t, u, i;
    for (int k = 0; k < 260; ++k) {
        const double x = k * 0.0002 + (k == 230 ? 0.00005 : 0);
        t.push_back(x);
        u.push_back(57 * std::sin(2 * kPi * f * x + 0.3) + 0.7 * std::sin(2 * kPi * 150 * x));
        i.push_back(4 * std::sin(2 * kPi * f * x - 1.1) + 0.1 * k / 260.0);
    }
    const size_t m = 101;
    for (size_t start = 0; start + m <= t.size(); start += 7) {
        const MasReal wt(t.begin() + start, t.begin() + start + m);
        const MasReal wu(u.begin() + start, u.begin() + start + m);
        const MasReal wi(i.begin() + start, i.begin() + start + m);
        MasReal a, b, phase, amplitude;
        double mean = 0, effective = 0;
        CalcFourier(wt, wu, 1, f, a, b, phase, amplitude, mean, effective);
        const long double au = a[0], bu = b[0];
        CalcFourier(wt, wi, 1, f, a, b, phase, amplitude, mean, effective);
        const long double ai = a[0], bi = b[0];
        const long double den = ai * ai + bi * bi;
        double T = 0, R = 0, X = 0;
        ASSERT_TRUE(CalcImpedanceOverPeriod(wt, wu, wi, 1, 1, f, T, R, X));
        EXPECT_EQ(R, static_cast<double>((au * ai + bu * bi) / den)) << start;
        EXPECT_EQ(X, static_cast<double>((au * bi - bu * ai) / den)) << start;
    }
}
