/*
 * Connects each numbered edit of the power-relay window to a field of TDataPowerRele. Showing and
 * storing both go through Spec, which pairs the field with its decimals and its limits as they
 * stand at that moment, so the two agree on format. The working angle is the exception: it can
 * hold a number or "auto", and a change of it also runs the check-box rules. The remaining
 * functions keep the object consistent when the connection's maxima or the manual test kind
 * change.
 */
#include "testsys/modules/relays/PowerReleEdits.h"

#include "graphlib/core/TextUtils.h"
#include "graphlib/core/ValidatedEdit.h"
#include "testsys/modules/relays/DataPowerRele.h"
#include "testsys/shell/cfgdevice/CfgDeviceModel.h"
#include "testsys/shell/settings/Settings.h"

// Position is the only link between a name and its TPrEdit value, so a new edit goes in at the
// same place in both lists. A name left out at the end would compile and leave a null pointer.
const std::array<const char*, kPrEditCount> kPrEditNames = {
    "edUnomRP",       "edInomRP",     "edIust",        "edFS",
    "edFiMaxNom",     "eddFiMax",     "edKReturn",     "edTTripNom",
    "edTReturnNom",   "edSI",         "edSU",          "edSRele",
    "edTimePreFault", "edUPreFault",  "edIPreFault",   "edAngleIPreFault",
    "eddUdt",         "eddIdt",       "edFiMax",       "eddFi",
    "edTMax",         "edTPause",     "edMoveUMax",    "edMoveIMax",
    "edTPauseZona",   "edTolVibro",   "edKReturnUmin", "edKReturnUmax",
    "edTimeU",        "edTimeI",      "edDownS2U",     "edDownS2I",
    "edIFixSforFi",   "edUFixSforFi", "edUforIImin",   "edUforIImax",
    "edUforIdI",      "edMTMin",      "edMTMax",       "edMTdelta",
    "edMTValue"};

const std::array<const char*, 10> kPrTestBoxNames = {
    "cbHMoveU",      "cbHMoveI",  "cbHZonaRele", "cbHKReturn", "cbHTimeTrip",
    "cbHTimeReturn", "cbHDownS2", "cbHSUforFi",  "cbHSIforFi", "cbHUforI"};

namespace {

// Just under the largest double: in effect no upper limit, yet still a finite number for the range
// check.
constexpr double kHuge = 1.7e308;

// Range checks against Min and Max. Plain and NotNegative ignore both limits; NotNegative also
// turns a negative number into 0 with a warning.
enum class Rule { Range, Plain, NotNegative };

/// How one edit is validated: its field, decimals and limits.
struct FieldSpec {
    // Stays null for an edit without a spec; callers test it before they read or write through it.
    double* Field = nullptr;
    int Digits = 2;
    Rule Kind = Rule::Range;
    double Min = 0, Max = 0;
};

// The returned Field points into `d`, so a spec must not outlive the object. Limits are read from
// `d` on every call and go stale once a paired field, the manual kind or the connection changes;
// take a new spec for each edit.
FieldSpec Spec(TDataPowerRele& d, int edit) {
    const double u = d.MaxVoltage(), i = d.MaxCurrent();
    const auto md = ManualTestDigits(d.MTKind);
    const bool angles = d.MTKind != 0;
    switch (edit) {
        case peUnomRP:
            return {&d.UNom, 2, Rule::Range, 0, u};
        case peInomRP:
            return {&d.INom, 2, Rule::Range, 0, i};
        case peIust:
            return {&d.IUst, 2, Rule::Range, 0, i};
        case peFS:
            return {&d.Freq, 2, Rule::Range, DeviceRangeTable.FreqMin, DeviceRangeTable.FreqMax};
        case peFiMaxNom:
            return {&d.FiMaxNom, 2, Rule::Range, -360, 360};
        case pedFiMax:
            return {&d.dFiMax, 2, Rule::Range, -360, 360};
        case peKReturn:
            return {&d.KReturnNom, 2, Rule::Plain};
        case peTTripNom:
            return {&d.TTripNom, 2, Rule::Plain};
        case peTReturnNom:
            return {&d.TReturnNom, 2, Rule::Plain};
        case peSI:
            return {&d.SI, 2, Rule::NotNegative};
        case peSU:
            return {&d.SU, 2, Rule::NotNegative};
        case peSRele:
            return {&d.SRele, 2, Rule::NotNegative};
        case peTimePreFault:
            return {&d.TimePreFault, 2, Rule::NotNegative};
        case peUPreFault:
            return {&d.UPreFault, 2, Rule::Range, 0, u};
        case peIPreFault:
            return {&d.IPreFault, 3, Rule::Range, 0, i};
        case peAngleIPreFault:
            return {&d.AngleIPreFault, 2, Rule::Range, -360, 360};
        case pedUdt:
            return {&d.dUdt, 2, Rule::Range, 0.01, kHuge};
        case pedIdt:
            return {&d.dIdt, 2, Rule::Range, 0.01, kHuge};
        case peTMax:
            return {&d.TMax, 2, Rule::Range, 0.01, kHuge};
        case pedFi:
            return {&d.dFi, 2, Rule::Range, 0.01, 360};
        case peTPause:
            return {&d.TPause, 2, Rule::Range, 0.01, 1000};
        case peTPauseZona:
            return {&d.ParamZona.TPause, 2, Rule::Range, 0.01, 1000};
        case peTolVibro:
            return {&d.ParamZona.TolVibro, 2, Rule::Range, 0, 100};
        case peMoveUMax:
            return {&d.MoveUMax, 2, Rule::Range, 0, u};
        case peTimeU:
            return {&d.TimeU, 2, Rule::Range, 0, u};
        case peDownS2U:
            return {&d.DownS2U, 2, Rule::Range, 0, u};
        case peUFixSforFi:
            return {&d.UFixSforFi, 2, Rule::Range, 0, u};
        case peMoveIMax:
            return {&d.MoveIMax, 3, Rule::Range, 0, i};
        case peTimeI:
            return {&d.TimeI, 3, Rule::Range, 0, i};
        case peDownS2I:
            return {&d.DownS2I, 3, Rule::Range, 0, i};
        case peIFixSforFi:
            return {&d.IFixSforFi, 3, Rule::Range, 0, i};
        // The ends of a pair limit each other, which keeps the minimum from passing the maximum.
        // With 20 and 80 stored, the minimum accepts 0..80 and the maximum 20..u.
        case peKReturnUmin:
            return {&d.KReturnUmin, 2, Rule::Range, 0, d.KReturnUmax};
        case peKReturnUmax:
            return {&d.KReturnUmax, 2, Rule::Range, d.KReturnUmin, u};
        case peUforIImin:
            return {&d.UforIImin, 3, Rule::Range, 0, d.UforIImax};
        case peUforIImax:
            return {&d.UforIImax, 3, Rule::Range, d.UforIImin, i};
        case peUforIdI:
            return {&d.UforIdI, 3, Rule::Range, 0.01, i};
        // Kind 0 sweeps current, so its ends lie in 0..i; the other kinds sweep an angle within
        // ±360. After SetManualKind both ends are 0, so for kind 0 the minimum's range is 0..0
        // until a larger maximum has been stored.
        case peMTMin:
            return {&d.MTMin, md[0], Rule::Range, angles ? -360.0 : 0.0, d.MTMax};
        case peMTMax:
            return {&d.MTMax, md[0], Rule::Range, d.MTMin, angles ? 360.0 : i};
        case peMTdelta:
            return {&d.MTDelta, md[0], Rule::Range, 0.01, kHuge};
        case peMTValue:
            // The value is the quantity held during the sweep: a current for kind 1, a voltage for
            // kind 2, otherwise an angle.
            if (d.MTKind == 1) return {&d.MTValue, md[1], Rule::Range, 0, i};
            if (d.MTKind == 2) return {&d.MTValue, md[1], Rule::Range, 0, u};
            return {&d.MTValue, md[1], Rule::Range, -360, 360};
        default:
            return {};
    }
}

}  // namespace

std::string PowerFieldText(const TDataPowerRele& d, int edit) {
    // Handled before Spec, which has no entry for this edit and would give an empty text.
    if (edit == peFiMax) return d.AutoFiMax ? "auto" : FormatFloatGeneral(d.FiMax);
    // The cast only lets reading share Spec with editing; nothing is written through the pointer
    // here.
    const FieldSpec s = Spec(const_cast<TDataPowerRele&>(d), edit);
    return s.Field ? FormatFixed(*s.Field, s.Digits) : std::string();
}

TPrEditResult EditPowerField(TDataPowerRele& d, int edit, std::string_view text) {
    TPrEditResult out;
    if (edit == peFiMax) {
        double v = 0;
        const bool wasAuto = d.AutoFiMax;
        const double was = d.FiMax;
        // A number is taken without a range check and ends automatic mode. Text that does not
        // parse, such as "auto", turns automatic mode on without an error, and FiMax keeps its
        // last number.
        if (TryStrToFloat(text, v)) {
            d.FiMax = v;
            d.AutoFiMax = false;
        } else {
            d.AutoFiMax = true;
        }
        // Runs after the mode is stored, because the rules read AutoFiMax. Going to "auto" with
        // the zone test off clears the flags of the tests that depend on it.
        ApplyCheckBoxRules(d);
        out.Text = PowerFieldText(d, edit);
        out.Changed = wasAuto != d.AutoFiMax || was != d.FiMax;
        return out;
    }
    const FieldSpec s = Spec(d, edit);
    if (!s.Field) return out;
    const double before = *s.Field;
    TEditResult r;
    switch (s.Kind) {
        case Rule::Range:
            // The maximum is passed before the minimum, the reverse of their order in FieldSpec.
            r = ValidateFloatEditRange(text, s.Digits, "", s.Max, s.Min, before);
            break;
        case Rule::Plain:
            r = ValidateFloatEdit(text, s.Digits, before);
            break;
        case Rule::NotNegative:
            r = ValidateFloatEdit(text, s.Digits, before);
            // Only a text that passed validation is corrected, so an error is not followed by a
            // warning as well. "-5" is stored as 0 and shown as "0.00".
            if (r.Messages.empty() && r.Value < 0) {
                out.Warnings.push_back(kNegativeValueText);
                r.Value = 0;
                r.Text = FormatFixed(0, s.Digits);
            }
            break;
    }
    *s.Field = r.Value;
    out.Text = FormatFixed(r.Value, s.Digits);  // also after an invalid text
    out.Errors = std::move(r.Messages);
    out.Changed = before != r.Value;
    return out;
}

std::array<bool, 10> ApplyCheckBoxRules(TDataPowerRele& d) {
    std::array<bool, 10> enabled{};
    const bool zone = d.TestFlags[ptkZona];
    enabled[ptkMoveU] = enabled[ptkMoveI] = enabled[ptkZona] = true;
    // With an automatic angle these tests need the zone test selected; with a typed angle they are
    // free. For a typed angle and no zone test, these five stay enabled while the two
    // characteristics over the angle below are disabled.
    for (int k : {ptkKReturn, ptkTimeTrip, ptkTimeReturn, ptkDownS2, ptkUforI})
        enabled[static_cast<size_t>(k)] = !d.AutoFiMax || zone;
    enabled[ptkSUforFi] = enabled[ptkSIforFi] = zone;
    // Clearing is one-way: a box that becomes enabled again later stays unchecked until its flag
    // is set anew.
    for (size_t k = 0; k < enabled.size(); ++k)
        if (!enabled[k]) d.TestFlags[k] = false;
    return enabled;
}

void ClampValuesToRange(TDataPowerRele& d) {
    const double u = d.MaxVoltage(), i = d.MaxCurrent();
    for (double* v :
         {&d.UNom, &d.UPreFault, &d.MoveUMax, &d.KReturnUmax, &d.TimeU, &d.DownS2U, &d.UFixSforFi})
        if (*v > u) *v = u;
    for (double* v : {&d.INom, &d.IUst, &d.IPreFault, &d.MoveIMax, &d.TimeI, &d.DownS2I,
                      &d.IFixSforFi, &d.UforIImax, &d.UforIdI})
        if (*v > i) *v = i;
    // A lower end above the new maximum falls to 0 rather than to the maximum, which would leave
    // an empty span. With u = 100, a range of 120..150 becomes 0..100.
    if (d.KReturnUmin > u) d.KReturnUmin = 0;
    if (d.UforIImin > i) d.UforIImin = 0;
    switch (d.MTKind) {
        case 0:
            if (d.MTMax > i) d.MTMax = i;
            // Must follow the cut of MTMax, or the minimum could stay above it. With i = 10, a
            // range of 12..15 ends as 10..10.
            if (d.MTMin > d.MTMax) d.MTMin = d.MTMax;
            break;
        case 1:
            // For kinds 1 and 2 the ends are angles, which do not depend on the connection, so
            // only the held value is cut.
            if (d.MTValue > i) d.MTValue = i;
            break;
        case 2:
            if (d.MTValue > u) d.MTValue = u;
            break;
        default:
            break;
    }
}

std::array<int, 2> ManualTestDigits(int manualKind) {
    switch (manualKind) {
        case 1:
            return {2, 3};
        case 2:
            return {2, 2};
        default:
            // Currents get three decimals, angles and voltages two; kind 0 therefore has its
            // currents first and its angle last.
            return {3, 2};
    }
}

TManualLabels ManualTestLabels(int manualKind) {
    if (manualKind == 0) return {{"I min:", "I max:", "dI:", "Phi:"}, {"А", "А", "А", "°"}};
    if (manualKind == 1) return {{"Phi min:", "Phi max:", "dPhi:", "I:"}, {"°", "°", "°", "А"}};
    return {{"Phi min:", "Phi max:", "dPhi:", "U:"}, {"°", "°", "°", "В"}};
}

bool SetManualKind(TDataPowerRele& d, int kind) {
    if (kind == d.MTKind || kind < 0 || kind > 2) return false;
    d.MTKind = kind;
    // The old numbers would be read in another unit, so they are dropped. Zeros fit the limits of
    // each kind, and 0.01 is the smallest step the edit accepts.
    d.MTMin = d.MTMax = 0;
    d.MTDelta = 0.01;
    d.MTValue = 0;
    return true;
}
