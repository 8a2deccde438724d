// The differential test's .dif object file on hostile bytes: a file is read whole or not at
// all; what was read is written again and reads back to the same bytes; the operate curves,
// the expectations and verdicts of the points, the arm currents put on the diagram and the
// harmonic regime, and the protocol lines take whatever was read.

#include <cstddef>
#include <cstdint>

#include "testsys/modules/relays/DifferentialCurves.h"
#include "testsys/modules/relays/DifferentialGraphs.h"
#include "testsys/modules/relays/DifferentialReport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Bytes bytes(data, data + size);
    TObjDifferential o;
    o.FileName = "fuzz.dif";
    if (!o.LoadFromData(bytes)) {
        if (!o.FileName.empty() || !o.LibGH.empty() || !o.PointsGH.empty() || o.TMax != 1.5)
            __builtin_trap();
        return 0;
    }
    const Bytes written = o.FileBytes();
    TObjDifferential again;
    again.FileName = "again.dif";
    if (!again.LoadFromData(written)) __builtin_trap();
    if (again.FileBytes() != written) __builtin_trap();

    // Both test kinds through what the window and the run do with them.
    TGraphPreview preview(nullptr, {}, {}, TDrawBounds{0, 0, 1, 1});
    CreateDifferentialSeries(preview);
    for (TDiffTestKind kind : {dtBias, dtHarmonic}) {
        again.TestKind = kind;
        const TDiffCurves curves = BuildDiffCurves(again);
        auto& points = again.ActivePoints();
        for (size_t k = 0; k < points.size() && k < 64; ++k) {
            TPointTestDiff& p = points[k];
            CalcPointAttributes(again, curves, p);
            p.TimeTrip = p.TUst;
            EvaluatePoint(again, curves, p);
        }
        FillDifferentialGraphs(preview, again, curves, false);
        DifferentialResultLines(again);
        if (kind == dtBias)
            again.SetBiasTestCurrents();
        else
            again.SetHarmonicTestSignals();
    }
    for (TLibDiffHaracter& c : again.LibGH) {
        c.PointsToDirections();
        c.DirectionsToPoints();
        c.FillGraph(*preview.Series.front());
    }
    return 0;
}
