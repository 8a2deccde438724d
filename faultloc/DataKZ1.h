#pragma once
// One-ended fault location: the record of substation 1 and the source impedances of the
// networks behind both line ends. A single-phase-to-earth fault is located by a quadratic in
// the per-unit distance that eliminates the fault resistance (reported too); faults between
// phases by the reactance of the faulted loop.

#include "faultloc/DataKZ.h"

class TDataKZ1 : public TDataKZ {
public:
    TDataKZ1();

    double RSys1 = 0, XSys1 = 0;  // [ohm] source impedance behind substation 1 (recording end)
    double RSys2 = 0, XSys2 = 0;  // [ohm] source impedance behind the far line end
    TCfgSystem Substation;        // record, channels, line sections, fault data

    void SetDefaults() override;
    /// Parameters, system impedances and the substation's configuration (not its fault data).
    void Assign(const TDataKZ1& Source);

    int CalcLocation() override;
    std::vector<TCfgSystem*> Substations() override { return {&Substation}; }
    using TDataKZ::Calculate;
    /// Calculate in mode 0 with the substation in all three slots.
    int Calculate() override;

protected:
    /// Common block, system 1 R, X, system 2 R, X, the substation block.
    void WriteBody(ByteWriter& W) const override;
    void ReadBody(ByteReader& R) override;
    void ResetAfterRead() override;
};
