/*
 * Turns pages already in memory into records, log entries, mini-recorder channels and dump bytes.
 * FlashConfigFault belongs before StartFlashRecord, whose buffers grow with the block count.
 * TakeFlashRecordPage then fills those buffers page by page, and FinishFlashRecord comes last
 * because it needs the stamp of page 0. No state is kept between calls; everything lives in the
 * arguments.
 */
#include "oscillograph/flash/FlashPages.h"

#include "oscillograph/readers/RecorderStamp.h"

namespace {

constexpr const char* kEmptyStampText = "00.00.00 00:00:00:0";
constexpr size_t kSamplesPerBlock = 4096;
constexpr uint32_t kAddressablePages = 8192;  // 13-bit page numbers
constexpr uint16_t kFirstLogPage = 128;

// The low byte of each word comes first: 0x3412 gives 0x12, then 0x34.
TRecorderStamp StampOf(const uint16_t* words) {
    TRecorderStamp s{};
    for (size_t i = 0; i < 4; ++i) {
        s[2 * i] = static_cast<uint8_t>(words[i] & 0xFF);
        s[2 * i + 1] = static_cast<uint8_t>(words[i] >> 8);
    }
    return s;
}

}  // namespace

std::string FlashConfigFault(const TFlashConfig& config) {
    const uint64_t n = config.RecordCount, b = config.Blocks;
    // Both limits are inclusive: 15 records of 2 blocks end at 256 + 30 * 256 = 7936 and fit, 16
    // reach 8448 and do not.
    if (kFlashFirstRecordPage + n * b * kFlashPagesPerBlock <= kAddressablePages &&
        17 + n <= kFirstLogPage && (n == 0 || b > 0))
        return {};
    return "Конфигурация на флеш памяти неверна: " + std::to_string(n) + " осцилограмм по " +
           std::to_string(b) + " блоков не помещаются на карте.";
}

TFlashRecord FlashDirectoryEntry(int number, const TFlashPage& page, const std::string& folder,
                                 uint16_t recorder) {
    TFlashRecord record;
    record.Number = number;
    record.Trigger = page[0];
    record.Stamp = StampOf(&page[1]);
    if (FlashStampText(record.Stamp) == kEmptyStampText) {
        record.Skip = true;
        return record;
    }
    record.FileName =
        folder + std::to_string(recorder) + "_" + FlashStampFileName(record.Stamp) + ".fls";
    return record;
}

void StartFlashRecord(TFlashRecord& record, const TFlashConfig& config) {
    record.Descriptors = config.Descriptors;
    for (auto& channel : record.Samples) channel.assign(config.Blocks * kSamplesPerBlock, 0);
    record.PageStamps.assign(size_t(config.Blocks) * kFlashPagesPerBlock, TRecorderStamp{});
}

void TakeFlashRecordPage(TFlashRecord& record, size_t p, const TFlashPage& page) {
    // Pages beyond the allocated blocks are dropped. A block has 256 pages of 16 samples, so page
    // 255 fills samples 4080 to 4095.
    if (p >= record.PageStamps.size()) return;
    for (size_t s = 0; s < 16; ++s)
        for (size_t c = 0; c < 16; ++c) record.Samples[c][16 * p + s] = page[16 * s + c];
    record.PageStamps[p] = StampOf(&page[256]);
}

void FinishFlashRecord(TFlashRecord& record) {
    if (!record.PageStamps.empty())
        DecodeFlashStamp(record.PageStamps[0], record.StartDate, record.StartTime);
}

std::vector<uint16_t> FlashLogEntries(const std::vector<uint16_t>& logWords) {
    std::vector<uint16_t> words = logWords;
    // Zero padding keeps the range below inside the vector for short input: 64 * 256 - 4 = 16380
    // words, exactly 4 * 4095.
    words.resize(kFlashLogPages * kFlashDataWords, 0);
    return {words.begin() + 4, words.begin() + 4 + 4 * kFlashLogEntries};
}

void TakeMiniPage(std::array<std::vector<uint16_t>, 4>& block, size_t p, const TFlashPage& page) {
    // Channels only grow, so pages may come in any order.
    for (auto& channel : block)
        if (channel.size() < 64 * (p + 1)) channel.resize(64 * (p + 1), 0);
    for (size_t s = 0; s < 64; ++s)
        for (size_t c = 0; c < 4; ++c) block[c][64 * p + s] = page[4 * s + c];
}

void AppendTapChangerPage(ByteWriter& dump, const std::array<uint16_t, 256>& page) {
    for (uint16_t w : page) dump.U16(w);
}
