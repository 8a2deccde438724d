// The mini recorder's download past its link, on hostile card pages (FlashCardPages.h; pages not
// given read as zeros): the blocks of the pages given taken as the download takes them, each
// written as its .fa2 and read back by the program's own reader, which must take it whole.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string_view>

#include "oscillograph/flash/FlashPages.h"
#include "oscillograph/readers/ZiriziReader.h"
#include "tests/fuzz/FlashCardPages.h"

namespace {

constexpr size_t kPagesPerBlock = 128;

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const FlashCardPages<kFlashPageWords> card(data, size, 32 * kPagesPerBlock, 0);
    std::set<size_t> blocks;
    for (const auto& [number, page] : card.Given()) blocks.insert(number / kPagesPerBlock);
    for (size_t b : blocks) {
        std::array<std::vector<uint16_t>, 4> block;
        for (auto& channel : block) channel.assign(64 * kPagesPerBlock, 0);
        for (size_t p = 0; p < kPagesPerBlock; ++p)
            TakeMiniPage(block, p, card[b * kPagesPerBlock + p]);
        const Bytes file = Fa2BlockBytes(block);
        const std::string_view bytes(reinterpret_cast<const char*>(file.data()), file.size());
        const TReadResult read = ReadZiriziBytes(TZiriziKind::Fa2, bytes, TInputNames{}, {});
        Check(read.Ok());
        Check(read.Record.AnalogCount == 4);
        Check(read.Record.SampleCount == 8192);
        Check(read.Warnings.empty());
    }
    return 0;
}
