// The RIO import of synchronizer settings on hostile text: it ends, every code it sets stays in
// its table, and the imported object goes through its own file unchanged.

#include <cstddef>
#include <cstdint>

#include "testsys/modules/synchro/ObjSynchro.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Bytes bytes(data, data + size);
    TObjSynchro o;
    o.FileName = "fuzz.rio";
    if (!o.LoadFromData(bytes)) return 0;
    if (o.OutputSignal < 0 || o.OutputSignal > 2 || o.PhaseSystem1 < 0 || o.PhaseSystem1 > 12 ||
        o.PhaseSequence2 < 0 || o.PhaseSequence2 > 1)
        __builtin_trap();
    const Bytes written = o.FileBytes();
    TObjSynchro again;
    again.FileName = "again.syn";
    if (!again.LoadFromData(written) || again.FileBytes() != written) __builtin_trap();
    return 0;
}
