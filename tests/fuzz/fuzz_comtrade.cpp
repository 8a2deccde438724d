// The COMTRADE reader on hostile bytes: a configuration file and a data file, separated by the
// first zero byte of the input. Whatever the bytes, the reader answers without a crash, a hang
// or an allocation beyond what the data can hold, a record it accepts is consistent, and the
// header read accepts the records the read of the samples accepts.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "oscillograph/readers/ComtradeReader.h"

namespace {
void Check(bool ok) {
    if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    const size_t zero = all.find('\0');
    const std::string_view cfg = all.substr(0, zero);
    const std::string_view dat =
        zero == std::string_view::npos ? std::string_view() : all.substr(zero + 1);

    bool headerOk = false;
    for (bool headerOnly : {true, false}) {
        TReadOptions options;
        options.HeaderOnly = headerOnly;
        const TReadResult res = ReadComtradeBytes(cfg, dat, options);
        // The header read refuses exactly the records the read of the samples refuses.
        if (headerOnly)
            headerOk = res.Ok();
        else
            Check(res.Ok() == headerOk);
        if (!res.Ok()) continue;
        const TRecord& r = res.Record;
        Check(r.Channels.size() == static_cast<size_t>(r.AnalogCount + r.DiscreteCount));
        if (headerOnly) {
            Check(r.Columns.empty() && r.Times.empty());
            continue;
        }
        Check(r.SampleCount == static_cast<int64_t>(r.Times.size()));
        Check(!r.Times.empty());  // a record without samples is refused
        Check(r.Columns.size() == r.Channels.size());
        for (size_t i = 0; i < r.Columns.size(); ++i) {
            const TSampleColumn& c = r.Columns[i];
            Check(c.Size() == r.Times.size());
            // The data is no bigger than the file: a column takes at most 8 bytes a sample.
            Check(c.MemoryBytes() <= 8 * (dat.size() + 64));
            if (c.Size() > 0) {
                const double v = c.Raw(c.Size() - 1);
                if (c.Storage() == TSampleColumn::TStorage::Bits) Check(v == 0 || v == 1);
            }
        }
        for (double t : r.Times) Check(!std::isnan(t));
    }
    return 0;
}
