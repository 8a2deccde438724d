/*
 * Connects each numeric edit, known by its TDiffEdit number, with a field of the differential
 * object. A table gives the decimals and the refresh, one switch finds the field and another its
 * limits. EditDifferentialField brings them together: it validates the text, stores the value and
 * reports what to redraw, while DifferentialFieldText formats the stored value. A new edit needs
 * an entry in the enum, the rule table, the name table and Field, and one in Limits unless zero
 * upwards suits it.
 */
#include "testsys/modules/relays/DifferentialEdits.h"

#include "graphlib/core/TextUtils.h"
#include "graphlib/core/ValidatedEdit.h"
#include "testsys/modules/relays/ObjDifferential.h"
#include "testsys/shell/settings/Settings.h"

namespace {

// Close to the largest finite double, so in practice there is no upper limit.
constexpr double kNoLimit = 1.7e308;

struct TEditRule {
    int Digits;
    TDiffRefresh Refresh;
};

// Indexed by TDiffEdit, so the rows must keep the order of the enum. A row left out at the end
// would still compile and give 0 decimals and no refresh.
constexpr std::array<TEditRule, kDiffEditCount> kRules = {{
    {2, TDiffRefresh::None},            // deFS
    {3, TDiffRefresh::Graphs},          // deIdiffMin
    {3, TDiffRefresh::Graphs},          // deIdiffMax
    {3, TDiffRefresh::Grid},            // deTdiffMin
    {3, TDiffRefresh::Grid},            // deTdiffMax
    {3, TDiffRefresh::Graphs},          // deTolIDiffA
    {3, TDiffRefresh::Graphs},          // deTolIDiffR
    {3, TDiffRefresh::Graphs},          // deTolTDiffA
    {3, TDiffRefresh::Graphs},          // deTolTDiffR
    {1, TDiffRefresh::GridAndPoint},    // deDivisor
    {2, TDiffRefresh::Point},           // deAngleI2vsI1
    {3, TDiffRefresh::Graphs},          // deTolIHarmA: the harmonic test's band
    {3, TDiffRefresh::Graphs},          // deTolIHarmR
    {3, TDiffRefresh::GridAndPoint},    // deInom1
    {3, TDiffRefresh::GridAndPoint},    // deInom2
    {3, TDiffRefresh::None},            // deIBiasStep
    {3, TDiffRefresh::None},            // deIDiffStep
    {2, TDiffRefresh::None},            // deTMax
    {2, TDiffRefresh::None},            // deTPause
    {3, TDiffRefresh::GraphsAndPoint},  // deIdiffTest
    {3, TDiffRefresh::GraphsAndPoint},  // deIbiasTest
}};

// Returns a pointer into the object itself, so reading and storing share this one mapping. It is
// nullptr for a number without a field.
double* Field(TObjDifferential& o, int edit) {
    switch (edit) {
        case deFS:
            return &o.Config.FreqNom;
        case deIdiffMin:
            return &o.IdiffMin;
        case deIdiffMax:
            return &o.IdiffMax;
        case deTdiffMin:
            return &o.TdiffMin;
        case deTdiffMax:
            return &o.TdiffMax;
        case deTolIDiffA:
            return &o.Tolerance.TolIDiffA;
        case deTolIDiffR:
            return &o.Tolerance.TolIDiffR;
        case deTolTDiffA:
            return &o.Tolerance.TolTDiffA;
        case deTolTDiffR:
            return &o.Tolerance.TolTDiffR;
        case deDivisor:
            return &o.Bias.Divisor;
        case deAngleI2vsI1:
            return &o.AngleI2vsI1;
        case deTolIHarmA:
            return &o.Bias.TolIHarmA;
        case deTolIHarmR:
            return &o.Bias.TolIHarmR;
        case deInom1:
            return &o.Windings[0].IBase;
        case deInom2:
            return &o.Windings[1].IBase;
        case deIBiasStep:
            return &o.IBiasStep;
        case deIDiffStep:
            return &o.IDiffStep;
        case deTMax:
            return &o.TMax;
        case deTPause:
            return &o.TPause;
        // The test edits follow whichever point is current at the moment of the call, so the
        // pointer should not be kept across a change of the current point.
        case deIdiffTest:
            return &o.CurrentPoint().IDiff;
        case deIbiasTest:
            return &o.CurrentPoint().IBias;
        default:
            return nullptr;
    }
}

/// The limits of an edit: {min, max}.
std::pair<double, double> Limits(const TObjDifferential& o, int edit) {
    switch (edit) {
        case deFS:
            return {DeviceRangeTable.FreqMin, DeviceRangeTable.FreqMax};
        case deIdiffMin:
            // The two stages limit each other, which keeps their order. With 0.3 and 0.8 stored,
            // the lower stage accepts up to 0.8 and the upper one from 0.3; to move both above
            // 0.8, the upper one has to be raised first.
            return {0, o.IdiffMax};
        case deIdiffMax:
            return {o.IdiffMin, kNoLimit};
        case deTolIDiffR:
        case deTolTDiffR:
        case deTolIHarmR:
            return {0, 100};
        case deDivisor:
            // The lower limit is above zero, so zero is outside the range of a divisor; the base
            // currents and step widths below are bounded in the same way.
            return {0.1, kNoLimit};
        case deAngleI2vsI1:
            return {-360, 360};
        case deInom1:
        case deInom2:
        case deIBiasStep:
        case deIDiffStep:
            return {0.001, kNoLimit};
        case deTMax:
            return {1, 5000};
        case deTPause:
            return {0.1, 100};
        default:
            return {0, kNoLimit};
    }
}

}  // namespace

// The position is the TDiffEdit number, as in kRules. The array size is fixed by the enum, so a
// missing name would leave a null pointer at the end.
const std::array<const char*, kDiffEditCount> kDiffEditNames = {
    "edFS",        "edIdiffMin",  "edIdiffMax",  "edTdiffMin",  "edTdiffMax",    "edTolIDiffA",
    "edTolIDiffR", "edTolTDiffA", "edTolTDiffR", "edDivisor",   "edAngleI2vsI1", "edTolIHarmA",
    "edTolIHarmR", "edInom1",     "edInom2",     "edIBiasStep", "edIDiffStep",   "edTMax",
    "edTPause",    "edIdiffTest", "edIbiasTest"};

std::string DifferentialFieldText(const TObjDifferential& o, int edit) {
    if (edit < 0 || edit >= kDiffEditCount) return {};
    // Field takes a mutable object because the edit path writes through its result. Here the value
    // is only read, so the cast changes nothing in o.
    const double* f = Field(const_cast<TObjDifferential&>(o), edit);
    return f ? FormatFixed(*f, kRules[static_cast<size_t>(edit)].Digits) : std::string();
}

TDiffEditResult EditDifferentialField(TObjDifferential& o, int edit, std::string_view text) {
    TDiffEditResult out;
    // An unknown number returns the default result: empty text, no messages and no refresh.
    if (edit < 0 || edit >= kDiffEditCount) return out;
    double* field = Field(o, edit);
    if (!field) return out;
    const TEditRule& rule = kRules[static_cast<size_t>(edit)];
    const double before = *field;
    // The limits are read before the new value is stored, so they come from the other fields as
    // they stand now.
    const auto [lo, hi] = Limits(o, edit);
    // The upper limit is passed before the lower one. The old value goes along as the fallback for
    // text that is not a number.
    const TEditResult r = ValidateFloatEditRange(text, rule.Digits, "", hi, lo, before);
    out.Messages = r.Messages;
    *field = r.Value;
    // Formatted from the field after storing, so the edit shows what the object now holds and not
    // what was typed.
    out.Text = DifferentialFieldText(o, edit);
    out.Changed = *field != before;
    // The rule's refresh applies only to a real change; leaving an edit with its value unchanged
    // redraws nothing.
    out.Refresh = out.Changed ? rule.Refresh : TDiffRefresh::None;
    return out;
}
