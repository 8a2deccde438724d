#pragma once
// Records built in memory and a host without a window, for the record display tests.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "graphlib/config/ConfigGraph.h"
#include "graphlib/record/PoleCreate.h"
#include "platform/RecordingCanvas.h"

/// A host of fixed client size that records what the display asks of it.
class FakeHost : public IPoleGraphHost {
public:
    explicit FakeHost(int width = 800, int height = 600) : client{width, height} {}

    void Attach(TPoleGraph* d) override { attached = d; }
    TSize ClientSize() const override { return client; }
    void SetPaintBoxSize(int w, int h) override { paintBox = {w, h}; }
    void ShowTimePanel(bool visible) override { timePanel = visible; }
    void SetTimeScrollRange(double min, double max, double start, double end, double step,
                            double) override {
        scroll = {min, max, start, end, step};
    }
    void Invalidate() override { ++invalidations; }
    Canvas& MeasureCanvas() override { return canvas; }
    TColor OwnerColor() const override { return clBtnFace; }
    std::string OwnerCaption() const override { return caption; }
    void SetBoxCursor(int c) override { cursor = c; }
    void ShowMarkerTable(bool visible) override { markerTable = visible; }
    void Detach(TPoleGraph*) override { detached = true; }

    TSize client;
    TSize paintBox;
    bool timePanel = false;
    std::vector<double> scroll;
    int invalidations = 0;
    RecordingCanvas canvas{2000, 2000};
    std::string caption = "Запись";
    int cursor = 0;
    bool markerTable = false;
    bool detached = false;
    TPoleGraph* attached = nullptr;
};

/// A channel of a record built in memory.
inline TData MemoryChannel(const std::string& name, int window, MasReal times, MasReal values,
                           int kind = 0, TColor colour = clLime) {
    TData d;
    d.Name = name;
    d.Window = window;
    d.Selected = 1;
    d.Kind = kind;
    d.Colour = colour;
    d.Times = std::move(times);
    d.Values = std::move(values);
    return d;
}

/// Times 0, step, 2 step, ... (n samples).
inline MasReal Ramp(int n, double step, double start = 0) {
    MasReal t(n);
    for (int i = 0; i < n; ++i) t[i] = start + i * step;
    return t;
}

inline MasReal Sine(const MasReal& t, double amplitude, double f = 50) {
    MasReal v(t.size());
    for (size_t i = 0; i < t.size(); ++i) v[i] = amplitude * std::sin(2 * M_PI * f * t[i]);
    return v;
}

/// Fills CreateHead() with the channels and makes a display of it (LoadData done, full range).
inline std::unique_ptr<TPoleCreate> MakeDisplay(const MasData& channels,
                                                IPoleGraphHost* host = nullptr, int layout = 0) {
    TFileHeadCreate& head = CreateHead();
    head.Clear();
    head.RecordTitle = "Цифрограммы";
    head.Channels = channels;
    head.ChannelCount = static_cast<int32_t>(channels.size());
    auto pole = std::make_unique<TPoleCreate>(host);
    pole->Config.Layout = layout;
    pole->LoadData();
    pole->SetXStart(0);
    pole->SetXEnd(0);
    pole->ApplyXRange();
    head.Clear();
    return pole;
}

/// Default settings for the duration of a test.
class DefaultConfig {
public:
    DefaultConfig() : saved_(ConfigGraph) {
        ConfigGraph = TConfigGraph{};
        SetDefaultConfigGraph(ConfigGraph);
    }
    ~DefaultConfig() { ConfigGraph = saved_; }

private:
    TConfigGraph saved_;
};

/// The channels of a record long enough that the writers hand its files on in several pieces:
/// 30,000 samples at a slightly uneven 10 kHz in three analog channels (one shifted in time and
/// scaled by -2, one in its own window) and a discrete one switching every 0.3 s.
inline MasData LongWriterChannels() {
    const int n = 30000;
    MasReal t(n), a(n), b(n), c(n), d(n);
    for (int i = 0; i < n; ++i) {
        t[i] = i * 1e-4 + 1e-6 * std::sin(i * 0.9);
        a[i] = 100 * std::sin(2 * M_PI * 50 * t[i]) + 0.37 * std::sin(i * 0.11);
        b[i] = 7.5 * std::cos(2 * M_PI * 50 * t[i]) - 0.001 * i;
        c[i] = (i % 1000) * 0.0123 - 6;
        d[i] = (i / 3000) % 2;
    }
    MasData ch = {MemoryChannel("Ua", 1, t, a), MemoryChannel("Ib", 1, t, b),
                  MemoryChannel("Ic", 2, t, c), MemoryChannel("Пуск", 3, t, d, 1)};
    ch[1].TimeShift = 0.0003;
    ch[1].Scale = -2;
    return ch;
}

/// The display of LongWriterChannels.
inline std::unique_ptr<TPoleCreate> LongWriterRecord() {
    return MakeDisplay(LongWriterChannels());
}

/// FNV-1a hash of bytes, to hold a long file against the bytes it had.
template <class Container>
uint64_t BytesHash(const Container& bytes) {
    uint64_t h = 14695981039346656037ull;
    for (const auto b : bytes) {
        h ^= static_cast<uint8_t>(b);
        h *= 1099511628211ull;
    }
    return h;
}
