#pragma once
// The numeric edits of the differential window without the window: which field each edit
// stores, its decimals and limits, the text it shows and what the window refreshes after a
// change.

#include <array>
#include <string>
#include <string_view>
#include <vector>

class TObjDifferential;

/// The numeric edits of the window.
enum TDiffEdit : int {
    deFS,        // nominal frequency of the configuration
    deIdiffMin,  // "Iдиф >"
    deIdiffMax,  // "Iдиф >>"
    deTdiffMin,  // "tдиф >"
    deTdiffMax,  // "tдиф >>"
    deTolIDiffA,
    deTolIDiffR,
    deTolTDiffA,
    deTolTDiffR,
    deDivisor,
    deAngleI2vsI1,
    deTolIHarmA,
    deTolIHarmR,
    deInom1,  // IBase of winding 1
    deInom2,  // IBase of winding 2
    deIBiasStep,
    deIDiffStep,
    deTMax,
    deTPause,
    deIdiffTest,  // Idiff of the current point
    deIbiasTest,  // Ibias (or share) of the current point
    kDiffEditCount
};

/// The control names of the edits, in TDiffEdit order ("edFS" ...).
extern const std::array<const char*, kDiffEditCount> kDiffEditNames;

/// What the window does after an edit changed its field.
enum class TDiffRefresh {
    None,
    Graphs,          // the curves, the band and the point grid
    Grid,            // the point grid (arm currents, expected times)
    GridAndPoint,    // the point grid, and the current point placed again
    Point,           // the current point placed again
    GraphsAndPoint,  // the curves and the grid, a repaint, and the current point placed again
};

/// The outcome of leaving an edit.
struct TDiffEditResult {
    std::string Text;                   // written back into the edit
    std::vector<std::string> Messages;  // error boxes, in order
    bool Changed = false;
    TDiffRefresh Refresh = TDiffRefresh::None;
};

/// The text an edit shows for the object's field.
std::string DifferentialFieldText(const TObjDifferential& o, int edit);
/// Validates the typed text (the old value back for a text that is no number, the limits with
/// their messages) and stores it into the edit's field.
TDiffEditResult EditDifferentialField(TObjDifferential& o, int edit, std::string_view text);
