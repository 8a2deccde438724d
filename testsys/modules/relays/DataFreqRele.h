#pragma once
// The test object of the frequency-relay module (.frr: "FRR", "V1.3", "Data of frequency
// rele"): the run changes the frequency of the outputs while the fixed voltage stands on the
// relay's connection.

#include "testsys/modules/relays/DataVoltageRele.h"

/// The header of the .frr file.
const TDataFileHeader& FreqReleHeader();

class TDataFreqRele : public TDataVoltageRele {
public:
    /// A frequency relay at 100 V, changed from 50 Hz to 45 Hz.
    TDataFreqRele();

    void SetDefaults() override;
    TSimpleReleFileFormat FileFormat() const override;
};
