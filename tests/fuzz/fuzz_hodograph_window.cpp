// A hodograph sub-window block of the own graph file (titles, legend, locus curves with their
// point times, the impedance window's flags) on hostile bytes, then laid out on the screen, on
// paper and as a vector picture, picked with the mouse and, for an impedance window, turned
// into a locus again. The first input byte chooses the subkind and the time marks.

#include <cstddef>
#include <cstdint>

#include "graphlib/config/ConfigGraph.h"
#include "graphlib/core/SystemValue.h"
#include "graphlib/hodograph/WindowGodographZ.h"
#include "graphlib/record/PoleCreate.h"
#include "tests/fuzz/CountingCanvas.h"

namespace {

class FuzzPole : public TPoleGraph {
public:
    void LoadData() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static bool init = [] {
        SetDefaultConfigGraph(ConfigGraph);
        SystemValue.PrinterPixelsX = SystemValue.PrinterPixelsY = 300;
        return true;
    }();
    (void)init;
    FuzzPole pole;
    pole.Kind = 2;
    pole.SubKind = data[0] % 2 == 0 ? 101 : 102;
    pole.Config.ShowHodographTimePoints = (data[0] & 2) != 0;
    pole.Config.HodographTimePoints = data[0] >> 2;
    pole.Head = std::make_unique<TFileHeadCreate>();
    if (data[0] & 4) {
        auto zone = std::make_unique<TZonaEllipse>();
        zone->Reach = 10;
        zone->Angle = 75;
        pole.Head->Zones->Ellipses.push_back(std::move(zone));
    }
    std::unique_ptr<TWindowGraph> window = NewHodographWindow(&pole, 0);
    ByteReader r(data + 1, size - 1);
    try {
        window->Read(r);
    } catch (const ReadError&) {
        return 0;
    }
    auto& w = static_cast<TWindowGodograph&>(*window);
    pole.Windows.push_back(std::move(window));
    pole.WindowCount = 1;
    pole.SetXStart(0);
    pole.SetXEnd(0);
    pole.ApplyXRange();

    CountingCanvas canvas;
    pole.PaintBoxWidth = 640;
    pole.PaintBoxHeight = 480;
    pole.Arrange();
    pole.Paint(canvas);
    int32_t saved = GraphToolMode;
    GraphToolMode = 0;
    for (int k = 0; k < 4 && w.BoxWidth > 0; ++k) {
        const int x = (k * 97) % w.BoxWidth, y = (k * 61) % std::max(w.BoxHeight, 1);
        w.MouseUp(TMouseButton::Left, 0, x, y);
    }
    GraphToolMode = saved;
    pole.ArrangeForPrinter(canvas, 2400, 3400);
    pole.PrintWindows(canvas);
    pole.ArrangeForSize(canvas, 640, 480);
    pole.DrawToMetafile(canvas);

    // A locus of a bounded size again from the points read (its cost grows with the square).
    if (auto* z = dynamic_cast<TWindowGodographZ*>(&w);
        z && z->Locus() && z->Locus()->Count <= 2000) {
        z->CalcImpedanceLocus();
        pole.SetFullXRange();
        pole.Rescale();
    }
    ByteWriter out;
    pole.Windows[0]->Write(out);
    return 0;
}
