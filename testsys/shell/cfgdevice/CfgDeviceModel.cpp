/*
 * The logic of the device configuration page, kept apart from its widgets. Texts typed or chosen
 * by the user are parsed, limited and written to Config, and the changes that concern the contacts
 * are sent on to the test set. Reports of the link come back through DataModuleCom and update the
 * contact states, the lamps and the outputs driven by inputs. While ActiveTrips is set, switchings
 * are also recorded there as trips. The outputs switched by time go through RunState 0, 1 and 2,
 * moved on by UpdateTimedOutputs and RunTimeReported.
 */
#include "testsys/shell/cfgdevice/CfgDeviceModel.h"

#include <algorithm>
#include <cmath>

#include "graphlib/core/TextUtils.h"
#include "graphlib/core/ValidatedEdit.h"
#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/shell/config/Trip.h"
#include "testsys/shell/link/DataModuleCom.h"
#include "testsys/shell/service/AnalogInputs.h"
#include "testsys/shell/settings/Settings.h"

namespace {

constexpr double kSqrt3 = 1.7320508075688772;
constexpr double kHugeValue = 1.7e308;  // the upper limit of the unbounded edits
constexpr int kContacts = 8;
constexpr int kAnalogInputs = 6;
// The sign takes several bytes in UTF-8, so the parsers below step over it by size() and not by
// one character.
constexpr std::string_view kNumberSign = "№";
constexpr std::string_view kAnalogPrefix = "АВх №";

/// The index a stored mode value names when it rounds (halves to even) into 0..count-1.
bool IndexOf(double value, int count, int& index) {
    // Infinity and NaN are turned away first, since converting them to int is undefined.
    if (!std::isfinite(value)) return false;
    // For a count of 8, 2.5 gives 2 and -0.4 gives 0, while 7.5 rounds to 8 and is refused.
    const double k = std::nearbyint(value);
    if (k < 0 || k >= count) return false;
    index = static_cast<int>(k);
    return true;
}

bool On(int32_t state) {
    return state != 0;
}

/// The number of an item "№n: name" (n from the character after "№" up to the colon).
bool ItemNumber(std::string_view item, int& n) {
    // substr cuts at the end of a short text, so a text shorter than the sign simply fails the
    // comparison.
    if (item.substr(0, kNumberSign.size()) != kNumberSign) return false;
    const size_t colon = item.find(':');
    if (colon == std::string_view::npos) return false;
    const std::string_view digits = item.substr(kNumberSign.size(), colon - kNumberSign.size());
    int32_t v = 0;
    if (!TryStrToInt(digits, v)) return false;
    n = v;
    return true;
}

/// The number of an item "АВх №n": its one digit after the prefix.
bool AnalogItemNumber(std::string_view item, int& n) {
    if (item.substr(0, kAnalogPrefix.size()) != kAnalogPrefix) return false;
    // The length is checked before the digit is read, as the text may end right after the prefix.
    if (item.size() <= kAnalogPrefix.size()) return false;
    const char c = item[kAnalogPrefix.size()];
    // One digit is enough while kAnalogInputs is below 10. The caller checks the number against
    // that count.
    if (c < '0' || c > '9') return false;
    n = c - '0';
    return true;
}

bool IsItem(std::string_view text, const std::vector<std::string>& items) {
    return std::find(items.begin(), items.end(), text) != items.end();
}

// The result for text that cannot be used: the zero time, with Mode and Value left at their
// defaults and a message on request.
TModeChoice Reset(bool withMessage) {
    TModeChoice r;
    r.Text = kZeroTimeText;
    if (withMessage) r.Messages.emplace_back(kInvalidValueText);
    return r;
}

bool AnalogStartsOutput(int a) {
    // The range test stands first because it guards the array index.
    return a >= 0 && a < kAnalogInputs && AnalogInputConfig[a].Conditions[acStartOutput].Enabled;
}

}  // namespace

// ---- combos ----------------------------------------------------------------------------------

std::string ContactComboItem(int n, const std::string& name) {
    // ItemNumber reads this form back, so the sign and the colon must change in both places
    // together.
    return std::string(kNumberSign) + std::to_string(n) + ": " + name;
}

std::string AnalogComboItem(int n) {
    // AnalogItemNumber reads this form back.
    return std::string(kAnalogPrefix) + std::to_string(n);
}

// The choices for the time reference of input i. The input itself is left out, so it cannot be
// measured from itself, and disabled inputs are not offered. Numbers shown start at 1, indexes at
// 0.
std::vector<std::string> InputTimeItems(const TConfigGeneral& config, int i) {
    std::vector<std::string> items;
    for (int n = 0; n < kContacts; ++n)
        if (n != i && config.BinaryIn[n].Enabled)
            items.push_back(ContactComboItem(n + 1, config.BinaryIn[n].Name));
    return items;
}

// The choices that can drive an output: the enabled binary inputs, then the analog inputs whose
// start condition for outputs is enabled.
std::vector<std::string> OutputModeItems(const TConfigGeneral& config) {
    std::vector<std::string> items;
    for (int n = 0; n < kContacts; ++n)
        if (config.BinaryIn[n].Enabled)
            items.push_back(ContactComboItem(n + 1, config.BinaryIn[n].Name));
    // The count comes from outside, so it is clamped to the inputs this page knows.
    const int analog = std::clamp(AnalogInputCount, 0, kAnalogInputs);
    for (int a = 0; a < analog; ++a)
        if (AnalogStartsOutput(a)) items.push_back(AnalogComboItem(a + 1));
    return items;
}

TModeChoice ParseInputTimeChoice(std::string_view text, const std::vector<std::string>& items) {
    double v = 0;
    // A plain number is tried first and means mode 0, a time. The text is normalised to four
    // decimals ("0.5" becomes "0.5000"), while the value keeps what was typed. Negative times pass
    // here, unlike for outputs.
    if (TryStrToFloat(text, v)) return {0, v, FormatFixed(v, 4), {}};
    int n = 0;
    // The text must be one of the offered items, so a well-formed item of a disabled input is
    // refused. The stored value is the index: "№3: ..." gives mode 1 and value 2.
    if (IsItem(text, items) && ItemNumber(text, n) && n >= 1 && n <= kContacts)
        return {1, double(n - 1), std::string(text), {}};
    return Reset(true);
}

TModeChoice ParseOutputModeChoice(std::string_view text, const std::vector<std::string>& items) {
    double v = 0;
    if (TryStrToFloat(text, v)) {
        TModeChoice r;
        // A negative time is not refused but replaced by 0, with a message.
        if (v < 0) {
            r.Messages.emplace_back(kNegativeValueText);
            v = 0;
        }
        r.Value = v;
        r.Text = FormatFixed(v, 4);
        return r;
    }
    // Past this point the text is an offered item, and its prefix tells a binary input (mode 1)
    // from an analog one (mode 2).
    if (!IsItem(text, items)) return Reset(true);
    int n = 0;
    if (text.substr(0, kNumberSign.size()) == kNumberSign) {
        if (ItemNumber(text, n) && n >= 1 && n <= kContacts)
            return {1, double(n - 1), std::string(text), {}};
        return Reset(true);
    }
    if (text.substr(0, kAnalogPrefix.size()) == kAnalogPrefix) {
        if (AnalogItemNumber(text, n) && n >= 1 && n <= kAnalogInputs)
            return {2, double(n - 1), std::string(text), {}};
        return Reset(true);
    }
    // An item with neither prefix resets the choice without a message.
    return Reset(false);
}

TTripTimeText InputTripTimeText(const std::vector<TTrip>& trips) {
    if (trips.empty()) return {};
    // The first trip alone is shown. Its colour tells whether the time is relative, judged by
    // RelTime differing from Time.
    const TTrip& t = trips.front();
    return {FormatFixed(t.RelTime, 3),
            t.RelTime != t.Time ? kRelativeTimeColor : kAbsoluteTimeColor};
}

// ---- numeric edits ---------------------------------------------------------------------------

double CfgRangeEditValue(const TConfigGeneral& c, int edit) {
    // Several edits show one stored number in different forms. The AC nominal is stored as a phase
    // value and the primary one as a line value, so √3 multiplies in the first case and divides in
    // the second: UPrimNom 110000 shows as 110 and about 63.51.
    switch (edit) {
        case reUnomL:
            return c.RangeAC.URange.Default * kSqrt3;
        case reUnomF:
            return c.RangeAC.URange.Default;
        case reUnomLP:
            return c.UPrimNom / 1000;
        case reUnomFP:
            return c.UPrimNom / kSqrt3 / 1000;
        case reUmax:
            return c.RangeAC.URange.Max;
        case reINom:
            return c.RangeAC.IRange.Default;
        case reINomP:
            return c.IPrimNom / 1000;
        case reImax:
            return c.RangeAC.IRange.Max;
        case reUmaxC:
            return c.RangeDC.URange.Max;
        case reUnomC:
            return c.RangeDC.URange.Default;
        case reImaxC:
            return c.RangeDC.IRange.Max;
        case reInomC:
            return c.RangeDC.IRange.Default;
        case reF:
            return c.FreqNom;
        case redF:
            return c.FreqDeviation;
        default:
            return 0;
    }
}

namespace {

/// The limits of an edit. The primary values are limited so that their product with the unit
/// factors stays a finite number.
void EditLimits(const TConfigGeneral& c, int edit, double& min, double& max) {
    // The frequency is the one edit that raises this lower limit. Nominal values are bounded by
    // the maxima in the configuration, and those maxima by the device's range table, so a maximum
    // can be raised first and its nominal after it.
    min = 0;
    switch (edit) {
        case reUnomL:
            max = c.RangeAC.URange.Max * kSqrt3;
            break;
        case reUnomF:
            max = c.RangeAC.URange.Max;
            break;
        case reUnomLP:
            max = kHugeValue / 1000;
            break;
        case reUnomFP:
            max = kHugeValue / 1000 / kSqrt3;
            break;
        case reUmax:
            max = DeviceRangeTable.UMaxAC;
            break;
        case reINom:
            max = c.RangeAC.IRange.Max;
            break;
        case reINomP:
            max = kHugeValue / 1000;
            break;
        case reImax:
            max = DeviceRangeTable.IMaxAC;
            break;
        case reUmaxC:
            max = DeviceRangeTable.UMaxDC;
            break;
        case reUnomC:
            max = c.RangeDC.URange.Max;
            break;
        case reImaxC:
            max = DeviceRangeTable.IMaxDC;
            break;
        case reInomC:
            max = c.RangeDC.IRange.Max;
            break;
        case reF:
            min = DeviceRangeTable.FreqMin;
            max = DeviceRangeTable.FreqMax;
            break;
        case redF:
            max = DeviceRangeTable.FreqMax;
            break;
        default:
            max = 0;
            break;
    }
}

}  // namespace

// Applies the text of one range edit. The value is validated against EditLimits with the old one
// at hand, then stored in the unit of the configuration. Refresh lists the other edits whose shown
// value moved with it, and the three Changed flags tell which ranges or ratios the diagrams must
// take over.
TCfgRangeEditResult TCfgDeviceModel::EditRange(int edit, std::string_view text) {
    // Cleared before any return, so the flags describe this call and not an earlier one.
    ACRangeChanged = DCRangeChanged = RatioChanged = false;
    TCfgRangeEditResult out;
    if (!Config || edit < 0 || edit >= kCfgRangeEditCount) return out;
    TConfigGeneral& c = *Config;
    const double old = CfgRangeEditValue(c, edit);
    double min = 0, max = 0;
    EditLimits(c, edit, min, max);
    // The upper limit is passed before the lower one.
    TEditResult r = ValidateFloatEditRange(text, 2, "", max, min, old);
    out.Text = std::move(r.Text);
    out.Messages = std::move(r.Messages);
    // Text and messages are returned even without a change, so the edit can still be put right.
    if (r.Value == old) return out;
    out.Changed = true;
    const double v = r.Value;

    TValueRange& U = c.RangeAC.URange;
    TValueRange& I = c.RangeAC.IRange;
    // New nominal values give new ratios; in primary mode the diagrams must convert again.
    auto ratios = [&](bool acRanges) {
        // Called with the mode already set: the purpose is to have the ratios worked out again
        // from the new nominal values.
        c.SetPrimaryMode(c.Primary);
        if (c.Primary) {
            RatioChanged = true;
            if (acRanges) ACRangeChanged = true;
        }
    };
    switch (edit) {
        case reUnomL:
            // The phase value of the rounded line value may lie a hair above the maximum.
            U.Default = std::min(v / kSqrt3, U.Max);
            out.Refresh = {reUnomF};
            ratios(false);
            break;
        case reUnomF:
            U.Default = v;
            out.Refresh = {reUnomL};
            ratios(false);
            break;
        case reUnomLP:
            c.UPrimNom = v * 1000;
            out.Refresh = {reUnomFP};
            ratios(true);
            break;
        case reUnomFP:
            // Back to the stored line value: 63.51 gives about 110002.5.
            c.UPrimNom = v * kSqrt3 * 1000;
            out.Refresh = {reUnomLP};
            ratios(true);
            break;
        case reUmax:
            U.Max = v;
            // A nominal value may not exceed its maximum, so it is pulled down with it: a maximum
            // lowered to 50 turns a nominal of 57.7 into 50. Both forms of the nominal are then
            // refreshed.
            if (v < U.Default) {
                U.Default = U.Max;
                out.Refresh = {reUnomL, reUnomF};
                ratios(false);
            }
            ACRangeChanged = true;
            break;
        case reINom:
            I.Default = v;
            ratios(false);
            break;
        case reINomP:
            c.IPrimNom = v * 1000;
            ratios(true);
            break;
        case reImax:
            I.Max = v;
            if (I.Default > v) {
                I.Default = v;
                out.Refresh = {reINom};
                ratios(false);
            }
            ACRangeChanged = true;
            break;
        case reUmaxC:
            c.RangeDC.URange.Max = v;
            // The same rule as for AC, but without new ratios, as those belong to the AC nominal
            // values.
            if (c.RangeDC.URange.Default > v) {
                c.RangeDC.URange.Default = v;
                out.Refresh = {reUnomC};
            }
            DCRangeChanged = true;
            break;
        case reUnomC:
            c.RangeDC.URange.Default = v;
            break;
        case reImaxC:
            c.RangeDC.IRange.Max = v;
            if (c.RangeDC.IRange.Default > v) {
                c.RangeDC.IRange.Default = v;
                out.Refresh = {reInomC};
            }
            DCRangeChanged = true;
            break;
        case reInomC:
            c.RangeDC.IRange.Default = v;
            break;
        case reF:
            c.FreqNom = v;
            break;
        case redF:
            c.FreqDeviation = v;
            break;
        default:
            break;
    }
    return out;
}

TCfgRangeEditResult TCfgDeviceModel::EditPulse(int j, std::string_view text) {
    TCfgRangeEditResult out;
    if (!Config || j < 0 || j >= kContacts) return out;
    TContact& o = Config->BinaryOut[j];
    TEditResult r = ValidateFloatEditRange(text, 4, "", kHugeValue, 0, o.Pulse);
    out.Text = std::move(r.Text);
    out.Messages = std::move(r.Messages);
    // An unchanged pulse is not sent to the test set again.
    if (r.Value == o.Pulse) return out;
    out.Changed = true;
    o.Pulse = r.Value;
    Config->SendBinaryOutputConfig();
    return out;
}

// ---- combos of the Configuration page --------------------------------------------------------

std::string TCfgDeviceModel::InputTimeText(int i) {
    if (!Config || i < 0 || i >= kContacts) return {};
    TContact& in = Config->BinaryIn[i];
    if (in.Mode == 0) return FormatFixed(in.Value, 4);
    int ref = 0;
    // The referenced input may have been disabled since it was chosen, so the reference is checked
    // on each display.
    if (IndexOf(in.Value, kContacts, ref) && Config->BinaryIn[ref].Enabled)
        return ContactComboItem(ref + 1, Config->BinaryIn[ref].Name);
    // Showing the text also repairs the setting: a reference that no longer holds becomes the zero
    // time, so the configuration agrees with what the page shows.
    in.Mode = 0;
    in.Value = 0;
    return kZeroTimeText;
}

// The text for the mode of output j. As with the inputs, a reference that no longer holds, or an
// unknown mode, is reset to the zero time in the configuration itself.
std::string TCfgDeviceModel::OutputModeText(int j) {
    if (!Config || j < 0 || j >= kContacts) return {};
    TContact& o = Config->BinaryOut[j];
    int ref = 0;
    switch (o.Mode) {
        case OutputModeTime:
            return FormatFixed(o.Value, 4);
        case OutputModeBinaryInput:
            if (IndexOf(o.Value, kContacts, ref) && Config->BinaryIn[ref].Enabled)
                return ContactComboItem(ref + 1, Config->BinaryIn[ref].Name);
            break;
        case OutputModeAnalogInput:
            if (IndexOf(o.Value, kAnalogInputs, ref) && AnalogStartsOutput(ref))
                return AnalogComboItem(ref + 1);
            break;
        default:
            break;
    }
    o.Mode = 0;
    o.Value = 0;
    return kZeroTimeText;
}

TModeChoice TCfgDeviceModel::ApplyInputTime(int i, std::string_view text) {
    if (!Config || i < 0 || i >= kContacts) return {};
    TModeChoice r = ParseInputTimeChoice(text, InputTimeItems(*Config, i));
    // Refused text is stored as well, in the form of the reset, so the contact then matches the
    // returned text.
    Config->BinaryIn[i].Mode = r.Mode;
    Config->BinaryIn[i].Value = r.Value;
    return r;
}

// Applies a choice to output j and sends the output configuration if it differs from the present
// one. Through sent the caller learns whether that happened. The returned text is to be shown in
// either case.
TModeChoice TCfgDeviceModel::ApplyOutputMode(int j, std::string_view text, bool* sent) {
    if (sent) *sent = false;
    if (!Config || j < 0 || j >= kContacts) return {};
    TModeChoice r = ParseOutputModeChoice(text, OutputModeItems(*Config));
    TContact& o = Config->BinaryOut[j];
    if (r.Mode == o.Mode && r.Value == o.Value) return r;
    o.Mode = r.Mode;
    o.Value = r.Value;
    int ref = 0;
    // An output driven by an input stands in its start state while the input is open and in the
    // opposite one while it is closed: State 1 with Present 1 of the input gives 0. Otherwise it
    // takes its start state.
    if (o.Mode == OutputModeBinaryInput && IndexOf(o.Value, kContacts, ref))
        o.Present = (On(o.State) != On(Config->BinaryIn[ref].Present)) ? 1 : 0;
    else
        o.Present = o.State;
    Config->SendBinaryOutputConfig();
    if (sent) *sent = true;
    return r;
}

// Sends the input configuration on each call, even when the flag did not change.
void TCfgDeviceModel::SetInputEnabled(int i, bool on) {
    if (!Config || i < 0 || i >= kContacts) return;
    Config->BinaryIn[i].Enabled = on;
    Config->SendBinaryInputConfig();
}

void TCfgDeviceModel::SetOutputEnabled(int j, bool on) {
    if (!Config || j < 0 || j >= kContacts) return;
    Config->BinaryOut[j].Enabled = on;
    Config->SendBinaryOutputConfig();
}

// Returns whether the name changed. A name is stored here without sending anything to the test
// set.
bool TCfgDeviceModel::SetInputName(int i, const std::string& name) {
    if (!Config || i < 0 || i >= kContacts || Config->BinaryIn[i].Name == name) return false;
    Config->BinaryIn[i].Name = name;
    return true;
}

bool TCfgDeviceModel::SetOutputName(int j, const std::string& name) {
    if (!Config || j < 0 || j >= kContacts || Config->BinaryOut[j].Name == name) return false;
    Config->BinaryOut[j].Name = name;
    return true;
}

bool TCfgDeviceModel::SetInputAction(int i, int action) {
    // Actions outside 0..3 are refused, and an equal one is not sent again.
    if (!Config || i < 0 || i >= kContacts || action < 0 || action > 3) return false;
    if (Config->BinaryIn[i].Action == action) return false;
    Config->BinaryIn[i].Action = action;
    Config->SendBinaryInputConfig();
    return true;
}

// ---- the test set's reports ------------------------------------------------------------------

bool TCfgDeviceModel::RegimeActive() const {
    const TDataModuleCom* link = DataModuleCom;
    return link && link->RegimeActive;
}

// Appends a trip of output j, which the callers keep within 0..7. Outputs have no reference input,
// so the relative time equals the absolute one. Without ActiveTrips nothing is recorded.
void TCfgDeviceModel::AddOutputTrip(int j, double time, int state) {
    if (!ActiveTrips) return;
    TTrip t;
    t.State = state;
    t.Time = time;
    t.RelTime = time;
    ActiveTrips->TripsOut[j].push_back(t);
}

// Takes a full state byte, bit i for input i: 5 means that inputs 0 and 2 are closed. State
// follows the contact of each input, enabled or not, whereas Present, the lamp and the driven
// outputs follow enabled inputs alone.
void TCfgDeviceModel::ShowInputStates(uint8_t States) {
    if (!Config) return;
    for (int i = 0; i < kContacts; ++i) {
        const int s = (States >> i) & 1;
        TContact& in = Config->BinaryIn[i];
        if (s != in.State) {
            // Stored before the hook is called, so the hook sees the new state.
            in.State = s;
            InputContactChanged(i);
        }
        if (in.Enabled && s != in.Present) {
            in.Present = s;
            InputLampChanged(i, s);
            SwitchDrivenOutputs(i, s);
        }
    }
}

// Replays the events of the last report in order, so an input that closed and opened again within
// it switches its lamp and outputs twice. State is left alone here, ShowInputContactStates updates
// it.
void TCfgDeviceModel::ShowInputLamps() {
    const TDataModuleCom* link = DataModuleCom;
    if (!Config || !link) return;
    // A copy: a hook below may let the link take new reports.
    const std::vector<TBinaryInputEvent> events = link->BinaryInputEvents;
    for (const TBinaryInputEvent& e : events) {
        if (e.Input < 0 || e.Input >= kContacts) continue;
        TContact& in = Config->BinaryIn[e.Input];
        const int s = e.State > 0 ? 1 : 0;
        if (!in.Enabled || s == in.Present) continue;
        in.Present = s;
        InputLampChanged(e.Input, s);
        SwitchDrivenOutputs(e.Input, s);
    }
}

void TCfgDeviceModel::ShowInputContactStates() {
    const TDataModuleCom* link = DataModuleCom;
    // The contact states are followed from events just while the configuration page is active.
    if (!Config || !link || !ConfigPageActive()) return;
    for (const TBinaryInputEvent& e : link->BinaryInputEvents) {
        if (e.Input < 0 || e.Input >= kContacts) continue;
        const int s = e.State > 0 ? 1 : 0;
        if (s == Config->BinaryIn[e.Input].State) continue;
        Config->BinaryIn[e.Input].State = s;
        InputContactChanged(e.Input);
    }
}

void TCfgDeviceModel::SwitchDrivenOutputs(int InputIndex, int S) {
    if (!Config) return;
    const TDataModuleCom* link = DataModuleCom;
    for (int j = 0; j < kContacts; ++j) {
        TContact& o = Config->BinaryOut[j];
        int ref = 0;
        // Skips outputs that are disabled, in another mode or bound to another input. The
        // short-circuit order matters: ref holds a usable index once IndexOf has succeeded.
        if (!o.Enabled || o.Mode != OutputModeBinaryInput || !IndexOf(o.Value, kContacts, ref) ||
            ref != InputIndex)
            continue;
        // Exclusive or of input and start state: with State 1 a closing input opens the output,
        // with State 0 it closes it.
        o.Present = (On(S) != On(o.State)) ? 1 : 0;
        // RegimeActive() also proves that the link is there. The trip gets the time of the input
        // event that caused it.
        if (ActiveTrips && RegimeActive()) AddOutputTrip(j, link->BinaryInputEventTime, o.Present);
    }
}

void TCfgDeviceModel::ShowOutputStates(uint8_t States) {
    if (!Config) return;
    for (int j = 0; j < kContacts; ++j) {
        TContact& o = Config->BinaryOut[j];
        // The masked bit is not shifted down, so it is tested against 0 and not 1: output 2 gives
        // 4.
        o.DeviceState = States & (1 << j);
        if (o.Enabled) OutputLampChanged(j, o.DeviceState != 0);
    }
}

// Turns the last input report into trips. The events of one report share its time. RelTime starts
// out equal to that time and is replaced where the input has a fixed offset or a reference input
// that has already tripped.
void TCfgDeviceModel::RecordInputTrips() {
    const TDataModuleCom* link = DataModuleCom;
    if (!Config || !ActiveTrips || !link || !link->RegimeActive) return;
    const double time = link->BinaryInputEventTime;
    // A change the test set saw before it applied the run's (or point's) output belongs to what
    // went before, however late its report comes.
    if (!link->Credited(time)) return;
    const std::vector<TBinaryInputEvent> events = link->BinaryInputEvents;
    for (const TBinaryInputEvent& e : events) {
        if (e.Input < 0 || e.Input >= kContacts) continue;
        const TContact& in = Config->BinaryIn[e.Input];
        if (!in.Enabled) continue;
        TTrip t;
        t.Time = time;
        t.State = e.State >= 1 ? 1 : 0;
        t.RelTime = time;
        int ref = 0;
        // Mode 0 measures from a fixed moment: a trip at 0.35 with Value 0.1 gets 0.25.
        if (in.Mode == 0 && in.Value != 0) {
            t.RelTime = time - in.Value;
        } else if (in.Mode == 1 && IndexOf(in.Value, kContacts, ref) &&
                   !ActiveTrips->TripsIn[ref].empty()) {
            // Mode 1 measures from the first trip of the reference: 0.5 against 0.2 gives 0.3.
            // While the reference has no trip, the absolute time stands until the loop below
            // corrects it.
            t.RelTime = time - ActiveTrips->TripsIn[ref].front().Time;
        }
        TTripList& list = ActiveTrips->TripsIn[e.Input];
        list.push_back(t);
        // Later trips of this input do not move the reference, as the first one counts.
        if (list.size() != 1) continue;
        // The first trip of this input: the inputs measured from it learn their times now.
        for (int k = 0; k < kContacts; ++k) {
            const TContact& other = Config->BinaryIn[k];
            if (k == e.Input || other.Mode != 1 || !IndexOf(other.Value, kContacts, ref) ||
                ref != e.Input)
                continue;
            // These trips came before their reference, so the result may be negative: 0.2 against
            // 0.5 gives -0.3.
            for (TTrip& earlier : ActiveTrips->TripsIn[k]) earlier.RelTime = earlier.Time - time;
        }
    }
}

// ---- the time model of the outputs -----------------------------------------------------------

void TCfgDeviceModel::UpdateTimedOutputs(double Elapsed) {
    // To be called repeatedly as the run goes on. RunState lets each switching happen once: 0
    // waits for T, 1 has switched, 2 has switched back. One call makes at most one step per
    // output, so a call that comes after T + P makes the first step and the next call the second.
    if (!Config) return;
    const double E = Elapsed;
    for (int j = 0; j < kContacts; ++j) {
        TContact& o = Config->BinaryOut[j];
        const double T = o.Value, P = o.Pulse;
        // With no pulse (P equal to 0) the output switches once at T, provided T is above 0. A NaN
        // pulse fails both comparisons and leaves the output out.
        if (!o.Enabled || o.Mode != OutputModeTime || !(P > 0 || (P == 0 && T > 0))) continue;
        // The calibrated delays are divided by 1000 to bring them to the unit of Value and Pulse.
        const double operate = Calibration.TimeTripOut[j] / 1000;
        const double release = Calibration.TimeReturnOut[j] / 1000;
        if (E >= T && o.RunState == 0) {
            o.RunState = 1;
            // Switched before the trip is made, because the new state decides between the operate
            // and the release delay.
            o.Present = On(o.Present) ? 0 : 1;
            if (ActiveTrips) {
                // The command went so much earlier that the contact moves at T (not before
                // the test set can switch it).
                const double t =
                    std::max(T, kEarliestOutputSwitch) - (o.Present == 1 ? operate : release);
                // With T 0.5, not below the earliest switch, and a delay of 0.01, the trip is
                // recorded at 0.49.
                AddOutputTrip(j, t, o.Present);
                // Kept for the end of the pulse, which is counted from this trip and not from T.
                o.RunTime = t;
            }
        } else if (E >= T + P && o.RunState == 1 && P > 0) {
            o.RunState = 2;
            o.Present = On(o.Present) ? 0 : 1;
            if (ActiveTrips) {
                const double r = o.Present != 0 ? operate : release;
                // The pulse cannot end sooner than the contact can move: from 0.49 a pulse of 0.2
                // ends at 0.69, while one shorter than the delay r lasts r.
                AddOutputTrip(j, o.RunTime + std::max(P, r), o.Present);
            }
        }
    }
}

// Switches back the timed outputs that UpdateTimedOutputs has switched and not yet returned, with
// E as the reported time. RunState 2 then keeps both methods from switching them again.
void TCfgDeviceModel::RunTimeReported(double E) {
    if (!Config) return;
    for (int j = 0; j < kContacts; ++j) {
        TContact& o = Config->BinaryOut[j];
        const double T = o.Value, P = o.Pulse;
        if (!o.Enabled || o.Mode != OutputModeTime || !(P >= 0) || o.RunState != 1) continue;
        // With a pulse, E must lie strictly inside it: T 1 and P 0.5 take 1.2 but not 1.5. Without
        // one, any E after T will do.
        if (!((P > 0 && T < E && E < T + P) || (P == 0 && E > T))) continue;
        o.RunState = 2;
        o.Present = On(o.Present) ? 0 : 1;
        // Present already holds the new state here, so 0 takes the return delay and 1 the trip
        // delay.
        const double delay =
            (o.Present == 0 ? Calibration.TimeReturnOut[j] : Calibration.TimeTripOut[j]) / 1000;
        AddOutputTrip(j, E + delay, o.Present);
    }
}

// Gives output j a new start state and sends it. Returns false, with nothing sent, when the state
// is the same or there is no such output.
bool TCfgDeviceModel::SwitchOutputManually(int j, int NewState) {
    if (!Config || j < 0 || j >= kContacts) return false;
    TContact& o = Config->BinaryOut[j];
    if (NewState == o.State) return false;
    o.State = NewState;
    // Flipped rather than set to NewState: an output driven by a closed input stands opposite to
    // its start state, and changing that state turns it over all the same.
    o.Present = On(o.Present) ? 0 : 1;
    Config->SendBinaryOutputConfig();
    OutputStartStateChanged(j);
    const TDataModuleCom* link = DataModuleCom;
    // The switching itself needs no link or run, but a trip is recorded just during an active
    // regime, at the link's elapsed time.
    if (ActiveTrips && link && link->RegimeActive) AddOutputTrip(j, link->ElapsedTime, o.Present);
    return true;
}
