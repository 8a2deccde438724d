// The AC ramp: coordinate steps, the composite-step synthesis and its frames, the live run, the
// run result, the stream and the protocol page.

#include <gtest/gtest.h>

#include <cmath>

#include "tests/testsys/regimes/vector/VectFakes.h"
#include "testsys/regimes/RegimGeneratorAC.h"
#include "testsys/shell/link/TestSetPacking.h"
#include "testsys/shell/results/DataResult.h"

namespace {

// The speed carries no sign: start and end give the direction, and a step that would pass the end
// is cut to it. From 19.8, a step of 1 * 0.5 would give 20.3, so the value becomes 20. With equal
// start and end the value is left as it is, even when it differs from them.
TEST(RampStep, ValuesMoveTowardsTheEndAndLandOnIt) {
    struct Case {
        bool simulate;
        double value, end, start, speed, dt;
        double expected;
        bool reached;
    } cases[] = {
        {false, 10, 20, 10, 1, 0.5, 10.5, false},
        {false, 19.8, 20, 10, 1, 0.5, 20, true},  // lands exactly on the end
        {false, 20, 10, 20, 2, 1, 18, false},     // downwards
        {false, 10.5, 10, 20, 2, 1, 10, true},
        {false, 7, 5, 5, 1, 1, 7, true},          // start equals end: reached at once
        {true, 19.8, 20, 10, 1, 0.5, 20, false},  // a simulated step sets no flag
        {false, 25, 20, 10, 1, 0.5, 20, true},    // the direction comes from start and end
    };
    for (const Case& c : cases) {
        double v = c.value;
        bool reached = false;
        // The last four arguments are step time, speed, end and start, which is not the order of
        // the table's columns.
        TRegimGeneratorAC::StepValue(c.simulate, v, reached, c.dt, c.speed, c.end, c.start);
        EXPECT_DOUBLE_EQ(v, c.expected) << c.value << " -> " << c.end;
        EXPECT_EQ(reached, c.reached) << c.value << " -> " << c.end;
    }
    double v = 12;
    bool reached = true;  // once reached, a live step does nothing
    TRegimGeneratorAC::StepValue(false, v, reached, 1, 1, 20, 10);
    EXPECT_EQ(v, 12);
}

// The first argument is the direction: 1 only increases, 2 only decreases, 0 goes from start
// towards end. Each call goes on from the angle the previous one left, so the order of the calls
// matters.
TEST(RampStep, AnglesWithAFixedDirection) {
    bool reached = false;
    double a = 10;
    TRegimGeneratorAC::StepAngle(1, true, reached, a, 1, 5, 30, 0);
    EXPECT_EQ(a, 15);
    TRegimGeneratorAC::StepAngle(1, true, reached, a, 1, 5, -30, 0);  // end below: taken at once
    EXPECT_EQ(a, -30);
    TRegimGeneratorAC::StepAngle(2, true, reached, a, 1, 5, -60, 0);
    EXPECT_EQ(a, -35);
    TRegimGeneratorAC::StepAngle(0, true, reached, a, 1, 5, -60, 0);
    EXPECT_EQ(a, -40);
}

class Ramp : public DiagramFixture {
protected:
    void SetUp() override {
        // The base fixture goes first, because the ramp is built on its config and takes its
        // ranges from it.
        DiagramFixture::SetUp();
        ramp = std::make_unique<TRegimGeneratorAC>(&config);
        for (TVectDiagram* d : {static_cast<TVectDiagram*>(ramp->StartDiagram.get()),
                                static_cast<TVectDiagram*>(ramp->EndDiagram.get())})
            d->SetRangeFromConfig(true);
        ramp->CurrentDiagram->SetMaxRange();
        // With false only the magnitudes become 0 and the nominal angles stay, so a ramp to
        // SetNominal moves no angle. With true the angles are zeroed too.
        ramp->StartDiagram->ResetVectors(false);
        ramp->EndDiagram->SetNominal();
    }
    std::unique_ptr<TRegimGeneratorAC> ramp;
};

TEST_F(Ramp, DefaultsAndDuration) {
    EXPECT_EQ(ramp->dUdt, 1.0);
    EXPECT_EQ(ramp->dPhiIdt, 1.0);
    EXPECT_EQ(ramp->dFdt, 0.01);
    ramp->StartDiagram->SetNominal();
    ramp->StartDiagram->Ua.SetValue(10);
    ramp->EndDiagram->Ua.SetValue(20);
    // The duration is that of the slowest coordinate, each taking its distance divided by its
    // speed. The 0.5 Hz below needs 0.5 / 0.01 = 50 s and so outweighs the 10 s of the voltage.
    EXPECT_DOUBLE_EQ(ramp->Duration(), 10);  // 10 V to 20 V at 1 V/s
    ramp->EndDiagram->Frequency = 50.5;
    EXPECT_DOUBLE_EQ(ramp->Duration(), 50);  // 0.5 Hz at 0.01 Hz/s takes longer
}

TEST_F(Ramp, CompositeStepSamples) {
    // 0 V to 57.74 V at 10 V/s, angles 0 -> 0, frequency 50 -> 50.
    ramp->StartDiagram->ResetVectors(true);
    ramp->EndDiagram->ResetVectors(true);
    ramp->EndDiagram->Ua.SetValue(57.74);
    ramp->dUdt = 10;
    MatrReal s;
    MasReal t;
    double tEnd = 0;
    // The result tells whether the ramp was cut to the longest duration allowed. tEnd is an
    // absolute time: the start of 2.0 s plus 57.74 / 10 = 5.774 s.
    EXPECT_FALSE(ramp->CalcSamples(tEnd, &config, true, s, t, 2.0, 0.001));
    EXPECT_DOUBLE_EQ(tEnd, 2.0 + 5.774);
    // Rows 0 to 5 are the waveforms of Ua to Ic, rows 6 to 11 their magnitudes in the same order.
    ASSERT_EQ(s.size(), 12u);
    // 5774 steps of 1 ms and one more point, since both ends are included.
    ASSERT_EQ(t.size(), 5775u);
    EXPECT_EQ(t.front(), 2.0);
    EXPECT_NEAR(s[6][1000], 10.0, 1e-9);  // the magnitude after 1 s
    EXPECT_NEAR(s[6].back(), 57.74, 1e-9);
    EXPECT_EQ(s[7][3000], 0);  // Ub stays at 0 V
    // The value uses the absolute time: at t = 2.005 s, 2 pi 50 t is a quarter turn.
    EXPECT_NEAR(s[0][5], std::sqrt(2.0) * 0.05 * std::sin(2 * M_PI * 50 * 2.005), 1e-9);

    // 100 Hz at the end: the step is halved.
    ramp->EndDiagram->Frequency = 100;
    // At the default 0.01 Hz/s the 50 Hz change would take 5000 s; at 100 Hz/s it takes 0.5 s.
    ramp->dFdt = 100;
    ramp->CalcSamples(tEnd, &config, true, s, t, 0, 0.001);
    EXPECT_NEAR(t[1], 0.0005, 1e-15);
}

TEST_F(Ramp, SymmetricDecreasingAnglesAndLimits) {
    ramp->StartDiagram->SetNominal();
    ramp->EndDiagram->SetNominal();
    ramp->EndDiagram->Ua.SetAngle(-10);  // Ua's angle decreases: all voltage angles go down
    ramp->EndDiagram->Ub.SetAngle(-130);
    ramp->EndDiagram->Uc.SetAngle(110);
    ramp->EndDiagram->Ia.SetValue(25);
    // Lowered after Ia was set, so the diagram still holds 25 A. The duration therefore comes from
    // the full 25 A, while the curve passes 8 A after 3 s and stays there.
    config.RangeAC.IRange.Max = 8;  // the configured limit cuts the current magnitudes
    int u = 0, i = 0;
    // Phase A decides for its whole group: Ua falls from 0 to -10, which gives 2. Equal angles
    // also count as decreasing.
    ramp->SynthesisDirections(u, i);
    EXPECT_EQ(u, 2);
    EXPECT_EQ(i, 2);  // start 30 >= end 30
    MatrReal s;
    MasReal t;
    double tEnd = 0;
    ramp->CalcSamples(tEnd, &config, true, s, t, 0, 0.001);
    EXPECT_DOUBLE_EQ(tEnd, 20);  // 5 A to 25 A at 1 A/s
    EXPECT_EQ(s[9].back(), 8);
    for (double m : s[9]) EXPECT_LE(m, 8);

    // Independent mode: no fixed direction.
    ramp->StartDiagram->RampMode = rmIndependent;
    // Changing the mode of the start diagram alone is enough; the mode of the end diagram is not
    // consulted.
    ramp->SynthesisDirections(u, i);
    EXPECT_EQ(u, 0);
    EXPECT_EQ(i, 0);
}

TEST_F(Ramp, PrimaryScalingAndTheDurationCap) {
    ramp->StartDiagram->ResetVectors(true);
    ramp->EndDiagram->ResetVectors(true);
    ramp->EndDiagram->Ua.SetValue(1);
    MakePrimary(2, 1);
    MatrReal s;
    MasReal t;
    double tEnd = 0;
    // The scaling touches only the curves: KU of 2 turns the final 1 into 2, while the duration
    // stays 1 / 1 = 1 s.
    ramp->CalcSamples(tEnd, &config, false, s, t, 0, 0.01);
    EXPECT_NEAR(s[6].back(), 2, 1e-9);  // 1 kV library value shown as 2 units
    EXPECT_DOUBLE_EQ(tEnd, 1);          // duration from the stored values

    ramp->EndDiagram->Ua.SetValue(120);
    ramp->dUdt = 0.01;  // 12,000 s
    // 120 / 0.01 = 12000 s is over the limit, so the call returns true, and both tEnd and the last
    // sample stop at the cap.
    EXPECT_TRUE(ramp->CalcSamples(tEnd, &config, true, s, t, 0, 0.01));
    EXPECT_DOUBLE_EQ(tEnd, kMaxRampDuration);
    EXPECT_NEAR(t.back(), kMaxRampDuration, 1e-9);
}

TEST_F(Ramp, DownloadFramesAreTheNegatedSamples) {
    MatrReal s(12, MasReal{1.5, -2.0});
    s[3] = {0.5, 0.25};
    Bytes data;
    PackACRampSamples(data, s);
    // Two samples make two frames of 12 bytes, one after the other in time.
    ASSERT_EQ(data.size(), 24u);
    SetDefaultCalibration(Calibration);
    const auto first = UnpackSample(CurrentOutputScaling(), data.data());
    EXPECT_NEAR(first[0], -1.5, 0.01);
    EXPECT_NEAR(first[3], -0.5, 0.002);
    const auto second = UnpackSample(CurrentOutputScaling(), data.data() + 12);
    EXPECT_NEAR(second[1], 2.0, 0.01);
    // The buffer still holds the 24 bytes from before. Rows without samples and no rows at all
    // must both clear it, or old frames would remain.
    PackACRampSamples(data, MatrReal(12));
    EXPECT_TRUE(data.empty());
    PackACRampSamples(data, MatrReal{});
    EXPECT_TRUE(data.empty());
}

TEST_F(Ramp, LiveRunStepsExactlyToTheEnd) {
    FakeEdit frequency;
    ramp->EndDiagram->Frequency = 50.05;
    // These speeds bring the other coordinates in well before the frequency: 57.74 / 20 is about
    // 2.9 s and 5 / 2 is 2.5 s.
    ramp->dUdt = 20;
    ramp->dIdt = 2;
    ramp->dPhiUdt = 100;
    ramp->dPhiIdt = 100;
    // Must come before the first AdvanceLive: it puts the start coordinates into CurrentDiagram,
    // as the nominal -90 degrees of Ib shows.
    ramp->PrepareLiveRun();
    EXPECT_EQ(ramp->CurrentDiagram->Ib.Angle, -90);
    // Counts only the calls that return false. 5 / 0.055 = 90.9, so the 91st call arrives and is
    // not counted. The bound of 1000 ends the loop if the ramp never arrives.
    int ticks = 0;
    while (!ramp->AdvanceLive(0.055, &frequency) && ticks < 1000) ++ticks;
    // The frequency is the slowest: 0.05 Hz at 0.01 Hz/s takes 5 s, 91 ticks.
    EXPECT_EQ(ticks, 90);
    const TVectDiagram& cur = *ramp->CurrentDiagram;
    // 57.74 is not a whole number of 1.1 V steps, so the exact match relies on the last step being
    // cut to the end value.
    EXPECT_DOUBLE_EQ(cur.Ua.Value, 57.74);
    EXPECT_EQ(cur.Ub.Angle, -120);
    EXPECT_EQ(cur.Ic.Value, 5);
    EXPECT_DOUBLE_EQ(cur.Frequency, 50.05);
    EXPECT_EQ(frequency.text, "50.05");
    EXPECT_TRUE(ramp->AllReached());
}

TEST_F(Ramp, EqualEndsAreReachedAtTheFirstStep) {
    ramp->EndDiagram->Assign(*ramp->StartDiagram);
    ramp->PrepareLiveRun();
    EXPECT_TRUE(ramp->AdvanceLive(0.055));
}

TEST_F(Ramp, SlowRampsMoveThoughEachStepIsBelowTheDecimals) {
    // 0.01 V/s: 0.00055 V per tick, less than the 0.01 V the phasor shows.
    ramp->StartDiagram->ResetVectors(true);
    ramp->EndDiagram->ResetVectors(true);
    ramp->EndDiagram->Ua.SetValue(1);
    ramp->dUdt = 0.01;
    ramp->PrepareLiveRun();
    // 1000 ticks of 0.00055 V add up to 0.55 V. Rounding the running value to 0.01 V after each
    // tick would throw every step away and hold the ramp at 0, so the unrounded value has to be
    // carried between ticks.
    for (int i = 0; i < 1000; ++i) ramp->AdvanceLive(0.055);
    EXPECT_NEAR(ramp->CurrentDiagram->Ua.Value, 0.55, 0.005);
    EXPECT_NEAR(ramp->CurrentDiagram->Uc.Value, 0.55, 0.005);  // symmetric: Ub, Uc follow Ua
    EXPECT_FALSE(ramp->Reached[0]);
}

TEST_F(Ramp, IndependentPhasesStepOnTheirOwn) {
    ramp->StartDiagram->RampMode = rmIndependent;
    ramp->StartDiagram->ResetVectors(true);
    ramp->EndDiagram->ResetVectors(true);
    ramp->EndDiagram->Ub.SetValue(2);
    ramp->PrepareLiveRun();
    ramp->AdvanceLive(1);
    EXPECT_EQ(ramp->CurrentDiagram->Ua.Value, 0);
    EXPECT_EQ(ramp->CurrentDiagram->Ub.Value, 1);
    // Ua has nothing to do, so it counts as reached after one step, while Ub is halfway to 2 V.
    // Reached has Ua's magnitude at 0 and Ub's at 2.
    EXPECT_TRUE(ramp->Reached[0]);
    EXPECT_FALSE(ramp->Reached[2]);
}

TEST_F(Ramp, ResultFromStartToTheCoordinatesReached) {
    ramp->StartDiagram->ResetVectors(true);
    ramp->CurrentDiagram->ResetVectors(true);
    // The result runs to CurrentDiagram, not to EndDiagram, which still holds the nominal 5 A from
    // SetUp. An interrupted run thus shows only what was reached.
    ramp->CurrentDiagram->Ia.SetValue(2);
    ramp->dIdt = 4;
    TDataResult result;
    ramp->FillResult(config, result, 1.0);
    ASSERT_EQ(result.Coords[3].size(), 1001u);
    // After 250 ms at 4 A/s the magnitude is 1 A.
    EXPECT_NEAR(result.Coords[9][250].Y, 1.0, 1e-9);
    EXPECT_NEAR(result.Coords[9].back().Y, 2.0, 1e-9);  // 2 A reached after 0.5 s, then held
    EXPECT_EQ(result.Coords[9].back().X, result.Coords[3].back().X);
}

TEST_F(Ramp, StreamKeepsOnlyTheStartMode) {
    ramp->FileName = "Рампа";
    ramp->dIdt = 0.5;
    ramp->StartDiagram->RampMode = rmIndependent;
    ramp->EndDiagram->RampMode = rmSymmetric;
    ramp->EndDiagram->Ia.SetValue(7);
    ByteWriter w;
    ramp->Write(w);
    // A 4-byte length, the name, five speeds, one mode and two diagrams. The five Cyrillic letters
    // take 5 bytes, so the name is stored in a single-byte encoding.
    EXPECT_EQ(w.Size(), 4 + 5 + 5 * 8 + 4 + 2 * kVectDiagramBlockSize);

    TRegimGeneratorAC copy(&config);
    ByteReader r(w.Data());
    copy.Read(r);
    EXPECT_TRUE(r.AtEnd());
    EXPECT_EQ(copy.FileName, "Рампа");
    EXPECT_EQ(copy.dIdt, 0.5);
    EXPECT_EQ(copy.StartDiagram->RampMode, rmIndependent);
    // The stream has a single mode, which Read gives to both diagrams, so the end's rmSymmetric is
    // lost here. Assign, below, copies the end's own mode.
    EXPECT_EQ(copy.EndDiagram->RampMode, rmIndependent);
    EXPECT_EQ(copy.EndDiagram->Ia.Value, 7);

    TRegimGeneratorAC assigned(&config);
    assigned.Assign(*ramp);
    EXPECT_EQ(assigned.EndDiagram->RampMode, rmSymmetric);
    EXPECT_EQ(assigned.dIdt, 0.5);
}

TEST_F(Ramp, SpeedsFromAFileAreNeverBelowTheSlowest) {
    ByteWriter w;
    WriteFileString(w, "x");
    // The speeds are stored in the order dUdt, dPhiUdt, dIdt, dPhiIdt, dFdt, which ties each bad
    // value here to one check below.
    for (double v : {0.0, -5.0, std::nan(""), 1e-9, 2.0}) w.F64(v);
    w.I32(7);  // any mode but 0 is independent
    ramp->StartDiagram->Write(w);
    ramp->EndDiagram->Write(w);
    ByteReader r(w.Data());
    ramp->Read(r);
    EXPECT_EQ(ramp->dUdt, kMinRampSpeed);
    EXPECT_EQ(ramp->dPhiUdt, kMinRampSpeed);
    EXPECT_EQ(ramp->dIdt, 1.0);  // not a number: the default
    EXPECT_EQ(ramp->dPhiIdt, kMinRampSpeed);
    EXPECT_EQ(ramp->dFdt, 2.0);
    EXPECT_EQ(ramp->EndDiagram->RampMode, rmIndependent);
    // Duration divides by the speeds, so a zero taken from a file would make it infinite.
    EXPECT_TRUE(std::isfinite(ramp->Duration()));

    Bytes part(w.Data().begin(), w.Data().end() - 1);
    ByteReader shortStream(part);
    TRegimGeneratorAC fresh(&config);
    EXPECT_THROW(fresh.Read(shortStream), ReadError);
    // The name had been complete in the stream, yet it is not taken over when a later part is cut
    // short.
    EXPECT_EQ(fresh.FileName, "");
}

TEST_F(Ramp, MakeSymmetricFollowsPhaseA) {
    ramp->StartDiagram->Ua.SetValue(10);
    ramp->StartDiagram->Ua.SetAngle(250);
    // Ub gets Ua's angle less 120, 250 - 120 = 130, and Uc gets it plus 120. Updating has to be
    // false on both diagrams once the call returns.
    ramp->MakeSymmetric(1);
    EXPECT_EQ(ramp->StartDiagram->Ub.Value, 10);
    EXPECT_EQ(ramp->StartDiagram->Ub.Angle, 130);
    EXPECT_EQ(ramp->StartDiagram->Uc.Angle, 10);  // 370 folded
    EXPECT_FALSE(ramp->StartDiagram->Updating);
    EXPECT_FALSE(ramp->EndDiagram->Updating);
}

TEST_F(Ramp, ProtocolPage) {
    ramp->StartDiagram->RampMode = rmIndependent;
    ramp->CurrentDiagram->SetNominal();
    ramp->dUdt = 1.5;
    TReportPages pages;
    ramp->AddReport(nullptr, config, pages, "Независимый источник");
    ASSERT_EQ(pages.size(), 1u);
    const TReport& p = *pages[0];
    EXPECT_EQ(p.Item("rlbNameRegim")->Text, "\"Изменение координат\"");
    EXPECT_EQ(p.Item("rlbCoord1")->Text, "Начальные координаты:");
    EXPECT_EQ(p.Item("rlbCoord2")->Text, "Конечные координаты:");
    EXPECT_EQ(p.Item("rlbSpeedChange")->Text, "Скорость:");
    EXPECT_EQ(p.Item("rlbMUa")->Text, "0.00 В");
    // Items of the end coordinates carry the suffix 2, those of the start have none.
    EXPECT_EQ(p.Item("rlbMUa2")->Text, "57.74 В");
    EXPECT_EQ(p.Item("rlbFiIc2")->Text, "150.00°");
    EXPECT_EQ(p.Item("rlbF2")->Text, "50.00 Гц");
    EXPECT_EQ(p.Item("rlbdUdt")->Text, "1.50 В/с");
    EXPECT_EQ(p.Item("rlbdIdt")->Text, "1.00 А/с");
    EXPECT_EQ(p.Item("rlbdFiUdt")->Text, "1.00 °/с");
    EXPECT_EQ(p.Item("rlbdFdt")->Text, "0.01 Гц/с");
    EXPECT_EQ(p.Item("rlbRegim")->Text, "Независимый");
    EXPECT_TRUE(p.Item("rimVectDiagram2")->Picture);
    MakePrimary(1, 1);
    ramp->StartDiagram->RampMode = rmSymmetric;
    ramp->AddReport(nullptr, config, pages, "");
    // The page is appended after the first one. In primary mode only the unit changes, and the
    // number 1.50 is printed as stored.
    EXPECT_EQ(pages[1]->Item("rlbdUdt")->Text, "1.50 кВ/с");
    EXPECT_EQ(pages[1]->Item("rlbRegim")->Text, "Симметричный");
}

}  // namespace
