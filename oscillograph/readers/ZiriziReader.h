#pragma once
// The records of the ZIRIZI recorders of the Tarvo family, chosen by the file's extension:
//
// .FLS, the main recorder (little-endian 16-bit words):
//   0 block count B (4096 samples of each channel a block), 1 trigger source, 2-5 the stamp,
//   6-85 16 channel descriptors (name 4 words, K1), then channel after channel, block after
//   block: 4096 samples, the multiplier code, the unit code; 1950 samples a second. Then,
//   optionally, the binary inputs' changes in one of two tails (ZiriziInputs.h).
// .FA2, the mini recorder: 0 B, 1 trigger source, 2-5 the stamp, 6 samples a block / 64 (S),
//   7-8 not used, 9-28 4 channel descriptors, then channel after channel, block after block:
//   S * 64 samples, the multiplier code, the unit code; 2048 samples a second.
// .A32: a 512-byte configuration block (16-bit words at bytes 112 rate divider 2, 162 rate base
//   [kHz], 164 rate divider 1, 172 analog channels n <= 32, 174 further words a frame, 176
//   binary inputs), the "De" block at 512, the "Os" block at 1024 (from its byte 4, 32 records
//   of 18 bytes: multiplier code, unit code, a word, K1, K2, 10 bytes), 32 names of 32
//   characters at 2048, frames from byte 131072: n samples, the further words, then (binary
//   inputs + 15) / 16 status words.
//
// Values: .FLS N * m * K1 / 28431.96 * F / 1.05, .FA2 N * K1, .A32 m * N * K1 / K2, where m is
// the multiplier of the multiplier code and F the factor from the recorded unit to the unit the
// settings show (F = 0, "ДАЦП": the converter's codes N themselves).
//
// Every count and offset is checked against the file before anything is allocated.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "oscillograph/readers/InputNames.h"
#include "oscillograph/readers/RecordReader.h"
#include "oscillograph/readers/RecorderStamp.h"

/// The three files, in the order of their variant code.
enum class TZiriziKind : int16_t { Fls = 0, Fa2 = 1, A32 = 2 };

/// One analog channel as the recorder describes it.
struct TSignal {
    std::array<uint8_t, 8> Name{};  // a recorder channel name (FlashChannelName)
    int16_t K1 = 0;                 // scale
    int16_t K2 = 0;                 // divisor (.A32)
    uint16_t MultiplierCode = 0;    // 0 x1, 1 x0.1, 2 x0.01, 3 x0.001
    uint16_t UnitCode = 0;          // 0 mV, 1 V, 2 kV, 3 mA, 4 A, 5 kA
    uint16_t Word = 0;              // (.A32) kept, not used
};

/// One point of a binary input's step curve.
struct TDyscretPoint {
    double Time = 0;    // [s] from the first sample
    int32_t State = 0;  // 0 or 1
};

/// One binary input of an .FLS record: a point at 0, two at every change (the state before and
/// the state after), one at the last sample.
struct TSignalDyscret {
    int32_t Number = 0;
    std::string Name;
    std::vector<TDyscretPoint> Points;
};

/// What a ZIRIZI record says of itself beyond the channel table.
struct TZiriziInfo : TRecordFormatInfo {
    TZiriziKind Variant = TZiriziKind::Fls;
    uint16_t BlockCount = 0;
    uint32_t SampleCountA32 = 0;
    uint16_t SamplesPerBlock64 = 0;  // .FA2
    uint16_t TriggerSource = 0;      // 1-16 the channel that started it, 17 test, 18 binary input
    TRecorderStamp Stamp{};
    double TriggerTime = 0;  // [s] from the first sample; 0 unknown
    std::vector<TSignal> Signals;
    std::vector<TSignalDyscret> Inputs;   // .FLS
    std::vector<uint8_t> De, Os, Config;  // the .A32 blocks (74, 580, 512 bytes) when present
    std::vector<std::array<uint8_t, 32>> Names32;  // the .A32 channel names as stored
};

class TZiriziReader : public IRecordReader {
public:
    std::string_view Name() const override { return "ZIRIZI"; }
    int32_t RecordFormat() const override { return 2; }
    std::vector<std::string> Extensions() const override { return {".FLS", ".FA2", ".A32"}; }
    int Sniff(std::string_view head, std::string_view fileName) const override;
    /// Reads the file by its extension; the binary-input names of an .FLS come from the names
    /// file of its recorder in the program folder (SystemValue); that recorder's number (the
    /// file's name up to its first "_") is the record's device.
    TReadResult Read(const std::string& path, const TReadOptions& options) const override;
};

/// The kind of a file by its extension; false for any other.
bool ZiriziKindOf(std::string_view fileName, TZiriziKind& kind);

/// The same read from a file's bytes, with the binary-input names of its recorder.
TReadResult ReadZiriziBytes(TZiriziKind kind, std::string_view bytes, const TInputNames& names,
                            const TReadOptions& options);

/// The multiplier of a multiplier code (1 for a code without one).
double ZiriziMultiplier(uint16_t code);

/// [s] the time of the last sample of an .FLS of `blocks` blocks: (B * 81920 - 20) / 39 / 1000.
double FlsEndTime(uint16_t blocks);
