#pragma once
// The composite-regime library. The program holds one, `LibProcess`, created by the main window
// at start-up and freed when it closes; the module windows empty it and load the open object's
// library after its single-regime library.

#include <memory>
#include <vector>

#include "testsys/regimes/ListRegimsGeneral.h"

/// The library's composite regimes in order, owned (their steps refer to entries of the
/// single-regime library, which they do not own).
class TLibProcess {
public:
    TLibProcess() = default;
    TLibProcess(const TLibProcess&) = delete;
    TLibProcess& operator=(const TLibProcess&) = delete;

    /// Frees every composite.
    void Clear() { Composites.clear(); }

    std::vector<std::unique_ptr<TListRegimsGeneral>> Composites;
};

/// The program's composite-regime library; null while the main window does not exist.
extern TLibProcess* LibProcess;
