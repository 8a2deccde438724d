#pragma once
// The single-regime library: every regime a page of a module window produces can be kept there
// by name. The program holds one, `LibRegimsGeneral`, created by the main window at start-up
// and freed when it closes; the module windows empty it and load the open object's library.

#include <memory>
#include <vector>

#include "testsys/shell/DataObject.h"

/// The library's entries in order, owned; each is an object of one of the regime classes (AC and
/// DC diagrams, harmonic regimes, recorded waveforms, AC and DC ramps, power swings) and is
/// freed with its own class's destructor.
class TLibRegimsGeneral {
public:
    TLibRegimsGeneral() = default;
    TLibRegimsGeneral(const TLibRegimsGeneral&) = delete;
    TLibRegimsGeneral& operator=(const TLibRegimsGeneral&) = delete;

    /// Frees every entry.
    void Clear() { Entries.clear(); }

    std::vector<std::unique_ptr<TGeneral>> Entries;
};

/// The program's single-regime library; null while the main window does not exist.
extern TLibRegimsGeneral* LibRegimsGeneral;
