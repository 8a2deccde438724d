#pragma once
// Complex arithmetic of the distance fault calculations: guarded divisions (a failed division
// gives the caller's fallback instead of an infinity), polar forms in degrees, the source EMFs
// and the loop impedances of the fault model, and the phases of each fault type.

#include "graphlib/core/Arrays.h"
#include "testsys/modules/distance/ParamDyst.h"

class TVector;

namespace faultmath {

TComplex Add(const TComplex& a, const TComplex& b);
TComplex Sub(const TComplex& a, const TComplex& b);
TComplex Mul(const TComplex& a, const TComplex& b);
TComplex Scale(const TComplex& a, double k);
/// a / b; false (out untouched) when b is zero or the quotient is not finite.
bool Div(const TComplex& a, const TComplex& b, TComplex& out);
/// a / b, 0 + j0 when that fails.
TComplex DivOrZero(const TComplex& a, const TComplex& b);
/// a / b; false (out untouched) when b is 0 or the quotient is not finite.
bool Div(double a, double b, double& out);
/// a / b, 0 when that fails.
double DivOrZero(double a, double b);

double Mag(const TComplex& c);
/// atan2 in degrees, -180..180, 0 for zero.
double Ang(const TComplex& c);
/// m at angle a (degrees); a negative m gives the opposite vector.
TComplex Polar(double m, double a);

/// The stored value and angle of a vector as a complex number.
TComplex Of(const TVector& v);
/// v := m at angle a (value first, then angle, each through the vector's rounding and limits).
void Set(TVector& v, double m, double a);
/// v := c (its magnitude and angle).
void Set(TVector& v, const TComplex& c);

/// Angle offsets of the phase EMFs from EA: 0, -120, +120.
inline constexpr double kPhaseOffset[3] = {0, -120, 120};

/// The source of the model: the three EMF angles and EMFs.
struct TSource {
    double Phi[3] = {};
    TComplex E[3];
    /// From EA and EAAngle of the model.
    explicit TSource(const TParamDyst& m);
    /// EA's angle := phiA, the three angles and EMFs follow (magnitude EA).
    void SetAngleA(double ea, double phiA);
};

/// The loop impedance of a phase-to-earth fault at Z: (1 + kL)*Z, or R*(1 + RE/RL) +
/// jX*(1 + XE/XL) in the RE/RL model (any other model code counts as kL).
TComplex LoopImpedance(const TParamDyst& m, const TComplex& z);
/// The source loop impedance (1 + kS)*ZS.
TComplex SourceLoopImpedance(const TParamDyst& m);

/// The phases of a phase-to-phase fault (type 1..3): the pair P, Q and the healthy phase H.
struct TPairPhases {
    int P, Q, H;
};
TPairPhases PairPhases(TFaultType type);
/// The faulted phase of a phase-to-earth fault (type 4..6) and its two healthy phases in
/// phase order.
struct TEarthPhases {
    int F, G1, G2;
};
TEarthPhases EarthPhases(TFaultType type);

inline bool IsPairFault(TFaultType t) {
    return t >= kFaultAB && t <= kFaultCA;
}
inline bool IsEarthFault(TFaultType t) {
    return t >= kFaultAN && t <= kFaultCN;
}

}  // namespace faultmath
