// The RE record reader on hostile bytes: a description (.FG) and a data file (.REC), separated
// by the first zero byte of the input. Whatever the bytes, the reader answers without a crash, a
// hang or an allocation beyond what the data holds, a record it accepts is consistent, and the
// header read refuses the records without a sample.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "oscillograph/readers/ReRecordReader.h"

namespace {
void Check(bool ok) {
    if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    const size_t zero = all.find('\0');
    const std::string_view fg = all.substr(0, zero);
    const std::string_view rec =
        zero == std::string_view::npos ? std::string_view() : all.substr(zero + 1);
    bool headerOk = false;
    for (bool headerOnly : {true, false}) {
        TReadOptions options;
        options.HeaderOnly = headerOnly;
        const TReadResult res = ReadReRecordBytes(fg, rec, options);
        if (headerOnly) headerOk = res.Ok();
        if (!res.Ok() || headerOnly) continue;
        const TRecord& r = res.Record;
        Check(r.Columns.size() == r.Channels.size());
        // The header read refuses a record exactly when no channel has a sample.
        bool any = false;
        for (const TSampleColumn& c : r.Columns) any = any || c.Size() > 0;
        Check(any == headerOk);
        for (size_t i = 0; i < r.Columns.size(); ++i) {
            const TSampleColumn& c = r.Columns[i];
            Check(c.Size() == r.TimesOf(i).size());
            Check(c.Size() <= rec.size() / 4);  // never more samples than the data holds
            for (size_t k = 0; k < c.Size(); ++k) Check(std::isfinite(c.Raw(k)));
            for (double t : r.TimesOf(i)) Check(std::isfinite(t));
        }
    }
    return 0;
}
