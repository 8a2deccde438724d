#pragma once
// The test object of the voltage-relay module and the base of the current- and frequency-relay
// objects: an intermediate-relay object always tested with AC outputs, in its own file (.vtr:
// "VTR", "V1.3", "Data of voltage rele"; the body of the .smr file), whose protocol page
// compares the saved rows with the relay's settings.

#include "testsys/modules/relays/DataSimpleRele.h"

/// The header of the .vtr file.
const TDataFileHeader& VoltageReleHeader();

class TDataVoltageRele : public TDataSimpleRele {
public:
    TDataVoltageRele();

    void SetDefaults() override;
    TSimpleReleFileFormat FileFormat() const override;

    /// The voltage (Kind 0), current (1) or frequency (2) relay page of the saved rows, appended
    /// to Reports. Each row shows the settings it was tested with (its SetPickup, and for Kind 2
    /// its FixedVoltage in the fifth column); the FixedVoltage argument is not used.
    void AddReport(int Kind, TReportComment Comments, TReportPages& Reports,
                   double FixedVoltage) const;
};
