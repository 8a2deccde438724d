#pragma once
// Fault location on a line with one tap joining three branches, branch k running from
// substation k to the tap. With records of all three substations the method finds the faulted
// branch and the distance on it; with records of two it locates the fault on one of the two
// recorded branches, using the source impedance behind the substation without a record, and
// flags results close to the tap, where the fault may lie on the third branch instead. The
// distance counts from the substation of the faulted branch.

#include <array>

#include "faultloc/DataKZ.h"

class TDataKZ3 : public TDataKZ {
public:
    TDataKZ3();

    /// [ohm] source impedance (R, X) of the network behind substation 1, 2, 3.
    std::array<TKZComplex, 3> SystemZ{};
    std::array<TCfgSystem, 3> Substation;  // branch k's record, channels, sections, fault data
    /// Set when a two-record result lies within 5 % of the tap.
    bool BranchFlag = false;

    void SetDefaults() override;
    void Assign(const TDataKZ3& Source);

    int CalcLocation() override;
    std::vector<TCfgSystem*> Substations() override {
        return {&Substation[0], &Substation[1], &Substation[2]};
    }
    using TDataKZ::Calculate;
    /// Calculate in mode 1 with substations 1, 2, 3.
    int Calculate() override;

protected:
    /// Common block, system impedances 1, 2, 3 (R, X each), substation blocks 1, 2, 3.
    void WriteBody(ByteWriter& W) const override;
    void ReadBody(ByteReader& R) override;
    void ResetAfterRead() override;

private:
    int LocateThreeRecords(double Imax, double& X);
    int LocateTwoRecords(size_t P, size_t Q, double& X);
};
