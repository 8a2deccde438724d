/*
 * Locates a fault from the records of both line ends. Calculate has the base prepare both sets of
 * phasors, after which CalcLocation detects the fault type at the end with the larger current,
 * rules out faults beyond the line, and solves for the reactance from substation 1.
 * LargestCurrentEnd also serves the branched-line method.
 */
#include "faultloc/DataKZ2.h"

#include <cmath>

size_t LargestCurrentEnd(const std::vector<const TCfgSystem*>& ends, double& Imax) {
    Imax = 0;
    // An index into `ends`, not a substation number; it stays 0 when the list is empty or no
    // current exceeds zero.
    size_t ref = 0;
    for (size_t e = 0; e < ends.size(); ++e)
        for (size_t k = 0; k < 3; ++k) {
            const double m = std::abs(ends[e]->FaultData.Fault[kzPhaseI + k]);
            if (m > Imax) {
                Imax = m;
                ref = e;
            }
        }
    return ref;
}

namespace {

/// Built on first use: the headers convert their texts with tables of their own.
const TKZFileKind& Files() {
    static const TKZFileKind files = {
        "mirvas.kz2",
        TDataFileHeader::Make("KZ2", "V1.2", "Data of KZ2", "Fault location"),
        TDataFileHeader::Make("LK2", "V1.2", "Lib of KZ2", "Fault location"),
        false,
    };
    return files;
}

}  // namespace

TDataKZ2::TDataKZ2() : TDataKZ(Files()) {
    SetDefaults();
}

void TDataKZ2::SetDefaults() {
    TDataKZ::SetDefaults();
    Substation1.SetDefaults();
    Substation2.SetDefaults();
}

void TDataKZ2::Assign(const TDataKZ2& Source) {
    AssignBase(Source);
    Substation1.Assign(Source.Substation1);
    Substation2.Assign(Source.Substation2);
}

int TDataKZ2::Calculate() {
    TDataAvar none;
    return TDataKZ::Calculate(kzTwoEnded, Substation1, Substation2, Substation2,
                              Substation1.FaultData, Substation2.FaultData, none);
}

int TDataKZ2::CalcLocation() {
    if (!RecordA || !RecordB) return kzNoSignal;
    TCfgSystem& S1 = Substation1;
    TCfgSystem& S2 = Substation2;
    // The sign is flipped in the records themselves, so CalcLocation needs freshly calculated
    // phasors: a second run on the same ones would flip them back.
    NegateCurrents(S1);
    NegateCurrents(S2);
    S1.CalcImpedances();
    S2.CalcImpedances();
    double Imax = 0;
    const size_t ref = LargestCurrentEnd({&S1, &S2}, Imax);
    DetectFaultType(ref == 0 ? S1 : S2);
    if (FaultType == kzTypeNone) return kzTypeUndetermined;

    const TDataAnalys& F1 = S1.FaultData.Fault;
    const TDataAnalys& F2 = S2.FaultData.Fault;
    double X = 0;
    if (FaultType == kzThreePhase) {
        // Current that enters at one end and leaves at the other nearly cancels in the sum. With
        // Imax = 1000 A, a sum below 50 A means a fault outside.
        if (0.05 * Imax > std::abs(F1[kzI1] + F2[kzI1])) return kzOutside;
        // Both ends in the same equation as below, with the positive-sequence quantities that
        // a three-phase fault leaves alone: the impedance seen at one end alone would take the
        // fault resistance, fed from the other end too, for line.
        try {
            X = KZDiv(F1[kzU1] - F2[kzU1] - F2[kzI1] * S1.Z1, F1[kzI1] + F2[kzI1]).imag();
        } catch (const TKZArithmeticError&) {
            return kzImpossible;
        }
    } else {
        const double Imax2 = std::max(std::abs(F1[kzI2]), std::abs(F2[kzI2]));
        if (0.05 * Imax2 > std::abs(F1[kzI2] + F2[kzI2])) return kzOutside;
        try {
            // Equates the fault voltage seen from both ends. With Z1 = j10, U1 = j6, U2 = j4 and
            // both currents 1, (j6 - j4 - j10) / 2 = -j4: the negated currents make X negative,
            // here -4, and the magnitude taken at the end gives 4 ohm.
            X = KZDiv(F1[kzU2] - F2[kzU2] - F2[kzI2] * S1.Z1, F1[kzI2] + F2[kzI2]).imag();
        } catch (const TKZArithmeticError&) {
            return kzOutside;
        }
    }
    ReferenceSystem = 1;
    return DistanceFromReactance(S1, std::abs(X));
}

void TDataKZ2::WriteBody(ByteWriter& W) const {
    Write(W);
    Substation1.Write(W);
    Substation2.Write(W);
}

void TDataKZ2::ReadBody(ByteReader& R) {
    Read(R);
    Substation1.Read(R);
    Substation2.Read(R);
}

void TDataKZ2::ResetAfterRead() {
    Substation1.ClearFaultData();
    Substation2.ClearFaultData();
    // Only substation 1 carries the line sections used for the impedance and the distance.
    Substation1.Device.ClearSections();
    SetDefaults();
}
