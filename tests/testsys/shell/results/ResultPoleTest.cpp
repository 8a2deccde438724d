// The shared header of result displays, their colours and the 358-byte display-settings block.

#include <gtest/gtest.h>

#include <memory>

#include "graphlib/config/ConfigGraph.h"
#include "graphlib/record/PoleCreate.h"
#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/shell/results/ResultPole.h"
#include "testsys/shell/settings/Settings.h"

namespace {

// Checks how result displays get their shared header, their colours and their saved settings.
// InitResultHead builds one header in shared state, CreateHead exposes it, and CreateResultPole
// copies it together with the program's graph settings into a new display. So InitResultHead has
// to run before a display is created. ApplyResultPoleColors then recolours the display's own
// channels, while WriteResultPoleSettings and ReadResultPoleSettings pass its view through a fixed
// 358-byte block. Settings and ConfigGraph are globals that the tests change, so SetUp restores
// their defaults before each test.
class PoleFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Settings = DefaultSettings();
        ConfigGraph = TConfigGraph{};
        SetDefaultConfigGraph(ConfigGraph);
    }
};

}  // namespace

// With 12 analog and 2 discrete channels the header holds 14, analog ones first. The folder and
// file name stay empty, and each channel starts with two zero samples.
TEST_F(PoleFixture, HeaderLayoutOfAResult) {
    InitResultHead(12, 2);
    const TFileHeadCreate& h = CreateHead();
    EXPECT_EQ(h.RecordTitle, "Цифрограммы");
    EXPECT_TRUE(h.Folder.empty());
    EXPECT_TRUE(h.FileName.empty());
    EXPECT_EQ(h.ChannelCount, 14);
    EXPECT_EQ(h.AnalogCount, 12);
    EXPECT_EQ(h.DiscreteCount, 2);
    EXPECT_EQ(h.SampleCount, 2);
    ASSERT_EQ(h.Channels.size(), 14u);
    const char* names[12] = {"ua", "ub", "uc", "ia", "ib", "ic",
                             "Ua", "Ub", "Uc", "Ia", "Ib", "Ic"};
    // The twelve analog channels are two groups of six that repeat the same six colours and
    // windows. Channel 8, for instance, has k % 6 = 2, so it takes DisplayColors[2] and window 1.
    // Only the first group starts selected.
    for (int k = 0; k < 12; ++k) {
        const TData& d = h.Channels[k];
        EXPECT_EQ(d.Name, names[k]);
        EXPECT_EQ(d.Colour, Settings.DisplayColors[k % 6]) << k;
        EXPECT_EQ(d.Window, k % 6 < 3 ? 1 : 2) << k;
        EXPECT_EQ(d.Kind, 0);
        EXPECT_EQ(d.Selected, k < 6 ? 1 : 0) << k;
    }
    for (int k = 12; k < 14; ++k) {
        const TData& d = h.Channels[k];
        EXPECT_TRUE(d.Name.empty());
        EXPECT_EQ(d.Colour, TColor(0x0000FF00));
        EXPECT_EQ(d.Window, 3);
        EXPECT_EQ(d.Kind, 1);
        EXPECT_EQ(d.Selected, 1);
    }
    for (const TData& d : h.Channels) {
        EXPECT_EQ(d.Scale, 1.0);
        EXPECT_EQ(d.TimeShift, 0.0);
        EXPECT_EQ(d.Times, (MasReal{0, 0}));
        EXPECT_EQ(d.Values, (MasReal{0, 0}));
    }
}

// The table of names has twelve entries, so index 13 is past its end. NameResultChannels leaves
// that channel's name, colour, window and kind alone but still resets its scale, here from 3 to 1.
TEST_F(PoleFixture, AnalogChannelsBeyondTheTwelfthKeepTheirOwnLook) {
    TFileHeadCreate h;
    h.AnalogCount = 14;
    h.ChannelCount = 14;
    h.Channels.resize(14);
    h.Channels[13].Name = "U0";
    h.Channels[13].Colour = clFuchsia;
    h.Channels[13].Window = 5;
    h.Channels[13].Kind = 1;
    h.Channels[13].Scale = 3;
    NameResultChannels(h);
    EXPECT_EQ(h.Channels[13].Name, "U0");
    EXPECT_EQ(h.Channels[13].Colour, clFuchsia);
    EXPECT_EQ(h.Channels[13].Window, 5);
    EXPECT_EQ(h.Channels[13].Kind, 1);
    EXPECT_EQ(h.Channels[13].Scale, 1.0);
    EXPECT_EQ(h.Channels[11].Name, "Ic");
}

// The counts claim 47 channels while the vector holds three, so the naming has to stop at the
// vector's size. Negative counts are taken as zero and give an empty header.
TEST_F(PoleFixture, CountsBeyondTheTableAreCut) {
    TFileHeadCreate h;
    h.AnalogCount = 40;
    h.DiscreteCount = 7;
    h.Channels.resize(3);
    NameResultChannels(h);  // names the three that exist
    EXPECT_EQ(h.Channels[2].Name, "uc");
    InitResultHead(-3, -1);
    EXPECT_EQ(CreateHead().ChannelCount, 0);
    EXPECT_TRUE(CreateHead().Channels.empty());
}

TEST_F(PoleFixture, CreatedDisplayCopiesTheSharedHeaderAndTheProgramSettings) {
    ConfigGraph.BackgroundColor = clNavy;
    InitResultHead(6, 0);
    // The background colour was changed before this call, because the display copies ConfigGraph
    // when it is created. Six analog channels fall into windows 1 and 2, hence two entries in
    // Windows.
    auto pole = CreateResultPole(nullptr);
    EXPECT_FALSE(pole->BorderDragEnabled);
    EXPECT_EQ(pole->Config.BackgroundColor, clNavy);
    EXPECT_EQ(pole->Head->ChannelCount, 6);
    EXPECT_EQ(pole->Windows.size(), 2u);
}

TEST_F(PoleFixture, ColoursFromTheChosenSetByEnabledContacts) {
    TConfigGeneral config;
    config.BinaryIn[2].Enabled = true;
    config.BinaryOut[0].Enabled = true;
    config.BinaryOut[7].Enabled = true;
    InitResultHead(12, 3);
    auto pole = CreateResultPole(nullptr);
    // Each report colour gets a value that reveals its index. Indices 0 to 5 serve the analog
    // channels, input contacts start at 6 and output contacts at 14.
    for (int k = 0; k < 22; ++k) Settings.ReportColors[k] = TColor(0x100 + k);

    ApplyResultPoleColors(*pole, config, true);
    const MasData& ch = pole->Head->Channels;
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(ch[k].Colour, TColor(0x100 + k));
        EXPECT_EQ(ch[k + 6].Colour, TColor(0x100 + k));
    }
    // Discrete channels are matched to enabled contacts in order, inputs before outputs, and
    // disabled contacts use up no channel. Input 2, output 0 and output 7 therefore colour
    // channels 12, 13 and 14 with entries 8, 14 and 21.
    EXPECT_EQ(ch[12].Colour, TColor(0x100 + 6 + 2));
    EXPECT_EQ(ch[13].Colour, TColor(0x100 + 14 + 0));
    EXPECT_EQ(ch[14].Colour, TColor(0x100 + 14 + 7));
    EXPECT_FALSE(pole->Windows.empty());  // rebuilt from the header

    // The last argument picks the colour set: true takes ReportColors, false takes DisplayColors.
    ApplyResultPoleColors(*pole, config, false);
    EXPECT_EQ(ch[0].Colour, Settings.DisplayColors[0]);

    // More enabled contacts than binary channels: the colours stop with the channels.
    config.BinaryIn.fill({});
    for (auto& c : config.BinaryIn) c.Enabled = true;
    ApplyResultPoleColors(*pole, config, true);
    EXPECT_EQ(ch[14].Colour, TColor(0x100 + 6 + 2));
}

// Fixes the byte offsets of the block: six channels of 25 bytes (0 to 149), the range as two
// doubles (150 to 165), axis data from 166, and 16 bytes of background and grid from 342 to the
// end at 358. Moving a field would make stored blocks unreadable.
TEST_F(PoleFixture, SettingsBlockLayout) {
    InitResultHead(6, 0);
    auto pole = CreateResultPole(nullptr);
    TData& c2 = pole->Head->Channels[2];
    c2.Selected = 1;
    c2.Colour = 0x00112233;
    c2.Window = 7;
    c2.Scale = 2.5;
    c2.TimeShift = -0.25;
    pole->XStart = 0.125;
    pole->XEnd = 0.75;
    pole->Config.BackgroundColor = 0x00ABCDEF;
    pole->Config.GridVisible = true;
    pole->Config.GridColor = 0x00445566;
    pole->Config.GridStyle = PenStyle::Dot;

    ByteWriter w;
    // A byte written beforehand shows that the writer appends at the current position. It is also
    // the reason for the 1 in the offsets below.
    w.U8(0xEE);  // the block sits inside an object file
    WriteResultPoleSettings(w, *pole);
    const Bytes& b = w.Data();
    ASSERT_EQ(b.size(), 1 + kResultPoleSettingsSize);
    // Channel 2 starts at 2 * 25 = 50 within the block. Its 25 bytes are selected (1), colour (4),
    // window (4), scale (8) and time shift (8).
    ByteReader r(b.data() + 1 + 2 * 25, b.size());
    EXPECT_EQ(r.U8(), 1);
    EXPECT_EQ(r.U32(), 0x00112233u);
    EXPECT_EQ(r.I32(), 7);
    EXPECT_EQ(r.F64(), 2.5);
    EXPECT_EQ(r.F64(), -0.25);
    ByteReader tail(b.data() + 1 + 150, b.size());
    EXPECT_EQ(tail.F64(), 0.125);
    EXPECT_EQ(tail.F64(), 0.75);
    // The X axis takes 88 bytes, which are compared with what WriteConfigAxis produces alone, so
    // the block must embed that format unchanged.
    Bytes axis(b.begin() + 1 + 166, b.begin() + 1 + 166 + 88);
    ByteWriter ax;
    WriteConfigAxis(ax, pole->Config.AxisX);
    EXPECT_EQ(axis, ax.Data());
    ByteReader grid(b.data() + 1 + 342, 16);
    EXPECT_EQ(grid.U32(), 0x00ABCDEFu);
    EXPECT_EQ(grid.U8(), 1);
    // Three bytes follow the one-byte grid flag, so that the grid colour begins at offset 8 of
    // this part.
    grid.Skip(3);
    EXPECT_EQ(grid.U32(), 0x00445566u);
    EXPECT_EQ(grid.U8(), uint8_t(PenStyle::Dot));
}

// Colours are in the block but are not applied on reading, so the target keeps its own channel
// colours and its whole Config. Selection, window, scale, time shift and the range are taken over.
TEST_F(PoleFixture, ReadingAppliesTheChannelViewAndTheRangeButNoColours) {
    InitResultHead(6, 0);
    auto source = CreateResultPole(nullptr);
    for (TData& d : source->Head->Channels) {
        d.Colour = clRed;
        d.Selected = 0;
        d.Window = 4;
        d.Scale = 0.5;
        d.TimeShift = 0.01;
    }
    source->XStart = 0.2;
    source->XEnd = 0.4;
    source->Config.BackgroundColor = clRed;
    ByteWriter w;
    WriteResultPoleSettings(w, *source);

    auto target = CreateResultPole(nullptr);
    const TColor before = target->Head->Channels[0].Colour;
    const TConfigGraph configBefore = target->Config;
    ByteReader r(w.Data());
    ReadResultPoleSettings(r, *target);
    // The reader has to consume the parts it ignores as well, otherwise whatever follows the block
    // in an object file would be read from the wrong place.
    EXPECT_TRUE(r.AtEnd());
    for (const TData& d : target->Head->Channels) {
        EXPECT_EQ(d.Selected, 0);
        EXPECT_EQ(d.Window, 4);
        EXPECT_EQ(d.Scale, 0.5);
        EXPECT_EQ(d.TimeShift, 0.01);
    }
    EXPECT_EQ(target->Head->Channels[0].Colour, before);
    EXPECT_EQ(target->Config, configBefore);
    EXPECT_EQ(target->XStart, 0.2);
    EXPECT_EQ(target->XEnd, 0.4);
}

TEST_F(PoleFixture, HostileBlocks) {
    InitResultHead(6, 0);
    auto pole = CreateResultPole(nullptr);
    const MasData before = pole->Head->Channels;

    // A block cut short changes nothing.
    ByteWriter full;
    WriteResultPoleSettings(full, *pole);
    pole->Head->Channels[0].Selected = 0;
    ByteWriter changed;
    WriteResultPoleSettings(changed, *pole);
    // 200 bytes cover all channels and the range but end inside the axis data. The changed
    // selection is thus readable, and the check below shows that nothing is applied until the
    // whole block has been read.
    Bytes shortBlock(changed.Data().begin(), changed.Data().begin() + 200);
    pole->Head->Channels[0].Selected = 1;
    ByteReader rs(shortBlock);
    EXPECT_THROW(ReadResultPoleSettings(rs, *pole), ReadError);
    EXPECT_EQ(pole->Head->Channels[0].Selected, 1);

    // Not-a-number scale, shift and range are not taken.
    Bytes b = full.Data();
    // Within channel 0 the scale follows 1 + 4 + 4 bytes, so it occupies bytes 9 to 16. Eight
    // bytes of 0xFF make a double that is not a number.
    for (int k = 0; k < 8; ++k) b[9 + k] = 0xFF;    // channel 0 scale
    for (int k = 0; k < 8; ++k) b[150 + k] = 0xFF;  // range start
    ByteReader rn(b);
    ReadResultPoleSettings(rn, *pole);
    EXPECT_EQ(pole->Head->Channels[0].Scale, before[0].Scale);

    // A header with fewer than six channels takes what it has; the block still has 358 bytes.
    InitResultHead(0, 2);
    auto small = CreateResultPole(nullptr);
    ByteWriter ws;
    WriteResultPoleSettings(ws, *small);
    EXPECT_EQ(ws.Size(), kResultPoleSettingsSize);
    ByteReader rf(full.Data());
    ReadResultPoleSettings(rf, *small);
    // The discrete channel started in window 3; the 1 comes from the analog channel 0 stored in
    // the full block. Channels are matched by position, whatever their kind.
    EXPECT_EQ(small->Head->Channels[0].Window, 1);  // a discrete channel took channel 0's view
}
