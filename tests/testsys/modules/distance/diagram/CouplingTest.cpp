// Solving the fault model back from an edited vector: every edit the locks allow describes the
// same fault again, known test points are recovered, the edge cases of the edits, and edits
// undone at a range limit.

#include <string>

#include "tests/testsys/modules/distance/diagram/DiagramFixture.h"

namespace {

enum class Edit { Value, Angle };

// What the page does with a user edit: keep the previous state, set, solve back.
bool UserEdit(TVectDiagramDyst& d, TVector& v, Edit e, double x) {
    v.PrevValue = v.Value;
    v.PrevAngle = v.Angle;
    if (e == Edit::Value)
        v.SetValue(x);
    else
        v.SetAngle(x);
    return d.ApplyCoupling(&v, e == Edit::Angle, 0, 0);
}

std::string Name(TFaultType type, TFixedParamKind kind, int k, Edit e) {
    static const char* const kNames[6] = {"Ua", "Ub", "Uc", "Ia", "Ib", "Ic"};
    return "type " + std::to_string(type) + " fixed " + std::to_string(kind) + " " + kNames[k] +
           (e == Edit::Value ? " value" : " angle");
}

}  // namespace

// After any edit the locks allow, the model reproduces the edited picture: the forward
// calculation gives the same six vectors again, up to a turn of all of them together.
TEST_F(DiagramFixture, EveryAllowedEditDescribesTheSameFaultAgain) {
    struct Variant {
        TEarthModelKind model;
        TComplex zs, ks;
    };
    const Variant variants[] = {
        {kEarthModelKL, {0.5, 2}, {1, 0}},
        {kEarthModelRERL, {0.5, 2}, {1, 0}},
        {kEarthModelKL, {}, {1, 0}},      // no source impedance
        {kEarthModelRERL, {0.5, 2}, {}},  // no source earth factor
    };
    int edits = 0;
    for (const Variant& var : variants)
        for (TFixedParamKind kind = 0; kind < 3; ++kind)
            for (TFaultType type = 0; type < 7; ++type)
                for (int k = 0; k < 6; ++k)
                    for (Edit e : {Edit::Value, Edit::Angle}) {
                        m = TParamDyst{};
                        m.ZTest = {3, 4};
                        m.KL = {0.5, 0.2};
                        m.EarthModel = var.model;
                        m.RERL = 0.6;
                        m.XEXL = 0.4;
                        m.ZS = var.zs;
                        m.KS = var.ks;
                        m.SetVoltage = 20;
                        Calc(type, kind);
                        TVector& v = d.Phase(k);
                        const Phasor before = Vec(k);
                        UserEdit(d, v, e, e == Edit::Value ? v.Value * 1.05 : v.Angle + 7);
                        if (Vec(k).m == before.m && Vec(k).a == before.a) continue;  // locked
                        ++edits;
                        const Phasor edited[6] = {Vec(0), Vec(1), Vec(2), Vec(3), Vec(4), Vec(5)};
                        d.CalcVectors();
                        double turn = 0;
                        for (int j = 0; j < 6; ++j)
                            if (edited[j].m > 1e-3) {
                                turn = AngleDiff(Vec(j).a, edited[j].a);
                                break;
                            }
                        Phasor want[6];
                        for (int j = 0; j < 6; ++j) want[j] = {edited[j].m, edited[j].a + turn};
                        ExpectVectors(want, 0.03, 0.003, 0.03, Name(type, kind, k, e));
                    }
    EXPECT_GT(edits, 500);
}

TEST_F(DiagramFixture, EditsRecoverTheTestPoint) {
    struct Case {
        const char* what;
        TFaultType type;
        TFixedParamKind kind;
        int vector;
        TComplex target;
    };
    const Case cases[] = {
        {"current, three-phase, |Ua|", kFaultABC, kFixedCurrent, 0, {4.5, 6}},
        {"current, three-phase, angle of Ib", kFaultABC, kFixedCurrent, 4, {4, 3}},
        {"current, A-B, angle of Ia", kFaultAB, kFixedCurrent, 3, {4, 3}},
        {"current, C-N, |Uc|", kFaultCN, kFixedCurrent, 2, {4.5, 6}},
        {"voltage, three-phase, Ia", kFaultABC, kFixedVoltage, 3, {1.5, 2}},
        {"voltage, B-C, Ic", kFaultBC, kFixedVoltage, 5, {4, -1}},
        {"voltage, A-N, Ia", kFaultAN, kFixedVoltage, 3, {1, 6}},
        {"source, three-phase, Uc", kFaultABC, kFixedSourceZ, 2, {1, 1}},
        {"source, three-phase, Ia", kFaultABC, kFixedSourceZ, 3, {2, 5}},
        {"source, C-A, Ua", kFaultCA, kFixedSourceZ, 0, {1, 2}},
        {"source, A-B, Ib", kFaultAB, kFixedSourceZ, 4, {6, 2}},
        {"source, B-N, Ub", kFaultBN, kFixedSourceZ, 1, {2, 3}},
        {"source, B-N, Ib", kFaultBN, kFixedSourceZ, 4, {2, 3}},
        {"source, B-N, Uc", kFaultBN, kFixedSourceZ, 2, {2, 3}},
    };
    const TParamDyst start = m;
    for (const Case& c : cases) {
        m = start;
        // The vectors of the target point, from a diagram of its own.
        TConfigGeneral config2;
        TParamDyst m2 = m;
        TVectDiagramDyst target(&config2);
        target.SetMaxRange();
        target.Model = &m2;
        m2.ZTest = c.target;
        m2.FaultType = c.type;
        m2.FixedKind = c.kind;
        target.CalcVectors();

        Calc(c.type, c.kind);
        TVector& v = d.Phase(c.vector);
        const TVector& t = target.Phase(c.vector);
        if (v.ValueEditable) UserEdit(d, v, Edit::Value, t.Value);
        if (v.AngleEditable) UserEdit(d, v, Edit::Angle, t.Angle);
        EXPECT_NEAR(m.ZTest.Re, c.target.Re, 0.01) << c.what;
        EXPECT_NEAR(m.ZTest.Im, c.target.Im, 0.01) << c.what;
    }
}

TEST_F(DiagramFixture, IndependentVectorsChangeOnlyTheEditedOne) {
    for (TFixedParamKind kind = 0; kind < 3; ++kind) {
        Calc(kFaultIndependent, kind);
        const Phasor before[6] = {Vec(0), Vec(1), Vec(2), Vec(3), Vec(4), Vec(5)};
        const TComplex z = m.ZTest;
        EXPECT_TRUE(UserEdit(d, d.Ub, Edit::Value, 33));
        EXPECT_TRUE(UserEdit(d, d.Ic, Edit::Angle, 10));
        for (int k : {0, 2, 3, 4}) {
            EXPECT_EQ(Vec(k).m, before[k].m);
            EXPECT_EQ(Vec(k).a, before[k].a);
        }
        EXPECT_EQ(d.Ub.Value, 33);
        EXPECT_EQ(d.Ic.Angle, 10);
        EXPECT_EQ(m.ZTest, z);
    }
}

TEST_F(DiagramFixture, PhaseToPhaseVoltageBelowHalfTheEMFMeetsAtTheFaultPoint) {
    Calc(kFaultAB, kFixedCurrent);
    UserEdit(d, d.Ua, Edit::Value, 10);
    EXPECT_NEAR(d.Ua.Value, 57.74 / 2, 1e-9);
    EXPECT_NEAR(d.Ub.Value, 57.74 / 2, 1e-9);
    EXPECT_NEAR(AngleDiff(d.Ua.Angle, 300), 0, 1e-9);
    EXPECT_NEAR(AngleDiff(d.Ub.Angle, 300), 0, 1e-9);
    EXPECT_NEAR(CalcComplexMagnitude(m.ZTest), 0, 1e-9);
    // Above EA it stops at EA.
    UserEdit(d, d.Ub, Edit::Value, 80);
    EXPECT_NEAR(d.Ub.Value, 57.74, 1e-9);
    EXPECT_NEAR(d.Ua.Value, 57.74, 1e-9);
}

TEST_F(DiagramFixture, PhaseToPhaseVoltageAngleStaysOnItsArc) {
    // Uc lies at 120°: Ua may turn within -60..0 (Uc + 180 .. Uc + 240 as stored), Ub within
    // 240..300.
    struct Case {
        int vector;
        double typed, want;
    };
    const Case cases[] = {{0, 30, 0},    {0, -100, -60}, {0, -30, -30},
                          {1, 200, 240}, {1, 330, 300},  {1, 270, 270}};
    for (const Case& c : cases) {
        Calc(kFaultAB, kFixedCurrent);
        UserEdit(d, d.Phase(c.vector), Edit::Angle, c.typed);
        EXPECT_NEAR(d.Phase(c.vector).Angle, c.want, 1e-9) << c.typed;
        EXPECT_NEAR(d.Uc.Angle, 120, 1e-9);
        // Both faulted voltages stay symmetric about Uc + 180.
        EXPECT_NEAR(d.Ua.Value, d.Ub.Value, 1e-9) << c.typed;
        EXPECT_NEAR(AngleDiff(d.Ua.Angle - 300, 300 - d.Ub.Angle), 0, 0.011) << c.typed;
    }
}

TEST_F(DiagramFixture, VoltageFixedThreePhaseCurrentSetsTheImpedance) {
    Calc(kFaultABC, kFixedVoltage);
    UserEdit(d, d.Ia, Edit::Value, 2 * d.Ia.Value);
    EXPECT_NEAR(CalcComplexMagnitude(m.ZTest), 2.5, 1e-3);
    EXPECT_NEAR(CalcComplexAngle(m.ZTest), 53.13, 0.01);
    EXPECT_EQ(d.Ib.Value, 8);
    EXPECT_EQ(d.Ic.Value, 8);
    EXPECT_NEAR(AngleDiff(d.Ib.Angle, d.Ia.Angle - 120), 0, 1e-9);
    EXPECT_NEAR(AngleDiff(d.Ic.Angle, d.Ia.Angle + 120), 0, 1e-9);
}

TEST_F(DiagramFixture, WithoutSourceImpedanceTurningAVoltageTurnsEverything) {
    m.ZS = {};
    Calc(kFaultABC, kFixedSourceZ);
    const Phasor before[6] = {Vec(0), Vec(1), Vec(2), Vec(3), Vec(4), Vec(5)};
    const TComplex z = m.ZTest;
    EXPECT_FALSE(d.Ua.ValueEditable);
    UserEdit(d, d.Ua, Edit::Angle, d.Ua.Angle + 10);
    EXPECT_NEAR(m.EAAngle, 10, 1e-9);
    EXPECT_EQ(m.ZTest, z);
    for (int k = 0; k < 6; ++k) {
        EXPECT_NEAR(Vec(k).m, before[k].m, 1e-9) << k;
        EXPECT_NEAR(AngleDiff(Vec(k).a, before[k].a + 10), 0, 0.011) << k;
    }
}

TEST_F(DiagramFixture, WithoutSourceEarthFactorAHealthyVoltageTurnsTheSource) {
    m.KS = {};
    Calc(kFaultBN, kFixedSourceZ);
    EXPECT_NEAR(d.Ua.Value, 57.74, 1e-9);
    EXPECT_NEAR(d.Uc.Value, 57.74, 1e-9);
    EXPECT_NEAR(d.Uc.Angle, 120, 1e-9);
    const double ib = d.Ib.Angle;
    UserEdit(d, d.Uc, Edit::Angle, 135);
    EXPECT_NEAR(m.EAAngle, 15, 1e-9);
    EXPECT_NEAR(d.Ua.Angle, 15, 1e-9);
    EXPECT_NEAR(AngleDiff(d.Ib.Angle, ib + 15), 0, 0.011);
}

// Turning a voltage with the voltage fixed on a phase-to-phase fault turns the source so that
// the healthy phase keeps its EMF, and the loop impedance turns by as much: the next forward
// calculation gives the same picture.
TEST_F(DiagramFixture, VoltageFixedPhaseToPhaseTurnKeepsTheModelInStep) {
    for (TFaultType type : {kFaultAB, kFaultBC, kFaultCA}) {
        m.EAAngle = 0;
        m.ZTest = {3, 4};
        Calc(type, kFixedVoltage);
        UserEdit(d, d.Ua, Edit::Angle, d.Ua.Angle + 10);
        EXPECT_NEAR(m.EAAngle, 10, 0.011) << type;
        EXPECT_NEAR(CalcComplexMagnitude(m.ZTest), 5, 0.01) << type;
        EXPECT_NEAR(CalcComplexAngle(m.ZTest), 63.13, 0.02) << type;
        const Phasor edited[6] = {Vec(0), Vec(1), Vec(2), Vec(3), Vec(4), Vec(5)};
        d.CalcVectors();
        ExpectVectors(edited, 0.02, 0.002, 0.02, "type " + std::to_string(type));
    }
}

// The same for a healthy voltage of a phase-to-earth fault with a complex kL: Z follows from
// the turned loop, not from the angle between U_F and I_F alone.
TEST_F(DiagramFixture, CurrentFixedPhaseToEarthHealthyTurnKeepsTheModelInStep) {
    m.KL = {0.5, 0.2};
    Calc(kFaultAN, kFixedCurrent);
    UserEdit(d, d.Ub, Edit::Angle, d.Ub.Angle + 10);
    EXPECT_NEAR(m.EAAngle, 10, 0.011);
    EXPECT_NEAR(CalcComplexMagnitude(m.ZTest), 5, 0.01);
    EXPECT_NEAR(CalcComplexAngle(m.ZTest), 63.13, 0.02);
    const Phasor edited[6] = {Vec(0), Vec(1), Vec(2), Vec(3), Vec(4), Vec(5)};
    d.CalcVectors();
    ExpectVectors(edited, 0.02, 0.002, 0.02, "A-N");
}

TEST_F(DiagramFixture, EditDrivingACurrentOverItsMaximumIsUndone) {
    m.ZS = {0, 0.5};
    Calc(kFaultABC, kFixedSourceZ);
    const Phasor before[6] = {Vec(0), Vec(1), Vec(2), Vec(3), Vec(4), Vec(5)};
    const TComplex z = m.ZTest;
    // 1 V at the relay needs 113 A from this source: more than the test set's 25 A.
    EXPECT_TRUE(UserEdit(d, d.Ua, Edit::Value, 1));
    EXPECT_FALSE(RangeLimitHit);
    ExpectVectors(before, 0.011, 0.0011, 0.011, "undone");
    EXPECT_NEAR(m.ZTest.Re, z.Re, 1e-3);
    EXPECT_NEAR(m.ZTest.Im, z.Im, 1e-3);

    // When the previous state cannot be solved either, the edit is still undone and the
    // result is false.
    for (int k = 3; k < 6; ++k) d.Phase(k).SetRange({0, 0, 5, 0.1});
    EXPECT_FALSE(UserEdit(d, d.Ua, Edit::Value, 30));
    EXPECT_NEAR(d.Ua.Value, before[0].m, 1e-9);
}

TEST_F(DiagramFixture, WithoutAModelNothingIsCoupled) {
    Calc(kFaultABC, kFixedCurrent);
    d.Model = nullptr;
    d.CalcVectors();
    EXPECT_TRUE(UserEdit(d, d.Ua, Edit::Value, 40));
    EXPECT_EQ(d.Ub.Value, 10);
}

TEST_F(DiagramFixture, LockedQuantitiesCannotBeEdited) {
    Calc(kFaultAB, kFixedCurrent);
    const TComplex z = m.ZTest;
    UserEdit(d, d.Ia, Edit::Value, 5);   // the fixed current
    UserEdit(d, d.Ic, Edit::Angle, 45);  // the healthy phase carries no current
    UserEdit(d, d.Uc, Edit::Value, 40);  // the healthy phase keeps its EMF
    EXPECT_EQ(d.Ia.Value, 2);
    EXPECT_EQ(d.Ic.Angle, 0);
    EXPECT_NEAR(d.Uc.Value, 57.74, 1e-9);
    // Solved again from the stored (rounded) angles: the same point.
    EXPECT_NEAR(m.ZTest.Re, z.Re, 1e-3);
    EXPECT_NEAR(m.ZTest.Im, z.Im, 1e-3);
}
