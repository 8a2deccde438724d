// The linear model and the turbine-generator model of system 2 under the synchronizer's
// raise and lower commands.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "testsys/modules/synchro/ObjSynchro.h"
#include "testsys/shell/settings/Settings.h"

namespace {

constexpr double kTick = 0.055;

class GeneratorModel : public ::testing::Test {
protected:
    void SetUp() override {
        DeviceRangeTable = MakeDeviceRangeTable();
        o.F2Run = 49.5;
        o.U2Run = 110;
    }
    void Ticks(int n, TSynchroCommands cmd = {}) {
        for (int i = 0; i < n; ++i) o.ApplyModelCommands(cmd, kTick);
    }
    TObjSynchro o;
};

TEST_F(GeneratorModel, LinearModelCommandsByTable) {
    o.Mode = smLinearModel;
    struct Row {
        TSynchroCommands cmd;
        double dU, dF;  // change per tick
    };
    const Row rows[] = {
        {{true, false, false, false}, 0.5 * kTick, 0},
        {{false, true, false, false}, -0.5 * kTick, 0},
        {{false, false, true, false}, 0, 0.1 * kTick},
        {{false, false, false, true}, 0, -0.1 * kTick},
        {{true, true, false, false}, 0, 0},  // opposite commands cancel
        {{true, false, false, true}, 0.5 * kTick, -0.1 * kTick},
        {{}, 0, 0},
    };
    for (const Row& r : rows) {
        o.U2Run = 110;
        o.F2Run = 49.5;
        o.ApplyModelCommands(r.cmd, kTick);
        EXPECT_NEAR(o.U2Run, 110 + r.dU, 1e-12);
        EXPECT_NEAR(o.F2Run, 49.5 + r.dF, 1e-12);
    }
}

TEST_F(GeneratorModel, LinearModelStaysWithinWhatTheTestSetCanOutput) {
    o.Mode = smLinearModel;
    o.dUdt = 100;
    o.dfdt = 1000;
    o.U2Run = 1;
    o.F2Run = 2;
    Ticks(10, {false, true, false, true});
    EXPECT_EQ(o.U2Run, 0);
    EXPECT_EQ(o.F2Run, DeviceRangeTable.FreqMin);
    EXPECT_EQ(o.LimitReached, TSynchroLimit::UMin);  // both held: the voltage is named
    o.U2Run = 120;
    Ticks(10, {true, false, false, false});
    EXPECT_EQ(o.U2Run, DeviceRangeTable.UMaxAC);
    EXPECT_EQ(o.LimitReached, TSynchroLimit::UMax);
    // A command away from the limit frees it; the frequency alone is named too.
    Ticks(1, {false, true, false, false});
    EXPECT_EQ(o.LimitReached, TSynchroLimit::None);
    o.F2Run = DeviceRangeTable.FreqMax;
    Ticks(1, {false, false, true, false});
    EXPECT_EQ(o.LimitReached, TSynchroLimit::FMax);
    EXPECT_EQ(o.F2Run, DeviceRangeTable.FreqMax);
}

TEST_F(GeneratorModel, NonlinearModelStaysWithinWhatTheTestSetCanOutput) {
    o.Mode = smNonlinearModel;
    // Limits that let the governor and the regulator drive below zero as well.
    o.ModelParams.MuMin = -1;
    o.ModelParams.UrMin = -1;
    o.InitGeneratorModel();
    ASSERT_TRUE(o.ApplyModelCommands({}, kTick));
    EXPECT_EQ(o.LimitReached, TSynchroLimit::None);  // the steady state lies inside
    // Setpoints far above (the speed's at 31 p.u., 1550 Hz): the regulator's ceiling
    // (2.5 p.u., 250 V) and the speed they lead to lie beyond the test set.
    o.VoltageSetpoint += 3;
    o.SpeedSetpoint += 30;
    double highestU = 0, highestF = 0;
    for (int i = 0; i < 30000; ++i) {
        ASSERT_TRUE(o.ApplyModelCommands({}, kTick));
        highestU = std::max(highestU, o.U2Run);
        highestF = std::max(highestF, o.F2Run);
    }
    EXPECT_EQ(highestU, DeviceRangeTable.UMaxAC);
    EXPECT_EQ(highestF, DeviceRangeTable.FreqMax);
    EXPECT_EQ(o.LimitReached, TSynchroLimit::UMax);
    EXPECT_EQ(o.U2Prev, o.U2Run);
    EXPECT_EQ(o.F2Prev, o.F2Run);
    // And below: no negative voltage, no frequency under the lowest.
    o.VoltageSetpoint = -10;
    o.SpeedSetpoint = -10;
    double lowestU = 1e9, lowestF = 1e9;
    for (int i = 0; i < 30000; ++i) {
        ASSERT_TRUE(o.ApplyModelCommands({}, kTick));
        lowestU = std::min(lowestU, o.U2Run);
        lowestF = std::min(lowestF, o.F2Run);
    }
    EXPECT_EQ(lowestU, 0);
    EXPECT_EQ(lowestF, DeviceRangeTable.FreqMin);
    EXPECT_EQ(o.LimitReached, TSynchroLimit::UMin);
}

TEST_F(GeneratorModel, InitPutsTheModelInItsSteadyState) {
    o.InitGeneratorModel();
    EXPECT_NEAR(o.TurbineTorque, 0.0099, 1e-12);
    EXPECT_NEAR(o.SpeedSetpoint, 0.99066, 1e-12);
    EXPECT_NEAR(o.VoltageSetpoint, 1.122, 1e-12);
    EXPECT_EQ(o.F2Prev, 49.5);
    EXPECT_EQ(o.U2Prev, 110);
    o.Mode = smNonlinearModel;
    Ticks(200);
    EXPECT_NEAR(o.F2Run, 49.5, 1e-9);
    EXPECT_NEAR(o.U2Run, 110, 1e-9);
}

TEST_F(GeneratorModel, RaiseFrequencyRaisesTheSpeedSetpointAndTheUnitFollows) {
    o.Mode = smNonlinearModel;
    o.InitGeneratorModel();
    o.ApplyModelCommands({}, kTick);
    Ticks(1, {false, false, true, false});
    EXPECT_NEAR(o.SpeedSetpoint, 0.99066 + 0.1 * kTick / 50, 1e-12);
    EXPECT_NEAR(o.F2Run, 49.500073929543504, 1e-9);
    EXPECT_NEAR(o.TurbineTorque, 0.010061315608130113, 1e-12);
    // Settles at w = Kro wset / (Kro - Kop) while the governor stays inside its limits.
    Ticks(2000);
    const double w = -15 * o.SpeedSetpoint / (-15 - 0.01);
    EXPECT_NEAR(o.F2Run, 50 * w, 1e-6);
    EXPECT_NEAR(o.F2Run, 49.5054963, 1e-6);
    EXPECT_NEAR(o.U2Run, 110, 1e-9);  // the voltage part is untouched
}

TEST_F(GeneratorModel, GovernorAtItsLimitDrivesTheTorqueTowardsMuMax) {
    o.Mode = smNonlinearModel;
    o.ModelParams.MuMax = 0.0105;
    o.InitGeneratorModel();
    // A setpoint whose steady state would need more than MuMax: the governor stays limited,
    // the torque goes to MuMax with Tt and the unit speeds up with Tj / Kop.
    o.SpeedSetpoint += 0.07;
    Ticks(200);
    EXPECT_NEAR(o.TurbineTorque, 0.0105, 1e-7);
    const double f = o.F2Run;
    Ticks(200);
    EXPECT_GT(o.F2Run, f);
    EXPECT_LT(o.F2Run, 50 * 0.0105 / 0.01);  // w = MuMax / Kop at the end
}

TEST_F(GeneratorModel, VoltageSettlesAtFiftyFirstsOfTheSetpoint) {
    o.Mode = smNonlinearModel;
    o.InitGeneratorModel();
    Ticks(20, {true, false, false, false});
    const double setpoint = o.VoltageSetpoint;
    EXPECT_NEAR(setpoint, 1.122 + 20 * 0.5 * kTick / 100, 1e-12);
    Ticks(4000);
    EXPECT_NEAR(o.U2Run / 100, 50.0 / 51 * setpoint, 1e-6);
}

TEST_F(GeneratorModel, NoTimeNoStep) {
    o.Mode = smNonlinearModel;
    o.InitGeneratorModel();
    o.SpeedSetpoint += 0.01;
    o.StepGeneratorModel(0);
    o.StepGeneratorModel(-0.01);
    EXPECT_EQ(o.F2Run, 49.5);
    EXPECT_EQ(o.U2Run, 110);
}

TEST_F(GeneratorModel, ANumericErrorFailsTheStepAndChangesNothing) {
    o.Mode = smNonlinearModel;
    o.InitGeneratorModel();
    ASSERT_TRUE(o.ApplyModelCommands({}, kTick));
    const double f = o.F2Run, u = o.U2Run, torque = o.TurbineTorque;
    for (int part = 0; part < 2; ++part) {
        TObjSynchro broken;
        broken.Config = o.Config;
        broken.Mode = smNonlinearModel;
        broken.F2Run = broken.F2Prev = f;
        broken.U2Run = broken.U2Prev = u;
        broken.TurbineTorque = torque;
        // Per-unit values cannot be formed: no jump to 50 Hz or 0 V, the step fails.
        (part == 0 ? broken.Config.FreqNom : broken.Config.RangeAC.URange.Default) = 0;
        EXPECT_FALSE(broken.ApplyModelCommands({}, kTick)) << part;
        EXPECT_EQ(broken.F2Run, f) << part;
        EXPECT_EQ(broken.U2Run, u) << part;
        EXPECT_EQ(broken.TurbineTorque, torque) << part;
    }
}

TEST(GeneratorModelDialog, GainsBelowZeroAndLimitsOnTheirSides) {
    TModelParams p;
    double lo = 0, hi = 0;
    for (size_t k : {size_t(2), size_t(7)}) {  // Kro, K0u: never 0
        ASSERT_TRUE(ModelParamLimits(k, p, lo, hi));
        EXPECT_LT(hi, 0) << k;
        EXPECT_LT(lo, -1e300) << k;
    }
    ASSERT_TRUE(ModelParamLimits(8, p, lo, hi));  // K1u may be 0
    EXPECT_EQ(hi, 0);
    ASSERT_TRUE(ModelParamLimits(3, p, lo, hi));
    EXPECT_EQ(std::make_pair(lo, hi), std::make_pair(0.0, p.MuMax));
    ASSERT_TRUE(ModelParamLimits(10, p, lo, hi));
    EXPECT_EQ(lo, p.UrMin);
    ASSERT_TRUE(ModelParamLimits(0, p, lo, hi));
    EXPECT_EQ(lo, 0);
    EXPECT_FALSE(ModelParamLimits(11, p, lo, hi));
}

TEST_F(GeneratorModel, ZeroGainsLeaveTheirSetpoints) {
    o.ModelParams.Kro = 0;
    o.ModelParams.K0u = 0;
    o.SpeedSetpoint = 0.7;
    o.VoltageSetpoint = 0.8;
    o.InitGeneratorModel();
    EXPECT_EQ(o.SpeedSetpoint, 0.7);
    EXPECT_EQ(o.VoltageSetpoint, 0.8);
    EXPECT_NEAR(o.TurbineTorque, 0.0099, 1e-12);
    o.Mode = smNonlinearModel;
    Ticks(5);
    EXPECT_TRUE(std::isfinite(o.F2Run));
    EXPECT_TRUE(std::isfinite(o.U2Run));
}

}  // namespace
