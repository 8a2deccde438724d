// The stored blocks of the distance object on hostile bytes: the fault model, the impedance-plane
// data (both reading modes) and the zone-determination parameters. The first input byte
// chooses the block. What reads writes again and reads back to the same bytes; what does not
// read leaves the object as it was. A model that reads is calculated and every vector edited:
// nothing may come out that is not a number.

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "testsys/modules/distance/DataAutoZones.h"
#include "testsys/modules/distance/ImpendansZona.h"
#include "testsys/modules/distance/ParamDyst.h"
#include "testsys/modules/distance/VectDiagramDyst.h"
#include "testsys/shell/config/ConfigGeneral.h"

namespace {

// Turns a block into the bytes its Write produces, so two states can be compared without an
// equality operator. A field that Write does not store goes unnoticed in such a comparison.
template <class T>
Bytes Stream(const T& block) {
    ByteWriter w;
    block.Write(w);
    return w.Take();
}

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

bool Finite(const TVectDiagramDyst& d, const TParamDyst& m) {
    for (int k = 0; k < 6; ++k)
        if (!std::isfinite(d.Phase(k).Value) || !std::isfinite(d.Phase(k).Angle)) return false;
    return std::isfinite(m.ZTest.Re) && std::isfinite(m.ZTest.Im) && std::isfinite(m.EAAngle) &&
           std::isfinite(m.RealCurrent) && std::isfinite(m.ZSForCurrent.Re) &&
           std::isfinite(m.ZSForCurrent.Im);
}

void Calculate(TParamDyst& m) {
    TConfigGeneral config;
    TVectDiagramDyst d(&config);
    d.SetMaxRange();
    d.Model = &m;
    d.CalcVectors();
    Check(Finite(d, m));
    // Copied after the first calculation. Each of the twelve edits (six phases, value and angle)
    // begins by assigning this copy back to m, the object d.Model points at, and recalculating, so
    // no edit builds on the one before.
    const TParamDyst start = m;
    for (int k = 0; k < 6; ++k)
        for (bool angle : {false, true}) {
            m = start;
            d.CalcVectors();
            TVector& v = d.Phase(k);
            // The previous value and angle must be stored before the setter below overwrites them.
            v.PrevValue = v.Value;
            v.PrevAngle = v.Angle;
            // The added 0.5 makes the value edit move a zero vector too: 0 is set to 0.5, and 10
            // to 13.5.
            if (angle)
                v.SetAngle(v.Angle + 17);
            else
                v.SetValue(v.Value * 1.3 + 0.5);
            d.ApplyCoupling(&v, angle, 0, 0);
            Check(Finite(d, m));
        }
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
    // This read stands outside the try block: a ReadError on bytes the model wrote itself escapes
    // and ends the run as a failure.
    again.Read(r2);
    // Compared with the first writing, not with the input, which may have a tail that Read did not
    // consume.
    Check(Stream(again) == once);
    TConfigGeneral config;
    config.SetPrimaryMode(true);
    m.SwitchPrimarySecondary(&config);
    Calculate(m);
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
    // Mode 2 whichever mode the input was read in, so a block read in mode 1 must also write bytes
    // that mode 2 accepts.
    again.Read(r2, 2);
    Check(Stream(again) == once);
    for (TFaultType t = -1; t <= 7; ++t) {
        TPointKZList* list = z.GetPointList(t);
        if (list) z.SortByFaultType(*list);
        // Called even when the list is null; only the sort, which needs a reference, is guarded.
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
    // An empty input has no selector byte; a single byte is enough and gives the chosen reader an
    // empty block.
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
