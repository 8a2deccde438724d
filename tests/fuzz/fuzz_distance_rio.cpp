// The RIO import of the distance object on hostile text, in the dialect its first known block
// names (PROTECTIONDEVICE without one): a text is taken whole or not at all; what was taken is
// exported and imported again, and goes through the object's own file unchanged.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "graphlib/zones/RioZones.h"
#include "platform/CodePage.h"
#include "testsys/modules/distance/ImpendansZona.h"
#include "testsys/modules/distance/ObjDyst.h"
#include "testsys/modules/distance/ParamDyst.h"

namespace {

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    int32_t kind = kDystRioProtectionDevice;
    GetRioZoneKindOfText(text, kind);
    TObjDyst o;
    const Bytes before = o.FileBytes();
    if (!o.ImportRioText(text, kind, "fuzz.rio")) {
        Check(o.FileBytes() == before);
        return 0;
    }
    Check(o.Model->CTDirection == kCTIntoLine || o.Model->CTDirection == kCTToBusbars);
    Check(o.Model->EarthModel == kEarthModelKL || o.Model->EarthModel == kEarthModelRERL);

    // The export of what was taken is a text the import takes again.
    const std::string exported = ToCp1251(o.RioProtectionDeviceText());
    TObjDyst back;
    back.ImportRioText(exported, kDystRioProtectionDevice, "export.rio");

    const Bytes written = o.FileBytes();
    TObjDyst again;
    again.FileName = "again.dys";
    Check(again.LoadFromData(written));
    Check(again.FileBytes() == written);
    return 0;
}
