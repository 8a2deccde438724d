#pragma once
// What the regime chooser lists of the single-regime library: the entries that pass its kind
// filter for a composite of the given kind, with their names and type texts.

#include <string>
#include <vector>

#include "testsys/regimes/RegimKind.h"

class TLibRegimsGeneral;

/// One listed row of the chooser.
struct TRegimeChoiceRow {
    int Index = -1;    ///< the entry's index in the library
    std::string Name;  ///< recorded waveforms without any folder part
    std::string Type;  ///< "Диаграмма", "Гармоники", "Цифрограммы" ...
};

/// The entries in library order that the chooser lists for `filter` (rkAny or one kind; AC
/// diagrams of either kind answer to 1 and 11) in a composite of `compositeKind` (0 AC:
/// vector diagrams, harmonic regimes, recorded waveforms not marked deleted, AC ramps, power
/// swings; 1 DC: DC diagrams and DC ramps). Without includeIndependent only AC diagrams whose
/// GeneralUse flag is clear are listed (distance diagrams computed from a fault model).
std::vector<TRegimeChoiceRow> RegimeChooserRows(const TLibRegimsGeneral& lib, TRegimKind filter,
                                                int compositeKind, bool includeIndependent);
