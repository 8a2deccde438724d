// The RIO import of differential settings on hostile text: it ends, the codes it sets stay in
// their tables, the characteristics it makes hold what the import allows (named by position, no
// lines, numbers not below 0), and the imported object goes through its own file unchanged.

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "testsys/modules/relays/ObjDifferential.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Bytes bytes(data, data + size);
    TObjDifferential o;
    o.FileName = "fuzz.rio";
    if (!o.LoadFromData(bytes)) {
        if (!o.FileName.empty() || !o.LibGH.empty() || !o.LibHH.empty()) __builtin_trap();
        return 0;
    }
    if (o.WindingCount < 0 || o.WindingCount > 2 || o.ObjectType < 0 || o.ObjectType > 3 ||
        o.Bias.TypBias < bfSum || o.Bias.TypBias > bfMax || !(o.Bias.Divisor > 0) ||
        o.Tolerance.TolIDiffR < 0 || o.Tolerance.TolIDiffR > 100)
        __builtin_trap();
    for (const auto* lib : {&o.LibGH, &o.LibHH})
        for (size_t k = 0; k < lib->size(); ++k) {
            const TLibDiffHaracter& c = (*lib)[k];
            if (c.Name != std::to_string(k + 1) || !c.Directions.empty()) __builtin_trap();
            for (const TDiffPair& p : c.Points)
                if (!(p.First >= 0) || !(p.Second >= 0) || !std::isfinite(p.First))
                    __builtin_trap();
        }
    for (const TWinding& w : o.Windings)
        if (w.ConnectionNumber < 0 || w.ConnectionNumber > 11 || w.Connection < 0 ||
            w.Connection > 2)
            __builtin_trap();
    const Bytes written = o.FileBytes();
    TObjDifferential again;
    again.FileName = "again.dif";
    if (!again.LoadFromData(written) || again.FileBytes() != written) __builtin_trap();
    return 0;
}
