// The tap-changer reader (.EPK) on hostile bytes: whatever the bytes, it answers without a crash
// and a record it accepts has at most 60 channels of 8177 samples.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "oscillograph/readers/TapChangerReader.h"

namespace {
void Check(bool ok) {
    if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const TReadResult res = ReadTapChangerBytes(bytes, {});
    if (!res.Ok()) return 0;
    const TRecord& r = res.Record;
    Check(!r.Channels.empty() && r.Channels.size() <= kTapChangerMaxChannels);
    Check(r.Times.size() == kTapChangerSamples && r.Columns.size() == r.Channels.size());
    for (const TSampleColumn& c : r.Columns) Check(c.Size() == kTapChangerSamples);
    return 0;
}
