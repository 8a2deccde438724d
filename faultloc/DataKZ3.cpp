#include "faultloc/DataKZ3.h"

#include <cmath>
#include <limits>

#include "faultloc/DataKZ2.h"

namespace {

bool Recorded(const TDataKZ3& d, size_t k) {
    return k == 0 ? d.RecordA : k == 1 ? d.RecordB : d.RecordC;
}

/// The largest of some magnitudes (a later one replaces an earlier one only when larger).
double Largest(std::initializer_list<TKZComplex> values) {
    double m = 0;
    for (const TKZComplex& v : values) m = std::max(m, std::abs(v));
    return m;
}

/// The currents that meet at the fault nearly cancel: the fault lies behind a line end.
bool NearlyCancel(double largest, TKZComplex sum) {
    return 0.05 * largest > std::abs(sum);
}

}  // namespace

namespace {

/// Built on first use: the headers convert their texts with tables of their own.
const TKZFileKind& Files() {
    static const TKZFileKind files = {
        "mirvas.kz3",
        TDataFileHeader::Make("KZ3", "V1.1", "Data of KZ3", "Fault location"),
        TDataFileHeader::Make("LK3", "V1.1", "Lib of KZ3", "Fault location"),
        false,
    };
    return files;
}

}  // namespace

TDataKZ3::TDataKZ3() : TDataKZ(Files()) {
    SetDefaults();
}

void TDataKZ3::SetDefaults() {
    TDataKZ::SetDefaults();
    SystemZ.fill({});
    for (TCfgSystem& s : Substation) s.SetDefaults();
}

void TDataKZ3::Assign(const TDataKZ3& Source) {
    AssignBase(Source);
    SystemZ = Source.SystemZ;
    for (size_t k = 0; k < 3; ++k) Substation[k].Assign(Source.Substation[k]);
}

int TDataKZ3::Calculate() {
    return TDataKZ::Calculate(kzBranched, Substation[0], Substation[1], Substation[2],
                              Substation[0].FaultData, Substation[1].FaultData,
                              Substation[2].FaultData);
}

int TDataKZ3::CalcLocation() {
    BranchFlag = false;
    std::vector<const TCfgSystem*> recorded;
    std::vector<size_t> index;
    for (size_t k = 0; k < 3; ++k)
        if (Recorded(*this, k)) {
            NegateCurrents(Substation[k]);
            recorded.push_back(&Substation[k]);
            index.push_back(k);
        }
    for (TCfgSystem& s : Substation) s.CalcImpedances();
    if (recorded.size() < 2) return kzNoSignal;

    double Imax = 0;
    const size_t ref = LargestCurrentEnd(recorded, Imax);
    DetectFaultType(*recorded[ref]);
    if (FaultType == kzTypeNone) return kzTypeUndetermined;

    double X = 0;
    int code = kzFound;
    try {
        code = recorded.size() == 3 ? LocateThreeRecords(Imax, X)
                                    : LocateTwoRecords(index[0], index[1], X);
    } catch (const TKZArithmeticError&) {
        return kzImpossible;
    }
    if (code != kzFound) return code;
    return DistanceFromReactance(Substation[static_cast<size_t>(ReferenceSystem - 1)], std::abs(X));
}

int TDataKZ3::LocateThreeRecords(double Imax, double& X) {
    std::array<TKZComplex, 3> U1, I1, U2, I2, Z;
    for (size_t k = 0; k < 3; ++k) {
        const TDataAnalys& F = Substation[k].FaultData.Fault;
        U1[k] = F[kzU1];
        I1[k] = F[kzI1];
        U2[k] = F[kzU2];
        I2[k] = F[kzI2];
        Z[k] = Substation[k].Z1;
    }
    ReferenceSystem = 0;

    if (FaultType == kzThreePhase) {
        if (NearlyCancel(Imax, I1[0] + I1[1] + I1[2])) return kzOutside;
        std::array<double, 3> UT;
        for (size_t k = 0; k < 3; ++k) UT[k] = std::abs(U1[k] + I1[k] * Z[k]);
        // The two healthy branches see the same tap voltage: the pair that agrees best, within
        // 5 % of substation 1's pre-fault voltage, leaves the faulted branch. (The tap voltage
        // of a bolted fault is small, so that every pair may agree within the tolerance.)
        const double tolerance = 0.05 * std::abs(Substation[0].FaultData.PreFault[kzU1]);
        const std::array<std::pair<double, int32_t>, 3> pairs = {{
            {std::abs(UT[0] - UT[1]), 3},
            {std::abs(UT[2] - UT[1]), 1},
            {std::abs(UT[0] - UT[2]), 2},
        }};
        double closest = tolerance;
        for (const auto& [difference, faulted] : pairs)
            if (difference < closest) {
                closest = difference;
                ReferenceSystem = faulted;
            }
        if (ReferenceSystem == 0) return kzImpossible;
        const size_t b = static_cast<size_t>(ReferenceSystem - 1);
        X = KZDiv(U1[b], I1[b]).imag();
        return kzFound;
    }

    const TKZComplex sum = I2[0] + I2[1] + I2[2];
    if (NearlyCancel(Largest({I2[0], I2[1], I2[2]}), sum)) return kzOutside;
    // Each hypothesis i (fault on branch i) estimates the impedance from substation i to the
    // fault twice, through the tap voltage seen from each of the other two ends; the faulted
    // branch is the one whose two estimates agree best. A negative estimate puts the fault
    // behind that hypothesis's substation.
    double best = std::numeric_limits<double>::max();
    for (size_t i = 0; i < 3; ++i) {
        const size_t j = (i + 1) % 3, c = (i + 2) % 3;
        TKZComplex A, B;
        try {
            A = KZDiv(U2[c] + I2[c] * Z[c] + (I2[c] + I2[j]) * Z[i] - U2[i], sum);
            B = KZDiv(U2[j] + I2[j] * Z[j] + (I2[c] + I2[j]) * Z[i] - U2[i], sum);
        } catch (const TKZArithmeticError&) {
            return kzOutside;
        }
        if (A.imag() < 0 || B.imag() < 0) {
            ReferenceSystem = static_cast<int32_t>(i + 1);
            return kzOutside;
        }
        const double d = std::abs(A.imag() - B.imag());
        if (d < best) {
            best = d;
            ReferenceSystem = static_cast<int32_t>(i + 1);
            X = std::abs(A.imag() + B.imag()) / 2;
        }
    }
    return kzFound;
}

int TDataKZ3::LocateTwoRecords(size_t P, size_t Q, double& X) {
    if (FaultType == kzThreePhase) return kzImpossible;
    const size_t M = 3 - P - Q;
    const TDataAnalys& FP = Substation[P].FaultData.Fault;
    const TDataAnalys& FQ = Substation[Q].FaultData.Fault;
    const TKZComplex U2P = FP[kzU2], I2P = FP[kzI2], U2Q = FQ[kzU2], I2Q = FQ[kzI2];
    const TKZComplex Za = Substation[P].Z1, Zb = Substation[Q].Z1, Zc = Substation[M].Z1;
    const TKZComplex Zs = SystemZ[M];

    TKZComplex Ga, Gb, e1, e2;
    try {
        // The negative-sequence current from the tap into the unrecorded branch, from the tap
        // voltage seen from Q (right when P's branch is faulted) and seen from P.
        e1 = KZDiv(U2Q + I2Q * Zb, Zc + Zs);
        e2 = KZDiv(U2P + I2P * Za, Zc + Zs);
        Ga = KZDiv(U2Q - U2P + I2Q * Zb + I2Q * Za + e1 * Za, I2P + I2Q + e1);
        Gb = KZDiv(U2P - U2Q + I2P * Za + I2P * Zb + e2 * Zb, I2P + I2Q + e2);
    } catch (const TKZArithmeticError&) {
        return kzOutside;
    }
    const bool onP = Ga.imag() < Za.imag() && Gb.imag() > Zb.imag();
    // The currents into the fault under the chosen hypothesis nearly cancel: the fault lies
    // behind a line end.
    const TKZComplex e = onP ? e1 : e2;
    if (NearlyCancel(Largest({I2P, I2Q, e}), I2P + I2Q + e)) return kzOutside;

    ReferenceSystem = static_cast<int32_t>((onP ? P : Q) + 1);
    X = onP ? Ga.imag() : Gb.imag();
    const double branchX = onP ? Za.imag() : Zb.imag();
    const double nearTap = std::abs(X - branchX) / branchX;
    if (std::isfinite(nearTap) && nearTap < 0.05) {
        BranchFlag = true;
        // A fault at the tap or on the third branch gives the whole branch, as measured a
        // hair beyond it or short of it: never "outside the lines".
        if (X > branchX) X = branchX;
    }
    return kzFound;
}

void TDataKZ3::WriteBody(ByteWriter& W) const {
    Write(W);
    for (const TKZComplex& z : SystemZ) {
        W.F64(z.real());
        W.F64(z.imag());
    }
    for (const TCfgSystem& s : Substation) s.Write(W);
}

void TDataKZ3::ReadBody(ByteReader& R) {
    Read(R);
    for (TKZComplex& z : SystemZ) {
        const double r = R.F64();
        z = TKZComplex(r, R.F64());
    }
    for (TCfgSystem& s : Substation) s.Read(R);
}

void TDataKZ3::ResetAfterRead() {
    for (TCfgSystem& s : Substation) {
        s.ClearFaultData();
        s.Device.ClearSections();
    }
    SetDefaults();
}
