// The zone import of RIO text files, both dialects, on hostile text; the zones read are then
// outlined and searched (drawing is the zone library target's).

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "graphlib/zones/RioZones.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The dialect the file names, else the one the length picks, so that both are reached.
    int32_t kind = static_cast<int32_t>(size % 2);
    GetRioZoneKindOfText(text, kind);
    TZonaData set;
    try {
        ReadRioZones(text, kind, set);
    } catch (const ReadError&) {
        // a malformed number: the import reports it; what was read is still searched here
    }
    TNZona z1, z2;
    set.FindZoneForPoint(-1, 1, set.LineAngle, 1, 1, z1, z2);
    return 0;
}
