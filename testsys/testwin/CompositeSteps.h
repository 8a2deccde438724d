#pragma once
// The rules of the composite-regime page that need no window: the texts of a step's grid row,
// which of its cells the user may edit, the items of the contact combos and what a choice in
// them does, the T and dT cells read back, and the trip times of each step after a run.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "testsys/regimes/ListRegimsGeneral.h"

class TConfigGeneral;
class TTripContact;

/// Columns of the step grid.
enum TStepColumn : int {
    scMarker = 0,
    scNumber = 1,
    scName = 2,
    scType = 3,
    scT = 4,
    scContact = 5,
    scDT = 6,
    kStepColumns = 7
};
/// Header texts of columns 1..6 (column 0 has none).
inline constexpr const char* kStepHeaders[kStepColumns] = {
    "", "№", "Наименование", "Тип", "T, сек", "Контакт", "dT, сек"};
/// The most steps a list holds.
inline constexpr size_t kMaxCompositeSteps = 32;
inline constexpr const char* kTooManyStepsText =
    "Максимальное количество режимов не может быть > 32!";
inline constexpr const char* kBadNumberText = "Некорректное значение!";

/// The cells of step k (1-based) of a list of `kind` (0 AC, 1 DC): number, name, type, T and
/// dT with 4 decimals. The contact column is the combo's.
std::array<std::string, kStepColumns> StepRow(const TRegimGeneral& step, int k, int32_t kind);
/// Whether the user may type into a T (scT) or dT (scDT) cell of the step: the steps that set
/// their own length (recorded waveforms, ramps, power swings) keep both, a harmonic step its dT.
bool StepCellEditable(const TRegimGeneral& step, int column);

/// The items of a contact combo: "Без контакта"; "№k: <name>" for every binary input whose
/// action is to stop the regime; "АВх №k" for every analog input of the test set whose
/// regime-stop condition is on.
std::vector<std::string> ContactComboItems(const TConfigGeneral& config);
/// The item a step's combo shows. A contact or analog input that is no longer offered is
/// dropped from the step (set to -1) and "Без контакта" (0) is shown.
int ContactComboIndex(TRegimGeneral& step, const std::vector<std::string>& items);
/// A choice in a step's combo: item 0 (or below) clears both; "№k: ..." sets the contact k-1,
/// "АВх №k" the analog input k-1 (each clearing the other); any other text clears both.
void ApplyContactChoice(TRegimGeneral& step, int index, std::string_view text);

/// A T or dT cell read back: the number, or nothing for a text that is no number, is negative
/// (a negative time would go to the test set as a huge count) or is longer than the test set
/// counts (kMaxStepTime).
std::optional<double> ParseStepTime(std::string_view text);

/// The trip that ended a step, as the page shows it: the binary input (0..7) and the time from
/// the step's start.
struct TStepTripTime {
    int Input = -1;
    double Time = 0;
};
/// The steps of the composite's active list as they ran with these trips (the composite's own
/// step timeline): for each step ended by its contact, the input and the trip time from the
/// step's start, in step order. With `store` the trip's relative time becomes that time.
std::vector<TStepTripTime> StepTripTimes(const TListRegimsGeneral& composite, TTripContact& trips,
                                         const TConfigGeneral& config, bool store);
/// The trip time of binary input `input` (1..8; 0 none) within the step in which it last
/// tripped, from that step's start, on the same timeline; -1 when it never tripped within a
/// step.
double ContactTripTime(const TListRegimsGeneral& composite, const TTripContact& trips,
                       const TConfigGeneral& config, int input);
