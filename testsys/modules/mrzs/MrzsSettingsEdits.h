#pragma once
// The settings controls of the MRZS window without the window: the numeric edits (which value
// of the object each stores, its decimals and limits, the text it shows, what the window
// refreshes after a change), the rules that enable controls from the switches, the switches
// that clear others, the delay lists of the binary inputs and the normalization the fill
// applies before it shows the object.

#include <string>
#include <string_view>
#include <vector>

class TObjMRZC;
struct TReleIn;
struct TMrzsDeviceSettings;

/// The numeric edits of the MRZS pages (the overcurrent window's own edits not included).
enum TMrzsEdit : int {
    meSerialNum,
    meNumInNet,
    meTA,
    meTA0,
    meTV,
    meTMSZ,
    meT3U0,
    meT3I0,
    meTI2,
    meTIPRVV,
    meTPausePOrgan,
    medPhi,
    meTolTR2,
    meTolTA2,
    meTol3I0R,
    meTol3I0A,
    meTol3U0R,
    meTol3U0A,
    meTolPhi,
    meKpMSZmin,
    meKpMSZmax,
    meKp3I0min,
    meKp3I0max,
    meKp3U0min,
    meKp3U0max,
    meKpPhi,
    meTolZOPR,
    meTolZOPA,
    meTolPRVVR,
    meTolPRVVA,
    meIust1,
    meTust1,
    meIust2,
    meTUst2,
    meTust2Box,  ///< cbTust2: the time of the dependent stage 2 of the MRZS-05M
    meTBeginPryscorenaKZ,
    meTPryscorena,
    meIust3,
    meTust3,
    me3U0ust,
    me3I0ust,  ///< shown and typed in mA, stored in A
    meTustNZ,
    meTust3U0,
    meTust3I0,
    meKustZOP,
    meTustZOP,
    meTLongQ,
    meTOnQ,
    meTOffQ,
    meTAPV,
    meTBlockAPV1,
    meTBlockAPV2,
    meIustPRVV,
    meTust1PRVV,
    meTust2PRVV,
    meTPauseOFunc1,  ///< the MRZS-05M's one defined function is function 1
    meTPauseOFunc2,
    meTPauseOFunc3,
    meTPauseOFunc4,
    meTPauseOFunc5,
    meTWorkOFunc1,
    meTWorkOFunc2,
    meTWorkOFunc3,
    meTWorkOFunc4,
    meTWorkOFunc5,
    meTToAvar,
    meTAvar,
    kMrzsEditCount
};

/// The control names of the edits, in TMrzsEdit order ("edSerialNum" ...).
extern const char* const kMrzsEditNames[kMrzsEditCount];

/// What the window refreshes after an edit changed its value.
enum class TMrzsRefresh {
    None,
    Characteristic,  ///< the МТЗ characteristic rebuilt (and the test points reset)
    Points,          ///< the point grid and the characteristic curves
};

/// The outcome of leaving an edit.
struct TMrzsEditResult {
    std::string Text;                   ///< written back into the edit
    std::vector<std::string> Messages;  ///< error boxes, in order
    bool Changed = false;
    TMrzsRefresh Refresh = TMrzsRefresh::None;
};

/// What bounds the edits: the nominal current of the configuration, the test set's largest
/// AC current and voltage.
struct TMrzsEditContext {
    double In = 1;
    double IMax = 0;
    double UMax = 0;
};

/// The text an edit shows (with the decimals of its validation; the stage currents of the
/// MRZS-05L with 2, so that leaving an edit unchanged never rounds a setting).
std::string MrzsEditText(const TObjMRZC& o, int edit);
/// Validates the typed text and stores it.
TMrzsEditResult EditMrzsField(TObjMRZC& o, int edit, std::string_view text,
                              const TMrzsEditContext& context);

/// The items of cbTust2 ("0.50" ... "4.00") and the item of a time (-1: none of them).
extern const char* const kMrzsTust2Items[5];
int MrzsTust2Item(double t);

// ---- switches ----

/// "МТЗ": off also switches the three stages off.
void SetMrzsEnabledMSZ(TObjMRZC& o, bool on);
/// "Защита от замыканий на землю": off also clears the directional, 3U0 and 3I0 stages.
void SetMrzsNZZ(TObjMRZC& o, bool on);
/// The presence flags of АПВ, УРОВ, ЗОП and АЧР/ЧАПВ: a cleared one clears its switched-on flag.
void SetMrzsAPV(TObjMRZC& o, bool present);
void SetMrzsPRVV(TObjMRZC& o, bool present);
void SetMrzsZOP(TObjMRZC& o, bool present);
void SetMrzsACHR(TObjMRZC& o, bool present);

/// Which controls are enabled.
struct TMrzsEnabling {
    bool Stages = false;  ///< cbMSZ1..cbMSZ3
    bool Stage1 = false;  ///< edIust1, edTust1
    bool Stage2 = false;  ///< cbTypH2, edIust2, cbTust2, edTUst2, both acceleration boxes
    bool BeginPryscorenaKZ = false;  ///< edTBeginPryscorena_KZ
    bool Pryscorena = false;         ///< edTPryscorena
    bool Stage3 = false;             ///< edIust3, edTust3
    bool Firmware51Boxes = false;    ///< cbNZ, cb3U0, ed3U0ust
    bool NZSettings = false;         ///< edTustNZ, cbDirectNZZ
    bool U0Time = false;             ///< edTust3U0
    bool I0Box = false;              ///< cb3I0
    bool I0Setting = false;          ///< ed3I0ust
    bool I0Time = false;             ///< edTust3I0
    bool TypRele3I0 = false;         ///< cbTypRele3I0
    bool APVRadio = false, APVSettings = false;
    bool PRVVRadio = false, PRVVSettings = false;
    bool ZOPRadio = false, ZOPSettings = false;
    bool ACHRRadio = false;
};
TMrzsEnabling MrzsEnabling(const TObjMRZC& o, bool firmware51);

/// What the fill makes of the object before it shows it: without firmware 5.1 the test-plan
/// flags of the 3U0 and direction organs and times go, and on the MRZS-05M their settings (a
/// read of the relay gives the same); with the earth fault off its stages go; an absent
/// reclose, breaker failure, negative sequence or АЧР/ЧАПВ is not switched on.
void NormalizeMrzsSettings(TObjMRZC& o, bool firmware51);
/// The relay's part of that: its settings as the fill leaves them.
void NormalizeMrzsDevice(TMrzsDeviceSettings& s, int variant, bool firmware51);

// ---- binary-input delays ----

/// The delay list of an input of the character on the variant.
std::vector<std::string> MrzsDelayItems(int character, int variant);
/// [s] the delay of an item.
double MrzsDelayOfItem(int character, int variant, int item);
/// The item of the input's stored delay; a delay the list does not offer is replaced in the
/// input by the list's default (0.02 s, or 0.01 s on the MRZS-05M with character 0), one above
/// the MRZS-05L's longest by 0.06 s.
int MrzsDelayItem(TReleIn& in, int variant);
/// Every input the variant shows with its delay as its list offers it (MrzsDelayItem).
void NormalizeMrzsDelays(TMrzsDeviceSettings& s, int variant);
