// DCC characteristic files on hostile text: the names are listed, the first few numbers are
// imported, and the first imported curve is drawn as a stage of a composite characteristic, as
// the composite editor does.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "testsys/modules/relays/CompositeCharacteristic.h"
#include "testsys/modules/relays/DccImport.h"
#include "testsys/testwin/DataGraph.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto names = ListDccNames(text);
    TDataGraph series;
    for (int index = -1; index <= static_cast<int>(names.size()) + 1 && index < 4; ++index) {
        auto curve = ImportDccCharacteristic(text, index);
        if (!curve) continue;
        const THITKind kind = curve->GetKind();
        if (kind != hkIT && kind != hkI2T && kind != hkTable) __builtin_trap();
        curve->BuildGraph(series);
        if (index > 0) continue;  // one composite graph per input keeps inputs quick
        TDataComplexHIT c;
        auto stage = std::make_unique<TDataOneHIT>();
        stage->Curve = std::move(curve);
        c.Stages.push_back(std::move(stage));
        c.BuildGraph(hmNominal, &series, {}, 1, 200, false);
    }
    return 0;
}
