#pragma once
// The header of a COMTRADE record (readers/ComtradeReader.h) with the times of day of its
// first sample and of its trigger and the conversion coefficients of its channels.

#include <vector>

#include "graphlib/core/TextUtils.h"
#include "oscillograph/FileHeadRecord.h"

/// The conversion of one channel: value = A * stored + B (digital channels 1 and 0).
struct TKoefComtrade {
    double A = 1.0;
    double B = 0;
};
using MasKoefComtrade = std::vector<TKoefComtrade>;

class TFileHeadCom : public TFileHeadRecord {
public:
    TFileHeadCom();

    TDateTime StartTime = 0;    // time of day of the first sample (date part 0); 0 unknown
    TDateTime TriggerTime = 0;  // time of day of the trigger; 0 unknown
    MasKoefComtrade Koef;       // one per channel of the channel table

    /// The base copy plus the times and the coefficients.
    void Assign(const TFileHeadGraph& Source) override;

protected:
    void TakeHeader(const TRecord& info) override;
};

/// The program-wide COMTRADE header the record dialogs fill (created by InitRecordFormats).
extern TFileHeadCom* FileHeadCom;
