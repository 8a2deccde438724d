#pragma once
// A harmonic signal: a named sum of components, each a sine of a multiple of the fundamental
// frequency with its own amplitude share, phase and exponential decay.

#include <string>
#include <vector>

/// One component of a harmonic signal; a new component has all four values at 0.
struct THarmonic {
    double N = 0;    // harmonic order, a multiple of the fundamental (may be fractional)
    double A = 0;    // amplitude, % of the channel amplitude
    double Phi = 0;  // phase, degrees
    double k = 0;    // decay rate, 1/s
};

/// A named harmonic signal; owns its components, kept in display order.
class TListHarmonic {
public:
    std::string Name;
    std::vector<THarmonic> Components;
};
