// The current transformers' direction on the wire: a fault diagram sent through the real link
// to the emulated test set comes out with its currents as calculated (into the line) or turned
// by 180° (towards the busbars), the voltages as they are; the emulated relay of the same
// direction measures the test point either way, and the link records the diagram's phasors.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

#include "graphlib/core/NumericUtils.h"
#include "tests/emulators/testset/DistanceRelay.h"
#include "tests/testsys/shell/link/LinkFixture.h"
#include "testsys/modules/distance/ParamDyst.h"
#include "testsys/modules/distance/VectDiagramDyst.h"
#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/shell/service/ServiceCommands.h"

namespace {

using C = std::complex<double>;

class CTDirectionLink : public LinkFixture {
protected:
    void SetUp() override {
        LinkFixture::SetUp();
        DeviceRangeTable = MakeDeviceRangeTable();
        ASSERT_TRUE(Connect());
        DataModuleCom = link.get();
    }
    void TearDown() override { DataModuleCom = nullptr; }
};

/// The phasors referred to Ua's angle.
std::array<C, 6> FromUa(std::array<C, 6> ph) {
    const C turn = std::conj(ph[0]) / std::abs(ph[0]);
    for (C& p : ph) p *= turn;
    return ph;
}

}  // namespace

TEST_F(CTDirectionLink, TheCurrentsGoOutTurnedTowardsTheBusbarsAndTheRelayMeasuresThePoint) {
    TConfigGeneral config;
    TParamDyst model;
    model.ZS = {0.4, 3};
    model.KL = {0.6, 0};
    model.SetCurrent = 3;
    model.FaultType = kFaultAN;
    model.ZTest = {2, 4};
    for (TCTDirection direction : {kCTIntoLine, kCTToBusbars}) {
        SCOPED_TRACE(direction);
        model.CTDirection = direction;
        link->CTDirection = direction;  // as the distance window hands it over
        TVectDiagramDyst d(&config);
        d.SetRangeFromConfig(true);
        d.Model = &model;
        d.CalcVectors();
        std::array<C, 6> set;
        for (int k = 0; k < 6; ++k)
            set[static_cast<size_t>(k)] =
                std::polar(d.Phase(k).Value, d.Phase(k).Angle * std::numbers::pi / 180);

        d.SendOutputs(false);
        ASSERT_TRUE(Await(
            loop, [&] { return std::abs(emulator.Phasors()[0]) > 0; }, "the output", 1000));
        const auto out = FromUa(emulator.Phasors());
        const auto expected = FromUa(set);
        for (size_t k = 0; k < 6; ++k) {
            const C want = k >= 3 && direction == kCTToBusbars ? -expected[k] : expected[k];
            EXPECT_NEAR(std::abs(out[k] - want), 0, 0.01) << k;
        }

        testset::DistanceRelay relay(emulator);
        relay.KL = {0.6, 0};
        relay.CTToBusbars = direction == kCTToBusbars;
        loop.Advance(20);
        ASSERT_EQ(relay.FaultType(), kFaultAN);
        const C z = relay.LoopImpedance(kFaultAN);
        EXPECT_NEAR(z.real(), 2, 0.03);
        EXPECT_NEAR(z.imag(), 4, 0.03);

        // What the link keeps of the output (the run result's source) is the diagram's.
        ASSERT_FALSE(link->OutputStepsAC.empty());
        for (int k = 3; k < 6; ++k)
            EXPECT_NEAR(
                NormalizeAngle180(link->OutputStepsAC.back().Outputs[k].Angle - d.Phase(k).Angle),
                0, 0.02)
                << k;
        link->StopOutput();
        ASSERT_TRUE(Await(
            loop, [&] { return !emulator.Running(); }, "the stop", 1000));
    }
}
