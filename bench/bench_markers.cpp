// Markers on a long record: 16 channels of 1,000,000 samples each with 10 user markers and 5
// two-point markers. Measured: the refill of the marker table (after every marker change and
// at every step of a marker drag) and one step of dragging a marker with the mouse (the
// table refill plus the rubber band).
// Floor of both, measured in the same iteration (bench/Floors.h): each channel's value at each
// marker's time found by a binary search among its samples and written as the table's text,
// which any refill of the table must do.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "bench/Floors.h"
#include "graphlib/config/ConfigGraph.h"
#include "graphlib/core/SystemValue.h"
#include "graphlib/record/PoleCreate.h"
#include "platform/RecordingCanvas.h"

namespace {

constexpr int kChannels = 16;
constexpr int kSamples = 1000000;

/// A host without a window, 1600 by 1000 pixels.
class Host : public IPoleGraphHost {
public:
    void Attach(TPoleGraph*) override {}
    void Detach(TPoleGraph*) override {}
    TSize ClientSize() const override { return {1600, 1000}; }
    void SetPaintBoxSize(int, int) override {}
    void ShowTimePanel(bool) override {}
    void SetTimeScrollRange(double, double, double, double, double, double) override {}
    void Invalidate() override {}
    Canvas& MeasureCanvas() override { return canvas; }
    TColor OwnerColor() const override { return clSilver; }
    std::string OwnerCaption() const override { return {}; }
    void SetBoxCursor(int) override {}
    void ShowMarkerTable(bool) override {}

    RecordingCanvas canvas{64, 64};
};

struct MarkedRecord {
    MarkedRecord() {
        if (ConfigGraph.MinWindowHeight == 0) SetDefaultConfigGraph(ConfigGraph);
        TFileHeadCreate& head = CreateHead();
        head.Clear();
        times.resize(kSamples);
        for (int i = 0; i < kSamples; ++i) times[i] = i * 1e-4;  // 10 kHz, 100 s
        for (int c = 0; c < kChannels; ++c) {
            TData d;
            d.Name = "Канал " + std::to_string(c + 1);
            d.Selected = 1;
            d.Window = c / 4 + 1;
            d.Times = times;
            MasReal& values = d.Values.Edit();
            values.resize(kSamples);
            for (int i = 0; i < kSamples; ++i)
                values[i] = 100 * std::sin(2 * M_PI * 50 * times[i] + c);
            head.Channels.push_back(std::move(d));
        }
        head.ChannelCount = kChannels;
        pole = std::make_unique<TPoleCreate>(&host);
        pole->LoadData();
        head.Clear();
        pole->SetXStart(0);
        pole->SetXEnd(0);
        pole->ApplyXRange();
        pole->Arrange();
        for (int i = 0; i < 10; ++i) {
            auto m = std::make_unique<TDataMarker>(2);
            m->Name = "M" + std::to_string(i + 1);
            m->Time = 5 + i * 9.3;
            markerTimes.push_back(m->Time);
            pole->Markers.push_back(std::move(m));
        }
        pole->ActiveMarker = 0;
        for (int k = 0; k < 5; ++k) {
            auto m = std::make_unique<TDataMarker2>();
            m->Time1 = 3 + k * 17.1;
            m->Time2 = m->Time1 + 0.5;
            m->Name1 = "M" + std::to_string(k + 1) + "-1";
            m->Name2 = "M" + std::to_string(k + 1) + "-2";
            markerTimes.push_back(m->Time1);
            markerTimes.push_back(m->Time2);
            pole->Markers2.push_back(std::move(m));
        }
        pole->BuildMarkerTable();
    }

    /// The floor: every channel's value at every marker time, found and written.
    void TableFloor() const {
        std::vector<std::string> cells;
        cells.reserve(kChannels * markerTimes.size());
        for (int c = 0; c < kChannels; ++c)
            for (const double t : markerTimes) {
                const size_t k = std::lower_bound(times.begin(), times.end(), t) - times.begin();
                char text[32];
                std::snprintf(
                    text, sizeof text, "%.3f",
                    100 * std::sin(2 * M_PI * 50 * times[std::min(k, times.size() - 1)] + c));
                cells.emplace_back(text);
            }
        benchmark::DoNotOptimize(cells.data());
    }

    Host host;
    std::unique_ptr<TPoleCreate> pole;
    MasReal times;
    std::vector<double> markerTimes;
};

MarkedRecord& Record() {
    static MarkedRecord record;
    return record;
}

void BM_MarkerTableUpdate(benchmark::State& state) {
    const MarkedRecord& record = Record();
    TPoleGraph& pole = *record.pole;
    floors::MeasureBeside(
        state, [&] { record.TableFloor(); },
        [&] {
            pole.UpdateMarkerTable();
            benchmark::DoNotOptimize(pole.MarkerTable->Cell(1, 3));
        });
}
BENCHMARK(BM_MarkerTableUpdate)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_MarkerDragStep(benchmark::State& state) {
    const MarkedRecord& record = Record();
    TPoleGraph& pole = *record.pole;
    TWindowGraph& w = *pole.Windows[0];
    const int x0 = w.ColumnOf(pole.Markers[3]->Time);
    const int y = w.BoxTop + 40;
    GraphToolMode = GraphTool::RangeHorizontal;
    pole.AreaMouseMove(0, w.BoxLeft + x0, y);
    pole.AreaMouseDown(TMouseButton::Left, ssLeft, w.BoxLeft + x0, y);
    int step = 0;
    floors::MeasureBeside(
        state, [&] { record.TableFloor(); },
        [&] {
            step = (step + 1) % 200;
            pole.AreaMouseMove(ssLeft, w.BoxLeft + x0 + step, y);
        });
    pole.AreaMouseUp(TMouseButton::Left, 0, w.BoxLeft + x0 + step, y);
}
BENCHMARK(BM_MarkerDragStep)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
