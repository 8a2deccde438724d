// The end of an automatic MRZS test on a line that loses its last stop, against one emulated
// MRZS relay on virtual time: the return step's current goes off all the same, or one box says
// which outputs may still be on.

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "RelayEmulator.h"
#include "RelayEmulatorPty.h"
#include "platform/MessageService.h"
#include "tests/emulators/mrzs/MrzsRelayDevice.h"
#include "tests/emulators/mrzs/MrzsTestRelays.h"
#include "tests/testsys/shell/link/LinkFixture.h"
#include "testsys/modules/mrzs/MrzsExchange.h"
#include "testsys/modules/mrzs/MrzsPlanGrids.h"
#include "testsys/modules/mrzs/MrzsRun.h"
#include "testsys/modules/relays/OvercurrentRun.h"
#include "testsys/shell/modbus/ModbusChain.h"
#include "testsys/shell/service/ServiceCommands.h"

namespace {

class QuietPointView : public TOvercurrentRunView {
public:
    void EnableRunControls(bool, bool) override {}
    void ShowStartCaption(bool, const std::string&, bool) override {}
    void ShowLamp(bool) override {}
    void ShowElapsed(const std::string&) override {}
    void ShowPointStarted(int) override {}
    void ShowPointStored(bool, int) override {}
    void ShowRunEnded() override {}
};

class QuietRunView : public TMrzsRunView {
public:
    void EnableRunControls(bool) override {}
    void ShowStartCaption(const std::string&, bool) override {}
    void ShowElapsed(const std::string&) override {}
    void ShowStepValue(const std::string&, const std::string&, const std::string&, bool) override {}
    void ShowStepKindPage(TMRZCStepKind) override {}
    void ShowObjectNumber(const std::string&) override {}
    void ShowPointStarted(int) override {}
    void HidePointMarker() override {}
    void ShowResults() override {}
    void ShowSwitches() override {}
};

/// The MTZ-1 pick-up and return steps of the seeded MRZS-05M, read from the relay.
class MrzsRunEndStopTest : public LinkFixture {
protected:
    void SetUp() override {
        LinkFixture::SetUp();
        DeviceRangeTable = MakeDeviceRangeTable();
        ASSERT_TRUE(Connect());
        DataModuleCom = link.get();
        LinkEnabled = true;
        emulator.KeepReceived = false;
        ASSERT_TRUE(line.Open()) << line.Error();
        SeedTestRelay05M(relay);
        device = std::make_unique<mrzs::RelayDevice>(relay, emulator, kMrzsVariant05M);
        TObjMRZC& o = object;
        for (TContact& in : o.Config.BinaryIn) in.Enabled = true;
        exchange = std::make_unique<TMrzsExchange>(link->Modbus, o, &loop);
        exchange->PortDevice = [this](int) { return line.SlavePath(); };
        ASSERT_TRUE(exchange->OpenRelayPort(link->ComPortMRZS));
        ASSERT_TRUE(exchange->ReadFromDevice());
        ASSERT_TRUE(loop.AdvanceUntil([&] { return !exchange->Busy(); }, 20000));
        ASSERT_EQ(messages.Texts().back(), ModbusReadDoneText);
        messages.Clear();
        grids.Layout(kMrzsVariant05M, IsRelayVersion51(o.FirmwareText()));
        FillExpectedValues(grids, o, DeviceRangeTable.UMaxAC);
        o.TestPlan.fill(false);
        o.TestPlan[0] = o.TestPlan[1] = true;
        points = std::make_unique<TOvercurrentRun>(o, pointView);
        run = std::make_unique<TMrzsRun>(o, *exchange, grids, *points, view);
        run->InstallLinkHandlers();
    }
    void TearDown() override {
        run.reset();
        points.reset();
        exchange.reset();
        device.reset();
        DataModuleCom = nullptr;
        LinkEnabled = false;
    }
    /// Starts the run and waits for its end and the relay's restore.
    bool RunToEnd() {
        if (!run->Start()) return false;
        return loop.AdvanceUntil(
            [&] { return !run->Running && !run->Restoring() && !exchange->Busy(); }, 300000, 5);
    }

    TRelayEmulator relay{1};
    TRelayEmulatorPty line{relay, &loop};
    std::unique_ptr<mrzs::RelayDevice> device;
    TObjMRZC object{kMrzsVariant05M};
    std::unique_ptr<TMrzsExchange> exchange;
    TMrzsPlanGrids grids;
    QuietPointView pointView;
    std::unique_ptr<TOvercurrentRun> points;
    QuietRunView view;
    std::unique_ptr<TMrzsRun> run;
};

}  // namespace

TEST_F(MrzsRunEndStopTest, TheLastStopTheLineLosesLeavesNoCurrentOnOrIsSaid) {
    // The line loses the stop that ends the run, after the return step that holds the current
    // above the relay's return level. Lost once: the test set's answer shows the current on,
    // the stop goes again, and the test set is idle with every output 0 within seconds, no
    // box. Lost every time: one box names the outputs that may still be on.
    for (const int lost : {1, 3}) {
        SCOPED_TRACE(std::to_string(lost) + " lost");
        messages.Clear();
        bool armed = false;
        Timer watch(5, {}, &loop);
        watch.OnTimer = [&] {
            if (armed || !run->Running || object.StepNumber != 1) return;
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
            loop.Advance(3000);
            EXPECT_EQ(messages.Texts(), std::vector<std::string>{}) << messages.Texts().front();
            continue;
        }
        ExpectTheOnlyBox("Установка не остановилась!\nМогут оставаться включёнными выходы: Ia.");
    }
}
