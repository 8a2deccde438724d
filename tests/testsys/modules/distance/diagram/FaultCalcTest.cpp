// The forward fault calculation: the six vectors of every fault type with each fixed quantity,
// the current the source can drive, the edit locks and the live output.

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <string>

#include "platform/EventLoop.h"
#include "platform/SerialPort.h"
#include "tests/testsys/modules/distance/diagram/DiagramFixture.h"
#include "testsys/shell/link/DataModuleCom.h"
#include "testsys/shell/service/ServiceCommands.h"

namespace {

// Runs the fault calculation on the fixture's network and compares the six vectors, the real
// current and voltage and the edit locks with tables and hand-worked values. A test writes its
// inputs into the shared model m, calls Calc, then reads results from both the diagram d and m.
// Because m and d keep their state between calls, loops over cases set again whatever an earlier
// case changed. The last test follows the same calculation out through a serial link.
struct ForwardCase {
    TFaultType type;
    TFixedParamKind kind;
    // An entry with magnitude 0 has no meaningful angle, and ExpectVectors skips the angle there.
    Phasor want[6];  // Ua, Ub, Uc, Ia, Ib, Ic
};

// Computed from the network directly (not by the calculation's steps): three-phase U = Z·I;
// phase-to-phase I_Q = -I_P with the faulted voltages E - I·ZS' (ZS' the source that drives
// exactly the current), or -E_H/2 ± U/2 along E_P - E_Q with a fixed voltage; phase-to-earth
// U_F = (1 + kL)·Z·I_F with the healthy voltages E_G - kS·ZS·I_F.
const ForwardCase kForward[] = {
    {0,
     0,
     {{10.0000, 0},
      {10.0000, -120},
      {10.0000, 120},
      {2.0000, -53.1301},
      {2.0000, -173.1301},
      {2.0000, 66.8699}}},
    {1,
     0,
     {{30.5529, -40.8949},
      {30.5529, -79.1051},
      {57.7400, 120},
      {2.0000, -23.1301},
      {2.0000, 156.8699},
      {0, 0}}},
    {2,
     0,
     {{57.7400, 0},
      {30.5529, -160.8949},
      {30.5529, 160.8949},
      {0, 0},
      {2.0000, -143.1301},
      {2.0000, 36.8699}}},
    {3,
     0,
     {{30.5529, 40.8949},
      {57.7400, -120},
      {30.5529, 79.1051},
      {2.0000, -83.1301},
      {0, 0},
      {2.0000, 96.8699}}},
    {4, 0, {{15.0000, 0}, {57.7400, -120}, {57.7400, 120}, {2.0000, -53.1301}, {0, 0}, {0, 0}}},
    {5, 0, {{57.7400, 0}, {15.0000, -120}, {57.7400, 120}, {0, 0}, {2.0000, -173.1301}, {0, 0}}},
    {6, 0, {{57.7400, 0}, {57.7400, -120}, {15.0000, 120}, {0, 0}, {0, 0}, {2.0000, 66.8699}}},
    {0,
     1,
     {{20.0000, 0},
      {20.0000, -120},
      {20.0000, 120},
      {4.0000, -53.1301},
      {4.0000, -173.1301},
      {4.0000, 66.8699}}},
    {1,
     1,
     {{30.5529, -40.8949},
      {30.5529, -79.1051},
      {57.7400, 120},
      {2.0000, -23.1301},
      {2.0000, 156.8699},
      {0, 0}}},
    {2,
     1,
     {{57.7400, 0},
      {30.5529, -160.8949},
      {30.5529, 160.8949},
      {0, 0},
      {2.0000, -143.1301},
      {2.0000, 36.8699}}},
    {3,
     1,
     {{30.5529, 40.8949},
      {57.7400, -120},
      {30.5529, 79.1051},
      {2.0000, -83.1301},
      {0, 0},
      {2.0000, 96.8699}}},
    {4, 1, {{20.0000, 0}, {57.7400, -120}, {57.7400, 120}, {2.6667, -53.1301}, {0, 0}, {0, 0}}},
    {5, 1, {{57.7400, 0}, {20.0000, -120}, {57.7400, 120}, {0, 0}, {2.6667, -173.1301}, {0, 0}}},
    {6, 1, {{57.7400, 0}, {57.7400, -120}, {20.0000, 120}, {0, 0}, {0, 0}, {2.6667, 66.8699}}},
    {0,
     2,
     {{43.0369, -10.3048},
      {43.0369, -130.3048},
      {43.0369, 109.6952},
      {8.6074, -63.4349},
      {8.6074, 176.5651},
      {8.6074, 56.5651}}},
    {1,
     2,
     {{51.0644, -14.1014},
      {42.8677, -118.8060},
      {57.7400, 120},
      {7.4542, -33.4349},
      {7.4542, 146.5651},
      {0, 0}}},
    {2,
     2,
     {{57.7400, 0},
      {51.0644, -134.1014},
      {42.8677, 121.1940},
      {0, 0},
      {7.4542, -153.4349},
      {7.4542, 26.5651}}},
    {3,
     2,
     {{42.8677, 1.1940},
      {57.7400, -120},
      {51.0644, 105.8986},
      {7.4542, -93.4349},
      {0, 0},
      {7.4542, 86.5651}}},
    {4,
     2,
     {{39.4908, -12.6422},
      {66.5694, -125.3060},
      {59.7253, 130.1035},
      {5.2654, -65.7723},
      {0, 0},
      {0, 0}}},
    {5,
     2,
     {{59.7253, 10.1035},
      {39.4908, -132.6422},
      {66.5694, 114.6940},
      {0, 0},
      {5.2654, 174.2277},
      {0, 0}}},
    {6,
     2,
     {{66.5694, -5.3060},
      {59.7253, -109.8965},
      {39.4908, 107.3578},
      {0, 0},
      {0, 0},
      {5.2654, 54.2277}}},
};

// The codes are printed as numbers so that a failure can be matched to its table row.
std::string Name(TFaultType type, TFixedParamKind kind) {
    return "type " + std::to_string(type) + " fixed " + std::to_string(kind);
}

}  // namespace

TEST_F(DiagramFixture, EveryFaultTypeWithEachFixedQuantity) {
    for (const ForwardCase& c : kForward) {
        Calc(c.type, c.kind);
        // For example type 1 with 2 A: half the loop drop is 5 ohm x 2 A = 10 V at right angles to
        // -E_C/2 = 28.87 V at -60°. This gives sqrt(28.87² + 10²) = 30.55 V at -60 + 19.1 =
        // -40.9°.
        ExpectVectors(c.want, 0.02, 0.002, 0.02, Name(c.type, c.kind));
        // No type needs its current lowered here: the limits are 57.74 / 5 = 11.5 A for three
        // phases, 100 / 10 = 10 A between phases and 57.74 / 7.5 = 7.7 A to earth. The set 2 A
        // must therefore come back exactly.
        if (c.kind == kFixedCurrent) {
            EXPECT_EQ(m.RealCurrent, 2.0) << Name(c.type, c.kind);
        }
        if (c.kind == kFixedVoltage) {
            EXPECT_EQ(m.RealVoltage, 20.0) << Name(c.type, c.kind);
        }
    }
}

// Turning the source EMFs by 30° must turn the whole picture by 30°, as the impedances stay the
// same. The table is reused with an offset: Ia of type 4 moves from -53.13° to -23.13°.
TEST_F(DiagramFixture, SourceAngleTurnsEveryVector) {
    m.EAAngle = 30;
    for (const ForwardCase& c : kForward) {
        Calc(c.type, c.kind);
        for (int k = 0; k < 6; ++k) {
            if (c.want[k].m > 1e-3) {
                // The sum can leave -180..180, as with 176.57 + 30 = 206.57°, so the angles are
                // compared through AngleDiff.
                EXPECT_NEAR(AngleDiff(d.Phase(k).Angle, c.want[k].a + 30), 0, 0.02)
                    << Name(c.type, c.kind) << " vector " << k;
            }
        }
    }
}

TEST_F(DiagramFixture, DefaultsDriveTheSetCurrentAtZeroImpedance) {
    TParamDyst defaults;
    // The values are copied into m because d.Model points at it; a separate model would not be
    // used by the calculation.
    m = defaults;
    d.CalcVectors();
    EXPECT_EQ(m.RealCurrent, 2.0);
    const Phasor want[6] = {{0, 0}, {0, 0}, {0, 0}, {2, 0}, {2, -120}, {2, 120}};
    // Zero tolerance demands exact results: no voltage without impedance, and currents in phase
    // with their EMFs.
    ExpectVectors(want, 0, 0, 0, "defaults");
}

TEST_F(DiagramFixture, CurrentIsLoweredToWhatTheSourceCanDrive) {
    struct Case {
        const char* what;
        TFaultType type;
        TComplex z;
        double set;
        // Compared exactly with RealCurrent, which is rounded to the nearest hundredth: 57.74 / 10
        // = 5.774 gives 5.77, and 57.74 / 7.5 = 7.699 gives 7.70.
        double real;
    };
    const TComplex z10at75 = PolarToComplex(MakeComplexPolar(10, 75));
    // Between phases the current flows through two line impedances and is driven by sqrt3 x EA. 20
    // A at 5 ohm would need 200 V against 100.01 V, so it drops to 10.0 A. To earth the loop is (1
    // + 0.5) x 5 = 7.5 ohm.
    const Case cases[] = {
        {"three-phase: 10 ohm x 10 A > 57.74 V", kFaultABC, z10at75, 10, 5.77},
        {"three-phase: just drivable stays", kFaultABC, {5.774, 0}, 10, 10},
        {"phase-to-phase: 2 x 5 x 5/sqrt3 <= 57.74", kFaultAB, {5, 0}, 5, 5},
        {"phase-to-phase: sqrt3 x 57.74 / 10", kFaultBC, {3, 4}, 20, 10.0},
        {"phase-to-earth: |Zloop| = 7.5 ohm", kFaultCN, {3, 4}, 10, 7.70},
        {"phase-to-earth at Z = 0 is never lowered", kFaultAN, {0, 0}, 10, 10},
        {"independent vectors are never lowered", kFaultIndependent, z10at75, 10, 10},
    };
    for (const Case& c : cases) {
        m.ZTest = c.z;
        m.SetCurrent = c.set;
        Calc(c.type, kFixedCurrent);
        EXPECT_EQ(m.RealCurrent, c.real) << c.what;
        // The lowered value goes to RealCurrent only; the setting must survive, or a later
        // calculation with a smaller impedance would start from the reduced current.
        EXPECT_EQ(m.SetCurrent, c.set) << c.what;
    }

    // The three-phase example: Ua = 10 x 5.77 at 0°, Ia = 5.77 A at -75°.
    m.ZTest = z10at75;
    m.SetCurrent = 10;
    Calc(kFaultABC, kFixedCurrent);
    // The voltage follows from the rounded current, so it is 57.70 V and not the 57.74 V of the
    // EMF.
    EXPECT_NEAR(d.Ua.Value, 57.70, 1e-9);
    EXPECT_NEAR(d.Ua.Angle, 0, 1e-9);
    EXPECT_NEAR(d.Ia.Value, 5.77, 1e-9);
    EXPECT_NEAR(d.Ia.Angle, -75, 1e-9);
}

TEST_F(DiagramFixture, PhaseToPhaseSourceDrivesExactlyTheCurrent) {
    m.ZTest = {5, 0};
    m.SetCurrent = 5;
    m.KL = {};
    Calc(kFaultAB, kFixedCurrent);
    EXPECT_EQ(m.RealCurrent, 5);
    // The loop needs sqrt3 x 57.74 / 5 A = 20.002 ohm in all, which is 10.001 ohm per phase. After
    // the 5 ohm of the line, 5.001 ohm remain for the source.
    EXPECT_NEAR(CalcComplexMagnitude(m.ZSForCurrent), std::sqrt(3.0) * 57.74 / 10 - 5, 1e-9);
    EXPECT_NEAR(CalcComplexAngle(m.ZSForCurrent), 0, 1e-9);
    // Phase C takes no part in the fault, so it carries no current and keeps its full EMF.
    EXPECT_EQ(d.Ic.Value, 0);
    EXPECT_NEAR(d.Uc.Value, 57.74, 1e-9);
    EXPECT_NEAR(d.Uc.Angle, 120, 1e-9);
    // The loop voltage is the drop over the two line impedances.
    TComplex ua = PolarToComplex(MakeComplexPolar(d.Ua.Value, d.Ua.Angle));
    TComplex ub = PolarToComplex(MakeComplexPolar(d.Ub.Value, d.Ub.Angle));
    TComplex ia = PolarToComplex(MakeComplexPolar(d.Ia.Value, d.Ia.Angle));
    // The impedance is purely resistive here, so the real and imaginary parts can be checked
    // separately. The drop is 2 x 5 A x 5 ohm = 50 V along Ia.
    EXPECT_NEAR(ua.Re - ub.Re, 2 * ia.Re * 5, 0.02);
    EXPECT_NEAR(ua.Im - ub.Im, 2 * ia.Im * 5, 0.02);
}

// With no voltage between the faulted phases, both sit at the midpoint of E_A and E_B. As the
// three EMFs sum to zero, this is -E_C/2, or 28.87 V at 300°.
TEST_F(DiagramFixture, PhaseToPhaseAtZeroVoltageMeetsAtTheFaultPoint) {
    m.SetVoltage = 0;
    Calc(kFaultAB, kFixedVoltage);
    EXPECT_EQ(m.RealVoltage, 0);
    for (const TVector* v : {static_cast<TVector*>(&d.Ua), static_cast<TVector*>(&d.Ub)}) {
        EXPECT_NEAR(v->Value, 57.74 / 2, 1e-9);
        EXPECT_NEAR(AngleDiff(v->Angle, 120 + 180), 0, 1e-9);
    }
    EXPECT_EQ(d.Ia.Value, 0);
    EXPECT_EQ(d.Ib.Value, 0);
}

// Each row makes one divisor vanish, such as Z, (1 + kL)·Z, ZS + Z, the length of E_P - E_Q or the
// current itself. The checks ask only for finite numbers, so infinity and NaN both fail.
TEST_F(DiagramFixture, ZerosInsteadOfDivisionsByZero) {
    struct Case {
        const char* what;
        TFaultType type;
        TFixedParamKind kind;
        double ea;
        TComplex z, kl, zs;
    };
    const Case cases[] = {
        {"voltage, three-phase, Z = 0", kFaultABC, kFixedVoltage, 57.74, {}, {}, {0, 2}},
        {"voltage, phase-to-phase, EA = 0", kFaultBC, kFixedVoltage, 0, {3, 4}, {}, {0, 2}},
        {"voltage, phase-to-earth, kL = -1",
         kFaultAN,
         kFixedVoltage,
         57.74,
         {3, 4},
         {-1, 0},
         {0, 2}},
        {"current, phase-to-earth, kL = -1, EA < 0",
         kFaultBN,
         kFixedCurrent,
         -5,
         {3, 4},
         {-1, 0},
         {}},
        {"source, three-phase, ZS + Z = 0", kFaultABC, kFixedSourceZ, 57.74, {0, -2}, {}, {0, 2}},
        {"source, phase-to-phase, ZS + Z = 0", kFaultCA, kFixedSourceZ, 57.74, {0, -2}, {}, {0, 2}},
        {"current, phase-to-phase, zero current", kFaultAB, kFixedCurrent, 57.74, {3, 4}, {}, {}},
    };
    for (const Case& c : cases) {
        // All four network inputs are written for every row, because m still holds those of the
        // row before.
        m.EA = c.ea;
        m.ZTest = c.z;
        m.KL = c.kl;
        m.ZS = c.zs;
        // Only the phase-to-phase row with a fixed current tests zero current; the others keep 2
        // A, so that their own divisor is the one that vanishes.
        m.SetCurrent = c.kind == kFixedCurrent && c.type == kFaultAB ? 0 : 2;
        Calc(c.type, c.kind);
        for (int k = 0; k < 6; ++k) {
            EXPECT_TRUE(std::isfinite(d.Phase(k).Value)) << c.what << " " << k;
            EXPECT_TRUE(std::isfinite(d.Phase(k).Angle)) << c.what << " " << k;
        }
        EXPECT_TRUE(std::isfinite(m.ZSForCurrent.Re) && std::isfinite(m.ZSForCurrent.Im)) << c.what;
        EXPECT_TRUE(std::isfinite(m.RealCurrent)) << c.what;
    }
}

TEST_F(DiagramFixture, UnknownCodesLeaveTheVectors) {
    Calc(kFaultABC, kFixedCurrent);
    // These are copies of the numbers, since the diagram's own vectors may be rewritten by the
    // calls that follow.
    const Phasor before[6] = {Vec(0), Vec(1), Vec(2), Vec(3), Vec(4), Vec(5)};
    // The first two pairs have an unknown fault type, the third a known type with an unknown fixed
    // quantity.
    for (auto [type, kind] : {std::pair{9, 0}, std::pair{-1, 1}, std::pair{0, 3}}) {
        Calc(type, kind);
        ExpectVectors(before, 0, 0, 0, Name(type, kind));
        for (int k = 0; k < 6; ++k) {
            // The first calculation locked the three current values, so free vectors here mean
            // that the locks are cleared even when the codes are unknown and the numbers stay.
            EXPECT_TRUE(d.Phase(k).ValueEditable);
            EXPECT_TRUE(d.Phase(k).AngleEditable);
        }
    }
}

namespace {

// Edit permissions of Ua..Ic: '.' both free, 'v' value locked, 'b' value and angle locked.
struct LockCase {
    TFaultType type;
    TFixedParamKind kind;
    // Set when the source impedance or the source factor is zero for the row.
    bool zs0, ks0;
    const char* locks;
};

// A fixed current locks the current values, a fixed voltage the voltage values. Currents of phases
// outside the fault are locked in value and angle in every row. With a fixed source impedance, ZS
// = 0 locks all three voltage values, and KS = 0 locks the healthy ones of an earth fault. Type 7
// stays free throughout.
const LockCase kLocks[] = {
    {0, 0, false, false, "...vvv"}, {1, 0, false, false, "..vvvb"}, {2, 0, false, false, "v..bvv"},
    {3, 0, false, false, ".v.vbv"}, {4, 0, false, false, ".vvvbb"}, {5, 0, false, false, "v.vbvb"},
    {6, 0, false, false, "vv.bbv"}, {7, 0, false, false, "......"}, {0, 1, false, false, "vvv..."},
    {1, 1, false, false, "vvv..b"}, {2, 1, false, false, "vvvb.."}, {3, 1, false, false, "vvv.b."},
    {4, 1, false, false, "vvv.bb"}, {5, 1, false, false, "vvvb.b"}, {6, 1, false, false, "vvvbb."},
    {7, 1, false, false, "......"}, {0, 2, false, false, "......"}, {0, 2, true, false, "vvv..."},
    {1, 2, false, false, "..v..b"}, {1, 2, true, false, "vvv..b"},  {2, 2, false, false, "v..b.."},
    {2, 2, true, false, "vvvb.."},  {3, 2, false, false, ".v..b."}, {3, 2, true, false, "vvv.b."},
    {4, 2, false, false, "....bb"}, {4, 2, false, true, ".vv.bb"},  {4, 2, true, false, "vvv.bb"},
    {5, 2, false, true, "v.vb.b"},  {5, 2, true, true, "vvvb.b"},   {6, 2, false, true, "vv.bb."},
    {6, 2, true, false, "vvvbb."},  {7, 2, true, true, "......"},
};

}  // namespace

TEST_F(DiagramFixture, EditLocksFollowTheFaultAndTheFixedQuantity) {
    for (const LockCase& c : kLocks) {
        // Both values are set for every row, so a zero from one row does not reach the next.
        m.ZS = c.zs0 ? TComplex{} : TComplex{0, 2};
        m.KS = c.ks0 ? TComplex{} : TComplex{1, 0};
        Calc(c.type, c.kind);
        std::string got;
        for (int k = 0; k < 6; ++k) {
            const TVector& v = d.Phase(k);
            // A locked angle with a free value is shown as '?', which no row expects, so that
            // combination fails the comparison.
            got += !v.ValueEditable ? (v.AngleEditable ? 'v' : 'b') : (v.AngleEditable ? '.' : '?');
        }
        EXPECT_EQ(got, c.locks) << Name(c.type, c.kind) << " zs0 " << c.zs0 << " ks0 " << c.ks0;
    }
    // Every calculation starts from free vectors: the locks of the last one do not stay.
    Calc(kFaultAN, kFixedCurrent);
    Calc(kFaultIndependent, kFixedCurrent);
    for (int k = 0; k < 6; ++k) EXPECT_TRUE(d.Phase(k).ValueEditable && d.Phase(k).AngleEditable);
}

// The healthy voltages are E - kS·ZS·I_F, so kS = 0 is enough to leave them at the EMF even though
// ZS is still j2 ohm. With kS = 1 the table gives 66.57 V at -125.3° for Ub.
TEST_F(DiagramFixture, PhaseToEarthWithoutSourceFactorKeepsTheHealthyEMFs) {
    m.KS = {};
    Calc(kFaultAN, kFixedSourceZ);
    EXPECT_NEAR(d.Ub.Value, 57.74, 1e-9);
    EXPECT_NEAR(d.Ub.Angle, -120, 1e-9);
    EXPECT_NEAR(d.Uc.Value, 57.74, 1e-9);
    EXPECT_NEAR(d.Uc.Angle, 120, 1e-9);
    EXPECT_FALSE(d.Ub.ValueEditable);
    EXPECT_FALSE(d.Uc.ValueEditable);
    EXPECT_TRUE(d.Ub.AngleEditable);
}

// Type 7 gives the three-phase result, here 20 V / 5 ohm = 4 A lagging by 53.13°, but without the
// locks.
TEST_F(DiagramFixture, IndependentVectorsUseTheThreePhaseCalculation) {
    Calc(kFaultIndependent, kFixedVoltage);
    const Phasor want[6] = {{20, 0},       {20, -120},     {20, 120},
                            {4, -53.1301}, {4, -173.1301}, {4, 66.8699}};
    ExpectVectors(want, 0.01, 0.001, 0.01, "type 7");
}

TEST_F(DiagramFixture, OutputsGoLiveOnlyWhileASteadyACOutputRuns) {
    // The test set's port on a pseudo-terminal.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(master, 0);
    // Access must be granted and the slave side unlocked before the link can open it by name.
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    char name[128] = {};
    ASSERT_EQ(::ptsname_r(master, name, sizeof name), 0);
    VirtualEventLoop loop;
    TDataModuleCom link(&loop);
    link.dComPort.Open(name, TestSetLineSettings());
    // LinkEnabled is shared by the whole program, so it is put back at the end. From here on only
    // EXPECT checks are used, as a failing ASSERT would leave the test before that.
    const bool savedEnabled = LinkEnabled;
    LinkEnabled = true;
    link.PortUnusable = false;
    link.Connected = true;
    // Empties the terminal and returns the byte count, so each call sees only what was sent since
    // the last one.
    auto received = [&] {
        uint8_t buf[4096];
        ssize_t total = 0, n;
        while ((n = ::read(master, buf, sizeof buf)) > 0) total += n;
        return total;
    };

    link.OutputKind = 0;  // nothing running
    Calc(kFaultAB, kFixedCurrent);
    EXPECT_EQ(received(), 0);
    EXPECT_TRUE(link.OutputStepsAC.empty());

    link.OutputKind = 1;  // a steady AC output runs
    Calc(kFaultAB, kFixedCurrent);
    EXPECT_GT(received(), 0);
    // One calculation must give exactly one output step, not one for each vector.
    EXPECT_EQ(link.OutputStepsAC.size(), 1u);

    LinkEnabled = savedEnabled;
    link.dComPort.Close();
    ::close(master);
}
