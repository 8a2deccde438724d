// The main recorder's download past its link, on hostile card pages (FlashCardPages.h; pages not
// given read as zeros): the configuration (page 1), the record being written (16), the directory
// (17 on), the event log (128-191) and the records (256 on) taken as the download takes them,
// pages that fail their sum as it treats them; then every record written as its .fls and read
// back by the program's own reader, which must take what the download writes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "oscillograph/flash/FlashPages.h"
#include "oscillograph/readers/FlashEventLog.h"
#include "oscillograph/readers/ZiriziReader.h"
#include "tests/fuzz/FlashCardPages.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const FlashCardPages<kFlashPageWords> card(data, size, 8192, 0);
    const TFlashConfig config = TFlashConfig::FromPage(card[1]);
    if (!FlashConfigFault(config).empty()) return 0;
    const uint16_t blocks = config.Blocks;

    const int writing = card[16][0] + 1;
    std::vector<TFlashRecord> records;
    for (int r = 1; r <= config.RecordCount; ++r) {
        const TFlashPage& page = card[size_t(16 + r)];
        if (r == writing || !FlashPageSumOk(page)) continue;
        TFlashRecord record = FlashDirectoryEntry(r, page, "", config.Recorder());
        if (!record.Skip) records.push_back(std::move(record));
    }
    const size_t pagesPerRecord = size_t(blocks) * kFlashPagesPerBlock;
    for (TFlashRecord& record : records) {
        StartFlashRecord(record, config);
        const size_t first = kFlashFirstRecordPage + size_t(record.Number - 1) * pagesPerRecord;
        for (size_t p = 0; p < pagesPerRecord; ++p) TakeFlashRecordPage(record, p, card[first + p]);
        FinishFlashRecord(record);
    }

    std::vector<uint16_t> log(kFlashLogPages * kFlashDataWords, 0);
    for (size_t p = 0; p < kFlashLogPages; ++p)
        if (FlashPageSumOk(card[128 + p]))
            std::copy_n(card[128 + p].begin(), kFlashDataWords, log.begin() + p * kFlashDataWords);
    const std::vector<uint16_t> entries = FlashLogEntries(log);
    Check(entries.size() == 4 * kFlashLogEntries);
    TFlashEventLog inputs;
    inputs.AddCardEvents(entries.data(), entries.size() / 4);
    inputs.SortEvents();
    inputs.FilterBounce(5);

    for (const TFlashRecord& record : records) {
        ByteWriter w;
        WriteFlsRecord(w, record, blocks);
        if (config.InputCount > 0) WriteFlsOldTail(w, record, blocks, inputs.Inputs);
        WriteFlsNewTail(w, config);
        const std::string_view bytes(reinterpret_cast<const char*>(w.Data().data()),
                                     w.Data().size());
        const TReadResult read = ReadZiriziBytes(TZiriziKind::Fls, bytes, TInputNames{}, {});
        Check(read.Ok());
        Check(read.Record.AnalogCount == 16);
        Check(read.Record.SampleCount == int64_t(blocks) * 4096);
    }
    return 0;
}
