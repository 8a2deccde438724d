// The synchronizer's .syn object file on hostile bytes: a file is read whole or not at all; what
// was read is written again and reads back to the same bytes.

#include <cstddef>
#include <cstdint>

#include "testsys/modules/synchro/ObjSynchro.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Bytes bytes(data, data + size);
    TObjSynchro o;
    o.FileName = "fuzz.syn";
    if (!o.LoadFromData(bytes)) {
        if (!o.FileName.empty() || !o.Points.empty() || o.dUmax != 2) __builtin_trap();
        return 0;
    }
    const Bytes written = o.FileBytes();
    TObjSynchro again;
    again.FileName = "again.syn";
    if (!again.LoadFromData(written)) __builtin_trap();
    if (again.FileBytes() != written) __builtin_trap();
    // The verdict helpers and the output take whatever was read.
    double u = 0, f = 0, a = 0;
    again.GetTolerances(u, f, a);
    Bytes out;
    again.U2Run = again.U2Begin;
    again.F2Run = again.F2Begin;
    again.PackVoltageOutput(TOutputScaling{}, out, false);
    if (out.size() != ACOutputBlockSize) __builtin_trap();
    return 0;
}
