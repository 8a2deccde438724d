#pragma once
// The numeric edits of the overcurrent window's parameter and test pages without the window:
// which field each edit stores, its decimals and limits, the text it shows and what the
// window refreshes after a change.

#include <array>
#include <string>
#include <string_view>
#include <vector>

class TObjOvercurrent;

/// The numeric edits of the window.
enum TOcEdit : int {
    oeTolIR,           // CurrentPercent
    oeTolIA,           // CurrentAbs
    oeTolTR,           // TimePercent
    oeTolTA,           // TimeAbs
    oeTMax,            // MaxTime
    oeUf,              // PhaseVoltage
    oeUl,              // PhaseVoltage x sqrt 3
    oeAngleI,          // CurrentAngle
    oeTPause,          // PauseTime
    oeITest,           // TestCurrent
    oeIPreFault,       // PreFaultCurrent
    oeAngleIPreFault,  // PreFaultAngle
    oeTimePreFault,    // PreFaultTime
    kOcEditCount
};

/// The control names of the edits, in TOcEdit order ("edTolIR" ...).
extern const std::array<const char*, kOcEditCount> kOcEditNames;

/// What the window does after an edit changed its field.
enum class TOcRefresh {
    None,
    Characteristic,  // the point grid and the characteristic graphs
    MaxTime,         // test current to 0, marker hidden, grid, graphs and the sample graph
    FaultRegime,     // the fault regime (and the other voltage edit)
    TestCurrent,     // the test-current marker, a repaint and the fault regime
};

/// The outcome of leaving an edit.
struct TOcEditResult {
    std::string Text;                   // written back into the edit
    std::vector<std::string> Messages;  // error boxes, in order
    bool Changed = false;               // the field took another value
    TOcRefresh Refresh = TOcRefresh::None;
};

/// The text an edit shows for the object's field.
std::string OvercurrentFieldText(const TObjOvercurrent& o, int edit);
/// Validates the typed text (the old value back for a text that is no number, limits with
/// their messages) and stores it into the edit's field.
TOcEditResult EditOvercurrentField(TObjOvercurrent& o, int edit, std::string_view text);
/// T max after the active characteristic changed (another fault type, an edited library):
/// the user's value stays while it is not below the least the T max edit takes now (the
/// longest stage time + 0.1 s); otherwise it becomes the default of 200 s, or that least when
/// it is more. True when it changed.
bool FitMaxTimeToCharacteristic(TObjOvercurrent& o);
