#pragma once
// What the base of every module window does with its test object's configuration, without
// the window: the lamps' states from the test set's reports, the binary outputs switched by
// time, by a binary input or by hand with the trips they record, the texts and choices of the
// Configuration page's combos, and its numeric edits with their limits and the change flags.
//
// The window (testsys/shell/cfgdevice/ui/FormCfgDevice.h) derives from this class and shows what
// the virtual hooks report.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Color.h"

class TConfigGeneral;
class TDataModuleCom;
class TTripContact;
struct TTrip;

/// Items of an input's action combo, by action.
inline constexpr const char* kInputActionNames[4] = {"Фиксация времени", "Остановка режима",
                                                     "Остановка устройства", "Запуск устройства"};
inline constexpr const char* kNegativeValueText = "Значение не может быть меньше нуля!";
/// The text of a mode or time reference that was reset.
inline constexpr const char* kZeroTimeText = "0.0000";

/// Colours of an input's trip time: measured from another reference or from the run start.
inline constexpr TColor kRelativeTimeColor = 0x000000FF;  // red
inline constexpr TColor kAbsoluteTimeColor = 0x0000FF00;  // green

/// The earliest time at which a time-controlled output first switches, s.
inline constexpr double kEarliestOutputSwitch = 0.006;

/// The item of binary input n (1..8) in the time-reference and output-mode combos.
std::string ContactComboItem(int n, const std::string& name);
/// The item of analog input n (1..6) in the output-mode combos.
std::string AnalogComboItem(int n);

/// Items of the time-reference combo of input i (0..7): every other enabled input.
std::vector<std::string> InputTimeItems(const TConfigGeneral& config, int i);
/// Items of the output-mode combos: every enabled input, then every analog input below
/// AnalogInputCount whose "Запуск бинарного выхода" condition is on.
std::vector<std::string> OutputModeItems(const TConfigGeneral& config);

/// A choice typed or picked in a time-reference or output-mode combo.
struct TModeChoice {
    int32_t Mode = 0;
    double Value = 0;
    std::string Text;                   // written back into the combo
    std::vector<std::string> Messages;  // error boxes, in order
};

/// An input's time reference: a number is a time from the run start (mode 0), an item the
/// first trip of that input (mode 1, value its index); anything else is reported and reset.
TModeChoice ParseInputTimeChoice(std::string_view text, const std::vector<std::string>& items);
/// An output's mode: a number is a switch time (mode 0, not below 0), a "№" item a binary
/// input (mode 1), an "АВх №" item an analog input (mode 2); anything else is reported and
/// reset.
TModeChoice ParseOutputModeChoice(std::string_view text, const std::vector<std::string>& items);

/// The text and colour of an input's time panel: nothing without trips; else the relative time
/// of the first trip with 3 decimals, red when it differs from its time from the run start.
struct TTripTimeText {
    std::string Text;
    std::optional<TColor> Color;
};
TTripTimeText InputTripTimeText(const std::vector<TTrip>& trips);

/// Numeric edits of the Configuration page.
enum TCfgRangeEdit : int {
    reUnomL,   // nominal line voltage, V (secondary)
    reUnomF,   // nominal phase voltage, V
    reUnomLP,  // primary nominal line voltage, kV
    reUnomFP,  // primary nominal phase voltage, kV
    reUmax,    // maximum phase voltage, V
    reINom,    // nominal current, A
    reINomP,   // primary nominal current, kA
    reImax,    // maximum current, A
    reUmaxC,   // DC maximum voltage, V
    reUnomC,   // DC nominal voltage, V
    reImaxC,   // DC maximum current, A
    reInomC,   // DC nominal current, A
    reF,       // nominal frequency, Hz
    redF,      // frequency deviation, Hz
    kCfgRangeEditCount
};

/// The value an edit shows for the configuration.
double CfgRangeEditValue(const TConfigGeneral& config, int edit);

/// The outcome of a numeric edit of the Configuration page.
struct TCfgRangeEditResult {
    std::string Text;                   // written back into the edit
    std::vector<std::string> Messages;  // error boxes, in order
    bool Changed = false;
    std::vector<int> Refresh;  // other edits whose values changed
};

/// The configuration logic of a module window.
class TCfgDeviceModel {
public:
    virtual ~TCfgDeviceModel() = default;

    TConfigGeneral* Config = nullptr;     // the test object's configuration; not owned
    TTripContact* ActiveTrips = nullptr;  // trips of the part whose page is shown; none
    bool ACRangeChanged = false;          // set by EditRange for the levels above
    bool DCRangeChanged = false;
    bool RatioChanged = false;
    int32_t RunKind = -1;  // run state of the window; -1 idle
    bool PageChangeAllowed = true;

    // ---- the test set's reports ----

    /// The inputs' states (bit i = input i+1): contact symbols, lamps of the enabled inputs and
    /// the outputs they drive.
    void ShowInputStates(uint8_t States);
    /// The lamps of the enabled inputs from the link's binary-input events.
    void ShowInputLamps();
    /// The contact states from the link's binary-input events, while the Configuration page is
    /// shown.
    void ShowInputContactStates();
    /// The outputs driven by input InputIndex (0..7) follow its new state S; with ActiveTrips
    /// while a regime runs each records a trip at the link's event time.
    void SwitchDrivenOutputs(int InputIndex, int S);
    /// The outputs' states as the test set reports them (bit i = output i+1).
    void ShowOutputStates(uint8_t States);
    /// Records the link's binary-input events as trips of ActiveTrips while a regime runs, with
    /// each input's relative time from its reference.
    void RecordInputTrips();

    // ---- the time model of the outputs ----

    /// Switches the time-controlled outputs at the run's elapsed time (s) and records their
    /// command times.
    void UpdateTimedOutputs(double Elapsed);
    /// The test set's run time E (s): a time-controlled output that has switched and is still
    /// in its pulse, or has no pulse, switches back at E.
    void RunTimeReported(double E);
    /// Sets output j's start state by hand (0 or 1). False when it already is; else its present
    /// state inverts, the outputs' configuration is sent, and with ActiveTrips while a regime
    /// runs a trip is recorded at the link's elapsed time.
    bool SwitchOutputManually(int j, int NewState);

    // ---- the Configuration page ----

    /// Clears the three change flags, validates the text for edit `edit` and applies it.
    TCfgRangeEditResult EditRange(int edit, std::string_view text);
    /// The text of input i's time-reference combo; a reference to a disabled input is reset.
    std::string InputTimeText(int i);
    /// The text of output j's mode combo; a mode whose input is gone is reset.
    std::string OutputModeText(int j);
    /// Takes input i's time reference from the combo's text; stored in every case, not sent.
    TModeChoice ApplyInputTime(int i, std::string_view text);
    /// Takes output j's mode from the combo's text. When mode or value changed they are stored,
    /// the present state follows and the configuration is sent; `sent` tells.
    TModeChoice ApplyOutputMode(int j, std::string_view text, bool* sent = nullptr);
    /// Enables or disables an input (sends the inputs' configuration).
    void SetInputEnabled(int i, bool on);
    /// Enables or disables an output (sends the outputs' configuration).
    void SetOutputEnabled(int j, bool on);
    /// Renames an input or output; false when the name is unchanged.
    bool SetInputName(int i, const std::string& name);
    bool SetOutputName(int j, const std::string& name);
    /// Sets an input's action (sends the inputs' configuration); false when unchanged.
    bool SetInputAction(int i, int action);
    /// Validates an output's pulse time (4 decimals, not below 0) and sends the outputs'
    /// configuration when it changed.
    TCfgRangeEditResult EditPulse(int j, std::string_view text);

protected:
    /// The view's hooks.
    virtual void InputLampChanged(int /*i*/, int /*state*/) {}
    virtual void OutputLampChanged(int /*j*/, bool /*on*/) {}
    virtual void InputContactChanged(int /*i*/) {}
    virtual void OutputStartStateChanged(int /*j*/) {}
    virtual bool ConfigPageActive() const { return false; }

private:
    void AddOutputTrip(int j, double time, int state);
    bool RegimeActive() const;
};
