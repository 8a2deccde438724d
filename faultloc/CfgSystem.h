#pragma once
// One line end ("substation") of fault location: the record chosen for it, that record's time
// shift, its recorder and line sections, the fault data read from the record, and the length
// and impedance sums of its sections.

#include <array>
#include <string>

#include "faultloc/CfgDevice.h"
#include "faultloc/KZComplex.h"
#include "graphlib/core/Arrays.h"

/// The fifteen phasor quantities of one line end at one instant. Entries 0..5 are U1, I1, U2,
/// I2, U0, I0 built from the cosine-referenced phasors X = A - jB of the fundamental; entries
/// 6..11 are Ua, Ub, Uc, Ia, Ib, Ic as B + jA (= j·X); 12..14 are unused. Magnitudes are peak
/// values in the record's units times the channel factor.
struct TDataAnalys {
    std::array<TKZComplex, 15> E{};
    TKZComplex& operator[](size_t i) { return E[i]; }
    const TKZComplex& operator[](size_t i) const { return E[i]; }
};

/// Phasor entries of TDataAnalys.
enum TKZEntry : size_t {
    kzU1 = 0,
    kzI1 = 1,
    kzU2 = 2,
    kzI2 = 3,
    kzU0 = 4,
    kzI0 = 5,
    kzPhaseU = 6,  // Ua, Ub, Uc at 6, 7, 8
    kzPhaseI = 9,  // Ia, Ib, Ic at 9, 10, 11
};

/// The fault data of one line end: the raw samples of the six mapped channels (no factor, no
/// time shift) and the phasors before the fault and during it. Never stored in files.
struct TDataAvar {
    std::array<MasReal, 6> Times;   // [s] per quantity (TKZQuantity)
    std::array<MasReal, 6> Values;  // recorded values per quantity
    TDataAnalys PreFault;
    TDataAnalys Fault;

    /// All six time arrays hold samples.
    bool IsComplete() const;
};

class TCfgSystem {
public:
    TCfgSystem() { SetDefaults(); }

    TCfgDevice Device;
    std::string RecordFileName;  // full path of this line end's fault record
    double TimeShift = 0;        // [s] added to every sample time before the calculation
    TDataAvar FaultData;         // never copied by Assign, never stored
    double LineLength = 0;       // [km] valid after CalcImpedances
    TKZComplex Z1{};             // [ohm] sum of the sections' R1 + jX1
    TKZComplex Z0{};             // [ohm] sum of the sections' R0 + jX0

    /// Record name empty, time shift 0, the device's defaults; the fault data stay.
    void SetDefaults();
    /// Copies the record name, the time shift and the device; not the fault data nor the sums.
    void Assign(const TCfgSystem& Source);

    /// Record name (length-prefixed), time shift (Double), the device block.
    void Write(ByteWriter& F) const;
    void Read(ByteReader& F);

    /// Empties the twelve sample arrays; the phasors keep their values.
    void ClearFaultData();
    /// Line length, Z1 and Z0 over the device's sections in list order.
    void CalcImpedances();
};
