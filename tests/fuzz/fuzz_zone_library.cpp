// The zone library file (.LZN) and the zone-set block on hostile bytes; whatever reads is then
// searched, drawn and written again. The first input byte chooses the form.

#include <cstddef>
#include <cstdint>

#include "graphlib/zones/ZonaData.h"
#include "tests/fuzz/CountingCanvas.h"

namespace {

void Exercise(TZonaData& set) {
    TNZona z1, z2;
    set.ShowTolerance = true;
    set.ApplyShowTolerance();
    set.FindZoneForPoint(-1, 1, 75, 1, 1, z1, z2);
    set.FindZoneForTripTime(0, 0.5, z1);
    CountingCanvas canvas;
    set.Paint(canvas, TZonaPaintTarget::Metafile, 300, 200, TZonaPaintStyle{}, 1, 75, {1, 1}, 1);
    for (auto& e : set.Ellipses) e->PaintPreview(canvas, 120, 90, clWhite, clBlack, 1, 0);
    for (auto& p : set.PolyLines) p->PaintPreview(canvas, 120, 90, clWhite, clBlack, 1, 0);
    // What was read writes again and reads back to the same zones.
    ByteWriter w;
    set.Write(w);
    TZonaData again;
    ByteReader r(w.Data());
    again.Read(r);
    if (again.Ellipses.size() != set.Ellipses.size() ||
        again.PolyLines.size() != set.PolyLines.size())
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const Bytes bytes(data + 1, data + size);
    TZonaData set;
    set.Ellipses.push_back(std::make_unique<TZonaEllipse>());
    if (data[0] % 2 == 0) {
        const OwnFileRead result = set.LoadLibraryData(bytes);
        // Anything but a whole file leaves the set as it was.
        if (result != OwnFileRead::Read && (set.Ellipses.size() != 1 || !set.PolyLines.empty()))
            __builtin_trap();
    } else {
        ByteReader r(bytes);
        try {
            set.Read(r);
        } catch (const ReadError&) {
            if (set.Ellipses.size() != 1 || !set.PolyLines.empty()) __builtin_trap();
        }
    }
    Exercise(set);
    return 0;
}
