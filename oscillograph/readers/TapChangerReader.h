#pragma once
// The record of the on-load tap-changer recorder (.EPK): a dump of the recorder's flash in
// little-endian 16-bit words.
//
//   0          channel count n (a full dump holds at most 60 channel blocks)
//   1-243      not used here
//   244 + 8192 * c   the block of channel c: 15 words not used, then 8177 samples (signed)
//
// 19531.25 samples a second; values as stored. A file that ends inside the blocks leaves the
// missing samples 0 (with a warning).

#include <string>
#include <string_view>

#include "oscillograph/readers/RecordReader.h"

class TTapChangerReader : public IRecordReader {
public:
    std::string_view Name() const override { return "РПН"; }
    int32_t RecordFormat() const override { return 4; }
    std::vector<std::string> Extensions() const override { return {".EPK"}; }
    int Sniff(std::string_view head, std::string_view fileName) const override;
    TReadResult Read(const std::string& path, const TReadOptions& options) const override;
};

/// The same read from the file's bytes.
TReadResult ReadTapChangerBytes(std::string_view bytes, const TReadOptions& options);

inline constexpr int kTapChangerMaxChannels = 60;
inline constexpr size_t kTapChangerBlockWords = 8192;
inline constexpr size_t kTapChangerSkipWords = 15;
inline constexpr size_t kTapChangerSamples = kTapChangerBlockWords - kTapChangerSkipWords;
inline constexpr size_t kTapChangerFirstBlockWord = 244;
inline constexpr double kTapChangerRate = 19531.25;  // [1/s]
