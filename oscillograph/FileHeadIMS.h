#pragma once
// The header of a ZIRIZI record (.FLS, .FA2, .A32; readers/ZiriziReader.h): besides the channel
// table, what the recorder wrote of the record (its stamp, trigger, block counts, channel
// descriptors and binary inputs, and the .A32 blocks). The samples stay with the reader's
// record until a display takes them.

#include <array>
#include <vector>

#include "oscillograph/FileHeadRecord.h"
#include "oscillograph/readers/ZiriziReader.h"

class TFileHeadIMS : public TFileHeadRecord {
public:
    TFileHeadIMS();

    TZiriziKind Variant = TZiriziKind::Fls;
    uint16_t BlockCount = 0;
    uint32_t SampleCountA32 = 0;
    uint16_t SamplesPerBlock64 = 0;  // .FA2
    uint16_t TriggerSource = 0;      // 1-16 channel, 17 test, 18 binary input
    TRecorderStamp Stamp{};
    double TriggerTime = 0;              // [s] from the first sample; 0 unknown
    std::vector<TSignal> Signals;        // the analog channels' descriptors
    std::vector<TSignalDyscret> Inputs;  // the binary inputs of an .FLS with their points
    std::vector<uint8_t> Config;         // the .A32 configuration block (512 bytes) when read

    /// The base copy plus the recorder's fields.
    void Assign(const TFileHeadGraph& Source) override;

protected:
    /// The base fields, the recorder's fields, and the binary inputs in sub-window 2.
    void TakeHeader(const TRecord& info) override;
};

/// The program-wide ZIRIZI header the record dialogs fill (created by InitRecordFormats).
extern TFileHeadIMS* FileHeadIMS;
