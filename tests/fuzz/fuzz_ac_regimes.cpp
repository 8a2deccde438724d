// The AC regime streams on hostile bytes: the free AC diagram (byte 0 bit 1: with per-phase
// frequencies) or the AC ramp (bit 0). Whatever is read is drawn, packed and synthesised,
// writes, reads back and writes the same bytes again.

#include <cstddef>
#include <cstdint>

#include "tests/fuzz/CountingCanvas.h"
#include "testsys/regimes/RegimGeneratorAC.h"
#include "testsys/regimes/VectDiagramGeneral.h"
#include "testsys/shell/report/ReportMetafile.h"

namespace {

template <class T>
Bytes Written(const T& regime) {
    ByteWriter w;
    regime.Write(w);
    return w.Take();
}

void Exercise(TVectDiagram& d) {
    CountingCanvas canvas;
    d.DisplayMode = 3;
    d.ShowPower = true;
    d.PaintPicture(canvas, 300, 200);
    TReportMetafile meta;
    d.DrawToMetafile(120, 120, meta);
    Bytes block;
    d.BuildOutputBlock(block, 0, true);
    d.BuildOutputBlock(block, 1, false);
    MasReal times;
    MatrReal samples;
    d.BuildSamples(0, 0.05, 0.001, times, samples);
}

void Diagram(const uint8_t* data, size_t size, bool perPhase) {
    TConfigGeneral config;
    TVectDiagramGeneral d(&config);
    d.PerPhaseFrequency = perPhase;
    ByteReader r(data, size);
    try {
        d.Read(r);
    } catch (const ReadError&) {
        return;
    }
    d.UpdateDerivedVectors();
    Exercise(d);
    const Bytes once = Written(d);
    TVectDiagramGeneral again(&config);
    again.PerPhaseFrequency = perPhase;
    ByteReader back(once);
    again.Read(back);
    if (!back.AtEnd() || Written(again) != once) __builtin_trap();
}

void Ramp(const uint8_t* data, size_t size) {
    TConfigGeneral config;
    TRegimGeneratorAC ramp(&config);
    ByteReader r(data, size);
    try {
        ramp.Read(r);
    } catch (const ReadError&) {
        return;
    }
    if (!(ramp.Duration() >= 0)) __builtin_trap();
    MatrReal samples;
    MasReal times;
    double tEnd = 0;
    // A coarse step keeps the replay quick: at most 1000 Hz, 20 samples per second.
    ramp.CalcSamples(tEnd, &config, true, samples, times, 0, 1.0);
    if (tEnd > kMaxRampDuration || times.size() > 2002) __builtin_trap();
    Bytes frames;
    PackACRampSamples(frames, samples);
    ramp.PrepareLiveRun();
    for (int i = 0; i < 5; ++i) ramp.AdvanceLive(0.055);
    Exercise(*ramp.StartDiagram);
    const Bytes once = Written(ramp);
    TRegimGeneratorAC again(&config);
    ByteReader back(once);
    again.Read(back);
    if (!back.AtEnd() || Written(again) != once) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    if (data[0] & 1)
        Ramp(data + 1, size - 1);
    else
        Diagram(data + 1, size - 1, (data[0] & 2) != 0);
    return 0;
}
