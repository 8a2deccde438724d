#pragma once
// Card images of the three recorders, built from their layouts, with the files a download of
// them has to write:
//
// Main ZIRIZI recorder (pages of 264 big-endian words, word 263 the sum of words 0-255):
//   1, 2      the configuration twice: words 0-4 header (word 4 the recorder number), 5 record
//             count N, 6 blocks per record B, 7 binary-input count, 8-14 header, 15-254 16
//             channel descriptors of 15 words (name 4, multiplier code, unit code, K1, 8 spare)
//   16        word 0: the number of the record being written (that number + 1 is not read)
//   17..16+N  the directory: word 0 trigger source, words 1-4 the record's stamp
//   128..191  the event log: after 4 words, 4095 entries of 4 words
//   256..     the records, B * 256 pages each: word 16 s + c sample s of channel c, words
//             256-259 the page's stamp
// Mini recorder: 4096 pages, 64 frames of 4 channels a page (word 4 s + c).
// Tap-changer recorder: 1921 pages of 256 words, read straight from the main memory.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/emulators/dataflash/SimulatedFlashPort.h"

namespace flashcard {

using Stamp = std::array<uint8_t, 8>;
using Entry = std::array<uint16_t, 4>;

/// The words of a stamp as the card holds them (little-endian byte pairs).
std::array<uint16_t, 4> StampWords(const Stamp& s);

/// One record of the main recorder's card.
struct MainRecord {
    uint16_t Trigger = 1;
    Stamp Directory{0x03, 0x15, 0x10, 0x21, 0x30, 0x45, 0xF4, 0x01};  // 15.03.21 10:45:30:500
    Stamp Start{0x03, 0x15, 0x10, 0x21, 0x30, 0x45, 0x90, 0x01};      // its first page: :400
};

struct MainCard {
    int ChipType = 3;
    uint16_t Recorder = 7;
    uint16_t Blocks = 1;
    uint16_t InputCount = 2;
    std::array<uint16_t, 5> Head{0x1111, 0x2222, 0x3333, 0x4444, 0};  // word 4: Recorder
    std::array<uint16_t, 7> HeadRest{0x5501, 0x5502, 0x5503, 0x5504, 0x5505, 0x5506, 0x5507};
    std::array<std::array<uint16_t, 15>, 16> Descriptors{};
    std::vector<MainRecord> Records;
    uint16_t Writing = 0xFFFF;  // no record being written
    std::vector<Entry> Log;     // up to 4095 entries
    bool ConfigDiffers = false;
    /// Sample k of channel c of record r (from 0).
    std::function<int16_t(size_t r, size_t c, size_t k)> Sample = [](size_t r, size_t c, size_t k) {
        return static_cast<int16_t>(r * 1000 + c * 50 + k % 50 - 25);
    };

    MainCard();
    TFlashCardImage Image() const;
    /// The file of record r: "<n>_<yyyy-mm-dd_hh-mm-ss_ms>.fls".
    std::string FileName(size_t r) const;
    /// The 40-byte configuration header and the 16 descriptors, as the new-form tail holds them
    /// after its mark.
    std::string NewTail() const;
    /// Record r's file up to its tails, followed by `tails`.
    std::string FlsBytes(size_t r, const std::string& tails) const;
};

/// The mini recorder's card: 4096 pages; sample k (0..262143) of channel c (0..3).
TFlashCardImage MiniCardImage(int chipType,
                              const std::function<int16_t(size_t c, size_t k)>& sample);
/// Block b's (0..31) file of that card as the download writes it.
std::string MiniBlockBytes(size_t b, const std::function<int16_t(size_t c, size_t k)>& sample);

/// The tap-changer recorder's flash holding `words` (little-endian byte pairs) from word 0, the
/// rest erased; 1921 pages of 256 words.
TFlashCardImage TapChangerImage(const std::string& words);
inline constexpr size_t kTapChangerPages = 1921;

}  // namespace flashcard
