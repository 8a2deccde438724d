// The synchronizer test object: defaults, effective tolerances, slip angle, the voltage output of
// both systems, and clearing results.

#include <gtest/gtest.h>

#include "testsys/modules/synchro/ObjSynchro.h"
#include "testsys/shell/settings/Settings.h"

namespace {

// These tests fill the public fields of a TObjSynchro in memory and check what it derives from
// them. The settings lead to the effective tolerances, the slip angle and the six output phasors,
// and the phasors are then packed into a block and decoded again. The slip angle carries state
// from one update to the next, so the order of the calls in its test matters. Clearing works on
// the point list from a given index on. The last test needs no object: it covers the functions
// that turn codes into texts and RIO keywords into codes.
TEST(ObjSynchro, DefaultsOfANewObject) {
    TObjSynchro o;
    EXPECT_EQ(o.Config.RangeAC.URange.Default, 100);
    EXPECT_EQ(o.Config.FreqNom, 50);
    EXPECT_EQ(o.CBCloseTime, 0.1);
    EXPECT_EQ(o.PhaseSystem1, 3);
    EXPECT_EQ(o.PhaseSystem2, 3);
    EXPECT_EQ(o.dUmin, -2);
    EXPECT_EQ(o.dfmin, -0.1);
    EXPECT_EQ(o.FTolAbs, 0.003);
    EXPECT_EQ(o.DeadZoneOuter, 0.08);
    EXPECT_EQ(o.UOutSys2, 1);
    EXPECT_EQ(o.InCBClose, 4);
    EXPECT_EQ(o.OutRelease, 1);
    EXPECT_EQ(o.U2Begin, 110);
    EXPECT_EQ(o.F2End, 49.5);
    EXPECT_EQ(o.Mode, smWindow);
    // The position in this array identifies the parameter: index 2 is Kro (-15) and index 7 is K0u
    // (-50), the same indexes ModelParamLimits takes. A new order would put limits on the wrong
    // parameters.
    EXPECT_EQ(o.ModelParams.ToArray(),
              (std::array<double, 11>{6, 0.5, -15, 0, 1, 0.01, 5, -50, -10, 0, 2.5}));
    EXPECT_EQ(o.SlipPeriods, 3);
    EXPECT_EQ(o.MaxTime, 500);
    EXPECT_EQ(o.PauseTime, 2);
    EXPECT_EQ(o.LastCmdAngle, kNoAngle);
    EXPECT_TRUE(o.Points.empty());
    // ActivePoints refers to a list inside the same object. The trajectory tests point it at
    // ManualPoints themselves.
    EXPECT_EQ(o.ActivePoints, &o.Points);

    // Colours hold blue in the high byte and red in the low one, so 0x00FFFF is yellow and
    // 0x0000FF is red.
    const TSynchroColors& c = o.SynchroColors;
    EXPECT_EQ(c.Get(sciWindow), 0x00FF00);
    EXPECT_EQ(c.Raw[8], 2);
    EXPECT_EQ(c.Get(sciTestPoints), 0x00FFFF);
    EXPECT_EQ(c.Get(sciSelected), 0xFFFF00);
    EXPECT_EQ(c.Get(sciArrowClose), 0x0000FF);
    EXPECT_EQ(c.Get(sciWindowReport), 0x008000);
    EXPECT_EQ(c.Get(sciTestPointsReport), 0x000000);
    EXPECT_EQ(c.Get(sciUndefinedReport), 0x00FFFF);
    // smNonlinearModel is left out because it shares its column flags with smLinearModel.
    for (TSynchroMode m : {smWindow, smLinearModel, smTrajectory})
        for (int k = 0; k < SynchroColumnCount(m); ++k) EXPECT_TRUE(c.ColumnVisible(m, k));
    EXPECT_EQ(c.Raw[86], 0);
    EXPECT_EQ(c.Raw[87], 0);
}

TEST(ObjSynchro, SetDefaultsKeepsTheFileNameAndEmptiesBothLists) {
    TObjSynchro o;
    o.FileName = "a.syn";
    o.dUmax = 5;
    o.Points.push_back(std::make_unique<TPointControl>(100, 0, 50));
    o.ManualPoints.push_back(std::make_unique<TPointControlManual>());
    // The nested Config has to be reset as well, here from 57.7 back to 100.
    o.Config.RangeAC.URange.Default = 57.7;
    o.SetDefaults();
    EXPECT_EQ(o.FileName, "a.syn");
    EXPECT_EQ(o.dUmax, 2);
    EXPECT_TRUE(o.Points.empty());
    EXPECT_TRUE(o.ManualPoints.empty());
    EXPECT_EQ(o.Config.RangeAC.URange.Default, 100);
}

// A relative tolerance is a percentage of a base taken from the limits, and it replaces the
// absolute one once it is larger. The voltage and frequency bases are the larger magnitude of the
// two limits.
TEST(ObjSynchro, EffectiveTolerances) {
    struct Case {
        double dUmin, dUmax, UTolAbs, UTolRel;
        double dfmin, dfmax, FTolAbs, FTolRel;
        double CloseAngle, AngleTolAbs, AngleTolRel;
        double TolU, TolF, TolAngle;
    };
    // Traced by row: 3 % of 2 V is 0.06 V, of 0.1 Hz 0.003 Hz and of 20 degrees 0.6 degrees, equal
    // to the absolute values. In the second row 3 % of 10 V gives 0.3 V and 3 % of 0.5 Hz gives
    // 0.015 Hz. In the last, 3 % of 100 degrees gives 3, above the absolute 0.6.
    const Case cases[] = {
        // The defaults: every absolute tolerance is the larger.
        {-2, 2, 0.06, 3, -0.1, 0.1, 0.003, 3, 20, 0.6, 3, 0.06, 0.003, 0.6},
        // |dUmin| greater than dUmax is the base of the relative voltage tolerance.
        {-10, 2, 0.06, 3, -0.1, 0.5, 0.003, 3, 20, 0.6, 3, 0.3, 0.015, 0.6},
        // The angle's base is CloseAngle; equal values take the relative one (the same number).
        {-2, 2, 0.06, 3, -0.1, 0.1, 0.003, 3, 40, 1.2, 3, 0.06, 0.003, 1.2},
        {-2, 2, 0.06, 3, -0.1, 0.1, 0.003, 3, 100, 0.6, 3, 0.06, 0.003, 3},
    };
    for (const Case& c : cases) {
        TObjSynchro o;
        o.dUmin = c.dUmin;
        o.dUmax = c.dUmax;
        o.UTolAbs = c.UTolAbs;
        o.UTolRel = c.UTolRel;
        o.dfmin = c.dfmin;
        o.dfmax = c.dfmax;
        o.FTolAbs = c.FTolAbs;
        o.FTolRel = c.FTolRel;
        o.CloseAngle = c.CloseAngle;
        o.AngleTolAbs = c.AngleTolAbs;
        o.AngleTolRel = c.AngleTolRel;
        double u = 0, f = 0, a = 0;
        // The results come back through the references in the order voltage, frequency, angle.
        o.GetTolerances(u, f, a);
        EXPECT_DOUBLE_EQ(u, c.TolU) << c.dUmin;
        EXPECT_DOUBLE_EQ(f, c.TolF) << c.dfmax;
        EXPECT_DOUBLE_EQ(a, c.TolAngle) << c.CloseAngle;
    }
}

// The angle is the base plus 360 * (F2Run - F1) * the time since SlipAngleTime, folded by whole
// turns. Each update then makes its result and its time the start of the next one.
TEST(ObjSynchro, SlipAngle) {
    TObjSynchro o;
    o.F1 = 50;
    // Equal frequencies: the start value stays (normalised).
    o.F2Run = 50;
    o.SlipAngleBase = 370;
    o.SlipAngleTime = 0;
    o.UpdateSlipAngle(0);
    EXPECT_DOUBLE_EQ(o.SlipAngle, 10);
    o.UpdateSlipAngle(5);
    EXPECT_DOUBLE_EQ(o.SlipAngle, 10);
    // 0.1 Hz faster: 1.98 degrees per 55 ms, growing.
    o.F2Run = 50.1;
    // Only 0.055 s count here, because the update at 5 s moved SlipAngleTime although the angle
    // stood still. Counted from 0 the step would be 181.98 degrees instead of 1.98.
    o.UpdateSlipAngle(5.055);
    EXPECT_NEAR(o.SlipAngle, 11.98, 1e-9);
    // Storing the new base and time keeps a later frequency change from being applied to time that
    // has already passed.
    EXPECT_DOUBLE_EQ(o.SlipAngleBase, o.SlipAngle);
    EXPECT_DOUBLE_EQ(o.SlipAngleTime, 5.055);
    // Exactly +-360 stays +-360.
    o.F2Run = 50;
    // Folding starts only beyond a full turn, so a plain remainder, which gives 0 here, would
    // fail.
    for (double v : {360.0, -360.0}) {
        o.SlipAngleBase = v;
        o.UpdateSlipAngle(6);
        EXPECT_EQ(o.SlipAngle, v);
    }
    // A slower system 2 turns the angle back, folded into -360..360.
    o.F2Run = 49.5;
    o.SlipAngleBase = 0;
    o.SlipAngleTime = 0;
    o.UpdateSlipAngle(2.5);  // -450 degrees
    // -0.5 Hz for 2.5 s is -1.25 turns, or -450 degrees; adding one turn leaves -90.
    EXPECT_NEAR(o.SlipAngle, -90, 1e-9);
}

TEST(ObjSynchro, VoltageOutputOfBothSystems) {
    TObjSynchro o;
    o.U1 = 100;
    o.Phi1 = 0;
    o.F1 = 50;
    o.U2Run = 105;
    o.Phi2Run = 30;
    o.F2Run = 49.8;

    TOutputPhasors p = o.VoltageOutputPhasors(false);
    EXPECT_EQ(p.Magnitude, (std::array<double, 6>{100, 105, 0, 0, 0, 0}));
    EXPECT_EQ(p.Angle, (std::array<double, 6>{0, 30, 0, 0, 0, 0}));
    // Outputs without a voltage still carry 50 Hz, not 0.
    EXPECT_EQ(p.Frequency, (std::array<double, 6>{50, 49.8, 50, 50, 50, 50}));

    // A-B-C with system 1 on Ua at 0: a second output Ub lags by 120, Uc leads by 120.
    o.UOutSys2 = 2;
    // The second outputs are numbered from 1, with 0 for none, while the primary ones are numbered
    // from 0. So 2 means Ub, index 1, which system 2 has just left by moving to index 2.
    o.UOutSys1Second = 2;
    p = o.VoltageOutputPhasors(false);
    EXPECT_EQ(p.Magnitude[1], 100);
    EXPECT_EQ(p.Angle[1], -120);
    o.UOutSys2 = 1;
    o.UOutSys1Second = 3;
    p = o.VoltageOutputPhasors(false);
    EXPECT_EQ(p.Angle[2], 120);
    EXPECT_EQ(p.Frequency[2], 50);
    // A-C-B turns the shift round; system 2 on Uc, its second output Ua (after Uc).
    o.UOutSys1Second = 0;
    o.UOutSys2 = 2;
    o.UOutSys2Second = 1;
    o.PhaseSequence2 = 1;
    p = o.VoltageOutputPhasors(false);
    // In A-B-C, Ua would lag Uc by 120 degrees; the reversed sequence makes it lead, giving 150.
    EXPECT_EQ(p.Angle[0], 30 + 120);
    // System 1 has its primary output on Ua too. The 105 V shows that system 2's second output
    // takes precedence there.
    EXPECT_EQ(p.Magnitude[0], 105);

    // A second output equal to its own primary is ignored.
    TObjSynchro q;
    q.U1 = 100;
    q.UOutSys1Second = 1;  // Ua, system 1's own primary
    q.U2Run = 90;
    p = q.VoltageOutputPhasors(false);
    EXPECT_EQ(p.Magnitude, (std::array<double, 6>{100, 90, 0, 0, 0, 0}));

    // Both systems on one output: system 2 only.
    q.UOutSys2 = 0;
    q.UOutSys1Second = 0;
    p = q.VoltageOutputPhasors(false);
    EXPECT_EQ(p.Magnitude, (std::array<double, 6>{90, 0, 0, 0, 0, 0}));
    EXPECT_EQ(p.Frequency[0], q.F2Run);

    // A live change carries angle 0 on the three voltage outputs.
    o.Phi1 = 45;
    // Phi1 is 45 and Phi2Run still 30, so the zeros can only come from the live flag. The
    // magnitudes are not affected by it.
    p = o.VoltageOutputPhasors(true);
    EXPECT_EQ(p.Angle, (std::array<double, 6>{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(p.Magnitude[2], 105);
}

TEST(ObjSynchro, PackedBlockCarriesPerPhaseFrequenciesAndTheLiveFlag) {
    TObjSynchro o;
    o.U2Run = 110;
    o.Phi2Run = -40;
    o.F2Run = 49.5;
    const TOutputScaling s;
    Bytes first, live;
    o.PackVoltageOutput(s, first, false);
    o.PackVoltageOutput(s, live, true);
    // The decoder gets a bare pointer without a length, so a block of the wrong size must end the
    // test here.
    ASSERT_EQ(first.size(), ACOutputBlockSize);
    const TACOutputBlock a = DecodeACOutputBlock(s, first.data());
    EXPECT_FALSE(a.Live);
    EXPECT_TRUE(a.PerPhaseFrequency);
    EXPECT_NEAR(a.Phasors.Magnitude[1], 110, 0.002);
    EXPECT_NEAR(a.Phasors.Angle[1], -40, 0.01);
    EXPECT_NEAR(a.Phasors.Frequency[0], 50, 1e-9);
    EXPECT_NEAR(a.Phasors.Frequency[1], 49.5, 1e-9);
    EXPECT_EQ(a.Phasors.Magnitude[3], 0);
    const TACOutputBlock b = DecodeACOutputBlock(s, live.data());
    EXPECT_TRUE(b.Live);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(b.Phasors.Angle[k], 0) << k;
}

TEST(ObjSynchro, ResetResultsKeepsThePointsValues) {
    TObjSynchro o;
    for (int k = 0; k < 3; ++k) {
        auto p = std::make_unique<TPointControl>(100 + k, 0, 50);
        p->UAtCmd = 101;
        p->AngleAtCmd = 5;
        p->AngleAtClose = 8;
        p->Result = prPass;
        p->Expected = 1;
        p->CmdCame = true;
        p->Trajectory = {{0, 1}, {0.1, 1}};
        o.Points.push_back(std::move(p));
    }
    o.LastCmdAngle = 5;
    // The argument is the first index to clear: point 0 keeps its result and its trajectory.
    o.ResetResults(1);
    EXPECT_EQ(o.Points[0]->Result, prPass);
    EXPECT_EQ(o.Points[0]->Trajectory.size(), 2u);
    for (int k : {1, 2}) {
        const TPointControl& p = *o.Points[k];
        EXPECT_EQ(p.Result, prNotTested);
        EXPECT_EQ(p.Expected, 0);
        EXPECT_FALSE(p.CmdCame);
        EXPECT_EQ(p.AngleAtCmd, kNoAngle);
        EXPECT_EQ(p.AngleAtClose, kNoAngle);
        EXPECT_TRUE(p.Trajectory.empty());
        // The voltage at the command outlives the reset, so it says nothing about whether a
        // command came; CmdCame and the angles do.
        EXPECT_EQ(p.UAtCmd, 101);
        EXPECT_EQ(p.U, 100 + k);
    }
    // The object's own last angle goes even when the reset starts past the first point.
    EXPECT_EQ(o.LastCmdAngle, kNoAngle);
    o.ResetResults(7);  // past the end: no point changes, the angles still go
    o.ResetResults(0);
    EXPECT_EQ(o.Points[0]->Result, prNotTested);
}

// The name functions leave the text alone when the code is out of range, so a caller must give it
// a starting value.
TEST(SynchroCodes, TextsAndRioValues) {
    std::string t = "x";
    VoltageOutputName(2, t);
    EXPECT_EQ(t, "U C-N");
    VoltageOutputName(3, t);  // outside: unchanged
    EXPECT_EQ(t, "U C-N");
    SecondVoltageOutputName(0, t);
    EXPECT_EQ(t, "None");
    PhaseSystemName(12, t);
    EXPECT_EQ(t, "AC-CB-BA");
    PhaseSystemName(-1, t);
    EXPECT_EQ(t, "AC-CB-BA");
    OutputSignalName(1, t);
    EXPECT_EQ(t, "Непрерывный");
    PhaseSequenceName(1, t);
    EXPECT_EQ(t, "A-C-B");
    EXPECT_EQ(SynchroModeReportName(smNonlinearModel), "нелинейная модель");

    EXPECT_EQ(ParseRioPhaseSystem("L1L2L3"), 9);
    EXPECT_EQ(ParseRioPhaseSystem("L13L32L21"), 12);
    EXPECT_EQ(ParseRioPhaseSystem("L1N"), 0);
    // Keywords are case-sensitive. An unknown phase system falls back to 3, the default of a new
    // object, and the sequence and the signal below fall back to 0.
    EXPECT_EQ(ParseRioPhaseSystem("l1n"), 3);
    EXPECT_EQ(ParseRioPhaseSequence("L1L3L2"), 1);
    EXPECT_EQ(ParseRioPhaseSequence("L2L3L1"), 0);
    EXPECT_EQ(ParseRioOutputSignal("CONTINUOUS"), 1);
    EXPECT_EQ(ParseRioOutputSignal("continuous"), 0);
}

}  // namespace
