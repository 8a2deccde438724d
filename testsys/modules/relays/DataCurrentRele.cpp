/*
 * Specialises the voltage-relay test object for current relays through its kind, an AC default and
 * its own file header and messages.
 */
#include "testsys/modules/relays/DataCurrentRele.h"

const TDataFileHeader& CurrentReleHeader() {
    static const TDataFileHeader h =
        TDataFileHeader::Make("CRR", "V1.8", "Data of current rele", "DUZU current relays");
    return h;
}

TDataCurrentRele::TDataCurrentRele() {
    Kind = skCurrent;
    IsAC = 1;
}

void TDataCurrentRele::SetDefaults() {
    // The base defaults come first, so that the assignments below have the last word.
    TDataVoltageRele::SetDefaults();
    Kind = skCurrent;
    Connection = 0;
    IsAC = 1;
}

TSimpleReleFileFormat TDataCurrentRele::FileFormat() const {
    return {&CurrentReleHeader(),
            {1, 7},
            {1, 8},
            "Ошибка чтения данных токовых реле",
            "Ошибка записи данных токовых реле"};
}
