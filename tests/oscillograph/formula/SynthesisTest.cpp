// Synthesised signals: the checks before a formula is bound, the binding of the user's
// references, the list as a record header and the display built from it.

#include <gtest/gtest.h>

#include "graphlib/config/ConfigGraph.h"
#include "oscillograph/FileHeadFun.h"
#include "oscillograph/PoleFun.h"
#include "platform/MessageService.h"

namespace {

const MasReal kTimes{0, 0.001, 0.002, 0.003};

/// A signal over kTimes with the given values.
TFunctionData WithSignals(std::initializer_list<MasReal> signals, const char* name = "Ua") {
    // Signals are numbered from 1 in the order given, so with the default name the formulas refer
    // to them as [Ua.1], [Ua.2] and so on.
    TFunctionData f;
    for (const MasReal& v : signals) f.AddSignal(name, 0, kTimes, v);
    return f;
}

// The list returned by FileHeadFun is shared by the whole program, so it is emptied both before
// and after each test. Otherwise signals left by one test would turn up in the next.
class Synthesis : public ::testing::Test {
protected:
    void SetUp() override {
        // The list test takes its curve colours from ConfigGraph, so the defaults have to be in
        // place first.
        SetDefaultConfigGraph(ConfigGraph);
        FileHeadFun().Functions.clear();
        FileHeadFun().Clear();
    }
    void TearDown() override {
        FileHeadFun().Functions.clear();
        FileHeadFun().Clear();
    }
    ScriptedMessages messages;
};

}  // namespace

TEST_F(Synthesis, EvaluatesTheReferencesInsertedIntoTheFormula) {
    TFunctionData f;
    // Brackets and the dot delimit a reference, so they are taken out of the channel name: I[a].1
    // becomes Ia1, and the signal's number follows after the dot.
    EXPECT_EQ(f.AddSignal("I[a].1", 0, kTimes, {1, 2, 3, 4}), "[Ia1.1]");
    EXPECT_EQ(f.AddSignal("Ib", 1, kTimes, {0, 1, 1, 0}), "[Ib.2]");
    EXPECT_EQ(f.MaxSignalNumber(), 2);
    f.Formula = "[Ia1.1]*2+[Ib.2]";
    EXPECT_EQ(f.Evaluate(), 0);
    // Worked point by point: 1*2+0 = 2, 2*2+1 = 5, 3*2+1 = 7 and 4*2+0 = 8.
    EXPECT_EQ(f.Values, (MasReal{2, 5, 7, 8}));
    EXPECT_EQ(f.Times, kTimes);
    EXPECT_TRUE(messages.Texts().empty());

    // The same reference twice is the same signal; the same channel inserted twice gives two
    // numbers, and both work.
    f.Formula = "[Ia1.1]*[Ia1.1]";
    EXPECT_EQ(f.Evaluate(), 0);
    EXPECT_EQ(f.Values, (MasReal{1, 4, 9, 16}));
    // The number is 2 again, because evaluating the previous formula dropped Ib, which had held
    // it. A new signal is numbered one above the highest still kept.
    EXPECT_EQ(f.AddSignal("Ia1", 0, kTimes, {1, 2, 3, 4}), "[Ia1.2]");
    f.Formula = "[Ia1.1]-[Ia1.2]";
    EXPECT_EQ(f.Evaluate(), 0);
    EXPECT_EQ(f.Values, (MasReal{0, 0, 0, 0}));
}

TEST_F(Synthesis, DropsSignalsTheFormulaNoLongerNames) {
    TFunctionData f = WithSignals({{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 9, 9, 9}});
    f.Formula = "[Ua.3]-[Ua.1] {[Ua.2] stays in the comment}";
    EXPECT_EQ(f.Evaluate(), 0);
    // A reference inside a comment in braces does not take part in the calculation, but it still
    // counts as a mention and keeps its signal.
    ASSERT_EQ(f.Signals.size(), 3u);
    f.Formula = "[Ua.3]-[Ua.1]";
    EXPECT_EQ(f.Evaluate(), 0);
    ASSERT_EQ(f.Signals.size(), 2u);
    // The remaining signals keep their numbers, so the position in the list and the number differ:
    // index 1 now holds number 3. References in a formula go by number.
    EXPECT_EQ(f.Signals[1].Number, 3);
    EXPECT_EQ(f.AddSignal("Ua", 0, kTimes, {}), "[Ua.4]");  // numbers are not reused
    // Named in a comment only: a constant over the signal's times.
    f.Formula = "{[Ua.1]} 5";
    // A constant has no times of its own. The signal mentioned in the comment survives the
    // clean-up and supplies its four points, so the result is 5 at each of them.
    EXPECT_EQ(f.Evaluate(), 0);
    EXPECT_EQ(f.Values, (MasReal{5, 5, 5, 5}));
}

TEST_F(Synthesis, RefusesWhatCannotBeBoundWithItsMessage) {
    struct Case {
        TFunctionData Signal;
        const char* Formula;
        int Error;
        const char* Message;
    };
    TFunctionData shorter;
    shorter.AddSignal("Ua", 0, kTimes, {1, 2, 3, 4});
    shorter.AddSignal("Ub", 0, {0, 0.001, 0.002}, {1, 2, 3});
    TFunctionData shifted;
    shifted.AddSignal("Ua", 0, kTimes, {1, 2, 3, 4});
    // The last time differs by 1e-10, and that is enough for refusal: two signals are combined
    // only when their time axes match, with no allowance for such a difference.
    shifted.AddSignal("Ub", 0, {0, 0.001, 0.002, 0.0030000001}, {1, 2, 3, 4});
    // The order of the checks shows in the cases: a formula with a reference but no signals at all
    // gives 102, the missing coordinate, and not -6, which is for a reference that matches none of
    // the signals present. The division fails on the first point, where the signal is 0.
    std::vector<Case> cases = {
        {WithSignals({{1, 2, 3, 4}}), "", 101, "Не задано выражение!"},
        {WithSignals({}), "2*3", 102, "Не задана или не правильно задана координата!"},
        {WithSignals({}), "[Ua.1]*2", 102, "Не задана или не правильно задана координата!"},
        {WithSignals({{1, 2, 3, 4}}), "[Ua.1]+[Ub.7]", -6, "Не правильно заданая переменная!"},
        {std::move(shorter), "[Ua.1]+[Ub.2]", 100,
         "Несоответствие значений времени различных координат!"},
        {std::move(shifted), "[Ua.1]+[Ub.2]", 100,
         "Несоответствие значений времени различных координат!"},
        {WithSignals({{0, 1, 2, 3}}), "1/[Ua.1]", 1, "Деление на ноль!"},
    };
    for (Case& c : cases) {
        messages.Clear();
        c.Signal.Formula = c.Formula;
        // A stale result is planted so that the check below proves a failed evaluation clears it.
        // Otherwise an old curve could be shown for a formula that was refused.
        c.Signal.Values = {42};
        EXPECT_EQ(c.Signal.Evaluate(), c.Error) << c.Formula;
        EXPECT_EQ(c.Signal.Error, c.Error);
        EXPECT_TRUE(c.Signal.Values.empty() && c.Signal.Times.empty()) << c.Formula;
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{c.Message}) << c.Formula;
    }
}

TEST_F(Synthesis, TheListShowsItsValidSignalsAsChannels) {
    TFileHeadFun& list = FileHeadFun();
    for (int k = 0; k < 3; ++k) {
        TFunctionData f = WithSignals({{1, 2, 3, 4}});
        // The middle signal becomes 1/([Ua.1]-1), which divides by zero at the first point, where
        // the value is 1. The other two are multiplied by 2 and by 4.
        f.Formula = k == 1 ? "1/([Ua.1]-1)" : "[Ua.1]*" + std::to_string(k + 2);
        f.Selected = true;
        f.Name = "S" + std::to_string(k + 1);
        f.Window = k + 1;
        f.Colour = ConfigGraph.ChannelColors[static_cast<size_t>(k)];
        // Each signal is evaluated before it joins the list, since the count of valid ones depends
        // on the outcome.
        f.Evaluate();
        list.Functions.push_back(std::move(f));
    }
    list.Functions[2].Selected = false;
    TFunctionData fourth = WithSignals({{1, 2, 3, 4}});
    fourth.Formula = "SIN([Ua.1])";
    fourth.Selected = true;
    fourth.Name = "S4";
    fourth.Window = 1;
    fourth.Scale = 2;
    fourth.TimeShift = 0.5;
    fourth.Evaluate();
    list.Functions.push_back(std::move(fourth));

    EXPECT_EQ(list.CountValid(), 2);  // the division by zero and the unselected one are not
    list.BuildChannels();
    ASSERT_EQ(list.ChannelCount, 2);
    ASSERT_EQ(list.Channels.size(), 2u);
    EXPECT_EQ(list.Channels[0].Name, "S1");
    EXPECT_EQ(list.Channels[1].Name, "S4");
    EXPECT_EQ(list.Channels[1].Scale, 2);
    EXPECT_EQ(list.Channels[1].TimeShift, 0.5);
    // A channel carries the name, scale and shift of its signal but no samples; those stay with
    // the entries in Functions.
    EXPECT_TRUE(list.Channels[1].Values.empty());

    TPoleFun display;
    EXPECT_EQ(display.SourceFormat, 5);
    // The numbering follows the valid signals, not positions in the list: S4 is the fourth entry
    // but is shown as 2.
    EXPECT_EQ(display.GetFormulaList(), "  1. [Ua.1]*2  2. SIN([Ua.1])");
    display.LoadData();
    // Both valid signals ask for window 1, so they share it as two curves, and the windows set for
    // the two left out are not made.
    ASSERT_EQ(display.Windows.size(), 1u);
    ASSERT_EQ(display.Windows[0]->Curves.size(), 2u);
    EXPECT_EQ(display.Windows[0]->Curves[0]->Values, (MasReal{2, 4, 6, 8}));
    EXPECT_EQ(display.Windows[0]->Curves[0]->Times, kTimes);

    // The window's copy stays when the program's list is edited.
    list.Functions.clear();
    list.BuildChannels();
    // The copy was taken when the display was made and holds all four entries, including the
    // failed and the unselected one.
    EXPECT_EQ(display.FunHead().Functions.size(), 4u);
    // Loading again after clearing works from that copy, so the window comes back although the
    // program's list is now empty.
    display.ClearWindows();
    display.LoadData();
    EXPECT_EQ(display.Windows.size(), 1u);
    // This display is made after the list was emptied, so its copy has no signals and loading it
    // makes no window.
    TPoleFun nothing;
    nothing.LoadData();
    EXPECT_TRUE(nothing.Windows.empty());
}
