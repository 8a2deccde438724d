// The MRZS test object: the sizes of its matrices by variant, its defaults, the signal
// functions and their lists, the step sequence of the test plan, the wiring lists, the step
// output and the fault regime.

#include <gtest/gtest.h>

#include <cmath>

#include "testsys/modules/mrzs/ObjMRZC.h"
#include "testsys/shell/settings/Settings.h"

namespace {

size_t Rows(const TMrzsFlags& f) {
    return f.size();
}

}  // namespace

TEST(MrzsTables, ListsHaveTheirLengthsAndEveryFunctionItsName) {
    // Variant 0 is the MRZS-05M and 1 the MRZS-05L. Buttons and recorders are listed for variant 1
    // only.
    struct Row {
        TMrzsList list;
        int variant;
        size_t rows;
    };
    for (const Row& r : std::vector<Row>{{TMrzsList::Input, 0, 9},
                                         {TMrzsList::Input, 1, 17},
                                         {TMrzsList::Output, 0, 25},
                                         {TMrzsList::Output, 1, 37},
                                         {TMrzsList::OFunc, 0, 20},
                                         {TMrzsList::OFunc, 1, 37},
                                         {TMrzsList::Button, 1, 9},
                                         {TMrzsList::AnalogReg, 1, 36},
                                         {TMrzsList::DiscretReg, 1, 36}})
        EXPECT_EQ(MrzsListFunctions(r.list, r.variant).size(), r.rows) << int(r.list) << r.variant;
    // The recorders' lists are the output list without their own "work" function.
    EXPECT_EQ(MrzsListFunctionRow(TMrzsList::AnalogReg, 1, 34), -1);
    EXPECT_EQ(MrzsListFunctionRow(TMrzsList::DiscretReg, 1, 35), -1);
    for (int f = 0; f < kMrzsFunctionCount; ++f) {
        std::string name;
        TObjMRZC::GetFunctionName(f, name);
        EXPECT_FALSE(name.empty()) << f;
        // Code 0 means that a function has no device code, as with function 6, so it is left out
        // of the way back. For the others the return must give the same number, which also means
        // that no two functions may share a code.
        if (const uint16_t code = TObjMRZC::DeviceCodeFromFunction(f)) {
            EXPECT_EQ(TObjMRZC::FunctionFromDeviceCode(code), f);
        }
    }
    // The text starts as "x" so that the test sees it being cleared. For a number outside the
    // table the name must come back empty, not unchanged.
    std::string outside = "x";
    TObjMRZC::GetFunctionName(46, outside);
    EXPECT_EQ(outside, "");
    EXPECT_EQ(TObjMRZC::FunctionFromDeviceCode(60026), 4);
    EXPECT_EQ(TObjMRZC::FunctionFromDeviceCode(12345), -1);
    EXPECT_EQ(TObjMRZC::DeviceCodeFromFunction(6), 0);
}

TEST(ObjMRZC, NewObjectsSizeTheirMatricesByVariant) {
    const TObjMRZC m(kMrzsVariant05M);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(Rows(m.ReleIn[size_t(i)].Functions), 9u);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(Rows(m.ReleOut[size_t(i)].Functions), 25u);
    // The arrays have room for more relays than this variant has. An unused place keeps a list
    // without rows, so code that walks an array has to go by the variant's count before it indexes
    // a flag.
    EXPECT_EQ(Rows(m.ReleOut[7].Functions), 0u);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Rows(m.LampIndicate[size_t(i)].Functions), 25u);
    EXPECT_EQ(Rows(m.OFunc[0].Sources[0]), 20u);
    EXPECT_EQ(Rows(m.OFunc[0].Sources[1]), 0u);
    EXPECT_EQ(Rows(m.OFunc[1].Sources[0]), 0u);

    const TObjMRZC l(kMrzsVariant05L);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Rows(l.ReleIn[size_t(i)].Functions), 17u);
    EXPECT_EQ(Rows(l.ReleIn[5].Functions), 0u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(Rows(l.ReleOut[size_t(i)].Functions), 37u);
        EXPECT_EQ(Rows(l.LampIndicate[size_t(i)].Functions), 37u);
    }
    for (int i = 0; i < 5; ++i)
        for (int k = 0; k < 3; ++k) EXPECT_EQ(Rows(l.OFunc[size_t(i)].Sources[size_t(k)]), 37u);
    for (const TFButtons& b : l.FButtons) EXPECT_EQ(Rows(b.Functions), 9u);
    EXPECT_EQ(Rows(l.AnalogRegistrator.Starts), 36u);
    EXPECT_EQ(Rows(l.DiscretRegistrator.Starts), 36u);
}

TEST(ObjMRZC, DefaultsAndWhatSetDefaultsKeeps) {
    TObjMRZC o(kMrzsVariant05L);
    EXPECT_EQ(o.NumInNet, 1);
    EXPECT_EQ(o.FaultType, 4);
    EXPECT_EQ(o.MaxTime, 35);
    EXPECT_EQ(o.Tolerance.CurrentPercent, 10);
    EXPECT_EQ(o.Tolerance.CurrentAbs, 0);
    EXPECT_EQ(o.Tolerance.TimeAbs, 0.01);
    EXPECT_EQ(o.Tolerance.TimeThreshold, 5);
    EXPECT_EQ(o.Tolerance.TimeAbs2, 0.05);
    EXPECT_EQ(o.Iust3, 1.25);
    EXPECT_EQ(o.ReleIn[0].PauseTime, 0.01);
    EXPECT_EQ(o.OFunc[4].OperateTime, 0.15);
    EXPECT_EQ(o.BIOut[6], 6);
    EXPECT_EQ(o.BinarOutTester[3], (TBinarOutTester{3, 3}));
    // Only the first eight flags are on in a new object, and the step sequence test relies on
    // these defaults.
    for (int k = 0; k < kMrzsPlanFlagCount; ++k) EXPECT_EQ(o.TestPlan[size_t(k)], k <= 7) << k;

    // Names, firmware, lists, output types and the two earth-fault fields without defaults stay.
    o.Iust1 = 7;
    o.VerProg = 0x0501;
    o.NameFider[0] = 'F';
    o.On3I0 = true;
    o.TypRele3I0 = 1;
    o.ReleOut[2].Type = 1;
    o.ReleOut[2].Functions[5] = true;
    // A measured result is no setting: SetDefaults leaves it, and only ClearStepResults below
    // removes it.
    o.ITrip1 = 4.2;
    o.SetDefaults();
    EXPECT_EQ(o.Iust1, 5.0);
    EXPECT_EQ(o.VerProg, 0x0501);
    EXPECT_EQ(o.NameFider[0], 'F');
    EXPECT_TRUE(o.On3I0);
    EXPECT_EQ(o.TypRele3I0, 1);
    EXPECT_EQ(o.ReleOut[2].Type, 1);
    EXPECT_TRUE(o.ReleOut[2].Functions[5]);
    EXPECT_EQ(o.ITrip1, 4.2);

    o.ClearStepResults();
    EXPECT_EQ(o.ITrip1, 0);
    // Angles are cleared to -1 and not to 0, because 0 is a real angle at which a sweep can start.
    EXPECT_EQ(o.PhiTrip1, -1);
    EXPECT_EQ(o.PhiReturn2, -1);
}

TEST(ObjMRZC, RowAccessorsFollowTheVariant) {
    const TObjMRZC m(kMrzsVariant05M), l(kMrzsVariant05L);
    // A row is a position in the list of one variant, a function number is common to both.
    // Function 38 is row 13 of the MRZS-05L inputs and has no row on the MRZS-05M, hence -1. In
    // the other direction row 0 of the outputs means function 0 or 25, depending on the variant.
    EXPECT_EQ(l.InputFunctionRow(38), 13);
    EXPECT_EQ(m.InputFunctionRow(38), -1);
    EXPECT_EQ(m.OutputRowFunction(0), 0);
    EXPECT_EQ(l.OutputRowFunction(0), 25);
    EXPECT_EQ(l.OutputRowFunction(37), -1);
    EXPECT_EQ(m.OFuncRowFunction(5), 7);
    EXPECT_EQ(l.ButtonRowFunction(5), 22);
    EXPECT_EQ(m.ButtonRowFunction(5), 22);  // the same for both variants
}

TEST(ObjMRZC, FunctionsFollowThePresenceOfTheirProtection) {
    TObjMRZC o;
    EXPECT_TRUE(o.IsFunctionEnabled(7));  // no group
    EXPECT_FALSE(o.IsFunctionEnabled(39));
    // Each protection switches on its own functions only: with PRVV on function 39 becomes
    // available, while function 0 still waits for EnabledMSZ.
    o.PRVV = true;
    EXPECT_TRUE(o.IsFunctionEnabled(39));
    EXPECT_FALSE(o.IsFunctionEnabled(0));
    o.EnabledMSZ = true;
    EXPECT_TRUE(o.IsFunctionEnabled(0));
    EXPECT_FALSE(o.IsFunctionEnabled(46));
}

TEST(ObjMRZC, StepSequenceWalksThePlanInItsOrder) {
    TObjMRZC o(kMrzsVariant05L);
    // Walks the plan as a run would: SelectStep turns StepNumber into StepKind, and a negative
    // kind marks the end. The walk changes the object and leaves StepNumber one past the last
    // step.
    const auto steps = [&] {
        std::vector<int> kinds;
        for (o.StepNumber = 0;; ++o.StepNumber) {
            o.SelectStep();
            if (o.StepKind < 0) break;
            kinds.push_back(o.StepKind);
        }
        return kinds;
    };
    // Flag numbers and step kinds are two different numberings: flags 0 to 7 give the kinds 0 to 3
    // and 6 to 9.
    EXPECT_EQ(steps(), (std::vector<int>{0, 1, 2, 3, 6, 7, 8, 9}));
    EXPECT_EQ(o.CountPlannedSteps(), 8);

    o.TestPlan.fill(false);
    o.TestPlan[1] = true;  // a pick-up flag without its group gives nothing
    EXPECT_TRUE(steps().empty());
    EXPECT_FALSE(o.PlanHasSteps());

    o.TestPlan.fill(true);
    // With every flag on, the kinds 0 to 38 without 11 appear once each, 38 steps. The order is
    // fixed by the program and is not ascending: 37 comes before 12, 25 to 27 before 21, and 38
    // before 28.
    std::vector<int> all = steps();
    // The negative sequence before the reclose, the blocking of the acceleration after the МТЗ
    // blockings, no kind 11.
    EXPECT_EQ(all, (std::vector<int>{0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 37, 12,
                                     13, 14, 15, 16, 17, 18, 19, 20, 25, 26, 27, 21, 22,
                                     23, 24, 38, 28, 29, 30, 31, 32, 33, 34, 35, 36}));
}

TEST(ObjMRZC, StepTimesNamesAndUnits) {
    TObjMRZC o(kMrzsVariant05M);
    o.Tust1 = 1.5;
    o.StepKind = 9;
    EXPECT_EQ(o.GetStepTime(), 4.5);
    o.StepKind = 21;
    EXPECT_EQ(o.GetStepTime(), 67);
    // Changing Variant on the same object is enough, because the step time is worked out at each
    // call: the same kind takes 67 on one variant and 28 on the other.
    o.Variant = kMrzsVariant05L;
    EXPECT_EQ(o.GetStepTime(), 28);
    o.StepKind = 6;
    EXPECT_EQ(o.GetStepTime(), o.MaxTime);
    std::string name, prefix, unit;
    o.StepKind = 15;
    o.GetStepName(name);
    o.GetStepValuePrefix(prefix);
    o.GetStepValueUnit(unit);
    EXPECT_EQ(name, "Возврат по 3U0");
    EXPECT_EQ(prefix + unit, "U=В");
    o.StepKind = 19;
    o.GetStepValuePrefix(prefix);
    EXPECT_EQ(prefix, "Phi=");
    o.StepKind = 28;
    o.GetStepValueUnit(unit);
    EXPECT_EQ(unit, "А");
}

TEST(ObjMRZC, WiringListsNameEachTesterChannelOnce) {
    TObjMRZC o(kMrzsVariant05M);
    // Outputs 1 and 4 carry "Сраб. ПО МТЗ 1"; both are wired to tester input 2.
    o.ReleOut[1].Functions[0] = true;
    o.ReleOut[4].Functions[0] = true;
    o.BIOut[1] = 2;
    o.BIOut[4] = 2;
    o.ReleOut[6].Functions[0] = true;  // output 7 to input 6 (its default)
    o.StepKind = 0;
    TOpenArrayInt list;
    o.GetWatchedInputs(list);
    // Three outputs carry the function but only two tester inputs are named, since outputs 1 and 4
    // share input 2.
    EXPECT_EQ(list, (TOpenArrayInt{2, 6}));

    // Reclose after stage 1: phase 1 watches "Сраб. МТЗ 1", phase 2 "Сраб. АПВ".
    o.ReleOut[0].Functions[1] = true;
    o.ReleOut[3].Functions[8] = true;
    o.StepKind = 21;
    o.StepPhase = 1;
    o.GetWatchedInputs(list);
    // Output 0 is on its default input 0. The list was {2, 6} before, so each call must replace
    // its content and not add to it.
    EXPECT_EQ(list, (TOpenArrayInt{0}));
    o.StepPhase = 2;
    o.GetWatchedInputs(list);
    EXPECT_EQ(list, (TOpenArrayInt{3}));

    // Blocking of stage 1 drives the inputs that carry "Блок. МТЗ 1" (row 1 of the input list).
    o.ReleIn[2].Functions[1] = true;
    // The wiring is moved from its default 2 to 5 so that the result shows the tester output and
    // not the index of the relay input.
    o.BinarOutTester[2].BinarOut = 5;
    o.StepKind = 9;
    o.GetDrivenOutputs(list);
    EXPECT_EQ(list, (TOpenArrayInt{5}));
    o.StepKind = 0;
    o.GetDrivenOutputs(list);
    EXPECT_TRUE(list.empty());
}

TEST(ObjMRZC, RampsFollowTheLawAndStopAtTheTestSetsMaximum) {
    TObjMRZC o;
    o.TypH = 1;
    o.TMSZ = 10;
    o.ValueBegin = 2;
    o.ValueEnd = 6;
    o.StepKind = 0;
    o.SetStepOutput(false, 1, 0, 0);
    EXPECT_EQ(o.TestCurrent, 2);
    EXPECT_FALSE(o.Directional);
    // The linear law goes by the elapsed time, the last argument: 2 + (6 - 2) * 5 / 10 = 4. The
    // tick length 0.03 has no part in it.
    o.SetStepOutput(false, 5, 0.03, 5);
    EXPECT_DOUBLE_EQ(o.TestCurrent, 4);
    o.SetStepOutput(false, 5, 0.03, 10);
    EXPECT_DOUBLE_EQ(o.TestCurrent, 6);
    // The ramp does not end at ValueEnd. After 1000 the law gives 2 + 4 * 100 = 402, and only the
    // limit of the test set holds it back.
    o.SetStepOutput(false, 5, 0.03, 1000);
    EXPECT_DOUBLE_EQ(o.TestCurrent, DeviceRangeTable.IMaxAC);

    // Falling (return) ramp, and the non-linear law, which a tick of no time leaves alone.
    o.StepKind = 1;
    o.SetStepOutput(false, 1, 0, 0);
    // The return ramp runs from ValueEnd down to ValueBegin: 6 - 4 * 5 / 10 = 4.
    o.SetStepOutput(false, 5, 0.03, 5);
    EXPECT_DOUBLE_EQ(o.TestCurrent, 4);
    o.TypH = 0;
    o.SetStepOutput(false, 1, 0, 0);
    o.SetStepOutput(false, 5, 0, 0);
    EXPECT_EQ(o.ValueNow, 6);
    o.SetStepOutput(false, 5, 2.5, 2.5);  // k = 2.5 / 2.5 = 1: halfway to the target
    // From 6 towards the target 2, halfway is (6 + 2) / 2 = 4. The value before the tick is kept
    // in ValuePrev.
    EXPECT_DOUBLE_EQ(o.ValueNow, 4);
    EXPECT_DOUBLE_EQ(o.ValuePrev, 6);

    // 3U0 ramps drive the voltage of the 3U0 phase.
    o.TypH = 1;
    o.StepKind = 14;
    o.T3U0 = 10;
    o.ValueBegin = 0;
    o.ValueEnd = 20;
    o.SetStepOutput(false, 1, 0, 0);
    EXPECT_TRUE(o.Directional);
    // The 3U0 ramp has its own time, T3U0: 0 + 20 * 5 / 10 = 10. The call with 2 after it takes
    // the voltage away.
    o.SetStepOutput(false, 5, 0.03, 5);
    EXPECT_DOUBLE_EQ(o.PhaseVoltage, 10);
    o.SetStepOutput(false, 2, 0, 0);
    EXPECT_EQ(o.PhaseVoltage, 0);
}

TEST(ObjMRZC, TheAngleSweepStepsEveryFourthTick) {
    TObjMRZC o;
    o.StepKind = 16;
    o.SweepDir = 1;
    o.dPhi = 1;
    o.TPausePOrgan = 0.1;
    o.Iust3I0 = 0.02;
    o.Ust3U0 = 10;
    o.SetStepOutput(true, 1, 0, 0);
    EXPECT_EQ(o.CurrentAngle, 0);
    // The sweep runs at 1.2 times the settings: 0.02 * 1.2 = 0.024 and 10 * 1.2 = 12.
    EXPECT_DOUBLE_EQ(o.TestCurrent, 0.024);
    EXPECT_DOUBLE_EQ(o.PhaseVoltage, 12);
    EXPECT_EQ(o.PhiEvent1, -1);
    std::vector<double> angles;
    for (int tick = 0; tick < 8; ++tick) {
        o.SetStepOutput(false, 5, 0.03, 0);
        angles.push_back(o.CurrentAngle);
    }
    // Three ticks of 0.03 make 0.09, less than the pause of 0.1, and the fourth makes 0.12, so the
    // angle moves by dPhi. The waiting time then starts again from zero: if the 0.02 left over
    // were carried on, the second move would come one tick earlier.
    EXPECT_EQ(angles, (std::vector<double>{0, 0, 0, 1, 1, 1, 1, 2}));
    o.SweepDir = 0;  // falling from 360
    o.SetStepOutput(false, 1, 0, 0);
    EXPECT_EQ(o.CurrentAngle, 360);
    o.TPausePOrgan = 0;  // no pause: a step at every tick
    o.SetStepOutput(false, 5, 0.03, 0);
    EXPECT_EQ(o.CurrentAngle, 359);
}

TEST(ObjMRZC, CharacteristicHasTheStagesThatAreOn) {
    TObjMRZC o(kMrzsVariant05L);
    o.MSZ1 = o.MSZ2 = o.MSZ3 = true;
    // EnabledMSZ stands above the stage switches: without it the curve stays empty although all
    // three stages are on.
    o.BuildCharacteristic();
    EXPECT_TRUE(o.MTZCharacteristic.Stages.empty());  // МТЗ absent
    EXPECT_EQ(o.ActiveHIT, &o.MTZCharacteristic);
    o.EnabledMSZ = true;
    o.TypH2 = 1;
    o.BuildCharacteristic();
    ASSERT_EQ(o.MTZCharacteristic.Stages.size(), 3u);
    const double iNom = o.NominalCurrent();
    EXPECT_EQ(o.MTZCharacteristic.Stages[0]->Curve->Name, "III");
    // The stages are stored from the third to the first, and their currents as multiples of the
    // nominal current, so they are multiplied back before the comparison.
    EXPECT_DOUBLE_EQ(o.MTZCharacteristic.Stages[0]->ISet * iNom, o.Iust3);
    EXPECT_EQ(o.MTZCharacteristic.Stages[1]->Curve->GetKind(), hkMRZS05M);
    EXPECT_EQ(o.MTZCharacteristic.Stages[2]->Curve->GetKind(), hkDefTime);
    EXPECT_DOUBLE_EQ(o.MTZCharacteristic.GetFirstStageCurrent() * iNom, o.Iust3);
}

TEST(ObjMRZC, FaultDiagramPutsTheStepOnItsPhases) {
    TObjMRZC o;
    o.TestCurrent = 3;
    o.CurrentAngle = 20;
    o.Directional = true;
    o.PhaseVoltage = 15;
    o.Chanal3U0 = 1;
    o.FaultType = 3;  // C - A
    o.BuildFaultDiagram();
    // A reference into the object, so the second BuildFaultDiagram below shows through it without
    // being fetched again.
    const TVectDiagramGeneral& r = o.FaultRegime;
    EXPECT_EQ(r.Phase(0).Value, 0);
    EXPECT_EQ(r.Phase(1).Value, 15);
    EXPECT_EQ(r.Phase(1).Angle, 0);
    EXPECT_EQ(r.Ia.Value, 3);
    EXPECT_EQ(r.Ia.Angle, 20);
    EXPECT_EQ(r.Ib.Value, 0);
    // The fault current returns through phase C, so its angle is opposite to that of phase A: 20 -
    // 180 = -160.
    EXPECT_EQ(r.Ic.Angle, -160);

    // Negative sequence: I1 = 1 A, I2 = the step value, so Ia = 1 + I2.
    o.FaultType = 7;
    o.TestCurrent = 0.5;
    o.Directional = false;
    o.BuildFaultDiagram();
    // Both sequences are in phase on A, 1 + 0.5 = 1.5. The comparison allows a small error because
    // the phase value comes from a vector sum.
    EXPECT_NEAR(r.Ia.Value, 1.5, 1e-9);
    // PhaseVoltage is still 15, but a step that is not directional puts no voltage on the phases.
    EXPECT_EQ(r.Phase(1).Value, 0);
}
