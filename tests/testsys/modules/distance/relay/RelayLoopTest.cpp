// The emulated distance relay measures what the distance test puts on the test set: for every
// fault type, every fixed quantity and both earth models, the six vectors of the fault
// calculation at a test point select that fault type and give back the point's impedance.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "tests/emulators/testset/DistanceRelay.h"
#include "testsys/modules/distance/ParamDyst.h"
#include "testsys/modules/distance/VectDiagramDyst.h"
#include "testsys/shell/config/ConfigGeneral.h"

namespace {

using C = std::complex<double>;

std::array<C, 6> Phasors(const TVectDiagramDyst& d) {
    std::array<C, 6> ph;
    for (int k = 0; k < 6; ++k)
        ph[static_cast<size_t>(k)] = std::polar(d.Phase(k).Value, d.Phase(k).Angle * M_PI / 180);
    return ph;
}

}  // namespace

TEST(RelayLoop, TheRelayMeasuresTheTestPointOfEveryFaultType) {
    TConfigGeneral config;
    for (TEarthModelKind earth : {kEarthModelKL, kEarthModelRERL}) {
        for (TFixedParamKind fixed : {kFixedCurrent, kFixedVoltage, kFixedSourceZ}) {
            for (TFaultType type = kFaultABC; type <= kFaultCN; ++type) {
                TParamDyst model;
                model.EarthModel = earth;
                model.KL = {0.6, 0.1};
                model.RERL = 0.8;
                model.XEXL = 1.3;
                model.ZS = {0.4, 3};
                model.KS = {0.8, 0};
                model.FixedKind = fixed;
                model.SetCurrent = 3;
                model.SetVoltage = 20;
                model.FaultType = type;
                model.ZTest = {2.5, 6};
                TVectDiagramDyst d(&config);
                d.SetRangeFromConfig(true);
                d.Model = &model;
                d.CalcVectors();
                const auto ph = Phasors(d);
                const std::string what = "earth model " + std::to_string(earth) + ", fixed " +
                                         std::to_string(fixed) + ", type " + std::to_string(type);
                ASSERT_EQ(testset::DzFaultType(ph, 0.1, 0.1), type) << what;
                const C z = testset::DzLoopImpedance(ph, type, {0.6, 0.1}, earth == kEarthModelRERL,
                                                     0.8, 1.3);
                // The vectors carry 2 decimals of a volt and 3 of an ampere.
                EXPECT_NEAR(z.real(), 2.5, 0.03) << what;
                EXPECT_NEAR(z.imag(), 6, 0.03) << what;
            }
        }
    }
}
