#pragma once
// The numeric edits of the power-relay window without the window: which field each edit
// stores, its decimals and limits, the texts it shows, the check-box rules that follow the
// zone test and the working angle, the pull-down of values after a change of the connection,
// and the manual test's decimals and labels.

#include <array>
#include <string>
#include <string_view>
#include <vector>

class TDataPowerRele;

/// The numeric edits of the window.
enum TPrEdit : int {
    // parameters of the relay
    peUnomRP,
    peInomRP,
    peIust,
    peFS,
    peFiMaxNom,
    pedFiMax,
    peKReturn,
    peTTripNom,
    peTReturnNom,
    peSI,
    peSU,
    peSRele,
    peTimePreFault,
    peUPreFault,
    peIPreFault,
    peAngleIPreFault,
    // parameters of the tests
    pedUdt,
    pedIdt,
    peFiMax,
    pedFi,
    peTMax,
    peTPause,
    peMoveUMax,
    peMoveIMax,
    peTPauseZona,
    peTolVibro,
    peKReturnUmin,
    peKReturnUmax,
    peTimeU,
    peTimeI,
    peDownS2U,
    peDownS2I,
    peIFixSforFi,
    peUFixSforFi,
    peUforIImin,
    peUforIImax,
    peUforIdI,
    // the manual test
    peMTMin,
    peMTMax,
    peMTdelta,
    peMTValue,
    kPrEditCount
};

/// The control names of the edits, in TPrEdit order ("edUnomRP" ...).
extern const std::array<const char*, kPrEditCount> kPrEditNames;

/// The outcome of leaving an edit.
struct TPrEditResult {
    std::string Text;                   // written back into the edit
    std::vector<std::string> Errors;    // error boxes, in order
    std::vector<std::string> Warnings;  // warning boxes
    bool Changed = false;               // the field took another value
};

/// The text an edit shows for the object's field.
std::string PowerFieldText(const TDataPowerRele& d, int edit);
/// Validates the typed text and stores it into the edit's field.
TPrEditResult EditPowerField(TDataPowerRele& d, int edit, std::string_view text);

/// Check boxes of the automatic tests 0..9, in kind order ("cbHMoveU" ...).
extern const std::array<const char*, 10> kPrTestBoxNames;
/// Which test boxes are enabled; a disabled box's flag is cleared.
std::array<bool, 10> ApplyCheckBoxRules(TDataPowerRele& d);

/// Pulls every voltage and current field down to the connection's maxima.
void ClampValuesToRange(TDataPowerRele& d);

/// Decimals of the manual edits by manual kind: {min, max and step; value}.
std::array<int, 2> ManualTestDigits(int manualKind);
/// Captions and units of the four manual edits (min, max, step, value) by manual kind.
struct TManualLabels {
    std::array<const char*, 4> Captions;
    std::array<const char*, 4> Units;
};
TManualLabels ManualTestLabels(int manualKind);
/// A change of the manual kind: min and max 0, step 0.01, value 0. False when unchanged.
bool SetManualKind(TDataPowerRele& d, int kind);
