// The text record reader (.TGR) on hostile text: whatever the bytes, it answers without a crash
// or a hang, and a record it accepts is consistent.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "oscillograph/readers/TextRecordReader.h"

namespace {
void Check(bool ok) {
    if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (bool headerOnly : {true, false}) {
        TReadOptions options;
        options.HeaderOnly = headerOnly;
        const TReadResult res = ReadTextRecordBytes(text, options);
        if (!res.Ok()) continue;
        const TRecord& r = res.Record;
        Check(!r.Channels.empty() && r.AnalogCount == static_cast<int32_t>(r.Channels.size()));
        if (headerOnly) continue;
        Check(static_cast<int64_t>(r.Times.size()) == r.SampleCount);
        Check(r.Columns.size() == r.Channels.size());
        for (const TSampleColumn& c : r.Columns) {
            Check(c.Size() == r.Times.size());
            for (size_t k = 0; k < c.Size(); ++k) Check(std::isfinite(c.Raw(k)));
        }
        for (double t : r.Times) Check(std::isfinite(t));
    }
    return 0;
}
