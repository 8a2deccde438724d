// The power-swing stream of object files and the single-regime library, on hostile bytes: a
// damaged stream throws and changes nothing; a whole one is written back and read again to the
// same bytes, and its values drive the duration, a short synthesis, the locus, the frames and
// the result without a crash, a hang or a value that is not finite.

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "graphlib/zones/ZonaData.h"
#include "platform/MessageService.h"
#include "testsys/regimes/DataBeat.h"
#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/shell/link/TestSetCommands.h"
#include "testsys/shell/results/DataResult.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ScriptedMessages messages;  // the duration's warning
    TDataBeat swing;
    swing.FileName = "before";
    ByteReader r(data, size);
    try {
        swing.Read(r);
    } catch (const ReadError&) {
        if (swing.FileName != "before") __builtin_trap();
        return 0;
    }
    ByteWriter w;
    swing.Write(w);
    TDataBeat back;
    ByteReader rb(w.Data());
    back.Read(rb);
    ByteWriter w2;
    back.Write(w2);
    if (w2.Data() != w.Data()) __builtin_trap();

    swing.CalcDuration();
    if (swing.AutoDuration && !(swing.Duration > 0 && swing.Duration <= kSwingMaxDuration))
        __builtin_trap();
    TZonaData zones;
    swing.Zones = &zones;
    const double end =
        std::isfinite(swing.Duration) ? std::min(std::fabs(swing.Duration), 0.05) : 0.05;
    swing.CalcWaveforms(swing.Times, swing.Values, end, 0, PreviewSampleStep);
    for (const MasReal& v : swing.Values) {
        if (v.size() != swing.Times.size()) __builtin_trap();
        for (double x : v)
            if (!std::isfinite(x)) __builtin_trap();
    }
    swing.CalcLocus(PreviewSampleStep);
    TConfigGeneral config;
    Bytes frames;
    swing.BuildFrames(frames, config);
    if (frames.size() != swing.Times.size() * SampleSize) __builtin_trap();
    return 0;
}
