// What the AC diagram computes: symmetrical components and their inverse, powers, the phasor
// from a power, the output block, sampled waveforms and the run result from recorded states.

#include <gtest/gtest.h>

#include <cmath>

#include "tests/testsys/regimes/vector/VectFakes.h"
#include "testsys/shell/link/DataModuleCom.h"
#include "testsys/shell/link/TestSetPacking.h"
#include "testsys/shell/results/DataResult.h"

namespace {

struct Polar {
    double m, a;
};

void ExpectPolar(double m, double a, Polar e, const char* what) {
    EXPECT_NEAR(m, e.m, 1e-9) << what;
    if (e.m > 1e-9) EXPECT_NEAR(std::remainder(a - e.a, 360), 0, 1e-9) << what;
}

TEST(SymmetricalComponents, TableAndInverse) {
    struct Case {
        const char* name;
        Polar a, b, c;
        Polar s1, s2, s0;
    } cases[] = {
        {"positive", {100, 10}, {100, -110}, {100, 130}, {100, 10}, {0, 0}, {0, 0}},
        {"negative", {30, 0}, {30, 120}, {30, -120}, {0, 0}, {30, 0}, {0, 0}},
        {"zero", {7, 45}, {7, 45}, {7, 45}, {0, 0}, {0, 0}, {7, 45}},
        {"phase A alone", {9, 0}, {0, 0}, {0, 0}, {3, 0}, {3, 0}, {3, 0}},
        {"all zero", {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double m1, p1, m2, p2, m0, p0;
        TVectDiagram::CalcSequenceFromPhases(c.a.m, c.a.a, c.b.m, c.b.a, c.c.m, c.c.a, m1, p1, m2,
                                             p2, m0, p0);
        ExpectPolar(m1, p1, c.s1, "1");
        ExpectPolar(m2, p2, c.s2, "2");
        ExpectPolar(m0, p0, c.s0, "0");
        EXPECT_LE(std::fabs(p1), 180);
        double a, pa, b, pb, cc, pc;
        TVectDiagram::CalcPhasesFromSequence(m1, p1, m2, p2, m0, p0, a, pa, b, pb, cc, pc);
        ExpectPolar(a, pa, c.a, "A");
        ExpectPolar(b, pb, c.b, "B");
        ExpectPolar(cc, pc, c.c, "C");
    }
}

TEST(PhasePower, PowerAndThePhasorThatGivesIt) {
    double p, q;
    TVectDiagram::CalcPower(100, 30, 5, 0, p, q);
    EXPECT_NEAR(p, 433.0127, 1e-4);
    EXPECT_NEAR(q, 250, 1e-9);

    struct Case {
        bool voltage;
        double p, q, k, ka;
        Polar expected;
    } cases[] = {
        {true, 0, 100, 5, 10, {20, 100}},   // Q > 0: the voltage 90 degrees ahead of the current
        {false, 0, 100, 20, 10, {5, -80}},  // the current 90 degrees behind the voltage
        {false, 0, -100, 20, 10, {5, 100}},
        {true, 0, 0, 5, 10, {0, 0}},      // no power
        {true, 300, 400, 0, 10, {0, 0}},  // no known phasor
        {true, 300, 400, 5, 0, {100, 53.1301023541559787}},
        {false, -300, 400, 100, 0, {5, -126.869897645844}},
    };
    for (const Case& c : cases) {
        double m, a;
        TVectDiagram::CalcFromPower(c.voltage, c.p, c.q, c.k, c.ka, m, a);
        EXPECT_NEAR(m, c.expected.m, 1e-9) << c.p << " " << c.q;
        EXPECT_NEAR(a, c.expected.a, 1e-9) << c.p << " " << c.q;
        if (c.k != 0 && m != 0) {  // the phasor found gives the power back
            double pp, qq;
            if (c.voltage)
                TVectDiagram::CalcPower(m, a, c.k, c.ka, pp, qq);
            else
                TVectDiagram::CalcPower(c.k, c.ka, m, a, pp, qq);
            EXPECT_NEAR(pp, c.p, 1e-9);
            EXPECT_NEAR(qq, c.q, 1e-9);
        }
    }
}

// ---- output block ----------------------------------------------------------------------------

class OutputBlock : public DiagramFixture {
protected:
    void SetUp() override {
        DiagramFixture::SetUp();
        SetDefaultCalibration(Calibration);
        diagram->SetMaxRange();
        diagram->SetNominal();
    }
    TACOutputBlock Build(uint8_t code, bool limit) {
        Bytes block;
        diagram->BuildOutputBlock(block, code, limit);
        EXPECT_EQ(block.size(), ACOutputBlockSize);
        return DecodeACOutputBlock(CurrentOutputScaling(), block.data());
    }
};

TEST_F(OutputBlock, PhasorsFrequenciesAndTheLiveFlag) {
    diagram->Frequency = 55.5;
    const TACOutputBlock b = Build(0, false);
    EXPECT_FALSE(b.Live);
    EXPECT_FALSE(b.PerPhaseFrequency);
    EXPECT_NEAR(b.Phasors.Magnitude[0], 57.74, 0.002);
    EXPECT_NEAR(b.Phasors.Magnitude[5], 5, 0.001);
    EXPECT_NEAR(b.Phasors.Angle[2], 120, 0.01);
    EXPECT_NEAR(b.Phasors.Angle[4], -90, 0.01);
    for (double f : b.Phasors.Frequency) EXPECT_NEAR(f, 55.5, 0.001);
    EXPECT_EQ(diagram->OutputAngles[2], 120);  // the running angles the packer keeps

    diagram->PerPhaseFrequency = true;
    diagram->Ib.Frequency = 60;
    diagram->Ib.SetAngle(-80);
    const TACOutputBlock live = Build(1, false);
    EXPECT_TRUE(live.Live);
    EXPECT_TRUE(live.PerPhaseFrequency);
    EXPECT_NEAR(live.Phasors.Frequency[4], 60, 0.001);
    EXPECT_NEAR(live.Phasors.Frequency[0], 50, 0.001);
    EXPECT_NEAR(live.Phasors.Angle[4], 10, 0.01);  // a live block carries the phase step
    EXPECT_NEAR(live.Phasors.Angle[0], 0, 0.01);
}

TEST_F(OutputBlock, LimitedForLibrariesDividedBackInPrimary) {
    config.RangeAC.URange.Max = 50;
    config.RangeAC.IRange.Max = 2;
    TACOutputBlock b = Build(0, true);
    EXPECT_NEAR(b.Phasors.Magnitude[1], 50, 0.002);
    EXPECT_NEAR(b.Phasors.Magnitude[3], 2, 0.001);

    MakePrimary(0.5, 0.25);  // 57.74 kV and 5 kA shown: 115.48 V and 20 A go out, not limited
    b = Build(0, false);
    EXPECT_NEAR(b.Phasors.Magnitude[0], 115.48, 0.002);
    EXPECT_NEAR(b.Phasors.Magnitude[4], 20, 0.001);

    config.KI = 0;  // a ratio that cannot be divided by: zero magnitudes
    b = Build(0, false);
    for (double m : b.Phasors.Magnitude) EXPECT_EQ(m, 0);
}

// ---- waveforms -------------------------------------------------------------------------------

TEST_F(OutputBlock, SamplesTwiceAsDenseAt100HzAndEndInclusive) {
    MasReal t50, t100;
    MatrReal s50, s100;
    diagram->BuildSamples(0.1, 0.2, 0.001, t50, s50);
    ASSERT_EQ(t50.size(), 101u);
    EXPECT_DOUBLE_EQ(t50.front(), 0.1);
    EXPECT_NEAR(t50.back(), 0.2, 1e-12);
    diagram->Frequency = 100;
    diagram->BuildSamples(0.1, 0.2, 0.001, t100, s100);
    EXPECT_EQ(t100.size(), 201u);
    ASSERT_EQ(s100.size(), 6u);
    // Ic: 5 A at 150 degrees, the phase counted from the start.
    EXPECT_NEAR(s100[5][0], 5 * std::sqrt(2.0) * 0.5, 1e-9);
    EXPECT_NEAR(s100[3][0], 5 * std::sqrt(2.0) * 0.5, 1e-9);  // Ia at 30 degrees

    // Amplitudes limited to the configured maxima, then in primary scaled up.
    config.RangeAC.IRange.Max = 2;
    MakePrimary(1, 3);
    diagram->BuildSamples(0, 0, 0.001, t100, s100);
    ASSERT_EQ(t100.size(), 1u);
    EXPECT_NEAR(s100[4][0], 6 * std::sqrt(2.0) * std::sin(-M_PI / 2), 1e-9);

    diagram->Frequency = 0;  // no frequency, no samples
    diagram->BuildSamples(0, 1, 0.001, t100, s100);
    EXPECT_TRUE(t100.empty());
}

// ---- run result ------------------------------------------------------------------------------

TOutputStepAC State(double time, double f, double m, double a) {
    TOutputStepAC s;
    s.StartTime = time;
    for (auto& o : s.Outputs) o = {f, m, a};
    return s;
}

TEST_F(OutputBlock, ResultFromRecordedStates) {
    TDataResult result;
    result.Name = "old";
    std::vector<TOutputStepAC> states{State(0, 50, 10, 90), State(-1, 50, 99, 0),
                                      State(0.1, 100, 2, 0)};
    states[2].Outputs[5].Frequency = 25;
    config.BinaryIn[0].Enabled = true;
    diagram->FillResultFrom(result, nullptr, states, 0.15);
    EXPECT_EQ(result.Name, "");
    const TMasCoord& ua = result.Coords[0];
    // First state: 0..0.1 at 1 ms (101 points); second: 0.1..0.15 at 0.5 ms (101 points).
    ASSERT_EQ(ua.size(), 202u);
    EXPECT_NEAR(ua[0].Y, 10 * std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(ua[100].X, 0.1, 1e-12);
    EXPECT_NEAR(ua[101].X, 0.1, 1e-12);  // segments meet at the same time
    EXPECT_NEAR(ua[101].Y, 0, 1e-9);     // the new state's phase counts from its start
    EXPECT_NEAR(ua.back().X, 0.15, 1e-9);
    EXPECT_EQ(result.Coords[6][50].Y, 10);
    EXPECT_EQ(result.Coords[6][150].Y, 2);
    EXPECT_EQ(result.Coords[11].size(), 202u);
    ASSERT_EQ(result.Channels.size(), 1u);  // the enabled input

    // No recorded state: only the binary part.
    diagram->FillResultFrom(result, nullptr, {}, 1.0);
    for (const TMasCoord& c : result.Coords) EXPECT_TRUE(c.empty());
    EXPECT_EQ(result.Channels.size(), 1u);

    // A state with every frequency 0 is drawn at the plain 1 ms step.
    diagram->FillResultFrom(result, nullptr, {State(0, 0, 3, 0)}, 0.01);
    EXPECT_EQ(result.Coords[0].size(), 11u);
    EXPECT_EQ(result.Coords[0][5].Y, 0);
}

TEST_F(OutputBlock, LongRunsAreHeldToAFixedNumberOfPoints) {
    TDataResult result;
    const size_t saved = TVectDiagram::MaxResultPoints;
    TVectDiagram::MaxResultPoints = 10000;
    // Eleven hours at 50 Hz would be 40 million points per curve.
    diagram->FillResultFrom(result, nullptr, {State(0, 50, 1, 0)}, 11 * 3600.0);
    TVectDiagram::MaxResultPoints = saved;
    EXPECT_EQ(result.Coords[0].size(), 10001u);
    EXPECT_NEAR(result.Coords[0].back().X, 11 * 3600.0, 1e-6);
    EXPECT_EQ(result.Coords[6].size(), 10001u);
}

}  // namespace
