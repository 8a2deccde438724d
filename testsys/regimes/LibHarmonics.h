#pragma once
// The library of harmonic signals. The program holds one, `LibHarmonics`, created by the main
// window at start-up and freed when it closes; the module windows fill and empty it.

#include <memory>
#include <vector>

#include "testsys/regimes/ListHarmonic.h"

/// The harmonic signals of the open test object; owns them, in library order. A channel of a
/// harmonic regime refers to a signal of this library by object.
class TLibHarmonics {
public:
    TLibHarmonics() = default;
    TLibHarmonics(const TLibHarmonics&) = delete;
    TLibHarmonics& operator=(const TLibHarmonics&) = delete;

    /// Frees every signal.
    void Clear() { Signals.clear(); }

    std::vector<std::unique_ptr<TListHarmonic>> Signals;
};

/// The program's harmonic library; null while the main window does not exist.
extern TLibHarmonics* LibHarmonics;
