// The simple-relay run against the emulated test set on virtual time: an intermediate relay on
// DC and an undervoltage relay on a line connection measured over several experiments (pick-up
// and drop-out values, return ratio, operate times from the contact's trips), the output mask,
// a relay that never operates, a stop during a pause, a dropped link, an output the line lost,
// and the acceptance of switchings with and without the bounce filter.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "graphlib/core/NumericUtils.h"
#include "tests/testsys/modules/relays/HeldTick.h"
#include "tests/testsys/shell/link/LinkFixture.h"
#include "testsys/modules/relays/DataCurrentRele.h"
#include "testsys/modules/relays/DataSimpleRele.h"
#include "testsys/modules/relays/DataVoltageRele.h"
#include "testsys/modules/relays/SimpleReleRun.h"
#include "testsys/shell/link/TestSetCommands.h"

namespace {

/// The run with a view that remembers what it was told.
class RecordingRun : public TSimpleReleRun {
public:
    int ExperimentViews = 0;
    std::vector<bool> Locks;
    std::vector<std::string> Names;
    std::vector<std::string> Numbers;
    std::string Value;
    bool Lamp = false;
    int RunResults = 0;

protected:
    void ShowValueText(const std::string& t) override { Value = t; }
    void ShowExperimentNumber(const std::string& t) override {
        if (!t.empty()) Numbers.push_back(t);
    }
    void ShowCharacteristicName(const std::string& t) override {
        if (!t.empty()) Names.push_back(t);
    }
    void ShowLamp(bool on) override { Lamp = on; }
    void ShowExperiments() override { ++ExperimentViews; }
    void LockForRun(bool locked) override { Locks.push_back(locked); }
    void ShowRunResult() override { ++RunResults; }
};

class SimpleReleRunTest : public LinkFixture {
protected:
    void SetUp() override {
        LinkFixture::SetUp();
        DeviceRangeTable = MakeDeviceRangeTable();
        DacFactors = MakeDacFactors();
        Settings.AddResult = false;
    }
    void TearDown() override {
        run.reset();
        DataModuleCom = nullptr;
    }

    /// Connects with or without the test set's output-mask capability and starts the run.
    void Start(TDataSimpleRele& rele, bool maskCapable = false) {
        Prepare(rele, maskCapable);
        run->btStartClick();
    }

    void Prepare(TDataSimpleRele& rele, bool maskCapable = false) {
        if (!maskCapable) emulator.Configuration.Flags &= static_cast<uint8_t>(~ConfigOutputMask);
        ASSERT_TRUE(Connect());
        ASSERT_TRUE(loop.AdvanceUntil([&] { return link->ConfigurationReceived; }, 2000));
        DataModuleCom = link.get();
        run = std::make_unique<RecordingRun>();
        run->Rele = &rele;
        run->InstallLinkHooks();
    }

    /// Lets the run go on until it ends (false when it did not within maxMs).
    bool Finish(int64_t maxMs = 300000) {
        return loop.AdvanceUntil([&] { return !run->Running; }, maxMs, 10);
    }

    std::vector<testset::Command> Commands(uint8_t code) const {
        std::vector<testset::Command> out;
        for (const auto& c : emulator.Log())
            if (c.Cmd.Code == code) out.push_back(c.Cmd);
        return out;
    }

    /// A timer, on, that has the line lose the next DC output (or garble its code) once
    /// `count` DC outputs have gone out from now on.
    std::unique_ptr<Timer> SpoilDCOutputAfter(size_t count, bool garble = false) {
        auto spoil = std::make_unique<Timer>(5, std::function<void()>{}, &loop);
        spoil->OnTimer = [this, t = spoil.get(), at = Commands(CmdDCStep).size() + count, garble] {
            if (Commands(CmdDCStep).size() < at) return;
            t->SetEnabled(false);
            if (garble)
                emulator.GarbleCommand(CmdDCStep);
            else
                emulator.LoseCommands(CmdDCStep);
        };
        spoil->SetEnabled(true);
        return spoil;
    }

    std::unique_ptr<RecordingRun> run;
};

/// An intermediate relay on DC, Ua to input 3: operates above 70 V after 20 ms, releases below
/// 35 V after 15 ms; measured rising from 10 V to 110 V, linear over 5 s.
void IntermediateRelay(TDataSimpleRele& r, testset::Emulator& e) {
    r.Kind = skVoltage;
    r.IsAC = 0;
    r.Connection = 0;
    r.Contact = 2;
    r.Law = clLinear;
    r.RampTime = 5;
    r.ValueBegin = 10;
    r.ValueEnd = 110;
    r.PauseTime = 0.5;
    r.ExperimentCount = 3;
    e.Device.AddElement({2, 0, 70, false, 0.020, 0.5, 0.015});
}

/// A current relay on Ia, input 1: operates above 2 A after 20 ms, releases below 1.8 A after
/// 15 ms; measured between 0.5 A and 4 A, linear over `rampTime`, one experiment.
void CurrentRelay(TDataSimpleRele& r, testset::Emulator& e, double rampTime) {
    r.Connection = 0;
    r.Contact = 0;
    r.Law = clLinear;
    r.RampTime = rampTime;
    r.ValueBegin = 0.5;
    r.ValueEnd = 4;
    r.PauseTime = 0.5;
    r.ExperimentCount = 1;
    e.Device.AddElement({0, 3, 2.0, false, 0.020, 0.9, 0.015});
}

/// The values of CurrentRelay measured: the step in force when the contact changed, past the
/// level by at most two ticks of the ramp (a slow line's), and the relay's own times.
void ExpectTheCurrentRelaysValues(const TResultControl& e) {
    EXPECT_GT(e.Pickup, 2.0);
    EXPECT_LT(e.Pickup, 2.12);
    EXPECT_LT(e.Dropout, 1.8);
    EXPECT_GT(e.Dropout, 1.68);
    EXPECT_NEAR(e.PickupTime, 0.020, 0.002);
    EXPECT_NEAR(e.DropoutTime, 0.015, 0.002);
}

TEST_F(SimpleReleRunTest, IntermediateRelayOverThreeExperiments) {
    TDataSimpleRele rele;
    IntermediateRelay(rele, emulator);
    Start(rele);
    ASSERT_TRUE(run->Running);
    EXPECT_TRUE(link->RegimeActive);
    EXPECT_FALSE(link->ComTimer.Enabled());
    EXPECT_EQ(run->Locks, std::vector<bool>{true});
    ASSERT_TRUE(Finish());
    EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();

    // Three experiments of four measurements each.
    ASSERT_EQ(rele.Experiments.size(), 3u);
    EXPECT_EQ(run->Numbers, (std::vector<std::string>{"1", "2", "3"}));
    ASSERT_EQ(run->Names.size(), 12u);
    EXPECT_EQ(run->Names[0], "Срабатывание");
    EXPECT_EQ(run->Names[3], "Время возврата");
    EXPECT_EQ(run->Names[4], "Срабатывание");
    for (const auto& e : rele.Experiments) {
        // The value of the step in force when the contact closed: the 70 V crossing, 20 ms of
        // the relay's delay and at most one tick of the ramp (1.1 V) above it.
        EXPECT_GT(e->Pickup, 70);
        EXPECT_LT(e->Pickup, 72);
        EXPECT_LT(e->Dropout, 35);
        EXPECT_GT(e->Dropout, 33);
        EXPECT_NEAR(e->KReturn, e->Dropout / e->Pickup, 1e-12);
        EXPECT_NEAR(e->PickupTime, 0.020, 0.002);
        EXPECT_NEAR(e->DropoutTime, 0.015, 0.002);
    }

    // The end: outputs stopped, the link idle again, the window unlocked.
    EXPECT_FALSE(link->RegimeActive);
    EXPECT_TRUE(link->ComTimer.Enabled());
    EXPECT_FALSE(link->TimerControlConnectInActiveRegim.Enabled());
    EXPECT_EQ(link->OutputKind, 0);
    EXPECT_FALSE(emulator.Running());
    EXPECT_EQ(Commands(CmdStop).size(), 1u);
    EXPECT_EQ(run->Locks.back(), false);
    EXPECT_EQ(run->StartCaption, "Старт");
    EXPECT_FALSE(run->tmTimePn.Enabled());
    EXPECT_EQ(run->RunResults, 0);  // the result-forming setting is off

    // Averaged into a saved row.
    const auto row = rele.MakeSummary();
    EXPECT_GT(row->Pickup, 70);
    EXPECT_NEAR(row->PickupTime, 0.020, 0.002);
}

TEST_F(SimpleReleRunTest, TheRampIsSentOnlyWhenItChanges) {
    TDataSimpleRele rele;
    IntermediateRelay(rele, emulator);
    rele.ExperimentCount = 1;
    rele.MeasurePickup = rele.MeasureDropout = false;  // two times: the value only steps
    Start(rele);
    ASSERT_TRUE(Finish());
    // The first output, then per phase the initial value and the step.
    const auto dc = Commands(CmdDCStep);
    EXPECT_EQ(dc.size(), 5u);
    EXPECT_EQ(dc[0].Data[0] & OutputFlagLive, 0);
    for (size_t i = 1; i < dc.size(); ++i)
        EXPECT_EQ(dc[i].Data[0] & OutputFlagLive, OutputFlagLive);
    ASSERT_EQ(rele.Experiments.size(), 1u);
    EXPECT_EQ(rele.Experiments[0]->Pickup, 0);
    EXPECT_EQ(rele.Experiments[0]->KReturn, 0);
    EXPECT_NEAR(rele.Experiments[0]->PickupTime, 0.020, 0.002);
}

TEST_F(SimpleReleRunTest, UndervoltageRelayOnALineConnection) {
    // An undervoltage relay between A and B: operates below 70 V (35 V on each output) after
    // 50 ms, releases above 77 V after 30 ms; measured falling from 100 V to 40 V.
    TDataVoltageRele rele;
    rele.Connection = 3;
    rele.Contact = 0;
    rele.Law = clNonLinear;
    rele.RampTime = 2;
    rele.ValueBegin = 100;
    rele.ValueEnd = 40;
    rele.PauseTime = 0.3;
    rele.ExperimentCount = 2;
    rele.SetPickup = 70;
    emulator.Device.AddElement({0, 0, 35, true, 0.050, 1.1, 0.030});
    Settings.AddResult = true;
    Start(rele);
    // Half way through the first measurement the two outputs run in opposition.
    loop.Advance(500);
    ASSERT_TRUE(run->Running);
    const auto phase = emulator.ACPhaseNow();
    EXPECT_NEAR(std::fabs(NormalizeAngle180(phase[1] - phase[0])), 180, 0.05);
    EXPECT_NEAR(emulator.ACMagnitude()[0], emulator.ACMagnitude()[1], 1e-3);
    ASSERT_TRUE(Finish());
    EXPECT_TRUE(messages.Texts().empty());
    ASSERT_EQ(rele.Experiments.size(), 2u);
    for (const auto& e : rele.Experiments) {
        EXPECT_LT(e->Pickup, 70);
        EXPECT_GT(e->Pickup, 68);
        EXPECT_GT(e->Dropout, 77);
        EXPECT_LT(e->Dropout, 80);
        EXPECT_NEAR(e->KReturn, 1.12, 0.03);
        EXPECT_NEAR(e->PickupTime, 0.050, 0.002);
        EXPECT_NEAR(e->DropoutTime, 0.030, 0.002);
    }
    EXPECT_EQ(run->RunResults, 1);
}

/// The intermediate relay on Ub, so that the output mask can switch it off (two experiments).
void MaskedRelay(TDataSimpleRele& r, testset::Emulator& e) {
    IntermediateRelay(r, e);
    r.Connection = 1;  // Ub
    e.Device.Clear();
    e.Device.AddElement({2, 1, 70, false, 0.020, 0.5, 0.015});
    r.ExperimentCount = 2;
    r.MeasurePickup = r.MeasureDropout = false;
}

TEST_F(SimpleReleRunTest, DropoutTimeWithTheOutputMask) {
    TDataSimpleRele rele;
    MaskedRelay(rele, emulator);
    Start(rele, true);
    ASSERT_TRUE(Finish());
    EXPECT_TRUE(messages.Texts().empty());
    const auto masks = Commands(CmdRelayChannelMask);
    ASSERT_EQ(masks.size(), 2u);
    EXPECT_EQ(masks[0].Data, Bytes{122});
    ASSERT_EQ(rele.Experiments.size(), 2u);
    for (const auto& e : rele.Experiments) {
        EXPECT_NEAR(e->PickupTime, 0.020, 0.002);
        EXPECT_NEAR(e->DropoutTime, 0.015, 0.002);  // from the moment the mask acted
    }
    // After the mask the test set was stopped and started afresh with a zero output.
    std::vector<uint8_t> codes;
    for (const auto& c : emulator.Log())
        if (c.Cmd.Code == CmdRelayChannelMask || c.Cmd.Code == CmdStop ||
            (c.Cmd.Code == CmdDCStep && !(c.Cmd.Data[0] & OutputFlagLive)))
            codes.push_back(c.Cmd.Code);
    EXPECT_EQ(codes, (std::vector<uint8_t>{CmdDCStep, CmdRelayChannelMask, CmdStop, CmdDCStep,
                                           CmdRelayChannelMask, CmdStop}));
}

TEST_F(SimpleReleRunTest, DropoutTimeWithTheOutputMaskOnASlowLine) {
    // The drop-out time alone, over two experiments. The mask's measurement begins when the
    // mask acts: on a line whose reports come late, the regime start of the output the second
    // experiment begins with (after the first's mask, the test set starts afresh) may still be
    // on its way when the mask goes out, and is no start of it: the relay's pick-up under the
    // initial value would be taken for its drop-out.
    TDataSimpleRele rele;
    MaskedRelay(rele, emulator);
    rele.MeasurePickupTime = false;
    Prepare(rele, true);
    for (const int delayMs : {300, 700, 1200})
        for (const double pause : {0.2, 0.5}) {
            SCOPED_TRACE(std::to_string(delayMs) + " ms, pause " + std::to_string(pause));
            messages.Clear();
            ASSERT_TRUE(ReportsIn());  // the run before's, however late
            emulator.ReplyDelayMs = delayMs;
            rele.PauseTime = pause;
            run->btStartClick();
            ASSERT_TRUE(Finish());
            EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
            ASSERT_EQ(rele.Experiments.size(), 2u);
            for (const auto& e : rele.Experiments) EXPECT_NEAR(e->DropoutTime, 0.015, 0.002);
        }
}

TEST_F(SimpleReleRunTest, ARampStepTheTestSetNeverTookMakesTheMeasurementGoAgain) {
    // One DC step of the pick-up ramp, about twenty steps in, lost or garbled on the line. The
    // report of the next step names its own output: the step is found never taken, the pick-up
    // is measured again from a stop, and every value is the relay's, no "did not operate".
    TDataSimpleRele rele;
    IntermediateRelay(rele, emulator);
    rele.ExperimentCount = 1;
    Prepare(rele);
    for (const bool garble : {false, true})
        for (const double pause : {0.5, 2.0}) {
            SCOPED_TRACE(std::string(garble ? "garbled" : "lost") + ", pause " +
                         std::to_string(pause));
            messages.Clear();
            loop.Advance(1000);
            rele.PauseTime = pause;
            const size_t stops = Commands(CmdStop).size();
            const uint64_t untaken = link->UntakenOutputs();
            // The run's first output, the phase's initial value, then the ramp.
            const auto spoil = SpoilDCOutputAfter(22, garble);
            run->btStartClick();
            ASSERT_TRUE(Finish());
            EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
            // The step was found never taken, and the pick-up went again from a stop (the run's
            // end is the other).
            EXPECT_EQ(link->UntakenOutputs() - untaken, 1u);
            EXPECT_EQ(Commands(CmdStop).size() - stops, 2u);
            ASSERT_EQ(rele.Experiments.size(), 1u);
            const TResultControl& e = *rele.Experiments[0];
            // As with nothing lost: the crossing, the relay's delay and one tick of the ramp.
            EXPECT_GT(e.Pickup, 70);
            EXPECT_LT(e.Pickup, 72);
            EXPECT_LT(e.Dropout, 35);
            EXPECT_GT(e.Dropout, 33);
            EXPECT_NEAR(e.PickupTime, 0.020, 0.002);
            EXPECT_NEAR(e.DropoutTime, 0.015, 0.002);
            EXPECT_FALSE(emulator.Receiving());
        }
}

TEST_F(SimpleReleRunTest, APhaseWhoseFirstOutputIsLostWhileALaterOneGetsThroughGoesAgain) {
    // Each characteristic measured alone; the line loses the phase's first output (its initial
    // value) or the measurement's first (the ramp's start), and the test set takes the output
    // after it. Its report passes the lost one over: the phase goes again from a stop and
    // measures the relay, never "did not operate".
    TDataSimpleRele rele;
    IntermediateRelay(rele, emulator);
    rele.ExperimentCount = 1;
    Prepare(rele);
    struct Case {
        TReleCharacteristic measured;
        size_t lost;  // the run's DC output that is lost: 2 the initial value, 3 what follows
    };
    for (const Case c : {Case{rcPickup, 2}, Case{rcPickup, 3}, Case{rcDropout, 2},
                         Case{rcDropout, 3}, Case{rcPickupTime, 2}, Case{rcDropoutTime, 2}}) {
        SCOPED_TRACE(std::to_string(c.measured) + ", output " + std::to_string(c.lost));
        rele.MeasurePickup = c.measured == rcPickup;
        rele.MeasureDropout = c.measured == rcDropout;
        rele.MeasurePickupTime = c.measured == rcPickupTime;
        rele.MeasureDropoutTime = c.measured == rcDropoutTime;
        messages.Clear();
        ASSERT_TRUE(RunBeforeSettled());
        const size_t stops = Commands(CmdStop).size();
        const uint64_t untaken = link->UntakenOutputs();
        const auto spoil = SpoilDCOutputAfter(c.lost - 1);
        run->btStartClick();
        ASSERT_TRUE(Finish());
        EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
        EXPECT_EQ(link->UntakenOutputs() - untaken, 1u);
        EXPECT_EQ(Commands(CmdStop).size() - stops, 2u);  // the phase's again, the run's end
        ASSERT_EQ(rele.Experiments.size(), 1u);
        const TResultControl& e = *rele.Experiments[0];
        switch (c.measured) {
            case rcPickup:
                EXPECT_GT(e.Pickup, 70);
                EXPECT_LT(e.Pickup, 72);
                break;
            case rcDropout:
                EXPECT_LT(e.Dropout, 35);
                EXPECT_GT(e.Dropout, 33);
                break;
            case rcPickupTime:
                EXPECT_NEAR(e.PickupTime, 0.020, 0.002);
                break;
            default:
                EXPECT_NEAR(e.DropoutTime, 0.015, 0.002);
                break;
        }
    }
}

TEST_F(SimpleReleRunTest, ATickThatComesLateStepsTheRampNoFurtherThanAnyOther) {
    // The current relay with a ramp time of 5 s. Just below each level the program is busy and
    // the run's tick comes 250 ms late. The ramp waits for it and makes a step of its own
    // size: the value taken at the switching is within one step of the relay's level (a ramp
    // that moved by the time since the tick before would pass the level by five steps there).
    TDataCurrentRele rele;
    CurrentRelay(rele, emulator, 5);
    rele.MeasurePickupTime = rele.MeasureDropoutTime = false;
    Prepare(rele);
    for (const TChangeLaw law : {clLinear, clNonLinear}) {
        SCOPED_TRACE(law == clLinear ? "linear" : "non-linear");
        rele.Law = law;
        // One tick's step of the law at a level, towards the phase's target.
        const auto step = [&](double level, double target) {
            const double tick = 0.055;
            return law == clLinear ? (rele.ValueEnd - rele.ValueBegin) * tick / rele.RampTime
                                   : std::fabs(target - level) * tick / (rele.RampTime + tick);
        };
        // Within 0.05 A below the level of the phase under way (as the ramp goes).
        const HeldTick held(loop, run->tmTimePn, [&] {
            const bool pickup = rele.Characteristic == rcPickup;
            const double v = rele.Value;
            if (run->PhaseDone || !(pickup ? v > 1.95 && v < 2.0 : v > 1.8 && v < 1.85)) return -1;
            return int(rele.Characteristic);
        });
        ASSERT_TRUE(RunBeforeSettled());
        run->btStartClick();
        ASSERT_TRUE(Finish());
        EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
        EXPECT_TRUE(held.Held(rcPickup) && held.Held(rcDropout));
        ASSERT_EQ(rele.Experiments.size(), 1u);
        const TResultControl& e = *rele.Experiments[0];
        // The step that crossed the level was out when the contact changed.
        EXPECT_GT(e.Pickup, 2.0);
        EXPECT_LE(e.Pickup, 2.0 + step(2.0, rele.ValueEnd) + 1e-3);
        EXPECT_LT(e.Dropout, 1.8);
        EXPECT_GE(e.Dropout, 1.8 - step(1.8, rele.ValueBegin) - 1e-3);
    }
}

TEST_F(SimpleReleRunTest, APhaseTheRelayDidNotBeginAtRestGoesAgainOnceThenOneBox) {
    // The output mask switches the relay off after each drop-out time; the next experiment's
    // pick-up time begins from a stop. The line loses that stop: the link sends it again, and
    // the phase waits for the test set's word on it. Where the test set takes none of the
    // link's sends, nothing of the phase goes over the outputs it may still have on: the run
    // ends with one box that says the line's noise and names the phase, the first experiment
    // kept. A contact open at rest that closes after the first
    // experiment and stays so (the relay did not return) is no "did not operate" in the
    // second: the phase goes again once, then one box naming it. A contact closed at rest (a
    // break contact, a contact through an intermediate relay) that stays so is a relay that did
    // not operate.
    TDataSimpleRele rele;
    MaskedRelay(rele, emulator);
    Prepare(rele, true);
    enum class Closed { No, InTheRun, AtRest };
    struct Case {
        const char* name;
        int stopsLost;
        Closed closed;
        std::vector<uint8_t> codes;  // stops, masks and new outputs, in order
        std::string box;
    };
    const std::string notReset = "Реле не вернулось в исходное состояние!\nПрерван опыт ";
    const std::vector<Case> cases = {
        {"stop lost once",
         1,
         Closed::No,
         {CmdDCStep, CmdRelayChannelMask, CmdStop, CmdDCStep, CmdRelayChannelMask, CmdStop},
         ""},
        {"every send of the stop lost",
         3,
         Closed::No,
         {CmdDCStep, CmdRelayChannelMask, CmdStop},
         std::string(kLineNoiseText) + "\nПрерван опыт 2 из 2: Время срабатывания."},
        {"contact closed after the first experiment",
         0,
         Closed::InTheRun,
         {CmdDCStep, CmdRelayChannelMask, CmdStop, CmdDCStep, CmdStop, CmdDCStep, CmdStop},
         notReset + "2 из 2: Время срабатывания."},
        {"contact closed at rest", 0, Closed::AtRest, {CmdDCStep, CmdStop}, kNotPickedUpText}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.Clear();
        emulator.Device.ForceInput(2, c.closed == Closed::AtRest ? 1 : -1);
        const int closedAtRest = c.closed == Closed::AtRest ? 1 : 0;
        ASSERT_TRUE(Await(
            loop, [&] { return (link->BinaryInputs() >> 2 & 1) == closedAtRest; },
            "the test set's report of the contact as it is at rest", 3000));
        ASSERT_TRUE(RunBeforeSettled());
        emulator.ClearLog();
        if (c.stopsLost > 0) emulator.LoseCommands(CmdStop, c.stopsLost);
        Timer close(5, {}, &loop);
        close.OnTimer = [&] {
            if (rele.Experiments.empty() || !(rele.Experiments[0]->DropoutTime > 0)) return;
            close.SetEnabled(false);
            emulator.Device.ForceInput(2, 1);
        };
        close.SetEnabled(c.closed == Closed::InTheRun);
        run->btStartClick();
        ASSERT_TRUE(Finish(200000));
        std::vector<uint8_t> codes;
        for (const auto& l : emulator.Log())
            if (l.Cmd.Code == CmdRelayChannelMask || l.Cmd.Code == CmdStop ||
                (l.Cmd.Code == CmdDCStep && !(l.Cmd.Data[0] & OutputFlagLive)))
                codes.push_back(l.Cmd.Code);
        EXPECT_EQ(codes, c.codes);
        ASSERT_TRUE(Await(
            loop, [&] { return !emulator.Running(); }, "the run's stop", 1000));
        EXPECT_EQ(BegunOverRunning(), 0);
        if (c.closed == Closed::No && c.stopsLost == 3) {
            // The run's own stop at its end gets through before its box opens: the box says
            // the line's noise and what was cut, and nothing more is said.
            EXPECT_EQ(SettledBoxes(), std::vector<std::string>{c.box});
            ASSERT_EQ(rele.Experiments.size(), 1u);
            EXPECT_NEAR(rele.Experiments[0]->PickupTime, 0.020, 0.002);
            EXPECT_NEAR(rele.Experiments[0]->DropoutTime, 0.015, 0.002);
        } else if (c.closed == Closed::No) {
            EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
            ASSERT_EQ(rele.Experiments.size(), 2u);
            for (const auto& e : rele.Experiments) {
                EXPECT_NEAR(e->PickupTime, 0.020, 0.002);
                EXPECT_NEAR(e->DropoutTime, 0.015, 0.002);
            }
        } else {
            EXPECT_EQ(messages.Texts(), std::vector<std::string>{c.box});
            EXPECT_EQ(rele.Experiments.size(), c.closed == Closed::InTheRun ? 1u : 0u);
        }
    }
    emulator.Device.ForceInput(2, -1);
}

TEST_F(SimpleReleRunTest, SwitchingDuringThePreparationDoesNotCount) {
    // Only the drop-out: its initial value picks the relay up during the pause.
    TDataSimpleRele rele;
    IntermediateRelay(rele, emulator);
    rele.ExperimentCount = 1;
    rele.MeasurePickup = rele.MeasurePickupTime = rele.MeasureDropoutTime = false;
    Start(rele);
    ASSERT_TRUE(Finish());
    ASSERT_EQ(rele.Experiments.size(), 1u);
    EXPECT_LT(rele.Experiments[0]->Dropout, 35);
    EXPECT_GT(rele.Experiments[0]->Dropout, 33);
}

TEST_F(SimpleReleRunTest, OnASlowLineTheValuesAreThoseTheTestSetHadOutAtTheSwitching) {
    // The current relay ramped at 0.055 A a tick; the test set's reports come 200 ms late, so
    // the ramp is four ticks further on when a switching is heard.
    TDataCurrentRele rele;
    CurrentRelay(rele, emulator, 3.5);
    emulator.ReplyDelayMs = 200;
    Start(rele);
    ASSERT_TRUE(Finish());
    EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
    ASSERT_EQ(rele.Experiments.size(), 1u);
    ExpectTheCurrentRelaysValues(*rele.Experiments[0]);
}

TEST_F(SimpleReleRunTest, ASwitchingWithinThePhaseLimitCountsThoughItsReportComesAfterIt) {
    // The pick-up time only: the relay operates 9.95 s after the step, the phase limit is
    // 10 s. The report comes 300 ms late; or a slow line brings the step itself to the test set
    // 0.35 s after it was sent, so that the relay operates 10.3 s after the sending, past the
    // phase's limit by the run's clock but within it by the test set's.
    TDataSimpleRele rele;
    IntermediateRelay(rele, emulator);
    rele.RampTime = 0;
    rele.PauseTime = 0;  // the run's outputs and the step go out together
    rele.ExperimentCount = 1;
    rele.MeasurePickup = rele.MeasureDropout = rele.MeasureDropoutTime = false;
    emulator.Device.Clear();
    emulator.Device.AddElement({2, 0, 70, false, 9.95, 0.5, 0.015});
    Prepare(rele);
    struct Case {
        const char* what;
        int replyDelayMs;
        double lineRate;  // bytes/s towards the test set; 0 as fast as they come
    };
    // On the slow line the run's first output, the initial value and the step, 14 bytes each,
    // take 0.35 s.
    for (const Case c : {Case{"reports 300 ms late", 300, 0}, Case{"a slow line", 0, 120}}) {
        SCOPED_TRACE(c.what);
        loop.Advance(1000);
        emulator.ReplyDelayMs = c.replyDelayMs;
        emulator.LineRate = c.lineRate;
        run->btStartClick();
        ASSERT_TRUE(Finish());
        EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
        ASSERT_EQ(rele.Experiments.size(), 1u);
        EXPECT_NEAR(rele.Experiments[0]->PickupTime, 9.95, 0.002);
    }
}

TEST_F(SimpleReleRunTest, APhasesOutputTheLineLosesGoesAgainAndLostTwiceCutsTheRun) {
    // The line loses or garbles the step of a pick-up time measurement: the test set never
    // applies it and reports nothing of it, though it answers. The measurement goes again from
    // a stop; its step lost again, the run ends with one box naming the phase and saying what
    // the line did, the link not said lost. No relay is said not to have operated that never
    // got its voltage (the phase's limit is 35 s: a phase left to it would show).
    TDataSimpleRele rele;
    IntermediateRelay(rele, emulator);
    rele.ExperimentCount = 1;
    rele.MeasurePickup = rele.MeasureDropout = rele.MeasureDropoutTime = false;
    Prepare(rele);
    struct Case {
        const char* name;
        bool garble;
        bool again;  // the step of the measurement that goes again is lost too
    };
    for (const Case c : {Case{"lost once", false, false}, Case{"garbled once", true, false},
                         Case{"lost twice", false, true}}) {
        SCOPED_TRACE(c.name);
        messages.Clear();
        ASSERT_TRUE(RunBeforeSettled());
        // The step follows the run's first output and the phase's initial value after the
        // pause; going again, the stop's zero output and the initial value.
        const size_t before = Commands(CmdDCStep).size();
        size_t spoilAt = before + 2;
        Timer spoil(5, {}, &loop);
        spoil.OnTimer = [&] {
            if (Commands(CmdDCStep).size() < spoilAt) return;
            if (c.garble)
                emulator.GarbleCommand(CmdDCStep);
            else
                emulator.LoseCommands(CmdDCStep);
            spoilAt = c.again && spoilAt == before + 2 ? before + 4 : SIZE_MAX;
        };
        spoil.SetEnabled(true);
        const int64_t start = loop.NowMs();
        run->btStartClick();
        ASSERT_TRUE(Finish());
        EXPECT_LT(loop.NowMs() - start, 15000);
        if (c.again) {
            EXPECT_EQ(messages.Texts(), std::vector<std::string>{
                                            "Помехи на линии связи с установкой!\nПрерван опыт 1 "
                                            "из 1: Время срабатывания."});
            EXPECT_TRUE(link->Connected);
            EXPECT_TRUE(rele.Experiments.empty());
        } else {
            EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
            ASSERT_EQ(rele.Experiments.size(), 1u);
            EXPECT_NEAR(rele.Experiments[0]->PickupTime, 0.020, 0.002);
        }
    }
}

TEST_F(SimpleReleRunTest, APickUpReportTheLineLosesStopsTheRampAndTheMeasurementGoesAgain) {
    // The current relay, 0.5 to 4 A in 5 s: the line loses the test set's report that it
    // picked up at 2 A, on a fast line and on one whose reports come 300 ms late; once, or at
    // the repeat's pick-up too. The next ramp step's report carries the count of the test set's
    // reports: the loss is found within a loop of the line and the test set stopped at once
    // (the current never ramps on past the pick-up by more than that loop), and the pick-up is
    // measured again from a stop: every value is the relay's, no "did not operate", no box.
    // Lost twice: one box says the line spoils the reports, and the test set is left idle.
    TDataCurrentRele rele;
    CurrentRelay(rele, emulator, 5);
    Prepare(rele);
    constexpr double kAmperesPerSecond = 3.5 / 5;
    for (const int delayMs : {0, 300})
        for (const int lost : {1, 2}) {
            SCOPED_TRACE(std::to_string(lost) + " lost, reports " + std::to_string(delayMs) +
                         " ms late");
            emulator.ReplyDelayMs = delayMs;
            ASSERT_TRUE(RunBeforeSettled());
            messages.Clear();
            // Ia when a trip's report was lost, and the most the test set put on after it until
            // it stopped; the repeat's pick-up lost too when asked.
            struct Lost {
                double atTrip = 0, most = 0;
            };
            std::vector<Lost> trips;
            const size_t lostBefore = emulator.RepliesLost();
            bool following = false, armedAgain = lost < 2;
            const int model = emulator.AddModel([&] {
                const double ia = emulator.Effective()[3];
                if (emulator.RepliesLost() - lostBefore > trips.size()) {
                    trips.push_back({ia, ia});
                    following = true;
                }
                if (following && emulator.Running())
                    trips.back().most = std::max(trips.back().most, ia);
                else
                    following = false;
                if (!armedAgain && trips.size() == 1 && !following && emulator.Running() &&
                    ia > 1.0 && ia < 1.9) {
                    armedAgain = true;
                    emulator.LoseReports(ReplyType::InputEvents);
                }
            });
            // The phase's preparation changes no contact: the first change is the pick-up.
            emulator.LoseReports(ReplyType::InputEvents);
            run->btStartClick();
            ASSERT_TRUE(Finish());
            emulator.RemoveModel(model);
            ASSERT_EQ(trips.size(), size_t(lost));
            for (const Lost& t : trips) {
                EXPECT_GT(t.atTrip, 1.99);
                EXPECT_LT(t.most - t.atTrip, kAmperesPerSecond * (0.15 + delayMs / 1000.0));
            }
            ASSERT_TRUE(Await(
                loop, [&] { return !emulator.Running(); }, "the test set idle", 5000));
            if (lost == 2) {
                ASSERT_EQ(messages.Count(), 1u);
                EXPECT_EQ(messages.Texts()[0].rfind(
                              "Помехи на линии связи с установкой!\nПрерван опыт 1 из 1", 0),
                          0u)
                    << messages.Texts()[0];
                EXPECT_TRUE(rele.Experiments.empty());
                continue;
            }
            EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
            ASSERT_EQ(rele.Experiments.size(), 1u);
            ExpectTheCurrentRelaysValues(*rele.Experiments[0]);
        }
}

TEST_F(SimpleReleRunTest, AChatteringContactOnASlowLineCountsForItsOwnPhaseOnly) {
    // The contact bounces twice, 60 ms apart, after each change, and the reports come late:
    // the switching of a preparation, and its chatter, arrive when the measurement after the
    // pause has begun. The pauses are the shortest after which the chatter has settled, and
    // longer; the measurements all four in a row, and the drop-out ones alone (their
    // preparation picks the relay up).
    TDataSimpleRele rele;
    IntermediateRelay(rele, emulator);
    rele.ExperimentCount = 1;
    emulator.ContactBounces = 2;
    Prepare(rele);
    struct Measured {
        bool pickup, dropout, pickupTime, dropoutTime;
    };
    for (const Measured m : {Measured{true, true, true, true}, Measured{false, true, false, false},
                             Measured{false, false, false, true}})
        for (const int delayMs : {200, 300, 700})
            for (const double pause : {0.2, 0.5}) {
                SCOPED_TRACE(std::to_string(delayMs) + " ms late, pause " + std::to_string(pause) +
                             (m.pickup    ? ", all four"
                              : m.dropout ? ", drop-out"
                                          : ", its time"));
                rele.MeasurePickup = m.pickup;
                rele.MeasureDropout = m.dropout;
                rele.MeasurePickupTime = m.pickupTime;
                rele.MeasureDropoutTime = m.dropoutTime;
                emulator.ReplyDelayMs = delayMs;
                rele.PauseTime = pause;
                loop.Advance(1000);
                run->btStartClick();
                ASSERT_TRUE(Finish());
                EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
                ASSERT_EQ(rele.Experiments.size(), 1u);
                const TResultControl& e = *rele.Experiments[0];
                if (m.pickup) {
                    EXPECT_GT(e.Pickup, 70);
                    EXPECT_LT(e.Pickup, 72);
                }
                if (m.dropout) {
                    EXPECT_LT(e.Dropout, 35);
                    EXPECT_GT(e.Dropout, 33);
                }
                if (m.pickupTime) EXPECT_NEAR(e.PickupTime, 0.020, 0.002);
                if (m.dropoutTime) EXPECT_NEAR(e.DropoutTime, 0.015, 0.002);
            }
}

TEST_F(SimpleReleRunTest, RelayThatNeverOperatesStopsTheRunWithAWarning) {
    TDataSimpleRele rele;
    IntermediateRelay(rele, emulator);
    emulator.Device.Clear();
    rele.RampTime = 1;
    Start(rele);
    ASSERT_TRUE(Finish(60000));
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.Texts()[0], "Реле не сработало. Проверте заданные параметры!");
    EXPECT_TRUE(rele.Experiments.empty());
    EXPECT_FALSE(link->RegimeActive);
    EXPECT_TRUE(Await(
        loop, [&] { return !emulator.Running(); }, "the stop byte", 1000));
    // The phase limit: five ramp times and ten seconds after the pause.
    EXPECT_NEAR(run->PhaseSeconds, 15, 0.1);

    // A relay that picks up but never returns.
    messages = ScriptedMessages();
    emulator.Device.AddElement({2, 0, 70, false, 0.02, 0.0, 0});
    run->btStartClick();
    ASSERT_TRUE(Finish(60000));
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.Texts()[0], "Реле не возвратилось. Проверте заданные параметры!");
    EXPECT_EQ(rele.Experiments.size(), 1u);  // the pick-up was recorded
}

TEST_F(SimpleReleRunTest, StopDuringAPauseStartsNothingMore) {
    TDataSimpleRele rele;
    IntermediateRelay(rele, emulator);
    rele.PauseTime = 100;  // long pauses
    Prepare(rele);
    Timer stop(1000, {}, &loop);
    int clicks = 0;
    stop.OnTimer = [&] {
        stop.SetEnabled(false);
        ++clicks;
        run->btStartClick();  // the blinking "Стоп"
    };
    stop.SetEnabled(true);
    const int64_t t0 = loop.NowMs();
    run->btStartClick();  // returns when the stopped pause gives up
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(run->Running);
    EXPECT_TRUE(run->Stopped);
    EXPECT_LT(loop.NowMs() - t0, 2000);  // the stop did not wait out the 100 s pause
    const size_t outputs = Commands(CmdDCStep).size();
    loop.Advance(5000);
    EXPECT_EQ(Commands(CmdDCStep).size(), outputs);
    EXPECT_TRUE(rele.Experiments.empty());
    EXPECT_TRUE(messages.Texts().empty());
}

TEST_F(SimpleReleRunTest, ATestSetLostDuringARunEndsItKeepingTheExperimentsDone) {
    TDataSimpleRele rele;
    IntermediateRelay(rele, emulator);
    rele.ExperimentCount = 2;
    Prepare(rele);
    // Cut in the pause before the second experiment's first measurement, or during it. The box
    // names the outputs the silent test set may hold: those the run put on since its last stop.
    for (const Cut how : {Cut::Stall, Cut::Vanish})
        for (const int64_t afterMs : {300, 1500}) {
            SCOPED_TRACE(std::string(Name(how)) + " " + std::to_string(afterMs));
            messages.Clear();
            run->Numbers.clear();
            run->btStartClick();
            ASSERT_TRUE(loop.AdvanceUntil([&] { return run->Numbers.size() == 2; }, 60000, 5));
            loop.Advance(afterMs);
            CutTestSet(how);
            ASSERT_TRUE(Finish(60000));
            // The first experiment stays measured; the second is the cut one, and nothing of
            // the complete run before (every iteration but the first follows one) is left.
            ASSERT_EQ(rele.Experiments.size(), 1u);
            EXPECT_GT(rele.Experiments[0]->Pickup, 70);
            EXPECT_NEAR(rele.Experiments[0]->DropoutTime, 0.015, 0.002);
            EXPECT_EQ(messages.Texts(),
                      std::vector<std::string>{
                          "Нет связи с устройством!\nМогут оставаться включёнными выходы: Ua.\n"
                          "Прерван опыт 2 из 2: Срабатывание."});
            EXPECT_FALSE(link->Connected);
            EXPECT_EQ(run->Locks.back(), false);
            EXPECT_EQ(run->StartCaption, "Старт");

            ASSERT_TRUE(BringBack(how));
            messages.Clear();
            run->btStartClick();
            ASSERT_TRUE(Finish());
            EXPECT_TRUE(messages.Texts().empty());
            EXPECT_EQ(rele.Experiments.size(), 2u);
        }
}

TEST_F(SimpleReleRunTest, AStopOnATestSetThatSaysNothingIsSaidWithin2s) {
    // The current relay's pick-up ramp is at Ia 1.2 to 1.6 A when the test set falls silent
    // (it takes what it is sent and answers nothing), and the user presses Stop: soon enough to
    // stand within 2 s on a loaded machine one box says the link is lost and names the output
    // the test set may hold and the measurement the Stop cut; the link counts
    // as lost, and the window is back at "Старт" with no experiment. The test set answering
    // again, the next Start measures the relay with no box.
    TDataCurrentRele rele;
    CurrentRelay(rele, emulator, 5);
    Prepare(rele);
    bool silent = false;
    const int model = emulator.AddModel([&] {
        const double ia = emulator.Effective()[3];
        if (!silent && run->Running && !run->PhaseDone && ia >= 1.2 && ia <= 1.6)
            silent = emulator.Mute = true;
    });
    int64_t stoppedMs = -1;
    Timer stop(1, {}, &loop);
    stop.OnTimer = [&] {
        if (!silent) return;
        stop.SetEnabled(false);
        stoppedMs = loop.NowMs();
        run->btStartClick();  // "Стоп"
    };
    stop.SetEnabled(true);
    run->btStartClick();
    ASSERT_TRUE(Await(
        loop, [&] { return stoppedMs >= 0; }, "the ramp at 1.2 A", 20000));
    emulator.RemoveModel(model);
    ASSERT_TRUE(Await(
        loop, [&] { return messages.Count() > 0; }, "the box", 10000));
    EXPECT_LE(loop.NowMs() - stoppedMs, 1500);
    loop.Advance(5000);
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"Нет связи с устройством!\nМогут оставаться включёнными "
                                       "выходы: Ia.\nПрерван опыт 1 из 1: Срабатывание."});
    EXPECT_FALSE(link->Connected);
    EXPECT_FALSE(run->Running);
    EXPECT_EQ(run->StartCaption, "Старт");
    EXPECT_TRUE(rele.Experiments.empty());

    emulator.Mute = false;
    ASSERT_TRUE(RunBeforeSettled());
    messages.Clear();
    run->btStartClick();
    ASSERT_TRUE(Finish());
    EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
    ASSERT_EQ(rele.Experiments.size(), 1u);
    ExpectTheCurrentRelaysValues(*rele.Experiments[0]);
}

TEST_F(SimpleReleRunTest, StartNeedsACharacteristicAndTheLink) {
    TDataSimpleRele rele;
    rele.MeasurePickup = rele.MeasureDropout = rele.MeasurePickupTime = rele.MeasureDropoutTime =
        false;
    run = std::make_unique<RecordingRun>();
    run->Rele = &rele;
    EXPECT_FALSE(run->StartRun());
    EXPECT_EQ(messages.Texts().back(), "Не выбрана ни одна характеристика реле!");
    rele.MeasurePickup = true;
    emulator.Mute = true;  // the port is there, the test set does not answer
    EXPECT_FALSE(run->StartRun());
    // The box names the port that does not answer, and where another is chosen.
    EXPECT_EQ(messages.Texts().back().rfind("Нет связи с устройством!\nПорт COM", 0), 0u);
    EXPECT_NE(messages.Texts().back().find("): открыт, но установка не отвечает.\n"),
              std::string::npos);
    EXPECT_FALSE(run->Running);
    EXPECT_TRUE(run->Locks.empty());
}

// ---- acceptance of switchings ----------------------------------------------------------------

class Acceptance : public ::testing::Test {
protected:
    void SetUp() override {
        rele.Contact = 4;
        run.Rele = &rele;
        run.PhaseDone = false;
    }
    void Trips(std::initializer_list<std::pair<int, double>> t) {
        for (auto [state, time] : t) rele.Trips.TripsIn[4].push_back({state, time, time});
    }
    TDataSimpleRele rele;
    RecordingRun run;
};

TEST_F(Acceptance, WithoutTheFilterTheFirstSwitchingCountsAtOnce) {
    Trips({{1, 1.000}, {0, 1.002}, {1, 1.004}});
    run.CheckContact();
    EXPECT_TRUE(run.EventSeen);
    EXPECT_EQ(run.EventTime, 1.000);
}

TEST_F(Acceptance, TheFilterKeepsTheLastOfABurst) {
    rele.BounceFilter = true;
    rele.BounceTime = 5;
    Trips({{1, 1.000}, {0, 1.002}, {1, 1.004}});
    run.CheckContact();
    EXPECT_FALSE(run.EventSeen);
    EXPECT_EQ(rele.Trips.TripsIn[4].size(), 1u);
    run.CheckContact();  // the second tick on which it stands alone
    EXPECT_TRUE(run.EventSeen);
    EXPECT_EQ(run.EventTime, 1.004);
}

TEST_F(Acceptance, TheFilterAcceptsASwitchingFollowedLater) {
    rele.BounceFilter = true;
    rele.BounceTime = 5;
    Trips({{1, 1.000}, {0, 1.006}});
    run.CheckContact();
    EXPECT_TRUE(run.EventSeen);
    EXPECT_EQ(run.EventTime, 1.000);
}

TEST_F(Acceptance, ABurstThatCancelsOutLeavesNothing) {
    rele.BounceFilter = true;
    rele.BounceTime = 5;
    Trips({{1, 1.000}, {0, 1.001}});
    run.CheckContact();
    run.CheckContact();
    EXPECT_FALSE(run.EventSeen);
    EXPECT_EQ(run.PendingTicks, 0);
    EXPECT_TRUE(rele.Trips.TripsIn[4].empty());
}

TEST_F(Acceptance, NothingWhileAResultIsRecorded) {
    Trips({{1, 1.000}});
    run.PhaseDone = true;
    run.CheckContact();
    EXPECT_FALSE(run.EventSeen);
    EXPECT_EQ(run.PendingTicks, 0);
}

TEST_F(Acceptance, EventsBecomeTripsWhileARegimeRuns) {
    VirtualEventLoop loop;
    TDataModuleCom link(&loop);
    DataModuleCom = &link;
    link.RegimeActive = true;
    link.BinaryInputEvents = {{1, 1}, {4, 1}};
    link.BinaryInputEventTime = 0.75;
    run.PhaseDone = true;  // a switching of the preparation
    run.ContactEvents();
    EXPECT_EQ(run.TripIndex, 1);
    ASSERT_EQ(rele.Trips.TripsIn[4].size(), 1u);
    EXPECT_EQ(rele.Trips.TripsIn[4][0].Time, 0.75);
    EXPECT_EQ(rele.Trips.TripsIn[4][0].State, 1);
    EXPECT_TRUE(run.Lamp);

    run.PhaseDone = false;
    link.BinaryInputEvents = {{4, 0}};
    run.ContactEvents();
    EXPECT_EQ(run.TripIndex, 1);
    EXPECT_EQ(rele.Trips.TripsIn[4].size(), 2u);
    EXPECT_FALSE(run.Lamp);

    // A pick-up and a release in one report (another input between them): both are kept, in
    // order, and the lamp shows the last.
    link.BinaryInputEvents = {{4, 1}, {2, 1}, {4, 0}};
    link.BinaryInputEventTime = 1.25;
    run.ContactEvents();
    ASSERT_EQ(rele.Trips.TripsIn[4].size(), 4u);
    EXPECT_EQ(rele.Trips.TripsIn[4][2].State, 1);
    EXPECT_EQ(rele.Trips.TripsIn[4][3].State, 0);
    EXPECT_EQ(rele.Trips.TripsIn[4][3].Time, 1.25);
    EXPECT_FALSE(run.Lamp);
    // While a result is recorded each of them is skipped.
    run.PhaseDone = true;
    link.BinaryInputEvents = {{4, 1}, {4, 0}};
    run.ContactEvents();
    EXPECT_EQ(run.TripIndex, 3);
    EXPECT_EQ(rele.Trips.TripsIn[4].size(), 6u);

    // Outside a run only the lamp follows.
    link.RegimeActive = false;
    link.BinaryInputEvents = {{4, 1}};
    run.ContactEvents();
    EXPECT_TRUE(run.Lamp);
    EXPECT_EQ(rele.Trips.TripsIn[4].size(), 6u);
    DataModuleCom = nullptr;
}

TEST(SimpleReleRunValues, ProgressRangeAndPhaseLimit) {
    const TProgressRange r = ProgressRangeFor(50, 45);
    EXPECT_EQ(r.Min, 9000);
    EXPECT_EQ(r.Max, 10000);
    EXPECT_DOUBLE_EQ(r.Scale, 200);
    const TProgressRange flat = ProgressRangeFor(20, 20);
    EXPECT_EQ(flat.Max, 1000);
    EXPECT_EQ(ProgressRangeFor(0, 0).Scale, 0);
    TDataSimpleRele rele;
    rele.RampTime = 2;
    rele.SetPickupTime = 1;
    EXPECT_DOUBLE_EQ(PhaseTimeoutFor(rele), 22);
    rele.RampTime = 1e308;
    EXPECT_DOUBLE_EQ(PhaseTimeoutFor(rele), 1e6);
}

}  // namespace
