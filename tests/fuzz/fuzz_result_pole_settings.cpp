// The display-settings block of a preview inside an object file, on hostile bytes: a short block
// throws and changes nothing; a whole one is applied to displays with fewer or more channels
// than six and leaves every applied value finite; a block written back has its fixed size.

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "graphlib/record/PoleCreate.h"
#include "testsys/shell/results/ResultPole.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    InitResultHead(data[0] % 14, data[0] / 14 % 4);
    auto pole = CreateResultPole(nullptr);
    const MasData before = pole->Head->Channels;
    ByteReader r(data + 1, size - 1);
    try {
        ReadResultPoleSettings(r, *pole);
    } catch (const ReadError&) {
        if (size - 1 >= kResultPoleSettingsSize) __builtin_trap();
        for (size_t k = 0; k < before.size(); ++k)
            if (pole->Head->Channels[k].Window != before[k].Window) __builtin_trap();
        return 0;
    }
    for (const TData& d : pole->Head->Channels)
        if (!std::isfinite(d.Scale) || !std::isfinite(d.TimeShift)) __builtin_trap();
    if (!std::isfinite(pole->XStart) || !std::isfinite(pole->XEnd)) __builtin_trap();
    pole->ClearWindows();
    pole->LoadData();
    pole->ApplyXRange();
    ByteWriter w;
    WriteResultPoleSettings(w, *pole);
    if (w.Size() != kResultPoleSettingsSize) __builtin_trap();
    return 0;
}
