// The overcurrent test's .ovc object file on hostile bytes: a file is read whole or not at all;
// what was read is written again and reads back to the same bytes; the characteristic
// calculations, the fault regime, the verdicts and the protocol lines take whatever was read.

#include <cstddef>
#include <cstdint>

#include "testsys/modules/relays/ObjOvercurrent.h"
#include "testsys/modules/relays/OvercurrentGraphs.h"
#include "testsys/modules/relays/OvercurrentReport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Bytes bytes(data, data + size);
    TObjOvercurrent o;
    o.FileName = "fuzz.ovc";
    if (!o.LoadFromData(bytes)) {
        if (!o.FileName.empty() || !o.Points.empty() || !o.Library.empty() || o.MaxTime != 200)
            __builtin_trap();
        return 0;
    }
    const Bytes written = o.FileBytes();
    TObjOvercurrent again;
    again.FileName = "again.ovc";
    if (!again.LoadFromData(written)) __builtin_trap();
    if (again.FileBytes() != written) __builtin_trap();

    // Every group's characteristic through what the window does with it.
    TGraphPreview preview(nullptr, {}, {}, TDrawBounds{0, 0, 1, 1});
    CreateOvercurrentSeries(preview, again.Colors);
    for (int type = 0; type < kOcFaultTypeCount; type += 4) {
        again.FaultType = type;
        again.SelectActiveCharacteristic();
        again.BuildFaultRegime();
        again.TestCurrent = again.Points.empty() ? 1 : again.Points.front().Current;
        again.BuildFaultRegime();
        for (size_t k = 0; k < again.Points.size() && k < 64; ++k) {
            TPointITRange& p = again.Points[k];
            again.CalcPointTimes(p);
            p.TimeMeasured = p.TimeNom;
            again.EvaluatePoint(p);
        }
        BuildCharacteristicGraphs(preview, again, false);
        UpdateTestCurrentMarker(preview, again);
        OvercurrentResultLines(again);
        OvercurrentStageLines(again.ActiveHIT);
    }
    return 0;
}
