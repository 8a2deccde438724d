// Solving the fault model back from an edited phase vector: the edited quantity becomes an
// input, the test point (and for some edits the source angle) is recomputed from it by
// inverting the forward formula of the fixed quantity and fault type, and the dependent
// vectors are rewritten with the forward formulas.

#include <algorithm>
#include <cmath>

#include "graphlib/core/NumericUtils.h"
#include "testsys/modules/distance/FaultMath.h"
#include "testsys/modules/distance/VectDiagramDyst.h"

using namespace faultmath;

namespace {

constexpr double kDegPerRad = 57.29577951308232;
constexpr double kRadPerDeg = 1 / kDegPerRad;

double AcosDeg(double x) {
    const double a = std::acos(x) * kDegPerRad;
    return std::isfinite(a) ? a : 0.0;
}

double AsinDeg(double x) {
    const double a = std::asin(x) * kDegPerRad;
    return std::isfinite(a) ? a : 0.0;
}

// One solving pass. The working source and loop impedances are prepared once per call and
// carried from the first pass to the second.
class Coupling {
public:
    Coupling(TVectDiagramDyst& d, TParamDyst& m)
        : d_(d),
          m_(m),
          src_(m),
          zLoop_(LoopImpedance(m, m.ZTest)),
          zsLoop_(SourceLoopImpedance(m)) {}

    /// The vector `edited` (0..5 = Ua..Ic, -1 none) changed; angleEdit for a typed angle.
    void Pass(int edited, bool angleEdit) {
        if (edited < 0) return;
        const bool isU = edited < 3;
        const int x = edited % 3;
        const TFaultType type = m_.FaultType;
        switch (m_.FixedKind) {
            case kFixedCurrent:
                if (type == kFaultABC)
                    CurrentThreePhase(isU, x);
                else if (IsPairFault(type))
                    CurrentPair(isU, x, angleEdit);
                else if (IsEarthFault(type))
                    CurrentEarth(isU, x);
                break;
            case kFixedVoltage:
                if (type == kFaultABC)
                    VoltageThreePhase(isU, x);
                else if (IsPairFault(type))
                    VoltagePair(isU, x);
                else if (IsEarthFault(type))
                    VoltageEarth(isU, x);
                break;
            case kFixedSourceZ:
                if (type == kFaultABC)
                    SourceThreePhase(isU, x);
                else if (IsPairFault(type))
                    SourcePair(isU, x);
                else if (IsEarthFault(type))
                    SourceEarth(isU, x);
                break;
            default:
                break;
        }
    }

private:
    TVector& U(int k) { return d_.Phase(k); }
    TVector& I(int k) { return d_.Phase(3 + k); }
    TComplex Z() const { return m_.ZTest; }
    // A test point that overflowed is no test point: 0 + j0, as a failed division gives.
    void SetZ(const TComplex& z) {
        m_.ZTest = std::isfinite(z.Re) && std::isfinite(z.Im) ? z : TComplex{};
    }

    // ---- shared formulas ----

    // The other two of a phase set follow phase x: the next in phase order at -120, the one
    // after at +120, taking x's value too when withValue.
    void Follow(TVector& (Coupling::*set)(int), int x, bool withValue) {
        TVector& v = (this->*set)(x);
        TVector& next = (this->*set)((x + 1) % 3);
        TVector& after = (this->*set)((x + 2) % 3);
        if (withValue) {
            next.SetValue(v.Value);
            after.SetValue(v.Value);
        }
        next.SetAngle(v.Angle - 120);
        after.SetAngle(v.Angle + 120);
    }

    // Z := |Z| at a new angle.
    void TurnZ(double angle) { SetZ(Polar(Mag(Z()), angle)); }

    // Z from a resistance/reactance pair of the loop (RE/RL model).
    void SetZFromLoopRX(const TComplex& zl) {
        SetZ({DivOrZero(zl.Re, 1 + m_.RERL), DivOrZero(zl.Im, 1 + m_.XEXL)});
    }

    bool RERLModel() const { return m_.EarthModel == kEarthModelRERL; }
    TComplex OnePlusKL() const { return Add({1, 0}, m_.KL); }

    // Z from the faulted phase's loop voltage and current.
    void ZFromLoop(const TComplex& uF, const TComplex& iF) {
        if (RERLModel())
            SetZFromLoopRX(DivOrZero(uF, iF));
        else
            SetZ(DivOrZero(uF, Mul(OnePlusKL(), iF)));
    }

    // Z from the source EMF and the loop current (source impedance fixed).
    void ZFromSourceLoop(const TComplex& eF, const TComplex& iF) {
        if (RERLModel()) {
            TComplex q;
            if (!Div(eF, iF, q)) {
                SetZ({});
                return;
            }
            SetZFromLoopRX(Sub(q, zsLoop_));
        } else {
            SetZ(DivOrZero(Sub(eF, Mul(zsLoop_, iF)), Mul(OnePlusKL(), iF)));
        }
    }

    // Z from the source and the pair current I_Q (source impedance fixed).
    void ZFromSourcePair(int p, int q) {
        const TComplex iQ = Of(I(q));
        const TComplex num = Sub(Sub(src_.E[q], src_.E[p]), Scale(Mul(iQ, m_.ZS), 2));
        SetZ(DivOrZero(num, Scale(iQ, 2)));
    }

    // Z of a pair fault from its two voltages and currents.
    void ZFromPair(int p, int q) {
        SetZ(DivOrZero(Sub(Of(U(p)), Of(U(q))), Sub(Of(I(p)), Of(I(q)))));
    }

    // The source turns: EA to phiA, the working EMFs with it.
    void TurnSource(double phiA) {
        m_.EAAngle = phiA;
        src_.SetAngleA(m_.EA, m_.EAAngle);
    }

    // The source turns so that the EMF of phase x lies at `angle`.
    void SourceFollows(int x, double angle) { TurnSource(angle - kPhaseOffset[x]); }

    void RecomputeLoop() { zLoop_ = LoopImpedance(m_, Z()); }

    // The healthy voltage of a phase-to-earth fault with the source impedance fixed.
    TComplex HealthyVoltage(int g, const TComplex& iF) {
        return Sub(src_.E[g], Mul(m_.KS, Mul(m_.ZS, iF)));
    }

    bool ZS0() const { return Mag(m_.ZS) == 0; }

    // ---- current fixed ----

    void CurrentThreePhase(bool isU, int x) {
        if (isU)
            Follow(&Coupling::U, x, true);
        else
            Follow(&Coupling::I, x, false);
        SetZ(DivOrZero(Of(U(0)), Of(I(0))));
    }

    // An angle outside lo..hi goes to the nearer end.
    static void LimitAngle(TVector& v, double lo, double hi) {
        if (v.Angle < lo)
            v.SetAngle(lo);
        else if (v.Angle > hi)
            v.SetAngle(hi);
    }

    void CurrentPair(bool isU, int x, bool angleEdit) {
        const TPairPhases f = PairPhases(m_.FaultType);
        TVector &uP = U(f.P), &uQ = U(f.Q), &uH = U(f.H);
        const double ea = m_.EA;
        if (isU && x == f.P && !angleEdit) {
            uP.SetValue(std::clamp(uP.Value, ea / 2, std::max(ea, ea / 2)));
            const double aq = AcosDeg(DivOrZero(ea, 2 * uP.Value));
            uP.SetAngle(src_.Phi[f.H] + 180 + aq);
            Set(uQ, uP.Value, src_.Phi[f.H] + 180 - aq);
            ZFromPair(f.P, f.Q);
        } else if (isU && x == f.Q && !angleEdit) {
            uQ.SetValue(std::clamp(uQ.Value, ea / 2, std::max(ea, ea / 2)));
            const double aq = AcosDeg(DivOrZero(ea, 2 * uQ.Value));
            uQ.SetAngle(src_.Phi[f.H] + 180 - aq);
            Set(uP, uQ.Value, src_.Phi[f.H] + 180 + aq);
            ZFromPair(f.P, f.Q);
        } else if (isU && x == f.P) {
            const double h = HealthyAngle(uH);
            const double aq = LimitPairAngleP(uP, h);
            uP.SetValue(DivOrZero(uH.Value / 2, std::cos(aq * kRadPerDeg)));
            Set(uQ, uP.Value, h + 180 - aq);
            ZFromPair(f.P, f.Q);
        } else if (isU && x == f.Q) {
            const double h = HealthyAngle(uH);
            const double aq = LimitPairAngleQ(uQ, h);
            uQ.SetValue(DivOrZero(uH.Value / 2, std::cos(aq * kRadPerDeg)));
            Set(uP, uQ.Value, h + 180 + aq);
            ZFromPair(f.P, f.Q);
        } else if (isU) {  // the healthy voltage turns the source
            SourceFollows(f.H, uH.Angle);
            const TComplex line = Sub(src_.E[f.P], src_.E[f.Q]);
            double q = 0;
            const double zAbs = Mag(Z()), phiZ = Ang(Z());
            double magnitude = Div(Mag(line), 2 * m_.RealCurrent, q) ? q - zAbs : 0;
            if (!std::isfinite(magnitude)) magnitude = 0;
            m_.ZSForCurrent = Polar(magnitude, phiZ);
            I(f.P).SetAngle(Ang(line) - phiZ);
            I(f.Q).SetAngle(I(f.P).Angle - 180);
            Set(uP, Sub(src_.E[f.P], Mul(Of(I(f.P)), m_.ZSForCurrent)));
            Set(uQ, Sub(src_.E[f.Q], Mul(Of(I(f.Q)), m_.ZSForCurrent)));
            ZFromPair(f.P, f.Q);
        } else if (x == f.P) {
            I(f.Q).SetAngle(I(f.P).Angle - 180);
            TurnZ(Ang(Sub(src_.E[f.P], src_.E[f.Q])) - I(f.P).Angle);
        } else if (x == f.Q) {
            I(f.P).SetAngle(I(f.Q).Angle + 180);
            TurnZ(Ang(Sub(src_.E[f.P], src_.E[f.Q])) - I(f.P).Angle);
        }
    }

    // The healthy voltage's angle brought into 0..360 and stored.
    static double HealthyAngle(TVector& uH) {
        uH.SetAngle(NormalizeAnglePositive(uH.Angle));
        return uH.Angle;
    }

    // U_P's angle held to its arc beyond the healthy voltage (stored angles lie in
    // -360..360); the angle aq of U_P from the direction h + 180, 0..60.
    double LimitPairAngleP(TVector& uP, double h) {
        const double a = uP.Angle;
        double shift;  // aq = a - h + shift, window h - shift .. h - shift + 60
        if (h < 120)
            shift = a >= 0 ? -180 : 180;
        else if (h < 180)
            shift = 180;
        else
            shift = a >= 0 ? 180 : 540;
        LimitAngle(uP, h - shift, h - shift + 60);
        return uP.Angle - h + shift;
    }

    // The same for U_Q: aq = h - a + shift, window h + shift - 60 .. h + shift.
    double LimitPairAngleQ(TVector& uQ, double h) {
        const double a = uQ.Angle;
        double shift;
        if (h < 180)
            shift = a >= 0 ? 180 : -180;
        else if (h < 240)
            shift = -180;
        else
            shift = a >= 0 ? -180 : -540;
        LimitAngle(uQ, h + shift - 60, h + shift);
        return h - uQ.Angle + shift;
    }

    void CurrentEarth(bool isU, int x) {
        const TEarthPhases f = EarthPhases(m_.FaultType);
        TVector &uF = U(f.F), &iF = I(f.F);
        if (isU && x == f.F) {
            uF.SetValue(std::clamp(uF.Value, 0.0, std::max(m_.EA, 0.0)));
            ZFromLoop(Of(uF), Of(iF));
            U(f.G1).SetAngle(uF.Angle - 120);
            U(f.G2).SetAngle(uF.Angle + 120);
        } else if (isU) {
            // The voltages turn with the source while the currents stay: the loop turns by
            // as much. Z follows from the loop itself, which with a complex kL or the RE/RL
            // model differs from turning Z to the angle between U_F and I_F.
            Follow(&Coupling::U, x, false);
            ZFromLoop(Of(uF), Of(iF));
            TurnSource(U(0).Angle);
        } else if (x == f.F) {
            ZFromLoop(Of(uF), Of(iF));
        }
    }

    // ---- voltage fixed ----

    void VoltageThreePhase(bool isU, int x) {
        if (isU) {
            Follow(&Coupling::U, x, false);
            TurnSource(U(0).Angle);
            TurnZ(U(x).Angle - I(x).Angle);
        } else {
            SetZ(DivOrZero(Of(U(x)), Of(I(x))));
            Follow(&Coupling::I, x, true);
        }
    }

    void VoltagePair(bool isU, int x) {
        const TPairPhases f = PairPhases(m_.FaultType);
        TVector &uP = U(f.P), &uQ = U(f.Q), &uH = U(f.H);
        TVector &iP = I(f.P), &iQ = I(f.Q);
        const double u = m_.RealVoltage;
        const double lineAngle = Ang(Sub(src_.E[f.P], src_.E[f.Q]));
        if (!isU) {
            if (x == f.P) {
                const double zAbs = DivOrZero(u, 2 * iP.Value);
                SetZ(Polar(zAbs, lineAngle - iP.Angle));
                Set(iQ, iP.Value, iP.Angle + 180);
            } else if (x == f.Q) {
                const double zAbs = DivOrZero(u, 2 * iQ.Value);
                Set(iP, iQ.Value, iQ.Angle + 180);
                SetZ(Polar(zAbs, lineAngle - iP.Angle));
            }
            return;
        }
        const double aq = AsinDeg(DivOrZero(u, 2 * uP.Value));
        if (x == f.P) {
            uQ.SetAngle(uP.Angle - 2 * aq);
            uH.SetAngle(uP.Angle - aq - 180);
        } else if (x == f.Q) {
            uP.SetAngle(uQ.Angle + 2 * aq);
            uH.SetAngle(uQ.Angle + aq - 180);
        } else {
            uQ.SetAngle(uH.Angle + 180 - aq);
            uP.SetAngle(uH.Angle + 180 + aq);
        }
        // The healthy voltage keeps its EMF, so the source follows it; the loop voltage turned
        // against the fixed currents gives Z (U_P alone over I_P is not the loop).
        SourceFollows(f.H, uH.Angle);
        ZFromPair(f.P, f.Q);
    }

    void VoltageEarth(bool isU, int x) {
        const TEarthPhases f = EarthPhases(m_.FaultType);
        if (isU) {
            Follow(&Coupling::U, x, false);
            TurnSource(U(0).Angle);
            ZFromLoop(Of(U(f.F)), Of(I(f.F)));
        } else if (x == f.F) {
            ZFromLoop(Of(U(f.F)), Of(I(f.F)));
        }
    }

    // ---- source impedance fixed ----

    void SourceThreePhase(bool isU, int x) {
        const TComplex eA = src_.E[0];
        if (isU && !ZS0()) {
            Follow(&Coupling::U, x, true);
            const TComplex uA = Of(U(0));
            SetZ(DivOrZero(Mul(uA, m_.ZS), Sub(eA, uA)));
            Set(I(0), DivOrZero(eA, Add(m_.ZS, Z())));
            Follow(&Coupling::I, 0, true);
        } else if (isU) {
            SourceFollows(x, U(x).Angle);
            U((x + 1) % 3).SetAngle(src_.Phi[(x + 1) % 3]);
            U((x + 2) % 3).SetAngle(src_.Phi[(x + 2) % 3]);
            I(x).SetAngle(U(x).Angle - Ang(Z()));
            Follow(&Coupling::I, x, false);
        } else {
            Follow(&Coupling::I, x, true);
            const TComplex iA = Of(I(0));
            SetZ(DivOrZero(Sub(eA, Mul(m_.ZS, iA)), iA));
            Set(U(0), DivOrZero(Mul(src_.E[0], Z()), Add(m_.ZS, Z())));
            Follow(&Coupling::U, 0, true);
        }
    }

    void SourcePair(bool isU, int x) {
        const TPairPhases f = PairPhases(m_.FaultType);
        const TComplex* e = src_.E;
        auto voltageBehindSource = [&](int k) { Set(U(k), Sub(e[k], Mul(Of(I(k)), m_.ZS))); };
        if (!isU && x != f.H) {
            const int y = x == f.P ? f.Q : f.P;
            Set(U(f.H), e[f.H]);
            Set(I(y), I(x).Value, I(x).Angle - 180);
            voltageBehindSource(f.P);
            voltageBehindSource(f.Q);
            ZFromSourcePair(f.P, f.Q);
        } else if (isU && x != f.H && !ZS0()) {
            const int y = x == f.P ? f.Q : f.P;
            Set(U(f.H), e[f.H]);
            Set(I(x), DivOrZero(Sub(e[x], Of(U(x))), m_.ZS));
            Set(I(y), I(x).Value, I(x).Angle - 180);
            voltageBehindSource(y);
            ZFromSourcePair(f.P, f.Q);
        } else if (isU && x != f.H) {
            SourceFollows(x, U(x).Angle);
            U((x + 1) % 3).SetAngle(src_.Phi[(x + 1) % 3]);
            U((x + 2) % 3).SetAngle(src_.Phi[(x + 2) % 3]);
            Set(I(f.Q), DivOrZero(Sub(e[f.Q], e[f.P]), Scale(Z(), 2)));
            Set(I(f.P), I(f.Q).Value, I(f.Q).Angle + 180);
        } else if (isU) {
            SourceFollows(f.H, U(f.H).Angle);
            Set(I(f.Q), DivOrZero(Sub(e[f.Q], e[f.P]), Scale(Add(m_.ZS, Z()), 2)));
            Set(I(f.P), I(f.Q).Value, I(f.Q).Angle - 180);
            voltageBehindSource(f.P);
            voltageBehindSource(f.Q);
        }
    }

    void SourceEarth(bool isU, int x) {
        const TEarthPhases f = EarthPhases(m_.FaultType);
        const TComplex* e = src_.E;
        TVector &uF = U(f.F), &iF = I(f.F);
        const int healthy[2] = {f.G1, f.G2};
        auto healthyFromSource = [&] {
            for (int g : healthy) Set(U(g), HealthyVoltage(g, Of(iF)));
        };
        const bool ks0 = Mag(m_.KS) == 0;
        if (!isU) {
            if (x != f.F) return;
            ZFromSourceLoop(e[f.F], Of(iF));
            RecomputeLoop();
            Set(uF, Mul(Of(iF), zLoop_));
            healthyFromSource();
        } else if (x == f.F && !ZS0()) {
            const TComplex u = Of(uF);
            const TComplex rest = Sub(e[f.F], u);
            if (RERLModel())
                SetZFromLoopRX(DivOrZero(Mul(u, zsLoop_), rest));
            else
                SetZ(DivOrZero(Mul(u, zsLoop_), Mul(OnePlusKL(), rest)));
            RecomputeLoop();
            Set(iF, DivOrZero(Of(uF), zLoop_));
            healthyFromSource();
        } else if (x == f.F) {
            SourceFollows(f.F, uF.Angle);
            Set(iF, DivOrZero(Of(uF), zLoop_));
            for (int g : healthy) U(g).SetAngle(src_.Phi[g]);
        } else if (ZS0() || ks0) {
            SourceFollows(x, U(x).Angle);
            const int other = x == f.G1 ? f.G2 : f.G1;
            U(other).SetAngle(src_.Phi[other]);
            Set(iF, DivOrZero(e[f.F], Add(zsLoop_, zLoop_)));
            Set(uF, Mul(Of(iF), zLoop_));
        } else {
            const int other = x == f.G1 ? f.G2 : f.G1;
            Set(iF, DivOrZero(Sub(e[x], Of(U(x))), Mul(m_.KS, m_.ZS)));
            Set(U(other), HealthyVoltage(other, Of(iF)));
            ZFromSourceLoop(e[f.F], Of(iF));
            RecomputeLoop();
            Set(uF, Mul(Of(iF), zLoop_));
        }
    }

    TVectDiagramDyst& d_;
    TParamDyst& m_;
    TSource src_;
    TComplex zLoop_;
    TComplex zsLoop_;
};

}  // namespace

bool TVectDiagramDyst::ApplyCoupling(TVector* changed, bool angleChanged, TVectInputMode,
                                     TVectInputMode) {
    if (!Model || !changed) return true;
    int edited = -1;
    for (int k = 0; k < 6; ++k)
        if (&Phase(k) == changed) edited = k;
    Coupling coupling(*this, *Model);
    bool result = true;
    for (int pass = 0; pass < 2; ++pass) {
        RangeLimitHit = false;
        coupling.Pass(edited, angleChanged);
        if (!RangeLimitHit) {
            result = true;
            break;
        }
        // A vector was cut at its maximum: back to the edited vector's previous state, and
        // solve once more from there.
        changed->SetValue(changed->PrevValue);
        changed->SetAngle(changed->PrevAngle);
        result = false;
    }
    return result;
}
