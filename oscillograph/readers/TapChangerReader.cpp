/*
 * Turns a flash dump into a record whose channels all have the same fixed number of samples on one
 * time axis. The size and channel count are checked first, since the offsets computed later rely
 * on them. A dump cut short is still read: samples past its end become 0 and a warning names the
 * channel where it breaks off. Reading from a path only adds loading the file and naming it in an
 * error.
 */
#include "oscillograph/readers/TapChangerReader.h"

#include <algorithm>
#include <cstring>

#include "oscillograph/readers/ReaderFiles.h"

namespace {

// 64 MB, far above a full dump of 60 channels: (244 + 60 * 8192) * 2 = 983528 bytes.
constexpr size_t kMaxTapChangerBytes = size_t(64) << 20;

}  // namespace

int TTapChangerReader::Sniff(std::string_view head, std::string_view fileName) const {
    int score = UpperExtension(fileName) == ".EPK" ? 50 : 0;
    if (head.size() >= 2) {
        const int n = LoadLe16(reinterpret_cast<const uint8_t*>(head.data()));
        if (n >= 1 && n <= kTapChangerMaxChannels) score += 10;  // no mark: a weak sign
    }
    return std::min(score, 100);
}

TReadResult ReadTapChangerBytes(std::string_view bytes, const TReadOptions& options) {
    TReadResult res;
    TRecord& r = res.Record;
    const size_t words = bytes.size() / 2;
    // At least 244 + 15 = 259 words (518 bytes) must be there. This also covers the read of the
    // channel count and keeps the unsigned subtraction for the cut channel from wrapping.
    if (words < kTapChangerFirstBlockWord + kTapChangerSkipWords) {
        res.Error = "файл короче заголовка записи и начала первого канала (" +
                    std::to_string(2 * (kTapChangerFirstBlockWord + kTapChangerSkipWords)) +
                    " байт)";
        return res;
    }
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    const size_t n = LoadLe16(p);
    if (n < 1 || n > kTapChangerMaxChannels) {
        res.Error = "число каналов " + std::to_string(n) + " вне 1.." +
                    std::to_string(kTapChangerMaxChannels);
        return res;
    }
    r.Title = " РПН трансформатора";
    for (size_t i = 0; i < n; ++i) {
        TRecordChannel c;
        c.Name = std::to_string(i + 1);
        r.Channels.push_back(std::move(c));
    }
    r.AnalogCount = static_cast<int32_t>(n);
    r.SampleCount = static_cast<int64_t>(kTapChangerSamples);
    const size_t full = kTapChangerFirstBlockWord + n * kTapChangerBlockWords;
    if (words < full) {
        // With two channels and 8536 words, (8536 - 244) / 8192 + 1 = 2: the file ends in channel
        // 2, counted from 1.
        const size_t cut = (words - kTapChangerFirstBlockWord) / kTapChangerBlockWords + 1;
        res.Warnings.push_back("файл обрезан в канале " + std::to_string(cut) +
                               ": недостающие отсчёты приняты 0");
    }
    if (options.HeaderOnly) return res;

    r.Times.resize(kTapChangerSamples);
    // Each time is computed from its index, not by adding steps, so rounding errors do not build
    // up; the step is 51.2 microseconds.
    for (size_t k = 0; k < kTapChangerSamples; ++k)
        r.Times[k] = static_cast<double>(k) * (1 / kTapChangerRate);
    r.Columns.resize(n);
    for (size_t c = 0; c < n; ++c) {
        // The column of an unwanted channel stays empty but keeps its place, so column and channel
        // indexes still agree.
        if (!options.Wants(c)) continue;
        int16_t* to = r.Columns[c].MakeInt16(kTapChangerSamples);
        const size_t first =
            kTapChangerFirstBlockWord + c * kTapChangerBlockWords + kTapChangerSkipWords;
        // The comparison comes first because words - first is unsigned and would wrap. For 8536
        // words, channel index 1 starts at word 8451: 85 samples are copied and 8092 set to 0.
        const size_t held = words > first ? std::min(words - first, kTapChangerSamples) : 0;
        CopyLe16(p + 2 * first, held, to);
        std::fill(to + held, to + kTapChangerSamples, int16_t(0));
        // A stopped read drops times and columns together, so no half-filled samples remain; the
        // channel table stays.
        if (!TellReadProgress(options, double(c + 1) / double(n), res)) {
            r.Times.clear();
            r.Columns.clear();
            return res;
        }
    }
    return res;
}

TReadResult TTapChangerReader::Read(const std::string& path, const TReadOptions& options) const {
    TReadResult res;
    const std::optional<TFileBytes> bytes = ReadRecordFile(path, kMaxTapChangerBytes, res);
    if (!bytes) return res;
    res = ReadTapChangerBytes(AsText(*bytes), options);
    NameFileInError(path, res);
    return res;
}
