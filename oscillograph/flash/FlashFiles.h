#pragma once
// What the ZIRIZI downloads keep of a card and the files they make of it (little-endian 16-bit
// words unless said):
//
// .fls of the main recorder: B; trigger source; the stamp (4 words); for channels 1-16 the name
// (4 words) and K1 of its descriptor; then for channels 1-16, block after block, 4096 samples,
// the multiplier code and the unit code. Then the binary inputs in the old form (when the
// recorder has them) and the new form's mark with the card's configuration (ZiriziInputs.h).
// .fa2 of a mini recorder's block: 1 (blocks); 0 (trigger source); a zero stamp; 128 (samples a
// block / 64) and two 0 words, as the .FA2 reader expects them; for channels 1-4 the name words
// (the channel number, 0, 0, 0) and K1 = 1; then for channels 1-4 the block's 8192 samples,
// multiplier code 1 and unit code 1.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "graphlib/core/TextUtils.h"
#include "oscillograph/flash/DataFlashLink.h"
#include "oscillograph/readers/FlashEventLog.h"
#include "oscillograph/readers/RecorderStamp.h"
#include "platform/ByteStream.h"

/// A channel descriptor of the card: words 0-3 name, 4 multiplier code, 5 unit code, 6 K1,
/// 7-14 not used here.
using TFlashDescriptor = std::array<uint16_t, 15>;

/// The main recorder's configuration (card pages 1 and 2).
struct TFlashConfig {
    std::array<uint16_t, 5> Head{};  // word 4: the recorder number
    uint16_t RecordCount = 0;        // N
    uint16_t Blocks = 0;             // B, blocks of 4096 samples a record
    uint16_t InputCount = 0;         // binary inputs
    std::array<uint16_t, 7> HeadRest{};
    std::array<TFlashDescriptor, 16> Descriptors{};

    static TFlashConfig FromPage(const TFlashPage& page);
    uint16_t Recorder() const { return Head[4]; }
    /// The 40 bytes of the configuration header: words 0-4, two zero bytes, N, B and the input
    /// count as 32-bit, words 8-14, two zero bytes.
    void WriteHeader(ByteWriter& w) const;
};

/// One record of the main recorder's directory, and its samples once read.
struct TFlashRecord {
    int Number = 0;     // its place in the directory, from 1
    bool Skip = false;  // not read: being written, without a stamp, on disk already, damaged
    uint16_t Trigger = 0;
    TRecorderStamp Stamp{};
    TDateTime StartDate = 0, StartTime = 0;  // of the stamp of its first page
    std::array<TFlashDescriptor, 16> Descriptors{};
    std::array<std::vector<uint16_t>, 16> Samples;  // B * 4096 each
    std::vector<TRecorderStamp> PageStamps;         // one a page
    int BadPages = 0;                               // pages that failed their sum
    std::string FileName;                           // the .fls, with its folder
};

/// "yyyy-mm-dd_hh-mm-ss_ms" of a stamp: each BCD byte as its two hexadecimal digits, the year
/// after "20", the milliseconds in decimal.
std::string FlashStampFileName(const TRecorderStamp& stamp);

/// The .fls of a record up to its tails.
void WriteFlsRecord(ByteWriter& w, const TFlashRecord& record, uint16_t blocks);
/// The old form of the binary inputs of a record of `blocks` blocks: the first-sample time, that
/// plus B * 2100 + 1 ms and the stamp's time of day; then every input with the events from the
/// first sample to that end (seconds from the first sample), or, when none lies inside, flag 0
/// and the state during the record (from the last event before it, else the first after it).
void WriteFlsOldTail(ByteWriter& w, const TFlashRecord& record, uint16_t blocks,
                     const std::vector<TFlashEventLog::TDyscret>& inputs);
/// The new form's mark, the configuration header and the 16 descriptors (30 bytes each).
void WriteFlsNewTail(ByteWriter& w, const TFlashConfig& config);

/// The .fa2 of one block of the mini recorder: 4 channels of 8192 samples.
Bytes Fa2BlockBytes(const std::array<std::vector<uint16_t>, 4>& samples);
/// The file of block `block` (1..32): its number put before the first "." of the file's name
/// ("rec.fa2" -> "rec7.fa2"); a name without one gets the number and ".fa2".
std::string MiniBlockFileName(const std::string& fileName, int block);
