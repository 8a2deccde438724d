// The ZIRIZI reader on hostile bytes. The first byte chooses the file (0 .FLS, 1 .FA2, 2 .A32);
// for an .A32 the bytes from 3072 on are placed at the frames (offset 131072), so that small
// inputs reach every part. Whatever the bytes, the reader answers without a crash, a hang or an
// allocation beyond what the file holds, and a record it accepts is consistent.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "oscillograph/readers/ZiriziReader.h"

namespace {
void Check(bool ok) {
    if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const auto kind = static_cast<TZiriziKind>(data[0] % 3);
    std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    if (kind == TZiriziKind::A32 && bytes.size() > 3072)
        bytes.insert(3072, std::string(131072 - 3072, '\0'));
    TInputNames names;
    names.Parse("Пуск\r\n\r\nОткл\r\n");
    for (bool headerOnly : {true, false}) {
        TReadOptions options;
        options.HeaderOnly = headerOnly;
        const TReadResult res = ReadZiriziBytes(kind, bytes, names, options);
        if (!res.Ok()) continue;
        const TRecord& r = res.Record;
        Check(r.Channels.size() == static_cast<size_t>(r.AnalogCount + r.DiscreteCount));
        for (const TRecordChannel& c : r.Channels) Check(std::isfinite(c.A));
        if (headerOnly) continue;
        Check(r.Columns.size() == r.Channels.size());
        Check(static_cast<int64_t>(r.Times.size()) == r.SampleCount);
        for (size_t i = 0; i < r.Columns.size(); ++i) {
            Check(r.Columns[i].Size() == r.TimesOf(i).size());
            Check(r.Columns[i].MemoryBytes() <= 8 * (bytes.size() + 64));
        }
    }
    return 0;
}
