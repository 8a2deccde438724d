/*
 * Links the numbered edits of the settings window to the fields of the object, and keeps settings
 * that depend on each other consistent. An edit number picks the field, its decimals, its limits
 * and the refresh it calls for; EditMrzsField runs a typed text through these and writes the
 * validated value back, while MrzsEditText goes the other way. The switch setters clear what hangs
 * on a group when it goes off, and the Normalize functions apply the same rules to a whole set of
 * settings at once. MrzsEnabling derives from the switches which controls are usable. The delay
 * functions at the end translate between list items and seconds.
 */
#include "testsys/modules/mrzs/MrzsSettingsEdits.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "graphlib/core/TextUtils.h"
#include "graphlib/core/ValidatedEdit.h"
#include "testsys/modules/mrzs/ObjMRZC.h"

// The array has a fixed size, so a name left out does not stop the build: the last entries would
// become null pointers.
const char* const kMrzsEditNames[kMrzsEditCount] = {
    "edSerialNum",    "edNumInNet",     "edTA",           "edTA0",
    "edTV",           "edTMSZ",         "edT3U0",         "edT3I0",
    "edTI2",          "edTIPRVV",       "edTPausePOrgan", "eddPhi",
    "edTolTR2",       "edTolTA2",       "edTol3I0R",      "edTol3I0A",
    "edTol3U0R",      "edTol3U0A",      "edTolPhi",       "edKpMSZmin",
    "edKpMSZmax",     "edKp3I0min",     "edKp3I0max",     "edKp3U0min",
    "edKp3U0max",     "edKpPhi",        "edTolZOPR",      "edTolZOPA",
    "edTolPRVVR",     "edTolPRVVA",     "edIust1",        "edTust1",
    "edIust2",        "edTUst2",        "cbTust2",        "edTBeginPryscorena_KZ",
    "edTPryscorena",  "edIust3",        "edTust3",        "ed3U0ust",
    "ed3I0ust",       "edTustNZ",       "edTust3U0",      "edTust3I0",
    "edKustZOP",      "edTustZOP",      "edTLongQ",       "edTOnQ",
    "edTOffQ",        "edTAPV",         "edTBlockAPV1",   "edTBlockAPV2",
    "edIustPRVV",     "edTust1PRVV",    "edTust2PRVV",    "edTPauseOFunc1",
    "edTPauseOFunc2", "edTPauseOFunc3", "edTPauseOFunc4", "edTPauseOFunc5",
    "edTWorkOFunc1",  "edTWorkOFunc2",  "edTWorkOFunc3",  "edTWorkOFunc4",
    "edTWorkOFunc5",  "edTToAvar",      "edTAvar"};

// The same values in the same order as in MrzsTust2Item, whose result is an index into this list;
// the two have to change together.
const char* const kMrzsTust2Items[5] = {"0.50", "1.00", "2.00", "3.00", "4.00"};

namespace {

// Close below the largest double: stands for "no upper limit" where a range needs two numbers.
constexpr double kNoLimit = 1.7e308;

bool L(const TObjMRZC& o) {
    return o.Variant == kMrzsVariant05L;
}

// Counts on the integer edits having consecutive numbers. meNumInNet is among them although
// IntField has no pointer for it, its field being of another type.
bool IsIntegerEdit(int e) {
    return e >= meSerialNum && e <= meTV;
}

/// The value of a floating-point edit.
double* Field(TObjMRZC& o, int e) {
    // The five functions' edits must have consecutive numbers for this subtraction: meTPauseOFunc3
    // gives OFunc[2].
    if (e >= meTPauseOFunc1 && e <= meTPauseOFunc5)
        return &o.OFunc[size_t(e - meTPauseOFunc1)].PauseTime;
    if (e >= meTWorkOFunc1 && e <= meTWorkOFunc5)
        return &o.OFunc[size_t(e - meTWorkOFunc1)].OperateTime;
    switch (e) {
        case meTMSZ:
            return &o.TMSZ;
        case meT3U0:
            return &o.T3U0;
        case meT3I0:
            return &o.T3I0;
        case meTI2:
            return &o.TI2;
        case meTIPRVV:
            return &o.TIPRVV;
        case meTPausePOrgan:
            return &o.TPausePOrgan;
        case medPhi:
            return &o.dPhi;
        case meTolTR2:
            return &o.Tolerance.TimePercent2;
        case meTolTA2:
            return &o.Tolerance.TimeAbs2;
        case meTol3I0R:
            return &o.Tol3I0R;
        case meTol3I0A:
            return &o.Tol3I0A;
        case meTol3U0R:
            return &o.Tol3U0R;
        case meTol3U0A:
            return &o.Tol3U0A;
        case meTolPhi:
            return &o.TolPhi;
        case meKpMSZmin:
            return &o.KpMSZmin;
        case meKpMSZmax:
            return &o.KpMSZmax;
        case meKp3I0min:
            return &o.Kp3I0min;
        case meKp3I0max:
            return &o.Kp3I0max;
        case meKp3U0min:
            return &o.Kp3U0min;
        case meKp3U0max:
            return &o.Kp3U0max;
        case meKpPhi:
            return &o.KpPhi;
        case meTolZOPR:
            return &o.TolZOPR;
        case meTolZOPA:
            return &o.TolZOPA;
        case meTolPRVVR:
            return &o.TolPRVVR;
        case meTolPRVVA:
            return &o.TolPRVVA;
        case meIust1:
            return &o.Iust1;
        case meTust1:
            return &o.Tust1;
        case meIust2:
            return &o.Iust2;
        // Two edits share this one field, a free entry and a list; they differ in their limits and
        // in the validator used.
        case meTUst2:
        case meTust2Box:
            return &o.TUst2;
        case meTBeginPryscorenaKZ:
            return &o.TBeginPryscorena_KZ;
        case meTPryscorena:
            return &o.TPryscorena;
        case meIust3:
            return &o.Iust3;
        case meTust3:
            return &o.Tust3;
        case me3U0ust:
            return &o.Ust3U0;
        case me3I0ust:
            return &o.Iust3I0;
        case meTustNZ:
            return &o.TustNZ;
        case meTust3U0:
            return &o.Tust3U0;
        case meTust3I0:
            return &o.Tust3I0;
        case meKustZOP:
            return &o.KustZOP;
        case meTustZOP:
            return &o.TustZOP;
        case meTLongQ:
            return &o.TLongQ;
        case meTOnQ:
            return &o.TOnQ;
        case meTOffQ:
            return &o.TOffQ;
        case meTAPV:
            return &o.TAPV;
        case meTBlockAPV1:
            return &o.TBlockAPV1;
        case meTBlockAPV2:
            return &o.TBlockAPV2;
        case meIustPRVV:
            return &o.IustPRVV;
        case meTust1PRVV:
            return &o.Tust1PRVV;
        case meTust2PRVV:
            return &o.Tust2PRVV;
        case meTToAvar:
            return &o.AnalogRegistrator.TToAvar;
        case meTAvar:
            return &o.AnalogRegistrator.TAvar;
        // MrzsEditText takes null as "no text", but EditMrzsField uses the pointer unchecked, so a
        // new floating-point edit needs its case here before it can be edited.
        default:
            return nullptr;
    }
}

// Returns int32_t pointers, so NumInNet, which is stored as a uint8_t, is handled by both callers
// before they come here.
int32_t* IntField(TObjMRZC& o, int e) {
    switch (e) {
        case meSerialNum:
            return &o.SerialNum;
        case meTA:
            return &o.TA;
        case meTA0:
            return &o.TA0;
        case meTV:
            return &o.TV;
        default:
            return nullptr;
    }
}

// Decimals for both showing and validating. For the stage currents they match the gaps in Limits:
// two decimals go with 0.01 on the MRZS-05L, one with 0.1 on the other variant, so the smallest
// gap can be typed.
int Digits(const TObjMRZC& o, int e) {
    switch (e) {
        case meIust1:
        case meIust2:
        case meIust3:
            return L(o) ? 2 : 1;
        case me3U0ust:
            return 1;
        case me3I0ust:
            return 0;
        case meKustZOP:
            return 3;
        case meTolTA2:
            return 4;
        default:
            return 2;
    }
}

/// The value as the edit shows it (the 3I0 setting in mA).
double Shown(int e, double v) {
    // A stored 0.25 is shown as 250, with no decimals; EditMrzsField divides by 1000 on the way
    // back.
    return e == me3I0ust ? v * 1000 : v;
}

// Bounds are in the units the edit shows, not those stored: the 3I0 setting's 10 to 2000 are mA.
struct TLimits {
    double Min, Max;
};

// Worked out from the object at each call, since several bounds are other settings: changing one
// field moves the range of its neighbours.
TLimits Limits(const TObjMRZC& o, int e, const TMrzsEditContext& c) {
    const bool l = L(o);
    switch (e) {
        case meSerialNum:
            return {1, 2147483647};
        case meNumInNet:
            return {1, 255};
        case meTA0:
            return {1, 1500};
        case meTA:
            return {1, 650};
        case meTV:
            return {1, 999};
        case meTMSZ:
        case meT3U0:
        case meT3I0:
        case meTI2:
        case meTIPRVV:
        case meTPausePOrgan:
        case meTolTR2:
        case meTol3I0R:
        case meTol3U0R:
        case meTolZOPR:
        case meTolPRVVR:
            return {0, 100};
        case meTol3I0A:
        case meTol3U0A:
        case meTolZOPA:
        case meTolPRVVA:
        case meKpPhi:
            return {0, kNoLimit};
        case meTolPhi:
            return {0, 360};
        // Each coefficient pair bounds itself: with KpMSZmax at 0.95 the minimum may go from 0 to
        // 0.95, and with KpMSZmin at 0.9 the maximum from 0.9 to 1.
        case meKpMSZmin:
            return {0, o.KpMSZmax};
        case meKp3I0min:
            return {0, o.Kp3I0max};
        case meKp3U0min:
            return {0, o.Kp3U0max};
        case meKpMSZmax:
            return {o.KpMSZmin, 1};
        case meKp3I0max:
            return {o.Kp3I0min, 1};
        case meKp3U0max:
            return {o.Kp3U0min, 1};
        // The stage currents keep the order Iуст 3 < Iуст 2 < Iуст 1 with a gap.
        case meIust1:
            // With In 5 and Iust2 10, the MRZS-05L takes from max(5, 10.01) = 10.01 up to 150 or
            // IMax, whichever is less; the other variant takes from 10.1 to IMax.
            return l ? TLimits{std::max(c.In, o.Iust2 + 0.01), std::min(30 * c.In, c.IMax)}
                     : TLimits{o.Iust2 + 0.1, c.IMax};
        case meIust2:
            // On the MRZS-05L with In 5, Iust3 2 and Iust1 20, the range is max(1.25, 2.01) = 2.01
            // to min(50, 19.99) = 19.99, so both neighbours hold it.
            return l ? TLimits{std::max(0.25 * c.In, o.Iust3 + 0.01),
                               std::min(10 * c.In, o.Iust1 - 0.01)}
                     : TLimits{0.5, o.Iust1 - 0.1};
        case meIust3:
            return l ? TLimits{0.25 * c.In, std::min(10 * c.In, o.Iust2 - 0.01)}
                     : TLimits{0.5, o.Iust2 - 0.1};
        case meTust1:
            return {0, l ? 25.0 : 32.0};
        case meTust3:
        case meTUst2:
            return {0, l ? 300.0 : 32.0};
        // The list edit keeps 32 s on either variant, although the free entry of the same field
        // goes up to 300 s on the MRZS-05L.
        case meTust2Box:
            return {0, 32};
        case meTBeginPryscorenaKZ:
        case meTPryscorena:
            return {l ? 0.2 : 0.0, 5};
        case meTAPV:
            return {0.2, 32};
        case me3U0ust:
            return {10, c.UMax};
        case me3I0ust:
            return {10, 2000};
        case medPhi:
            return {0.01, 360};
        case meIustPRVV:
            return {0.25, 5};
        case meKustZOP:
            return {0.01, 1};
        case meTOnQ:
        case meTOffQ:
            return {0.15, 5};
        case meTToAvar:
            return {0.1, 5};
        case meTAvar:
            return {0.1, 20};
        default:
            // The operate times of the five functions start at 0.15; their pause times take the
            // general range below. meTolTA2 would end there too, but EditMrzsField validates it
            // without asking for limits.
            if (e >= meTWorkOFunc1 && e <= meTWorkOFunc5) return {0.15, 32};
            return {0, 32};  // the other times
    }
}

// Tells the window what depends on the edited value: the stage currents and times shape the
// characteristic, the two time tolerances touch only its points.
TMrzsRefresh RefreshOf(int e) {
    switch (e) {
        case meIust1:
        case meIust2:
        case meIust3:
        case meTust1:
        case meTust3:
        case meTUst2:
        case meTust2Box:
            return TMrzsRefresh::Characteristic;
        case meTolTR2:
        case meTolTA2:
            return TMrzsRefresh::Points;
        default:
            return TMrzsRefresh::None;
    }
}

}  // namespace

std::string MrzsEditText(const TObjMRZC& o, int e) {
    if (e < 0 || e >= kMrzsEditCount) return {};
    // Field and IntField return writable pointers because EditMrzsField stores through them. Here
    // they are only read, so the const object stays unchanged.
    auto& m = const_cast<TObjMRZC&>(o);
    if (e == meNumInNet) return std::to_string(o.NumInNet);
    if (const int32_t* i = IntField(m, e)) return std::to_string(*i);
    const double* v = Field(m, e);
    return v ? FormatFixed(Shown(e, *v), Digits(o, e)) : std::string();
}

TMrzsEditResult EditMrzsField(TObjMRZC& o, int e, std::string_view text,
                              const TMrzsEditContext& c) {
    TMrzsEditResult r;
    // An unknown number gives an empty result and leaves the object alone; the calls below count
    // on this check.
    if (e < 0 || e >= kMrzsEditCount) return r;
    if (IsIntegerEdit(e)) {
        // The limits are doubles for all edits; a double holds every 32-bit integer exactly, so
        // 2147483647 survives the cast.
        const TLimits lim = Limits(o, e, c);
        const int32_t old = e == meNumInNet ? o.NumInNet : *IntField(o, e);
        const TIntEditResult v =
            ValidateIntEditRange(text, int32_t(lim.Min), int32_t(lim.Max), old, "");
        r.Text = v.Text;
        r.Messages = v.Messages;
        r.Changed = v.Value != old;
        // The limits of 1 to 255 are what lets the number fit the byte it is stored in; a wider
        // range in Limits would be cut here.
        if (e == meNumInNet)
            o.NumInNet = static_cast<uint8_t>(v.Value);
        else
            *IntField(o, e) = v.Value;
        return r;
    }
    double* field = Field(o, e);
    const double old = *field;
    const int digits = Digits(o, e);
    TEditResult v;
    if (e == meTolTA2) {
        v = ValidateFloatEdit(text, digits, old);
    } else {
        const TLimits lim = Limits(o, e, c);
        // The old value goes in as shown, so that for the 3I0 setting it is in mA like the typed
        // text and the limits. The list edit needs no such step, its shown and stored values being
        // the same.
        v = e == meTust2Box
                ? ValidateFloatComboRange(text, digits, lim.Max, lim.Min, old)
                : ValidateFloatEditRange(text, digits, "", lim.Max, lim.Min, Shown(e, old));
    }
    // Back to the stored unit before comparing and storing: 250 typed becomes 0.25. Without it
    // Changed would compare mA with A.
    const double value = e == me3I0ust ? v.Value / 1000 : v.Value;
    r.Text = v.Text;
    r.Messages = v.Messages;
    r.Changed = value != old;
    *field = value;
    if (r.Changed) r.Refresh = RefreshOf(e);
    return r;
}

// The small tolerance takes up rounding in the stored time. A time entered through the free edit,
// such as 2.5, is in no item and gives -1, as does a value that is not a number.
int MrzsTust2Item(double t) {
    const double items[5] = {0.5, 1, 2, 3, 4};
    for (int k = 0; k < 5; ++k)
        if (std::fabs(t - items[k]) < 1e-9) return k;
    return -1;
}

// ---- switches -----------------------------------------------------------------------------------

void SetMrzsEnabledMSZ(TObjMRZC& o, bool on) {
    o.EnabledMSZ = on;
    // Switching the group on again does not bring the stages back: off and on leaves all three off
    // until each is chosen anew.
    if (!on) o.MSZ1 = o.MSZ2 = o.MSZ3 = false;
}

void SetMrzsNZZ(TObjMRZC& o, bool on) {
    o.NZZ = on;
    // NZ, On3U0 and On3I0 must not stay on without their group. NormalizeMrzsDevice repeats this
    // rule, so a new switch of the group belongs in both places.
    if (!on) o.NZ = o.On3U0 = o.On3I0 = false;
}

// "Present" and "on" are two flags, and a function that is not present may not be on. Setting it
// present leaves the second flag as it is, to be switched on separately. The next three setters
// work alike.
void SetMrzsAPV(TObjMRZC& o, bool present) {
    o.APV = present;
    if (!present) o.APVOn = false;
}
void SetMrzsPRVV(TObjMRZC& o, bool present) {
    o.PRVV = present;
    if (!present) o.PRVVOn = false;
}
void SetMrzsZOP(TObjMRZC& o, bool present) {
    o.ZOP = present;
    if (!present) o.ZOPOn = false;
}
void SetMrzsACHR(TObjMRZC& o, bool present) {
    o.ACHR_CHAPV = present;
    if (!present) o.ACHR_CHAPVOn = false;
}

// Reads the flags and changes none, so it has to be asked again after each change of a switch.
TMrzsEnabling MrzsEnabling(const TObjMRZC& o, bool firmware51) {
    TMrzsEnabling e;
    const bool msz = o.EnabledMSZ;
    e.Stages = msz;
    e.Stage1 = msz && o.MSZ1;
    e.Stage2 = msz && o.MSZ2;
    // With only PryscorenaMSZ2 set, Pryscorena is enabled and this one is not; with
    // PryscorenaMSZ2_KZ set, both are. Either way stage 2 must be on, through e.Stage2, which is
    // why that is worked out first.
    e.BeginPryscorenaKZ = e.Stage2 && o.PryscorenaMSZ2_KZ;
    e.Pryscorena = e.Stage2 && (o.PryscorenaMSZ2 || o.PryscorenaMSZ2_KZ);
    e.Stage3 = msz && o.MSZ3;
    e.Firmware51Boxes = o.NZZ && firmware51;
    e.NZSettings = o.NZ && o.NZZ;
    e.U0Time = o.On3U0 && o.NZZ;
    e.I0Box = o.NZZ;
    // NZZ is not asked here because the setter and the normalizing clear both flags when it goes
    // off. The setting serves either function, so one of them is enough.
    e.I0Setting = o.On3I0 || o.NZ;
    e.I0Time = o.On3I0 && o.NZZ;
    e.TypRele3I0 = o.NZZ || o.On3I0;
    e.APVRadio = o.APV;
    e.APVSettings = o.APV && o.APVOn;
    e.PRVVRadio = o.PRVV;
    e.PRVVSettings = o.PRVV && o.PRVVOn;
    e.ZOPRadio = o.ZOP;
    e.ZOPSettings = o.ZOP && o.ZOPOn;
    e.ACHRRadio = o.ACHR_CHAPV;
    return e;
}

void NormalizeMrzsSettings(TObjMRZC& o, bool firmware51) {
    // The plan of either variant has no step for the 3U0 and direction organs without
    // firmware 5.1.
    if (!firmware51)
        for (size_t flag : {10, 11, 13, 15}) o.TestPlan[flag] = false;
    // The test plan was handled above because it is not part of the device settings; this half
    // needs only those and can be used on settings without an object.
    NormalizeMrzsDevice(o.Device(), o.Variant, firmware51);
}

void NormalizeMrzsDevice(TMrzsDeviceSettings& o, int variant, bool firmware51) {
    // Only an MRZS-05M of firmware 5.1 has these; the MRZS-05L keeps its stored values (it
    // never uses them).
    if (!firmware51 && variant == kMrzsVariant05M) {
        // On3I0 is left out: it does not depend on firmware 5.1 and stays on as long as NZZ is.
        // The values go to zero with their switches, so none is left behind for a function the
        // device lacks.
        o.NZ = o.On3U0 = false;
        o.TustNZ = o.Ust3U0 = o.Tust3U0 = 0;
    }
    if (!o.NZZ) o.NZ = o.On3U0 = o.On3I0 = false;
    if (!o.APV) o.APVOn = false;
    if (!o.PRVV) o.PRVVOn = false;
    if (!o.ZOP) o.ZOPOn = false;
    if (!o.ACHR_CHAPV) o.ACHR_CHAPVOn = false;
}

// ---- binary-input delays ------------------------------------------------------------------------

std::vector<std::string> MrzsDelayItems(int character, int variant) {
    std::vector<std::string> items;
    // Character 1 has the same three delays on both variants. Otherwise the MRZS-05L lists 61
    // items, 0 to 60 ms by 1, and the other variant seven, 0 to 60 ms by 10.
    if (character == 1) return {"20 мс", "40 мс", "60 мс"};
    const bool l = variant == kMrzsVariant05L;
    for (int k = 0; k <= (l ? 60 : 6); ++k) items.push_back(std::to_string(l ? k : 10 * k) + " мс");
    return items;
}

double MrzsDelayOfItem(int character, int variant, int item) {
    // Must follow the steps of MrzsDelayItems, from whose list the item comes: item 2 is 0.06 s
    // here, while below item 4 is 0.004 s on the MRZS-05L and 0.04 s on the other variant.
    if (character == 1) return 0.02 * (item + 1);
    return variant == kMrzsVariant05L ? item * 0.001 : item * 0.01;
}

int MrzsDelayItem(TReleIn& in, int variant) {
    // Rounding to whole milliseconds makes the exact comparisons below possible, since 0.06 * 1000
    // need not be exactly 60. A time that is not finite becomes -1, which matches no item.
    const double ms = std::isfinite(in.PauseTime) ? std::round(in.PauseTime * 1000) : -1;
    if (in.Character == 1) {
        for (int k = 0; k < 3; ++k)
            if (ms == 20.0 * (k + 1)) return k;
        // Besides finding the item, the function corrects the input: a time not in the list is
        // replaced, here by 20 ms, so that the stored delay and the selected item agree.
        in.PauseTime = 0.02;
        return 0;
    }
    if (variant == kMrzsVariant05L) {
        // The MRZS-05L has an item for each millisecond, so only times outside the range are
        // replaced, by the nearer end: 75 ms becomes 60, a negative or non-finite one 0.
        if (ms >= 0 && ms <= 60) return static_cast<int>(ms);
        in.PauseTime = ms > 60 ? 0.06 : 0;
        return ms > 60 ? 60 : 0;
    }
    for (int k = 0; k <= 6; ++k)
        if (ms == 10.0 * k) return k;
    // Not the nearest item but a fixed one: 35 ms becomes 10 ms, item 1. A stored 0 does match
    // above and stays.
    in.PauseTime = 0.01;
    return 1;
}

void NormalizeMrzsDelays(TMrzsDeviceSettings& s, int variant) {
    // Called for its correction of PauseTime alone; the item it returns is not needed. Only the
    // inputs the variant has are gone through.
    for (int k = 0; k < MRZSInputCount(variant); ++k) MrzsDelayItem(s.ReleIn[size_t(k)], variant);
}
