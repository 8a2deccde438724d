/*
 * Gives the fault calculations their complex arithmetic and turns the fault model's settings into
 * source EMFs and loop impedances. Operations on two complex numbers go through
 * CalcComplexOperation, and the DivOrZero forms rest on the guarded Div, so one test decides when
 * a quotient counts. Angles are in degrees throughout. Phases are indexed 0, 1, 2 for A, B, C, and
 * the phase tables at the end use the same indices as the arrays of TSource.
 */
#include "testsys/modules/distance/FaultMath.h"

#include <cmath>

#include "graphlib/core/NumericUtils.h"
#include "testsys/regimes/Vector.h"

namespace faultmath {

namespace {

TComplex Op(const TComplex& a, char op, const TComplex& b) {
    TComplex r;
    CalcComplexOperation(a, op, b, r);
    return r;
}

bool Finite(const TComplex& c) {
    return std::isfinite(c.Re) && std::isfinite(c.Im);
}

}  // namespace

TComplex Add(const TComplex& a, const TComplex& b) {
    return Op(a, '+', b);
}
TComplex Sub(const TComplex& a, const TComplex& b) {
    return Op(a, '-', b);
}
TComplex Mul(const TComplex& a, const TComplex& b) {
    return Op(a, '*', b);
}
TComplex Scale(const TComplex& a, double k) {
    return {a.Re * k, a.Im * k};
}

bool Div(const TComplex& a, const TComplex& b, TComplex& out) {
    // Parts near 1e-200 square to 0 and so count as a zero divisor too.
    if (b.Re * b.Re + b.Im * b.Im == 0) return false;
    const TComplex q = Op(a, '/', b);
    // A tiny divisor can pass the first test and still overflow the quotient.
    if (!Finite(q)) return false;
    out = q;
    return true;
}

TComplex DivOrZero(const TComplex& a, const TComplex& b) {
    TComplex q;
    return Div(a, b, q) ? q : TComplex{};
}

bool Div(double a, double b, double& out) {
    if (b == 0) return false;
    const double q = a / b;
    if (!std::isfinite(q)) return false;
    out = q;
    return true;
}

double DivOrZero(double a, double b) {
    double q = 0;
    return Div(a, b, q) ? q : 0.0;
}

double Mag(const TComplex& c) {
    return CalcComplexMagnitude(c);
}
double Ang(const TComplex& c) {
    return CalcComplexAngle(c);
}
TComplex Polar(double m, double a) {
    return PolarToComplex(MakeComplexPolar(m, a));
}

TComplex Of(const TVector& v) {
    return Polar(v.Value, v.Angle);
}

void Set(TVector& v, double m, double a) {
    v.SetValue(m);
    v.SetAngle(a);
}

void Set(TVector& v, const TComplex& c) {
    Set(v, Mag(c), Ang(c));
}

TSource::TSource(const TParamDyst& m) {
    SetAngleA(m.EA, m.EAAngle);
}

void TSource::SetAngleA(double ea, double phiA) {
    for (int k = 0; k < 3; ++k) {
        Phi[k] = phiA + kPhaseOffset[k];
        E[k] = Polar(ea, Phi[k]);
    }
}

TComplex LoopImpedance(const TParamDyst& m, const TComplex& z) {
    // Resistance and reactance grow separately: with RE/RL = 1 and XE/XL = 0.5, 2 + j4 becomes 4 +
    // j6.
    if (m.EarthModel == kEarthModelRERL) return {z.Re * (1 + m.RERL), z.Im * (1 + m.XEXL)};
    return Mul(Add({1, 0}, m.KL), z);
}

TComplex SourceLoopImpedance(const TParamDyst& m) {
    return Mul(Add({1, 0}, m.KS), m.ZS);
}

TPairPhases PairPhases(TFaultType type) {
    switch (type) {
        case kFaultBC:
            return {1, 2, 0};
        case kFaultCA:
            return {2, 0, 1};
        default:
            // Serves AB and, without an error, any type that is no phase-to-phase fault.
            return {0, 1, 2};
    }
}

TEarthPhases EarthPhases(TFaultType type) {
    switch (type) {
        case kFaultBN:
            return {1, 2, 0};
        case kFaultCN:
            return {2, 0, 1};
        default:
            return {0, 1, 2};
    }
}

}  // namespace faultmath
