// The fault-location working files (mirvas.kz1..kz3) and user files (.LK1, .LK3) on hostile
// bytes, read by every method as a working file and as a user file: a file is read or gives
// the defaults; what was read is written again and reads back to the same bytes; a
// calculation on whatever was read ends with a result code.

#include <cstddef>
#include <cstdint>

#include "faultloc/DataKZ1.h"
#include "faultloc/DataKZ2.h"
#include "faultloc/DataKZ3.h"
#include "platform/MessageService.h"

namespace {

template <class Method>
void Check(const Bytes& bytes, bool user) {
    Method m;
    const OwnFileRead r = user ? m.LoadUserData(bytes, "fuzz") : m.LoadWorkingData(bytes, "fuzz");
    if (r != OwnFileRead::Read) {
        if (m.F != 50 || !m.Substations()[0]->Device.Sections.empty()) __builtin_trap();
        return;
    }
    const Bytes written = user ? m.UserFileBytes() : m.WorkingFileBytes();
    Method again;
    if ((user ? again.LoadUserData(written, "again") : again.LoadWorkingData(written, "again")) !=
        OwnFileRead::Read)
        __builtin_trap();
    if ((user ? again.UserFileBytes() : again.WorkingFileBytes()) != written) __builtin_trap();
    // The stored sections and factors meet a small record.
    for (TCfgSystem* s : again.Substations())
        for (int q = 0; q < kzQuantityCount; ++q) {
            s->FaultData.Times[q] = {0, 0.05, 0.1, 0.15, 0.2, 0.25};
            s->FaultData.Values[q] = {1, -1, 2, -2, 3, -3};
        }
    const int code = again.Calculate();
    if (code < -1 || code > kzSignalGap) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ScriptedMessages messages;  // read errors answer silently
    messages.Clear();
    const Bytes bytes(data, data + size);
    for (bool user : {false, true}) {
        Check<TDataKZ1>(bytes, user);
        Check<TDataKZ2>(bytes, user);
        Check<TDataKZ3>(bytes, user);
    }
    return 0;
}
