/*
 * Specialises the voltage-relay test object for frequency relays: a fixed 100 V, a run from 50 Hz
 * down to 45 Hz and its own file header.
 */
#include "testsys/modules/relays/DataFreqRele.h"

const TDataFileHeader& FreqReleHeader() {
    static const TDataFileHeader h =
        TDataFileHeader::Make("FRR", "V1.3", "Data of frequency rele", "DUZU frequency relays");
    return h;
}

TDataFreqRele::TDataFreqRele() {
    Kind = skFrequency;
    FixedVoltage = 100;
    ValueBegin = 50;
    ValueEnd = 45;
}

void TDataFreqRele::SetDefaults() {
    // Base values first; the two below override them.
    TDataVoltageRele::SetDefaults();
    Kind = skFrequency;
    IsAC = 1;
}

TSimpleReleFileFormat TDataFreqRele::FileFormat() const {
    return {&FreqReleHeader(),
            {1, 2},
            {1, 3},
            "Ошибка чтения данных реле частоты",
            "Ошибка записи данных реле частоты"};
}
