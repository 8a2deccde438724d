// The automatic MRZS test against one emulated MRZS relay (the relay emulator's registers on a
// relay line, its protection on the emulated test set's outputs), on virtual time: full plans
// of both variants walk every step kind and judge each step right, the relay gets its settings
// back at the end, a spoilt reply is sent again, a failed restore says so loudly, a run cut by
// either line says so in one box, a second run shows nothing of the first on the steps it did
// not reach, a second phase takes no bounce of the first, a late tick steps a ramp one step's
// worth, a step begun without rest or with an output lost goes again once (a return together
// with its pick-up), and the rules of the relay's rewrites.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "RelayEmulator.h"
#include "RelayEmulatorPty.h"
#include "graphlib/core/TextUtils.h"
#include "platform/MessageService.h"
#include "tests/emulators/mrzs/MrzsRelayDevice.h"
#include "tests/emulators/mrzs/MrzsTestRelays.h"
#include "tests/support/SilentOvercurrentView.h"
#include "tests/testsys/modules/mrzs/run/MrzsFullPlanVerdicts.h"
#include "tests/testsys/shell/link/LinkFixture.h"
#include "testsys/modules/mrzs/FormReportMRZC.h"
#include "testsys/modules/mrzs/MrzsExchange.h"
#include "testsys/modules/mrzs/MrzsRun.h"
#include "testsys/modules/mrzs/MrzsStepRules.h"
#include "testsys/modules/relays/OvercurrentRun.h"
#include "testsys/shell/link/LinkCut.h"
#include "testsys/shell/modbus/ModbusChain.h"
#include "testsys/shell/service/ServiceCommands.h"

namespace {

/// What the run showed: the step pages in order.
class RecordingRunView : public TMrzsRunView {
public:
    bool Enabled = true;
    std::vector<TMRZCStepKind> Pages;
    int Results = 0;
    void EnableRunControls(bool enabled) override { Enabled = enabled; }
    void ShowStartCaption(const std::string&, bool) override {}
    void ShowElapsed(const std::string&) override {}
    std::function<void()> OnStepValue;  ///< once, as a step's value is shown before it goes out
    void ShowStepValue(const std::string&, const std::string&, const std::string&, bool) override {
        if (auto once = std::exchange(OnStepValue, nullptr)) once();
    }
    void ShowStepKindPage(TMRZCStepKind kind) override {
        if (Pages.empty() || Pages.back() != kind) Pages.push_back(kind);
    }
    void ShowObjectNumber(const std::string&) override {}
    void ShowPointStarted(int) override {}
    void HidePointMarker() override {}
    void ShowResults() override { ++Results; }
    void ShowSwitches() override {}
};

class MrzsRunTest : public LinkFixture {
protected:
    void SetUp() override {
        LinkFixture::SetUp();
        DeviceRangeTable = MakeDeviceRangeTable();
        ASSERT_TRUE(Connect());
        DataModuleCom = link.get();
        LinkEnabled = true;
        emulator.KeepReceived = false;
        ASSERT_TRUE(line.Open()) << line.Error();
    }
    void TearDown() override {
        run.reset();
        points.reset();
        exchange.reset();
        device.reset();
        DataModuleCom = nullptr;
        LinkEnabled = false;
    }

    /// The relay of the variant seeded for the test (and then `rewire`d), an object read from
    /// it with the plan.
    void Open(int variant, const std::function<void(TRelayEmulator&)>& rewire = {}) {
        variant == kMrzsVariant05L ? SeedTestRelay05L(relay) : SeedTestRelay05M(relay);
        if (rewire) rewire(relay);
        device = std::make_unique<mrzs::RelayDevice>(relay, emulator, variant);
        object = std::make_unique<TObjMRZC>(variant);
        TObjMRZC& o = *object;
        for (TContact& in : o.Config.BinaryIn) in.Enabled = true;
        exchange = std::make_unique<TMrzsExchange>(link->Modbus, o, &loop);
        exchange->PortDevice = [this](int) { return line.SlavePath(); };
        ASSERT_TRUE(exchange->OpenRelayPort(link->ComPortMRZS));
        ASSERT_TRUE(exchange->ReadFromDevice());
        ASSERT_TRUE(loop.AdvanceUntil([&] { return !exchange->Busy(); }, 20000));
        ASSERT_EQ(messages.Texts().back(), ModbusReadDoneText);
        o.T3I0 = o.TI2 = o.TIPRVV = 10;
        grids.Layout(variant, IsRelayVersion51(o.FirmwareText()));
        FillExpectedValues(grids, o, DeviceRangeTable.UMaxAC);
        points = std::make_unique<TOvercurrentRun>(o, pointView);
        run = std::make_unique<TMrzsRun>(o, *exchange, grids, *points, view);
        run->InstallLinkHandlers();
    }
    void AddPoints(std::initializer_list<double> currents) {
        for (double i : currents) {
            TPointITRange p;
            p.Current = i;
            object->Points.push_back(p);
        }
    }
    /// Starts the run and waits for its end and the relay's restore.
    bool RunToEnd(int64_t maxMs = 900000) {
        before = relay.Registers;
        if (!run->Start()) return false;
        return loop.AdvanceUntil(
            [&] { return !run->Running && !run->Restoring() && !exchange->Busy(); }, maxMs, 5);
    }
    /// The first outputs (not changes) the test set took since its log was cleared: where a
    /// step began from a stop.
    int OutputStarts() const {
        return static_cast<int>(std::count_if(
            emulator.Log().begin(), emulator.Log().end(), [](const testset::LoggedCommand& c) {
                return c.Cmd.Code == CmdACOutput && !(c.Cmd.Data[0] & OutputFlagLive);
            }));
    }
    /// The registers of the relay's settings that differ from their starting values.
    std::vector<uint16_t> Changed(int variant) const {
        std::vector<uint16_t> changed;
        for (uint16_t r : TestRelayRegisters(variant))
            if (relay.Registers[r] != before[r]) changed.push_back(r);
        return changed;
    }

    TRelayEmulator relay{1};
    TRelayEmulatorPty line{relay, &loop};
    std::unique_ptr<mrzs::RelayDevice> device;
    std::unique_ptr<TObjMRZC> object;
    std::unique_ptr<TMrzsExchange> exchange;
    TMrzsPlanGrids grids;
    SilentOvercurrentView pointView;
    std::unique_ptr<TOvercurrentRun> points;
    RecordingRunView view;
    std::unique_ptr<TMrzsRun> run;
    std::vector<uint16_t> before;
};

void Plan(TObjMRZC& o, std::initializer_list<int> flags) {
    o.TestPlan.fill(false);
    for (int f : flags) o.TestPlan[size_t(f)] = true;
}

/// Every step kind a plan walks, in order.
std::vector<TMRZCStepKind> PlannedKinds(TObjMRZC& o) {
    std::vector<TMRZCStepKind> kinds;
    const int keep = o.StepNumber;
    for (o.StepNumber = 0; o.StepNumber < o.CountPlannedSteps(); ++o.StepNumber) {
        o.SelectStep();
        kinds.push_back(o.StepKind);
    }
    o.StepNumber = keep;
    return kinds;
}

/// The pick-ups, returns and angles the seeded MRZS-05M gives.
void ExpectSeeded05MPickups(const TObjMRZC& o) {
    EXPECT_NEAR(o.ITrip1, 6.0, 0.15);
    EXPECT_NEAR(o.ITrip2, 3.0, 0.08);
    EXPECT_NEAR(o.U0Trip, 15.0, 0.4);
    EXPECT_NEAR(o.KpU0, 0.95, 0.02);
    EXPECT_NEAR(o.PhiTrip1, 5, 1e-6);
    EXPECT_NEAR(o.PhiReturn1, 178, 1e-6);
    EXPECT_NEAR(o.PhiTrip2, 175, 1e-6);
    EXPECT_NEAR(o.PhiReturn2, 2, 1e-6);
}

}  // namespace

TEST_F(MrzsRunTest, Mrzs05LFullPlanJudgesEveryStepAndGivesTheRelayBack) {
    Open(kMrzsVariant05L);
    TObjMRZC& o = *object;
    Plan(o, {0,  1,  2,  21, 3,  5,  4,  6,  7,  37, 9,  12, 14, 23, 24, 25, 17,
             18, 19, 22, 20, 38, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36});
    AddPoints({2.0, 4.0, 7.0});
    const std::vector<TMRZCStepKind> kinds = PlannedKinds(o);
    ASSERT_TRUE(RunToEnd());
    EXPECT_TRUE(run->Completed);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{ModbusReadDoneText});
    EXPECT_EQ(Changed(kMrzsVariant05L), std::vector<uint16_t>{});
    EXPECT_EQ(device->Recloses(), 4);

    // Every step kind of the MRZS-05L.
    for (TMRZCStepKind k = 0; k < kMrzsStepKindCount; ++k) {
        const bool own05M =
            k == 10 || k == 11 || k == 14 || k == 15 || k == 16 || k == 18 || k == 19 || k == 20;
        EXPECT_EQ(std::count(kinds.begin(), kinds.end(), k), own05M ? 0 : 1) << k;
    }

    EXPECT_NEAR(o.ITrip1, 6.0, 0.15);
    EXPECT_NEAR(o.ITrip2, 3.0, 0.08);
    EXPECT_NEAR(o.ITrip3, 1.5, 0.04);
    EXPECT_NEAR(o.KReturn1, 0.95, 0.02);
    EXPECT_NEAR(o.TTripPryscorena_KZ, 0.3, 0.005);
    EXPECT_NEAR(o.TTripPryscorena, 0.3, 0.005);
    EXPECT_NEAR(o.I0Trip, 0.04, 0.002);
    EXPECT_NEAR(o.TTrip3I0, 0.6, 0.005);
    EXPECT_NEAR(o.KTripZOP, 0.3, 0.01);
    EXPECT_NEAR(o.TTripZOP, 0.4, 0.005);
    EXPECT_NEAR(o.ITripPRVV, 0.5, 0.02);
    for (double t : {o.TTripAPV1, o.TTripAPV2, o.TTripAPV3, o.TTripAPV_ACHR})
        EXPECT_NEAR(t, 1.0, 0.005);
    for (double t : {o.TTripPRVV1_MSZ1, o.TTripPRVV1_MSZ2, o.TTripPRVV1_MSZ3, o.TTripPRVV1_BI})
        EXPECT_NEAR(t, 0.3, 0.005);
    for (double t : {o.TTripPRVV2_MSZ1, o.TTripPRVV2_MSZ2, o.TTripPRVV2_MSZ3, o.TTripPRVV2_BI})
        EXPECT_NEAR(t, 0.6, 0.005);
    const std::vector<int32_t> verdicts = MrzsFullPlanVerdicts(o);
    for (size_t k = 0; k < verdicts.size(); ++k) EXPECT_EQ(verdicts[k], mrPassed) << k;
    for (const TPointITRange& p : o.Points) EXPECT_EQ(p.Result, ocPass) << p.Current;
}

TEST_F(MrzsRunTest, Mrzs05MFullPlanJudgesEveryStepAndGivesTheRelayBack) {
    Open(kMrzsVariant05M);
    TObjMRZC& o = *object;
    ASSERT_EQ(o.FirmwareText(), "5.1");
    Plan(o, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20});
    AddPoints({4.0, 7.0});
    ASSERT_TRUE(RunToEnd());
    EXPECT_TRUE(run->Completed);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{ModbusReadDoneText});
    EXPECT_EQ(Changed(kMrzsVariant05M), std::vector<uint16_t>{});

    ExpectSeeded05MPickups(o);
    EXPECT_NEAR(o.TTrip3U0, 0.9, 0.005);
    EXPECT_NEAR(o.TTripNZ, 0.7, 0.005);
    EXPECT_NEAR(o.PhiMax, 90, 1e-6);
    EXPECT_NEAR(o.TTripAPV_ACHR, 1.0, 0.005);
    const std::vector<int32_t> verdicts = MrzsFullPlanVerdicts(o);
    for (size_t k = 0; k < verdicts.size(); ++k) EXPECT_EQ(verdicts[k], mrPassed) << k;
    for (const TPointITRange& p : o.Points) EXPECT_EQ(p.Result, ocPass) << p.Current;
}

TEST_F(MrzsRunTest, OnASlowLineTheValuesAreThoseTheTestSetHadOutAtTheTrips) {
    // The test set's reports come 200 ms late: the ramps and the angle sweep are four ticks
    // further on when a trip is heard.
    Open(kMrzsVariant05M);
    TObjMRZC& o = *object;
    emulator.ReplyDelayMs = 200;
    Plan(o, {0, 1, 2, 9, 10, 11});  // pick-ups and returns of I, I0, U0; the angle zone
    ASSERT_TRUE(RunToEnd());
    EXPECT_TRUE(run->Completed);
    ExpectSeeded05MPickups(o);
    EXPECT_NEAR(o.KReturn1, 0.95, 0.02);
}

TEST_F(MrzsRunTest, TheContactsOfTheRunBeforeOpeningAreNotThePickUp) {
    // The second run starts while the relay's contacts from the first are still to open: their
    // opening is reported before the test set applied the first step's output (a busy line),
    // or comes just after it did (a relay slow to reset). Neither is the step's pick-up.
    Open(kMrzsVariant05L);
    TObjMRZC& o = *object;
    Plan(o, {0, 1});
    ASSERT_TRUE(RunToEnd());
    ASSERT_EQ(o.ITrip1Res, mrPassed);
    struct Case {
        const char* what;
        int afterMs;    // after the step's value is shown, as its output goes out
        uint32_t time;  // the test set's time of the opening, 10 us counts
    };
    for (const Case c :
         {Case{"reported before the output", 0, 0}, Case{"opening 1 ms into the output", 1, 100}}) {
        SCOPED_TRACE(c.what);
        bool reported = false;
        Timer later(1, {}, &loop);
        const auto report = [&] {
            later.SetEnabled(false);
            emulator.Send(TInputEventsReply{c.time, 0x00, 0x0F});
            reported = true;
        };
        later.OnTimer = report;
        view.OnStepValue = [&] { c.afterMs == 0 ? report() : later.SetEnabled(true); };
        ASSERT_TRUE(RunToEnd());
        EXPECT_TRUE(reported);
        EXPECT_TRUE(run->Completed);
        EXPECT_NEAR(o.ITrip1, 6.0, 0.15);
        EXPECT_EQ(o.ITrip1Res, mrPassed);
        EXPECT_EQ(o.KReturn1Res, mrPassed);
    }
}

TEST_F(MrzsRunTest, AChatteringContactOnASlowLineCountsForItsOwnStepOnly) {
    // The relay's contacts bounce twice, 60 ms apart, after each change, and the reports come
    // late: the chatter of a pick-up arrives when its return step has begun.
    Open(kMrzsVariant05M);
    TObjMRZC& o = *object;
    emulator.ContactBounces = 2;
    Plan(o, {0, 1, 2, 9, 10, 11});  // pick-ups and returns of I, I0, U0; the angle zone
    for (const int delayMs : {200, 300, 700}) {
        SCOPED_TRACE(std::to_string(delayMs) + " ms late");
        emulator.ReplyDelayMs = delayMs;
        loop.Advance(1000);
        ASSERT_TRUE(RunToEnd());
        EXPECT_TRUE(run->Completed);
        ExpectSeeded05MPickups(o);
        EXPECT_NEAR(o.KReturn1, 0.95, 0.02);
    }
}

TEST_F(MrzsRunTest, AChangeReportedBeforeALaterStepsOutputWasAppliedIsNotThatStepsOperation) {
    // When the return step begins, the test set reports a closing it saw before that step's
    // output was out (the pick-up's contact bouncing). Taken as the step's operation, it would
    // give the pick-up's level as the return.
    Open(kMrzsVariant05L);
    TObjMRZC& o = *object;
    Plan(o, {0, 1});
    const TMRZCStepKind returnKind = PlannedKinds(o).at(1);
    bool reported = false;
    std::function<void()> hook = [&] {
        if (o.StepKind != returnKind) {
            view.OnStepValue = hook;
            return;
        }
        const auto& steps = link->OutputStepsAC;
        const double t = steps.empty() ? 0 : std::max(0.0, steps.back().StartTime);
        emulator.Send(TInputEventsReply{static_cast<uint32_t>(std::lround(t / ReplyTimeUnit)) + 100,
                                        0x0F, 0x0F});
        reported = true;
    };
    view.OnStepValue = hook;
    ASSERT_TRUE(RunToEnd());
    EXPECT_TRUE(reported);
    EXPECT_TRUE(run->Completed);
    EXPECT_NEAR(o.ITrip1, 6.0, 0.15);
    EXPECT_NEAR(o.KReturn1, 0.95, 0.02);
    EXPECT_EQ(o.KReturn1Res, mrPassed);
}

TEST_F(MrzsRunTest, ASecondPhaseTakesNoBounceOfTheFirstAndItsOwnContactsFromTheFirstsTrip) {
    // The contacts bounce twice, 60 ms apart, and the reports come late. The reclose after the
    // under-frequency signal: its first phase is the signal's contact opening, its second the
    // reclose 1 s later. With both functions on one relay output, that output's bounce after
    // the opening, reported once the first phase was taken, is no reclose. The breaker-failure
    // times, each phase on an output of its own: the second phase's contact operates 0.3 and
    // 0.6 s after the first's, before the test set could have taken anything the run sends on
    // hearing of the first on a line this slow.
    struct Case {
        const char* what;
        std::function<void(TRelayEmulator&)> rewire;
        std::initializer_list<int> plan;
    };
    const auto oneOutput = [](TRelayEmulator& r) {
        // Relay output 5 gives "АЧР / ЧАПВ" to output 4, beside "Сраб. АПВ" and "Сраб. УРОВ 1".
        for (const auto& [head, codes] :
             {std::pair{1192, std::vector<uint16_t>{60145, 60161, 60080}},
              std::pair{1208, std::vector<uint16_t>{60026, 60144, 60162}}})
            for (size_t k = 0; k < 16; ++k) r.Registers[head + k] = k < codes.size() ? codes[k] : 0;
    };
    for (const Case& c : {Case{"each phase on its own output", {}, {17, 20, 27, 28, 32, 33}},
                          Case{"under-frequency and reclose on one output", oneOutput, {17, 20}}}) {
        SCOPED_TRACE(c.what);
        Open(kMrzsVariant05L, c.rewire);
        TObjMRZC& o = *object;
        Plan(o, c.plan);
        emulator.ContactBounces = 2;
        for (const int delayMs : {300, 700}) {
            SCOPED_TRACE(std::to_string(delayMs) + " ms late");
            ASSERT_TRUE(ReportsIn());  // the run before's, however late
            emulator.ReplyDelayMs = delayMs;
            ASSERT_TRUE(RunToEnd());
            EXPECT_TRUE(run->Completed);
            EXPECT_NEAR(o.TTripAPV_ACHR, 1.0, 0.005);
            if (c.rewire) continue;
            EXPECT_NEAR(o.TTripPRVV1_MSZ1, 0.3, 0.005);
            EXPECT_NEAR(o.TTripPRVV2_MSZ1, 0.6, 0.005);
        }
        emulator.ReplyDelayMs = 0;
        emulator.ContactBounces = 0;
        run.reset();
        points.reset();
        exchange.reset();
    }
}

TEST_F(MrzsRunTest,
       TheRecloseAfterUnderFrequencyRunsIntoItsSecondPhaseWithItsOutputOnAndItsOwnMark) {
    // The reclose after the under-frequency signal on the MRZS-05M (step 24): its first phase
    // ends with the signal's contact opening, its second with the reclose 1 s later. The test
    // set runs the step's output through both phases: no stop and no new output between them;
    // the phase change goes to it once more as a change of the running output, the second
    // phase's mark, which the test set applies after the first phase's trip. On a line whose
    // reports come 1.2 s late the run hears of the first phase's trip after the reclose, so the
    // mark reaches the test set after it: the reclose counts from the first phase's trip all
    // the same, as the second phase's own contact.
    Open(kMrzsVariant05M);
    TObjMRZC& o = *object;
    Plan(o, {17, 20});
    ASSERT_EQ(PlannedKinds(o), std::vector<TMRZCStepKind>{24});
    emulator.KeepReceived = true;
    for (const int delayMs : {0, 1200}) {
        SCOPED_TRACE(std::to_string(delayMs) + " ms late");
        ASSERT_TRUE(ReportsIn());
        emulator.ReplyDelayMs = delayMs;
        emulator.ClearLog();
        ASSERT_TRUE(RunToEnd());
        EXPECT_TRUE(run->Completed);
        EXPECT_NEAR(o.TTripAPV_ACHR, 1.0, 0.005);
        EXPECT_EQ(o.TTripAPV_ACHRRes, mrPassed);
        // The step's output, then its mark, then the run's stop at its end.
        std::vector<Bytes> outputs;
        std::vector<uint8_t> codes;
        for (const testset::LoggedCommand& c : emulator.Log()) {
            if (c.Cmd.Code == CmdACOutput) outputs.push_back(c.Cmd.Data);
            if (c.Cmd.Code == CmdACOutput || c.Cmd.Code == CmdStop) codes.push_back(c.Cmd.Code);
        }
        EXPECT_EQ(codes, (std::vector<uint8_t>{CmdACOutput, CmdACOutput, CmdStop}));
        ASSERT_EQ(outputs.size(), 2u);
        EXPECT_EQ(outputs[0][0] & OutputFlagLive, 0);
        EXPECT_NE(outputs[1][0] & OutputFlagLive, 0);
        EXPECT_TRUE(std::equal(outputs[0].begin() + 1, outputs[0].end(), outputs[1].begin() + 1,
                               outputs[1].end()));
        ASSERT_TRUE(ReportsIn());
        ASSERT_EQ(link->OutputStepsAC.size(), 2u);
        EXPECT_GT(link->OutputStepsAC[1].StartTime, run->Phase1Time);
    }
}

TEST_F(MrzsRunTest, ARelayThatDiffersFromTheObjectFailsAndTheRunStopsThere) {
    Open(kMrzsVariant05L);
    TObjMRZC& o = *object;
    relay.Registers[301] = 700;  // the relay picks up at 7 A, the object says 6 A
    device->Reload();
    Plan(o, {0, 1, 2});
    o.StopOnMinusRes = true;
    ASSERT_TRUE(RunToEnd());
    EXPECT_FALSE(run->Completed);
    EXPECT_NEAR(o.ITrip1, 7.0, 0.15);
    EXPECT_EQ(o.ITrip1Res, mrFailed);
    EXPECT_EQ(o.IReturn1, 0);  // the steps after the failure did not run
    EXPECT_EQ(o.ITrip2, 0);
    EXPECT_EQ(Changed(kMrzsVariant05L), std::vector<uint16_t>{});
    EXPECT_TRUE(view.Enabled);
}

TEST_F(MrzsRunTest, AStopMidwayGivesTheRelayBackAndAStepWithoutTripIsNoOperation) {
    Open(kMrzsVariant05L);
    TObjMRZC& o = *object;
    relay.Registers[1176] = 0;  // no relay output carries the stage trips: nothing operates
    device->Reload();
    Plan(o, {3, 5});
    o.MaxTime = 2;
    AddPoints({7.0});
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(o.Points[0].Result, ocFail);
    EXPECT_EQ(o.TTripPryscorena_KZ, -1);
    EXPECT_EQ(o.TTripPryscorena_KZRes, mrFailed);

    Plan(o, {0, 1, 2});
    before = relay.Registers;
    ASSERT_TRUE(run->Start());
    loop.Advance(2000);
    EXPECT_TRUE(run->Running);
    run->Start();  // the Start button stops the run
    EXPECT_FALSE(run->Running);
    ASSERT_TRUE(loop.AdvanceUntil([&] { return !run->Restoring() && !exchange->Busy(); }, 20000));
    EXPECT_FALSE(run->Completed);
    EXPECT_EQ(Changed(kMrzsVariant05L), std::vector<uint16_t>{});
    EXPECT_EQ(emulator.OutputKind(), 0);  // the test set was stopped
}

TEST_F(MrzsRunTest, ATestSetLostDuringARunEndsItKeepingTheStepsDone) {
    // The test set goes during the second step, its line stalled or its port gone, with a relay
    // that takes 700 ms for each answer: the run's box, which the user reads for 3 s, opens
    // within 2 s of the test set's last report, and the relay gets its switches back under it.
    Open(kMrzsVariant05L);
    TObjMRZC& o = *object;
    Plan(o, {0, 1, 2});
    for (const Cut how : {Cut::Stall, Cut::Vanish}) {
        SCOPED_TRACE(Name(how));
        messages.Clear();
        o.ITrip1 = o.IReturn1 = 0;
        ASSERT_TRUE(run->Start());
        // During the second step.
        ASSERT_TRUE(loop.AdvanceUntil([&] { return o.StepNumber == 1; }, 60000, 5));
        loop.Advance(300);
        relay.AnswerMs = 700;
        messages.HoldOpen(3000);
        int64_t restoredMs = -1;
        Timer watch(1, {}, &loop);
        watch.OnTimer = [&] {
            if (!run->Running && !run->Restoring() && restoredMs < 0) restoredMs = loop.NowMs();
        };
        watch.SetEnabled(true);
        CutTestSet(how);
        const int64_t lastReport = emulator.LastSentMs();
        ASSERT_TRUE(loop.AdvanceUntil(
            [&] { return !run->Running && !run->Restoring() && !exchange->Busy(); }, 60000, 5));
        watch.SetEnabled(false);
        if (restoredMs < 0) restoredMs = loop.NowMs();  // it ended within the last step
        messages.HoldOpen(0);
        ASSERT_FALSE(messages.All().empty());
        EXPECT_LE(messages.All()[0].openedMs - lastReport, 2000);
        EXPECT_GT(restoredMs, messages.All()[0].openedMs);
        relay.AnswerMs = 0;
        EXPECT_FALSE(run->Completed);
        EXPECT_NEAR(o.ITrip1, 6.0, 0.15);  // the first step stays measured
        EXPECT_EQ(o.IReturn1, 0);
        // The step's current may be on at the silent test set.
        EXPECT_EQ(messages.Texts(),
                  std::vector<std::string>{
                      "Нет связи с устройством!\nМогут оставаться включёнными выходы: Ia.\n"
                      "Прерван шаг 2 из " +
                      std::to_string(o.StepCount) + "."});
        EXPECT_FALSE(link->Connected);
        EXPECT_TRUE(view.Enabled);

        ASSERT_TRUE(BringBack(how));
        messages.Clear();
        ASSERT_TRUE(RunToEnd());
        EXPECT_TRUE(run->Completed);
        EXPECT_TRUE(messages.Texts().empty());
        EXPECT_NE(o.IReturn1, 0);
    }
}

TEST_F(MrzsRunTest, ATestSetSwitchedOffWithTheRelayLineSaysBothAndTheNextRunUsesThemOnceBack) {
    // The test set and the relay's line go at once during the second step, as when the test
    // set is switched off with the relay's adapter on it: one box says at once that the test
    // set's link cut the step and what it may hold, and one after it that the relay line was
    // gone for the restore. Both come back (the relay on
    // a new terminal): the next run, without reading the relay again, runs through and gives
    // the relay its settings back.
    Open(kMrzsVariant05M);
    TObjMRZC& o = *object;
    Plan(o, {0, 1, 2});
    const std::vector<uint16_t> original = relay.Registers;
    messages.Clear();
    ASSERT_TRUE(run->Start());
    ASSERT_TRUE(loop.AdvanceUntil([&] { return o.StepNumber == 1; }, 60000, 5));
    loop.Advance(300);
    const std::string relayLost = exchange->NoPortText();
    CutTestSet(Cut::Vanish);
    line.Vanish();
    ASSERT_TRUE(loop.AdvanceUntil(
        [&] { return !run->Running && !run->Restoring() && !exchange->Busy(); }, 60000, 5));
    ASSERT_TRUE(Await(
        loop, [&] { return messages.Count() >= 2; }, "the boxes", 5000));
    loop.Advance(1000);
    EXPECT_FALSE(run->Completed);
    EXPECT_EQ(
        messages.Texts(),
        (std::vector<std::string>{std::string(kNoLinkText) + "\n" + kOutputsMayBeOnText +
                                      "Ia.\nПрерван шаг 2 из " + std::to_string(o.StepCount) + ".",
                                  relayLost + "\n" + MrzsRestoreFailedText({"ЗЗ по 3I0", "АПВ"})}));
    EXPECT_EQ(messages.All().at(0).kind, MsgKind::Warning);
    EXPECT_EQ(messages.All().at(1).kind, MsgKind::Error);
    EXPECT_NEAR(o.ITrip1, 6.0, 0.15);  // the first step stays measured

    ASSERT_TRUE(BringBack(Cut::Vanish));
    ASSERT_TRUE(line.Open()) << line.Error();
    messages.Clear();
    ASSERT_TRUE(RunToEnd());
    EXPECT_TRUE(run->Completed);
    EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
    EXPECT_EQ(o.KReturn1Res, mrPassed);
    before = original;
    EXPECT_EQ(Changed(kMrzsVariant05M), std::vector<uint16_t>{});
}

TEST_F(MrzsRunTest, AnOutputTheLineLosesIsSentAgainAndOutputsLostForGoodCutTheRun) {
    // The line loses the run's first output: it is sent once more when its report does not
    // come, and the plan goes through. Lost for good, the test set answering, the run ends with
    // one box naming the step and saying what the line did (the link not said lost), and the
    // relay gets its settings back.
    Open(kMrzsVariant05L);
    TObjMRZC& o = *object;
    Plan(o, {0, 1, 2});
    emulator.LoseCommands(CmdACOutput);
    ASSERT_TRUE(RunToEnd());
    EXPECT_TRUE(run->Completed);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{ModbusReadDoneText});
    EXPECT_NEAR(o.ITrip1, 6.0, 0.15);
    EXPECT_NEAR(o.ITrip2, 3.0, 0.08);
    EXPECT_EQ(o.ITrip1Res, mrPassed);

    messages.Clear();
    o.ITrip1 = 0;
    emulator.LoseCommands(CmdACOutput, 1000000);
    ASSERT_TRUE(RunToEnd());
    emulator.LoseCommands(CmdACOutput, 0);
    EXPECT_FALSE(run->Completed);
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"Помехи на линии связи с установкой!\nПрерван шаг 1 из " +
                                       std::to_string(o.StepCount) + "."});
    EXPECT_TRUE(link->Connected);
    EXPECT_EQ(o.ITrip1, 0);
    EXPECT_EQ(Changed(kMrzsVariant05L), std::vector<uint16_t>{});
}

TEST_F(MrzsRunTest, WithTheLinkSwitchOffNoStepGetsAResult) {
    // The poll keeps the link up while the user's link switch is off, and the switch holds
    // every change of a running output back. Started with it off, a run puts nothing on the
    // test set and judges nothing, and one box says why. Switched off during a ramp, the run
    // stops the test set and leaves the step it cut unjudged, with one box, and the relay gets
    // its settings back.
    Open(kMrzsVariant05L);
    TObjMRZC& o = *object;
    Plan(o, {0, 1, 2});
    emulator.KeepReceived = true;
    emulator.ClearLog();
    before = relay.Registers;
    messages.Clear();
    LinkEnabled = false;
    EXPECT_FALSE(run->Start());
    loop.Advance(1000);
    EXPECT_FALSE(run->Running);
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{
                  "Нет связи с устройством!\nСвязь выключена, хотя установка отвечает. "
                  "Включите связь командой \"Без связи\" и повторите."});
    EXPECT_EQ(messages.All().at(0).kind, MsgKind::Warning);
    EXPECT_EQ(OutputStarts(), 0);
    EXPECT_EQ(o.ITrip1, 0);

    LinkEnabled = true;
    messages.Clear();
    ASSERT_TRUE(run->Start());
    const auto currentOn = [&] {
        const auto e = emulator.Effective();
        return std::max({e[3], e[4], e[5]}) > 2;
    };
    ASSERT_TRUE(loop.AdvanceUntil(currentOn, 60000, 5));
    LinkEnabled = false;
    ASSERT_TRUE(loop.AdvanceUntil(
        [&] { return !run->Running && !run->Restoring() && !exchange->Busy(); }, 60000, 5));
    EXPECT_FALSE(run->Completed);
    EXPECT_EQ(
        messages.Texts(),
        std::vector<std::string>{"Нет связи с устройством!\nСвязь выключена.\nПрерван шаг 1 из " +
                                 std::to_string(o.StepCount) + "."});
    EXPECT_FALSE(emulator.Running());
    EXPECT_EQ(o.ITrip1, 0);
    EXPECT_EQ(o.ITrip1Res, 0);
    EXPECT_EQ(Changed(kMrzsVariant05L), std::vector<uint16_t>{});
}

TEST_F(MrzsRunTest, AStepWhoseCurrentTheTestSetNoLongerRunsGoesAgainUnjudged) {
    // The test set is switched off and on at once while a point of the time characteristic
    // has its current on: its outputs are off, the relay drops out, and nothing of the step
    // reaches the test set any more. "No operation" is no result for a relay without its
    // current: the step goes again from a stop, and then measures.
    Open(kMrzsVariant05L);
    TObjMRZC& o = *object;
    Plan(o, {3});
    AddPoints({7.0});
    emulator.KeepReceived = true;
    emulator.ClearLog();
    ASSERT_TRUE(run->Start());
    ASSERT_TRUE(loop.AdvanceUntil([&] { return emulator.Running(); }, 60000, 5));
    loop.Advance(200);
    emulator.Restart();
    ASSERT_TRUE(loop.AdvanceUntil(
        [&] { return !run->Running && !run->Restoring() && !exchange->Busy(); }, 60000, 5));
    EXPECT_TRUE(run->Completed);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{ModbusReadDoneText});
    EXPECT_EQ(OutputStarts(), 2);
    EXPECT_EQ(o.Points[0].Result, ocPass);
    EXPECT_NEAR(o.Points[0].TimeMeasured, 0.5, 0.005);
}

TEST_F(MrzsRunTest, AStepWhoseOutputTheTestSetDroppedIsNotJudgedOnIt) {
    // Noise on the line makes the test set take a stop in the middle of a step, after it
    // reported the step's output applied: its outputs go off, and the relay, without its
    // current, does not operate. The link takes the stop for one of its own and loses no
    // report. "No operation" is no result for a relay without the step's current: the step goes
    // again from a stop and measures, no box. A point of the time characteristic, whose current
    // stays as it was sent; and the MTZ-1 pick-up ramp of the MRZS-05M, whose next steps are
    // changes of an output the test set no longer runs.
    struct Case {
        const char* name;
        int variant;
        std::vector<int> planned;
        std::function<bool()> due;  // the step is under way
        int64_t afterMs;            // the stop reaches the test set so long after
        std::function<void(const TObjMRZC&)> expect;
    };
    const std::vector<Case> cases = {
        {"a point of the time characteristic",
         kMrzsVariant05L,
         {3},
         [&] { return emulator.Running() && emulator.Effective()[3] > 6; },
         200,
         [](const TObjMRZC& o) {
             EXPECT_EQ(o.Points[0].Result, ocPass);
             EXPECT_NEAR(o.Points[0].TimeMeasured, 0.5, 0.005);
         }},
        {"the pick-up ramp",
         kMrzsVariant05M,
         {0, 1},
         [&] { return object->StepKind == 0 && link->OutputStepsAC.size() >= 20; },
         0,
         [](const TObjMRZC& o) {
             EXPECT_NEAR(o.ITrip1, 6.0, 0.15);
             EXPECT_EQ(o.ITrip1Res, mrPassed);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run.reset();
        points.reset();
        exchange.reset();
        device.reset();
        Open(c.variant);
        TObjMRZC& o = *object;
        o.TestPlan.fill(false);
        for (int f : c.planned) o.TestPlan[size_t(f)] = true;
        AddPoints({7.0});
        emulator.KeepReceived = true;
        emulator.ClearLog();
        messages.Clear();
        bool dropped = false;
        int64_t dueMs = -1;
        Timer watch(5, {}, &loop);
        watch.OnTimer = [&] {
            if (dropped || !run->Running || !c.due()) return;
            if (dueMs < 0) dueMs = loop.NowMs();
            if (loop.NowMs() - dueMs < c.afterMs) return;
            dropped = true;
            const uint8_t stop = CmdStop;
            link->dComPort.PutBytes(&stop, 1);
        };
        watch.SetEnabled(true);
        ASSERT_TRUE(RunToEnd());
        watch.SetEnabled(false);
        EXPECT_TRUE(dropped);
        EXPECT_TRUE(run->Completed);
        EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
        EXPECT_EQ(OutputStarts(), 2);
        c.expect(o);
        EXPECT_FALSE(emulator.Running());
    }
}

TEST_F(MrzsRunTest, ARampStepNeverTakenOrNoiseOnTheLineMakesTheStepGoAgain) {
    // The MTZ-1 pick-up ramp of the MRZS-05M: the line loses one live step twenty steps in,
    // or garbles it, or noise holding a waveform command reaches the test set there. The step
    // goes again from a stop and gives the pick-up a run that lost nothing gives; no box, the
    // test set idle at the end, and the next run goes through.
    Open(kMrzsVariant05M);
    TObjMRZC& o = *object;
    Plan(o, {0, 1});
    ASSERT_TRUE(RunToEnd());
    ASSERT_TRUE(run->Completed);
    const double pickup = o.ITrip1, dropout = o.KReturn1;
    EXPECT_NEAR(pickup, 6.0, 0.15);
    const std::vector<std::pair<const char*, std::function<void()>>> spoils = {
        {"lost", [&] { emulator.LoseCommands(CmdACOutput); }},
        {"garbled", [&] { emulator.GarbleCommand(CmdACOutput); }},
        {"noise", [&] { NoiseTowardsTheTestSet(); }}};
    emulator.KeepReceived = true;
    for (const auto& [name, spoil] : spoils) {
        SCOPED_TRACE(name);
        messages.Clear();
        emulator.ClearLog();
        int startsBefore = -1;
        bool spoilt = false;
        Timer watch(5, {}, &loop);
        watch.OnTimer = [&, spoil = spoil] {
            if (spoilt || !run->Running || o.StepKind != 0 || link->OutputStepsAC.size() < 20)
                return;
            spoilt = true;
            startsBefore = OutputStarts();
            spoil();
        };
        watch.SetEnabled(true);
        ASSERT_TRUE(RunToEnd());
        watch.SetEnabled(false);
        EXPECT_TRUE(spoilt);
        EXPECT_TRUE(run->Completed);
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{}) << messages.Texts().front();
        // The step began once more, and its ramp gave the pick-up within the few ticks (0.0072
        // A each) that runs differ by.
        EXPECT_GT(OutputStarts(), startsBefore);
        EXPECT_NEAR(o.ITrip1, pickup, 0.025);
        EXPECT_NEAR(o.KReturn1, dropout, 0.01);
        EXPECT_FALSE(emulator.Receiving());
        EXPECT_FALSE(link->OffCourse());
    }
    ASSERT_TRUE(RunToEnd());
    EXPECT_TRUE(run->Completed);
    EXPECT_NEAR(o.ITrip1, pickup, 0.025);
}

TEST_F(MrzsRunTest, ARampTickHeldBackStepsNoFurtherThanOneStep) {
    // The program is busy for 250 ms just before the relay picks up, and again just before it
    // returns: the step timer's next tick comes that much late. The ramp moves on by one
    // step's worth, so the pick-up and the return are read within one step of the relay's own
    // (6 A, and 0.965 of it).
    Open(kMrzsVariant05M);
    TObjMRZC& o = *object;
    Plan(o, {0, 1});
    const std::vector<TMRZCStepKind> kinds = PlannedKinds(o);
    const double step = 1.2 * o.Iust1 * 0.030 / o.TMSZ;  // a 30 ms tick's worth
    const double pickup = 6.0, dropout = 0.965 * pickup;
    struct Hold {
        TMRZCStepKind kind;
        double at;  // held once the ramp has passed this value
        bool rising;
    };
    const Hold holds[] = {{kinds.at(0), pickup - 2 * step, true},
                          {kinds.at(1), dropout + 2 * step, false}};
    size_t held = 0;
    Timer release(250, {}, &loop);
    release.OnTimer = [&] {
        release.SetEnabled(false);
        run->tmTimePn.SetEnabled(true);
    };
    Timer watch(1, {}, &loop);
    watch.OnTimer = [&] {
        if (held >= std::size(holds) || !run->Running || o.StepKind != holds[held].kind) return;
        const Hold& h = holds[held];
        if (h.rising ? o.ValueNow < h.at : o.ValueNow > h.at) return;
        ++held;
        run->tmTimePn.SetEnabled(false);
        release.SetEnabled(true);
    };
    watch.SetEnabled(true);
    ASSERT_TRUE(RunToEnd());
    watch.SetEnabled(false);
    EXPECT_EQ(held, std::size(holds));
    EXPECT_TRUE(run->Completed);
    EXPECT_NEAR(o.ITrip1, pickup, step);
    EXPECT_NEAR(o.IReturn1, dropout, step);
}

TEST_F(MrzsRunTest, AStepBegunWithoutRestGoesAgainFromAStopOnce) {
    // The MTZ-1 pick-up of the MRZS-05M loses a ramp step; it goes again from a stop, which the
    // line loses too: the link sends it again, and the step waits for the test set's word
    // within its pause. Where the test set takes none of the link's three sends, nothing of the
    // step goes over the outputs before: the run ends at once with one box, the line's noise
    // and the step (the stop of its end taken). Or the
    // contact the MTZ-2 pick-up watches, open at rest, closes in the pause before it and stays
    // so (wired to another contact that is closed): the step goes again from a stop once, and
    // the second time the run ends with one box naming the step. Each time the test set is
    // idle at the end, and the next run goes through. A contact closed at rest too is a relay
    // that did not operate.
    Open(kMrzsVariant05M);
    TObjMRZC& o = *object;
    Plan(o, {0, 1, 2});
    const auto watchedBy = [&](int step) {
        o.StepNumber = step;
        o.SelectStep();
        TOpenArrayInt watched;
        o.GetWatchedInputs(watched);
        return watched.size() == 1 ? watched.front() : -1;
    };
    const int contact = watchedBy(2);
    ASSERT_GE(contact, 0);
    const auto closeContact = [&](bool closed) {
        // The relay's own output no longer reaches the test set's input, held closed.
        device->OutputToTester[size_t(contact)] = closed ? -1 : contact;
        emulator.Device.ForceInput(contact, closed ? 1 : -1);
    };
    struct Case {
        const char* what;
        int step;           // the step that begins without rest
        int stopsLost;      // after a ramp step lost; 0: the contact closed instead
        bool freedInPause;  // the contact opens in the pause before the step goes again
        int starts;         // the outputs from a stop
        bool cut;
        const char* box;  // the first line of the box of a run cut
    };
    emulator.KeepReceived = true;
    for (const Case c :
         {Case{"stop lost once", 0, 1, false, 2, false, ""},
          Case{"every send of the stop lost", 0, 3, false, 1, true, kLineNoiseText},
          Case{"contact closed, open again", 2, 0, true, 2, false, ""},
          Case{"contact closed throughout", 2, 0, false, 2, true, kRelayNotResetText}}) {
        SCOPED_TRACE(c.what);
        messages.Clear();
        emulator.ClearLog();
        const uint64_t untaken = link->UntakenOutputs();
        bool spoilt = false, stopsArmed = false, closed = false;
        Timer watch(1, {}, &loop);
        watch.OnTimer = [&] {
            if (!run->Running) return;
            const bool pause = exchange->StatusText() == kMrzsPauseText;
            if (c.stopsLost > 0 && !spoilt && o.StepNumber == c.step &&
                link->OutputStepsAC.size() >= 20) {
                spoilt = true;
                emulator.LoseCommands(CmdACOutput);
            } else if (spoilt && !stopsArmed && link->UntakenOutputs() > untaken) {
                stopsArmed = true;  // the ramp step is gone; the stop after it goes too
                emulator.LoseCommands(CmdStop, c.stopsLost);
            } else if (c.stopsLost == 0 && !closed && o.StepNumber == c.step - 1 && pause) {
                closed = true;
                closeContact(true);
            } else if (c.freedInPause && closed && o.StepNumber == c.step && pause) {
                closeContact(false);
            }
        };
        watch.SetEnabled(true);
        ASSERT_TRUE(RunToEnd());
        watch.SetEnabled(false);
        closeContact(false);
        EXPECT_TRUE(stopsArmed || closed);
        EXPECT_EQ(OutputStarts(), c.starts);
        ASSERT_TRUE(Await(
            loop, [&] { return !emulator.Running() && emulator.OutputKind() == 0; },
            "the test set stopped", 5000));
        const double& pickup = c.step == 0 ? o.ITrip1 : o.ITrip2;
        if (c.cut) {
            EXPECT_FALSE(run->Completed);
            ASSERT_TRUE(Await(
                loop, [&] { return messages.Count() > 0; }, "the box", 5000));
            EXPECT_EQ(messages.Texts(),
                      std::vector<std::string>{std::string(c.box) + "\nПрерван шаг " +
                                               std::to_string(c.step + 1) + " из 4."});
            EXPECT_EQ(pickup, 0);  // not judged
            ASSERT_TRUE(RunToEnd());
        }
        EXPECT_TRUE(run->Completed);
        EXPECT_EQ(SettledBoxes().size(), c.cut ? 1u : 0u);
        EXPECT_EQ(BegunOverRunning(), 0);
        EXPECT_NEAR(pickup, c.step == 0 ? 6.0 : 3.0, 0.15);
        EXPECT_EQ(c.step == 0 ? o.ITrip1Res : o.ITrip2Res, mrPassed);
        EXPECT_EQ(o.KReturn1Res, mrPassed);
    }

    // The contact closed at rest too (before the run), and staying so: the relay gave no
    // operation, and the step is judged so, once, as any step without one.
    closeContact(true);
    ASSERT_TRUE(Await(
        loop, [&] { return (link->BinaryInputs() >> contact & 1) == 1; },
        "the test set's report of the contact closed", 3000));
    ASSERT_TRUE(RunBeforeSettled());
    messages.Clear();
    emulator.ClearLog();
    ASSERT_TRUE(RunToEnd());
    closeContact(false);
    EXPECT_TRUE(run->Completed);
    EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
    EXPECT_EQ(OutputStarts(), 1);  // no step went again
    EXPECT_EQ(o.ITrip2, -1);       // "не сработало"
    EXPECT_EQ(o.ITrip2Res, mrFailed);
}

TEST_F(MrzsRunTest, NoiseInThePauseBetweenStepsLeavesTheNextStepItsOutput) {
    // Noise holding a waveform command reaches the test set in the pause before the MTZ-2
    // pick-up: the test set is brought back before the step, which then starts its output anew
    // and is measured right. (A return step, which goes on from its pick-up step's level, goes
    // again with its pick-up: AReturnStepThatLosesAnOutputGoesAgainWithItsPickUpOnce.)
    Open(kMrzsVariant05M);
    TObjMRZC& o = *object;
    Plan(o, {0, 1, 2});
    bool noisy = false;
    Timer watch(5, {}, &loop);
    watch.OnTimer = [&] {
        if (noisy || !run->Running || o.StepNumber != 1 || exchange->StatusText() != kMrzsPauseText)
            return;
        noisy = true;
        NoiseTowardsTheTestSet();
    };
    watch.SetEnabled(true);
    ASSERT_TRUE(RunToEnd());
    watch.SetEnabled(false);
    EXPECT_TRUE(noisy);
    EXPECT_FALSE(emulator.Receiving());
    EXPECT_TRUE(run->Completed);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{ModbusReadDoneText});
    EXPECT_NEAR(o.ITrip1, 6.0, 0.15);
    EXPECT_NEAR(o.ITrip2, 3.0, 0.08);
    EXPECT_EQ(o.ITrip2Res, mrPassed);
}

TEST_F(MrzsRunTest, AReturnStepThatLosesAnOutputGoesAgainWithItsPickUpOnce) {
    // The MTZ-1 return of the MRZS-05M goes on from the level its pick-up reached. The line
    // loses one of its ramp steps, or noise holding a waveform command reaches the test set in
    // the pause before it, which the test set is brought back from: no stop keeps that level,
    // so the pick-up goes again from a stop, then the return. The same again in that second go
    // ends the run with one box naming the return, saying what the line did; the pick-up
    // measured again stays, the test set is idle, and the next run goes through. A pair that
    // went again once leaves the next step its own go: the MTZ-2 pick-up after it that loses a
    // ramp step goes again from a stop, and the run completes.
    Open(kMrzsVariant05M);
    TObjMRZC& o = *object;
    Plan(o, {0, 1, 2});
    struct Case {
        const char* what;
        bool noise;       // in the pause before the return; else a ramp step of the return lost
        int times;        // in as many goes of the return
        bool nextPickUp;  // then a ramp step of the MTZ-2 pick-up lost too
    };
    emulator.KeepReceived = true;
    for (const Case c :
         {Case{"a ramp step lost", false, 1, false},
          Case{"a ramp step lost twice", false, 2, false},
          Case{"noise in the pause", true, 1, false}, Case{"noise twice", true, 2, false},
          Case{"a ramp step lost, then one of the next pick-up", false, 1, true}}) {
        SCOPED_TRACE(c.what);
        messages.Clear();
        emulator.ClearLog();
        int spoils = 0;
        bool spoiltThisGo = false;
        size_t returnFrom = 0;  // the output steps when this go of the return began
        Timer watch(1, {}, &loop);
        watch.OnTimer = [&] {
            if (!run->Running) return;
            const bool pause = exchange->StatusText() == kMrzsPauseText;
            const int step = spoils < c.times ? 1 : 2;
            const bool here = c.noise ? o.StepNumber == 0 && pause : o.StepNumber == step && !pause;
            if (!here) {
                spoiltThisGo = false;
                returnFrom = 0;
                return;
            }
            if (spoiltThisGo || spoils == c.times + (c.nextPickUp ? 1 : 0)) return;
            if (!c.noise && returnFrom == 0) returnFrom = link->OutputStepsAC.size();
            if (!c.noise && link->OutputStepsAC.size() < returnFrom + 10) return;
            spoiltThisGo = true;
            ++spoils;
            c.noise ? NoiseTowardsTheTestSet() : emulator.LoseCommands(CmdACOutput);
        };
        watch.SetEnabled(true);
        ASSERT_TRUE(RunToEnd());
        watch.SetEnabled(false);
        EXPECT_EQ(spoils, c.times + (c.nextPickUp ? 1 : 0));
        // The pick-up began again from a stop (and the MTZ-2 pick-up after it).
        EXPECT_EQ(OutputStarts(), c.nextPickUp ? 3 : 2);
        EXPECT_FALSE(emulator.Receiving());
        ASSERT_TRUE(Await(
            loop, [&] { return !emulator.Running() && emulator.OutputKind() == 0; },
            "the test set stopped", 5000));
        EXPECT_NEAR(o.ITrip1, 6.0, 0.15);
        EXPECT_EQ(o.ITrip1Res, mrPassed);
        if (c.times == 2) {
            EXPECT_FALSE(run->Completed);
            // The test set answered each time: the line spoilt what went to it, whichever way.
            EXPECT_EQ(messages.Texts(), std::vector<std::string>{std::string(kLineNoiseText) +
                                                                 "\nПрерван шаг 2 из 4."});
            EXPECT_TRUE(link->Connected);
            EXPECT_EQ(o.IReturn1, 0);
            messages.Clear();
            ASSERT_TRUE(RunToEnd());
        }
        EXPECT_TRUE(run->Completed);
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{}) << messages.Texts().front();
        EXPECT_NEAR(o.KReturn1, 0.965, 0.01);
        EXPECT_EQ(o.KReturn1Res, mrPassed);
        EXPECT_NEAR(o.ITrip2, 3.0, 0.08);
    }
}

TEST_F(MrzsRunTest, AStepTheTestSetTookLateIsJudgedByItsOwnTime) {
    // A slow line brings the time characteristic's current to the test set 0.7 s after it was
    // sent, its report coming after the step's 0.6 s have passed by the run's clock: stage 1
    // (0.5 s at 7 A) operates 1.2 s after the sending, within the step's time by the test
    // set's clock. It operated.
    Open(kMrzsVariant05L);
    TObjMRZC& o = *object;
    Plan(o, {3});
    AddPoints({7.0});
    o.MaxTime = 0.6;
    view.OnStepValue = [&] { emulator.LineRate = 71; };  // bytes/s: the 50 bytes take 0.7 s
    ASSERT_TRUE(RunToEnd());
    EXPECT_TRUE(run->Completed);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{ModbusReadDoneText});
    EXPECT_EQ(o.Points[0].Result, ocPass);
    EXPECT_NEAR(o.Points[0].TimeMeasured, 0.5, 0.005);
}

TEST_F(MrzsRunTest, TheAngleSweepBeginsAfterThePauseByTheTestSetsClock) {
    // The direction organ's residual current and voltage stand at the sweep's first angle for
    // the pause before the sweep, and then for the sweep's own time per angle step: on the
    // test set, from the moment it took them to its first change of the angle, at least both
    // and at most that, the line's delay and a tick or two, whether the reports come at once
    // or late and whether the test set takes the step's output at once or 80 ms late (a line
    // at 625 bytes/s for its 50 bytes).
    Open(kMrzsVariant05M);
    TObjMRZC& o = *object;
    Plan(o, {11});
    o.TPauseStep = 1;
    emulator.KeepReceived = true;
    struct Case {
        int replyDelayMs;
        double firstLineRate;  // bytes/s while the step's output goes; 0 at once
    };
    for (const Case c : {Case{0, 0}, Case{0, 625}, Case{700, 0}, Case{700, 625}}) {
        SCOPED_TRACE("reports " + std::to_string(c.replyDelayMs) + " ms late, the output " +
                     (c.firstLineRate > 0 ? "80 ms late" : "at once"));
        ASSERT_TRUE(ReportsIn());
        emulator.ReplyDelayMs = c.replyDelayMs;
        emulator.ClearLog();
        messages.Clear();
        view.OnStepValue = [&] { emulator.LineRate = c.firstLineRate; };
        ASSERT_TRUE(run->Start());
        ASSERT_TRUE(Await(
            loop, [&] { return !emulator.TakenAt(CmdACOutput).empty(); }, "the step's output",
            5000));
        emulator.LineRate = 0;
        ASSERT_TRUE(loop.AdvanceUntil(
            [&] { return !run->Running && !run->Restoring() && !exchange->Busy(); }, 900000, 5));
        EXPECT_TRUE(run->Completed);
        EXPECT_TRUE(messages.Texts().empty());
        const std::vector<int64_t> times = emulator.TakenAt(CmdACOutput);
        ASSERT_GE(times.size(), 2u);
        const int64_t length = times[1] - times[0];
        // The tick that ends the pause is the sweep's first: 30 ms less at most.
        const int64_t held = std::lround((o.TPauseStep + o.TPausePOrgan) * 1000);
        EXPECT_GE(length, held - 30);
        EXPECT_LE(length, held + c.replyDelayMs + 60);
        EXPECT_NEAR(o.PhiTrip1, 5, 1e-6);
        EXPECT_NEAR(o.PhiReturn2, 2, 1e-6);
        EXPECT_NEAR(o.PhiMax, 90, 1e-6);
    }
}

TEST_F(MrzsRunTest, ASpoiltReplyOfAStepsWriteOrOfTheRestoreIsRepeated) {
    Open(kMrzsVariant05L);
    TObjMRZC& o = *object;
    Plan(o, {0, 1});
    // The step writes 552, 553, 557 and 558, the restore begins with 560: the reply to the
    // second write, then the reply to the restore's first, comes spoilt once.
    for (int request : {2, 5}) {
        SCOPED_TRACE(request);
        relay.Log.clear();
        relay.Arm({.WrongCrc = true, .AtRequest = request});
        ASSERT_TRUE(RunToEnd());
        relay.Arm({});
        EXPECT_TRUE(run->Completed);
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{ModbusReadDoneText});
        EXPECT_EQ(relay.Log[size_t(request)], relay.Log[size_t(request - 1)]);  // sent again
        EXPECT_EQ(Changed(kMrzsVariant05L), std::vector<uint16_t>{});
        EXPECT_EQ(o.ITrip1Res, mrPassed);
        EXPECT_EQ(o.KReturn1Res, mrPassed);
    }
}

TEST_F(MrzsRunTest, ARestoreTheRelayDoesNotTakeIsALoudFailure) {
    Open(kMrzsVariant05L);
    TObjMRZC& o = *object;
    Plan(o, {0, 1});
    // The step writes 552, 553, 557 and 558; the restore's first request finds no answer,
    // however often it is sent.
    relay.Arm({.Silent = true, .AtRequest = 5, .Repeat = ModbusAttempts});
    ASSERT_TRUE(RunToEnd());
    relay.Arm({});
    // One box: why the restore failed and what the relay may still have switched off.
    EXPECT_EQ(
        messages.Texts(),
        (std::vector<std::string>{ModbusReadDoneText,
                                  std::string(ModbusFailedText) + "\n" +
                                      MrzsRestoreFailedText({"ЗЗ по 3I0", "АПВ", "ЗОП", "УРОВ"})}));
    EXPECT_EQ(Changed(kMrzsVariant05L), (std::vector<uint16_t>{552, 553, 557, 558}));
    // The object holds the switches as they were: "Записать" puts them back.
    EXPECT_TRUE(o.On3I0 && o.ZOPOn && o.APVOn && o.PRVVOn);
    EXPECT_EQ(exchange->StatusText(), "");
}

TEST_F(MrzsRunTest, ARelayLinePulledCutsTheRunWithOneBoxAndTheNextRunUsesItOnceBack) {
    Open(kMrzsVariant05L);
    TObjMRZC& o = *object;
    // Stage 1's pick-up and return, then the acceleration on closing, which rewrites the relay.
    Plan(o, {0, 1, 5});
    const std::vector<uint16_t> original = relay.Registers;
    // Pulled as the first step's rewrite goes out, or while the second step measures: the run
    // ends at the step that needs the relay, and the restore cannot reach it either.
    for (const int pulledAt : {1, 2}) {
        SCOPED_TRACE(pulledAt);
        messages.Clear();
        const std::string lost = exchange->NoPortText();
        ASSERT_TRUE(run->Start());
        if (pulledAt == 2)
            ASSERT_TRUE(loop.AdvanceUntil([&] { return o.StepNumber == 1; }, 60000, 5));
        line.Vanish();
        ASSERT_TRUE(loop.AdvanceUntil(
            [&] { return !run->Running && !run->Restoring() && !exchange->Busy(); }, 60000, 5));
        EXPECT_FALSE(run->Completed);
        ASSERT_EQ(messages.Count(), 1u) << ::testing::PrintToString(messages.Texts());
        const std::string box = messages.Texts()[0];
        const std::string cut = lost + "\nПрерван шаг " + std::to_string(pulledAt == 1 ? 1 : 3) +
                                " из 3.\nУставки устройства не восстановлены после проверки!";
        EXPECT_EQ(box.rfind(cut, 0), 0u) << box;
        EXPECT_EQ(messages.All()[0].kind, MsgKind::Error);
        EXPECT_EQ(exchange->StatusText(), "");
        if (pulledAt == 2) EXPECT_GT(o.IReturn1, 0);  // the steps done keep their results

        // Back: the next run opens the line again, runs through and gives the relay back all.
        ASSERT_TRUE(line.Open()) << line.Error();
        messages.Clear();
        ASSERT_TRUE(RunToEnd());
        EXPECT_TRUE(run->Completed);
        EXPECT_TRUE(messages.Texts().empty());
        before = original;
        EXPECT_EQ(Changed(kMrzsVariant05L), std::vector<uint16_t>{});
        EXPECT_EQ(o.TTripPryscorena_KZRes, mrPassed);
    }
}

TEST_F(MrzsRunTest, ASecondRunCutShowsNothingOfTheFirstOnTheStepsItDidNotReach) {
    Open(kMrzsVariant05L);
    TObjMRZC& o = *object;
    Plan(o, {0, 1, 3});  // stage 1's pick-up and return, the time characteristic at two points
    AddPoints({4.0, 7.0});
    ASSERT_TRUE(RunToEnd());
    ASSERT_TRUE(run->Completed);
    ASSERT_GT(o.IReturn1, 0);
    ASSERT_EQ(o.KReturn1Res, mrPassed);
    ASSERT_EQ(o.Points[1].Result, ocPass);

    // The second run is cut during its second step, once its pick-up has been judged.
    ASSERT_TRUE(run->Start());
    ASSERT_TRUE(
        loop.AdvanceUntil([&] { return o.StepNumber == 1 && o.ITrip1Res == mrPassed; }, 60000, 5))
        << "step " << o.StepNumber << " res " << o.ITrip1Res << " itrip " << o.ITrip1 << " running "
        << run->Running << " msgs " << ::testing::PrintToString(messages.Texts());
    loop.Advance(300);
    CutTestSet(Cut::Vanish);
    ASSERT_TRUE(loop.AdvanceUntil(
        [&] { return !run->Running && !run->Restoring() && !exchange->Busy(); }, 60000, 5));
    EXPECT_NEAR(o.ITrip1, 6.0, 0.15);  // measured again
    EXPECT_EQ(o.ITrip1Res, mrPassed);
    EXPECT_EQ(o.IReturn1, 0);  // the cut step and the one after: not tested
    EXPECT_EQ(o.KReturn1, 0);
    EXPECT_EQ(o.KReturn1Res, mrNotJudged);
    for (const TPointITRange& p : o.Points) {
        EXPECT_EQ(p.Result, ocNotTested);
        EXPECT_EQ(p.TimeMeasured, 0);
    }
    // On screen: the return's cells are empty, its verdict shows no mark.
    EXPECT_EQ(grids.Cell(TMrzsGrid::TripReturn, 1, 3), FormatFixed(o.ITrip1, 2));
    EXPECT_EQ(grids.Cell(TMrzsGrid::TripReturn, 1, 7), "");
    EXPECT_EQ(grids.Cell(TMrzsGrid::TripReturn, 1, 8), "");
    EXPECT_EQ(MrzsCellIcon(o, TMrzsGrid::TripReturn, 1, 10), TMrzsIcon::None);

    // The protocol page holds the second run's pick-up and nothing of the first run's return
    // or points.
    TReportPages pages;
    o.AddReport(nullptr, nullptr, pages);
    const auto& page = static_cast<const TFormReportMRZC&>(*pages.back());
    const std::vector<std::string>& row = page.TripReturn.Table->Cells.at(0);
    EXPECT_EQ(row[2], FormatFixed(o.ITrip1, 2));
    EXPECT_EQ(row[5], "+");
    for (size_t col : {6, 7, 9}) EXPECT_EQ(row[col], "") << col;
    for (const std::string& line : page.rmResult->Lines) {
        EXPECT_EQ(line.find('+'), std::string::npos) << line;
        EXPECT_EQ(line.find('-'), std::string::npos) << line;
    }
}

TEST_F(MrzsRunTest, AContactReportedWhileTheRelayIsPreparedIsNotTheStepsTrip) {
    Open(kMrzsVariant05L);
    TObjMRZC& o = *object;
    Plan(o, {0, 1});
    ASSERT_TRUE(run->Start());
    ASSERT_TRUE(exchange->Busy());  // the relay's switches are written before the step begins
    // A contact of the run before still settles, and the test set reports it now.
    TOpenArrayInt watched;
    o.GetWatchedInputs(watched);
    ASSERT_FALSE(watched.empty());
    link->BinaryInputEvents = {{watched.front(), 0}};
    link->BinaryInputEventTime = 0.5;
    link->OnBinaryInputEvents();
    ASSERT_TRUE(loop.AdvanceUntil(
        [&] { return !run->Running && !run->Restoring() && !exchange->Busy(); }, 60000, 5));
    EXPECT_TRUE(run->Completed);
    EXPECT_NEAR(o.ITrip1, 6.0, 0.15);  // not the output level at the step's start
    EXPECT_EQ(o.ITrip1Res, mrPassed);
}

TEST(MrzsStepRules, RegistersOfTheRewritesAndTheRestore) {
    struct Case {
        int variant;
        std::vector<TMRZCStepKind> steps;
        std::vector<uint16_t> last;  ///< the registers of the last step
    };
    const std::vector<Case> cases = {
        // Stage pick-up: 3I0, ЗОП, АПВ and УРОВ off, each once per run.
        {kMrzsVariant05L, {0}, {552, 553, 557, 558}},
        {kMrzsVariant05L, {0, 1, 2}, {}},
        // The acceleration on closing: the other stages and the accelerated stage off; the
        // stage switches share one register.
        {kMrzsVariant05L, {0, 7}, {550}},
        // The reclose after stage 3: АПВ back on, stages 1 and 2 off.
        {kMrzsVariant05L, {0, 23}, {557, 550}},
        {kMrzsVariant05L, {28}, {550, 552, 557, 553}},
        // MRZS-05M, firmware 5.1: 3I0 on register 106.
        {kMrzsVariant05M, {0}, {106, 81}},
        {kMrzsVariant05M, {12}, {75, 76, 81}},
        // The reclose after stage 1 takes "АЧР / ЧАПВ" off input 5 once; kind 24 puts it back.
        {kMrzsVariant05M, {21}, {256, 257, 258, 259, 260, 261, 106, 75, 76, 82, 83}},
        {kMrzsVariant05M, {21, 22}, {75, 76, 82, 83}},
        {kMrzsVariant05M, {21, 24}, {256, 257, 258, 259, 260, 261}},
    };
    for (const Case& c : cases) {
        TObjMRZC o(c.variant);
        o.VerProg = 0x0501;
        o.EnabledMSZ = o.MSZ1 = o.MSZ2 = o.MSZ3 = o.PryscorenaMSZ2 = o.PryscorenaMSZ2_KZ = true;
        o.NZZ = o.On3I0 = o.On3U0 = o.ZOP = o.ZOPOn = o.PRVV = o.PRVVOn = true;
        o.APV = o.APVOn = o.PuskMSZ1 = o.PuskMSZ2 = true;
        if (c.variant == kMrzsVariant05M) o.ReleIn[4].Functions[3] = true;  // "АЧР / ЧАПВ"
        TMrzsRunSwitches s;
        s.Start(o);
        std::vector<uint16_t> regs;
        for (TMRZCStepKind k : c.steps) regs = MrzsPrepareStep(o, s, k, true);
        EXPECT_EQ(regs, c.last) << c.variant << " " << c.steps.back();
        const std::vector<uint16_t> restore = MrzsRestoreSwitches(o, s, true);
        EXPECT_EQ(MrzsSwitchesOf(o), s.Saved);
        EXPECT_TRUE(o.ReleIn[4].Functions.size() < 4 || c.variant == kMrzsVariant05L ||
                    o.ReleIn[4].Functions[3]);
        EXPECT_EQ(restore.front(), c.variant == kMrzsVariant05L ? 560 : 75);
    }
}

TEST_F(MrzsRunTest, TheLastStopTheLineLosesLeavesNoCurrentOnOrIsSaid) {
    // The line loses the stop that ends the run, after the return step that holds the current
    // above the relay's return level. Lost once: the test set's answer shows the current on,
    // the stop goes again, and the test set is idle with every output 0 within seconds, no
    // box. Lost on its three sends: one box names the outputs that may still be on; the line
    // good again, the stop goes again, and the test set is idle and said so.
    Open(kMrzsVariant05M);
    TObjMRZC& o = *object;
    Plan(o, {0, 1});
    messages.Clear();
    for (const int lost : {1, 3}) {
        SCOPED_TRACE(std::to_string(lost) + " lost");
        messages.Clear();
        bool armed = false;
        Timer watch(5, {}, &loop);
        watch.OnTimer = [&] {
            if (armed || !run->Running || o.StepNumber != 1) return;
            armed = true;
            emulator.LoseCommands(CmdStop, lost);
        };
        watch.SetEnabled(true);
        ASSERT_TRUE(RunToEnd());
        watch.SetEnabled(false);
        ASSERT_TRUE(armed);
        EXPECT_TRUE(run->Completed);
        if (lost == 1) {
            EXPECT_TRUE(Await(
                loop, [&] { return !emulator.Running(); }, "the test set idle", 3000));
            EXPECT_EQ(emulator.Effective(), (std::array<double, 6>{}));
            ASSERT_TRUE(RunBeforeSettled());
            EXPECT_EQ(messages.Texts(), std::vector<std::string>{}) << messages.Texts().front();
            continue;
        }
        ExpectNotStoppedThenStopped(
            "Установка не остановилась!\nМогут оставаться включёнными выходы: Ia.");
    }
}

TEST_F(MrzsRunTest, AStepThatCannotGoAgainFromAStopIsSaidAsTheTestSetAnsweredTheRunsEnd) {
    // The MTZ-1 pick-up of the MRZS-05M loses a ramp step; it is to go again from a stop, and
    // the line loses that stop on every send within the pause (the run's and the link's two
    // sends again): nothing of the step begins, and the run ends at once. Its box says what the
    // test set answered to the stop of the run's end: it took it, the line's noise and the step
    // cut, and nothing follows; it did not, the outputs that may be on, and that the test set
    // stopped once a send again got through. On a good line and on one whose reports come
    // 300 ms late, with a relay that answers at once and ones that take 200 and 700 ms: the box
    // opens within 2 s of the first stop the test set did not take, whatever the relay takes,
    // its restore going on under the box, which the user reads for 3 s.
    Open(kMrzsVariant05M);
    TObjMRZC& o = *object;
    Plan(o, {0, 1, 2});
    o.TPauseStep = 0.2;
    const std::string what = "Прерван шаг 1 из 4.";
    const std::string noise = std::string(kLineNoiseText) + "\n" + what;
    for (const int relayMs : {0, 200, 700})
        for (const int delayMs : {0, 300})
            for (const int lost : {3, 4, 6, 9}) {
                SCOPED_TRACE(std::to_string(lost) + " stops lost, reports " +
                             std::to_string(delayMs) + " ms late, relay answers in " +
                             std::to_string(relayMs) + " ms");
                emulator.ReplyDelayMs = delayMs;
                relay.AnswerMs = 0;
                ASSERT_TRUE(RunBeforeSettled());
                messages.Clear();
                const uint64_t untaken = link->UntakenOutputs();
                bool spoilt = false, stopsArmed = false;
                int64_t endedMs = -1, stopMs = -1;
                int restoringAtBox = -1;
                Timer watch(1, {}, &loop);
                watch.OnTimer = [&] {
                    if (stopsArmed && stopMs < 0 && link->StopUnconfirmed()) stopMs = loop.NowMs();
                    if (!run->Running) {
                        if (stopsArmed && endedMs < 0) endedMs = loop.NowMs();
                        if (messages.Count() > 0 && restoringAtBox < 0)
                            restoringAtBox = run->Restoring() ? 1 : 0;
                        return;
                    }
                    if (!spoilt && o.StepNumber == 0 && link->OutputStepsAC.size() >= 20) {
                        spoilt = true;
                        emulator.LoseCommands(CmdACOutput);
                    } else if (spoilt && !stopsArmed && link->UntakenOutputs() > untaken) {
                        stopsArmed = true;
                        emulator.LoseCommands(CmdStop, lost);
                        relay.AnswerMs = relayMs;  // the restore after the run's end
                    }
                };
                int64_t lastOnMs = -1;
                const int model = emulator.AddModel([&] {
                    if (emulator.Running()) lastOnMs = emulator.DeviceMs();
                });
                watch.SetEnabled(true);
                messages.HoldOpen(3000);
                ASSERT_TRUE(RunToEnd());
                ASSERT_TRUE(Await(
                    loop, [&] { return messages.Count() > 0 && !messages.Standing(); }, "the box",
                    20000));
                messages.HoldOpen(0);
                watch.SetEnabled(false);
                ASSERT_TRUE(stopsArmed);
                EXPECT_FALSE(run->Completed);
                // Said running: a send again stops it later, and says so.
                if (messages.Texts().front() != noise)
                    ASSERT_TRUE(Await(
                        loop, [&] { return !emulator.Running() && messages.Count() > 1; },
                        "the test set stopped, and that said", 10000));
                const std::vector<std::string> boxes = SettledBoxes();
                emulator.RemoveModel(model);
                ASSERT_FALSE(boxes.empty());
                // Said stopped only by a test set that was, running only by one that still ran (and
                // is said stopped after).
                const bool saidRunning = boxes.front() != noise;
                const int64_t openedMs = messages.All()[0].openedMs;
                EXPECT_LE(openedMs - endedMs, 2000);
                ASSERT_GE(stopMs, 0);
                EXPECT_LE(openedMs - stopMs, 2000 + delayMs);
                if (relayMs == 700) EXPECT_EQ(restoringAtBox, 1);
                if (saidRunning) {
                    EXPECT_EQ(boxes, (std::vector<std::string>{StopNotTakenBox("Ia", what),
                                                               kStoppedAfterAllText}));
                    EXPECT_GE(lastOnMs, openedMs);
                } else {
                    EXPECT_LT(lastOnMs, openedMs);
                }
                EXPECT_EQ(boxes.size(), saidRunning ? 2u : 1u);
                // The end's stop is the fourth send: the box is its answer (or, when it opens
                // later, what the test set answered last).
                if (lost == 3) EXPECT_FALSE(saidRunning);
                if (lost == 9) EXPECT_TRUE(saidRunning);
                EXPECT_EQ(BegunOverRunning(), 0);
                EXPECT_FALSE(emulator.Running());
            }
}

TEST_F(MrzsRunTest, ARunThatEndedLeavesTheLinksOwnBoxesFree) {
    // A run that ended, complete or stopped by the user, leaves no step under way: a setting the
    // test set then takes none of the sends of (the mains synchronisation, lost on the line at
    // every send after the test set was switched off and on) is said in the link's own box.
    Open(kMrzsVariant05M);
    TObjMRZC& o = *object;
    link->SendConfiguration({CmdNetworkSyncOn});
    for (const bool stopped : {false, true}) {
        SCOPED_TRACE(stopped ? "stopped by the user" : "complete");
        ASSERT_TRUE(Await(
            loop, [&] { return link->SentSettings().Held().Holds(); }, "held", 3000));
        Plan(o, {0, 1, 2});
        if (stopped) {
            ASSERT_TRUE(run->Start());
            loop.Advance(2000);
            run->Start();  // the Start button stops the run
            ASSERT_TRUE(
                loop.AdvanceUntil([&] { return !run->Restoring() && !exchange->Busy(); }, 20000));
        } else {
            ASSERT_TRUE(RunToEnd());
            EXPECT_TRUE(run->Completed);
        }
        ASSERT_TRUE(RunBeforeSettled());
        messages.Clear();
        emulator.LoseCommands(CmdNetworkSyncOn, 3);
        emulator.Restart();
        ASSERT_TRUE(Await(
            loop, [&] { return messages.Count() > 0; }, "the box", 10000));
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{
                                        "Установка не приняла настройки: синхронизация от сети."});
        link->SendConfiguration({CmdNetworkSyncOn});  // switched on again by hand
    }
}
