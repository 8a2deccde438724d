#pragma once
// The fault model of the distance test: a three-phase source (EMF EA behind the source
// impedance ZS, earth factor kS), a line whose positive-sequence impedance to the fault is the
// test point Z = R + jX with its earth-return compensation (kL, or RE/RL and XE/XL), the fault
// type and the one quantity held fixed during the test. The distance vector diagram turns it
// into the six outputs and solves it back when the user edits an output.
//
// Units: voltages in V (kV when the configuration works in primary values), currents in A
// (kA), impedances in ohms (secondary or primary), angles in degrees. Complex values are
// (Re, Im) pairs.

#include <array>
#include <cstdint>
#include <string>

#include "graphlib/core/Arrays.h"
#include "platform/ByteStream.h"
#include "testsys/shell/report/ReportPage.h"

class TConfigGeneral;

/// Earth model of the line (`EarthModel`).
using TEarthModelKind = int32_t;
enum : TEarthModelKind { kEarthModelKL = 0, kEarthModelRERL = 1 };

/// Direction of the current transformers (`CTDirection`).
using TCTDirection = int32_t;
enum : TCTDirection { kCTIntoLine = 0, kCTToBusbars = 1 };

/// The quantity held fixed during the test (`FixedKind`).
using TFixedParamKind = int32_t;
enum : TFixedParamKind { kFixedCurrent = 0, kFixedVoltage = 1, kFixedSourceZ = 2 };

/// Fault types: 0 A-B-C, 1 A-B, 2 B-C, 3 C-A, 4 A-N, 5 B-N, 6 C-N, 7 independent vectors.
using TFaultType = int32_t;
enum : TFaultType {
    kFaultABC = 0,
    kFaultAB = 1,
    kFaultBC = 2,
    kFaultCA = 3,
    kFaultAN = 4,
    kFaultBN = 5,
    kFaultCN = 6,
    kFaultIndependent = 7,
};

/// The fixed-parameter block: stored and copied as one 48-byte record (kind, 4 padding bytes
/// carried as they stand, five doubles). A test point keeps a copy of it.
struct TFixedParamBlock {
    static constexpr size_t kSize = 48;

    TFixedParamKind FixedKind = kFixedCurrent;
    uint32_t Padding = 0;    // bytes 4..7, part of the stored record
    double SetCurrent = 0;   // [A | kA] test current as entered
    double RealCurrent = 0;  // [A | kA] test current used
    double SetVoltage = 0;   // [V | kV] test voltage as entered
    double RealVoltage = 0;  // [V | kV] test voltage used
    double FixedZS = 0;      // [ohm] fixed source impedance

    void Write(ByteWriter& w) const;
    /// ReadError when fewer than 48 bytes are left. A number that is not finite reads as 0.
    static TFixedParamBlock Read(ByteReader& r);
    friend bool operator==(const TFixedParamBlock&, const TFixedParamBlock&) = default;
};

/// The fault model and the test point of the distance test (the 236-byte `DistanceModelBlock`).
class TParamDyst {
public:
    static constexpr size_t kStreamSize = 236;

    /// The defaults: EA 57.74 V at 0°, ZS 0, kS 1, model kL with kL 0, line angle 75°, CTs
    /// into the line, current fixed at 2 A, fault A-B-C, Z 0, steps 0.1, 0.1, 0.1, 1. Also
    /// resets the link's CT-direction value to 0 (when the link exists).
    TParamDyst();

    double EA = 57.74;      // [V | kV] magnitude of the source EMF of each phase
    double EAAngle = 0;     // [deg] angle of EA; EB at EAAngle - 120, EC at EAAngle + 120
    TComplex ZS;            // [ohm] source impedance (positive sequence)
    TComplex KS{1, 0};      // earth factor of the source: loop impedance (1 + kS)*ZS
    TComplex ZSForCurrent;  // [ohm] equivalent source of phase-to-phase faults; derived
    TEarthModelKind EarthModel = kEarthModelKL;
    std::array<uint8_t, 20> Reserved1{};  // bytes 68..87, carried unchanged
    TComplex KL;                          // earth factor of the line (model kL): loop (1 + kL)*Z
    double RERL = 0;                      // RE/RL (model RE/RL): loop resistance R*(1 + RE/RL)
    double XEXL = 0;                      // XE/XL (model RE/RL): loop reactance X*(1 + XE/XL)
    double LineAngle = 75;                // [deg] angle of the protected line
    TCTDirection CTDirection = kCTIntoLine;
    int32_t Reserved2 = 0;  // bytes 132..135, carried unchanged
    // ---- the fixed-parameter block (bytes 136..183) ----
    TFixedParamKind FixedKind = kFixedCurrent;
    uint32_t FixedPadding = 0;
    double SetCurrent = 2.0;  // [A | kA]
    double RealCurrent = 0;   // [A | kA] SetCurrent unless lowered by the fault calculation
    double SetVoltage = 0;    // [V | kV]
    double RealVoltage = 0;   // [V | kV] a copy of SetVoltage
    double FixedZS = 0;       // [ohm] printed on the diagram's protocol page
    // ----
    TFaultType FaultType = kFaultABC;
    TComplex ZTest;          // [ohm] the test point R + jX
    double StepR = 0.1;      // [ohm] edit steps of the impedance page
    double StepX = 0.1;      // [ohm]
    double StepZ = 0.1;      // [ohm]
    double StepAngle = 1.0;  // [deg]

    /// The fixed-parameter block as one record, and back.
    TFixedParamBlock GetFixedBlock() const;
    void SetFixedBlock(const TFixedParamBlock& b);

    /// Copies every field, reserved bytes included.
    void Assign(const TParamDyst& source) { *this = source; }

    /// The 236-byte stream, little-endian.
    void Write(ByteWriter& w) const;
    /// Reads the 236-byte stream. A short stream is a ReadError and leaves the model as it
    /// was; a number that is not finite reads as 0.
    void Read(ByteReader& r);

    /// After the configuration switched between primary and secondary values (nothing without
    /// a configuration): primary now multiplies, secondary divides EA, SetVoltage and
    /// RealVoltage by the VT ratio, SetCurrent and RealCurrent by the CT ratio, ZS, FixedZS and
    /// ZTest by the impedance ratio. Factors, angles, ZSForCurrent and the steps stay.
    void SwitchPrimarySecondary(const TConfigGeneral* config);
    /// Before the model is stored with a diagram in the single-regime library (which holds
    /// secondary values), and after it is taken from there: the same scaling, nothing unless
    /// the configuration works in primary values.
    void ToSecondary(const TConfigGeneral& config);
    void ToPrimary(const TConfigGeneral& config);

    /// Builds the model's protocol page and appends it to `reports`.
    void AddReport(const TConfigGeneral& config, const std::string& title, TReportPages& reports,
                   TReportComment comment) const;

private:
    void Scale(const TConfigGeneral& config, bool multiply);
};
