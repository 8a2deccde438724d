/*
 * Locates a fault from the record of one line end. Calculate passes the substation to the base
 * calculation, which prepares the phasors and calls back CalcLocation; that finds the per-unit
 * distance d for the detected fault type and lets the base turn its reactance into a distance
 * along the sections. The other methods set, copy, store and reset the source impedances together
 * with the substation.
 */
#include "faultloc/DataKZ1.h"

#include <cmath>

namespace {

/// Built on first use: the headers convert their texts with tables of their own.
const TKZFileKind& Files() {
    // The base class keeps a reference to this object, not a copy, so it has to outlive the method
    // objects.
    static const TKZFileKind files = {
        "mirvas.kz1",
        TDataFileHeader::Make("KZ1", "V1.2", "Data of KZ1", "Fault location"),
        TDataFileHeader::Make("LK1", "V1.2", "Lib of KZ1", "Fault location"),
        true,
    };
    return files;
}

}  // namespace

TDataKZ1::TDataKZ1() : TDataKZ(Files()) {
    SetDefaults();
}

void TDataKZ1::SetDefaults() {
    TDataKZ::SetDefaults();
    RSys1 = XSys1 = RSys2 = XSys2 = 0;
    Substation.SetDefaults();
}

void TDataKZ1::Assign(const TDataKZ1& Source) {
    AssignBase(Source);
    RSys1 = Source.RSys1;
    XSys1 = Source.XSys1;
    RSys2 = Source.RSys2;
    XSys2 = Source.XSys2;
    Substation.Assign(Source.Substation);
}

int TDataKZ1::Calculate() {
    TDataAvar& d = Substation.FaultData;
    return TDataKZ::Calculate(kzOneEnded, Substation, Substation, Substation, d, d, d);
}

int TDataKZ1::CalcLocation() {
    TCfgSystem& S = Substation;
    S.CalcImpedances();
    DetectFaultType(S);
    if (FaultType == kzTypeNone) return kzTypeUndetermined;
    const TDataAnalys& P = S.FaultData.PreFault;
    const TDataAnalys& F = S.FaultData.Fault;
    const TKZComplex Z1 = S.Z1, Z0 = S.Z0;
    double d = 0;
    try {
        if (FaultType <= 2) {
            const size_t k = static_cast<size_t>(FaultType);
            const TKZComplex U = F[kzPhaseU + k];
            const TKZComplex I = F[kzPhaseI + k];
            const TKZComplex dI = F[kzPhaseI + k] - P[kzPhaseI + k];
            // The zero-sequence current in the convention of the phase entries it is combined
            // with: (Ia + Ib + Ic) / 3 of the fault instant.
            const TKZComplex I0f = (F[kzPhaseI] + F[kzPhaseI + 1] + F[kzPhaseI + 2]) / 3.0;
            // A single-phase fault has equal positive- and negative-sequence changes: dI without
            // its zero-sequence part holds two such shares, and the factor 1.5 makes them the
            // three that form the fault current.
            const TKZComplex dIf = 1.5 * (dI - I0f);
            const TKZComplex Zs1(RSys1, XSys1), Zs2(RSys2, XSys2);
            const TKZComplex k0 = KZDiv(Z0 - Z1, 3.0 * Z1);
            // With Z0 = 3 Z1, k0 is 2/3 and the loop current becomes I + 2 I0f.
            const TKZComplex Iloop = I + k0 * 3.0 * I0f;
            const TKZComplex u = KZDiv(U, Iloop * Z1);
            const TKZComplex zs2 = KZDiv(Zs2, Z1);
            // Coefficients of d² - K1 d + K2 = K3 Rf, with d and Rf real. The imaginary part gives
            // Rf; put into the real part, it leaves d² - 2p d + q = 0.
            const TKZComplex K1 = u + 1.0 + zs2;
            const TKZComplex K2 = u * (zs2 + 1.0);
            const TKZComplex K3 = KZDiv(dIf, Iloop * Z1) * (KZDiv(Zs1 + Zs2, Z1) + 1.0);
            const double r3 = KZDiv(K3.real(), K3.imag());
            const double p = 0.5 * (K1.real() - K1.imag() * r3);
            const double q = K2.real() - K2.imag() * r3;
            // Takes the smaller root: p = 1.2 and q = 0.8 give 1.2 - sqrt(0.64) = 0.4. Without a
            // real root d becomes 0, the recording end.
            d = p * p - q < 0 ? 0 : p - std::sqrt(p * p - q);
            const double rf = KZDiv(K2.imag(), K3.imag()) - d * KZDiv(K1.imag(), K3.imag());
            FaultResistance = rf < 0 ? 0 : rf;
        } else {
            TKZComplex Zf;
            const auto loop = [&](size_t x, size_t y) {
                return KZDiv(F[kzPhaseU + x] - F[kzPhaseU + y], F[kzPhaseI + x] - F[kzPhaseI + y]);
            };
            switch (FaultType) {
                case 3:
                case 7:
                    Zf = loop(0, 1);
                    break;
                case 4:
                case 8:
                    Zf = loop(1, 2);
                    break;
                case 5:
                case 9:
                    Zf = loop(2, 0);
                    break;
                default:
                    Zf = KZDiv(F[kzPhaseU], F[kzPhaseI]);
                    break;
            }
            d = KZDiv(Zf.imag(), Z1.imag());
        }
        Distance = d;
    } catch (const TKZArithmeticError&) {
        return kzImpossible;
    }
    // For d = 0.4 and a line reactance of 20 ohm, the point sought lies at 8 ohm.
    return DistanceFromReactance(S, d * Z1.imag());
}

void TDataKZ1::WriteBody(ByteWriter& W) const {
    Write(W);
    for (double v : {RSys1, XSys1, RSys2, XSys2}) W.F64(v);
    Substation.Write(W);
}

// The values carry no names, so the order must stay that of WriteBody.
void TDataKZ1::ReadBody(ByteReader& R) {
    Read(R);
    for (double* v : {&RSys1, &XSys1, &RSys2, &XSys2}) *v = R.F64();
    Substation.Read(R);
}

void TDataKZ1::ResetAfterRead() {
    Substation.ClearFaultData();
    Substation.Device.ClearSections();
    SetDefaults();
}
