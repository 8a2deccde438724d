/*
 * Builds a display's sub-windows and curves from the header's channel table, keeps the visible
 * time range and answers questions about sample steps and curve counts. BuildWindows and
 * RebuildWindows share one path: old windows are cleared, ApplyLayoutToSelection numbers the
 * channels' windows from 1, and ConfigureWindows creates a window per number and a curve per
 * channel. The range setters merely store XStart and XEnd; ApplyXRange must follow to correct them
 * and pass them to the windows, and Rescale after that to refresh scales and curve points. Queries
 * return 0 when there is nothing to measure.
 */
#include "graphlib/record/PoleGraph.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <vector>

#include "graphlib/core/WorkThreads.h"
#include "platform/RecordingCanvas.h"

// Attach comes last, when the range and settings are in place. The derived part of the object does
// not exist yet at that moment, so a host must not call LoadData from Attach.
TPoleGraph::TPoleGraph(IPoleGraphHost* host) : Host(host) {
    SetXStart(ConfigGraph.RangeStart);
    SetXEnd(ConfigGraph.RangeEnd);
    Config = ConfigGraph;
    if (Host) {
        LayoutValid = 1;
        MouseArmed = 1;
        Host->Attach(this);
    }
}

// The host drops the marker table before it is detached. The table itself is freed after this
// body, with the other members, so it still exists during both calls.
TPoleGraph::~TPoleGraph() {
    if (Host && MarkerTable) Host->MarkerTableChanged(nullptr);
    if (Host) Host->Detach(this);
}

// A display without a host measures texts on a recording canvas, made at the first call and kept
// for later ones. The display owns it; the host's canvas stays the host's.
Canvas& TPoleGraph::LayoutCanvas() {
    if (Host) return Host->MeasureCanvas();
    if (!fallbackCanvas_) fallbackCanvas_ = std::make_unique<RecordingCanvas>();
    return *fallbackCanvas_;
}

// --- Building --------------------------------------------------------------------------------

void TPoleGraph::ClearWindows() {
    Windows.clear();
    WindowCount = 0;
    effectiveTimes_.clear();
}

// Writes window numbers counted from 1 into the header's table, although the method is const for
// the display. ConfigureWindows relies on them: it takes the largest as the number of windows to
// make.
void TPoleGraph::ApplyLayoutToSelection(TFileHeadGraph& head) const {
    MasData& sel = head.SelectedChannels;
    if (Config.Layout == 1) {
        for (size_t i = 0; i < sel.size(); ++i) sel[i].Window = static_cast<int32_t>(i) + 1;
    } else if (Config.Layout == 2) {
        for (TData& e : sel) e.Window = 1;
    } else {
        // The channels' own windows. A table not renumbered by its owner is ranked here, so
        // that no window number read from a file makes windows that hold nothing.
        std::vector<int32_t> windows;
        for (const TData& e : sel) windows.push_back(e.Window);
        RenumberWindows(windows);
        for (size_t i = 0; i < sel.size(); ++i) sel[i].Window = windows[i];
    }
}

static std::string TrimRight(std::string s) {
    while (!s.empty() &&
           (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.pop_back();
    return s;
}

void TPoleGraph::ConfigureWindows(TFileHeadGraph& head) {
    const MasData& sel = head.SelectedChannels;
    int32_t count = 0;
    for (const TData& e : sel) count = std::max(count, e.Window);
    // The index w counts from 0 and e.Window from 1, hence the comparison with w + 1. Curves enter
    // a window in the order of the table, and RebuildWindows counts on that order to find a
    // channel's curve again.
    for (int32_t w = 0; w < count; ++w) {
        auto win = std::make_unique<TWindowGraph>(this, w);
        win->AxisSettings = Config.AxisY;
        win->Height = Config.WindowHeight;
        win->ExtraHeight = 0;
        bool allDiscrete = true;
        for (const TData& e : sel) {
            if (e.Window != w + 1) continue;
            TGraph* c = win->AddCurve();
            c->Name = TrimRight(e.Name);
            c->Pen.Colour = e.Colour;
            c->Scale = e.Scale;
            c->TimeShift = e.TimeShift;
            c->Kind = e.Kind;
            c->Labels = e.Labels;
            win->Legend.Lines.push_back({c->Name, e.Colour});
            if (e.Kind == 0) allDiscrete = false;
        }
        // One analog channel (Kind 0) is enough to give the window a value scale. A window without
        // curves does not count as discrete.
        win->DiscreteOnly = (allDiscrete && win->CurveCount > 0) ? 1 : 0;
        Windows.push_back(std::move(win));
    }
    WindowCount = static_cast<int32_t>(Windows.size());
}

void TPoleGraph::BuildWindows(TFileHeadGraph& head, bool WithArrays) {
    ClearWindows();
    if (head.CountSelected() == 0 || head.SelectedChannels.empty()) return;
    ApplyLayoutToSelection(head);
    ConfigureWindows(head);
    if (!WithArrays) return;
    // A negative sample count is taken as 0, and no more times are copied than the header holds.
    const size_t n = static_cast<size_t>(std::max(head.SampleCount, 0));
    // The curves share one copy of the common times.
    const TSharedReal times(
        head.CommonTimes.begin(),
        head.CommonTimes.begin() + static_cast<long>(std::min(n, head.CommonTimes.size())));
    for (auto& w : Windows)
        for (auto& c : w->Curves) {
            c->SetSamples(times, MasReal(n, 0.0));
            c->Count = static_cast<int32_t>(n);
        }
}

void TPoleGraph::RebuildWindows(int OldLayout) {
    if (!Head) return;
    Head->BuildSelectedChannels();
    const MasData& sel = Head->SelectedChannels;

    struct Saved {
        TSharedReal times;
        TCurveValues values;
        TSharedReal altTimes;
        TCurveValues altValues;
        bool effective = false;
        double effectiveFrequency = 0;
    };
    std::vector<Saved> saved(sel.size());
    // Counts the curves already matched in an old window, which gives a channel's position there.
    // With own windows 1, 2, 1 the third channel is looked for at Windows[0]->Curves[1], because
    // the first channel took place 0.
    std::vector<size_t> taken(Windows.size(), 0);
    for (size_t i = 0; i < sel.size(); ++i) {
        size_t w = OldLayout == 1   ? i
                   : OldLayout == 2 ? 0
                                    : static_cast<size_t>(std::max(sel[i].Window - 1, 0));
        if (w >= Windows.size()) continue;
        const size_t k = taken[w]++;
        if (k >= Windows[w]->Curves.size()) continue;
        TGraph& c = *Windows[w]->Curves[k];
        saved[i] = {c.Times,     c.Values,        c.AltTimes,
                    c.AltValues, c.EffectiveView, c.EffectiveFrequency};
    }

    // ClearWindows empties this list too. It is set aside because the saved curves keep their time
    // arrays, so the effective times computed from those arrays remain usable after the rebuild.
    auto effectiveTimes = std::move(effectiveTimes_);
    ClearWindows();
    effectiveTimes_ = std::move(effectiveTimes);
    ApplyLayoutToSelection(*Head);
    ConfigureWindows(*Head);
    std::vector<size_t> next(Windows.size(), 0);
    for (size_t i = 0; i < sel.size(); ++i) {
        // A window number below 1 would wrap to a huge index here, which the bounds test on the
        // next line skips.
        const size_t w = static_cast<size_t>(sel[i].Window - 1);
        if (w >= Windows.size() || next[w] >= Windows[w]->Curves.size()) continue;
        TGraph& c = *Windows[w]->Curves[next[w]++];
        c.AltTimes = std::move(saved[i].altTimes);
        c.AltValues = std::move(saved[i].altValues);
        c.EffectiveView = saved[i].effective;
        c.EffectiveFrequency = saved[i].effectiveFrequency;
        c.SetSamples(std::move(saved[i].times), std::move(saved[i].values));
    }
}

TPoleGraph& TPoleGraph::ApplyWindowSettings() {
    for (auto& w : Windows) {
        w->AxisSettings = Config.AxisY;
        w->Height = Config.WindowHeight;
    }
    return *this;
}

void TPoleGraph::SetToolCursor(int mode) {
    for (auto& w : Windows) w->SetToolCursor(mode);
}

// --- Visible range ---------------------------------------------------------------------------

void TPoleGraph::SetXStart(double Value) {
    // The previous value is replaced at a setter call. ApplyXRange writes XStart and XEnd
    // directly, so its corrections leave the remembered range alone.
    PrevXStart = XStart;
    XStart = Value;
}

void TPoleGraph::SetXEnd(double Value) {
    PrevXEnd = XEnd;
    XEnd = Value;
}

double TPoleGraph::GetMinX() const {
    if (Windows.empty()) return 0;
    double m = Windows[0]->GetMinX();
    for (const auto& w : Windows) m = std::min(m, w->GetMinX());
    return m;
}

double TPoleGraph::GetMaxX() const {
    if (Windows.empty()) return 0;
    double m = Windows[0]->GetMaxX();
    for (const auto& w : Windows) m = std::max(m, w->GetMaxX());
    return m;
}

void TPoleGraph::SetFullXRange() {
    SetXStart(GetMinX());
    SetXEnd(GetMaxX());
    for (auto& w : Windows)
        for (auto& c : w->Curves) {
            c->FirstVisible = 0;
            // A curve without samples gets -1, below FirstVisible, which the point calculation
            // takes as nothing to draw.
            c->LastVisible = c->SampleCount() - 1;
        }
}

void TPoleGraph::PrepareCurveRanges() {
    // Each set of values once: copies share what is built from their samples.
    std::vector<const TCurveValues*> values;
    for (const auto& w : Windows)
        for (const auto& c : w->Curves) {
            const TCurveValues& v = c->Values;
            if (v.size() < 2 * TMinMaxPyramid::kFirstBlock) continue;
            if (std::none_of(values.begin(), values.end(),
                             [&](const TCurveValues* o) { return o->SharesWith(v); }))
                values.push_back(&v);
        }
    // Sharing curves were reduced to one entry above, so two threads do not build the same pyramid
    // at once. An allocation failure is caught inside the task and leaves the other entries
    // unaffected.
    OnWorkThreads(values.size(), [&](size_t i) {
        try {
            values[i]->PrepareRanges();
        } catch (const std::bad_alloc&) {  // built, or found without it, when first needed
        }
    });
}

void TPoleGraph::ApplyXRange() {
    if (XStart == 0 && XEnd == 0) {
        SetFullXRange();
        return;
    }
    if (XStart > XEnd) std::swap(XStart, XEnd);
    const double minX = GetMinX(), maxX = GetMaxX();
    // With data from 0 to 10, a stored range of 12 to 15 becomes 0 to 10: the start lies outside
    // and falls back to the minimum, the end to the maximum. A range of -5 to -2 ends the same
    // way, through the test XEnd < XStart.
    if (XStart < minX || XStart > maxX) XStart = minX;
    if (XEnd > maxX || XEnd < XStart) XEnd = maxX;
    for (auto& w : Windows) w->SetXRange(XStart, XEnd);

    // A zoom never narrows the range below the samples that bracket it.
    const TGraph* best = nullptr;
    int most = 0;
    for (const auto& w : Windows)
        for (const auto& c : w->Curves) {
            const int d = c->LastVisible - c->FirstVisible;
            if (!best || d > most) {
                best = c.get();
                most = d;
            }
        }
    // The curve with the most visible samples decides. If even that one shows three or fewer, the
    // stored range moves to the times of its first and last visible samples.
    if (best && most >= 0 && most <= 2 && best->FirstVisible >= 0 && best->LastVisible >= 0) {
        XStart = best->GetFirstVisibleX();
        XEnd = best->GetLastVisibleX();
    }
}

void TPoleGraph::TimeScrollChange(double TStart, double TEnd) {
    // An unchanged range ends here, without recomputation or an OnRangeChange call. Otherwise
    // ApplyXRange has to precede Rescale, which works from the range the windows hold.
    if (TStart == XStart && TEnd == XEnd) return;
    SetXStart(TStart);
    SetXEnd(TEnd);
    ApplyXRange();
    Rescale();
    Repaint();
    if (OnRangeChange) OnRangeChange();
}

// --- Queries ---------------------------------------------------------------------------------

double TPoleGraph::GetMinTimeStep() const {
    if (Kind == 2) {
        if (Windows.empty() || Windows[0]->Curves.empty()) return 0;
        const MasReal& t = Windows[0]->Curves[0]->SampleTimes();  // the points' own times
        return t.size() >= 2 ? t[1] - t[0] : 0;
    }
    double best = 0;
    for (const auto& w : Windows)
        for (const auto& c : w->Curves) {
            const double d = c->MinTimeStep();
            if (d > 0 && (best == 0 || d < best)) best = d;
        }
    return best;
}

double TPoleGraph::GetMinMeanStep() const {
    if (Kind == 2) return GetMinTimeStep();
    double best = 0;
    for (const auto& w : Windows)
        for (const auto& c : w->Curves) {
            const int n = c->SampleCount();
            if (n < 2) continue;
            // The mean step is the time span divided by the number of intervals: 101 samples from
            // 0 to 1 s give 1 / 100 = 0.01 s.
            const double d = (c->Times[n - 1] - c->Times[0]) / (n - 1);
            if (d > 0 && (best == 0 || d < best)) best = d;
        }
    return best;
}

double TPoleGraph::GetSampleGridStep() const {
    if (Kind == 2) return GetMinMeanStep();
    // Curves of one time base share their times: each array is gone through once.
    std::vector<const double*> seen;
    double best = 0;
    for (const auto& w : Windows)
        for (const auto& c : w->Curves) {
            const int n = c->SampleCount();
            if (n < 2 || std::find(seen.begin(), seen.end(), c->Times.data()) != seen.end())
                continue;
            seen.push_back(c->Times.data());
            const double d = SampleGridStep(c->Times.data(), static_cast<size_t>(n), TimeGrain);
            if (d > 0 && (best == 0 || d < best)) best = d;
        }
    return best;
}

int TPoleGraph::CountAnalogCurves() const {
    int n = 0;
    for (const auto& w : Windows)
        for (const auto& c : w->Curves)
            if (c->Kind == 0) ++n;
    return n;
}

void TPoleGraph::CountCurveKinds(int& Analog, int& Discrete) const {
    Analog = Discrete = 0;
    // Kinds other than 1 are counted as analog here, whereas CountAnalogCurves accepts Kind 0
    // alone.
    for (const auto& w : Windows)
        for (const auto& c : w->Curves) (c->Kind == 1 ? Discrete : Analog)++;
}

std::string TPoleGraph::CoordinatesText(double DT, double Y, double T) const {
    // T is multiplied by this factor, so 0.0125 s with a factor of 1000 reads 12.5000. The
    // millisecond literal below is split after \xBC because the Latin c is a hexadecimal digit and
    // would otherwise be read as part of the escape.
    const double factor = Config.AxisX.UnitFactor;
    // Both units begin with a Latin c, as the program always wrote them.
    const char* unit = factor != 1 ? "\xD0\xBC"
                                     "c\xD0\xB5\xD0\xBA"
                                   : "c\xD0\xB5\xD0\xBA";
    char buf[160];
    std::snprintf(buf, sizeof buf, "T=%-8.4f %-s     Y=%-12.4f", T * factor, unit, Y);
    std::string s = buf;
    // The time difference is written in milliseconds whatever the factor of the axis: 0.02 s reads
    // 20.0000. A negative DT leaves it out.
    if (DT >= 0) {
        std::snprintf(buf, sizeof buf, "     dT=%-8.4f \xD0\xBC\xD1\x81\xD0\xB5\xD0\xBA",
                      DT * 1000);
        s += buf;
    }
    return s;
}

void TPoleGraph::ShowCoordinates(double DT, double Y, double T) {
    // The read-out goes to panel index 1, so a status bar with a single panel gets nothing.
    if (!StatusBar || StatusBar->PanelCount() <= 1) return;
    StatusBar->SetPanelText(1, CoordinatesText(DT, Y, T));
}

void TPoleGraph::ClearCoordinates() {
    if (!StatusBar || StatusBar->PanelCount() <= 1) return;
    StatusBar->SetPanelText(1, "");
}
