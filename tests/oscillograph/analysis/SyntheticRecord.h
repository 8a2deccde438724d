#pragma once
// Synthetic records for the analysis tests: sums of sines sampled on a given time grid, shown
// by a display built in memory (no window).

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "graphlib/config/ConfigGraph.h"
#include "graphlib/record/PoleCreate.h"

namespace synth {

constexpr double kPi = 3.14159265358979323846;

/// One harmonic of a signal: amplitude, order and phase [rad] at t = 0.
struct Harmonic {
    double amplitude;
    int order;
    double phase;
};

/// DC + sum of a sin(2 pi h f t + phase).
struct Signal {
    std::string name;
    double dc = 0;
    std::vector<Harmonic> harmonics;
    double At(double t, double f) const {
        double v = dc;
        for (const Harmonic& h : harmonics)
            v += h.amplitude * std::sin(2 * kPi * h.order * f * t + h.phase);
        return v;
    }
};

/// Times start, start + step, ... (count of them).
inline MasReal Grid(double start, double step, size_t count) {
    MasReal t(count);
    for (size_t i = 0; i < count; ++i) t[i] = start + static_cast<double>(i) * step;
    return t;
}

/// A display of the signals on the given times, one sub-window per signal, main frequency f.
inline std::unique_ptr<TPoleCreate> Display(const std::vector<Signal>& sigs, const MasReal& times,
                                            double f = 50) {
    TFileHeadCreate& head = CreateHead();
    head.Clear();
    head.Channels.clear();
    head.ChannelCount = head.AnalogCount = static_cast<int32_t>(sigs.size());
    for (size_t k = 0; k < sigs.size(); ++k) {
        TData ch;
        ch.Selected = 1;
        ch.Name = sigs[k].name;
        ch.Colour = ConfigGraph.ChannelColors[k % 16];
        ch.Window = static_cast<int32_t>(k + 1);
        ch.Times = times;
        for (double t : times) ch.Values.push_back(sigs[k].At(t, f));
        head.Channels.push_back(std::move(ch));
    }
    auto d = std::make_unique<TPoleCreate>();
    d->Config.MainFrequency = f;
    d->Config.Layout = 0;
    d->LoadData();
    head.Clear();
    head.Channels.clear();
    return d;
}

/// A balanced set: amplitude m, phase a at phase0, b 120 degrees behind, c 120 ahead.
inline std::vector<Signal> Balanced(const std::string& prefix, double m, double phase0) {
    const double third = 2 * kPi / 3;
    return {{prefix + "a", 0, {{m, 1, phase0}}},
            {prefix + "b", 0, {{m, 1, phase0 - third}}},
            {prefix + "c", 0, {{m, 1, phase0 + third}}}};
}

}  // namespace synth
