/*
 * Moves component values between numbers and grid text, and applies the add, replace and delete
 * decisions to a harmonic library. Replacing copies into the existing object, so pointers held to
 * it stay valid; deleting hands the object to the caller's list instead of freeing it.
 */
#include "testsys/regimes/HarmonicLibraryEdit.h"

#include <cmath>

#include "graphlib/core/TextUtils.h"
#include "platform/MessageService.h"

namespace {

// Maps a grid column to its member. The grid starts with A and N, while the library file stores N
// before A, so the two orders must not be mixed.
double& Field(THarmonic& c, size_t column) {
    switch (column) {
        case 0:
            return c.A;
        case 1:
            return c.N;
        case 2:
            return c.Phi;
        default:
            return c.k;
    }
}

bool Overwrite() {
    return AskQuestion(kHarmonicExistsText, mbYesNo) == mrYes;
}

}  // namespace

std::vector<THarmonicCells> HarmonicCells(const std::vector<THarmonic>& components) {
    std::vector<THarmonicCells> cells(components.size());
    for (size_t i = 0; i < components.size(); ++i) {
        // Works on a copy because Field needs a component it may modify.
        THarmonic c = components[i];
        for (size_t k = 0; k < 4; ++k) cells[i][k] = FormatFixed(Field(c, k), 2);
    }
    return cells;
}

std::vector<std::string> ReadHarmonicCells(std::vector<THarmonic>& components,
                                           std::vector<THarmonicCells>& cells) {
    std::vector<std::string> messages;
    // Rows without cells get empty ones and surplus rows are dropped, so the loop can index both
    // lists alike.
    cells.resize(components.size());
    for (size_t i = 0; i < components.size(); ++i)
        for (size_t k = 0; k < 4; ++k) {
            double v = 0;
            if (TryStrToFloat(cells[i][k], v) && std::isfinite(v))
                Field(components[i], k) = v;
            else
                messages.push_back(kBadHarmonicValueText);
            // Written from the component, so a rejected cell shows the old value again. An entry
            // of 1.2345 is stored in full but shown as 1.23, and a second read then stores 1.23.
            cells[i][k] = FormatFixed(Field(components[i], k), 2);
        }
    return messages;
}

bool HarmonicNameMissing(const std::string& name) {
    // An empty name also gives npos and counts as missing; a tab does not count as a blank.
    return name.find_first_not_of(' ') == std::string::npos;
}

bool AddHarmonicSignal(TLibHarmonics& lib, const TListHarmonic& signal) {
    if (signal.Components.empty()) return false;
    const int existing = lib.FindByName(signal.Name);
    if (existing < 0) {
        auto copy = std::make_unique<TListHarmonic>();
        copy->Assign(signal);
        lib.Signals.push_back(std::move(copy));
        return true;
    }
    if (!Overwrite()) return false;
    lib.At(existing)->Assign(signal);
    return true;
}

bool ApplyEditedHarmonicSignal(TLibHarmonics& lib, int index, const TListHarmonic& copy,
                               THarmonicRemoved& removed) {
    TListHarmonic* own = lib.At(index);
    if (!own) return false;
    if (copy.Components.empty()) return DeleteHarmonicSignal(lib, index, removed);
    const int other = lib.FindByName(copy.Name);
    // The signal's own index is accepted, so saving under an unchanged name asks nothing.
    if (other < 0 || other == index) {
        own->Assign(copy);
        return true;
    }
    if (!Overwrite()) return false;
    // The signal at `index` stays as it was; the edit goes into the other one.
    lib.At(other)->Assign(copy);
    return true;
}

bool DeleteHarmonicSignal(TLibHarmonics& lib, int index, THarmonicRemoved& removed) {
    if (!lib.At(index)) return false;
    // The move leaves a null slot, which the next statement must erase, because the searches
    // dereference the slots.
    removed.push_back(std::move(lib.Signals[static_cast<size_t>(index)]));
    lib.Signals.erase(lib.Signals.begin() + index);
    return true;
}
