// Power-swing regime: the automatic duration and its cap, the circuit synthesis against values
// computed by hand and against the steady state, the swing's frequency, the impedance locus of
// a simple swing, the preview and result limits, the frames, the stream and the conversions.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "graphlib/record/PoleCreate.h"
#include "graphlib/zones/ZonaData.h"
#include "platform/MessageService.h"
#include "testsys/regimes/DataBeat.h"
#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/shell/link/TestSetCommands.h"
#include "testsys/shell/link/TestSetPacking.h"
#include "testsys/shell/results/DataResult.h"
#include "testsys/shell/results/ResultPole.h"
#include "testsys/shell/settings/Settings.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

/// A purely resistive line of 2 ohm between E1 = 100 V at 30 degrees and E2 = 80 V at 0 in an
/// asynchronous run with slip 0.02: i = (e1 - e2) / 2 and u = e1 at every sample.
TDataBeat ResistiveRun() {
    // The fields of a system are EMF, angle, frequency, resistance and reactance. The frequency of
    // system 2 is left at 0, as the synthesis works it out from the slip.
    TDataBeat b;
    b.System1 = {100, 30, 50, 0, 0};
    b.System2 = {80, 0, 0, 0, 0};
    b.R1 = 2;
    b.Slip = 0.02;
    return b;
}

/// The two systems of 57.74 V joined by reactances: 2 + 4 + 2 ohm; the relay sees the
/// electrical centre at X = 2 ohm.
TDataBeat ReactiveSwing() {
    // The total is 8 ohm, so the centre lies 4 ohm from either EMF. The relay measures behind the
    // 2 ohm of system 1, which leaves 4 - 2 = 2 ohm.
    TDataBeat b;
    b.System1.XS = 2;
    b.System2.XS = 2;
    b.X1 = 4;
    b.Slip = 0.02;
    return b;
}

}  // namespace

// ---- duration -----------------------------------------------------------------------------

TEST(SwingDuration, AutomaticDurationAndItsCap) {
    // An asynchronous run lasts three slip periods: 3 / (0.02 * 50) = 3 s, with the sign of the
    // slip ignored. A swing lasts three time constants, so Ts 2 gives 6 s. Where the divisor is 0
    // or the constant isn't positive, one second is used; above 100 s the result is capped with a
    // warning.
    struct Row {
        const char* what;
        int mode;
        double slip, f1, ts;
        double duration;
        bool warned;
    } rows[] = {
        {"asynchronous, s 0.02", 0, 0.02, 50, 0, 3, false},
        {"asynchronous, s -0.02", 0, -0.02, 50, 0, 3, false},
        {"asynchronous, s 0.001", 0, 0.001, 50, 0, 60, false},
        {"asynchronous, s 0.0005: 120 s capped", 0, 0.0005, 50, 0, 100, true},
        {"asynchronous, s 0: one second", 0, 0, 50, 0, 1, false},
        {"swing, Ts 2", 1, 0, 50, 2, 6, false},
        {"swing, Ts 0: one second", 1, 0, 50, 0, 1, false},
        {"swing, Ts -1: one second", 1, 0, 50, -1, 1, false},
        {"swing, Ts 40: capped", 1, 0, 50, 40, 100, true},
    };
    for (const Row& r : rows) {
        // A new recorder for each row, so that the count of messages belongs to this row alone.
        ScriptedMessages messages;
        TDataBeat b;
        b.Mode = r.mode;
        b.Slip = r.slip;
        b.System1.F = r.f1;
        b.SwingTimeConstant = r.ts;
        // Starts away from 0 so that the reset shows: an automatic duration is reckoned from the
        // beginning of the run.
        b.StartTime = 0.5;
        b.CalcDuration();
        EXPECT_DOUBLE_EQ(b.Duration, r.duration) << r.what;
        EXPECT_EQ(b.StartTime, 0) << r.what;
        if (r.warned) {
            ASSERT_EQ(messages.Count(), 1u) << r.what;
            EXPECT_EQ(messages.All()[0].text, "Время было ограничено до 100 сек!");
            EXPECT_EQ(messages.All()[0].kind, MsgKind::Warning);
        } else {
            EXPECT_EQ(messages.Count(), 0u) << r.what;
        }
    }
}

TEST(SwingDuration, ManualDurationIsLeftAlone) {
    ScriptedMessages messages;
    TDataBeat b;
    b.AutoDuration = false;
    // With automatic duration this slip would ask for 3 / (0.0001 * 50) = 600 s, and so for the
    // cap and its warning. In manual mode `GetDuration` returns 0 and `CalcDuration` leaves the
    // start, the duration and the message list as they were.
    b.Slip = 0.0001;
    b.StartTime = 0.3;
    b.Duration = 2;
    EXPECT_EQ(b.GetDuration(), 0);
    b.CalcDuration();
    EXPECT_EQ(b.Duration, 2);
    EXPECT_EQ(b.StartTime, 0.3);
    EXPECT_EQ(messages.Count(), 0u);
}

// ---- synthesis ----------------------------------------------------------------------------

TEST(SwingSynthesis, DefaultsGiveSilence) {
    TDataBeat b;
    MasReal t;
    TSwingWaveforms v;
    b.CalcWaveforms(t, v, 0.1, 0, 0.001);
    // 0.1 s in steps of 1 ms is 100 steps; whether the last point falls inside depends on
    // rounding, so a lower bound is checked and not an exact count.
    ASSERT_GE(t.size(), 100u);
    for (const MasReal& x : v) {
        ASSERT_EQ(x.size(), t.size());
        // An untouched regime still has a full time axis and six channels of equal length. The
        // zeros are compared exactly, which also rules out a NaN from a division by zero
        // impedance.
        for (double y : x) ASSERT_EQ(y, 0);
    }
    EXPECT_EQ(b.MaxIa, 0);
    // The frequency of system 2 is a result of the synthesis; with no slip it equals that of
    // system 1.
    EXPECT_EQ(b.System2.F, 50);
}

TEST(SwingSynthesis, ResistiveRunMatchesHandComputedSamples) {
    TDataBeat b = ResistiveRun();
    MasReal t;
    TSwingWaveforms v;
    // The extra half step keeps the end away from a sample, so rounding can't add or lose one: 0
    // to 0.020 s gives 21 points.
    b.CalcWaveforms(t, v, 0.0205, 0, 0.001);
    // Slip is taken relative to system 2: f2 = f1 / (1 - s) = 50 / 0.98, not 50 * 1.02.
    EXPECT_NEAR(b.System2.F, 51.02040816326531, 1e-12);
    ASSERT_EQ(t.size(), 21u);
    EXPECT_NEAR(t[13], 0.013, 1e-15);
    struct Point {
        // At sample 0 ua = 100 * sqrt(2) * sin(30°) = 70.71, and e2 is 0, so ia is half of that,
        // 35.36. Phase B lags by 120 degrees: ub = 141.42 * sin(-90°) = -141.42. Sample 13 checks
        // that the two EMFs turn at their own frequencies.
        size_t k;
        double ua, ub, uc, ia, ib, ic;
    } points[] = {
        {0, 70.710678118655, -141.421356237310, 70.710678118655, 35.355339059327, -21.720883262991,
         -13.634455796336},
        {13, -140.646635250681, 83.125387555491, 57.521247695190, -21.949137897046, -8.020341662635,
         29.969479559681},
    };
    for (const Point& p : points) {
        const double expected[6] = {p.ua, p.ub, p.uc, p.ia, p.ib, p.ic};
        for (size_t c = 0; c < 6; ++c) EXPECT_NEAR(v[c][p.k], expected[c], 1e-9) << p.k << " " << c;
    }
    double maxIa = 0;
    for (double x : v[3]) maxIa = std::max(maxIa, std::fabs(x));
    // `MaxIa` is the largest magnitude among the samples made, not a computed amplitude, so it can
    // be compared exactly.
    EXPECT_EQ(b.MaxIa, maxIa);
}

TEST(SwingSynthesis, FirstPointLiesExactlyAtTheStartTime) {
    TDataBeat b = ResistiveRun();
    b.StartTime = 0.1;
    MasReal t;
    TSwingWaveforms v;
    b.CalcWaveforms(t, v, 0.2, 0, 0.003);  // samples at ... 0.099, 0.102 ...
    ASSERT_GT(t.size(), 3u);
    EXPECT_EQ(t[0], 0.1);
    EXPECT_NEAR(t[1], 0.102, 1e-12);
    // The point at the start time is interpolated linearly between its neighbours. For ua these
    // are 29.40 at 0.099 s and 129.20 at 0.102 s, and a third of the way gives 62.67; the sine
    // itself would be 70.71 at 0.1 s.
    const double expected[6] = {62.66704806344316,  -127.80389511637351, 65.13684705293042,
                                1.3732345562018047, -13.279455885388849, 11.906221329186979};
    for (size_t c = 0; c < 6; ++c) EXPECT_NEAR(v[c][0], expected[c], 1e-6) << c;

    // The result counts time from the start time.
    ScriptedMessages messages;
    Settings = DefaultSettings();
    TConfigGeneral config;
    b.AutoDuration = false;
    // The duration is the end of the run on the regime's own clock, not a length added to the
    // start: from 0.1 to 1 s leaves 0.9 s in the result.
    b.Duration = 1;
    TDataResult result;
    b.FillResult(result, config, &b.Trips);
    ASSERT_FALSE(result.Coords[0].empty());
    EXPECT_EQ(result.Coords[0][0].X, 0);
    EXPECT_NEAR(result.Coords[0].back().X, 0.9, 0.0011);  // times add up step by step
}

TEST(SwingSynthesis, InductiveCircuitSettlesOnTheSteadyPhasors) {
    TDataBeat b;
    b.System1 = {57.74, 0, 50, 0.5, 2};
    b.System2 = {57.74, -60, 0, 0.5, 2};
    b.R1 = 1;
    b.X1 = 4;
    MasReal t;
    TSwingWaveforms v;
    // The circuit starts with a decaying direct component. Its time constant is X / (w R) = 8 /
    // (314 * 2), about 12.7 ms, so after 0.1 s some 0.04 % is left, well inside the 0.5 % allowed
    // below.
    b.CalcWaveforms(t, v, 0.1, 0, DeviceSamplePeriod);

    using C = std::complex<double>;
    const C e1 = std::polar(kSqrt2 * 57.74, 0.0);
    const C e2 = std::polar(kSqrt2 * 57.74, -kPi / 3);
    // `z1` is the source impedance of system 1, and `z` the sum of both sources and the line: 0.5
    // + 1 + 0.5 and 2 + 4 + 2. The relay's voltage is the EMF less the drop on `z1`.
    const C z1(0.5, 2), z(2, 8);
    const C i0 = (e1 - e2) / z;
    const C u0 = e1 - z1 * i0;
    // The synthesis reports the angles of the steady phasors in degrees, free of the transient
    // that the first samples still carry.
    EXPECT_NEAR(b.CurrentAngle, std::arg(i0) * 180 / kPi, 1e-9);
    EXPECT_NEAR(b.VoltageAngle, std::arg(u0) * 180 / kPi, 1e-9);

    const double w = 2 * kPi * 50;
    for (size_t k = t.size() - 200; k < t.size(); k += 37)
        for (int p = 0; p < 3; ++p) {
            // Phase B lags phase A by 120 degrees and phase C leads it by the same.
            const double shift = -2 * kPi / 3 * (p == 1 ? 1 : p == 2 ? -1 : 0);
            const double ia = std::abs(i0) * std::sin(w * t[k] + std::arg(i0) + shift);
            const double ua = std::abs(u0) * std::sin(w * t[k] + std::arg(u0) + shift);
            EXPECT_NEAR(v[3 + p][k], ia, 0.005 * std::abs(i0)) << k << " " << p;
            EXPECT_NEAR(v[p][k], ua, 0.005 * std::abs(u0)) << k << " " << p;
        }
}

TEST(SwingSynthesis, SwingFrequencyFollowsTheSlipWithoutDrift) {
    // E1 = 0 over a 1 ohm line: ia = -e2 shows system 2's EMF alone.
    TDataBeat b;
    b.System1 = {0, 0, 50, 0, 0};
    b.System2 = {100, 0, 0, 0, 0};
    b.R1 = 1;
    b.Mode = 1;
    b.SwingAmplitude = 0.2;
    // So long a constant makes the damping negligible: after 5 s the amplitude is still 0.2 *
    // exp(-0.005) = 0.199.
    b.SwingTimeConstant = 1000;
    b.SwingFrequency = 1;
    MasReal t;
    TSwingWaveforms v;
    b.CalcWaveforms(t, v, 5.4, 0, 1e-5);
    // Upward zero crossings of ia; near t the slip is 0.2 cos(2 pi t), so f2 = 50 / (1 - slip).
    auto periodNear = [&](double at) {
        std::vector<double> ups;
        for (size_t k = 1; k < t.size(); ++k)
            if (t[k] > at - 0.03 && t[k] < at + 0.03 && v[3][k - 1] < 0 && v[3][k] >= 0)
                ups.push_back(t[k]);
        return ups.size() >= 2 ? ups[1] - ups[0] : 0.0;
    };
    // At 0.25 and 5.25 s the slip passes zero and f2 is 50 Hz; at 5 s it is 0.199 and f2 about
    // 62.4 Hz. The late instants matter: a phase taken as f2(t) * t, not as a running sum, would
    // be wrong by an amount that grows with time.
    for (double at : {0.25, 5.0, 5.25}) {
        const double f2 = 50 / (1 - 0.2 * std::exp(-at / 1000) * std::cos(2 * kPi * at));
        EXPECT_NEAR(periodNear(at), 1 / f2, 0.03 / f2) << at;
    }
}

TEST(SwingSynthesis, ATimeConstantNotAboveZeroNeverLetsTheSwingGrow) {
    // Put into exp(-t / Ts) as they are, these give a division by zero, growth or NaN: with -0.5
    // the factor after 5 s would be exp(10), about 22000.
    for (double ts : {0.0, -0.5, -1e-9, std::nan("")}) {
        TDataBeat b;
        b.System1 = {0, 0, 50, 0, 0};
        b.System2 = {100, 0, 0, 0, 0};
        b.R1 = 1;
        b.Mode = 1;
        b.SwingAmplitude = 0.5;
        b.SwingTimeConstant = ts;
        b.SwingFrequency = 1;
        MasReal t;
        TSwingWaveforms v;
        // The run ends after five whole swings, where the cosine is 1 again. `System2.F` is left
        // at the frequency of the end of the run, so it shows the slip there.
        b.CalcWaveforms(t, v, 5.0, 0, 1e-3);
        // Undamped: at 5 s the slip is back at its amplitude, f2 = 50 / (1 - 0.5).
        EXPECT_NEAR(b.System2.F, 100, 0.5) << ts;
        double peak = 0;
        for (double x : v[3]) peak = std::max(peak, std::fabs(x));
        // The current is -e2 over 1 ohm, so its peak can't pass 100 * sqrt(2). A NaN among the
        // samples wouldn't show here, as `std::max` passes over it.
        EXPECT_LE(peak, 100 * std::sqrt(2.0) + 1e-6) << ts;
    }
}

TEST(SwingSynthesis, UnusableStepsAndLongRunsAreBounded) {
    TDataBeat b = ResistiveRun();
    // Holds a value beforehand, so that an empty array afterwards proves the call cleared it and
    // didn't just return.
    MasReal t{1};
    TSwingWaveforms v;
    for (double step : {0.0, -0.001, std::nan("")}) {
        b.CalcWaveforms(t, v, 1, 0, step);
        EXPECT_TRUE(t.empty());
    }
    b.CalcWaveforms(t, v, 1e9, 0, 0.01);  // a duration from a damaged file
    // The run is held to the 100 s of the duration cap: 10000 steps of 0.01 s and the first point,
    // with one more allowed for rounding. Unbounded, it would ask for 10^11 samples.
    EXPECT_LE(t.size(), 10002u);
    EXPECT_LE(t.back(), 100.0 + 1e-9);
}

// ---- locus --------------------------------------------------------------------------------

TEST(SwingLocus, SimpleSwingCrossesTheElectricalCentre) {
    TDataBeat b = ReactiveSwing();
    TZonaData zones;
    b.Zones = &zones;
    ScriptedMessages messages;
    Settings = DefaultSettings();
    // One call works out the duration, the preview waveforms and the locus, and puts the locus
    // into the zone set that `Zones` points to.
    b.Recalculate(TConfigGeneral());
    EXPECT_DOUBLE_EQ(b.Duration, 3);
    const MasPointGodZ& locus = zones.Trajectory;
    // One point per sample after the first period.
    ASSERT_EQ(locus.size(), b.Times.size() - 20);
    EXPECT_EQ(locus[0].Time, b.Times[20]);
    EXPECT_EQ(zones.TimeTo, locus.back().Time);
    EXPECT_LE(zones.TimeFrom, locus[0].Time);

    // Z = 4 cot(delta / 2) + j2 with delta = -2 pi (f2 - f1) t at the window's middle: the
    // locus is the vertical through X = 2 ohm, R crossing 0 when delta = -180 degrees.
    const double slipPeriod = 1 / (50 / 0.98 - 50);
    double crossing = -1;
    for (size_t j = 1; j < locus.size(); ++j) {
        const TPointGodZ& p = locus[j];
        // X is checked near the centre alone; towards the ends of the swing the current is small,
        // R runs far out and the estimate of X is less exact.
        if (p.Valid && std::fabs(p.R) < 5) EXPECT_NEAR(p.X, 2, 0.25) << p.Time;
        // R goes from negative to positive here because system 2 runs ahead. Both neighbours have
        // to be valid, or a gap in the locus could pass for a crossing.
        if (crossing < 0 && locus[j - 1].Valid && p.Valid && locus[j - 1].R < 0 && p.R >= 0)
            crossing = p.Time;
    }
    // A point is stamped with the end of its window of one period but describes the middle, 10 ms
    // earlier. The crossing is therefore expected at 0.49 + 0.01 = 0.50 s.
    EXPECT_NEAR(crossing, slipPeriod / 2 + 0.01, 0.01);
}

TEST(SwingLocus, PointsBelowTheCurrentToleranceAreInvalid) {
    TDataBeat b = ReactiveSwing();
    // In percent of the largest current, so half of it is the threshold here.
    b.CurrentTolerance = 50;
    TZonaData zones;
    b.Zones = &zones;
    // The steps that `Recalculate` joins, in the order they depend on each other: the waveforms
    // need the duration, and the locus reads the waveforms.
    b.CalcDuration();
    b.CalcWaveforms(b.Times, b.Values, b.Duration, 0, PreviewSampleStep);
    b.CalcLocus(PreviewSampleStep);
    // |I| = 2 E sqrt2 |sin(delta / 2)| / 8: half the largest where |delta| = 60 or 300 degrees.
    const double slipPeriod = 1 / (50 / 0.98 - 50);
    double firstValid = -1, lastValid = -1;
    for (const TPointGodZ& p : zones.Trajectory) {
        // The run covers three slip periods and the valid stretch repeats in each, so `lastValid`
        // has to be taken from the first one.
        if (p.Time > slipPeriod) break;
        if (p.Valid && firstValid < 0) firstValid = p.Time;
        if (p.Valid) lastValid = p.Time;
    }
    // The current reaches half its maximum at 60 degrees, 0.163 s, and falls below it at 300
    // degrees, 0.817 s. The 10 ms added to both is the half window, as in the test above.
    EXPECT_NEAR(firstValid, slipPeriod / 6 + 0.01, 0.01);
    EXPECT_NEAR(lastValid, slipPeriod * 5 / 6 + 0.01, 0.01);

    // Without current (defaults) or without a zone set there is no locus.
    TDataBeat quiet;
    quiet.Zones = &zones;
    quiet.CalcWaveforms(quiet.Times, quiet.Values, 0.1, 0, PreviewSampleStep);
    quiet.CalcLocus(PreviewSampleStep);
    // `zones` still held the locus of the first regime, so the old points have to be cleared even
    // when there are no new ones to put in.
    EXPECT_TRUE(zones.Trajectory.empty());
    TDataBeat alone = ReactiveSwing();
    alone.CalcWaveforms(alone.Times, alone.Values, 0.1, 0, PreviewSampleStep);
    alone.CalcLocus(PreviewSampleStep);  // nothing to fill, nothing happens
}

// ---- preview, result and frames -----------------------------------------------------------

class SwingOutputs : public ::testing::Test {
protected:
    void SetUp() override {
        Settings = DefaultSettings();
        // The ranges are those of the test set, in secondary volts and amperes; the factors bring
        // them to primary values. `KZ` is `KU` / `KI`, 1.1 / 0.2 = 5.5.
        config.RangeAC.URange.Max = 125;
        config.RangeAC.IRange.Max = 10;
        config.Primary = true;
        config.KU = 1.1;
        config.KI = 0.2;
        config.KZ = 5.5;
        // Set by hand, without the synthesis: in each phase A channel the first sample is below
        // the primary peak (194.45 kV, 2.83 kA) and the other two are beyond it, one on each side.
        b.Times = {0, 0.001, 0.002};
        b.Values = {MasReal{100, 200, -300}, {0, 0, 0}, {0, 0, 0},
                    MasReal{1, 3, -4},       {0, 0, 0}, {0, 0, 0}};
    }
    TConfigGeneral config;
    TDataBeat b;
    ScriptedMessages messages;
};

TEST_F(SwingOutputs, PreviewAndLimitsUsePrimaryMaxima) {
    InitResultHead(6, 0);
    auto preview = CreateResultPole(nullptr);
    b.Preview = preview.get();
    b.UpdateGraph(true, config);
    const double uPeak = 125 * 1.1 * kSqrt2, iPeak = 10 * 0.2 * kSqrt2;
    const TData& ua = preview->Head->Channels[0];
    const TData& ia = preview->Head->Channels[3];
    EXPECT_EQ(ua.Times, b.Times);
    EXPECT_NEAR(ua.Values[1], 194.45436482630058, 1e-9);
    EXPECT_NEAR(ua.Values[2], -uPeak, 1e-9);
    EXPECT_EQ(ia.Values[0], 1);
    EXPECT_NEAR(ia.Values[1], iPeak, 1e-12);
    EXPECT_NEAR(ia.Values[2], -iPeak, 1e-12);
    EXPECT_EQ(b.Values[3][1], 3);  // the regime's own arrays stay

    // The static function limits the array it is given in place, to the same peaks as the preview,
    // so callers pass a copy of the waveforms.
    TSwingWaveforms copy = b.Values;
    TDataBeat::LimitWaveforms(config, copy);
    EXPECT_EQ(copy[3][1], ia.Values[1]);

    b.Times = {0};  // fewer than two samples: flat lines
    b.UpdateGraph(false, config);
    EXPECT_EQ(preview->Head->Channels[3].Values, (MasReal{0, 0}));
}

TEST_F(SwingOutputs, FramesHoldSecondaryNegatedLimitedValues) {
    Bytes frames;
    b.BuildFrames(frames, config);
    ASSERT_EQ(frames.size(), 3 * SampleSize);
    const TOutputScaling scaling = CurrentOutputScaling();
    const double uPeak = 125 * kSqrt2, iPeak = 10 * kSqrt2;
    // Values are divided by the factor, limited to the secondary peak and negated: 100 / 1.1 goes
    // out as -90.9, while 200 / 1.1 = 181.8 is above 176.8 and goes out as -176.8. For the current
    // 1 / 0.2 gives -5, and 3 / 0.2 = 15 is cut to 14.14.
    const double expectedUa[3] = {-100 / 1.1, -uPeak, uPeak};  // 200 and 300 kV exceed the peak
    const double expectedIa[3] = {-5, -iPeak, iPeak};
    for (size_t k = 0; k < 3; ++k) {
        const auto s = UnpackSample(scaling, frames.data() + k * SampleSize);
        EXPECT_NEAR(s[0], expectedUa[k], 0.01) << k;
        EXPECT_NEAR(s[3], expectedIa[k], 0.001) << k;
        EXPECT_NEAR(s[1], 0, 1e-9);
    }
    TDataBeat empty;
    // `frames` still holds three samples, so the call has to clear the buffer and not append to
    // it.
    empty.BuildFrames(frames, config);
    EXPECT_TRUE(frames.empty());
    EXPECT_TRUE(empty.SendWaveform(config));  // nothing to send
    EXPECT_FALSE(b.SendWaveform(config));     // no link
}

TEST_F(SwingOutputs, ResultCarriesLimitedWaveformsAndTrips) {
    b.System1 = {57.74, 0, 50, 0, 2};
    b.System2 = {57.74, 0, 50, 0, 2};
    // The loop is 4.1 ohm and in half a second the EMFs come to opposition, so the current reaches
    // about 2 * 57.74 / 4.1 = 28 kA.
    b.X1 = 0.1;  // a short line: the current far above the 2 kA primary maximum
    b.Slip = 0.02;
    b.AutoDuration = false;
    b.Duration = 0.5;
    config.BinaryIn[2].Enabled = true;
    TTripContact trips;
    trips.TripsIn[2].push_back({1, 0.3, 0.3});
    TDataResult result;
    // Filling the result runs the synthesis anew: the three samples set by the fixture are
    // replaced, and `Times` afterwards matches the result.
    b.FillResult(result, config, &trips);
    ASSERT_EQ(result.Coords[3].size(), b.Times.size());
    const double iPeak = 10 * 0.2 * kSqrt2;
    double largest = 0;
    for (const TCoord& c : result.Coords[3]) largest = std::max(largest, std::fabs(c.Y));
    EXPECT_NEAR(largest, iPeak, 1e-12);
    // The limit applies to what the result shows; `MaxIa` keeps the true peak of the calculated
    // current.
    EXPECT_GT(b.MaxIa, iPeak);
    EXPECT_FALSE(result.Coords[9].empty());  // effective values
    ASSERT_EQ(result.Channels.size(), 1u);
    EXPECT_EQ(result.Channels[0].Steps.size(), 1u);
}

// ---- stream, copies and units -------------------------------------------------------------

namespace {

TDataBeat Filled() {
    TDataBeat b;
    b.FileName = "Качания 1";
    b.System1 = {60, 10, 50, 0.1, 2.5};
    b.System2 = {55, -20, 51, 0.2, 3.5};
    b.R1 = 1.5;
    b.X1 = 8;
    b.R0 = 4;
    b.X0 = 24;
    b.Slip = 0.05;
    b.SwingAmplitude = 0.3;
    b.SwingTimeConstant = 1.5;
    b.SwingFrequency = 1.25;
    b.Mode = 1;
    b.CurrentTolerance = 2.5;
    b.AutoDuration = false;
    b.StartTime = 0.25;
    b.Duration = 4.5;
    b.Contact = 3;
    b.Colour = RGB(1, 2, 3);
    b.AutoScale = true;
    b.Bounds = {-10, -5, 20, 25};
    return b;
}

}  // namespace

TEST(SwingStream, LayoutAndRoundTrip) {
    const TDataBeat b = Filled();
    ByteWriter w;
    b.Write(w);
    const Bytes& s = w.Data();
    // Length and name take 4 + 9 bytes. The 214 are 80 for the two systems, 64 for eight numbers,
    // 4 for the mode, 8 for the tolerance, 1 for a flag, 16 for the times, 4 + 4 for contact and
    // colour, 1 for the second flag and 32 for the bounds.
    ASSERT_EQ(s.size(), 4 + 9 + 214u);  // "Качания 1" is 9 bytes in cp1251
    ByteReader r(s);
    r.Skip(13);
    EXPECT_EQ(r.F64(), 60);  // E1
    r.Skip(8 * 4);
    EXPECT_EQ(r.F64(), 55);  // E2
    // Passes the other four fields of system 2 and the eight numbers of line and swing, from R1 to
    // the swing frequency.
    r.Skip(8 * 4 + 8 * 8);
    EXPECT_EQ(r.I32(), 1);    // mode
    EXPECT_EQ(r.F64(), 2.5);  // tolerance
    EXPECT_EQ(r.U8(), 0);     // automatic duration
    EXPECT_EQ(r.F64(), 0.25);
    EXPECT_EQ(r.F64(), 4.5);
    EXPECT_EQ(r.I32(), 3);                      // contact
    EXPECT_EQ(r.I32(), int32_t(RGB(1, 2, 3)));  // colour before the auto-scale flag
    EXPECT_EQ(r.U8(), 1);
    EXPECT_EQ(r.F64(), -10);
    r.Skip(24);
    EXPECT_TRUE(r.AtEnd());

    TDataBeat read;
    ByteReader rr(s);
    read.Read(rr);
    ByteWriter again;
    read.Write(again);
    EXPECT_EQ(again.Data(), s);
    EXPECT_EQ(read.Bounds, b.Bounds);

    // The cuts fall inside the name's length, inside system 1 and one byte before the end. Even
    // the last must leave the regime untouched, so a read has to be complete before it changes a
    // field.
    for (size_t cut : {size_t(2), size_t(30), s.size() - 1}) {
        TDataBeat keep;
        ByteReader rc(s.data(), cut);
        EXPECT_THROW(keep.Read(rc), ReadError);
        EXPECT_EQ(keep.System1, TSwingSystem{});
        EXPECT_TRUE(keep.FileName.empty());
    }
}

TEST(SwingStream, AssignCopiesStoredFieldsOnly) {
    const TDataBeat b = Filled();
    TZonaData zones;
    TDataBeat copy;
    copy.Zones = &zones;
    copy.Times = {1, 2};
    copy.Trips.TripsIn[0].push_back({1, 0.1, 0.1});
    // Comparing the streams covers the stored fields. The zone set, the waveforms and the trips
    // belong to the target and stay its own, so a copy never redirects a regime to another's
    // window data.
    copy.Assign(b);
    ByteWriter w1, w2;
    b.Write(w1);
    copy.Write(w2);
    EXPECT_EQ(w1.Data(), w2.Data());
    EXPECT_EQ(copy.Zones, &zones);
    EXPECT_EQ(copy.Times, (MasReal{1, 2}));
    EXPECT_EQ(copy.Trips.TripsIn[0].size(), 1u);
}

TEST(SwingUnits, PrimarySwitchScalesEmfsAndImpedances) {
    TConfigGeneral config;
    config.KU = 1.1;
    config.KI = 0.2;
    config.KZ = 5.5;
    TDataBeat b = Filled();
    config.Primary = true;
    // The flag has to be set before the call, as it tells the new state: true multiplies, false
    // divides. EMFs go by `KU` (60 * 1.1 = 66) and impedances by `KZ` (24 * 5.5 = 132); angles,
    // frequencies and slips have no unit to convert.
    b.SwitchPrimarySecondary(&config);
    EXPECT_NEAR(b.System1.E, 66, 1e-12);
    EXPECT_NEAR(b.System2.E, 60.5, 1e-12);
    EXPECT_NEAR(b.System2.XS, 19.25, 1e-12);
    EXPECT_NEAR(b.X0, 132, 1e-12);
    EXPECT_EQ(b.System1.Angle, 10);
    EXPECT_EQ(b.System2.F, 51);
    EXPECT_EQ(b.SwingAmplitude, 0.3);
    config.Primary = false;
    b.SwitchPrimarySecondary(&config);
    EXPECT_NEAR(b.System1.E, 60, 1e-12);
    EXPECT_NEAR(b.R0, 4, 1e-12);
    // Without a configuration there are no factors, and the values stay as they are.
    b.SwitchPrimarySecondary(nullptr);
    EXPECT_NEAR(b.System1.E, 60, 1e-12);

    // The library keeps secondary values.
    config.Primary = true;
    // Converts when the configuration shows primary values, 1.5 * 5.5 = 8.25, and `ToSecondary`
    // takes it back. With the flag off, as at the end of this test, the call changes nothing.
    b.ToPrimary(config);
    EXPECT_NEAR(b.R1, 8.25, 1e-12);
    b.ToSecondary(config);
    EXPECT_NEAR(b.R1, 1.5, 1e-12);
    config.Primary = false;
    b.ToPrimary(config);
    EXPECT_EQ(b.R1, 1.5);
}
