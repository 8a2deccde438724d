// The RIO import of overcurrent settings on hostile text: it ends, the codes it sets stay in
// their tables, every assignment names a characteristic of the library, and the imported object
// goes through its own file unchanged.

#include <cstddef>
#include <cstdint>

#include "testsys/modules/relays/ObjOvercurrent.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Bytes bytes(data, data + size);
    TObjOvercurrent o;
    o.FileName = "fuzz.rio";
    if (!o.LoadFromData(bytes)) {
        if (!o.FileName.empty() || !o.Library.empty()) __builtin_trap();
        return 0;
    }
    if (o.CTDirection < 0 || o.CTDirection > 1 || o.VTDirection < 0 || o.VTDirection > 1)
        __builtin_trap();
    for (TDataComplexHIT* a : {o.HitLN, o.HitLL, o.HitI2, o.HitI0})
        if (a && o.IndexOfCharacteristic(a) < 0) __builtin_trap();
    for (const auto& c : o.Library)
        for (const auto& s : c->Stages)
            if (!s->Curve || !(s->ISet > 0)) __builtin_trap();
    const Bytes written = o.FileBytes();
    TObjOvercurrent again;
    again.FileName = "again.ovc";
    if (!again.LoadFromData(written) || again.FileBytes() != written) __builtin_trap();
    return 0;
}
