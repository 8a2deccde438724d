#pragma once
// A distance vector diagram on the test set's ranges with its own fault model: EA 57.74 V at
// 0°, Z = 3 + j4 ohm (5 ohm at 53.13°), kL = 0.5, ZS = j2 ohm, kS = 1, I = 2 A, U = 20 V.

#include <gtest/gtest.h>

#include <cmath>

#include "graphlib/core/NumericUtils.h"
#include "testsys/modules/distance/VectDiagramDyst.h"

struct Phasor {
    double m, a;  // magnitude, angle [deg]
};

/// The difference of two angles brought into -180..180.
inline double AngleDiff(double a, double b) {
    double d = std::fmod(a - b, 360.0);
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return d;
}

class DiagramFixture : public ::testing::Test {
protected:
    DiagramFixture() : d(&config) {
        d.SetMaxRange();
        d.Model = &m;
        m.ZTest = {3, 4};
        m.KL = {0.5, 0};
        m.ZS = {0, 2};
        m.KS = {1, 0};
        m.SetCurrent = 2;
        m.SetVoltage = 20;
    }

    void Calc(TFaultType type, TFixedParamKind kind) {
        m.FaultType = type;
        m.FixedKind = kind;
        d.CalcVectors();
    }

    Phasor Vec(int k) const { return {d.Phase(k).Value, d.Phase(k).Angle}; }

    /// The six vectors against expected ones: voltages within vTol, currents within iTol,
    /// angles (of vectors not near zero) within aTol degrees.
    void ExpectVectors(const Phasor (&want)[6], double vTol, double iTol, double aTol,
                       const std::string& what) const {
        for (int k = 0; k < 6; ++k) {
            const Phasor got = Vec(k);
            EXPECT_NEAR(got.m, want[k].m, k < 3 ? vTol : iTol) << what << " vector " << k;
            if (want[k].m > 1e-3) {
                EXPECT_NEAR(AngleDiff(got.a, want[k].a), 0, aTol) << what << " vector " << k;
            }
        }
    }

    TConfigGeneral config;
    TParamDyst m;
    TVectDiagramDyst d;
};
