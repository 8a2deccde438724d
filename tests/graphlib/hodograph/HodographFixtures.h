#pragma once
// Hodograph displays built in memory for the hodograph tests.

#include <cmath>
#include <memory>

#include "graphlib/core/SystemValue.h"
#include "graphlib/hodograph/GodographZ.h"
#include "graphlib/hodograph/WindowGodographZ.h"
#include "graphlib/record/PoleCreate.h"
#include "tests/graphlib/record/RecordFixtures.h"

/// A hodograph display (Kind 2) of the given subkind with an empty header for the zones.
class HodographPole : public TPoleGraph {
public:
    explicit HodographPole(int subKind, IPoleGraphHost* host = nullptr) : TPoleGraph(host) {
        Kind = 2;
        SubKind = subKind;
        SourceFormat = 255;
        Head = std::make_unique<TFileHeadCreate>();
    }
    void LoadData() override {}

    TWindowGodograph& Window() const { return static_cast<TWindowGodograph&>(*Windows[0]); }
    TWindowGodographZ& WindowZ() const { return static_cast<TWindowGodographZ&>(*Windows[0]); }
    TGodograph& Curve() const { return *Window().Locus(); }
};

/// A display with one hodograph window holding one curve of the given points (X, Y, times).
inline std::unique_ptr<HodographPole> MakeHodograph(int subKind, MasReal times, MasReal x,
                                                    MasReal y, IPoleGraphHost* host = nullptr) {
    auto p = std::make_unique<HodographPole>(subKind, host);
    auto w = NewHodographWindow(p.get(), 0);
    auto* c = static_cast<TGodograph*>(w->AddCurve(w->NewCurve()));
    c->Pen.Colour = clRed;
    c->SetPoints(std::move(x), std::move(y), std::move(times));
    p->Windows.push_back(std::move(w));
    p->WindowCount = 1;
    return p;
}

/// Keeps the program-wide tool for the duration of a test.
class ToolScope {
public:
    explicit ToolScope(int32_t tool) : saved_(GraphToolMode) { GraphToolMode = tool; }
    ~ToolScope() { GraphToolMode = saved_; }

private:
    int32_t saved_;
};

/// Samples of A sin(2 pi f t + phase [degrees]).
inline MasReal Wave(const MasReal& t, double amplitude, double phaseDeg, double f = 50) {
    MasReal v(t.size());
    for (size_t i = 0; i < t.size(); ++i)
        v[i] = amplitude * std::sin(2 * M_PI * f * t[i] + phaseDeg * M_PI / 180);
    return v;
}
