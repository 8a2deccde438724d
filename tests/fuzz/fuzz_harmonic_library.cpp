// The harmonic library file (.HAR) and the harmonic regime's stream on hostile bytes. The
// first input byte chooses the form. What a library loads is saved and loaded again unchanged
// and previewed; what a regime reads is written again, synthesised, previewed and reported.

#include <cstddef>
#include <cstdint>

#include "tests/fuzz/CountingCanvas.h"
#include "testsys/regimes/LibHarmonics.h"
#include "testsys/regimes/VectHarmonic.h"
#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/shell/link/TestSetCommands.h"
#include "testsys/shell/results/DataResult.h"

namespace {

void Library(const Bytes& bytes) {
    TLibHarmonics lib;
    lib.Signals.push_back(std::make_unique<TListHarmonic>());
    bool matched = false;
    try {
        matched = lib.LoadFromData(bytes);
    } catch (const ReadError&) {
        if (lib.Signals.size() != 1) __builtin_trap();  // a damaged body adds nothing
        return;
    }
    if (!matched) {
        if (lib.Signals.size() != 1) __builtin_trap();
        return;
    }
    // Saved again, the file loads to the same signals and saves to the same bytes.
    lib.Signals.erase(lib.Signals.begin());
    const Bytes saved = lib.SaveToData();
    TLibHarmonics again;
    again.LoadFromData(saved);
    if (again.Signals.size() != lib.Signals.size() || again.SaveToData() != saved) __builtin_trap();
    CountingCanvas canvas;
    for (size_t i = 0; i < lib.Signals.size() && i < 4; ++i)
        if (lib.Signals[i]->Components.size() <= 16 &&
            PreviewPeriods(lib.Signals[i]->Components) <= 20)
            lib.Signals[i]->DrawPreview(canvas, 200, 120);
}

void Regime(const Bytes& bytes) {
    TLibHarmonics lib;
    auto s = std::make_unique<TListHarmonic>();
    s->Components = {{1, 100, 0, 0}, {3, 20, 10, 5}, {0.5, 10, 0, 0}};
    lib.Signals.push_back(std::move(s));
    LibHarmonics = &lib;
    TVectHarmonic regime;
    ByteReader r(bytes);
    try {
        regime.Read(r);
    } catch (const ReadError&) {
        LibHarmonics = nullptr;
        return;
    }
    ByteWriter w;
    regime.Write(w);
    TConfigGeneral config;
    MasReal times;
    MatrReal samples;
    regime.CalcSamples(config, times, 0.001, 0, 0.05, samples, false, false);
    regime.CalcSamples(config, times, DeviceSamplePeriod, 0, 0.01, samples, true, false);
    Bytes frames;
    PackWaveformSamples(samples, frames);
    CountingCanvas canvas;
    regime.DrawPreview('U', config, 200, 120, canvas, false);
    regime.DrawPreview('I', config, 200, 120, canvas, true);
    TReportPages pages;
    regime.AddReport(nullptr, "m", pages, config);
    LibHarmonics = nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const Bytes bytes(data + 1, data + size);
    if (data[0] % 2 == 0)
        Library(bytes);
    else
        Regime(bytes);
    return 0;
}
