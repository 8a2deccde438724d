/*
 * Stands in for the window, the dialogs and the global settings around a record display, so that a
 * test can build one, drive it and read back what it did. MakeDisplay hands channels over through
 * the shared file head and lays the display out on a MarkerHost. Mouse then turns gestures in
 * window pixels into the display's area events, and the host and ScriptedRecordDialogs keep what
 * the display asked of them. DefaultState resets the globals, so it has to be constructed before
 * the display; the host and the dialogs must outlive the display that uses them.
 */
#pragma once
// Record displays on a host without a window, with scripted dialogs, for the marker and mouse
// tool tests.

#include <cmath>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "graphlib/config/ConfigGraph.h"
#include "graphlib/core/SystemValue.h"
#include "graphlib/markers/RecordDialogs.h"
#include "graphlib/record/PoleCreate.h"
#include "platform/MessageService.h"
#include "platform/RecordingCanvas.h"

/// A host of fixed client size that records what the display asks of it.
class MarkerHost : public IPoleGraphHost {
public:
    explicit MarkerHost(int width = 800, int height = 600) : client{width, height} {}

    void Attach(TPoleGraph*) override {}
    // The table takes its height from the graphs. With two curves it is 88 high, which leaves 512
    // of 600 for the display to arrange.
    TSize ClientSize() const override {
        return {client.cx, client.cy - (table ? table->Height : 0)};
    }
    void SetPaintBoxSize(int, int) override {}
    void ShowTimePanel(bool) override {}
    void SetTimeScrollRange(double, double, double, double, double, double) override {}
    void Invalidate() override { ++invalidations; }
    Canvas& MeasureCanvas() override { return canvas; }
    TColor OwnerColor() const override { return clBtnFace; }
    std::string OwnerCaption() const override { return "Запись"; }
    void SetBoxCursor(int) override {}
    void ShowMarkerTable(bool) override {}
    void Detach(TPoleGraph*) override {}
    // The host keeps a plain pointer and does not own the table. It has to be told with null when
    // the table is removed, since ClientSize reads the height through this pointer.
    void MarkerTableChanged(TMarkerTable* t) override {
        table = t;
        ++tableChanges;
    }
    void EndMarkerTableEdit() override { ++editsEnded; }
    void InvalidateOverlay() override { ++overlayInvalidations; }
    // The offsets differ for x and y, so a test can tell screen from area coordinates and notice
    // swapped axes.
    TPoint AreaToScreen(TPoint p) const override { return {p.x + 1000, p.y + 2000}; }

    TSize client;
    RecordingCanvas canvas{2000, 2000};
    int invalidations = 0;
    int overlayInvalidations = 0;
    TMarkerTable* table = nullptr;
    int tableChanges = 0;
    int editsEnded = 0;
};

/// Dialogs answered from a script: each Execute... records its arguments and calls the
/// answer set for it (default: not confirmed).
class ScriptedRecordDialogs : public IRecordDialogs {
public:
    // Registers itself as the one global dialog service. Use one object at a time: the destructor
    // sets the service to null, whichever object was registered last.
    ScriptedRecordDialogs() { SetRecordDialogs(this); }
    ~ScriptedRecordDialogs() override { SetRecordDialogs(nullptr); }

    void ShowValueForm(int left, int top, int count, const MasTexts& legend,
                       double timeFactor) override {
        valueForm = {left, top, count};
        valueLegend = legend;
        valueFactor = timeFactor;
        valueOpen = true;
    }
    void UpdateValueForm(const MasReal& values, double time) override {
        lastValues = values;
        lastTime = time;
        ++valueUpdates;
    }
    // Only the flag changes; the last values and time can still be read after closing.
    void CloseValueForm() override { valueOpen = false; }
    // Without a script the result is 2, which stands for cancelled, and the time is left alone. A
    // script returns 1 to confirm.
    int ExecuteMarkerTimeDialog(const std::string& name, double& time) override {
        markerName = name;
        return markerTime ? markerTime(time) : 2;
    }
    int ExecuteMarkerNameDialog(std::string& name, int32_t& align) override {
        return markerLabel ? markerLabel(name, align) : 2;
    }
    // The arguments are copied before the script runs, so `symmetrical` holds what the display
    // proposed and not what the script changed. Here 6 confirms and 7 does not, unlike the 1 and 2
    // of the marker dialogs.
    int ExecuteSymmetricalTimeDialog(TSymmetricalTimeArgs& args) override {
        symmetrical = args;
        ++symmetricalCalls;
        return symmetricalAnswer ? symmetricalAnswer(args) : 7;
    }
    // Same order as above: `frequency` keeps the proposal, while the script's changes go back to
    // the display through the reference.
    int ExecuteFrequencyTimeDialog(TFrequencyTimeArgs& args) override {
        frequency = args;
        ++frequencyCalls;
        return frequencyAnswer ? frequencyAnswer(args) : 7;
    }

    std::vector<int> valueForm;
    MasTexts valueLegend;
    double valueFactor = 0;
    bool valueOpen = false;
    MasReal lastValues;
    double lastTime = 0;
    int valueUpdates = 0;
    std::string markerName;
    std::function<int(double&)> markerTime;
    std::function<int(std::string&, int32_t&)> markerLabel;
    TSymmetricalTimeArgs symmetrical;
    int symmetricalCalls = 0;
    std::function<int(TSymmetricalTimeArgs&)> symmetricalAnswer;
    TFrequencyTimeArgs frequency;
    int frequencyCalls = 0;
    std::function<int(TFrequencyTimeArgs&)> frequencyAnswer;
};

/// Default settings and tool for the duration of a test.
class DefaultState {
public:
    // The settings are saved in the initializer, before the body overwrites them.
    DefaultState() : saved_(ConfigGraph) {
        // Starting from an empty object keeps values of an earlier test out of fields that the
        // defaults might not set.
        ConfigGraph = TConfigGraph{};
        SetDefaultConfigGraph(ConfigGraph);
        GraphToolMode = 0;
        SavedGraphToolMode = 0;
    }
    // The settings return to their saved values, but both tool modes go to 0 and not to what they
    // were before.
    ~DefaultState() {
        ConfigGraph = saved_;
        GraphToolMode = 0;
        SavedGraphToolMode = 0;
    }

private:
    TConfigGraph saved_;
};

inline MasReal Ramp(int n, double step, double start = 0) {
    MasReal t(static_cast<size_t>(n));
    // Each time is computed from its index instead of by adding up steps, so rounding does not
    // accumulate. Ramp(3, 0.5, 1) gives 1, 1.5, 2.
    for (int i = 0; i < n; ++i) t[static_cast<size_t>(i)] = start + i * step;
    return t;
}

// The frequency is fixed at 50 Hz. A positive phase delays the wave: with 90 degrees the value at
// time 0 is -amplitude.
inline MasReal Sine(const MasReal& t, double amplitude, double phaseDeg = 0) {
    MasReal v(t.size());
    for (size_t i = 0; i < t.size(); ++i)
        v[i] = amplitude * std::sin(2 * M_PI * 50 * t[i] - phaseDeg * M_PI / 180);
    return v;
}

// Times and values are taken by value and moved in, and belong together index by index. The tests
// use kind 1 for discrete channels.
inline TData Channel(const std::string& name, int window, MasReal times, MasReal values,
                     int kind = 0) {
    TData d;
    d.Name = name;
    d.Window = window;
    d.Selected = 1;
    d.Kind = kind;
    d.Colour = clLime;
    d.Times = std::move(times);
    d.Values = std::move(values);
    return d;
}

/// Channels "U1".."Un" of 50 Hz sines in one window, 1 kHz from `start` for `seconds`.
inline MasData Sines(int n, double start = 0, double seconds = 0.2) {
    MasData out;
    // Both ends are included: 0.2 s gives 201 samples, from 0 to 0.2. Rounding keeps a product
    // just below a whole number from losing a sample.
    const MasReal t = Ramp(static_cast<int>(std::lround(seconds * 1000)) + 1, 0.001, start);
    for (int i = 0; i < n; ++i)
        out.push_back(Channel("U" + std::to_string(i + 1), 1, t, Sine(t, 100, 120.0 * i)));
    return out;
}

/// A display of the channels on the host, laid out, full range.
inline std::unique_ptr<TPoleCreate> MakeDisplay(const MasData& channels, IPoleGraphHost* host) {
    TFileHeadCreate& head = CreateHead();
    // The head is shared by all displays, so it is emptied before use and again after loading. The
    // display works on what LoadData took over.
    head.Clear();
    head.Channels = channels;
    head.ChannelCount = static_cast<int32_t>(channels.size());
    auto pole = std::make_unique<TPoleCreate>(host);
    pole->LoadData();
    // With both ends 0 the display shows the whole record; for Sines(1) the range becomes 0 to
    // 0.2.
    pole->SetXStart(0);
    pole->SetXEnd(0);
    pole->ApplyXRange();
    pole->Arrange();
    head.Clear();
    return pole;
}

/// Mouse gestures on a display, in the pixels of one sub-window (default the first).
class Mouse {
public:
    explicit Mouse(TPoleGraph& p, int window = 0) : p_(p), w_(window) {}

    // Looked up anew on each call, so the helper follows the display if its windows are replaced.
    TWindowGraph& W() const { return *p_.Windows[static_cast<size_t>(w_)]; }
    /// The column of a time, the row of a value in the window.
    int X(double t) const { return W().ColumnOf(t); }
    int Y(double v) const { return W().RowOf(v); }

    void Move(int x, int y) { p_.AreaMouseMove(0, W().BoxLeft + x, W().BoxTop + y); }
    void Down(int x, int y, TMouseButton b = TMouseButton::Left, TShiftState s = 0) {
        p_.AreaMouseDown(b, s, W().BoxLeft + x, W().BoxTop + y);
    }
    void Up(int x, int y, TMouseButton b = TMouseButton::Left) {
        p_.AreaMouseUp(b, 0, W().BoxLeft + x, W().BoxTop + y);
    }
    /// Hover to (x0, y0), press, move in steps to (x1, y1), release there.
    void Drag(int x0, int y0, int x1, int y1, int steps = 4) {
        // The hover has to come first: it is on a move that the display notes which marker or line
        // lies under the mouse, and the press acts on that.
        Move(x0, y0);
        Down(x0, y0);
        // Multiplying before dividing makes the last step land exactly on the end: 100 to 200 in 4
        // steps gives 125, 150, 175, 200. With 0 steps there is no move between press and release.
        for (int i = 1; i <= steps; ++i)
            Move(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
        Up(x1, y1);
    }
    void Click(int x, int y) { Drag(x, y, x, y, 0); }
    // A full click, then the double-click event in place of a second Down, then the second
    // release.
    void DoubleClick(int x, int y) {
        Click(x, y);
        p_.AreaDoubleClick(0, W().BoxLeft + x, W().BoxTop + y);
        Up(x, y);
    }

private:
    TPoleGraph& p_;
    int w_;
};
