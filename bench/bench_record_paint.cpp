// Repaint of a long record: 16 channels of 1,000,000 samples each (12 analog, 4 discrete)
// shown whole in a display 1600 pixels wide, painted through the QPainter canvas onto a bitmap.
// The goal is well under 50 ms per full repaint.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "graphlib/config/ConfigGraph.h"
#include "graphlib/record/PoleCreate.h"
#include "platform/qt/QtCanvas.h"

namespace {

constexpr int kChannels = 16;
constexpr int kSamples = 1000000;
constexpr int kWidth = 1600;
constexpr int kHeight = 1000;

QGuiApplication& App() {
    static int argc = 1;
    static char name[] = "benchmarks";
    static char* argv[] = {name, nullptr};
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(argc, argv);
    return app;
}

/// A host of fixed size whose paint area is a bitmap.
class BitmapHost : public IPoleGraphHost {
public:
    BitmapHost()
        : image(kWidth, kHeight, QImage::Format_RGB32), measure(8, 8, QImage::Format_RGB32) {
        measurePainter = std::make_unique<QPainter>(&measure);
        measureCanvas = std::make_unique<QtCanvas>(*measurePainter);
    }
    ~BitmapHost() override { measurePainter->end(); }
    void Attach(TPoleGraph*) override {}
    void Detach(TPoleGraph*) override {}
    TSize ClientSize() const override { return {kWidth, kHeight}; }
    void SetPaintBoxSize(int, int) override {}
    void ShowTimePanel(bool) override {}
    void SetTimeScrollRange(double, double, double, double, double, double) override {}
    void Invalidate() override {}
    Canvas& MeasureCanvas() override { return *measureCanvas; }
    TColor OwnerColor() const override { return clSilver; }
    std::string OwnerCaption() const override { return {}; }
    void SetBoxCursor(int) override {}
    void ShowMarkerTable(bool) override {}

    /// One repaint of the whole paint area.
    void Paint(TPoleGraph& pole) {
        QPainter painter(&image);
        QtCanvas canvas(painter);
        pole.Paint(canvas);
    }

    QImage image;
    QImage measure;
    std::unique_ptr<QPainter> measurePainter;
    std::unique_ptr<QtCanvas> measureCanvas;
};

struct LongRecord {
    LongRecord() {
        App();
        if (ConfigGraph.MinWindowHeight == 0) SetDefaultConfigGraph(ConfigGraph);
        TFileHeadCreate& head = CreateHead();
        head.Clear();
        MasReal times(kSamples);
        for (int i = 0; i < kSamples; ++i) times[i] = i * 1e-4;  // 10 kHz, 100 s
        for (int c = 0; c < kChannels; ++c) {
            TData d;
            d.Name = "Канал " + std::to_string(c + 1);
            d.Selected = 1;
            d.Kind = c < 12 ? 0 : 1;
            d.Window = c < 12 ? c + 1 : 13;
            d.Colour = ConfigGraph.ChannelColors[c];
            d.Times = times;
            d.Values.resize(kSamples);
            for (int i = 0; i < kSamples; ++i)
                d.Values[i] = d.Kind == 0 ? (c + 1) * std::sin(2 * M_PI * 50 * times[i] + c) +
                                                0.1 * std::sin(i * 0.7)
                                          : ((i / (5000 * (c - 10))) % 2);
            head.Channels.push_back(std::move(d));
        }
        head.ChannelCount = kChannels;
        pole = std::make_unique<TPoleCreate>(&host);
        pole->LoadData();
        pole->SetXStart(0);
        pole->SetXEnd(0);
        pole->ApplyXRange();
        pole->Arrange();
        head.Clear();
    }
    BitmapHost host;
    std::unique_ptr<TPoleCreate> pole;
};

LongRecord& Record() {
    static LongRecord r;
    return r;
}

}  // namespace

// A full repaint after a range or scale change: ranges, scales, curve points, axes, painting.
static void BM_RecordFullRepaint(benchmark::State& state) {
    LongRecord& r = Record();
    for (auto _ : state) {
        r.pole->Rescale();
        r.host.Paint(*r.pole);
    }
    state.counters["points"] = static_cast<double>(kChannels) * kSamples;
}
BENCHMARK(BM_RecordFullRepaint)->Unit(benchmark::kMillisecond);

// The same with every channel shifted in time (recorder skew, aligned records).
static void BM_RecordFullRepaintShifted(benchmark::State& state) {
    LongRecord& r = Record();
    auto shift = [&](double s) {
        for (auto& w : r.pole->Windows)
            for (auto& c : w->Curves) c->TimeShift = s;
        r.pole->SetXStart(0);
        r.pole->SetXEnd(0);
        r.pole->ApplyXRange();
    };
    shift(0.0013);
    for (auto _ : state) {
        r.pole->Rescale();
        r.host.Paint(*r.pole);
    }
    shift(0);
}
BENCHMARK(BM_RecordFullRepaintShifted)->Unit(benchmark::kMillisecond);

// Scrolling a window of half the record across it, one step per repaint.
static void BM_RecordScrollRepaint(benchmark::State& state) {
    LongRecord& r = Record();
    double start = 0;
    for (auto _ : state) {
        start = start > 45 ? 0 : start + 1.7;
        r.pole->TimeScrollChange(start, start + 50);
        r.host.Paint(*r.pole);
    }
    r.pole->SetXStart(0);
    r.pole->SetXEnd(0);
    r.pole->ApplyXRange();
}
BENCHMARK(BM_RecordScrollRepaint)->Unit(benchmark::kMillisecond);

// A new layout (window resize) and its repaint.
static void BM_RecordArrange(benchmark::State& state) {
    LongRecord& r = Record();
    for (auto _ : state) {
        r.pole->Arrange();
        r.host.Paint(*r.pole);
    }
}
BENCHMARK(BM_RecordArrange)->Unit(benchmark::kMillisecond);
