// The binary-input event log (.flb) on hostile bytes: the text is parsed as a log, and the same
// bytes, taken as the card's 4-word entries, are merged into it, sorted and filtered. Whatever
// the bytes, nothing crashes or hangs; after the filter no input keeps two events of one date
// less than 5 ms apart, and a log that is written reads back with the same events.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "oscillograph/readers/FlashEventLog.h"

namespace {
void Check(bool ok) {
    if (!ok) std::abort();
}

size_t EventCount(const TFlashEventLog& log) {
    size_t n = 0;
    for (const TFlashEventLog::TDyscret& input : log.Inputs) n += input.Events.size();
    return n;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TFlashEventLog log;
    log.ParseEventLog(std::string_view(reinterpret_cast<const char*>(data), size));
    std::vector<uint16_t> words(size / 2);
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = static_cast<uint16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    log.AddCardEvents(words.data(), words.size() / 4);
    log.SortEvents();
    log.FilterBounce(5);
    for (const TFlashEventLog::TDyscret& input : log.Inputs)
        for (size_t i = 0; i + 1 < input.Events.size(); ++i) {
            const TDataDyscret& a = input.Events[i];
            const TDataDyscret& b = input.Events[i + 1];
            if (std::floor(a.Date) == std::floor(b.Date))
                Check(std::llround(b.Time * 86400000.0) - std::llround(a.Time * 86400000.0) >= 5);
        }
    TFlashEventLog back;
    Check(back.ParseEventLog(log.FormatEventLog()));
    Check(EventCount(back) == EventCount(log));
    return 0;
}
