// The tap-changer recorder's download past its link, on hostile flash pages of 256 words
// (FlashCardPages.h; pages not given read erased, 0xFFFF): the 1921 pages put into the dump as
// the download writes it and read by the program's own reader. A dump is never cut, so a record
// it accepts holds every sample of every channel and no warning about missing ones.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "oscillograph/flash/FlashPages.h"
#include "oscillograph/flash/FlashRPN.h"
#include "oscillograph/readers/TapChangerReader.h"
#include "tests/fuzz/FlashCardPages.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr size_t kPages = TFlashRPN::kLastPage + 1;
    const FlashCardPages<256> flash(data, size, kPages, 0xFFFF);
    ByteWriter dump;
    for (size_t p = 0; p < kPages; ++p) AppendTapChangerPage(dump, flash[p]);
    Check(dump.Size() == 983552);
    const std::string_view bytes(reinterpret_cast<const char*>(dump.Data().data()), dump.Size());
    const TReadResult read = ReadTapChangerBytes(bytes, {});
    if (!read.Ok()) return 0;
    const TRecord& r = read.Record;
    Check(!r.Channels.empty() && r.Channels.size() <= kTapChangerMaxChannels);
    Check(r.Times.size() == kTapChangerSamples && r.Columns.size() == r.Channels.size());
    for (const TSampleColumn& c : r.Columns) Check(c.Size() == kTapChangerSamples);
    Check(read.Warnings.empty());
    return 0;
}
