// The simple-relay test object: defaults of the four relay objects, limits of the changed
// quantity, the characteristics, the change law, the outputs it puts on the test set, the
// output mask, the measured value and the step start read back from the link's records, and
// the averaging of the experiments.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/EventLoop.h"
#include "testsys/modules/relays/DataCurrentRele.h"
#include "testsys/modules/relays/DataFreqRele.h"
#include "testsys/modules/relays/DataSimpleRele.h"
#include "testsys/modules/relays/DataVoltageRele.h"
#include "testsys/shell/link/DataModuleCom.h"
#include "testsys/shell/link/TestSetPacking.h"
#include "testsys/shell/settings/Settings.h"

namespace {

// Exercises a relay data object without hardware: each test sets its public fields, calls one
// method and compares the result with hand-worked numbers. The fixture refills the global range,
// factor and calibration tables before each test, so no test depends on what another left there.
// Output tests pack a block and decode it again, so they compare volts, amperes and degrees
// instead of raw bytes. The derived fixture adds a link whose step records stand for what was sent
// to the test set, and the measured value and step start are read back from them.
class SimpleRele : public ::testing::Test {
protected:
    void SetUp() override {
        DeviceRangeTable = MakeDeviceRangeTable();
        DacFactors = MakeDacFactors();
        SetDefaultCalibration(Calibration);
    }
};

TEST_F(SimpleRele, DefaultsOfTheFourObjects) {
    TDataSimpleRele s;
    EXPECT_EQ(s.Frequency, 50);
    EXPECT_EQ(s.IsAC, 0);
    EXPECT_EQ(s.Kind, skVoltage);
    EXPECT_EQ(s.Connection, 0);
    EXPECT_EQ(s.Contact, 0);
    EXPECT_EQ(s.Law, clNonLinear);
    EXPECT_EQ(s.RampTime, 5);
    EXPECT_EQ(s.PauseTime, 2);
    EXPECT_EQ(s.ExperimentCount, 5);
    EXPECT_TRUE(s.MeasurePickup && s.MeasureDropout && s.MeasurePickupTime && s.MeasureDropoutTime);
    EXPECT_FALSE(s.BounceFilter);
    EXPECT_EQ(s.BounceTime, 5);
    EXPECT_EQ(s.ValueBegin, 0);
    EXPECT_EQ(s.FixedVoltage, 0);

    TDataVoltageRele u;
    EXPECT_EQ(u.Kind, skVoltage);
    EXPECT_EQ(u.IsAC, 1);
    TDataCurrentRele i;
    EXPECT_EQ(i.Kind, skCurrent);
    EXPECT_EQ(i.IsAC, 1);
    TDataFreqRele f;
    EXPECT_EQ(f.Kind, skFrequency);
    EXPECT_EQ(f.IsAC, 1);
    EXPECT_EQ(f.FixedVoltage, 100);
    EXPECT_EQ(f.ValueBegin, 50);
    EXPECT_EQ(f.ValueEnd, 45);
}

// Fields are first moved off their defaults, then SetDefaults is called. Kind, IsAC, Connection
// and RampTime must come back. The relay's identity, the range ends, the fixed voltage, the
// setting and the collected rows must survive, because they are the user's data and not modes of
// the test.
TEST_F(SimpleRele, SetDefaultsLeavesIdentityValuesSettingsAndListsAlone) {
    TDataCurrentRele r;
    r.ParamRele = {"РТ-40", "1КА", "Шкаф 3", "5 А"};
    r.ValueBegin = 1;
    r.ValueEnd = 9;
    r.FixedVoltage = 57;
    r.SetPickup = 4;
    r.IsAC = 0;
    // A wrong kind on purpose: SetDefaults has to restore the kind of the derived class, here
    // current, and not the voltage kind a plain TDataSimpleRele starts with.
    r.Kind = skVoltage;
    r.Connection = 3;
    r.RampTime = 9;
    r.Summaries.push_back(std::make_unique<TSumResultControl>());
    r.SetDefaults();
    EXPECT_EQ(r.Kind, skCurrent);
    EXPECT_EQ(r.IsAC, 1);
    EXPECT_EQ(r.Connection, 0);
    EXPECT_EQ(r.RampTime, 5);
    EXPECT_EQ(r.ParamRele.Type, "РТ-40");
    EXPECT_EQ(r.ValueEnd, 9);
    EXPECT_EQ(r.FixedVoltage, 57);
    EXPECT_EQ(r.SetPickup, 4);
    EXPECT_EQ(r.Summaries.size(), 1u);
}

// Connections 0 to 2 use one phase and 3 to 5 a pair, so a voltage limit doubles from 125 to 250
// on AC and from 175 to 350 on DC. For currents, connection 3 is all three phases together: 3 x 25
// = 75. A frequency relay is limited to 1 to 1000 whatever the connection. The fixed voltage keeps
// the voltage limit for every kind, so a current relay on connection 3 still gets 250.
TEST_F(SimpleRele, LimitsFollowKindConnectionAndOutputs) {
    struct Case {
        int kind, isAC, connection;
        double min, max, maxFixed;
    } cases[] = {
        {skVoltage, 1, 0, 0, 125, 125},    {skVoltage, 0, 2, 0, 175, 175},
        {skVoltage, 1, 3, 0, 250, 250},    {skVoltage, 0, 5, 0, 350, 350},
        {skCurrent, 1, 1, 0, 25, 125},     {skCurrent, 0, 0, 0, 12.5, 175},
        {skCurrent, 1, 3, 0, 75, 250},     {skFrequency, 1, 0, 1, 1000, 125},
        {skFrequency, 1, 4, 1, 1000, 250},
    };
    for (const Case& c : cases) {
        TDataSimpleRele r;
        r.Kind = c.kind;
        r.IsAC = c.isAC;
        r.Connection = c.connection;
        SCOPED_TRACE(testing::Message() << c.kind << "/" << c.isAC << "/" << c.connection);
        EXPECT_EQ(r.GetMinValue(), c.min);
        EXPECT_EQ(r.GetMaxValue(), c.max);
        EXPECT_EQ(r.GetMaxFixedVoltage(), c.maxFixed);
    }
}

// PhaseIndex counts only the enabled flags, in the order pickup, dropout, pickup time, dropout
// time. With the first and last off, index 0 gives the dropout, index 1 the pickup time, and index
// 2 runs past the end and gives rcNone with an empty name.
TEST_F(SimpleRele, CharacteristicsInOrderOfTheEnabledFlags) {
    TDataSimpleRele r;
    r.MeasurePickup = false;
    r.MeasureDropoutTime = false;
    std::string name;
    const int expected[] = {rcDropout, rcPickupTime, rcNone};
    const char* names[] = {"Возврат", "Время срабатывания", ""};
    for (int i = 0; i < 3; ++i) {
        r.PhaseIndex = i;
        r.SelectCharacteristic();
        EXPECT_EQ(r.Characteristic, expected[i]);
        r.GetCharacteristicName(name);
        EXPECT_EQ(name, names[i]);
    }
    // With no flag set even index 0 is past the end, so rcNone is also the answer for a test with
    // nothing to measure.
    r.MeasureDropout = r.MeasurePickupTime = false;
    r.PhaseIndex = 0;
    r.SelectCharacteristic();
    EXPECT_EQ(r.Characteristic, rcNone);
    EXPECT_EQ(r.EnabledCharacteristics(), 0);
}

// For voltage and current, zero takes the place of the lower of the two range values. Rising 10 to
// 30, the pickup starts at 0 and the dropout at 30; falling 20 to 10, the pickup starts at 20 and
// the dropout at 0. Frequency has no such zero: it starts from the begin or end value itself. The
// time measurements start where their value measurements do.
TEST_F(SimpleRele, InitialValueByCharacteristicDirectionAndKind) {
    struct Case {
        int kind;
        double begin, end;
        double pickup, dropout, pickupTime, dropoutTime;
    } cases[] = {
        {skVoltage, 10, 30, 0, 30, 0, 30},      // rising
        {skCurrent, 20, 10, 20, 0, 20, 0},      // falling
        {skFrequency, 50, 45, 50, 45, 50, 45},  // either direction
        {skFrequency, 45, 50, 45, 50, 45, 50},
    };
    for (const Case& c : cases) {
        TDataSimpleRele r;
        r.Kind = c.kind;
        r.IsAC = 1;
        r.ValueBegin = c.begin;
        r.ValueEnd = c.end;
        // Indexed by the characteristic's number, so the order here has to match the values of the
        // rc constants, 0 to 3.
        const double want[4] = {c.pickup, c.dropout, c.pickupTime, c.dropoutTime};
        for (int ch = 0; ch < 4; ++ch) {
            r.Characteristic = ch;
            // A marker that is none of the expected values: it shows that StepValue saves the old
            // value in PrevValue before it writes the new one.
            r.Value = 7;
            r.StepValue(TValueStep::vsInitial);
            EXPECT_EQ(r.PrevValue, 7);
            EXPECT_EQ(r.Value, want[ch]) << c.kind << " " << c.begin << " " << ch;
        }
    }
}

// Each tick covers the share dt / (RampTime + dt) of the distance still left, so the value closes
// in on the end and never crosses it, however long the tick.
TEST_F(SimpleRele, NonLinearLawApproachesTheEndWithoutPassingIt) {
    TDataSimpleRele r;
    r.ValueBegin = 0;
    r.ValueEnd = 10;
    r.RampTime = 5;
    r.Characteristic = rcPickup;
    r.Value = 0;
    r.StepValue(TValueStep::vsRamp, 0.055, 0.055);
    // One 55 ms tick moves the value by about 1.1 % of the remaining distance.
    EXPECT_NEAR(r.Value, 10 * 0.055 / 5.055, 1e-12);
    // The total elapsed time is passed as 0 and the value still advances: this law works from the
    // current value and the tick length alone. Each tick leaves 5 / 5.055 of the distance, so
    // after 2000 ticks far less than 0.001 remains.
    for (int i = 0; i < 2000; ++i) r.StepValue(TValueStep::vsRamp, 0.055, 0);
    EXPECT_LT(r.Value, 10);
    EXPECT_GT(r.Value, 9.999);

    // The drop-out ramps back towards the begin value; a time measurement does not move.
    r.Characteristic = rcDropout;
    // A tick as long as the ramp time covers half the distance, 5 / (5 + 5), which takes the value
    // from almost 10 down to about 5.
    r.StepValue(TValueStep::vsRamp, 5, 5);
    EXPECT_NEAR(r.Value, 5, 0.001);
    r.Characteristic = rcPickupTime;
    r.StepValue(TValueStep::vsRamp, 5, 5);
    EXPECT_NEAR(r.Value, 5, 0.001);
}

// The linear law is worked out from the total elapsed time, not added up tick by tick: start +
// (end - start) x elapsed / RampTime. After 2 s of 4 that is 20 + 40 x 2 / 4 = 40, and after 6 s
// it is 80, already beyond the end value of 60.
TEST_F(SimpleRele, LinearLawPassesTheEndUpToTheMaximumAndFallsBelowZero) {
    TDataSimpleRele r;
    r.IsAC = 1;
    r.Law = clLinear;
    r.ValueBegin = 20;
    r.ValueEnd = 60;
    r.RampTime = 4;
    r.Characteristic = rcPickup;
    r.StepValue(TValueStep::vsRamp, 0.055, 2);
    EXPECT_DOUBLE_EQ(r.Value, 40);
    r.StepValue(TValueStep::vsRamp, 0.055, 6);
    EXPECT_DOUBLE_EQ(r.Value, 80);
    r.StepValue(TValueStep::vsRamp, 0.055, 100);
    EXPECT_DOUBLE_EQ(r.Value, 125);  // the test set's maximum phase voltage

    r.Characteristic = rcDropout;
    // The dropout runs from 60 towards 20: 60 - 40 x 8 / 4 = -20.
    r.StepValue(TValueStep::vsRamp, 0.055, 8);
    EXPECT_DOUBLE_EQ(r.Value, -20);  // no lower limit

    // A ramp time that is no time (from a damaged file) jumps to the end, never to NaN.
    r.RampTime = 0;
    // The characteristic is still the dropout, so the end it jumps to is ValueBegin, 20. The
    // pickup below jumps to ValueEnd, 60.
    r.StepValue(TValueStep::vsRamp, 0.055, 1);
    EXPECT_DOUBLE_EQ(r.Value, 20);
    r.Law = clNonLinear;
    r.RampTime = -3;
    r.Characteristic = rcPickup;
    r.StepValue(TValueStep::vsRamp, 0.055, 1);
    EXPECT_DOUBLE_EQ(r.Value, 60);

    // The largest ramp time the edit takes: the value stands still, it does not become NaN.
    r.RampTime = 1.7e308;
    r.Value = 33;
    r.StepValue(TValueStep::vsRamp, 0.055, 1);
    EXPECT_EQ(r.Value, 33);
    r.Law = clLinear;
    // The 33 set above plays no part here: the linear law starts again from ValueBegin, and the
    // share of the ramp covered is too small to show.
    r.StepValue(TValueStep::vsRamp, 0.055, 1);
    EXPECT_DOUBLE_EQ(r.Value, 20);

    r.StepValue(TValueStep::vsZero);
    EXPECT_EQ(r.Value, 0);
    r.StepValue(TValueStep::vsBegin);
    EXPECT_EQ(r.Value, 20);
    r.StepValue(TValueStep::vsEnd);
    EXPECT_EQ(r.Value, 60);
}

// Packs the outputs and decodes them with the same scaling. The size is checked first because the
// decoder gets a bare pointer and no length. The relay is not const, since packing a frequency
// relay writes its Frequency field.
TACOutputBlock PackedAC(TDataSimpleRele& r, bool live) {
    Bytes data;
    r.PackOutput(data, live);
    EXPECT_EQ(data.size(), ACOutputBlockSize);
    return DecodeACOutputBlock(CurrentOutputScaling(), data.data());
}

// The DC counterpart: one sample of six outputs in 12 bytes, voltages in the first three places
// and currents in the last three.
std::array<double, 6> PackedDC(TDataSimpleRele& r) {
    Bytes data;
    r.PackOutput(data, true);
    EXPECT_EQ(data.size(), 12u);
    return UnpackSample(CurrentOutputScaling(), data.data());
}

// A phase pair shares the voltage: 100 V becomes 50 V on each phase, one of them turned by 180
// degrees, so that the difference between them is the full 100 V. The three currents of connection
// 3 run in phase and add up, so 15 A becomes 3 x 5 A.
TEST_F(SimpleRele, ACOutputsOfEachConnection) {
    struct Case {
        int kind, connection;
        std::array<double, 6> magnitude;
        std::array<double, 6> angle;  // with Live False
    } cases[] = {
        {skVoltage, 1, {0, 100, 0, 0, 0, 0}, {}},
        {skVoltage, 3, {50, 50, 0, 0, 0, 0}, {0, 180, 0, 0, 0, 0}},
        {skVoltage, 4, {0, 50, 50, 0, 0, 0}, {0, 0, 180, 0, 0, 0}},
        {skVoltage, 5, {50, 0, 50, 0, 0, 0}, {180, 0, 0, 0, 0, 0}},
        {skCurrent, 2, {0, 0, 0, 0, 0, 15}, {}},
        {skCurrent, 3, {0, 0, 0, 5, 5, 5}, {}},
    };
    for (const Case& c : cases) {
        TDataSimpleRele r;
        r.IsAC = 1;
        r.Kind = c.kind;
        r.Connection = c.connection;
        r.Frequency = 55;
        r.Value = c.kind == skCurrent ? 15 : 100;
        SCOPED_TRACE(testing::Message() << c.kind << "/" << c.connection);
        const TACOutputBlock first = PackedAC(r, false);
        EXPECT_FALSE(first.Live);
        for (int k = 0; k < 6; ++k) {
            EXPECT_NEAR(first.Phasors.Magnitude[k], c.magnitude[k], 0.003);
            // The sign is dropped because +180 and -180 degrees are the same opposition.
            EXPECT_NEAR(std::fabs(first.Phasors.Angle[k]), c.angle[k], 0.01);
            EXPECT_NEAR(first.Phasors.Frequency[k], 55, 0.001);
        }
        // A live change carries no phase step: the running opposition stays.
        const TACOutputBlock live = PackedAC(r, true);
        EXPECT_TRUE(live.Live);
        for (int k = 0; k < 6; ++k) EXPECT_EQ(live.Phasors.Angle[k], 0);
    }
}

// For this kind Value is the frequency, and the magnitude comes from FixedVoltage, 100 V by
// default, which the pair splits into 50 V and 50 V.
TEST_F(SimpleRele, FrequencyRelayDrivesItsVoltageAtTheWorkingFrequency) {
    TDataFreqRele r;
    r.Connection = 3;  // "U A-B"
    r.Value = 47.5;
    const TACOutputBlock b = PackedAC(r, false);
    EXPECT_EQ(r.Frequency, 47.5);  // kept, so that a saved file holds the last value sent
    EXPECT_NEAR(b.Phasors.Magnitude[0], 50, 0.003);
    EXPECT_NEAR(b.Phasors.Magnitude[1], 50, 0.003);
    EXPECT_NEAR(std::fabs(b.Phasors.Angle[1]), 180, 0.01);
    EXPECT_NEAR(b.Phasors.Frequency[0], 47.5, 0.001);

    r.IsAC = 0;  // no DC output for a frequency relay
    for (double v : PackedDC(r)) EXPECT_EQ(v, 0);
}

// The sample carries every output with its sign reversed. A pair at 100 V means +50 and -50, sent
// as -50 and +50. A current of 10 A over three phases is sent as -3.33 in each.
TEST_F(SimpleRele, DCOutputsAreNegatedSamples) {
    struct Case {
        int kind, connection;
        std::array<double, 6> sent;  // as the sample carries them
    } cases[] = {
        {skVoltage, 0, {-100, 0, 0, 0, 0, 0}},
        {skVoltage, 3, {-50, 50, 0, 0, 0, 0}},
        {skVoltage, 4, {0, -50, 50, 0, 0, 0}},
        {skVoltage, 5, {50, 0, -50, 0, 0, 0}},
        {skCurrent, 1, {0, 0, 0, 0, -10, 0}},
        {skCurrent, 3, {0, 0, 0, -10 / 3.0, -10 / 3.0, -10 / 3.0}},
    };
    for (const Case& c : cases) {
        TDataSimpleRele r;
        r.Kind = c.kind;
        r.Connection = c.connection;
        r.Value = c.kind == skCurrent ? 10 : 100;
        const auto v = PackedDC(r);
        for (int k = 0; k < 6; ++k)
            EXPECT_NEAR(v[k], c.sent[k], k < 3 ? 0.006 : 0.001)
                << c.kind << "/" << c.connection << " " << k;
    }
}

// A cleared bit goes with an output in use: bits 1 to 3 follow the voltages and bits 4 to 6 the
// currents, while bit 0 is clear in all of these masks. Voltage connection 3 clears bits 1 and 2,
// so 127 - 1 - 2 - 4 = 120. A current relay has no connection 4 and gets 0; a frequency relay
// takes the voltage masks.
TEST_F(SimpleRele, OutputMaskOfEachConnection) {
    const uint8_t voltage[] = {124, 122, 118, 120, 114, 116};
    const uint8_t current[] = {110, 94, 62, 14};
    for (int c = 0; c < 6; ++c) EXPECT_EQ(OutputMaskFor(skVoltage, c), voltage[c]);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(OutputMaskFor(skCurrent, c), current[c]);
    EXPECT_EQ(OutputMaskFor(skCurrent, 4), 0);
    EXPECT_EQ(OutputMaskFor(skFrequency, 3), 120);
}

// The relay finds its records through the global DataModuleCom, so the fixture points that at its
// own link for the length of one test. TearDown clears the pointer before the link is destroyed,
// so nothing later can follow it to a dead object.
class LinkRecords : public SimpleRele {
protected:
    void SetUp() override {
        SimpleRele::SetUp();
        DataModuleCom = &link;
    }
    void TearDown() override { DataModuleCom = nullptr; }

    void AddAC(double start, std::array<double, 6> magnitude, double frequency = 50) {
        TOutputStepAC s;
        s.StartTime = start;
        for (int k = 0; k < 6; ++k) s.Outputs[k] = {frequency, magnitude[k], 0};
        link.OutputStepsAC.push_back(s);
    }

    // Declared before the link, which is given its address: members are destroyed in reverse
    // order, so the loop outlives the link.
    VirtualEventLoop loop;
    TDataModuleCom link{&loop};
};

// The step in force is the latest one whose start is not after the asked time; a start equal to
// that time counts. The magnitudes of a pair are added, 40 + 40 = 80, which undoes the split made
// when packing.
TEST_F(LinkRecords, MeasuredValueOfTheStepInForce) {
    TDataSimpleRele r;
    r.IsAC = 1;
    r.Connection = 3;
    EXPECT_EQ(r.GetValueAtTime(1), 0);  // no step
    AddAC(0.5, {10, 10, 0, 0, 0, 0});
    AddAC(1.0, {40, 40, 0, 1, 2, 3}, 47);
    // Last in the list and with a start below every asked time, so a plain search for the last
    // match would pick it and return 180. A negative start has to be skipped.
    AddAC(-1, {90, 90, 0, 0, 0, 0});      // sent, not yet reported by the test set
    EXPECT_EQ(r.GetValueAtTime(0.4), 0);  // earlier than every step
    EXPECT_NEAR(r.GetValueAtTime(0.7), 20, 1e-12);
    EXPECT_NEAR(r.GetValueAtTime(1.0), 80, 1e-12);
    EXPECT_NEAR(r.GetValueAtTime(99), 80, 1e-12);
    // The same step read through other settings: voltage of the second phase, current of the
    // second phase, the sum 1 + 2 + 3 of all currents, then the frequency.
    r.Connection = 1;
    EXPECT_EQ(r.GetValueAtTime(2), 40);
    r.Kind = skCurrent;
    EXPECT_EQ(r.GetValueAtTime(2), 2);
    r.Connection = 3;
    EXPECT_EQ(r.GetValueAtTime(2), 6);
    r.Kind = skFrequency;
    EXPECT_EQ(r.GetValueAtTime(2), 47);
    EXPECT_EQ(r.GetStepStartAtTime(0.9), 0.5);
    EXPECT_EQ(r.GetStepStartAtTime(5), 1.0);

    // A step time the test set reported itself (the output mask) counts when later.
    link.StepTimeCount = 1;
    // With a count of 1 the entry in use is at index 1, not 0. At 5 s its time 1.5 is later than
    // the AC step at 1.0 and wins; at 1.2 s it has not happened yet, so the AC step stands.
    link.StepTimes[1] = {1, 1.5};
    EXPECT_EQ(r.GetStepStartAtTime(5), 1.5);
    EXPECT_EQ(r.GetStepStartAtTime(1.2), 1.0);
}

// The DC values are signed, so a pair is a difference and not a sum: (30 - (-20)) negated gives
// -50. The three currents -1, -2 and -3 add up to -6 and come back as 6. IsAC is left at its
// default 0, which is what selects the DC records.
TEST_F(LinkRecords, MeasuredDCValueUndoesTheNegation) {
    TDataSimpleRele r;
    TOutputStepDC s;
    s.StartTime = 0.2;
    s.Values = {30, -20, 0, -1, -2, -3};
    link.OutputStepsDC.push_back(s);
    const struct {
        int kind, connection;
        double value;
    } cases[] = {{skVoltage, 0, -30}, {skVoltage, 1, 20}, {skVoltage, 3, -50}, {skVoltage, 4, 20},
                 {skVoltage, 5, 30},  {skCurrent, 2, 3},  {skCurrent, 3, 6}};
    for (const auto& c : cases) {
        r.Kind = c.kind;
        r.Connection = c.connection;
        EXPECT_EQ(r.GetValueAtTime(1), c.value) << c.kind << "/" << c.connection;
    }
    EXPECT_EQ(r.GetStepStartAtTime(1), 0.2);
}

// A zero means "not measured" and is left out of both the sum and the count: the pickup is (60 +
// 62) / 2 = 61, not 122 / 3. The return ratio is averaged over the experiments that have one, so
// it stays 0.9 and is not worked out again as 55 / 61.
TEST_F(SimpleRele, SummaryAveragesTheMeasuredValuesOnly) {
    TDataVoltageRele r;
    r.ParamRele = {"РН-53", "KV1", "Панель 2", "100 В"};
    r.SetPickup = 60;
    r.FixedVoltage = 7;
    // Arguments in the order of the result's fields: pickup, dropout, return ratio, pickup time,
    // dropout time.
    auto add = [&](double p, double d, double k, double pt, double dt) {
        auto e = std::make_unique<TResultControl>();
        *e = {p, d, k, pt, dt};
        r.Experiments.push_back(std::move(e));
    };
    add(60, 54, 0.9, 0.05, 0);
    add(62, 0, 0, 0.07, 0);
    add(0, 56, 0, 0, 0);
    const auto row = r.MakeSummary();
    EXPECT_EQ(row->ParamRele, r.ParamRele);
    EXPECT_EQ(row->SetPickup, 60);
    EXPECT_EQ(row->FixedVoltage, 7);
    EXPECT_DOUBLE_EQ(row->Pickup, 61);
    EXPECT_DOUBLE_EQ(row->Dropout, 55);
    EXPECT_DOUBLE_EQ(row->KReturn, 0.9);
    EXPECT_DOUBLE_EQ(row->PickupTime, 0.06);
    EXPECT_EQ(row->DropoutTime, 0);

    // Only the times measured: the values and the ratio stay empty.
    r.Experiments.clear();
    add(0, 0, 0, 0.04, 0.03);
    const auto times = r.MakeSummary();
    EXPECT_EQ(times->Pickup, 0);
    EXPECT_EQ(times->Dropout, 0);
    EXPECT_EQ(times->KReturn, 0);
    EXPECT_DOUBLE_EQ(times->DropoutTime, 0.03);
}

}  // namespace
