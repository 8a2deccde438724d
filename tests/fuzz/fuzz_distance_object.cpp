// The distance object's .dys file on hostile bytes: a file is read whole or not at all (a new,
// linked object without a file name otherwise); what was read is written again and reads back
// to the same bytes; the fault calculation, the expected zones of every point and the protocol
// lines take whatever was read.

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "testsys/modules/distance/ImpedanceTest.h"
#include "testsys/modules/distance/ImpendansZona.h"
#include "testsys/modules/distance/ObjDyst.h"
#include "testsys/modules/distance/ParamDyst.h"
#include "testsys/modules/distance/VectDiagramDyst.h"
#include "testsys/regimes/DataBeat.h"

namespace {

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Bytes bytes(data, data + size);
    TObjDyst o;
    o.FileName = "fuzz.dys";
    const bool read = o.LoadFromData(bytes);
    Check(o.Diagram->Model == o.Model.get() && o.Swing->Zones == &o.Impedance->Zones);
    if (!read) {
        Check(o.FileName.empty() && o.Impedance->Zones.PolyLines.empty() &&
              o.Impedance->Zones.Ellipses.empty());
        return 0;
    }
    const Bytes written = o.FileBytes();
    TObjDyst again;
    again.FileName = "again.dys";
    Check(again.LoadFromData(written));
    Check(again.FileBytes() == written);

    // What the window does with a loaded object.
    if (again.Model->FaultType != kFaultIndependent) again.Diagram->CalcVectors();
    TImpendansZona& d = *again.Impedance;
    for (TFaultType type = kFaultABC; type <= kFaultCN; ++type) {
        TPointKZList& list = d.PointLists[static_cast<size_t>(type)];
        if (list.size() > 64) list.resize(64);
        FindExpectedZones(d.Zones, list, type, again.Model->LineAngle, 1);
        for (auto& p : list) EvaluatePoint(*p, *again.Model, d.Zones, 0.1, true);
        RefreshPlanePoints(d, &list, true);
        for (const std::string& line : PointReportLines(list)) Check(!line.empty());
    }
    return 0;
}
