// The DC diagram's and the DC ramp's streams on hostile bytes. The first input byte chooses
// the form. What reads keeps its invariants (magnitudes within their ranges, signs +1 or -1,
// known modes, usable speeds), writes again to bytes that read back to themselves, and is
// sampled, packed, drawn and reported.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/CountingCanvas.h"
#include "testsys/regimes/DiagramDirect.h"
#include "testsys/regimes/RegimGeneratorDC.h"

namespace {

void Check(const TDiagramDirect& d) {
    for (const TVectorDirect* v : d.Vectors()) {
        if (!(v->Value >= 0) || v->Value > std::max(0.0, v->Range.Max)) __builtin_trap();
        if (v->Sign != 1 && v->Sign != -1) __builtin_trap();
    }
    if (d.UMode < 0 || d.UMode > 4 || d.IMode < 0 || d.IMode > 4) __builtin_trap();
}

/// Written, read and written again: the second reading changes nothing more (the first may
/// still round a value that was held at an unrounded maximum).
template <class T>
void Stable(const T& x) {
    auto cycle = [](const Bytes& in) {
        T again;
        ByteReader r(in);
        again.Read(r);
        ByteWriter w;
        again.Write(w);
        return w.Take();
    };
    ByteWriter w;
    x.Write(w);
    const Bytes second = cycle(w.Data());
    if (cycle(second) != second) __builtin_trap();
}

void Diagram(const Bytes& bytes) {
    TDiagramDirect d;
    ByteReader r(bytes);
    try {
        d.Read(r);
    } catch (const ReadError&) {
        return;
    }
    Check(d);
    Stable(d);
    MasReal times;
    MatrReal samples;
    d.CalcSamples(0, 0.05, 0.001, 100, 10, times, samples);
    Bytes frame;
    d.BuildOutputFrame(frame, true, 100, 10);
    CountingCanvas canvas;
    d.PaintTo(canvas, 300, 200);
    d.DrawToMetafile(300, 200, canvas);
    TConfigGeneral config;
    TReportPages pages;
    d.AddReport(nullptr, config, pages, "m");
}

void Ramp(const Bytes& bytes) {
    TRegimGeneratorDC ramp;
    ByteReader r(bytes);
    try {
        ramp.Read(r);
    } catch (const ReadError&) {
        return;
    }
    Check(*ramp.StartDiagram);
    Check(*ramp.EndDiagram);
    if (!(ramp.dUdt >= kMinRampSpeed) || !(ramp.dIdt >= kMinRampSpeed)) __builtin_trap();
    Stable(ramp);
    // Voltage maxima are the file's own: a ramp over astronomic values would only be long.
    for (const TDiagramDirect* d : {static_cast<const TDiagramDirect*>(ramp.StartDiagram.get()),
                                    static_cast<const TDiagramDirect*>(ramp.EndDiagram.get())})
        for (const TVectorDirect* v : d->Vectors())
            if (v->Value > 1000) return;
    double tEnd = 0;
    MasReal times;
    MatrReal samples;
    ramp.CalcSamples(0, 1.0, 100, 10, tEnd, times, samples);
    Bytes frames;
    PackDCRampSamples(samples, frames);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const Bytes bytes(data + 1, data + size);
    if (data[0] % 2 == 0)
        Diagram(bytes);
    else
        Ramp(bytes);
    return 0;
}
