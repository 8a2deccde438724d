#pragma once
// The fixed tables of the MRZS-05M and MRZS-05L relays: the device counts of each variant, the
// 46 signal functions (name, the protection that must be present, the code the MRZS-05L gives
// it in its list registers), the function list of every kind of matrix row by variant, and the
// 39 step kinds of the automatic test.
//
// Variants: 0 MRZS-05M (object file .mrz), 1 MRZS-05L (.mrl). Any other value counts as the
// MRZS-05M wherever a variant chooses a table.

#include <array>
#include <cstdint>
#include <span>
#include <string>

/// The number 0..45 of a signal function.
using TMRZCFunction = int;
/// The code 0..38 of a step kind of the automatic test (11 has no step); -1 none.
using TMRZCStepKind = int;

inline constexpr int kMrzsVariant05M = 0;
inline constexpr int kMrzsVariant05L = 1;
inline constexpr int kMrzsFunctionCount = 46;
inline constexpr int kMrzsStepKindCount = 39;
inline constexpr int kMrzsPlanFlagCount = 39;

/// The arrays of the object have room for this many items of each kind.
inline constexpr int kMrzsMaxInputs = 8;
inline constexpr int kMrzsMaxRelays = 8;
inline constexpr int kMrzsMaxLeds = 8;
inline constexpr int kMrzsMaxDefinedFunctions = 5;
inline constexpr int kMrzsButtons = 3;

/// The device counts of a variant and the row counts of its matrices.
struct TMrzsVariantInfo {
    const char* Name;       ///< "МРЗС-05М", "МРЗС-05Л"
    const char* Extension;  ///< ".mrz", ".mrl"
    int InputCount;         ///< binary inputs
    int RelayCount;         ///< relay outputs
    int LedCount;           ///< LEDs
    int DefinedFunctionCount;
    int ButtonCount;      ///< function buttons (used by the MRZS-05L only)
    int InputRows;        ///< rows of a binary input's function list
    int OutputRows;       ///< rows of a relay output's and of an LED's list
    int OFuncRows;        ///< rows of each source list of a defined function
    int OFuncLists;       ///< source lists per defined function
    int ButtonRows;       ///< rows of a button's list (0: none)
    int RecorderRows;     ///< rows of each recorder's start list (0: none)
    int PlanFlagsStored;  ///< test-plan flags kept in the file
};

const TMrzsVariantInfo& MrzsVariant(int variant);

/// The device counts by variant.
inline int MRZSInputCount(int variant) {
    return MrzsVariant(variant).InputCount;
}
inline int MRZSRelayCount(int variant) {
    return MrzsVariant(variant).RelayCount;
}
inline int MRZSLedCount(int variant) {
    return MrzsVariant(variant).LedCount;
}
inline int MRZSDefinedFunctionCount(int variant) {
    return MrzsVariant(variant).DefinedFunctionCount;
}
inline int MRZSButtonCount(int variant) {
    return MrzsVariant(variant).ButtonCount;
}

/// The protection a signal function belongs to; its presence flag enables the function.
enum class TMrzsGroup : uint8_t { None, MSZ, APV, ACHR, NZZ, PRVV, ZOP };

struct TMrzsFunctionInfo {
    const char* Name;
    TMrzsGroup Group;
    uint16_t DeviceCode;  ///< the MRZS-05L's code in its list registers; 0 none
};

/// The function's row of the table; nullptr outside 0..45.
const TMrzsFunctionInfo* MrzsFunction(TMRZCFunction function);
/// The function of an MRZS-05L list code; -1 for a code no function has (0 included).
TMRZCFunction MrzsFunctionFromDeviceCode(uint16_t code);

/// The kinds of matrix whose rows are signal functions.
enum class TMrzsList : uint8_t {
    Input,       ///< a binary input's functions
    Output,      ///< a relay output's functions
    Led,         ///< an LED's functions (the output list)
    OFunc,       ///< a defined function's sources
    Button,      ///< a function button's functions (MRZS-05L)
    AnalogReg,   ///< the analog recorder's starts (MRZS-05L)
    DiscretReg,  ///< the discrete recorder's starts (MRZS-05L)
};

/// The functions of the rows of a list, row 0 first; empty where the variant has none.
std::span<const int8_t> MrzsListFunctions(TMrzsList list, int variant);
/// The function of a row; -1 outside the list.
TMRZCFunction MrzsListRowFunction(TMrzsList list, int variant, int row);
/// The row of a function; -1 when the list does not hold it.
int MrzsListFunctionRow(TMrzsList list, int variant, TMRZCFunction function);

// ---- step kinds ----

/// What a step puts out at its start.
enum class TMrzsStart : uint8_t {
    None,         ///< nothing (the reclose after the under-frequency start)
    IBegin,       ///< a current from ValueBegin
    IEnd,         ///< a current from ValueEnd
    UBegin,       ///< a 3U0 voltage from ValueBegin
    UEnd,         ///< a 3U0 voltage from ValueEnd
    Sweep,        ///< the direction organ's angle sweep
    Directional,  ///< 1.2 x the 3U0 and 3I0 settings in the operate direction
};

/// Where a step's time limit comes from.
enum class TMrzsStepTime : uint8_t {
    Fixed,      ///< Seconds
    TMSZ,       ///< the change time of the МТЗ ramps
    MaxTime,    ///< the inherited maximum time
    Tust1Plus,  ///< stage 1 time + Seconds
    TUst2Plus,  ///< stage 2 time + Seconds
    T3I0,
    T3U0,
    TPausePOrgan,
    Tust3I0Plus,
    Reclose,  ///< 28 s on the MRZS-05L, 67 s on the MRZS-05M
    TI2,
    TustZOPPlus,
    TIPRVV,
};

struct TMrzsStepKindInfo {
    const char* Name;               ///< empty for kind 11
    std::array<int8_t, 3> Watched;  ///< functions watched in a one-phase step (-1 unused)
    int8_t WatchedPhase1;           ///< a two-phase step: watched in phase 1 (-1 one-phase)
    int8_t WatchedPhase2;           ///< and in phase 2
    int8_t Driven;                  ///< the function whose binary inputs are driven; -1 none
    TMrzsStepTime Time;
    double Seconds;  ///< the fixed time, or the addition
    TMrzsStart Start;
};

/// The row of a step kind; nullptr outside 0..38.
const TMrzsStepKindInfo* MrzsStepKind(TMRZCStepKind kind);

/// The text of a relay's firmware version word: the high byte, "." and the low byte in
/// decimal ("5.1"). Only the exact text "5.1" selects the firmware-5.1 maps and layouts
/// (IsRelayVersion51 of the relay link).
std::string MrzsFirmwareText(uint16_t version);
