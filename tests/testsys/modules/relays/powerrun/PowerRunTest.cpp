// Each test of the power-relay run against the emulated test set, with a directional relay of
// known zone and sensitivity on binary input 1, on virtual time; a slow line, an output the
// line lost, a lost link.

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "graphlib/core/NumericUtils.h"
#include "tests/testsys/modules/relays/HeldTick.h"
#include "tests/testsys/modules/relays/powerrun/PowerRunFixture.h"
#include "testsys/modules/relays/FormReportPRele.h"
#include "testsys/shell/link/TestSetPacking.h"

namespace {

using PowerRun = PowerRunFixture;

/// The zone of ZoneRelay swept at 2 degrees a tick: operates at 300 and returns at 64 rising;
/// returns at 296 and operates at 60 falling.
void ExpectZoneAroundZero(const TResZona& z) {
    EXPECT_EQ(z.Error, 0);
    EXPECT_EQ(z.OperateUp, 300);
    EXPECT_EQ(z.ReturnUp, 64);
    EXPECT_EQ(z.OperateDown, 60);
    EXPECT_EQ(z.ReturnDown, 296);
}

}  // namespace

// ---- creep ----

TEST_F(PowerRun, NoCreepGoesOnWithoutAQuestion) {
    ZoneRelay();
    d.TestFlags[ptkMoveU] = d.TestFlags[ptkMoveI] = true;
    d.TMax = 1;
    ASSERT_TRUE(RunToEnd());
    ASSERT_EQ(d.Results.size(), 2u);
    EXPECT_EQ(Verdict(ptkMoveU), "Самоход отсутствует!");
    EXPECT_EQ(Verdict(ptkMoveI), "Самоход отсутствует!");
    EXPECT_EQ(messages.Count(), 0u);
    // The run ended with the stop byte after its last output.
    ASSERT_TRUE(Await(
        loop, [&] { return !emulator.Running(); }, "the stop byte", 1000));
    const auto codes = emulator.Codes();
    const auto lastOutput = std::find(codes.rbegin(), codes.rend(), CmdACOutput);
    ASSERT_NE(lastOutput, codes.rend());
    EXPECT_NE(std::find(codes.rbegin(), lastOutput, CmdStop), lastOutput);
    EXPECT_FALSE(link->RegimeActive);
    EXPECT_TRUE(run->Stopped);
    EXPECT_EQ(run->StartText[prAutomatic], "Старт");
    EXPECT_FALSE(run->QuantityVisible);
}

TEST_F(PowerRun, CreepFoundAsksWhetherToGoOn) {
    ZoneRelay();
    relay->CreepVoltage = 100;
    d.TestFlags[ptkMoveU] = d.TestFlags[ptkMoveI] = true;
    d.TMax = 1;
    messages.Answer(mrNo);
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"Реле имеет самоход по напряжению! Продолжать?"});
    ASSERT_EQ(d.Results.size(), 1u);
    EXPECT_EQ(Verdict(ptkMoveU), "Существует самоход!");

    // Yes goes on with the next test.
    messages.Clear();
    messages.Answer(mrYes);
    ASSERT_TRUE(RunToEnd());
    ASSERT_EQ(d.Results.size(), 2u);
    EXPECT_EQ(Verdict(ptkMoveI), "Самоход отсутствует!");
}

TEST_F(PowerRun, TheCreepQuestionIsAskedOfAStoppedTestSetAndTheLinkGoesOnUnderIt) {
    // A creep found: the outputs go to zero by a change of the running output, which the line
    // loses here. The question is asked once the test set took a stop, and the user reads it
    // for 10 s: nothing is on at the test set while it stands, and the link's polls go on
    // under it. Yes goes on with the next test.
    ZoneRelay();
    relay->CreepVoltage = 100;
    d.TestFlags[ptkMoveU] = d.TestFlags[ptkMoveI] = true;
    d.TMax = 1;
    bool lossArmed = false, onUnderQuestion = false;
    const int model = emulator.AddModel([&] {
        // The zero change is the next output after the contact closed.
        if (!lossArmed && relay->Closed()) {
            lossArmed = true;
            emulator.LoseCommands(CmdACOutput, 1);
        }
        bool on = emulator.Running();
        for (double e : emulator.Effective()) on = on || e != 0;
        if (on && messages.Standing()) onUnderQuestion = true;
    });
    messages.HoldOpen(10000);
    messages.Answer(mrYes);
    ASSERT_TRUE(RunToEnd());
    emulator.RemoveModel(model);
    EXPECT_TRUE(lossArmed);
    ASSERT_EQ(messages.Texts(),
              std::vector<std::string>{"Реле имеет самоход по напряжению! Продолжать?"});
    const auto& question = messages.All()[0];
    EXPECT_GE(question.closedMs - question.openedMs, 10000);
    EXPECT_FALSE(onUnderQuestion);
    int polls = 0;
    for (const auto& c : emulator.Log())
        if (c.Cmd.Code == CmdPoll && c.TimeMs > question.openedMs && c.TimeMs < question.closedMs)
            ++polls;
    EXPECT_GE(polls, 8);
    EXPECT_EQ(Verdict(ptkMoveU), "Существует самоход!");
    EXPECT_EQ(Verdict(ptkMoveI), "Самоход отсутствует!");
    EXPECT_FALSE(emulator.Running());
}

TEST_F(PowerRun, ACreepWhoseStopTheTestSetNeverTakesEndsTheRunWithOneBoxAndNoQuestion) {
    // A creep found, and the line loses every send of the stop that takes the outputs off
    // before the question (the run's and the link's sends again): no question stands over a
    // test set that runs on, the run ends there with one box that says the line's noise, that
    // the test set did not stop and what it may have on, and the next test never begins. The
    // line good again, the link's stop gets through, and that is said.
    ZoneRelay();
    relay->CreepVoltage = 100;
    d.TestFlags[ptkMoveU] = d.TestFlags[ptkMoveI] = true;
    d.TMax = 1;
    bool lossArmed = false;
    const int model = emulator.AddModel([&] {
        if (!lossArmed && relay->Closed()) {
            lossArmed = true;
            emulator.LoseCommands(CmdStop, 1000);
        }
    });
    messages.HoldOpen(3000);
    ASSERT_TRUE(RunToEnd());
    emulator.RemoveModel(model);
    ASSERT_TRUE(lossArmed);
    ASSERT_TRUE(Await(
        loop, [&] { return messages.Count() > 0 && !messages.Standing(); }, "the box", 20000));
    const std::string moveU = TDataPowerRele::GetTestKindName(ptkMoveU);
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{std::string(kLineNoiseText) + "\n" + kNotStoppedText + "\n" +
                                       kOutputsMayBeOnText + "Ua.\nПрервана проверка \"" + moveU +
                                       "\" (1 из 2)."});
    EXPECT_TRUE(emulator.Running());
    ASSERT_EQ(d.Results.size(), 1u);
    EXPECT_EQ(Verdict(ptkMoveU), "Существует самоход!");
    EXPECT_EQ(d.FirstResult(ptkMoveI), nullptr);
    // The line good again: the link's stop gets through.
    messages.Clear();
    emulator.LoseCommands(CmdStop, 0);
    ASSERT_TRUE(Await(
        loop, [&] { return !emulator.Running(); }, "the test set stopped", 5000));
    ASSERT_TRUE(Await(
        loop, [&] { return messages.Count() > 0; }, "the word that it stopped", 5000));
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{kStoppedAfterAllText});
}

// ---- zone of action ----

TEST_F(PowerRun, ZoneThroughZeroFromBothSweeps) {
    ZoneRelay();
    d.TestFlags[ptkZona] = true;
    d.dFi = 2;
    ASSERT_TRUE(RunToEnd());
    auto* z = Result<TResZona>(ptkZona);
    ASSERT_NE(z, nullptr);
    ExpectZoneAroundZero(*z);
    EXPECT_EQ(Verdict(ptkZona), "Рабочая зона: -60.00° ..  60.00°; угол м.ч:   0.00°");
    EXPECT_EQ(d.ParamZona.Messages,
              (std::vector<std::string>{"1--я проверка [0..360°]:", "Угол возврата:  64.00°",
                                        "Угол срабатывания: 300.00°", "2--я проверка [360..0°]:",
                                        "Угол возврата: 296.00°", "Угол срабатывания:  60.00°"}));
    EXPECT_EQ(d.GraphKind, 0);
    // Every angle step went to the test set as a live change.
    const auto blocks = ACBlocks();
    ASSERT_GT(blocks.size(), 360u);
    for (const Bytes& b : blocks) EXPECT_EQ(b[0] & OutputFlagLive, OutputFlagLive);
}

TEST_F(PowerRun, ZoneAboveZeroGivesItsMaxTorqueAngle) {
    relay->MaxTorqueAngle = 90;
    relay->Setting = 70;  // cos 45 at 100 V, 1 A: 45 .. 135 degrees
    relay->ReturnRatio = 1;
    d.TestFlags[ptkZona] = true;
    d.dFi = 5;
    ASSERT_TRUE(RunToEnd());
    auto* z = Result<TResZona>(ptkZona);
    ASSERT_NE(z, nullptr);
    z->CalcZone();
    EXPECT_EQ(z->OperateUp, 45);
    EXPECT_EQ(z->OperateDown, 135);
    EXPECT_EQ(z->MaxTorqueAngle, 90);
}

TEST_F(PowerRun, ChatterWithinTheVibrationToleranceCountsOnce) {
    ZoneRelay();
    relay->Bounces = 2;  // back and forth again 60 and 120 ms after each change
    d.TestFlags[ptkZona] = true;
    d.dFi = 2;  // 2 degrees a tick: the chatter stays within 5 degrees
    // Also with the test set's reports 200 ms late: the sweep is four ticks further on when a
    // change is heard, the chatter's reports come when it is past the tolerance.
    for (const int delayMs : {0, 200}) {
        SCOPED_TRACE(delayMs);
        emulator.ReplyDelayMs = delayMs;
        ASSERT_TRUE(RunToEnd());
        auto* z = Result<TResZona>(ptkZona);
        ASSERT_NE(z, nullptr);
        ExpectZoneAroundZero(*z);
        EXPECT_EQ(d.ParamZona.Messages.size(), 6u);
    }
}

TEST_F(PowerRun, ZoneWithoutOperationEndsTheRun) {
    relay->Setting = 1000;  // never reached
    d.TestFlags[ptkZona] = d.TestFlags[ptkKReturn] = true;
    d.dFi = 5;
    ASSERT_TRUE(RunToEnd());
    ASSERT_EQ(d.Results.size(), 1u);
    EXPECT_EQ(Verdict(ptkZona), "Реле не сработало!");
}

TEST_F(PowerRun, ZoneBoundariesOfOneStateAreAnError) {
    relay->FlickerAngles = {100, 200};  // closed throughout, opening for a moment twice
    d.TestFlags[ptkZona] = true;
    d.dFi = 5;
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(Verdict(ptkZona), "Реле не возвратилось в исходное положение!");
}

// ---- sensitivity ----

TEST_F(PowerRun, SensitivityOperatesRisingAndReturnsFalling) {
    relay->Setting = 30;  // at 1 A and 0 degrees: operates at 30 V, returns below 27 V
    d.AutoFiMax = false;
    d.FiMax = 0;
    d.TestFlags[ptkKReturn] = true;
    d.dUdt = 5;
    // Also with the test set's reports 200 ms late, and 300 ms late with the ramp ending at
    // 30.5 V, about two ticks after the operation, before its report comes.
    struct Case {
        int delayMs;
        double uMax;
    };
    for (const Case c : {Case{0, 120}, Case{200, 120}, Case{300, 30.5}}) {
        SCOPED_TRACE(c.delayMs);
        emulator.ReplyDelayMs = c.delayMs;
        d.KReturnUmax = c.uMax;
        ASSERT_TRUE(RunToEnd());
        auto* k = Result<TResKReturn>(ptkKReturn);
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(k->Error, 0);
        // One tick of ramp is 0.275 V.
        EXPECT_NEAR(k->UOperate, 30, 0.3);
        EXPECT_NEAR(k->UReturn, 27, 0.3);
        EXPECT_NEAR(k->KReturn, 0.9, 0.02);
        EXPECT_LT(k->UReturn, k->UOperate);
    }
}

TEST_F(PowerRun, SensitivityWithoutOperation) {
    relay->Setting = 200;
    d.AutoFiMax = false;
    d.TestFlags[ptkKReturn] = true;
    d.dUdt = 50;
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(Verdict(ptkKReturn), "Реле не сработало!");
}

// ---- times and reset ----

TEST_F(PowerRun, OperateAndReturnTimesFromTheOutputStep) {
    relay->Setting = 30;
    relay->OperateDelay = 0.12;
    relay->ReturnDelay = 0.3;
    d.AutoFiMax = false;
    d.TestFlags[ptkTimeTrip] = d.TestFlags[ptkTimeReturn] = true;
    ASSERT_TRUE(RunToEnd());
    auto* trip = Result<TResTime>(ptkTimeTrip);
    auto* ret = Result<TResTime>(ptkTimeReturn);
    ASSERT_NE(trip, nullptr);
    ASSERT_NE(ret, nullptr);
    EXPECT_NEAR(trip->Time, 0.12, 0.005);
    EXPECT_NEAR(ret->Time, 0.3, 0.005);
}

TEST_F(PowerRun, AChatteringContactIsTimedByItsFirstChange) {
    // The contact chatters fast, back 5 ms after each change and again 5 ms later: the three
    // changes of its operation, and those of its return, come in before the run looks at them.
    // The times are the first change's. Three delays, so that the run's tick falls between the
    // changes of one of them at most.
    relay->Setting = 30;
    relay->Bounces = 2;
    relay->BounceInterval = 0.005;
    d.AutoFiMax = false;
    d.TestFlags[ptkTimeTrip] = d.TestFlags[ptkTimeReturn] = true;
    for (const double delay : {0.12, 0.14, 0.16}) {
        SCOPED_TRACE(delay);
        relay->OperateDelay = delay;
        relay->ReturnDelay = delay + 0.1;
        ASSERT_TRUE(RunToEnd());
        auto* trip = Result<TResTime>(ptkTimeTrip);
        auto* ret = Result<TResTime>(ptkTimeReturn);
        ASSERT_NE(trip, nullptr);
        ASSERT_NE(ret, nullptr);
        EXPECT_NEAR(trip->Time, delay, 0.005);
        EXPECT_NEAR(ret->Time, delay + 0.1, 0.005);
    }
}

TEST_F(PowerRun, TimesBeyondTMax) {
    relay->Setting = 30;
    relay->OperateDelay = 3;
    relay->ReturnDelay = 3;
    d.AutoFiMax = false;
    d.TMax = 1;
    d.TestFlags[ptkTimeTrip] = true;
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(Verdict(ptkTimeTrip), "Реле не сработало!");
}

TEST_F(PowerRun, ATestTheTestSetTookLateIsJudgedByItsOwnTime) {
    // A slow line brings the operate-time test's output to the test set 0.63 s after it was
    // sent: the relay (0.9 s) operates 1.53 s after the sending, past the test's T max of 1 s
    // by the run's clock but within it by the test set's. It operated.
    relay->Setting = 30;
    relay->OperateDelay = 0.9;
    d.AutoFiMax = false;
    d.TMax = 1;
    d.TestFlags[ptkTimeTrip] = true;
    // 30 bytes/s, a second's worth held in reserve, from the moment the test set holds the
    // settings the run sent as it began: the 50 bytes of the output take 0.63 s.
    const int model = emulator.AddModel([&] {
        if (run->Active && link->SentSettings().Held().Holds()) emulator.LineRate = 30;
    });
    ASSERT_TRUE(RunToEnd());
    emulator.RemoveModel(model);
    auto* trip = Result<TResTime>(ptkTimeTrip);
    ASSERT_NE(trip, nullptr);
    EXPECT_EQ(trip->Error, 0);
    EXPECT_NEAR(trip->Time, 0.9, 0.005);
}

TEST_F(PowerRun, ATestsOutputTheLineLosesIsSentAgainAndLostTwiceCutsTheRun) {
    // The line loses or garbles the output of the operate-time test: the test set never
    // applies it and reports nothing of it, though it answers. It is sent once more; lost
    // again, the run ends with one box naming the test and saying what the line did, the link
    // not said lost. No relay is judged that never got its power (T max 200 s: a test left to
    // its time limit would show).
    relay->Setting = 30;
    relay->OperateDelay = 0.12;
    d.AutoFiMax = false;
    d.TMax = 200;
    d.TestFlags[ptkTimeTrip] = true;
    for (const OutputSpoil& c : OutputSpoils(CmdACOutput)) {
        SCOPED_TRACE(c.Name);
        messages.Clear();
        c.Spoil();  // the run's first output is the test's
        const int64_t start = loop.NowMs();
        ASSERT_TRUE(RunToEnd());
        EXPECT_LT(loop.NowMs() - start, 10000);
        if (c.Cut) {
            EXPECT_EQ(messages.Texts(),
                      std::vector<std::string>{
                          std::string(kLineNoiseText) + "\nПрервана проверка \"" +
                          TDataPowerRele::GetTestKindName(ptkTimeTrip) + "\" (1 из 1)."});
            EXPECT_TRUE(link->Connected);
            EXPECT_TRUE(d.Results.empty());
        } else {
            EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
            auto* trip = Result<TResTime>(ptkTimeTrip);
            ASSERT_NE(trip, nullptr);
            EXPECT_NEAR(trip->Time, 0.12, 0.005);
        }
    }
}

TEST_F(PowerRun, ATestWithAStepTheTestSetNeverTookGoesAgainFromAStop) {
    // Sensitivity at 5 V/s, then the operate and return times; the line loses or garbles one
    // step a dozen ticks into the sensitivity's ramp. Every later step's report names its own
    // output, so the loss is found: the test goes again from a stop and measures what the
    // relay does, the values of a run that lost nothing, and the times after it are the
    // relay's (no "did not operate").
    relay->Setting = 30;
    relay->OperateDelay = 0.12;
    relay->ReturnDelay = 0.3;
    d.AutoFiMax = false;
    d.FiMax = 0;
    d.dUdt = 5;
    d.TestFlags[ptkKReturn] = d.TestFlags[ptkTimeTrip] = d.TestFlags[ptkTimeReturn] = true;
    ASSERT_TRUE(RunToEnd());
    ASSERT_NE(Result<TResKReturn>(ptkKReturn), nullptr);
    const TResKReturn whole = *Result<TResKReturn>(ptkKReturn);
    // The relay's delays go on the ramp: 0.6 V above the setting, 1.5 V below the return.
    EXPECT_NEAR(whole.UOperate, 30.6, 0.3);
    EXPECT_NEAR(whole.UReturn, 25.5, 0.3);
    const std::vector<std::pair<const char*, std::function<void()>>> spoils = {
        {"lost", [&] { emulator.LoseCommands(CmdACOutput); }},
        {"garbled", [&] { emulator.GarbleCommand(CmdACOutput); }}};
    for (const auto& [name, spoil] : spoils) {
        SCOPED_TRACE(name);
        messages.Clear();
        const size_t before = ACBlocks().size();
        const uint64_t untaken = link->UntakenOutputs();
        // The sensitivity's starts: its current on, no voltage yet, after other outputs.
        const auto starts = [&] {
            int n = 0;
            bool before = false;
            for (const Bytes& b : ACBlocks()) {
                const TOutputPhasors p = DecodeACOutputBlock(emulator.Scaling, b.data()).Phasors;
                const bool start = p.Magnitude[0] < 1e-3 && p.Magnitude[3] > 0.5;
                n += start && !before;
                before = start;
            }
            return n;
        };
        const auto startsBefore = starts();
        Timer watch(5, {}, &loop);
        watch.OnTimer = [&, spoil = spoil] {
            if (ACBlocks().size() < before + 12) return;
            watch.SetEnabled(false);
            spoil();
        };
        watch.SetEnabled(true);
        ASSERT_TRUE(RunToEnd());
        EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
        // The step was found never taken (the garbled block's bytes, taken for commands of
        // their own, may swallow outputs after it), and the test went again: its first output
        // twice.
        if (std::string(name) == "lost")
            EXPECT_EQ(link->UntakenOutputs() - untaken, 1u);
        else
            EXPECT_GE(link->UntakenOutputs() - untaken, 1u);
        EXPECT_EQ(starts() - startsBefore, 2);
        auto* k = Result<TResKReturn>(ptkKReturn);
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(k->Error, 0);
        // Within a tick of the ramp (0.275 V) of the whole run's.
        EXPECT_NEAR(k->UOperate, whole.UOperate, 0.2);
        EXPECT_NEAR(k->UReturn, whole.UReturn, 0.2);
        auto* trip = Result<TResTime>(ptkTimeTrip);
        auto* ret = Result<TResTime>(ptkTimeReturn);
        ASSERT_NE(trip, nullptr);
        ASSERT_NE(ret, nullptr);
        EXPECT_EQ(trip->Error, 0);
        EXPECT_NEAR(trip->Time, 0.12, 0.005);
        EXPECT_NEAR(ret->Time, 0.3, 0.005);
        EXPECT_EQ(d.Results.size(), 3u);
        EXPECT_FALSE(emulator.Receiving());
    }
}

TEST_F(PowerRun, ATickThatComesLateStepsTheRampNoFurtherThanAnyOther) {
    // Sensitivity at 5 V/s (0.275 V a tick): the relay operates at 30 V and returns below
    // 27 V. Just below each level the program is busy and the run's tick comes 250 ms late.
    // The ramp waits for it and makes a step of its own size: the voltages are within one step
    // of the relay's (a ramp that moved by the time since the tick before would pass the level
    // by five steps there).
    relay->Setting = 30;
    d.AutoFiMax = false;
    d.FiMax = 0;
    d.TestFlags[ptkKReturn] = true;
    d.dUdt = 5;
    const double step = 5 * 0.055;
    // Within 0.3 V before the level of the test's phase (as the ramp goes).
    const HeldTick held(loop, run->tmTimePn, [&] {
        if (!run->Active || run->Paused || d.TestKind != ptkKReturn) return -1;
        const int phase = d.KReturnPhase;
        const double u = d.UOut;
        return (phase == 1 ? u > 29.7 && u < 30 : u > 27 && u < 27.3) ? phase : -1;
    });
    ASSERT_TRUE(RunToEnd());
    EXPECT_TRUE(held.Held(1) && held.Held(2));
    auto* k = Result<TResKReturn>(ptkKReturn);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->Error, 0);
    // The step that crossed the level was out when the contact changed (the converters round
    // to a hundredth of a volt or so).
    EXPECT_GT(k->UOperate, 29.99);
    EXPECT_LT(k->UOperate, 30 + step + 0.01);
    EXPECT_LT(k->UReturn, 27.01);
    EXPECT_GT(k->UReturn, 27 - step - 0.01);
}

TEST_F(PowerRun, ATestTheRelayDidNotBeginAtRestGoesAgainOnceThenOneBox) {
    // The S(Phi) test after the zone: the line loses one voltage step of its second point, and
    // the test goes again from a stop, which the line loses too: the link sends it again, and
    // the test waits for the test set's word within its pause before it, and measures the relay
    // as a run that lost nothing. Where the test set takes none of the link's sends, nothing
    // begins over the point it had out (its current would turn from that point's angle, not
    // from nothing): the run ends at once with one box, which says the line's noise and the
    // test it cut, and the test set that took the stop of the run's end is said stopped.
    ZoneRelay();
    d.TestFlags[ptkZona] = d.TestFlags[ptkSUforFi] = true;
    d.dFi = 25;  // -60, -35, -10, 15, 40 and the end, 60
    d.ParamZona.TPause = 0.01;
    d.IFixSforFi = 2;
    d.dUdt = 40;  // 2.2 V a tick: 4.4 VA at 2 A
    ASSERT_TRUE(RunToEnd());
    ASSERT_NE(Result<TResSUforFi>(ptkSUforFi), nullptr);
    const std::vector<TCoord> whole = Result<TResSUforFi>(ptkSUforFi)->Points;
    ASSERT_EQ(whole.size(), 6u);
    ASSERT_NE(Result<TResZona>(ptkZona), nullptr);
    const TResZona zone = *Result<TResZona>(ptkZona);
    const std::string name = TDataPowerRele::GetTestKindName(ptkSUforFi);
    for (const int stopsLost : {1, 3}) {
        SCOPED_TRACE(std::to_string(stopsLost) + " stops lost");
        messages.Clear();
        const uint64_t untaken = link->UntakenOutputs();
        size_t mark = 0;
        Timer spoil(5, {}, &loop);
        spoil.OnTimer = [&] {
            if (mark == 0) {
                if (d.TestKind != ptkSUforFi || d.SUforFiPoint != 1 || d.UOut < 10) return;
                mark = ACBlocks().size();
                emulator.LoseCommands(CmdACOutput);
            } else if (ACBlocks().size() > mark) {
                // The step after the lost one came: the run finds the loss at its next tick.
                spoil.SetEnabled(false);
                emulator.LoseCommands(CmdStop, stopsLost);
            }
        };
        spoil.SetEnabled(true);
        ASSERT_TRUE(RunToEnd());
        EXPECT_EQ(link->UntakenOutputs() - untaken, 1u);
        ASSERT_TRUE(Await(
            loop, [&] { return !emulator.Running(); }, "the run's stop", 1000));
        EXPECT_EQ(BegunOverRunning(), 0);
        if (stopsLost == 3) {
            EXPECT_EQ(SettledBoxes(),
                      std::vector<std::string>{std::string(kLineNoiseText) +
                                               "\nПрервана проверка \"" + name + "\" (2 из 2)."});
            continue;
        }
        EXPECT_TRUE(SettledBoxes().empty()) << messages.Texts().front();
        auto* s = Result<TResSUforFi>(ptkSUforFi);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(s->Points.size(), whole.size());
        for (size_t i = 0; i < whole.size(); ++i) {
            EXPECT_EQ(s->Points[i].X, whole[i].X) << i;
            EXPECT_NEAR(s->Points[i].Y, whole[i].Y, 4.5) << i;
        }
    }

    // The creep test on a contact of its own (input 1, the relay's on input 6).
    d.TestFlags = {};
    d.TestFlags[ptkMoveU] = true;
    d.TMax = 1;
    relay->Input = 5;
    emulator.Device.ForceInput(0, 0);
    ASSERT_TRUE(Await(
        loop, [&] { return (link->BinaryInputs() & 1) == 0; },
        "the test set's report of input 1 open", 3000));
    ASSERT_TRUE(RunBeforeSettled());
    const std::string cut =
        "\nПрервана проверка \"" + TDataPowerRele::GetTestKindName(ptkMoveU) + "\" (1 из 1).";
    // Open at rest, closed once the run has begun and so from the test's start on (the relay
    // did not return): no creep is no verdict; the test goes again from a stop, then one box.
    Timer close(5, {}, &loop);
    close.OnTimer = [&] {
        if (!run->Active) return;
        close.SetEnabled(false);
        emulator.Device.ForceInput(0, 1);
    };
    close.SetEnabled(true);
    messages.Clear();
    const size_t blocks = ACBlocks().size();
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"Реле не вернулось в исходное состояние!" + cut});
    EXPECT_TRUE(d.Results.empty());
    EXPECT_EQ(ACBlocks().size() - blocks, 2u);  // the test's output, and again from a stop
    // Closed at rest (a break contact, a contact through an intermediate relay): the relay
    // gave no operation, and the test says so without a box.
    ASSERT_TRUE(RunBeforeSettled());
    messages.Clear();
    ASSERT_TRUE(RunToEnd());
    EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
    EXPECT_EQ(Verdict(ptkMoveU), "Самоход отсутствует!");
    emulator.Device.ForceInput(0, -1);
}

TEST_F(PowerRun, ResetOfReversePower) {
    relay->Setting = 30;
    d.AutoFiMax = false;
    d.TMax = 3;
    d.TestFlags[ptkDownS2] = true;
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(Verdict(ptkDownS2), "Реле ложно не сработало!");

    relay->FalseOnReverseDrop = true;
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(Verdict(ptkDownS2), "Реле ложно сработало!");
}

// ---- characteristics ----

TEST_F(PowerRun, SUforFiMeasuresTheEndAngleExactly) {
    ZoneRelay();
    d.TestFlags[ptkZona] = d.TestFlags[ptkSUforFi] = true;
    d.dFi = 25;  // -60, -35, -10, 15, 40 and the end, 60
    d.ParamZona.TPause = 0.01;
    d.IFixSforFi = 2;  // the relay operates at 25 V / cos(phi)
    d.dUdt = 40;
    ASSERT_TRUE(RunToEnd());
    ASSERT_NE(Result<TResZona>(ptkZona), nullptr);
    auto* s = Result<TResSUforFi>(ptkSUforFi);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->Points.size(), 6u);
    const double angles[] = {-60, -35, -10, 15, 40, 60};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_NEAR(s->Points[i].X, angles[i], 1e-9) << i;
        // S = U * 2 A at operation: 50 VA / cos(phi), within one tick of ramp (2.2 V * 2 A).
        EXPECT_NEAR(s->Points[i].Y, 50 / std::cos(angles[i] * std::numbers::pi / 180), 4.5) << i;
    }
    EXPECT_EQ(d.GraphKind, 2);
    EXPECT_EQ(Verdict(ptkSUforFi), "Характеристика S = I · U ( Phi ) снята");
}

TEST_F(PowerRun, SIforFiRampsTheCurrent) {
    ZoneRelay();
    d.TestFlags[ptkZona] = d.TestFlags[ptkSIforFi] = true;
    d.dFi = 30;  // -60, -30, 0, 30, 60
    d.UFixSforFi = 120;
    d.dIdt = 2;
    ASSERT_TRUE(RunToEnd());
    auto* s = Result<TResSIforFi>(ptkSIforFi);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->Points.size(), 5u);
    for (const TCoord& p : s->Points)
        EXPECT_NEAR(p.Y, 50 / std::cos(p.X * std::numbers::pi / 180), 15) << p.X;
}

TEST_F(PowerRun, UforIAtTheWorkingAngle) {
    ZoneRelay();
    d.AutoFiMax = false;
    d.FiMax = 0;
    d.TestFlags[ptkUforI] = true;
    d.UforIImin = 1, d.UforIImax = 2, d.UforIdI = 0.5;
    d.dUdt = 20;  // 1.1 V a tick
    // Also with the test set's reports 200 ms late, when the ramp is 4.4 V further on.
    for (const int delayMs : {0, 200}) {
        SCOPED_TRACE(delayMs);
        emulator.ReplyDelayMs = delayMs;
        ASSERT_TRUE(RunToEnd());
        auto* s = Result<TResUforI>(ptkUforI);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(s->Points.size(), 3u);
        const double currents[] = {1, 1.5, 2};
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_NEAR(s->Points[i].X, currents[i], 1e-9);
            EXPECT_NEAR(s->Points[i].Y, 50 / currents[i], 1.2);
        }
    }
}

TEST_F(PowerRun, CharacteristicWithoutOperationHasNoPoints) {
    relay->Setting = 1000;
    d.AutoFiMax = false;
    d.TestFlags[ptkUforI] = true;
    d.UforIImin = 1, d.UforIImax = 1;
    d.dUdt = 100;
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(Verdict(ptkUforI), "Реле не работало!");
}

TEST_F(PowerRun, ManualTestEndsAfterItsLastPoint) {
    ZoneRelay();
    d.TestFlags[ptkMoveU] = true;  // not run by the manual test
    d.MTKind = 1;                  // S = I·U(Phi)
    d.MTMin = -30, d.MTMax = 30, d.MTDelta = 30, d.MTValue = 2;
    d.dUdt = 40;
    ASSERT_TRUE(RunToEnd(prManual));
    ASSERT_EQ(d.Results.size(), 1u);
    auto* s = Result<TResManualUforFi>(ptkManualUforFi);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->Points.size(), 3u);
    EXPECT_EQ(s->Points[2].X, 30);
    EXPECT_TRUE(d.ManualRun);
    EXPECT_EQ(d.GetManualKind(), 1);
    EXPECT_EQ(d.GraphKind, 5);
    EXPECT_FALSE(run->LampRed[prManual]);
    EXPECT_EQ(run->ActiveButton, prAutomatic);
}

// ---- run control ----

TEST_F(PowerRun, StopDuringThePauseBeforeATestStartsNothing) {
    ZoneRelay();
    d.TestFlags[ptkMoveU] = true;
    Timer stop(1000, {}, &loop);
    stop.OnTimer = [&] {
        stop.SetEnabled(false);
        run->btStartClick(prAutomatic);  // Start again is Stop
    };
    stop.SetEnabled(true);
    emulator.ClearLog();
    ASSERT_TRUE(RunToEnd(prAutomatic, 10000));
    EXPECT_TRUE(d.Results.empty());
    EXPECT_TRUE(ACBlocks().empty());
    EXPECT_TRUE(run->TestName.empty());
    loop.Advance(3000);
    EXPECT_TRUE(ACBlocks().empty());
}

TEST_F(PowerRun, KindsWithoutStepsNeverHoldARun) {
    ZoneRelay();
    d.TestFlags[ptkPowerI] = true;
    run->btStartClick(prAutomatic);
    EXPECT_FALSE(run->Active);
    EXPECT_FALSE(link->RegimeActive);

    d.TestFlags[ptkMoveI] = true;
    d.TMax = 0.5;
    ASSERT_TRUE(RunToEnd(prAutomatic, 20000));
    EXPECT_EQ(d.Results.size(), 1u);
}

TEST_F(PowerRun, LostLinkAbortsTheRun) {
    ZoneRelay();
    d.TestFlags[ptkZona] = true;
    run->btStartClick(prAutomatic);
    loop.Advance(5000);
    ASSERT_TRUE(run->Active);
    link->Disconnect();
    EXPECT_FALSE(run->Active);
    EXPECT_TRUE(run->Stopped);
    loop.Advance(3000);
    EXPECT_FALSE(run->Active);
}

TEST_F(PowerRun, ATestSetLostDuringARunEndsItKeepingTheTestsDone) {
    ZoneRelay();
    d.TestFlags[ptkMoveU] = d.TestFlags[ptkMoveI] = true;  // no creep: each runs TMax
    d.TMax = 2;
    // Each test waits 2 s before it starts: the first runs from 2 to 4 s, the second from 6
    // to 8 s. Cut in the pause before the second, or during it. The box names the outputs the
    // silent test set may hold: those the run put on since its last stop (the tests go to zero
    // by a change of the running output, not by a stop).
    for (const Cut how : {Cut::Stall, Cut::Vanish})
        for (const int64_t atMs : {5000, 7000}) {
            SCOPED_TRACE(std::string(Name(how)) + " " + std::to_string(atMs));
            const std::string cutText =
                std::string("Нет связи с устройством!\nМогут оставаться включёнными выходы: ") +
                (atMs < 6000 ? "Ua" : "Ua, Ia") + ".\nПрервана проверка \"" +
                TDataPowerRele::GetTestKindName(ptkMoveI) + "\" (2 из 2).";
            messages.Clear();
            const auto cut = CutLater(static_cast<int>(atMs), how);
            cut->SetEnabled(true);
            ASSERT_TRUE(RunToEnd());
            ASSERT_EQ(d.Results.size(), 1u);
            EXPECT_EQ(Verdict(ptkMoveU), "Самоход отсутствует!");
            EXPECT_EQ(messages.Texts(), std::vector<std::string>{cutText});
            // The protocol page: the first test's verdict, none of the run before for the cut
            // one (every iteration but the first follows a complete run).
            TReportPages pages;
            d.AddReport(nullptr, pages);
            const auto& page = dynamic_cast<const TFormReportPRele&>(*pages.at(0));
            EXPECT_EQ(page.rlbResMoveU->Text, "Самоход отсутствует!");
            EXPECT_EQ(page.rlbResMoveI->Text, "");
            EXPECT_FALSE(link->Connected);
            EXPECT_EQ(run->StartText[prAutomatic], "Старт");

            ASSERT_TRUE(BringBack(how));
            messages.Clear();
            ASSERT_TRUE(RunToEnd());
            EXPECT_TRUE(messages.Texts().empty());
            EXPECT_EQ(d.Results.size(), 2u);
        }
}

TEST_F(PowerRun, LineConnectionKeepsItsPhasesInAntiphase) {
    relay->VoltageChannel = 4;  // U B-C
    relay->Setting = 1e9;
    d.TypConectU = 4;
    d.TestFlags[ptkKReturn] = true;
    d.AutoFiMax = false;
    d.KReturnUmax = 200;
    run->btStartClick(prAutomatic);
    // Through the 2 s pause, then ramp for a while: every change was live.
    loop.Advance(6000);
    ASSERT_TRUE(run->Active);
    const auto mag = emulator.ACMagnitude();
    const auto ph = emulator.ACPhaseNow();
    EXPECT_GT(mag[1], 10);
    EXPECT_EQ(mag[1], mag[2]);
    EXPECT_EQ(mag[0], 0);
    EXPECT_NEAR(std::fabs(NormalizeAngle180(ph[1] - ph[2])), 180, 0.02);
    // The relay sees the whole line voltage.
    EXPECT_NEAR(relay->Voltage(), 2 * mag[1], 0.01);
    run->btStartClick(prAutomatic);
    EXPECT_FALSE(run->Active);
}

TEST_F(PowerRun, ThreePhaseCurrentSumsToTheSetCurrent) {
    ZoneRelay();
    relay->CurrentChannel = 3;
    d.TypConectI = 3;
    d.TestFlags[ptkZona] = true;
    d.dFi = 5;
    ASSERT_TRUE(RunToEnd());
    auto* z = Result<TResZona>(ptkZona);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->OperateUp, 300);
    EXPECT_EQ(z->OperateDown, 60);
}

TEST_F(PowerRun, ProgressAndLabelsOfTheRunningTest) {
    d.TestFlags[ptkMoveU] = true;
    d.MoveUMax = 120;
    relay->Setting = 1e9;
    run->btStartClick(prAutomatic);
    loop.Advance(2500);
    EXPECT_EQ(run->TestName, "Самоход по U");
    EXPECT_EQ(run->QuantityName, "U =");
    EXPECT_EQ(run->QuantityUnit, "В");
    EXPECT_NEAR(run->ProgressScale, 500.0 / 120, 1e-12);
    EXPECT_EQ(run->ProgressMax, 500);
    EXPECT_EQ(run->ProgressPosition, 500);
    EXPECT_EQ(run->ViewMaxText, "120.00");
    EXPECT_EQ(run->ViewValueText, "120.00");
    EXPECT_TRUE(run->StartText[prAutomatic] == "Стоп" || run->StartText[prAutomatic].empty());
    EXPECT_EQ(run->TimeText[prAutomatic].substr(run->TimeText[prAutomatic].size() - 2), " c");
    run->btStartClick(prAutomatic);
    EXPECT_EQ(run->ViewValueText, "");
    EXPECT_EQ(run->TimeText[prAutomatic], "");
}
