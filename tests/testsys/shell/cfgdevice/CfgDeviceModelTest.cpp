// The module window's configuration logic without the window: combos and their encodings, the
// numeric edits with their limits and change flags, the lamps from the test set's reports, and
// the time model of the binary outputs with the trips it records.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "platform/EventLoop.h"
#include "platform/MessageService.h"
#include "testsys/shell/cfgdevice/CfgDeviceModel.h"
#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/shell/config/Trip.h"
#include "testsys/shell/link/DataModuleCom.h"
#include "testsys/shell/service/AnalogInputs.h"
#include "testsys/shell/settings/Settings.h"

namespace {

/// The model with its view hooks recorded.
class RecordingModel : public TCfgDeviceModel {
public:
    // The hooks append to these lists in call order, so a test can check which lamps changed and
    // also that a repeated report adds no further entry.
    std::vector<std::pair<int, int>> inputLamps;
    std::vector<std::pair<int, bool>> outputLamps;
    std::vector<int> contacts;
    std::vector<int> startStates;
    // Answer given to ConfigPageActive; the model asks for it before it passes on contact states
    // in ShowInputContactStates.
    bool configPage = false;

protected:
    void InputLampChanged(int i, int s) override { inputLamps.emplace_back(i, s); }
    void OutputLampChanged(int j, bool on) override { outputLamps.emplace_back(j, on); }
    void InputContactChanged(int i) override { contacts.push_back(i); }
    void OutputStartStateChanged(int j) override { startStates.push_back(j); }
    bool ConfigPageActive() const override { return configPage; }
};

// Model on a default configuration with a link on a virtual loop. The calibration, range table and
// analog input settings live outside the fixture and some tests change them, so SetUp sets them
// again before each test.
class ModelFixture : public ::testing::Test {
protected:
    void SetUp() override {
        SetDefaultCalibration(Calibration);  // operate 4.8 ms, release 5.8 ms
        DeviceRangeTable = MakeDeviceRangeTable();
        AnalogInputCount = 6;
        AnalogInputConfig = {};
        link = std::make_unique<TDataModuleCom>(&loop);
        // The model holds a pointer to the fixture's config. Tests may therefore assign a fresh
        // TConfigGeneral to config, and the model sees the new values without being told.
        model.Config = &config;
        // Inputs 1 to 8 get the names A to H, so index 0 appears in the combos as "№1: A" and
        // index 5 as "№6: F".
        for (int i = 0; i < 8; ++i) config.BinaryIn[i].Name = std::string(1, char('A' + i));
    }
    void TearDown() override { AnalogInputConfig = {}; }

    // Reads from the fixture's trips, not from another list a test may have made active. A missing
    // trip makes at() throw instead of reading past the end.
    TTrip OutTrip(int j, size_t k) const { return trips.TripsOut[j].at(k); }

    // The loop is declared before the link that keeps its address. Members are destroyed in
    // reverse order, so the link goes first; the model likewise goes before config and trips.
    VirtualEventLoop loop;
    ScriptedMessages messages;
    std::unique_ptr<TDataModuleCom> link;
    TConfigGeneral config;
    TTripContact trips;
    RecordingModel model;
};

}  // namespace

// ---- combos ----------------------------------------------------------------------------------

TEST_F(ModelFixture, ComboItems) {
    config.BinaryIn[0].Enabled = true;
    config.BinaryIn[2].Enabled = true;
    config.BinaryIn[5].Enabled = true;
    // Input 3 (index 2) is enabled but absent from its own list, because an input cannot be timed
    // from itself. The output list below does contain it.
    EXPECT_EQ(InputTimeItems(config, 2), (std::vector<std::string>{"№1: A", "№6: F"}));
    AnalogInputConfig[1].Conditions[acStartOutput].Enabled = true;
    AnalogInputConfig[4].Conditions[acStartOutput].Enabled = true;
    AnalogInputConfig[5].Conditions[acStopDevice].Enabled = true;  // another condition: no item
    EXPECT_EQ(OutputModeItems(config),
              (std::vector<std::string>{"№1: A", "№3: C", "№6: F", "АВх №2", "АВх №5"}));
    // Index 4 (АВх №5) now lies beyond the count and drops out, although its condition is still
    // enabled. Index 1 stays.
    AnalogInputCount = 3;  // the test set has three analog inputs
    EXPECT_EQ(OutputModeItems(config).back(), "АВх №2");
    // Without analog inputs the three enabled binary inputs remain.
    AnalogInputCount = 0;
    EXPECT_EQ(OutputModeItems(config).size(), 3u);
}

// Reading a combo's text also repairs the contact: a reference that cannot be shown is written
// back to the configuration as mode 0 with value 0. The getter therefore changes Config, and the
// order of reading and checking matters.
TEST_F(ModelFixture, TextsOfTheCombosResetWhatNoLongerExists) {
    config.BinaryIn[1].Enabled = true;
    AnalogInputConfig[3].Conditions[acStartOutput].Enabled = true;
    struct Case {
        const char* what;
        bool output;
        int32_t mode;
        double value;
        std::string text;
        int32_t modeAfter;
    };
    // A damaged configuration could hold NaN as a reference. It compares false with any bound, so
    // a plain range check written as two rejections would let it through.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"input: a time", false, 0, 0.25, "0.2500", 0},
        {"input: an enabled reference", false, 1, 1, "№2: B", 1},
        {"input: a disabled reference", false, 1, 4, "0.0000", 0},
        {"input: a reference beyond the inputs", false, 1, 9, "0.0000", 0},
        {"input: a reference that is no number", false, 1, nan, "0.0000", 0},
        {"output: a switch time", true, 0, 1.5, "1.5000", 0},
        {"output: an enabled input", true, 1, 1.2, "№2: B", 1},
        {"output: a disabled input", true, 1, 0, "0.0000", 0},
        {"output: input index below the table", true, 1, -1, "0.0000", 0},
        {"output: an analog input that starts outputs", true, 2, 3, "АВх №4", 2},
        {"output: an analog input that does not", true, 2, 2, "0.0000", 0},
        {"output: analog index beyond the table", true, 2, 6, "0.0000", 0},
        {"output: a mode outside the table", true, 7, 1, "0.0000", 0},
    };
    for (const Case& c : cases) {
        // The same contact serves case after case, so both Mode and Value are set each time; a
        // reset left by the previous case must not leak into the next one.
        TContact& k = c.output ? config.BinaryOut[0] : config.BinaryIn[0];
        k.Mode = c.mode;
        k.Value = c.value;
        EXPECT_EQ(c.output ? model.OutputModeText(0) : model.InputTimeText(0), c.text) << c.what;
        EXPECT_EQ(k.Mode, c.modeAfter) << c.what;
        // The value is checked just for cases that were reset. A contact that already had mode 0
        // keeps its time, such as 0.25 s.
        if (c.modeAfter == 0 && c.mode != 0) {
            EXPECT_EQ(k.Value, 0.0) << c.what;
        }
    }
}

// The output refers to input 2 by index 1. Once that input is disabled the reference has no item
// to show, so the text falls back to a time of zero and the stored mode follows it.
TEST_F(ModelFixture, DisablingTheDrivingInputResetsTheOutputMode) {
    config.BinaryIn[1].Enabled = true;
    config.BinaryOut[0].Mode = OutputModeBinaryInput;
    config.BinaryOut[0].Value = 1;
    EXPECT_EQ(model.OutputModeText(0), "№2: B");
    model.SetInputEnabled(1, false);
    EXPECT_EQ(model.OutputModeText(0), "0.0000");
    EXPECT_EQ(config.BinaryOut[0].Mode, 0);
}

// A text is taken as a combo item when it stands in the list, otherwise as a number of seconds.
// Item numbers start at one and stored values at zero, so "№7: Пуск: 2" gives 6; the colon and
// digit inside the name do not disturb the parsing. Unlike an output time, an input time may be
// negative.
TEST(ComboChoice, InputTimeReference) {
    const std::vector<std::string> items = {"№1: A", "№7: Пуск: 2"};
    struct Case {
        std::string text;
        int32_t mode;
        double value;
        std::string shown;
        bool message;
    };
    const Case cases[] = {
        {"0.1", 0, 0.1, "0.1000", false},
        {" -2 ", 0, -2, "-2.0000", false},
        {"№7: Пуск: 2", 1, 6, "№7: Пуск: 2", false},
        {"№1: A", 1, 0, "№1: A", false},
        {"№2: B", 0, 0, "0.0000", true},  // no such item
        {"1,5", 0, 0, "0.0000", true},
        {"", 0, 0, "0.0000", true},
    };
    // A rejected text still gives a usable choice: mode 0, value 0 and the text "0.0000", together
    // with exactly one message.
    for (const Case& c : cases) {
        const TModeChoice r = ParseInputTimeChoice(c.text, items);
        EXPECT_EQ(r.Mode, c.mode) << c.text;
        EXPECT_EQ(r.Value, c.value) << c.text;
        EXPECT_EQ(r.Text, c.shown) << c.text;
        EXPECT_EQ(r.Messages.size(), c.message ? 1u : 0u) << c.text;
        if (c.message) {
            EXPECT_EQ(r.Messages[0], "Некорректное значение!");
        }
    }
}

// Outputs have two kinds of reference: a binary input gives mode 1 and an analog input mode 2,
// each with a zero-based index, so "АВх №2" becomes mode 2, value 1. Being in the list is not
// enough, since the number must also name an existing input.
TEST(ComboChoice, OutputMode) {
    const std::vector<std::string> items = {"№3: C", "№12: X", "АВх №2", "АВх №", "Прочее"};
    struct Case {
        std::string text;
        int32_t mode;
        double value;
        std::string shown;
        std::string message;
    };
    const Case cases[] = {
        {"0.25", 0, 0.25, "0.2500", ""},
        {"-1", 0, 0, "0.0000", "Значение не может быть меньше нуля!"},
        {"№3: C", 1, 2, "№3: C", ""},
        {"АВх №2", 2, 1, "АВх №2", ""},
        {"№12: X", 0, 0, "0.0000", "Некорректное значение!"},  // no binary input 12
        {"АВх №", 0, 0, "0.0000", "Некорректное значение!"},   // no number
        {"Прочее", 0, 0, "0.0000", ""},                        // another item: reset quietly
        {"АВх №3", 0, 0, "0.0000", "Некорректное значение!"},  // not an item
    };
    for (const Case& c : cases) {
        const TModeChoice r = ParseOutputModeChoice(c.text, items);
        EXPECT_EQ(r.Mode, c.mode) << c.text;
        EXPECT_EQ(r.Value, c.value) << c.text;
        EXPECT_EQ(r.Text, c.shown) << c.text;
        // An empty message in the table means that none may be reported, which is how the quiet
        // reset differs from a rejected text.
        if (c.message.empty())
            EXPECT_TRUE(r.Messages.empty()) << c.text;
        else
            EXPECT_EQ(r.Messages, std::vector<std::string>{c.message}) << c.text;
    }
}

TEST_F(ModelFixture, PickingAnInputAsOutputModeFollowsItsPresentState) {
    config.BinaryIn[1].Enabled = true;
    config.BinaryIn[1].Present = 1;
    // State is the start state and Present the state now. A driven output's present state is its
    // start state XOR the input's, so the expected values below follow from these two ones.
    config.BinaryOut[4].State = 1;
    config.BinaryOut[4].Present = 1;
    // Set by ApplyOutputMode to tell whether the configuration went out to the test set. It is
    // overwritten on each call, so true from the first call does not survive the second.
    bool sent = false;
    model.ApplyOutputMode(4, "№2: B", &sent);
    EXPECT_TRUE(sent);
    EXPECT_EQ(config.BinaryOut[4].Mode, 1);
    EXPECT_EQ(config.BinaryOut[4].Value, 1);
    EXPECT_EQ(config.BinaryOut[4].Present, 0);  // start 1 XOR input 1
    model.ApplyOutputMode(4, "№2: B", &sent);   // the same again (select, then exit)
    EXPECT_FALSE(sent);
    // A typed time detaches the output from input 2. Without an input to follow, the present state
    // is the start state again.
    model.ApplyOutputMode(4, "0.5", &sent);
    EXPECT_TRUE(sent);
    EXPECT_EQ(config.BinaryOut[4].Present, 1);  // back to the start state
}

// A rejected text does not keep the earlier reference. The zero choice from the parser is stored
// like any other, so the configuration agrees with the "0.0000" the combo then shows.
TEST_F(ModelFixture, InputTimeIsStoredInEveryCase) {
    config.BinaryIn[0].Enabled = true;
    config.BinaryIn[3].Mode = 0;
    config.BinaryIn[3].Value = 0.5;
    model.ApplyInputTime(3, "№1: A");
    EXPECT_EQ(config.BinaryIn[3].Mode, 1);
    EXPECT_EQ(config.BinaryIn[3].Value, 0);
    const TModeChoice r = model.ApplyInputTime(3, "что-то");
    EXPECT_EQ(r.Messages.size(), 1u);
    EXPECT_EQ(config.BinaryIn[3].Mode, 0);
    EXPECT_EQ(config.BinaryIn[3].Value, 0);
}

// ---- numeric edits ---------------------------------------------------------------------------

TEST_F(ModelFixture, LineVoltageAboveTheMaximumIsClampedAndTheNominalStaysWithin) {
    // The limit is held as a phase voltage: 100 V gives a line limit of 100 * sqrt(3) = 173.205,
    // which is shown and entered as 173.21.
    config.RangeAC.URange.Max = 100;
    const TCfgRangeEditResult r = model.EditRange(reUnomL, "200");
    EXPECT_EQ(r.Messages, std::vector<std::string>{"Значение не может быть больше, чем 173.21"});
    EXPECT_EQ(r.Text, "173.21");
    EXPECT_TRUE(r.Changed);
    // Refresh names the other edits whose values moved. The edited one is not among them, because
    // its new text comes back in r.Text.
    EXPECT_EQ(r.Refresh, std::vector<int>{reUnomF});
    // 173.21 / sqrt(3) is 100.0018: the nominal must not pass the maximum.
    EXPECT_EQ(config.RangeAC.URange.Default, 100.0);
    EXPECT_EQ(FormatFixed(CfgRangeEditValue(config, reUnomF), 2), "100.00");
}

// Each row edits one field and lists what else must be redrawn or sent on. Lowering a maximum
// below its nominal pulls the nominal down and so refreshes it. The ratio flag appears in primary
// mode when a nominal or primary value moves, directly or through a lowered maximum; the same edit
// in secondary mode leaves it clear.
TEST_F(ModelFixture, RangeEditsAndTheirFlags) {
    struct Case {
        const char* what;
        bool primary;
        int edit;
        std::string text;
        std::vector<int> refresh;
        bool ac, dc, ratio;
    };
    const Case cases[] = {
        {"nominal phase voltage, secondary", false, reUnomF, "60", {reUnomL}, false, false, false},
        {"nominal phase voltage, primary", true, reUnomF, "60", {reUnomL}, false, false, true},
        {"primary line voltage, primary", true, reUnomLP, "220", {reUnomFP}, true, false, true},
        {"primary line voltage, secondary",
         false,
         reUnomLP,
         "220",
         {reUnomFP},
         false,
         false,
         false},
        {"primary phase voltage", true, reUnomFP, "127", {reUnomLP}, true, false, true},
        {"maximum voltage above the nominal", true, reUmax, "110", {}, true, false, false},
        {"maximum voltage below the nominal",
         true,
         reUmax,
         "50",
         {reUnomL, reUnomF},
         true,
         false,
         true},
        {"maximum current below the nominal, primary",
         true,
         reImax,
         "2",
         {reINom},
         true,
         false,
         true},
        {"maximum current below the nominal, secondary",
         false,
         reImax,
         "2",
         {reINom},
         true,
         false,
         false},
        {"nominal current", true, reINom, "1", {}, false, false, true},
        {"primary current", true, reINomP, "2", {}, true, false, true},
        {"DC maximum voltage below the nominal",
         false,
         reUmaxC,
         "10",
         {reUnomC},
         false,
         true,
         false},
        {"DC maximum current", false, reImaxC, "10", {}, false, true, false},
        {"DC nominal voltage", false, reUnomC, "1", {}, false, false, false},
        {"frequency", true, reF, "60", {}, false, false, false},
        {"unchanged value", true, reUmax, "125", {}, false, false, false},
    };
    for (const Case& c : cases) {
        TConfigGeneral fresh;
        config = fresh;
        // With a nominal of 5 A and a maximum of 25 A, a new maximum of 2 A lies below the nominal
        // and must drag it along.
        config.RangeAC.IRange.Default = 5;
        config.RangeAC.IRange.Max = 25;
        config.SetPrimaryMode(c.primary);
        // Starting from true proves that EditRange clears flags which do not apply, instead of
        // leaving a value from an earlier edit.
        model.ACRangeChanged = model.DCRangeChanged = model.RatioChanged = true;  // cleared first
        const TCfgRangeEditResult r = model.EditRange(c.edit, c.text);
        EXPECT_TRUE(r.Messages.empty()) << c.what;
        EXPECT_EQ(r.Refresh, c.refresh) << c.what;
        EXPECT_EQ(model.ACRangeChanged, c.ac) << c.what;
        EXPECT_EQ(model.DCRangeChanged, c.dc) << c.what;
        EXPECT_EQ(model.RatioChanged, c.ratio) << c.what;
    }
}

TEST_F(ModelFixture, RangeEditValues) {
    config.RangeAC.IRange.Default = 5;
    config.RangeAC.IRange.Max = 25;
    config.SetPrimaryMode(true);
    // Kept to show below that a new primary voltage recomputes the voltage ratio.
    const double ku = config.KU;
    // The maximum falls to 2 A and takes the nominal of 5 A with it. The current ratio is worked
    // out from the nominal, so it must still be a positive number afterwards.
    model.EditRange(reImax, "2");
    EXPECT_EQ(config.RangeAC.IRange.Max, 2);
    EXPECT_EQ(config.RangeAC.IRange.Default, 2);
    EXPECT_GT(config.KI, 0.0);
    model.EditRange(reUnomFP, "127");
    // The edit takes a phase voltage in kilovolts, while the configuration keeps a line voltage in
    // volts: 127 becomes 127 * 1000 * sqrt(3), about 219970.
    EXPECT_NEAR(config.UPrimNom, 127000 * std::sqrt(3.0), 1e-6);
    EXPECT_NE(config.KU, ku);
    model.EditRange(reUmaxC, "10");
    EXPECT_EQ(config.RangeDC.URange.Max, 10);
    EXPECT_EQ(config.RangeDC.URange.Default, 10);
    model.EditRange(redF, "0.5");
    EXPECT_EQ(config.FreqDeviation, 0.5);
}

// Two kinds of bad input end differently. A number out of range is clamped and shown with two
// decimals, whereas a text that is no number brings back the stored value unrounded:
// 57.7350269189626 is 100 / sqrt(3).
TEST_F(ModelFixture, RangeEditLimitsAndBadTexts) {
    struct Case {
        int edit;
        std::string text;
        std::string shown;
        std::string message;
    };
    const Case cases[] = {
        {reF, "0.5", "1.00", "Значение не может быть меньше, чем 1.00"},
        {reF, "2000", "1000.00", "Значение не может быть больше, чем 1000.00"},
        {reUmax, "300", "125.00", "Значение не может быть больше, чем 125.00"},
        {reImaxC, "20", "12.50", "Значение не может быть больше, чем 12.50"},
        {reINom, "-1", "0.00", "Значение не может быть меньше, чем 0.00"},
        {reUnomF, "abc", "57.7350269189626", "Некорректное значение!"},
    };
    for (const Case& c : cases) {
        // Each case starts from the defaults, since a clamped value from the case before would
        // otherwise be stored and could move the next limit.
        config = TConfigGeneral{};
        const TCfgRangeEditResult r = model.EditRange(c.edit, c.text);
        EXPECT_EQ(r.Text, c.shown) << c.text;
        EXPECT_EQ(r.Messages, std::vector<std::string>{c.message}) << c.text;
    }
    // An absurd primary value stays a finite number, and primary mode stays on.
    config = TConfigGeneral{};
    config.SetPrimaryMode(true);
    // Scaling to volts multiplies by 1000, and 1e310 is more than a double can hold. Stored
    // unchecked it would be infinite and spoil the ratios derived from it.
    model.EditRange(reUnomFP, "1e307");
    EXPECT_TRUE(std::isfinite(config.UPrimNom));
    EXPECT_TRUE(config.Primary);
}

// The rounded value is what gets stored, not the typed one, so 0.12345 becomes 0.1235 in both the
// text and the configuration. A negative pulse is clamped to zero with a message, and entering
// zero after that counts as no change.
TEST_F(ModelFixture, PulseEdit) {
    TCfgRangeEditResult r = model.EditPulse(2, "0.12345");
    EXPECT_EQ(r.Text, "0.1235");
    EXPECT_TRUE(r.Changed);
    EXPECT_EQ(config.BinaryOut[2].Pulse, 0.1235);
    r = model.EditPulse(2, "-3");
    EXPECT_EQ(config.BinaryOut[2].Pulse, 0);
    EXPECT_EQ(r.Messages.size(), 1u);
    EXPECT_FALSE(model.EditPulse(2, "0").Changed);
}

// ---- reports of the test set -----------------------------------------------------------------

TEST_F(ModelFixture, InputStatesLightTheEnabledLampsAndDriveOutputs) {
    config.BinaryIn[0].Enabled = true;
    config.BinaryIn[2].Enabled = false;
    config.BinaryOut[5].Enabled = true;
    config.BinaryOut[5].Mode = OutputModeBinaryInput;
    // Output 6 follows input 1 (index 0) and starts closed, so it opens when the input closes.
    config.BinaryOut[5].Value = 0;
    config.BinaryOut[5].State = 1;
    model.ActiveTrips = &trips;
    // Trips are recorded while a regime runs. The trip then takes the time of the input event,
    // 0.42 s, without adding a relay delay.
    link->RegimeActive = true;
    link->BinaryInputEventTime = 0.42;

    model.ShowInputStates(0b101);
    // Bits 0 and 2 are set, so inputs 1 and 3 have closed. The contact hook fires for both, even
    // for the disabled input 3, while the lamp hook fires for enabled inputs.
    EXPECT_EQ(model.contacts, (std::vector<int>{0, 2}));
    EXPECT_EQ(model.inputLamps, (std::vector<std::pair<int, int>>{{0, 1}}));  // input 3 disabled
    // A disabled input still has its raw contact state kept in State. Present is what lamps and
    // outputs go by, and it stays at 0.
    EXPECT_EQ(config.BinaryIn[2].State, 1);
    EXPECT_EQ(config.BinaryIn[2].Present, 0);
    EXPECT_EQ(config.BinaryOut[5].Present, 0);  // 1 XOR start state 1
    ASSERT_EQ(trips.TripsOut[5].size(), 1u);
    EXPECT_EQ(OutTrip(5, 0).Time, 0.42);
    EXPECT_EQ(OutTrip(5, 0).State, 0);

    // The report is compared with the stored states, so repeating the same mask must add neither a
    // lamp call nor a trip.
    model.ShowInputStates(0b101);  // no change: nothing happens
    EXPECT_EQ(model.inputLamps.size(), 1u);
    EXPECT_EQ(trips.TripsOut[5].size(), 1u);

    link->RegimeActive = false;  // no run: the output follows without a trip
    model.ShowInputStates(0);
    EXPECT_EQ(config.BinaryOut[5].Present, 1);
    EXPECT_EQ(trips.TripsOut[5].size(), 1u);
}

TEST_F(ModelFixture, EventLampsAndContactStates) {
    config.BinaryIn[3].Enabled = true;
    // Each event is a pair of input index and state. Index 6 is valid but disabled, so it lights
    // no lamp, yet its contact state is still passed on further down.
    link->BinaryInputEvents = {{3, 1}, {6, 2}, {9, 1}, {-1, 1}};  // damaged indices are skipped
    model.ShowInputLamps();
    EXPECT_EQ(model.inputLamps, (std::vector<std::pair<int, int>>{{3, 1}}));
    model.ShowInputContactStates();  // only while the Configuration page is shown
    EXPECT_TRUE(model.contacts.empty());
    model.configPage = true;
    model.ShowInputContactStates();
    EXPECT_EQ(model.contacts, (std::vector<int>{3, 6}));
    // The event for input 7 carried the state 2, and the configuration stores it as 1.
    EXPECT_EQ(config.BinaryIn[6].State, 1);
}

// Bit 1 is set, so output 2 is on and output 3 is off. Output 1 is not enabled and gets no lamp
// call at all, which is different from being reported as off.
TEST_F(ModelFixture, OutputStatesAsReported) {
    config.BinaryOut[1].Enabled = true;
    config.BinaryOut[2].Enabled = true;
    model.ShowOutputStates(0b010);
    EXPECT_EQ(model.outputLamps, (std::vector<std::pair<int, bool>>{{1, true}, {2, false}}));
    EXPECT_EQ(config.BinaryOut[1].DeviceState, 2);
    EXPECT_EQ(config.BinaryOut[0].DeviceState, 0);
}

// RelTime is a trip's time less its reference, which is either a fixed time or the first trip of
// another input. The reference may be recorded after the trips that depend on it, so
// RecordInputTrips has to go back over earlier trips.
TEST_F(ModelFixture, InputTripsWithTheirReferences) {
    for (int i = 0; i < 4; ++i) config.BinaryIn[i].Enabled = true;
    config.BinaryIn[1].Mode = 1;  // input 2 from the first trip of input 1
    config.BinaryIn[1].Value = 0;
    config.BinaryIn[2].Mode = 0;  // input 3 from 0.1 s
    config.BinaryIn[2].Value = 0.1;
    config.BinaryIn[3].Mode = 1;  // input 4 from input 8, which never trips
    config.BinaryIn[3].Value = 7;
    model.ActiveTrips = &trips;
    link->RegimeActive = true;

    link->BinaryInputEvents = {{1, 1}, {2, 1}, {3, 1}};
    link->BinaryInputEventTime = 0.3;
    model.RecordInputTrips();
    // Input 1 is reported after the others but with the earlier time of 0.25 s. Input 2's trip at
    // 0.3 s then becomes 0.3 - 0.25 = 0.05 s.
    link->BinaryInputEvents = {{0, 1}};
    link->BinaryInputEventTime = 0.25;
    model.RecordInputTrips();
    link->BinaryInputEvents = {{1, 0}};
    link->BinaryInputEventTime = 0.5;
    model.RecordInputTrips();

    EXPECT_NEAR(trips.TripsIn[1][0].RelTime, 0.05, 1e-12);  // learnt when input 1 tripped
    EXPECT_NEAR(trips.TripsIn[1][1].RelTime, 0.25, 1e-12);
    EXPECT_NEAR(trips.TripsIn[2][0].RelTime, 0.2, 1e-12);
    // The reference input never tripped, so the relative time stays equal to the absolute 0.3 s.
    EXPECT_EQ(trips.TripsIn[3][0].RelTime, 0.3);
    EXPECT_EQ(trips.TripsIn[0][0].RelTime, 0.25);
    EXPECT_EQ(trips.TripsIn[1][1].State, 0);

    // The panel shows the first trip and ignores the later one. The function receives nothing but
    // the trip list, so the choice between the relative and the absolute colour has to come from
    // the trips themselves.
    EXPECT_EQ(InputTripTimeText(trips.TripsIn[1]).Text, "0.050");
    EXPECT_EQ(InputTripTimeText(trips.TripsIn[1]).Color, kRelativeTimeColor);
    EXPECT_EQ(InputTripTimeText(trips.TripsIn[0]).Text, "0.250");
    EXPECT_EQ(InputTripTimeText(trips.TripsIn[0]).Color, kAbsoluteTimeColor);
    EXPECT_EQ(InputTripTimeText(trips.TripsIn[5]).Text, "");
    EXPECT_FALSE(InputTripTimeText(trips.TripsIn[5]).Color);

    link->RegimeActive = false;  // no run: nothing recorded
    model.RecordInputTrips();
    EXPECT_EQ(trips.TripsIn[1].size(), 2u);
}

// ---- the time model of the outputs -----------------------------------------------------------

TEST_F(ModelFixture, TimedOutputSwitchesNoEarlierThanTheTestSetCan) {
    TContact& o = config.BinaryOut[0];
    o.Enabled = true;
    // The operate time is 4.8 ms, so closing at 2 ms would need a command before the start. The
    // contact is moved to 6 ms at the earliest, which puts the command at 0.006 - 0.0048 = 0.0012
    // s.
    o.Value = 0.002;
    model.ActiveTrips = &trips;
    model.UpdateTimedOutputs(0.001);
    EXPECT_TRUE(trips.TripsOut[0].empty());
    // The update comes long after the switching time, yet the trip carries the calculated command
    // time and not the time of the call.
    model.UpdateTimedOutputs(0.055);
    ASSERT_EQ(trips.TripsOut[0].size(), 1u);
    EXPECT_DOUBLE_EQ(OutTrip(0, 0).Time, 0.006 - 0.0048);
    EXPECT_EQ(OutTrip(0, 0).State, 1);
    EXPECT_EQ(o.RunState, 1);
    EXPECT_DOUBLE_EQ(o.RunTime, 0.006 - 0.0048);
    model.UpdateTimedOutputs(5.0);  // no pulse: it stays
    EXPECT_EQ(trips.TripsOut[0].size(), 1u);
}

TEST_F(ModelFixture, TimedPulse) {
    TContact& o = config.BinaryOut[3];
    o.Enabled = true;
    // The output starts closed, so its first step opens it and uses the release time of 5.8 ms.
    // The command is given at 0.4942 s for a contact that moves at 0.5 s.
    o.State = 1;
    o.Present = 1;
    o.Value = 0.5;
    o.Pulse = 0.2;
    model.ActiveTrips = &trips;
    model.UpdateTimedOutputs(0.51);
    // The pulse ends with a second command at 0.4942 + 0.2 = 0.6942 s. This call comes just before
    // it and must do nothing, the next comes just after, and the last finds the cycle finished
    // with RunState 2.
    model.UpdateTimedOutputs(0.69);
    model.UpdateTimedOutputs(0.71);
    model.UpdateTimedOutputs(0.80);
    ASSERT_EQ(trips.TripsOut[3].size(), 2u);
    EXPECT_DOUBLE_EQ(OutTrip(3, 0).Time, 0.5 - 0.0058);  // opening: release time
    EXPECT_EQ(OutTrip(3, 0).State, 0);
    EXPECT_DOUBLE_EQ(OutTrip(3, 1).Time, 0.5 - 0.0058 + 0.2);
    EXPECT_EQ(OutTrip(3, 1).State, 1);
    EXPECT_EQ(o.RunState, 2);
    EXPECT_EQ(o.Present, 1);

    // A pulse shorter than the relay: the second command waits for the relay.
    TTripContact t2;
    model.ActiveTrips = &t2;
    // RunState 0 lets the same output run its cycle again, now into the second list.
    o.RunState = 0;
    o.Pulse = 0.001;
    model.UpdateTimedOutputs(0.6);
    model.UpdateTimedOutputs(0.7);
    ASSERT_EQ(t2.TripsOut[3].size(), 2u);
    // A pulse of 1 ms would put the second command at 0.4952 s. It is held back to 4.8 ms after
    // the first, at 0.499 s.
    EXPECT_DOUBLE_EQ(t2.TripsOut[3][1].Time, t2.TripsOut[3][0].Time + 0.0048);
}

TEST_F(ModelFixture, OnlyTimeControlledOutputsTakePart) {
    config.BinaryOut[0] = {};  // disabled
    // A time is set so that being disabled is the sole reason why this output does not switch by 2
    // s.
    config.BinaryOut[0].Value = 0.1;
    config.BinaryOut[1].Enabled = true;  // no time and no pulse
    config.BinaryOut[2].Enabled = true;  // driven by an input
    config.BinaryOut[2].Mode = OutputModeBinaryInput;
    // The pulse alone would make this output time controlled; its binary input mode is what keeps
    // it out.
    config.BinaryOut[2].Pulse = 1;
    model.ActiveTrips = &trips;
    model.UpdateTimedOutputs(2.0);
    for (int j = 0; j < 3; ++j) EXPECT_TRUE(trips.TripsOut[j].empty()) << j;

    // Without trip lists the output still switches but records nothing.
    model.ActiveTrips = nullptr;
    config.BinaryOut[4].Enabled = true;
    config.BinaryOut[4].Value = 0.1;
    model.UpdateTimedOutputs(2.0);
    EXPECT_EQ(config.BinaryOut[4].Present, 1);
    // RunTime is written along with a trip, so it stays 0 here although the output has switched.
    EXPECT_EQ(config.BinaryOut[4].RunTime, 0);
}

TEST_F(ModelFixture, RunTimeReportSwitchesBackASwitchedOutput) {
    TContact& held = config.BinaryOut[0];  // switched at 0.5 s, no pulse
    held.Enabled = true;
    held.Value = 0.5;
    held.RunState = 1;
    held.Present = 1;
    TContact& pulse = config.BinaryOut[1];  // in its pulse 0.5 .. 1.5 s
    pulse.Enabled = true;
    pulse.Value = 0.5;
    pulse.Pulse = 1.0;
    pulse.RunState = 1;
    pulse.Present = 1;
    TContact& after = config.BinaryOut[2];  // its pulse is over at 1.2 s
    // Copies the whole contact, so pulse must be fully set up before this line. With a pulse of
    // 0.5 s the cycle ends at 1.0 s, before the reported 1.2 s, and there is nothing left to
    // switch back.
    after = pulse;
    after.Pulse = 0.5;
    model.ActiveTrips = &trips;
    // The run ended at 1.2 s while two outputs were still switched. Each gets a closing trip at
    // the reported time plus the release time, 1.2058 s, and the held output moves on to RunState
    // 2.
    model.RunTimeReported(1.2);
    ASSERT_EQ(trips.TripsOut[0].size(), 1u);
    EXPECT_DOUBLE_EQ(OutTrip(0, 0).Time, 1.2 + 0.0058);
    EXPECT_EQ(OutTrip(0, 0).State, 0);
    EXPECT_EQ(held.RunState, 2);
    ASSERT_EQ(trips.TripsOut[1].size(), 1u);
    EXPECT_TRUE(trips.TripsOut[2].empty());
}

TEST_F(ModelFixture, ManualSwitchRecordsATripWhileARegimeRuns) {
    TContact& o = config.BinaryOut[2];
    o.Enabled = true;
    model.ActiveTrips = &trips;
    link->ElapsedTime = 1.0;
    // Asking for the state the output already starts in returns false, so a caller can tell that
    // nothing changed.
    EXPECT_FALSE(model.SwitchOutputManually(2, 0));  // already the start state
    link->RegimeActive = true;
    EXPECT_TRUE(model.SwitchOutputManually(2, 1));
    EXPECT_EQ(o.State, 1);
    EXPECT_EQ(o.Present, 1);
    EXPECT_EQ(model.startStates, std::vector<int>{2});
    ASSERT_EQ(trips.TripsOut[2].size(), 1u);
    // The trip holds the link's elapsed time as the moment of the command; the relay delay is not
    // part of it.
    EXPECT_EQ(OutTrip(2, 0).Time, 1.0);
    EXPECT_EQ(OutTrip(2, 0).State, 1);
    link->RegimeActive = false;
    // Without a running regime the switch still succeeds and changes the start state, but the trip
    // list keeps its single entry.
    EXPECT_TRUE(model.SwitchOutputManually(2, 0));
    EXPECT_EQ(trips.TripsOut[2].size(), 1u);
}
