// The DC diagram and the DC ramp against the emulated test set on virtual time: the DC output
// and its live changes as bytes on the line and as values on the outputs, the run result from
// the steps the link recorded, and a live ramp run.

#include <gtest/gtest.h>

#include "tests/testsys/regimes/dc/FakeDirectControls.h"
#include "tests/testsys/shell/link/LinkFixture.h"
#include "testsys/regimes/DiagramDirect.h"
#include "testsys/regimes/RegimGeneratorDC.h"
#include "testsys/shell/results/DataResult.h"
#include "testsys/shell/service/ServiceCommands.h"

namespace {

class DCLinkTest : public LinkFixture {
protected:
    void SetUp() override {
        LinkFixture::SetUp();
        ASSERT_TRUE(Connect());
        ASSERT_TRUE(loop.AdvanceUntil([&] { return link->ConfigurationReceived; }, 1000));
        DataModuleCom = link.get();
        LinkEnabled = true;
        d.SetMaxRange();
        d.BindControls(page.Controls());
        Settle();
        emulator.ClearLog();
    }
    void TearDown() override {
        DataModuleCom = nullptr;
        LinkEnabled = false;
    }

    void Type(size_t i, const std::string& text) {
        d.SelectEdit(&page.values[i]);
        page.values[i].Type(text);
        Settle();
    }

    /// The DC output blocks the emulator received since the log was cleared.
    std::vector<Bytes> DCBlocks() const {
        std::vector<Bytes> blocks;
        for (const auto& c : emulator.Log())
            if (c.Cmd.Code == CmdDCStep) blocks.push_back(c.Cmd.Data);
        return blocks;
    }

    FakeDirectPage page{&loop};
    TDiagramDirect d;
};

}  // namespace

TEST_F(DCLinkTest, LiveEditsReachOnlyARunningDCOutput) {
    d.Ua->SetValue(10);
    d.Ib->SetValue(2);
    d.Ib->SetSign(-1);
    Type(2, "30");  // nothing runs: nothing is sent
    EXPECT_TRUE(DCBlocks().empty());

    d.SendOutputs(false);
    ASSERT_TRUE(loop.AdvanceUntil([&] { return link->OutputKind == 2; }, 1000));
    ASSERT_EQ(DCBlocks().size(), 1u);
    EXPECT_EQ(DCBlocks()[0][0] & OutputFlagLive, 0);
    const auto dc = emulator.DCValues();
    EXPECT_NEAR(dc[0], 10, 0.01);
    EXPECT_NEAR(dc[2], 30, 0.01);
    EXPECT_NEAR(dc[4], -2, 0.002);

    d.UMode = cmdcAB;
    Type(0, "40");  // Ub follows with the opposite sign, on the running output
    ASSERT_EQ(DCBlocks().size(), 2u);
    EXPECT_EQ(DCBlocks()[1][0] & OutputFlagLive, OutputFlagLive);
    EXPECT_NEAR(emulator.DCValues()[0], 40, 0.01);
    EXPECT_NEAR(emulator.DCValues()[1], -40, 0.01);
    EXPECT_EQ(page.pairs[0].text, "80.00");

    LinkEnabled = false;  // the user switched the link off
    Type(0, "50");
    EXPECT_EQ(DCBlocks().size(), 2u);
    LinkEnabled = true;

    link->StopOutput();
    ASSERT_TRUE(loop.AdvanceUntil([&] { return !emulator.Running(); }, 1000));
    Type(0, "60");
    EXPECT_EQ(DCBlocks().size(), 2u);
}

TEST_F(DCLinkTest, ResultHoldsEachStepUntilTheNextOneWithAVerticalEdge) {
    d.Ua->SetValue(10);
    d.Ia->SetValue(1);
    d.Ia->SetSign(-1);
    d.SendOutputs(false);
    ASSERT_TRUE(loop.AdvanceUntil([&] { return link->OutputKind == 2; }, 1000));
    loop.Advance(200);
    Type(0, "20");
    loop.Advance(300);
    link->StopOutput();
    ASSERT_TRUE(loop.AdvanceUntil([&] { return link->RunEndTime > 0; }, 1000));
    ASSERT_EQ(link->OutputStepsDC.size(), 2u);
    const double t1 = link->OutputStepsDC[1].StartTime;
    ASSERT_GT(t1, 0.15);

    TConfigGeneral config;
    TDataResult result;
    d.FillResult(config, result, &d.Trips);
    const TMasCoord& ua = result.Coords[0];
    ASSERT_GT(ua.size(), 400u);
    EXPECT_DOUBLE_EQ(ua.front().X, 0);
    EXPECT_NEAR(ua.front().Y, 10, 0.01);
    EXPECT_NEAR(ua.back().Y, 20, 0.01);
    EXPECT_NEAR(ua.back().X, link->RunEndTime, 0.001);
    EXPECT_NEAR(result.Coords[3].front().Y, -1, 0.002);
    // The boundary time twice: the old value, then the new one.
    size_t edges = 0;
    for (size_t k = 1; k < ua.size(); ++k)
        if (ua[k].X == ua[k - 1].X) {
            ++edges;
            EXPECT_DOUBLE_EQ(ua[k].X, t1);
            EXPECT_NEAR(ua[k - 1].Y, 10, 0.01);
            EXPECT_NEAR(ua[k].Y, 20, 0.01);
        }
    EXPECT_EQ(edges, 1u);
}

TEST_F(DCLinkTest, LiveRampStepsTheRunningOutputToItsEnd) {
    TRegimGeneratorDC ramp;
    for (TDiagramDirect* x : {static_cast<TDiagramDirect*>(ramp.StartDiagram.get()),
                              static_cast<TDiagramDirect*>(ramp.EndDiagram.get()),
                              static_cast<TDiagramDirect*>(ramp.CurrentDiagram.get())})
        x->SetMaxRange();
    ramp.StartDiagram->Ua->SetValue(5);
    ramp.EndDiagram->Ua->SetValue(5);
    ramp.EndDiagram->Ua->SetSign(-1);
    ramp.EndDiagram->Ia->SetValue(0.5);
    ramp.dUdt = 20;
    ramp.dIdt = 1;
    ramp.PrepareRun();
    EXPECT_DOUBLE_EQ(ramp.CurrentDiagram->Ua->Signed(), 5);
    ramp.CurrentDiagram->SendOutputs(false);
    ASSERT_TRUE(loop.AdvanceUntil([&] { return link->OutputKind == 2; }, 1000));

    int ticks = 0;
    bool done = false;
    double lowest = 5;
    while (!done && ticks < 100) {
        loop.Advance(55);
        done = ramp.StepRun(0.055);
        ++ticks;
        Settle(5);
        lowest = std::min(lowest, emulator.DCValues()[0]);
    }
    EXPECT_TRUE(done);
    EXPECT_EQ(ticks, 10);  // the current takes 0.5 s; the voltage's 10 V at 20 V/s too
    EXPECT_NEAR(emulator.DCValues()[0], -5, 0.01);
    EXPECT_NEAR(emulator.DCValues()[3], 0.5, 0.002);
    EXPECT_NEAR(lowest, -5, 0.01);
    EXPECT_GT(DCBlocks().size(), 10u);
}
