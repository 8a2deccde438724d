// The analyses of a chosen range on synthetic records whose answers are known: harmonics with
// their amplitudes and phases, symmetrical components of balanced and unbalanced sets, the
// sliding analyses over time against the one-period analysis they must equal, powers, frequency
// by zero crossings, and the rebuild from harmonics.

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "graphlib/core/NumericUtils.h"
#include "oscillograph/RangeAnalysis.h"
#include "tests/oscillograph/analysis/SyntheticRecord.h"

namespace {

using synth::kPi;

/// The angle a - b wrapped into -pi..pi.
double AngleDiff(double a, double b) {
    return std::remainder(a - b, 2 * kPi);
}

TGraph& Curve(TPoleGraph& d, size_t k) {
    return *AnalogCurveList(d)[k];
}

}  // namespace

TEST(AnalysePeriod, ThirdAndFifthHarmonicsWithTheirAmplitudesAndPhases) {
    // 10 kHz, 200 points a period; the period ends on a sample and off one.
    const synth::Signal s{"Ia", 12, {{100, 1, 0.3}, {20, 3, 1.0}, {7, 5, -0.5}}};
    auto d = synth::Display({s}, synth::Grid(0, 1e-4, 1001));
    for (double T : {0.05, 0.05 + 0.37e-4}) {
        TPeriodFourier f;
        int count = 13;
        ASSERT_TRUE(AnalysePeriod(Curve(*d, 0), T, 50, count, f));
        EXPECT_EQ(count, 13);
        ASSERT_EQ(f.Amplitudes.size(), 13u);
        const double ts = T - 0.02;  // phases count from the period's start
        const double tol = T == 0.05 ? 1e-6 : 2e-3;
        EXPECT_NEAR(f.DC, 12, 100 * tol);
        EXPECT_NEAR(f.Amplitudes[0], 100, 100 * tol);
        EXPECT_NEAR(f.Amplitudes[2], 20, 100 * tol);
        EXPECT_NEAR(f.Amplitudes[4], 7, 100 * tol);
        for (int h : {2, 4, 6, 7, 8, 9})
            EXPECT_NEAR(f.Amplitudes[h - 1], 0, 100 * tol) << "order " << h;
        EXPECT_NEAR(AngleDiff(f.Phases[0], 0.3 + 2 * kPi * 50 * ts), 0, 10 * tol);
        EXPECT_NEAR(AngleDiff(f.Phases[2], 1.0 + 3 * 2 * kPi * 50 * ts), 0, 10 * tol);
        EXPECT_NEAR(AngleDiff(f.Phases[4], -0.5 + 5 * 2 * kPi * 50 * ts), 0, 10 * tol);
        const double rms = std::sqrt(12 * 12 + (100 * 100 + 20 * 20 + 7 * 7) / 2.0);
        EXPECT_NEAR(f.RMS, rms, 100 * tol);
        // The period's ends are the interpolated points at T - 1/F and T.
        EXPECT_DOUBLE_EQ(f.Times.front(), ts);
        EXPECT_DOUBLE_EQ(f.Times.back(), T);
    }
}

TEST(AnalysePeriod, FewPointsLowerTheCountAndAMissedPeriodGivesZeros) {
    // 28.2 samples a period: 30 points in the window, so 13 harmonics become 10.
    const synth::Signal s{"U", 0, {{1, 1, 0}}};
    auto d = synth::Display({s}, synth::Grid(0.0001, 0.02 / 28.2, 200));
    MasReal t, v;
    ASSERT_TRUE(SamplePeriod(Curve(*d, 0), 0.05, 50, t, v));
    ASSERT_EQ(t.size(), 30u);
    TPeriodFourier f;
    int count = 13;
    ASSERT_TRUE(AnalysePeriod(Curve(*d, 0), 0.05, 50, count, f));
    EXPECT_EQ(count, 10);
    EXPECT_EQ(f.Amplitudes.size(), 10u);

    // A signal that ends inside the period: one zero harmonic, no points, the count kept.
    count = 13;
    EXPECT_FALSE(AnalysePeriod(Curve(*d, 0), 0.15, 50, count, f));
    EXPECT_EQ(count, 13);
    EXPECT_EQ(f.Amplitudes, MasReal{0.0});
    EXPECT_EQ(f.Phases, MasReal{0.0});
    EXPECT_TRUE(f.Times.empty());
    EXPECT_EQ(f.DC, 0);
}

TEST(SymmetricalAtPeriod, BalancedNegativeAndZeroSequenceSets) {
    const MasReal grid = synth::Grid(0, 1e-4, 801);
    struct Case {
        const char* what;
        std::vector<synth::Signal> signals;
        double positive, negative, zero;
    };
    auto swapped = synth::Balanced("U", 100, 0.2);
    std::swap(swapped[1].harmonics, swapped[2].harmonics);
    const std::vector<synth::Signal> zero = {
        {"a", 0, {{30, 1, 0.4}}}, {"b", 0, {{30, 1, 0.4}}}, {"c", 0, {{30, 1, 0.4}}}};
    const Case cases[] = {{"balanced", synth::Balanced("U", 100, 0.2), 100, 0, 0},
                          {"reversed", swapped, 0, 100, 0},
                          {"in phase", zero, 0, 0, 30}};
    for (const Case& c : cases) {
        auto d = synth::Display(c.signals, grid);
        TSymmetricalPeriod s;
        SymmetricalAtPeriod(AnalogCurveList(*d), 0.05, 50, s);
        ASSERT_EQ(s.Groups, 1) << c.what;
        EXPECT_NEAR(s.Sequences[0].Magnitude, c.positive, 1e-6) << c.what;
        EXPECT_NEAR(s.Sequences[1].Magnitude, c.negative, 1e-6) << c.what;
        EXPECT_NEAR(s.Sequences[2].Magnitude, c.zero, 1e-6) << c.what;
        EXPECT_NEAR(s.ScaleReference[0], c.zero > 0 ? 30 : 100, 1e-6) << c.what;
        for (int k = 0; k < 3; ++k)  // the phases rebuilt from the sequences
            EXPECT_NEAR(s.Phases[k].Magnitude, c.zero > 0 ? 30 : 100, 1e-6) << c.what;
    }
    // Six signals make two groups; a balanced set's phase a keeps its angle.
    std::vector<synth::Signal> six = synth::Balanced("U", 100, 0.2);
    for (auto& s : synth::Balanced("I", 5, -0.5)) six.push_back(s);
    auto d = synth::Display(six, grid);
    TSymmetricalPeriod s;
    SymmetricalAtPeriod(AnalogCurveList(*d), 0.05, 50, s);
    ASSERT_EQ(s.Groups, 2);
    EXPECT_NEAR(s.Sequences[3].Magnitude, 5, 1e-6);
    EXPECT_NEAR(s.ScaleReference[1], 5, 1e-6);
    EXPECT_NEAR(AngleDiff(s.Sequences[0].Angle - s.Sequences[3].Angle, 0.7), 0, 1e-6);
}

TEST(TimeWindowEnds, StepsThenTheEndAndRefusesAStepThatCannotAdvance) {
    MasReal ends;
    ASSERT_TRUE(TimeWindowEnds(0.1, 0.10045, 1e-4, ends));
    EXPECT_EQ(ends, (MasReal{0.1, 0.1 + 1e-4, 0.1 + 2e-4, 0.1 + 3e-4, 0.1 + 4e-4, 0.10045}));
    // A last step on the end (to rounding) is the end: no second window at one time.
    ASSERT_TRUE(TimeWindowEnds(0.1, 0.1004, 1e-4, ends));
    ASSERT_EQ(ends.size(), 5u);
    EXPECT_EQ(ends.back(), 0.1004);
    EXPECT_FALSE(TimeWindowEnds(0, 1, 0, ends));
    EXPECT_TRUE(ends.empty());
    EXPECT_FALSE(TimeWindowEnds(0, 1, -1e-3, ends));
    EXPECT_FALSE(TimeWindowEnds(0, 10, 1e-9, ends));  // would need 10^10 windows
}

TEST(RangeOnSamples, TheEndsGoInToTheSamplesOfTheFirstCurveThatHasThem) {
    auto d = synth::Display({{"Ua", 0, {}}, {"Ub", 0, {}}}, synth::Grid(0, 5e-4, 801));
    std::vector<TGraph*> curves = AnalogCurveList(*d);
    curves[1]->TimeShift = 1e-4;
    const struct {
        std::vector<TGraph*> curves;
        double tStart, tEnd, start, end;
    } cases[] = {
        {curves, 0.25023, 0.38981, 0.2505, 0.3895},                // between samples: inwards
        {curves, 0.25, 0.39, 0.25, 0.39},                          // on samples: kept
        {curves, 0.25 - 1e-12, 0.39, 0.25, 0.39},                  // a rounding error off one
        {curves, 0.25011, 0.25042, 0.25011, 0.25042},              // no sample inside: kept
        {{nullptr, curves[1]}, 0.25023, 0.38981, 0.2506, 0.3896},  // the first there is, shifted
        {{}, 0.25023, 0.38981, 0.25023, 0.38981},
    };
    for (const auto& c : cases) {
        double start = c.tStart, end = c.tEnd;
        RangeOnSamples(c.curves, start, end);
        EXPECT_NEAR(start, c.start, 1e-15) << c.tStart;
        EXPECT_NEAR(end, c.end, 1e-15) << c.tEnd;
    }
}

TEST(CurveSlidingFourier, EqualsTheOnePeriodAnalysisOnUnevenSamples) {
    // Jittered sample times, a time shift and a display scale: each window must give what the
    // sampled period gives to CalcFourier.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> jitter(-0.3e-4, 0.3e-4);
    MasReal times = synth::Grid(0, 1e-4, 3000);
    for (size_t i = 1; i + 1 < times.size(); ++i) times[i] += jitter(random);
    const synth::Signal s{"I", 3, {{50, 1, 0.1}, {9, 2, 0.7}, {4, 7, -1.2}}};
    auto d = synth::Display({s}, times);
    TGraph& c = Curve(*d, 0);
    c.TimeShift = 0.013;
    c.Scale = -2.5;
    MasReal ends;
    ASSERT_TRUE(TimeWindowEnds(0.034, 0.3, 1e-4, ends));
    TCurveSlidingFourier sliding(c, 50, 9);
    for (double t : ends) {
        ASSERT_TRUE(sliding.MoveTo(t)) << t;
        MasReal pt, pv, a, b, phase, amplitude;
        double mean = 0, rms = 0;
        ASSERT_TRUE(SamplePeriod(c, t, 50, pt, pv));
        CalcFourier(pt, pv, 9, 50, a, b, phase, amplitude, mean, rms);
        ASSERT_EQ(sliding.Points, static_cast<int>(pt.size())) << t;
        EXPECT_NEAR(sliding.DC, mean, 1e-9) << t;
        for (int h = 0; h < 9; ++h) {
            EXPECT_NEAR(sliding.A[h], a[h], 1e-8) << t << " order " << h + 1;
            EXPECT_NEAR(sliding.B[h], b[h], 1e-8) << t << " order " << h + 1;
        }
    }
    // Past the data the window is not covered: zeros.
    EXPECT_FALSE(sliding.MoveTo(0.4));
    EXPECT_EQ(sliding.Points, 0);
    EXPECT_EQ(sliding.A[0], 0);
}

TEST(SymmetricalComponentsOverTime, BalancedSetImpedanceAndCurrentsBelowTheTolerance) {
    // U = 100 V balanced; I = U / Z with Z = 3 + 4j ohm (5 ohm, 53.13 degrees).
    const double zAngle = std::atan2(4.0, 3.0);
    std::vector<synth::Signal> six = synth::Balanced("U", 100, 0.3);
    for (auto& s : synth::Balanced("I", 20, 0.3 - zAngle)) six.push_back(s);
    auto d = synth::Display(six, synth::Grid(0, 2e-4, 1001));
    const auto curves = AnalogCurveList(*d);
    MasReal ends;
    ASSERT_TRUE(TimeWindowEnds(0.03, 0.2, 2e-4, ends));
    TTimeSeries out;
    const double imax = LargestCurrent(curves, 0.03, 0.2);
    EXPECT_NEAR(imax, 20, 0.1);
    SymmetricalComponentsOverTime(curves, ends, 50, imax, 0.05, out);
    ASSERT_EQ(out.Series.size(), 12u);
    ASSERT_EQ(out.Times, ends);
    for (size_t k = 0; k < ends.size(); ++k) {
        EXPECT_NEAR(out.Series[0][k], 100 / std::sqrt(2.0), 1e-6);  // U1 effective
        EXPECT_NEAR(out.Series[1][k], 0, 1e-6);                     // U2
        EXPECT_NEAR(out.Series[2][k], 0, 1e-6);                     // U0
        EXPECT_NEAR(out.Series[3][k], 20 / std::sqrt(2.0), 1e-6);   // I1
        EXPECT_NEAR(out.Series[6][k], 3, 1e-6);                     // R1
        EXPECT_NEAR(out.Series[9][k], 4, 1e-6);                     // X1
        EXPECT_EQ(out.Series[7][k], 0);  // no negative-sequence current: no R2, X2
        EXPECT_EQ(out.Series[11][k], 0);
    }
    // Every current below the tolerance: R and X are zeros.
    SymmetricalComponentsOverTime(curves, ends, 50, imax, 200, out);
    for (size_t s = 6; s < 12; ++s)
        for (double v : out.Series[s]) EXPECT_EQ(v, 0);
    // Fewer than six curves: the missing slots stay zero.
    SymmetricalComponentsOverTime({curves[0], curves[1], curves[2]}, ends, 50, imax, 0.05, out);
    for (size_t s = 3; s < 12; ++s)
        for (double v : out.Series[s]) EXPECT_EQ(v, 0);
    // The currents on a time base of their own (shifted by a quarter period, their samples
    // taken a quarter period later): analysed apart from the voltages, the same impedance.
    std::vector<synth::Signal> moved = synth::Balanced("U", 100, 0.3);
    for (auto& s : synth::Balanced("I", 20, 0.3 - zAngle + synth::kPi / 2)) moved.push_back(s);
    auto e = synth::Display(moved, synth::Grid(0, 2e-4, 1001));
    const auto shifted = AnalogCurveList(*e);
    for (size_t k = 3; k < 6; ++k) shifted[k]->TimeShift = 0.005;
    SymmetricalComponentsOverTime(shifted, ends, 50, imax, 0.05, out);
    for (size_t k = 0; k < ends.size(); ++k) {
        EXPECT_NEAR(out.Series[3][k], 20 / std::sqrt(2.0), 1e-6);  // I1
        EXPECT_NEAR(out.Series[6][k], 3, 1e-6);                    // R1
        EXPECT_NEAR(out.Series[9][k], 4, 1e-6);                    // X1
    }
}

TEST(PowersOverTime, InPhaseLaggingAndHarmonicPowers) {
    struct Case {
        const char* what;
        double lag;     // current behind voltage [rad]
        double thirdU;  // 3rd harmonic amplitudes in phase
        double thirdI;
    };
    const Case cases[] = {
        {"in phase", 0, 0, 0}, {"lagging 30", kPi / 6, 0, 0}, {"with 3rd harmonics", 0, 10, 2}};
    for (const Case& c : cases) {
        std::vector<synth::Signal> six = synth::Balanced("U", 100, 0);
        for (auto& s : six) s.harmonics.push_back({c.thirdU, 3, 0});
        for (auto& s : synth::Balanced("I", 10, -c.lag)) {
            s.harmonics.push_back({c.thirdI, 3, 0});
            six.push_back(s);
        }
        auto d = synth::Display(six, synth::Grid(0, 1e-4, 1001));
        MasReal ends;
        ASSERT_TRUE(TimeWindowEnds(0.025, 0.09, 5e-4, ends));
        TTimeSeries out;
        PowersOverTime(AnalogCurveList(*d), ends, 50, 13, out);
        const double p = 3 * (100 * 10 / 2.0 * std::cos(c.lag) + c.thirdU * c.thirdI / 2);
        const double q = 3 * 100 * 10 / 2.0 * std::sin(c.lag);
        for (size_t k = 0; k < ends.size(); ++k) {
            EXPECT_NEAR(out.Series[0][k], p, 1e-3) << c.what;
            EXPECT_NEAR(out.Series[1][k], q, 1e-3) << c.what;
            EXPECT_NEAR(out.Series[2][k], p / std::hypot(p, q), 1e-6) << c.what;
            EXPECT_NEAR(out.Series[3][k], p / 3, 1e-3) << c.what;  // Pa
            EXPECT_NEAR(out.Series[8][k], q / 3, 1e-3) << c.what;  // Qc
            EXPECT_NEAR(out.Series[11][k], p / std::hypot(p, q), 1e-6) << c.what;
        }
    }
}

TEST(PowersOverTime, NoCurrentGivesZeroCosPhiAndTheDisplayCountIsKept) {
    std::vector<synth::Signal> six = synth::Balanced("U", 100, 0);
    for (auto& s : synth::Balanced("I", 0, 0)) six.push_back(s);
    // 20 points a period: 13 harmonics are lowered to 6 for this analysis only.
    auto d = synth::Display(six, synth::Grid(0, 1e-3, 101));
    d->Config.HarmonicCount = 13;
    MasReal ends;
    ASSERT_TRUE(TimeWindowEnds(0.02, 0.1, 1e-3, ends));
    TTimeSeries out;
    PowersOverTime(AnalogCurveList(*d), ends, 50, d->Config.HarmonicCount, out);
    for (size_t s : {0u, 1u, 2u, 9u})
        for (double v : out.Series[s]) EXPECT_EQ(v, 0);
    EXPECT_EQ(d->Config.HarmonicCount, 13);
}

TEST(FrequencyOverTime, SinePeriodsAndTheSmallestInterval) {
    const synth::Signal s{"U", 0, {{100, 1, 0.25}}};
    auto d = synth::Display({s}, synth::Grid(0, 1e-4, 2001));
    MasReal t, f;
    FrequencyOverTime(Curve(*d, 0), 0.0, 0.2, 0.005, t, f);
    ASSERT_EQ(t.size(), 9u);  // ten rising crossings in 0.2 s: the first only starts
    for (size_t k = 0; k < t.size(); ++k) EXPECT_NEAR(f[k], 50, 1e-3);
    for (size_t k = 1; k < t.size(); ++k) EXPECT_NEAR(t[k] - t[k - 1], 0.02, 1e-6);
    // TMin above the period: a crossing too close leaves t0 where it was, so every other one
    // counts; TMin above every interval in the range: no point at all.
    FrequencyOverTime(Curve(*d, 0), 0.0, 0.2, 0.025, t, f);
    ASSERT_EQ(t.size(), 4u);
    for (double x : f) EXPECT_NEAR(x, 25, 1e-3);
    FrequencyOverTime(Curve(*d, 0), 0.0, 0.2, 0.19, t, f);
    EXPECT_TRUE(t.empty());
    // 60 Hz, and a falling start counts falling crossings only.
    auto d60 = synth::Display({{"U", 0, {{1, 1, kPi / 2}}}}, synth::Grid(0, 1e-4, 2001), 60);
    FrequencyOverTime(Curve(*d60, 0), 0.0, 0.1, 0.005, t, f);
    ASSERT_FALSE(t.empty());
    for (double x : f) EXPECT_NEAR(x, 60, 1e-2);
}

TEST(RangeAnalyses, GapsOfTheRecordAreLeftOutAndTold) {
    // A balanced set, Z = 3 + 4j ohm; Ia misses 0.1 .. 0.104 s.
    const double zAngle = std::atan2(4.0, 3.0);
    std::vector<synth::Signal> six = synth::Balanced("U", 100, 0.3);
    for (auto& s : synth::Balanced("I", 20, 0.3 - zAngle)) six.push_back(s);
    auto d = synth::Display(six, synth::Grid(0, 2e-4, 1001));
    const auto curves = AnalogCurveList(*d);
    TGraph& ia = *curves[3];
    MasReal& v = ia.Values.Edit();
    for (size_t i = 500; i <= 520; ++i) v[i] = std::nan("");
    ia.DataChanged();

    // One period: a period over the gap is not analysed, one beside it is.
    int count = 5;
    TPeriodFourier f;
    EXPECT_FALSE(AnalysePeriod(ia, 0.11, 50, count, f));
    EXPECT_TRUE(f.Gap);
    EXPECT_TRUE(AnalysePeriod(ia, 0.15, 50, count, f));
    EXPECT_FALSE(f.Gap);
    EXPECT_NEAR(f.Amplitudes[0], 20, 1e-6);
    TSymmetricalPeriod sym;
    SymmetricalAtPeriod(curves, 0.11, 50, sym);
    EXPECT_EQ(sym.GapCurves, "Ia");
    SymmetricalAtPeriod(curves, 0.15, 50, sym);
    EXPECT_EQ(sym.GapCurves, "");

    // Over time: the windows that hold the gap have no value, the others theirs.
    MasReal ends;
    ASSERT_TRUE(TimeWindowEnds(0.03, 0.2, 2e-4, ends));
    TTimeSeries comp, power;
    SymmetricalComponentsOverTime(curves, ends, 50, 20, 0.05, comp);
    PowersOverTime(curves, ends, 50, 5, power);
    size_t without = 0;
    for (size_t k = 0; k < ends.size(); ++k) {
        // Windows ending within a sample of the gap's edges are left alone.
        const double e = ends[k];
        if ((e > 0.0995 && e < 0.1005) || (e > 0.1235 && e < 0.1245)) continue;
        const bool gap = e > 0.1 && e < 0.124;
        EXPECT_NEAR(comp.Series[0][k], 100 / std::sqrt(2.0), 1e-6) << e;  // U1
        EXPECT_FALSE(std::isnan(power.Series[6][k])) << e;                // Qb
        for (size_t s : {3u, 6u, 9u}) EXPECT_EQ(std::isnan(comp.Series[s][k]), gap) << e;
        for (size_t s : {0u, 2u, 3u, 9u}) EXPECT_EQ(std::isnan(power.Series[s][k]), gap) << e;
        if (gap) continue;
        ++without;
        EXPECT_NEAR(comp.Series[6][k], 3, 1e-6) << e;  // R1, after the gap as well
        EXPECT_NEAR(power.Series[3][k], 100 * 20 / 2.0 * std::cos(zAngle), 1e-3) << e;
    }
    EXPECT_GT(without, ends.size() / 2);

    // No frequency is measured across the gap (a crossing lies in it).
    MasReal t, fr;
    FrequencyOverTime(ia, 0.0, 0.2, 0.005, t, fr);
    ASSERT_GE(t.size(), 6u);
    for (double x : fr) EXPECT_NEAR(x, 50, 1e-2);
}

TEST(RangeAnalyses, APeriodOnSamplesBetweenTwoGapsIsAnalysed) {
    // Gaps one sample before and one after each period of samples a .. a + 200, the period
    // placed at T = the time of sample a + 200: T - 1/F is sample a's time computed another
    // way, a bit off it on many periods. No period reaches a gap.
    for (const double rate : {10000.0, 4800.0 * 2.5}) {
        const double step = 1 / rate;
        const size_t perPeriod = static_cast<size_t>(std::lround(rate / 50));
        auto d = synth::Display({{"Ia", 0, {{10, 1, 0.2}}}},
                                synth::Grid(0.0371, step, 30 * (perPeriod + 2)));
        TGraph& ia = Curve(*d, 0);
        MasReal& v = ia.Values.Edit();
        for (size_t i = 0; i < v.size(); i += perPeriod + 2) v[i] = std::nan("");
        ia.DataChanged();
        for (size_t a = 1; a + perPeriod < v.size(); a += perPeriod + 2) {
            int count = 3;
            TPeriodFourier f;
            EXPECT_TRUE(AnalysePeriod(ia, ia.Times[a + perPeriod], 50, count, f))
                << rate << ": sample " << a;
            EXPECT_NEAR(f.Amplitudes[0], 10, 1e-3) << rate << ": sample " << a;
        }
    }
}

TEST(FourierRebuild, GivesBackTheAnalysedPeriod) {
    const synth::Signal s{"I", -4, {{100, 1, 0.3}, {20, 3, 1.0}, {7, 5, -0.5}}};
    auto d = synth::Display({s}, synth::Grid(0, 1e-4, 1001));
    TPeriodFourier f;
    int count = 13;
    ASSERT_TRUE(AnalysePeriod(Curve(*d, 0), 0.06, 50, count, f));
    const MasReal rebuilt = FourierRebuild(f.Times, f.DC, f.Amplitudes, f.Phases, 50);
    ASSERT_EQ(rebuilt.size(), f.Values.size());
    for (size_t j = 0; j < rebuilt.size(); ++j) EXPECT_NEAR(rebuilt[j], f.Values[j], 1e-6);
}

TEST(BuildComputedRecord, OneSelectedChannelPerSeriesWithItsWindowAndColour) {
    TTimeSeries series{{0.1, 0.2}, {{1, 2}, {3, 4}}};
    BuildComputedRecord("Мощности P, Q, cos Phi", {{"P", 1, clRed}, {"cos Phi", 2, clBlue}},
                        series);
    TPoleCreate d;
    d.Config.Layout = 0;
    d.LoadData();
    ASSERT_EQ(d.Windows.size(), 2u);
    const TGraph& c = *d.Windows[1]->Curves[0];
    EXPECT_EQ(c.Name, "cos Phi");
    EXPECT_EQ(c.Pen.Colour, clBlue);
    EXPECT_EQ(c.Values, (MasReal{3, 4}));
    EXPECT_EQ(d.Head->RecordTitle, "Мощности P, Q, cos Phi");
    EXPECT_TRUE(d.Head->FileName.empty());
}

TEST(RangeAnalyses, OverTimeEachWindowIsItsOnePeriodAnalysis) {
    // Uneven times; the currents on a time base of their own that starts later; a gap in Ub; a
    // current whose times do not ascend; windows at every voltage sample to beyond the record's
    // end. Every window of the analyses
    // over time must be what the one-period analyses give for it.
    std::mt19937 random(5);
    std::uniform_real_distribution<double> jitter(-0.3e-4, 0.3e-4);
    MasReal tu = synth::Grid(0, 1e-4, 801), ti = synth::Grid(0.0123, 1.7e-4, 420);
    for (MasReal* t : {&tu, &ti})
        for (size_t k = 1; k + 1 < t->size(); ++k) (*t)[k] += jitter(random);
    std::vector<synth::Signal> u = synth::Balanced("U", 100, 0.3),
                               i = synth::Balanced("I", 20, -0.6);
    u[0].dc = 4;
    u[0].harmonics.push_back({9, 3, 0.2});
    i[0].harmonics.push_back({3, 3, -0.4});
    i[1].harmonics[0].amplitude = 14;  // unbalanced: negative and zero sequences
    auto du = synth::Display(u, tu), di = synth::Display(i, ti);
    std::vector<TGraph*> curves = AnalogCurveList(*du);
    for (TGraph* c : AnalogCurveList(*di)) curves.push_back(c);
    MasReal& ub = curves[1]->Values.Edit();
    for (size_t k = 300; k <= 305; ++k) ub[k] = std::nan("");
    curves[1]->DataChanged();
    // Ic's times do not ascend (two of them swapped): it is analysed window by window.
    MasReal& tc = curves[5]->Times.Edit();
    std::swap(tc[200], tc[201]);
    curves[5]->Times.Changed();
    curves[5]->DataChanged();
    ASSERT_FALSE(curves[5]->TimesAscending());
    MasReal ends;
    ASSERT_TRUE(TimeWindowEnds(0.021, tu.back() + 0.004, 1e-4, ends));
    const double imax = 20, tolerance = 0.05;
    TTimeSeries comp, power;
    SymmetricalComponentsOverTime(curves, ends, 50, imax, tolerance, comp);
    PowersOverTime(curves, ends, 50, 7, power);
    ASSERT_EQ(comp.Series.size(), 12u);
    ASSERT_EQ(power.Series.size(), 12u);
    int gaps = 0, uncovered = 0;
    for (size_t k = 0; k < ends.size(); ++k) {
        const double t = ends[k];
        const std::string at = std::to_string(t);
        // Symmetrical components: magnitudes as effective values, R + jX = U_s / I_s.
        TSymmetricalPeriod sym;
        SymmetricalAtPeriod(curves, t, 50, sym);
        const bool gap = sym.GapCurves == "Ub";
        gaps += gap;
        uncovered +=
            !CoversPeriod(*curves[3], t - 0.02, t) || !CoversPeriod(*curves[0], t - 0.02, t);
        for (size_t q = 0; q < 3; ++q) {
            const TComplexPolar& us = sym.Sequences[q];
            const TComplexPolar& is = sym.Sequences[3 + q];
            if (gap) {
                EXPECT_TRUE(std::isnan(comp.Series[q][k])) << at;
                for (size_t s : {6u, 9u}) EXPECT_TRUE(std::isnan(comp.Series[s + q][k])) << at;
            } else {
                EXPECT_NEAR(comp.Series[q][k], us.Magnitude / std::sqrt(2.0), 1e-8) << at;
                const bool divided = is.Magnitude > imax * tolerance / 100;
                const double m = divided ? us.Magnitude / is.Magnitude : 0;
                EXPECT_NEAR(comp.Series[6 + q][k], m * std::cos(us.Angle - is.Angle), 1e-8) << at;
                EXPECT_NEAR(comp.Series[9 + q][k], m * std::sin(us.Angle - is.Angle), 1e-8) << at;
            }
            EXPECT_NEAR(comp.Series[3 + q][k], is.Magnitude / std::sqrt(2.0), 1e-8) << at;
        }
        // Powers of each phase from its voltage's and current's harmonics; a gap spoils Pb, Qb
        // and the totals.
        double p = 0, q = 0;
        for (size_t ph = 0; ph < 3; ++ph) {
            TPeriodFourier fu, fi;
            int count = 7, counti = 7;
            const bool okU = AnalysePeriod(*curves[ph], t, 50, count, fu);
            const bool okI = AnalysePeriod(*curves[3 + ph], t, 50, counti, fi);
            const size_t pSeries = 3 + 2 * ph;
            if (gap && ph == 1) {
                EXPECT_TRUE(std::isnan(power.Series[pSeries][k])) << at;
                EXPECT_TRUE(std::isnan(power.Series[pSeries + 1][k])) << at;
                continue;
            }
            double pp = 0, qq = 0;
            if (okU && okI) {
                pp = fu.DC * fi.DC;
                for (int h = 0; h < 7; ++h) {
                    pp += (fu.A[h] * fi.A[h] + fu.B[h] * fi.B[h]) / 2;
                    qq += (fu.A[h] * fi.B[h] - fu.B[h] * fi.A[h]) / 2;
                }
            }
            EXPECT_NEAR(power.Series[pSeries][k], pp, 1e-7) << at << " phase " << ph;
            EXPECT_NEAR(power.Series[pSeries + 1][k], qq, 1e-7) << at << " phase " << ph;
            p += pp;
            q += qq;
        }
        for (size_t s : {0u, 1u, 2u})
            EXPECT_EQ(std::isnan(power.Series[s][k]), gap) << at << " total " << s;
        if (gap) continue;
        EXPECT_NEAR(power.Series[0][k], p, 1e-7) << at;
        EXPECT_NEAR(power.Series[1][k], q, 1e-7) << at;
    }
    // The gap, the currents' late start and the record's end were all met.
    EXPECT_GT(gaps, 150);
    EXPECT_GT(uncovered, 100);
}
