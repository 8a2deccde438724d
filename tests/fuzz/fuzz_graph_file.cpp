// The own graph file on hostile bytes: a display read from it is saved and read again (the
// same bytes come back), laid out and drawn as a vector picture, and exported as COMTRADE.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "graphlib/config/ConfigGraph.h"
#include "graphlib/files/ComtradeExport.h"
#include "graphlib/files/GraphFile.h"
#include "graphlib/record/PoleCreate.h"
#include "platform/RecordingCanvas.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool init = [] {
        SetDefaultConfigGraph(ConfigGraph);
        return true;
    }();
    (void)init;
    TPoleCreate pole;
    if (!LoadFromData(pole, Bytes(data, data + size))) return 0;

    const Bytes saved = GraphFileBytes(pole);
    TPoleCreate again;
    if (!LoadFromData(again, saved) || GraphFileBytes(again) != saved) std::abort();

    pole.ApplyXRange();
    RecordingCanvas canvas(640, 480);
    pole.ArrangeForSize(canvas, 640, 480);
    pole.DrawToMetafile(canvas);

    TDataComtrade d;
    d.FillFromPole(pole);
    if (!(d.SampleRate > 0)) d.SampleRate = 1000;
    if (CheckComtradeExport(pole, d).empty() &&
        ComtradeGridCount(pole.GetMinX(), pole.GetMaxX(), d.SampleRate) <= 20000) {
        ComtradeConfigText(pole, d);
        ComtradeDataText(pole, d);
    }
    return 0;
}
