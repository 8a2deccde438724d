// The characteristic preview repaints at every step of a dynamic zoom or a move. Measured: a
// repaint of a time-current characteristic with its tolerance band and results on log-log axes,
// and repaints of ranges the mouse can reach that lie far from zero (a linear range a million
// units out, a logarithmic axis whose bound was moved far below zero). Floor, measured in the
// same iteration: the repaint's drawing calls made once more on the same picture
// (bench/PaintFloor.h, bench/Floors.h).

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>

#include "bench/BenchApp.h"
#include "bench/Floors.h"
#include "bench/PaintFloor.h"
#include "platform/qt/QtCanvas.h"
#include "testsys/testwin/GraphPreview.h"

namespace {

/// A 560 x 420 box painting into a kept picture, as the window does.
class ImageBox : public TPreviewBox {
public:
    ImageBox() : image_(560, 420, QImage::Format_RGB32) {}
    TSize ClientSize() const override { return {560, 420}; }
    void PaintPicture(const std::function<void(Canvas&, int, int)>& draw) override {
        QPainter painter(&image_);
        QtCanvas canvas(painter, &image_);
        if (!takeCalls_) return draw(canvas, 560, 420);
        calls_ = std::make_unique<floors::TeeCanvas>(canvas);
        draw(*calls_, 560, 420);
        takeCalls_ = false;
    }
    /// The next repaint's drawing calls are kept.
    void TakeCalls() { takeCalls_ = true; }
    /// The kept calls made once more on the picture.
    void Replay() {
        QPainter painter(&image_);
        QtCanvas canvas(painter, &image_);
        if (calls_) floors::Replay(*calls_, canvas);
    }
    void InvalidateOverlay() override {}
    void SetBoxCursor(int) override {}

private:
    QImage image_;
    bool takeCalls_ = false;
    std::unique_ptr<floors::TeeCanvas> calls_;
};

/// Nominal curve, tolerance band (300 points each) and ten results of an inverse-time stage.
void FillCharacteristic(TGraphPreview& p) {
    for (int s = 0; s < 4; ++s) {
        auto series = std::make_unique<TDataGraph>();
        series->Kind = s == 3 ? 9 : 0;
        series->PenStyle = s == 0 || s == 3 ? PenStyle::Solid : PenStyle::Dot;
        const double factor = s == 1 ? 1.1 : s == 2 ? 0.9 : 1.0;
        const int n = s == 3 ? 10 : 300;
        for (int i = 0; i < n; ++i) {
            TPreviewPoint pt;
            pt.X = 1.05 + 19.0 * i / n;
            pt.Y = factor * 0.014 / (std::pow(pt.X, 0.02) - 1);
            pt.Code = series->Kind;
            series->Points.push_back(pt);
        }
        p.Series.push_back(std::move(series));
    }
}

void Repaint(benchmark::State& state, TPreviewAxisKind kind, TDrawBounds range, bool autoScale) {
    BenchApp();
    ImageBox box;
    TGraphPreview p(&box, nullptr, nullptr, {});
    p.AxisKind = kind;
    p.ShowGrid = true;
    p.AutoScale = autoScale;
    p.Range = range;
    FillCharacteristic(p);
    box.TakeCalls();
    p.Paint();
    floors::MeasureBeside(
        state, [&] { box.Replay(); }, [&] { p.Paint(); });
}

void BM_PreviewCharacteristicLogLog(benchmark::State& state) {
    Repaint(state, pakLogLog, {}, true);
}
BENCHMARK(BM_PreviewCharacteristicLogLog)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_PreviewLinearRangeFarFromZero(benchmark::State& state) {
    Repaint(state, pakLinLin, {1e6, 1e6, 1e6 + 10, 1e6 + 10}, false);
}
BENCHMARK(BM_PreviewLinearRangeFarFromZero)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_PreviewLogAxisBoundFarBelowZero(benchmark::State& state) {
    Repaint(state, pakLogLog, {-1e6, -1e6, 20, 10}, false);
}
BENCHMARK(BM_PreviewLogAxisBoundFarBelowZero)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
