// The tick layout of both axes on axis settings and ranges as hostile files may hold them: any
// tick mode, count, step, precision and unit factor, any range, scale and sample times.

#include <cstddef>
#include <cstdint>

#include "graphlib/axes/Axes.h"
#include "platform/ByteStream.h"
#include "tests/fuzz/CountingCanvas.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ByteReader r(data, size);
    try {
        TConfigAxis s;
        s.TickMode = r.I32();
        s.TickCount = r.I32();
        s.TickStep = r.F64();
        s.TicksAtSamples = r.Bool();
        s.AutoPrecision = r.Bool();
        s.Precision = r.I32();
        s.UnitFactor = r.F64();
        const double min = r.F64(), max = r.F64(), unitsPerPixel = r.F64();
        const int length = r.I16(), first = r.I32(), placeholders = r.I16();
        const bool placeholder = r.Bool();
        MasReal values;
        while (r.Remaining() >= 8 && values.size() < 4096) values.push_back(r.F64());
        TAxesX x;
        TAxesY y;
        x.SetPosition(40, 300, length);
        y.SetPosition(40, 10, length);
        CountingCanvas canvas;
        for (TAxes* axis : {static_cast<TAxes*>(&x), static_cast<TAxes*>(&y)}) {
            axis->Visible = true;
            axis->CalcTicks(canvas, true, placeholders, placeholder,
                            static_cast<int>(values.size()), first, values, s, unitsPerPixel, max,
                            min);
            axis->GetLabelSpace(canvas);
        }
        x.Draw(canvas);
        y.Draw(canvas);
        TGrid grid;
        grid.AxisX = &x;
        grid.AxisY = &y;
        grid.Draw(canvas, 3, 4);
    } catch (const ReadError&) {
    }
    return 0;
}
