// A sub-window block of the own graph file (titles, legend, curves) on hostile bytes, then laid
// out and drawn as a vector picture. The first input byte chooses the display kind whose curve
// class reads the block (record curves or harmonic spectra).

#include <cstddef>
#include <cstdint>

#include "graphlib/config/ConfigGraph.h"
#include "graphlib/record/PoleCreate.h"
#include "platform/RecordingCanvas.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static bool init = [] {
        SetDefaultConfigGraph(ConfigGraph);
        return true;
    }();
    (void)init;
    TPoleCreate pole;
    pole.SubKind = data[0] % 2 == 0 ? 1 : 2;
    auto window = std::make_unique<TWindowGraph>(&pole, 0);
    ByteReader r(data + 1, size - 1);
    try {
        window->Read(r);
    } catch (const ReadError&) {
        return 0;
    }
    pole.Windows.push_back(std::move(window));
    pole.WindowCount = 1;
    pole.SetXStart(0);
    pole.SetXEnd(0);
    pole.ApplyXRange();
    RecordingCanvas canvas(640, 480);
    pole.ArrangeForSize(canvas, 640, 480);
    pole.DrawToMetafile(canvas);
    pole.SetXStart(pole.GetMinX() + (pole.GetMaxX() - pole.GetMinX()) / 3);
    pole.SetXEnd(pole.GetMaxX());
    pole.ApplyXRange();
    pole.Rescale();
    ByteWriter w;
    pole.Windows[0]->Write(w);
    return 0;
}
