/*
 * Exercises the in-memory side of a record header: its initial state, copying, clearing, and
 * building the table of selected channels. MemoryHead stubs out the reading, so the tests fill the
 * channel table themselves through SetChannels. BuildSelectedChannels derives SelectedChannels
 * from the entries marked as selected and renumbers their windows. That table has a life of its
 * own: Assign does not copy it, Clear does not empty it, and a build with nothing selected leaves
 * it as it was.
 */
#include "graphlib/record/FileHeadGraph.h"

#include <gtest/gtest.h>

#include <limits>

#include "graphlib/config/ConfigGraph.h"

namespace {

/// A header with no file behind it.
class MemoryHead : public TFileHeadGraph {
public:
    // The empty overrides make the class concrete; channels and samples are set directly by the
    // tests.
    void ReadHead() override {}
    void ReadChannel(int, MasReal&, MasReal&) override {}
};

TData Channel(const std::string& name, int window, bool selected, int kind = 0) {
    TData d;
    d.Name = name;
    d.Window = window;
    d.Selected = selected ? 1 : 0;
    d.Kind = kind;
    return d;
}

// ChannelCount is a separate field that does not follow the vector, so both are set together here.
void SetChannels(TFileHeadGraph& h, MasData channels) {
    h.Channels = std::move(channels);
    h.ChannelCount = static_cast<int32_t>(h.Channels.size());
}

std::vector<int32_t> SelectedWindows(const TFileHeadGraph& h) {
    std::vector<int32_t> w;
    for (const TData& d : h.SelectedChannels) w.push_back(d.Window);
    return w;
}

}  // namespace

TEST(FileHeadGraph, FreshHeaderHasNoHodographChannelsAndTakesTheFirstChannelColour) {
    // The colour setting is global, so it is put back at once. This also shows that the header
    // took the colour while being constructed, as a later look at the setting would find the saved
    // one.
    const TColor saved = ConfigGraph.ChannelColors[0];
    ConfigGraph.ChannelColors[0] = clAqua;
    MemoryHead h;
    ConfigGraph.ChannelColors[0] = saved;
    EXPECT_EQ(h.HodographX, -1);
    EXPECT_EQ(h.HodographY, -1);
    EXPECT_EQ(h.HodographColour, clAqua);
    ASSERT_NE(h.Zones, nullptr);
    EXPECT_EQ(h.CountSelected(), 0);
}

TEST(FileHeadGraph, AssignCopiesDeeplyAndLeavesCommonTimesAndSelection) {
    auto src = std::make_unique<MemoryHead>();
    src->FileType = "ASCII";
    src->RecordTitle = "Подстанция";
    src->Folder = "/rec/";
    src->FileName = "a.cfg";
    TData a = Channel("Ua", 2, true);
    a.Colour = clRed;
    a.Scale = 0.5;
    a.TimeShift = 0.001;
    a.Factor = 3.5;
    a.Flag = 7;
    a.Times = {0, 0.001, 0.002};
    a.Values = {1, 2, 3};
    SetChannels(*src, {a, Channel("D1", 1, false, 1)});
    src->AnalogCount = 1;
    src->DiscreteCount = 1;
    src->SampleCount = 3;
    src->CommonTimes = {0, 1, 2};
    src->HodographX = 0;
    src->HodographY = 1;
    src->HodographColour = clYellow;
    // The source gets a filled selection table, so the empty one found in the copy shows that
    // Assign leaves it out.
    src->BuildSelectedChannels();

    MemoryHead dst;
    // A value the source does not hold tells "left alone" apart from both "copied" and "cleared".
    dst.CommonTimes = {9};
    dst.Assign(*src);
    src.reset();  // the copy must not share anything with the freed source

    EXPECT_EQ(dst.FileType, "ASCII");
    EXPECT_EQ(dst.RecordTitle, "Подстанция");
    EXPECT_EQ(dst.Folder, "/rec/");
    EXPECT_EQ(dst.FileName, "a.cfg");
    EXPECT_EQ(dst.ChannelCount, 2);
    EXPECT_EQ(dst.AnalogCount, 1);
    EXPECT_EQ(dst.DiscreteCount, 1);
    ASSERT_EQ(dst.Channels.size(), 2u);
    const TData& c = dst.Channels[0];
    EXPECT_EQ(c.Name, "Ua");
    EXPECT_EQ(c.Colour, clRed);
    EXPECT_EQ(c.Window, 2);
    EXPECT_EQ(c.Scale, 0.5);
    EXPECT_EQ(c.TimeShift, 0.001);
    EXPECT_EQ(c.Factor, 3.5);
    EXPECT_EQ(c.Flag, 7);
    EXPECT_EQ(c.Times, (MasReal{0, 0.001, 0.002}));
    EXPECT_EQ(c.Values, (MasReal{1, 2, 3}));
    EXPECT_EQ(dst.Channels[1].Kind, 1);
    EXPECT_EQ(dst.SampleCount, 3);
    EXPECT_EQ(dst.HodographX, 0);
    EXPECT_EQ(dst.HodographY, 1);
    EXPECT_EQ(dst.HodographColour, clYellow);
    EXPECT_EQ(dst.CommonTimes, MasReal{9});     // not copied
    EXPECT_TRUE(dst.SelectedChannels.empty());  // not copied
}

TEST(FileHeadGraph, AssignCopiesNoMoreChannelsThanTheSourceHolds) {
    MemoryHead src;
    SetChannels(src, {Channel("a", 1, true)});
    // Assign must go by the size of Channels; trusting this count would read far past the single
    // entry.
    src.ChannelCount = 1000000;  // a broken count
    MemoryHead dst;
    dst.Assign(src);
    EXPECT_EQ(dst.Channels.size(), 1u);
}

TEST(FileHeadGraph, ClearKeepsTitleColourZonesAndSelection) {
    MemoryHead h;
    h.FileType = "BINARY";
    h.RecordTitle = "T";
    h.Folder = "/x/";
    h.FileName = "f";
    SetChannels(h, {Channel("a", 1, true)});
    h.AnalogCount = 1;
    h.SampleCount = 5;
    h.CommonTimes = {1, 2};
    h.HodographX = 2;
    h.HodographY = 3;
    h.HodographColour = clBlue;
    h.BuildSelectedChannels();
    // The address is kept to show that Clear neither frees nor replaces the object, so pointers to
    // it stay valid.
    TZonaData* zones = h.Zones.get();

    // Clear empties the channel table and resets counts, common times, folder, file name and
    // hodograph channels. Whoever needs an empty selection afterwards has to empty it separately.
    h.Clear();
    EXPECT_TRUE(h.Channels.empty());
    EXPECT_EQ(h.Folder, "");
    EXPECT_EQ(h.FileName, "");
    EXPECT_EQ(h.ChannelCount, 0);
    EXPECT_EQ(h.AnalogCount, 0);
    EXPECT_EQ(h.SampleCount, 0);
    EXPECT_TRUE(h.CommonTimes.empty());
    EXPECT_EQ(h.HodographX, -1);
    EXPECT_EQ(h.HodographY, -1);
    EXPECT_EQ(h.FileType, "BINARY");
    EXPECT_EQ(h.RecordTitle, "T");
    EXPECT_EQ(h.HodographColour, clBlue);
    EXPECT_EQ(h.Zones.get(), zones);
    EXPECT_EQ(h.SelectedChannels.size(), 1u);
}

TEST(FileHeadGraph, BuildSelectedChannelsCopiesSelectedInTableOrder) {
    MemoryHead h;
    TData a = Channel("Ia  ", 3, true);
    a.Colour = clLime;
    a.Scale = 2;
    a.TimeShift = -0.01;
    a.Flag = 1;
    a.Times = {1};
    a.Values = {2};
    SetChannels(h, {Channel("skip", 1, false), a, Channel("D", 0, true, 1)});
    EXPECT_EQ(h.CountSelected(), 2);
    h.BuildSelectedChannels();
    ASSERT_EQ(h.SelectedChannels.size(), 2u);
    // An entry carries name, colour, scale, shift and flag, trailing blanks in the name included,
    // but no samples, and its own Selected is 0. The samples have to be taken from Channels.
    const TData& e = h.SelectedChannels[0];
    EXPECT_EQ(e.Name, "Ia  ");
    EXPECT_EQ(e.Colour, clLime);
    EXPECT_EQ(e.Scale, 2);
    EXPECT_EQ(e.TimeShift, -0.01);
    EXPECT_EQ(e.Flag, 1);
    EXPECT_EQ(e.Selected, 0);
    EXPECT_TRUE(e.Times.empty());
    EXPECT_TRUE(e.Values.empty());
    EXPECT_EQ(h.SelectedChannels[1].Kind, 1);
    // The selected windows are 3 and 0. Zero counts as 1, so the ranks are 2 and 1, in table
    // order.
    EXPECT_EQ(SelectedWindows(h), (std::vector<int32_t>{2, 1}));
}

TEST(FileHeadGraph, BuildSelectedChannelsRenumbersWindowsWithoutGaps) {
    struct Case {
        std::vector<int32_t> windows;
        std::vector<int32_t> expected;
    };
    const int32_t big = std::numeric_limits<int32_t>::max();
    // Numbers below 1 count as 1, then each is replaced by its rank among the distinct ones. For
    // 9, 2, 5, 2 the distinct values are 2, 5, 9, which gives 3, 1, 2, 1. Equal numbers stay in
    // one window, and the order of the channels does not change.
    const std::vector<Case> cases = {
        {{0, 3, 3, 7}, {1, 2, 2, 3}},
        {{2, 5, 9}, {1, 2, 3}},
        {{9, 2, 5, 2}, {3, 1, 2, 1}},
        {{-4, 0, 1}, {1, 1, 1}},
        // A number read from a damaged file is ranked, not counted up to.
        {{big, 1, big - 1}, {3, 1, 2}},
    };
    for (const Case& c : cases) {
        MemoryHead h;
        MasData ch;
        for (int32_t w : c.windows) ch.push_back(Channel("c", w, true));
        SetChannels(h, ch);
        h.BuildSelectedChannels();
        EXPECT_EQ(SelectedWindows(h), c.expected);
    }
}

TEST(FileHeadGraph, BuildSelectedChannelsWithNothingSelectedKeepsTheOldTable) {
    MemoryHead h;
    SetChannels(h, {Channel("a", 1, true)});
    h.BuildSelectedChannels();
    h.Channels[0].Selected = 0;
    // Nothing is selected now, so the call returns with the earlier table intact. A filled
    // SelectedChannels therefore doesn't prove that a channel is selected; CountSelected tells
    // that.
    h.BuildSelectedChannels();
    EXPECT_EQ(h.SelectedChannels.size(), 1u);
    h.Clear();
    EXPECT_EQ(h.CountSelected(), 0);
    h.BuildSelectedChannels();
    EXPECT_EQ(h.SelectedChannels.size(), 1u);
}
