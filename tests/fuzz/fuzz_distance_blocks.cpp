// The stored blocks of the distance object on hostile bytes: the fault model, the impedance-plane
// data (both reading modes) and the zone-determination parameters. The first input byte
// chooses the block. What reads writes again and reads back to the same bytes; what does not
// read leaves the object as it was.

#include <cstddef>
#include <cstdint>

#include "testsys/modules/distance/DataAutoZones.h"
#include "testsys/modules/distance/ImpendansZona.h"
#include "testsys/modules/distance/ParamDyst.h"
#include "testsys/shell/ConfigGeneral.h"

namespace {

template <class T>
Bytes Stream(const T& block) {
    ByteWriter w;
    block.Write(w);
    return w.Take();
}

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

void Model(const Bytes& bytes) {
    TParamDyst m;
    const Bytes before = Stream(m);
    ByteReader r(bytes);
    try {
        m.Read(r);
    } catch (const ReadError&) {
        Check(Stream(m) == before);
        return;
    }
    const Bytes once = Stream(m);
    TParamDyst again;
    ByteReader r2(once);
    again.Read(r2);
    Check(Stream(again) == once);
    TConfigGeneral config;
    config.SetPrimaryMode(true);
    m.SwitchPrimarySecondary(&config);
}

void Impedance(const Bytes& bytes, int32_t mode) {
    TImpendansZona z;
    const Bytes before = Stream(z);
    ByteReader r(bytes);
    try {
        z.Read(r, mode);
    } catch (const ReadError&) {
        Check(Stream(z) == before);
        return;
    }
    const Bytes once = Stream(z);
    TImpendansZona again;
    ByteReader r2(once);
    again.Read(r2, 2);
    Check(Stream(again) == once);
    for (TFaultType t = -1; t <= 7; ++t) {
        TPointList* list = z.GetPointList(t);
        if (list) z.SortByFaultType(*list);
        TImpendansZona::ResetResults(list, 0);
    }
    TConfigGeneral config;
    config.SetPrimaryMode(true);
    z.SwitchPrimarySecondary(&config);
}

void AutoZones(const Bytes& bytes) {
    TDataAutoZones a;
    const Bytes before = Stream(a);
    ByteReader r(bytes);
    try {
        a.Read(r);
    } catch (const ReadError&) {
        Check(Stream(a) == before);
        return;
    }
    const Bytes once = Stream(a);
    TDataAutoZones again;
    ByteReader r2(once);
    again.Read(r2);
    Check(Stream(again) == once);
    a.ApplyLimits(TConfigGeneral{});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const Bytes bytes(data + 1, data + size);
    switch (data[0] % 4) {
        case 0:
            Model(bytes);
            break;
        case 1:
            Impedance(bytes, 1);
            break;
        case 2:
            Impedance(bytes, 2);
            break;
        default:
            AutoZones(bytes);
            break;
    }
    return 0;
}
