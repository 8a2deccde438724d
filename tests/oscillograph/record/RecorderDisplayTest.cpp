// The text, RE, ZIRIZI and tap-changer records through their program-wide headers and their
// displays: the channel tables, curves on the record's or the channel's own times, the binary
// inputs of an .FLS and its trigger, the hodographs, and what the user is told.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "graphlib/config/ConfigGraph.h"
#include "graphlib/core/SystemValue.h"
#include "graphlib/files/SignalSelection.h"
#include "oscillograph/FileHeadFormats.h"
#include "oscillograph/FileHeadIMS.h"
#include "oscillograph/PoleFormats.h"
#include "oscillograph/PoleIMS.h"
#include "oscillograph/RecordFormats.h"
#include "platform/MessageService.h"
#include "tests/support/RecorderFiles.h"
#include "tests/support/TempDir.h"

namespace {

// Checks recorder records from the bytes of a file to the curves and messages a user gets. Each
// test writes small files into a temporary folder, reads one through a program-wide header object,
// marks channels in that header, and then creates a display which takes the record and the marks
// from the same header. So the order is fixed: open, select, construct the display, load. Messages
// are collected by a scripted service and counted, because a problem has to be told exactly once.
// The configuration is program-wide too, so it is set before each test and put back after it.
class RecorderRecords : public ::testing::Test {
protected:
    void SetUp() override {
        InitConfigGraphUnit(kAnalysisRecordFormat);
        InitRecordFormats();
    }
    void TearDown() override { InitConfigGraphUnit(kTestSystemRecordFormat); }

    // The stream is a temporary, so the file is flushed and closed when the statement ends and can
    // be read at once. Binary mode keeps the \r\n of the text formats and the raw samples as
    // given.
    void Write(const std::string& name, const std::string& bytes) {
        std::ofstream(dir.File(name), std::ios::binary) << bytes;
    }
    /// The format's program-wide header read from a file of the temporary folder.
    template <class THead>
    THead& Open(THead* head, const std::string& name) {
        // The header objects outlive a single open, so what an earlier file left in them is
        // cleared before the new folder and name are set. The returned reference is the
        // program-wide object itself: a second Open of the same header changes what earlier
        // references show.
        head->Clear();
        head->Folder = dir.Path();
        head->FileName = name;
        head->ReadHead();
        return *head;
    }

    ScriptedMessages messages;
    TempDir dir;
};

// Packs the values as consecutive 4-byte floats in the machine's own byte order, which is the
// layout of the .REC files below. An empty list gives an empty string.
std::string Floats(const std::vector<float>& values) {
    std::string b(4 * values.size(), '\0');
    std::memcpy(b.data(), values.data(), b.size());
    return b;
}

}  // namespace

TEST_F(RecorderRecords, FlsCurvesWithBinaryInputsAndTrigger) {
    fixture::Fls f;
    f.Names[0] = fixture::RecorderName("Ua");
    f.K1[0] = 1000;
    f.Unit[0] = 1;
    // Odd samples are 1000 and even ones -1000, so a curve shifted by one sample would show the
    // wrong sign.
    f.Sample = [](size_t, size_t k) { return int16_t(k % 2 ? 1000 : -1000); };
    f.Tail = fixture::FlsNewTail({{4, 1, 300}});
    Write("2_x.fls", f.Bytes());
    ConfigGraph.UnitU = 1;
    TFileHeadIMS& h = Open(FileHeadIMS, "2_x.fls");
    EXPECT_TRUE(messages.Texts().empty());
    ASSERT_EQ(RecordFormatHead(2), FileHeadIMS);
    EXPECT_EQ(h.RecordTitle, "15.03.21 10:45:30:500 Ua");
    // Sixteen analog channels and the one binary input of the tail make 17, so the input gets
    // index 16.
    ASSERT_EQ(h.ChannelCount, 17);
    EXPECT_EQ(h.DiscreteCount, 1);
    EXPECT_EQ(h.Channels[0].Name, "Ua, В");
    EXPECT_EQ(h.Channels[0].Window, 1);
    EXPECT_DOUBLE_EQ(h.Channels[0].Factor, 1);
    EXPECT_EQ(h.Channels[16].Name, "DC4");
    EXPECT_EQ(h.Channels[16].Kind, 1);
    EXPECT_EQ(h.Channels[16].Window, 2);
    EXPECT_EQ(h.Channels[16].Colour, ConfigGraph.ChannelColors[0]);  // 16 mod 16
    ASSERT_EQ(h.Inputs.size(), 1u);
    EXPECT_EQ(h.Variant, TZiriziKind::Fls);

    h.Channels[0].Selected = 1;
    h.Channels[16].Selected = 1;
    TPoleIMS pole(nullptr);
    EXPECT_EQ(pole.SourceFormat, 2);
    pole.LoadData();
    EXPECT_TRUE(messages.Texts().empty());
    ASSERT_EQ(pole.Windows.size(), 2u);
    const TGraph& ua = *pole.Windows[0]->Curves[0];
    ASSERT_EQ(ua.Count, 4096);
    // Sample 1 is raw 1000 with K1 = 1000: 1000 * 1000 / 28431.96 / 1.05 = 33.4968.
    EXPECT_NEAR(ua.Values[1], 33.4968, 1e-4);
    const TGraph& input = *pole.Windows[1]->Curves[0];
    EXPECT_EQ(input.Kind, 1);
    // The input is kept as a step and not sampled 4096 times: 0 from the start, a jump at 300 ms,
    // then 1 up to the end of the record. The time 0.3 stands twice so that the jump is vertical.
    EXPECT_EQ(input.Times, (MasReal{0, 0.3, 0.3, FlsEndTime(1)}));
    EXPECT_EQ(input.Values, (MasReal{0, 0, 1, 1}));
    ASSERT_EQ(pole.FixedMarkers.size(), 1u);
    EXPECT_DOUBLE_EQ(pole.FixedMarkers[0]->Time, 0.1);

    // Single channels for the dialogs, the binary input on its own times.
    MasReal t, v;
    // The dialogs read a channel straight from the header without a display, and must get the same
    // four points of the step.
    h.ReadChannel(16, t, v);
    EXPECT_EQ(t.size(), 4u);
    EXPECT_EQ(v, (MasReal{0, 0, 1, 1}));
}

TEST_F(RecorderRecords, ZiriziHodographTakesTheRecordedUnit) {
    fixture::Fls f;
    f.K1 = {1000, 1000};
    f.Unit[0] = 1;
    f.Unit[1] = 4;
    // X is constant and Y counts up by one per sample, so the two axes cannot be swapped
    // unnoticed. The largest Y is 4095, which fits into 16 bits.
    f.Sample = [](size_t c, size_t k) { return int16_t(c == 0 ? 1000 : k); };
    Write("3_x.fls", f.Bytes());
    ConfigGraph.UnitU = 2;  // kV shown
    ConfigGraph.UnitI = 1;
    TFileHeadIMS& h = Open(FileHeadIMS, "3_x.fls");
    h.HodographX = 0;
    h.HodographY = 1;
    TPoleIMSGod god(nullptr, 101);
    god.LoadData();
    ASSERT_EQ(god.Windows.size(), 1u);
    // A hodograph curve holds the X channel in Times and the Y channel in Values, so Times are not
    // seconds here.
    const TGraph& locus = *god.Windows[0]->Curves[0];
    ASSERT_EQ(locus.Count, 4096);
    EXPECT_NEAR(locus.Times[0], 33.4968, 1e-4);  // X in volts, not kilovolts
    EXPECT_NEAR(locus.Values[1], 1000 / 28431.96 / 1.05, 1e-9);
    EXPECT_EQ(god.Config.AxisX.Name, ", кВ");
    EXPECT_EQ(god.Config.AxisY.Name, ", А");

    fixture::A32 a;
    Write("a.a32", a.Bytes());
    // This is the same header object as h above, which from here on describes a.a32. The hodograph
    // channels are therefore chosen anew after the open.
    TFileHeadIMS& ha = Open(FileHeadIMS, "a.a32");
    EXPECT_EQ(ha.Variant, TZiriziKind::A32);
    ha.HodographX = 0;
    ha.HodographY = 1;
    TPoleIMSGod none(nullptr, 102);
    none.LoadData();
    EXPECT_TRUE(none.Windows.empty());
}

TEST_F(RecorderRecords, ReGroupsOnTheirOwnTimesAndTheirHodograph) {
    Write("r.fg",
          "RE\r\nN3\r\nG 1\r\n1 0 2 1 3\r\n0 2 1\r\n0 3 2\r\nG 2\r\n0 0 1 1 2\r\n0 3 1\r\nE\r\n");
    // Nine floats make three rows of time and two values. Column 2 gives 1, 11, 21 to the first
    // channel, and column 3 gives 2, 12, 22 to the second. The channel of group 2 reads column 3
    // again, but its group line ends in 2, so it stops after 2, 12.
    Write("r.REC", Floats({0, 1, 2, 0.5f, 11, 12, 1.0f, 21, 22}));
    TFileHeadRE& h = Open(FileHeadRE, "r.fg");
    ASSERT_EQ(h.ChannelCount, 3);
    EXPECT_EQ(h.Channels[2].Name, "I1");
    h.Channels[0].Selected = 1;
    h.Channels[2].Selected = 1;
    TPoleRE pole(nullptr);
    pole.LoadData();
    ASSERT_EQ(pole.Windows.size(), 1u);
    // Both curves share one window although they have three and two samples: each curve carries
    // its own times, so they need not match in length.
    ASSERT_EQ(pole.Windows[0]->Curves.size(), 2u);
    EXPECT_EQ(pole.Windows[0]->Curves[0]->Values, (MasReal{1, 11, 21}));
    EXPECT_EQ(pole.Windows[0]->Curves[1]->Times, (MasReal{0, 0.5}));
    EXPECT_EQ(pole.Windows[0]->Curves[1]->Values, (MasReal{2, 12}));

    // Channels of one group make a hodograph, channels of groups with other counts do not.
    h.HodographX = 0;
    h.HodographY = 1;
    TPoleREGod god(nullptr, 101);
    god.LoadData();
    ASSERT_EQ(god.Windows.size(), 1u);
    EXPECT_EQ(god.Windows[0]->Curves[0]->Count, 3);
    // Channel 2 has two samples against the three of channel 0, so the points cannot be paired.
    // The display then stays without a window, and no message is given.
    h.HodographY = 2;
    TPoleREGod none(nullptr, 101);
    none.LoadData();
    EXPECT_TRUE(none.Windows.empty());
    EXPECT_TRUE(messages.Texts().empty());

    // The data file went away: the user is told, no curves.
    std::remove(dir.File("r.REC").c_str());
    TPoleRE gone(nullptr);
    gone.LoadData();
    EXPECT_TRUE(gone.Windows.empty());
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Файл данных <r.REC> не найден!"});
}

TEST_F(RecorderRecords, TapChangerRecordIsShownAsRecorded) {
    Write("t.epk",
          fixture::Epk(2, [](size_t c, size_t k) { return int16_t(c * 100 + 7 + k % 2); }));
    TFileHeadRPN& h = Open(FileHeadRPN, "t.epk");
    EXPECT_EQ(h.RecordTitle, " РПН трансформатора");
    h.Channels[1].Selected = 1;
    ConfigGraph.ZeroDrift = true;  // would take the mean off any other record
    TPoleRPN pole(nullptr);
    EXPECT_EQ(pole.SourceFormat, 4);
    pole.LoadData();
    ASSERT_EQ(pole.Windows.size(), 1u);
    const TGraph& c = *pole.Windows[0]->Curves[0];
    ASSERT_EQ(c.Count, 8177);
    // Channel 1 gives 1 * 100 + 7 + k % 2, so 107 and 108 prove that neither a factor nor an
    // offset was applied. With the mean of about 107.5 taken off they would be near -0.5 and 0.5.
    EXPECT_EQ(c.Values[0], 107);
    EXPECT_EQ(c.Values[1], 108);
    // There is no hodograph display for format 4, and the factory answers with null, which a
    // caller has to check.
    EXPECT_EQ(NewHodographDisplay(4, 101, nullptr), nullptr);
}

TEST_F(RecorderRecords, TextRecordAndWhatTheUserIsTold) {
    Write("a.tgr", "TGR\r\nt Ua Ib\r\n0 1 2\r\n0.5 3 4\r\n");
    TFileHeadTxt& h = Open(FileHeadTxt, "a.tgr");
    ASSERT_EQ(h.ChannelCount, 2);
    h.Channels[1].Selected = 1;
    TPoleTxt pole(nullptr);
    pole.LoadData();
    ASSERT_EQ(pole.Windows.size(), 1u);
    // The first column of each row is the time, so channel 1 takes the third: 2 and 4.
    EXPECT_EQ(pole.Windows[0]->Curves[0]->Values, (MasReal{2, 4}));
    EXPECT_TRUE(messages.Texts().empty());

    Open(FileHeadTxt, "none.tgr");
    Open(FileHeadRE, "none.fg");
    Open(FileHeadIMS, "none.fls");
    Open(FileHeadRPN, "none.epk");
    // Each of the four headers reports its own missing file with the same text, so four equal
    // messages are expected.
    EXPECT_EQ(messages.Texts(), std::vector<std::string>(4, "Файла с таким именем не существует!"));
    messages.Clear();
    Write("b.tgr", "TGR2\r\nt a\r\n");
    EXPECT_EQ(Open(FileHeadTxt, "b.tgr").ChannelCount, 0);
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.All()[0].kind, MsgKind::Error);
    EXPECT_NE(messages.Texts()[0].find("<b.tgr>"), std::string::npos);
}

TEST_F(RecorderRecords, OneProblemOneMessage) {
    // A damaged header is told once and offers no channel: the open stops there (the RE
    // description breaks after its second channel).
    Write("broken.fg", "RE\r\nN3\r\nG 1\r\n1 0 3 1 3\r\n0 2 1\r\n0 3 2\r\n0 x\r\nE\r\n");
    // The data file is there, so the only thing left to report is the broken description.
    Write("broken.REC", Floats({0, 1, 2}));
    EXPECT_EQ(Open(FileHeadRE, "broken.fg").ChannelCount, 0);
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.All()[0].kind, MsgKind::Error);
    messages.Clear();

    // The remarks of the header are told once for the open: not again with the samples of the
    // display or of the dialogs' channels; a new open of the file tells them again.
    fixture::A32 a32;
    a32.K2 = {0, 5};
    a32.CutBytes = 3;
    Write("k.a32", a32.Bytes());
    Write("cut.epk", fixture::Epk(
                         2, [](size_t, size_t k) { return int16_t(k); }, 8300));
    // The remarks are fragments looked for in the text of a single warning: k.a32 has two remarks,
    // and both must stand in the same message.
    struct Row {
        TFileHeadRecord* head;
        std::string name;
        std::vector<std::string> remarks;
    };
    for (const Row& row :
         {Row{FileHeadIMS, "k.a32", {"K2", "обрезан"}}, Row{FileHeadRPN, "cut.epk", {"обрезан"}}}) {
        // The second pass proves that a new open tells the remarks again. Since the messages are
        // cleared at the end of each pass, a silent second open would count 0, and a repeat while
        // reading samples would count 2.
        for (int open = 0; open < 2; ++open) {
            TFileHeadRecord& h = Open(row.head, row.name);
            h.Channels[0].Selected = 1;
            std::unique_ptr<TPoleGraph> pole = NewRecordDisplay(h.Format(), nullptr);
            pole->LoadData();
            EXPECT_EQ(pole->Windows.size(), 1u) << row.name;
            MasReal t, v;
            h.ReadChannel(1, t, v);
            ASSERT_EQ(messages.Count(), 1u) << row.name;
            EXPECT_EQ(messages.All()[0].kind, MsgKind::Warning);
            for (const std::string& remark : row.remarks)
                EXPECT_NE(messages.Texts()[0].find(remark), std::string::npos)
                    << messages.Texts()[0];
            messages.Clear();
        }
    }
}

TEST_F(RecorderRecords, RecordsWithoutSamplesOrTimesAreRefusedAndOpenNothing) {
    // Files that tell it in their header: one message, no channel is offered.
    fixture::Fls fls;
    fls.Blocks = 0;
    Write("1_empty.fls", fls.Bytes());
    fixture::Fa2 fa2;
    fa2.Blocks = 0;
    Write("empty.fa2", fa2.Bytes());
    fixture::A32 a32;
    a32.Frames = 0;
    Write("empty.a32", a32.Bytes());
    Write("empty.tgr", "TGR\r\nt Ua\r\n\r\n");
    // An RE data file without bytes: its size tells.
    Write("empty.fg", "RE\r\nN2\r\nG 1\r\n1 0 1 1 3\r\n0 2 1\r\nE\r\n");
    // The file exists but is empty, which is a different case from a missing data file. The
    // description itself is valid and promises three samples.
    Write("empty.REC", "");
    for (const auto& [head, name] :
         std::vector<std::pair<TFileHeadRecord*, std::string>>{{FileHeadIMS, "1_empty.fls"},
                                                               {FileHeadIMS, "empty.fa2"},
                                                               {FileHeadIMS, "empty.a32"},
                                                               {FileHeadTxt, "empty.tgr"},
                                                               {FileHeadRE, "empty.fg"}}) {
        EXPECT_EQ(Open(head, name).ChannelCount, 0) << name;
        ASSERT_EQ(messages.Count(), 1u) << name;
        EXPECT_EQ(messages.All()[0].kind, MsgKind::Error);
        EXPECT_NE(messages.Texts()[0].find("нет"), std::string::npos) << messages.Texts()[0];
        messages.Clear();
    }

    // The others when the samples are read: one message, no window. Samples that all have one
    // time (no time axis can be drawn).
    Write("flat.fg", "RE\r\nN2\r\nG 1\r\n1 0 1 1 3\r\n0 2 1\r\nE\r\n");
    // Three rows with the time 0 and the values 1, 2 and 3.
    Write("flat.REC", Floats({0, 1, 0, 2, 0, 3}));
    Write("flat.tgr", "TGR\r\nt Ua\r\n0 1\r\n0 2\r\n");
    struct Row {
        TFileHeadRecord* head;
        std::string name, message;
    };
    for (const Row& row : {Row{FileHeadRE, "flat.fg", RecordWithoutTimesText("flat.fg")},
                           Row{FileHeadTxt, "flat.tgr", RecordWithoutTimesText("flat.tgr")}}) {
        TFileHeadRecord& r = Open(row.head, row.name);
        // The header still offers the channel, because the equal times are found only when the
        // samples are read.
        ASSERT_EQ(r.ChannelCount, 1) << row.name;
        r.Channels[0].Selected = 1;
        std::unique_ptr<TPoleGraph> pole = NewRecordDisplay(r.Format(), nullptr);
        pole->LoadData();
        EXPECT_TRUE(pole->Windows.empty()) << row.name;
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{row.message});
        messages.Clear();
    }
    // One sample has a time axis of its own.
    Write("one.tgr", "TGR\r\nt Ua\r\n0 1\r\n");
    // The first and last time are equal here as well, both 0, so the refusal must tell a single
    // sample from several at one time.
    TFileHeadRecord& one = Open(FileHeadTxt, "one.tgr");
    one.Channels[0].Selected = 1;
    std::unique_ptr<TPoleGraph> pole = NewRecordDisplay(one.Format(), nullptr);
    pole->LoadData();
    EXPECT_EQ(pole->Windows.size(), 1u);
    EXPECT_TRUE(messages.Texts().empty());
}
