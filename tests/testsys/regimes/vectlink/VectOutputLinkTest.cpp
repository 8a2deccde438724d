// The AC diagram's output to the emulated test set: the first output, live edits only while an
// AC output runs, the bytes of the AC block, the run result from the steps the link recorded,
// and a live AC ramp.

#include <gtest/gtest.h>

#include <cmath>

#include "graphlib/core/NumericUtils.h"
#include "tests/support/AwaitEvent.h"
#include "tests/testsys/regimes/vector/VectFakes.h"
#include "tests/testsys/shell/link/LinkFixture.h"
#include "testsys/regimes/RegimGeneratorAC.h"
#include "testsys/shell/results/DataResult.h"
#include "testsys/shell/service/ServiceCommands.h"

namespace {

class VectLink : public LinkFixture {
protected:
    void SetUp() override {
        LinkFixture::SetUp();
        DeviceRangeTable = MakeDeviceRangeTable();
        ASSERT_TRUE(Connect());
        DataModuleCom = link.get();
        LinkEnabled = true;
        diagram = std::make_unique<TVectDiagramGeneral>(&config);
        diagram->SetRangeFromConfig(true);
        diagram->SetNominal();
        diagram->BindControls(page.Controls());
    }
    void TearDown() override {
        DataModuleCom = nullptr;
        LinkEnabled = false;
    }

    /// The AC output commands the emulator received since the log was last cleared.
    std::vector<Bytes> ACBlocks() const {
        std::vector<Bytes> blocks;
        for (const auto& c : emulator.Log())
            if (c.Cmd.Code == CmdACOutput) blocks.push_back(c.Cmd.Data);
        return blocks;
    }

    TConfigGeneral config;
    FakePage page;
    std::unique_ptr<TVectDiagramGeneral> diagram;
};

TEST_F(VectLink, FirstOutputCarriesTheDiagramByteForByte) {
    TVectDiagramGeneral copy(&config);
    copy.Assign(*diagram);
    Bytes expected;
    copy.BuildOutputBlock(expected, 0, false);

    emulator.ClearLog();
    diagram->SendOutputs(false);
    ASSERT_TRUE(Await(
        loop, [&] { return link->OutputKind == 1; }, "the output's report", 1000));
    const auto blocks = ACBlocks();
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0], expected);
    EXPECT_EQ(blocks[0][0], 0x00);  // a first output: no live flag
    EXPECT_EQ(link->OutputKind, 1);
    EXPECT_NEAR(emulator.ACMagnitude()[0], 57.74, 0.002);
    EXPECT_NEAR(emulator.ACMagnitude()[5], 5, 0.001);
    EXPECT_NEAR(emulator.ACFrequency()[2], 50, 0.001);
}

TEST_F(VectLink, LiveEditsReachTheTestSetOnlyWhileAnACOutputRuns) {
    emulator.ClearLog();
    diagram->SelectEdit(&page.value[0]);
    page.value[0].Type("60");  // nothing runs yet
    loop.Advance(50);
    EXPECT_TRUE(ACBlocks().empty());
    LinkEnabled = false;
    diagram->SendOutputs(false);
    ASSERT_TRUE(Await(
        loop, [&] { return link->OutputKind == 1; }, "the output's report", 1000));
    diagram->SelectEdit(&page.angle[3]);
    page.angle[3].Type("40");  // the link switch is off: not live either
    loop.Advance(50);
    EXPECT_EQ(ACBlocks().size(), 1u);

    LinkEnabled = true;
    const auto before = emulator.ACPhaseNow();
    page.angle[3].Type("50");  // Ia shown at 50 degrees, the test set still runs it at 30
    loop.Advance(0);
    loop.ProcessPending();
    const auto blocks = ACBlocks();
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[1][0], OutputFlagLive);
    const auto after = emulator.ACPhaseNow();
    // Turned by 20 degrees to what the diagram shows: 40 degrees were never sent.
    EXPECT_NEAR(NormalizeAngle180(after[3] - before[3]), 20, 0.02);
    EXPECT_NEAR(NormalizeAngle180(after[0] - before[0]), 0, 0.02);

    // A drag of Ua follows live too.
    const int tipX = 150 + static_cast<int>(std::lround(60 * 120.0 / 125));
    page.box.OnMouseDown(tipX, 150, {});
    page.box.OnMouseMove(150 + 96, 150, {});
    page.box.OnMouseUp(150 + 96, 150, {});
    ASSERT_TRUE(Await(
        loop, [&] { return std::fabs(emulator.ACMagnitude()[0] - 100) < 0.002; },
        "Ua of the dragged vector", 1000));
}

TEST_F(VectLink, ResultFromTheStepsTheLinkRecorded) {
    diagram->SendOutputs(false);
    loop.Advance(200);
    diagram->SelectEdit(&page.value[4]);
    page.value[4].Type("2");
    loop.Advance(100);
    link->StopOutput();
    loop.Advance(110);
    ASSERT_EQ(link->OutputStepsAC.size(), 2u);

    TDataResult result;
    diagram->FillResult(result, nullptr);
    const TMasCoord& ib = result.Coords[10];
    ASSERT_FALSE(ib.empty());
    EXPECT_NEAR(ib.front().Y, 5, 0.001);
    EXPECT_NEAR(ib.back().Y, 2, 0.001);
    EXPECT_NEAR(ib.back().X, link->RunEndTime, 0.001);
    EXPECT_NEAR(link->RunEndTime, 0.3, 0.003);
}

TEST_F(VectLink, LiveRampMovesTheOutputs) {
    TRegimGeneratorAC ramp(&config);
    ramp.StartDiagram->SetMaxRange();
    ramp.EndDiagram->SetMaxRange();
    ramp.CurrentDiagram->SetMaxRange();
    ramp.StartDiagram->ResetVectors(false);
    ramp.EndDiagram->SetNominal();
    ramp.dUdt = 100;
    ramp.dIdt = 10;
    ramp.PrepareLiveRun();
    ramp.CurrentDiagram->SendOutputs(false);
    ASSERT_TRUE(Await(
        loop, [&] { return link->OutputKind == 1; }, "the output's report", 1000));
    int ticks = 0;
    while (!ramp.AdvanceLive(0.055) && ticks < 100) {
        loop.Advance(55);
        ++ticks;
    }
    EXPECT_EQ(ticks, 10);  // 57.74 V at 100 V/s: 0.58 s
    ASSERT_TRUE(Await(
        loop, [&] { return std::fabs(emulator.ACMagnitude()[1] - 57.74) < 0.002; },
        "the ramp's last step", 1000));
    EXPECT_NEAR(emulator.ACMagnitude()[4], 5, 0.001);
}

}  // namespace
