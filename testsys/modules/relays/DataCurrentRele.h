#pragma once
// The test object of the current-relay module (.crr: "CRR", "V1.8", "Data of current rele").

#include "testsys/modules/relays/DataVoltageRele.h"

/// The header of the .crr file.
const TDataFileHeader& CurrentReleHeader();

class TDataCurrentRele : public TDataVoltageRele {
public:
    TDataCurrentRele();

    void SetDefaults() override;
    TSimpleReleFileFormat FileFormat() const override;
};
