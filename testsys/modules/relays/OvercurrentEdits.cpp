/*
 * Converts between the typed text of numeric edits and the fields of a TObjOvercurrent, addressed
 * by edit code. Field finds the member, Limits derives the permitted range from the object's
 * present state, and kSpecs supplies decimals and the refresh. EditOvercurrentField reads the old
 * value, validates the text against those limits, stores the outcome and formats it back through
 * OvercurrentFieldText. Nothing is cached between calls, so the limits follow the configuration,
 * tolerances and active characteristic of the moment.
 */
#include "testsys/modules/relays/OvercurrentEdits.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "graphlib/core/TextUtils.h"
#include "graphlib/core/ValidatedEdit.h"
#include "testsys/modules/relays/ObjOvercurrent.h"

namespace {

constexpr double kSqrt3 = std::numbers::sqrt3;
// Just below the largest double, so an unlimited edit still has finite bounds to compare with.
constexpr double kNoLimit = 1.7e308;

struct TEditSpec {
    int Digits;
    TOcRefresh Refresh;
};

// Indexed directly by edit code, so the rows must keep the TOcEdit order; a missing last row would
// compile and give 0 decimals and no refresh.
constexpr std::array<TEditSpec, kOcEditCount> kSpecs = {{
    {2, TOcRefresh::Characteristic},  // oeTolIR
    {2, TOcRefresh::Characteristic},  // oeTolIA
    {2, TOcRefresh::Characteristic},  // oeTolTR
    {4, TOcRefresh::Characteristic},  // oeTolTA
    {2, TOcRefresh::MaxTime},         // oeTMax
    {2, TOcRefresh::FaultRegime},     // oeUf
    {2, TOcRefresh::FaultRegime},     // oeUl
    {2, TOcRefresh::FaultRegime},     // oeAngleI
    {2, TOcRefresh::None},            // oeTPause
    {3, TOcRefresh::TestCurrent},     // oeITest
    {3, TOcRefresh::None},            // oeIPreFault
    {2, TOcRefresh::None},            // oeAngleIPreFault
    {2, TOcRefresh::None},            // oeTimePreFault
}};

/// The field an edit shows and stores (the line voltage is derived).
double* Field(TObjOvercurrent& o, int edit) {
    switch (edit) {
        case oeTolIR:
            return &o.Tolerance.CurrentPercent;
        case oeTolIA:
            return &o.Tolerance.CurrentAbs;
        case oeTolTR:
            return &o.Tolerance.TimePercent;
        case oeTolTA:
            return &o.Tolerance.TimeAbs;
        case oeTMax:
            return &o.MaxTime;
        case oeUf:
            return &o.PhaseVoltage;
        case oeAngleI:
            return &o.CurrentAngle;
        case oeTPause:
            return &o.PauseTime;
        case oeITest:
            return &o.TestCurrent;
        case oeIPreFault:
            return &o.PreFaultCurrent;
        case oeAngleIPreFault:
            return &o.PreFaultAngle;
        case oeTimePreFault:
            return &o.PreFaultTime;
        default:
            // oeUl ends here too, having no member of its own; callers handle it separately and
            // test for nullptr.
            return nullptr;
    }
}

// The const_cast only lets Field serve reading as well; nothing is written through the pointer.
double Value(const TObjOvercurrent& o, int edit) {
    if (edit == oeUl) return o.PhaseVoltage * kSqrt3;
    double* f = Field(const_cast<TObjOvercurrent&>(o), edit);
    return f ? *f : 0;
}

/// The limits of an edit: {min, max}.
std::pair<double, double> Limits(const TObjOvercurrent& o, int edit) {
    switch (edit) {
        case oeTolIR:
        case oeTolTR:
            return {0, 100};
        // A negative absolute tolerance would turn the band inside out.
        case oeTolIA:
        case oeTolTA:
            return {0, kNoLimit};
        // The wait must outlast the slowest stage: a longest stage time of 5 s gives a minimum of
        // 5.1 s.
        case oeTMax: {
            const double least =
                o.ActiveHIT ? o.ActiveHIT->CalcMaxStageTime(o.Tolerance) + 0.1 : 0.1;
            return {least, 1000};
        }
        case oeUf:
            return {0, o.MaxPhaseVoltage()};
        // Scaled like the value itself, so both voltage edits allow the same range of
        // PhaseVoltage.
        case oeUl:
            return {0, o.MaxPhaseVoltage() * kSqrt3};
        case oeAngleI:
        case oeAngleIPreFault:
            return {-360, 360};
        case oeTPause:
            return {0.1, 1000};
        case oeITest:
        case oeIPreFault:
            return {0, o.MaxCurrent()};
        case oeTimePreFault:
            return {0, 1000};
        default:
            return {-kNoLimit, kNoLimit};
    }
}

}  // namespace

const std::array<const char*, kOcEditCount> kOcEditNames = {
    "edTolIR",  "edTolIA",  "edTolTR", "edTolTA",     "edTMax",           "edUf",          "edUl",
    "edAngleI", "edTPause", "edITest", "edIPreFault", "edAngleIPreFault", "edTimePreFault"};

std::string OvercurrentFieldText(const TObjOvercurrent& o, int edit) {
    if (edit < 0 || edit >= kOcEditCount) return {};
    return FormatFixed(Value(o, edit), kSpecs[static_cast<size_t>(edit)].Digits);
}

TOcEditResult EditOvercurrentField(TObjOvercurrent& o, int edit, std::string_view text) {
    TOcEditResult out;
    // Guards the kSpecs index; an unknown code returns empty text, no change and no refresh.
    if (edit < 0 || edit >= kOcEditCount) return out;
    const TEditSpec& spec = kSpecs[static_cast<size_t>(edit)];
    const double before = Value(o, edit);
    const auto [lo, hi] = Limits(o, edit);
    // The upper limit is passed before the lower one.
    const TEditResult r = ValidateFloatEditRange(text, spec.Digits, "", hi, lo, before);
    out.Messages = r.Messages;
    // Only the phase voltage is kept: 100 V typed here is stored as about 57.735 V.
    if (edit == oeUl)
        o.PhaseVoltage = r.Value / kSqrt3;
    else if (double* f = Field(o, edit))
        *f = r.Value;
    // The stored value with the edit's decimals, also when the old one came back.
    out.Text = OvercurrentFieldText(o, edit);
    // An exact comparison, so a difference smaller than the shown decimals also counts as a
    // change.
    out.Changed = Value(o, edit) != before;
    out.Refresh = out.Changed ? spec.Refresh : TOcRefresh::None;
    return out;
}

// Select the active characteristic first, since the minimum is computed from ActiveHIT.
bool FitMaxTimeToCharacteristic(TObjOvercurrent& o) {
    constexpr double kDefault = 200;
    const double least = Limits(o, oeTMax).first;
    if (o.MaxTime >= least) return false;
    // With MaxTime 3, a minimum of 5.1 gives 200, while one of 250.1 gives 250.1.
    o.MaxTime = std::max(kDefault, least);
    return true;
}
