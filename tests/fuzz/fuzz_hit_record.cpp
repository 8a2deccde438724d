// The composite characteristic record (as stored in the overcurrent and MRZS object files) on
// hostile bytes; whatever reads is then drawn, asked for times and written again. The first
// input byte chooses the form: even, the record alone with zero tolerances; odd, an 88-byte
// tolerance record before it.

#include <cstddef>
#include <cstdint>

#include "testsys/modules/relays/CompositeCharacteristic.h"
#include "testsys/testwin/DataGraph.h"

namespace {

constexpr size_t kMaxExercisedStages = 6;  // keeps each input quick

void Exercise(const TDataComplexHIT& c, const TToleranceIT& tol) {
    TDataGraph series;
    for (int mode = hmNominal; mode <= hmLowerBand; ++mode) {
        // Curves in both unit systems differ only by the scale; one each keeps inputs quick.
        c.BuildGraph(mode, &series, tol, 5, 200, mode == hmUpperBand);
        for (bool absolute : {false, true}) {
            for (double i : {0.0, 1.0, 2.5, 10.0, 1e6}) {
                double tNom = 0, tMin = 0, tMax = 0;
                c.CalcTimeForCurrent(mode, tol, i, 5, 200, absolute, tNom, tMin, tMax);
            }
        }
    }
    c.CalcMaxStageTime(tol);
    c.GetStartCurrent(true, 5, 200);
    for (const auto& s : c.Stages) s->Curve->BuildGraph(series);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    ByteReader r(data + 1, size - 1);
    TToleranceIT tol;
    TDataComplexHIT c;
    try {
        if (data[0] % 2 == 1) tol = ReadToleranceIT(r);
        c.Read(r);
    } catch (const ReadError&) {
        // A record that does not read leaves the characteristic as it was.
        if (!c.Stages.empty() || !c.Name.empty()) __builtin_trap();
        return 0;
    }
    if (c.Stages.size() <= kMaxExercisedStages) Exercise(c, tol);
    // What was read writes again, and reads back to the same bytes.
    ByteWriter w;
    c.Write(w);
    TDataComplexHIT again;
    ByteReader back(w.Data());
    again.Read(back);
    ByteWriter w2;
    again.Write(w2);
    if (w2.Data() != w.Data() || !back.AtEnd()) __builtin_trap();
    TDataComplexHIT copy;
    copy.Assign(c);
    if (copy.Stages.size() != c.Stages.size()) __builtin_trap();
    return 0;
}
