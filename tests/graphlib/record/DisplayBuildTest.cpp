/*
 * Checks how a display turns the channels of its header into windows and curves. The header is
 * copied when the display is made, channels are grouped into windows by the layout, and their
 * samples are then loaded into the curves. Changing the layout later regroups the curves already
 * there without losing their data. The remaining tests cover the host connection, the settings
 * copied at construction, the cursors and the ranges prepared for drawing.
 */
#include <gtest/gtest.h>

#include "RecordFixtures.h"

namespace {

// Counts come in window order, so one comparison checks both the number of windows and how the
// curves are spread over them.
std::vector<size_t> CurveCounts(const TPoleGraph& p) {
    std::vector<size_t> n;
    for (const auto& w : p.Windows) n.push_back(w->Curves.size());
    return n;
}

std::vector<std::string> CurveNames(const TWindowGraph& w) {
    std::vector<std::string> n;
    for (const auto& c : w.Curves) n.push_back(c->Name);
    return n;
}

}  // namespace

// Window numbers only group the channels: number 2 is unused and leaves no empty window, so number
// 3 becomes index 1.
TEST(PoleCreate, ChannelsInWindowsOneOneThreeGiveTwoWindows) {
    DefaultConfig cfg;
    auto p = MakeDisplay({MemoryChannel("Ua", 1, {0, 1}, {1, 2}),
                          MemoryChannel("Ub  ", 1, {0, 1}, {3, 4}),
                          MemoryChannel("Ic", 3, {0, 1, 2}, {5, 6, 7})});
    EXPECT_EQ(p->Kind, 1);
    EXPECT_EQ(p->SubKind, 1);
    EXPECT_EQ(p->SourceFormat, 255);
    ASSERT_EQ(p->WindowCount, 2);
    EXPECT_EQ(CurveCounts(*p), (std::vector<size_t>{2, 1}));
    EXPECT_EQ(CurveNames(*p->Windows[0]), (std::vector<std::string>{"Ua", "Ub"}));  // blanks cut
    const TGraph& ic = *p->Windows[1]->Curves[0];
    EXPECT_EQ(ic.Times, (MasReal{0, 1, 2}));
    EXPECT_EQ(ic.Values, (MasReal{5, 6, 7}));
    EXPECT_EQ(ic.Count, 3);
    EXPECT_TRUE(p->Head->SelectedChannels.empty());
}

TEST(PoleCreate, NothingSelectedBuildsNoWindows) {
    DefaultConfig cfg;
    TData d = MemoryChannel("a", 1, {0}, {1});
    d.Selected = 0;
    auto p = MakeDisplay({d});
    EXPECT_EQ(p->WindowCount, 0);
    EXPECT_TRUE(p->Windows.empty());
    // Loading again must also cope with a display that has no windows.
    p->LoadData();
    EXPECT_TRUE(p->Windows.empty());
}

TEST(PoleCreate, HeaderIsACopyOfTheTemplate) {
    DefaultConfig cfg;
    TFileHeadCreate& head = CreateHead();
    head.Clear();
    head.Channels = {MemoryChannel("a", 1, {0, 1}, {1, 1})};
    head.ChannelCount = 1;
    // The display copies the header here, so the edits and the Clear below must not reach it.
    TPoleCreate p;
    head.Channels[0].Name = "changed";
    head.Channels[0].Values = {9, 9};
    head.Clear();
    ASSERT_EQ(p.Head->Channels.size(), 1u);
    EXPECT_EQ(p.Head->Channels[0].Name, "a");
    p.LoadData();
    EXPECT_EQ(p.Windows[0]->Curves[0]->Values, (MasReal{1, 1}));
}

// A channel without samples still gets its window and curve. One with 3 times and 1 value keeps a
// single point, because times and values must stay equal in length.
TEST(PoleCreate, EmptyAndShortChannels) {
    DefaultConfig cfg;
    auto p =
        MakeDisplay({MemoryChannel("empty", 1, {}, {}), MemoryChannel("short", 2, {0, 1, 2}, {5})});
    ASSERT_EQ(p->WindowCount, 2);
    EXPECT_EQ(p->Windows[0]->Curves[0]->Count, 0);
    const TGraph& s = *p->Windows[1]->Curves[0];
    EXPECT_EQ(s.Count, 1);  // cut to the values there are
    EXPECT_EQ(s.Times, MasReal{0});
}

TEST(BuildWindows, LayoutsPlaceTheChannels) {
    DefaultConfig cfg;
    const MasData channels = {MemoryChannel("a", 2, {0}, {0}), MemoryChannel("b", 5, {0}, {0}),
                              MemoryChannel("c", 2, {0}, {0})};
    struct Case {
        int layout;
        std::vector<size_t> counts;
    };
    // Layout 0 groups by window number (a and c in 2, b in 5), 1 gives each channel its own window
    // and 2 puts them all in one. The unknown layout 7 falls back to the grouping of 0.
    for (const Case& c : std::vector<Case>{{0, {2, 1}}, {1, {1, 1, 1}}, {2, {3}}, {7, {2, 1}}}) {
        auto p = MakeDisplay(channels, nullptr, c.layout);
        EXPECT_EQ(CurveCounts(*p), c.counts) << "layout " << c.layout;
    }
    auto p = MakeDisplay(channels, nullptr, 0);
    EXPECT_EQ(CurveNames(*p->Windows[0]), (std::vector<std::string>{"a", "c"}));
}

TEST(BuildWindows, WindowsTakeSettingsCurvesTheirChannel) {
    DefaultConfig cfg;
    // Settings must be changed before the display is made, since it works from its own copy.
    ConfigGraph.WindowHeight = 77;
    ConfigGraph.AxisY.ScaleMode = 2;
    TData d = MemoryChannel("Ua", 1, {0, 1}, {1, 2}, 0, clRed);
    d.Scale = -2;
    d.TimeShift = 0.5;
    auto p = MakeDisplay({d});
    const TWindowGraph& w = *p->Windows[0];
    EXPECT_EQ(w.Height, 77);
    EXPECT_EQ(w.ExtraHeight, 0);
    EXPECT_EQ(w.AxisSettings.ScaleMode, 2);
    const TGraph& c = *w.Curves[0];
    EXPECT_EQ(c.Pen.Colour, clRed);
    EXPECT_EQ(c.Scale, -2);
    EXPECT_EQ(c.TimeShift, 0.5);
    ASSERT_EQ(w.Legend.Lines.size(), 1u);
    EXPECT_EQ(w.Legend.Lines[0].Text, "Ua");
    EXPECT_EQ(w.Legend.Lines[0].Colour, clRed);
}

// The fifth argument of MemoryChannel is the kind, 1 being discrete. The second window mixes d3
// with u, and one ordinary curve is enough to clear the flag.
TEST(BuildWindows, DiscreteOnlyWhenEveryCurveIsDiscrete) {
    DefaultConfig cfg;
    auto p = MakeDisplay({MemoryChannel("d1", 1, {0}, {1}, 1), MemoryChannel("d2", 1, {0}, {0}, 1),
                          MemoryChannel("d3", 2, {0}, {0}, 1), MemoryChannel("u", 2, {0}, {0}, 0)});
    EXPECT_EQ(p->Windows[0]->DiscreteOnly, 1);
    EXPECT_EQ(p->Windows[1]->DiscreteOnly, 0);
}

// The channels are empty here, so the points can only come from the header: its common times, and
// one zero for each of its 3 samples.
TEST(BuildWindows, WithArraysGivesCommonTimesAndZeroValues) {
    DefaultConfig cfg;
    TFileHeadCreate head;
    head.Channels = {MemoryChannel("a", 1, {}, {}), MemoryChannel("b", 1, {}, {})};
    head.ChannelCount = 2;
    head.SampleCount = 3;
    head.CommonTimes = {0, 0.1, 0.2};
    head.BuildSelectedChannels();
    TPoleCreate p;
    p.BuildWindows(head, true);
    for (const auto& c : p.Windows[0]->Curves) {
        EXPECT_EQ(c->Times, head.CommonTimes);
        EXPECT_EQ(c->Values, (MasReal{0, 0, 0}));
        EXPECT_EQ(c->Count, 3);
    }
    head.CommonTimes[0] = 5;  // copies, not shared
    EXPECT_EQ(p.Windows[0]->Curves[0]->Times[0], 0);
}

// Config.Layout already holds the new layout when RebuildWindows runs, so the argument passes the
// layout being left. Leaving layout 0, the windows list the curves as a, c, b, yet the single
// window of layout 2 must show them in channel order a, b, c.
TEST(RebuildWindows, KeepsSamplesAndEffectivePairsAcrossLayouts) {
    DefaultConfig cfg;
    auto p =
        MakeDisplay({MemoryChannel("a", 1, {0, 1}, {1, 2}), MemoryChannel("b", 2, {0, 1}, {3, 4}),
                     MemoryChannel("c", 1, {0, 1}, {5, 6})});
    TGraph& a = *p->Windows[0]->Curves[0];
    // This pair is set on the curve after the display was built, so it survives only if the
    // rebuild carries it over from the old curve.
    a.AltTimes = {0.5};
    a.AltValues = {0.7};
    ASSERT_EQ(CurveNames(*p->Windows[0]), (std::vector<std::string>{"a", "c"}));

    p->Config.Layout = 2;
    p->RebuildWindows(0);
    ASSERT_EQ(CurveCounts(*p), std::vector<size_t>{3});
    EXPECT_EQ(CurveNames(*p->Windows[0]), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(p->Windows[0]->Curves[1]->Values, (MasReal{3, 4}));
    EXPECT_EQ(p->Windows[0]->Curves[0]->AltValues, MasReal{0.7});

    p->Config.Layout = 1;
    p->RebuildWindows(2);
    ASSERT_EQ(CurveCounts(*p), (std::vector<size_t>{1, 1, 1}));
    EXPECT_EQ(p->Windows[2]->Curves[0]->Values, (MasReal{5, 6}));

    // Returning to the first layout shows that nothing was lost or swapped on the way: c is again
    // second in the first window, and a still has its pair.
    p->Config.Layout = 0;
    p->RebuildWindows(1);
    ASSERT_EQ(CurveCounts(*p), (std::vector<size_t>{2, 1}));
    EXPECT_EQ(p->Windows[0]->Curves[1]->Values, (MasReal{5, 6}));
    EXPECT_EQ(p->Windows[1]->Curves[0]->Values, (MasReal{3, 4}));
    EXPECT_EQ(p->Windows[0]->Curves[0]->AltTimes, MasReal{0.5});
}

TEST(PoleGraph, DisplayWithoutHostHasNoControlsAndOneWithAHostDetaches) {
    DefaultConfig cfg;
    TPoleCreate bare;
    EXPECT_EQ(bare.Host, nullptr);
    EXPECT_EQ(bare.LayoutValid, 0);
    EXPECT_EQ(bare.MouseArmed, 0);
    FakeHost host;
    {
        TPoleCreate hosted(&host);
        EXPECT_EQ(hosted.LayoutValid, 1);
        EXPECT_EQ(hosted.MouseArmed, 1);
        EXPECT_TRUE(hosted.BorderDragEnabled);
        EXPECT_EQ(hosted.DragWindow, -1);
    }
    EXPECT_TRUE(host.detached);
}

TEST(PoleGraph, TakesTheGlobalSettingsAndRange) {
    DefaultConfig cfg;
    ConfigGraph.RangeStart = 0.1;
    ConfigGraph.RangeEnd = 0.2;
    ConfigGraph.BackgroundColor = clNavy;
    TPoleCreate p;
    EXPECT_EQ(p.XStart, 0.1);
    EXPECT_EQ(p.XEnd, 0.2);
    EXPECT_EQ(p.Config.BackgroundColor, clNavy);
    // A later change of the global settings must not alter a display that already exists.
    ConfigGraph.BackgroundColor = clBlack;
    EXPECT_EQ(p.Config.BackgroundColor, clNavy);
}

TEST(PoleGraph, ToolCursorsByMode) {
    DefaultConfig cfg;
    auto p = MakeDisplay({MemoryChannel("a", 1, {0}, {0}), MemoryChannel("b", 2, {0}, {0})});
    // Pairs of mode and expected cursor. Modes 6 and 99 have no cursor of their own and give 0.
    // Two windows are used because the cursor must reach each of them.
    const std::vector<std::pair<int, int>> table = {
        {0, 6},  {1, 8},  {2, 11}, {3, 12},  {4, 13},  {5, 9},   {8, 14}, {11, 10},
        {12, 7}, {13, 4}, {14, 1}, {15, 15}, {16, 16}, {17, 17}, {6, 0},  {99, 0}};
    for (auto [mode, cursor] : table) {
        p->SetToolCursor(mode);
        for (const auto& w : p->Windows) EXPECT_EQ(w->Cursor, cursor) << "mode " << mode;
    }
}

TEST(PoleGraph, CurveRangesBuiltTogetherAreTheValuesOwn) {
    // A record just read has its curves' min/max pyramids built on several threads at once: each
    // set of values once (two curves here share one), and every range is still the values' own.
    DefaultConfig cfg;
    // More than one block of 4096 samples, so the bits have a full block and a short last one of
    // 904.
    constexpr size_t n = 5000;
    MasReal t(n);
    for (size_t k = 0; k < n; ++k) t[k] = 0.001 * static_cast<double>(k);
    auto p =
        MakeDisplay({MemoryChannel("a", 1, {0, 1}, {0, 0}), MemoryChannel("b", 1, {0, 1}, {0, 0}),
                     MemoryChannel("c", 2, {0, 1}, {0, 0}), MemoryChannel("d", 2, {0, 1}, {0, 0}),
                     MemoryChannel("e", 2, {0, 1}, {0, 0})});
    TSampleColumn narrow, wide, bits;
    int16_t* v16 = narrow.MakeInt16(n);
    int32_t* v32 = wide.MakeInt32(n);
    uint64_t* w = bits.MakeBits(n);
    MasReal doubles(n);
    for (size_t k = 0; k < n; ++k) {
        // Scattered whole numbers from -10000 to 10010, without repeats over these samples; k = 1
        // gives 7919 - 10000 = -2081. None equals INT16_MIN, so the gap mark stays unambiguous,
        // and times 300 they need the 32-bit column.
        const int x = static_cast<int>((k * 7919) % 20011) - 10000;
        v16[k] = k % 777 == 5 ? INT16_MIN : static_cast<int16_t>(x);
        v32[k] = x * 300;
        doubles[k] = k % 901 == 3 ? std::nan("") : 0.5 * x - 17;
        // Bits alternate in runs of 300 off and 300 on. Only set bits are written, so the words
        // must start at zero.
        if (k / 300 % 2) w[k / 64] |= uint64_t(1) << (k % 64);
    }
    // Without this the lowest value would count as a number, -32768 * 0.01 + 2.5 = -325.18, and
    // become the minimum.
    narrow.SetMarksGaps(true);
    const TCurveValues shared{TSharedReal(doubles)};
    const TCurveValues values[] = {TCurveValues(narrow, 0.01, 2.5), TCurveValues(wide, -0.5, 0),
                                   TCurveValues(bits, 3, 1), shared, shared};
    // Window by window the curves come out as a to e, matching the order of the values array. The
    // windows keep ownership, so these pointers hold only while they are not rebuilt.
    std::vector<TGraph*> curves;
    for (const auto& win : p->Windows)
        for (const auto& c : win->Curves) curves.push_back(c.get());
    ASSERT_EQ(curves.size(), std::size(values));
    std::vector<size_t> before;
    for (size_t i = 0; i < curves.size(); ++i) {
        curves[i]->SetSamples(TSharedReal(t), values[i]);
        // Memory is noted before the ranges are built, so that growth afterwards proves the work
        // was done ahead of the first Range call.
        before.push_back(curves[i]->Values.MemoryBytes());
    }
    p->PrepareCurveRanges();
    // Curve 4 shares its values with curve 3, so one check covers both; no growth is required of
    // the bits at index 2.
    for (size_t i : {0, 1, 3}) EXPECT_GT(curves[i]->Values.MemoryBytes(), before[i]) << i;
    EXPECT_TRUE(curves[3]->Values.SharesWith(curves[4]->Values));

    // The ranges include the whole curve, single samples, a pair across two 64-bit words and a
    // stretch across the block boundary at 4096. Sample 5 is a gap in the 16-bit curve, so there
    // {5, 5} must come out empty.
    const std::pair<size_t, size_t> ranges[] = {{0, n - 1}, {0, 0},      {63, 64},
                                                {5, 5},     {100, 4321}, {777, 3885}};
    for (size_t i = 0; i < curves.size(); ++i)
        for (const auto& [a, b] : ranges) {
            const TCurveValues& v = curves[i]->Values;
            TMinMax plain;
            for (size_t k = a; k <= b; ++k) {
                const double x = v[k];
                if (std::isnan(x)) continue;
                // The first number seeds all three results; starting from zeros would give wrong
                // extremes for values of one sign.
                if (plain.Empty) plain = {x, x, std::fabs(x), false};
                plain.Min = std::min(plain.Min, x);
                plain.Max = std::max(plain.Max, x);
                plain.MinAbs = std::min(plain.MinAbs, std::fabs(x));
            }
            const TMinMax got = v.Range(a, b);
            SCOPED_TRACE("curve " + std::to_string(i) + ", samples " + std::to_string(a) + ".." +
                         std::to_string(b));
            ASSERT_EQ(got.Empty, plain.Empty);
            if (plain.Empty) continue;
            EXPECT_EQ(got.Min, plain.Min);
            EXPECT_EQ(got.Max, plain.Max);
            EXPECT_EQ(got.MinAbs, plain.MinAbs);
        }
}
