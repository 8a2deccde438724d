// The configuration block of the object files on hostile bytes, in both layouts; whatever is
// read must write and read back, and a block written once is written again unchanged.

#include <cstddef>
#include <cstdint>

#include "testsys/shell/config/ConfigGeneral.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const TFileVersion layout{data[0] & 1 ? 2 : 1, 0};
    TConfigGeneral config;
    ByteReader r(data + 1, size - 1);
    try {
        config.Read(r, layout);
    } catch (const ReadError&) {
        return 0;
    }
    ByteWriter w;
    config.Write(w);
    TConfigGeneral again;
    ByteReader back(w.Data());
    again.Read(back, {2, 0});
    if (!back.AtEnd()) __builtin_trap();
    ByteWriter w2;
    again.Write(w2);
    if (w2.Data() != w.Data()) __builtin_trap();
    BinaryOutputConfigBlock(again.BinaryOut, TOutputRelayTimes{});
    BinaryInputConfigBlock(again.BinaryIn);
    return 0;
}
