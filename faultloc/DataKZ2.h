#pragma once
// Two-ended fault location: the records of both line ends, each shifted by its own time shift.
// The voltage at the fault seen from both ends gives the line impedance up to the fault,
// whatever the fault resistance: from the negative-sequence voltages and currents of an
// unsymmetrical fault, from the positive-sequence ones of a three-phase fault. The distance
// counts from substation 1 along its sections.

#include "faultloc/DataKZ.h"

class TDataKZ2 : public TDataKZ {
public:
    TDataKZ2();

    TCfgSystem Substation1;  // its sections run from substation 1 to substation 2
    TCfgSystem Substation2;  // record and channels of the far end; its sections are not used

    void SetDefaults() override;
    void Assign(const TDataKZ2& Source);

    int CalcLocation() override;
    std::vector<TCfgSystem*> Substations() override { return {&Substation1, &Substation2}; }
    using TDataKZ::Calculate;
    /// Calculate in mode 2: substation 1, substation 2, and substation 2's configuration with
    /// an empty record.
    int Calculate() override;

protected:
    /// Common block, substation 1's block, substation 2's block.
    void WriteBody(ByteWriter& W) const override;
    void ReadBody(ByteReader& R) override;
    void ResetAfterRead() override;
};

/// The line end with the largest fault-instant phase current among `ends` (phases A, B, C of
/// each in turn; the first on a tie), and that current's magnitude.
size_t LargestCurrentEnd(const std::vector<const TCfgSystem*>& ends, double& Imax);
