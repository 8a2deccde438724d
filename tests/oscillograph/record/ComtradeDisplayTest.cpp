// A COMTRADE record through its program-wide header and its displays: the channel table, the
// curves of the selected channels with the trigger marker, the hodograph, single channels, and
// what the user is told when the files are damaged.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "graphlib/config/ConfigGraph.h"
#include "graphlib/core/NumericUtils.h"
#include "graphlib/files/ComtradeExport.h"
#include "graphlib/files/DataComtrade.h"
#include "graphlib/files/SignalSelection.h"
#include "graphlib/hodograph/WindowGodograph.h"
#include "oscillograph/FileHeadCom.h"
#include "oscillograph/PoleCom.h"
#include "oscillograph/RecordFormats.h"
#include "oscillograph/readers/ComtradeReader.h"
#include "platform/ByteStream.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "tests/graphlib/files/comtrade/ComtradeColumns.h"
#include "tests/graphlib/record/RecordFixtures.h"
#include "tests/support/TempDir.h"

namespace {

const std::string kData = TEST_DATA_DIR "/comtrade/";

// The header, the settings and the format table are process-wide, so a test has to set up the
// state it relies on. Messages to the user are collected in a scripted service, and files made by
// a test live in a temporary folder of its own.
class ComtradeRecord : public ::testing::Test {
protected:
    void SetUp() override {
        InitConfigGraphUnit(kAnalysisRecordFormat);
        InitRecordFormats();
    }
    void TearDown() override { InitConfigGraphUnit(kTestSystemRecordFormat); }

    /// The program-wide header read from a file of the fixtures (or of the temporary folder).
    TFileHeadCom& Open(const std::string& folder, const std::string& name) {
        // The result refers to the one program-wide object. A second Open changes what an earlier
        // reference shows, so checks on the first file belong before it. Clear comes first so that
        // nothing of the previous record is left when the new header is refused. Problems arrive
        // as messages, not as exceptions.
        TFileHeadCom& h = *FileHeadCom;
        h.Clear();
        h.Folder = folder;
        h.FileName = name;
        h.ReadHead();
        return h;
    }

    // Binary mode keeps the line ends and sample bytes as written. An existing file is replaced,
    // which some tests use to change the data between two reads, and the stream is closed when the
    // call returns.
    void Write(const std::string& name, const std::string& bytes) {
        std::ofstream(dir.File(name), std::ios::binary) << bytes;
    }

    ScriptedMessages messages;
    TempDir dir;
};

}  // namespace

TEST_F(ComtradeRecord, HeaderGivesTheChannelTable) {
    // Format 1 in the table must be this very object, since displays find their header through the
    // format's number.
    ASSERT_EQ(RecordFormatHead(1), FileHeadCom);
    // The colour is set before the header is read because the channel table takes its colours at
    // that moment.
    ConfigGraph.ChannelColors[3] = 0x123456;
    const TFileHeadCom& h = Open(kData, "ascii_1999.cfg");
    EXPECT_TRUE(messages.Texts().empty());
    EXPECT_EQ(h.RecordTitle, "Substation North,Recorder 7,1999 01/02/2021,10:00:00.000000");
    EXPECT_EQ(h.FileType, "ASCII");
    EXPECT_EQ(h.ChannelCount, 5);
    EXPECT_EQ(h.AnalogCount, 3);
    EXPECT_EQ(h.DiscreteCount, 2);
    EXPECT_EQ(h.SampleCount, 10);
    ASSERT_EQ(h.Channels.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(h.Channels[i].Selected, 0);
        EXPECT_EQ(h.Channels[i].Window, 1);
        EXPECT_EQ(h.Channels[i].Scale, 1.0);
        EXPECT_EQ(h.Channels[i].Colour, ConfigGraph.ChannelColors[i]);
        EXPECT_EQ(h.Channels[i].Kind, i < 3 ? 0 : 1);
    }
    // The skew is given in the configuration in microseconds, and the channel keeps it in seconds:
    // 100 becomes 0.0001.
    EXPECT_DOUBLE_EQ(h.Channels[2].TimeShift, 0.0001);
    EXPECT_DOUBLE_EQ(h.Koef[2].A, 0.5);
    EXPECT_DOUBLE_EQ(h.Koef[2].B, -1);
    // A discrete channel has no coefficients in the file, so its multiplier is 1 and its states
    // pass through unchanged.
    EXPECT_DOUBLE_EQ(h.Koef[3].A, 1);
    // The stamps are fractions of a day: 10:00:00 is 36000 s, and the trigger comes 5 ms later.
    EXPECT_NEAR(h.StartTime * 86400, 36000, 1e-6);
    EXPECT_NEAR(h.TriggerTime * 86400, 36000.005, 1e-6);

    // A copy holds the same record.
    TFileHeadCom copy;
    copy.Assign(h);
    EXPECT_EQ(copy.Koef.size(), 5u);
    EXPECT_EQ(copy.TriggerTime, h.TriggerTime);
    EXPECT_EQ(copy.Path(), h.Path());
}

TEST_F(ComtradeRecord, CurvesOfOneTimeBaseShareTheirTimesAndEffectiveTimes) {
    // Two analog channels and a discrete one, 0.06 s at 10 kHz: long enough for effective values.
    Write("long.cfg",
          "Station,1,1999\r\n3,2A,1D\r\n1,Ua,A,,kV,0.01,0,0,-32767,32767,1,1,P\r\n"
          "2,Ub,B,,kV,0.01,0,0,-32767,32767,1,1,P\r\n1,Q1,,,0\r\n50\r\n1\r\n10000,600\r\n"
          "01/02/2021,10:00:00.000000\r\n01/02/2021,10:00:00.005000\r\nASCII\r\n1\r\n");
    std::string dat;
    // The angle grows by 0.0314 a sample, close to a full turn in 200 samples, which is 50 Hz at
    // 10 kHz. The 600 samples hold about three periods. The stamps are in microseconds, 100 apart.
    for (int k = 0; k < 600; ++k)
        dat += std::to_string(k + 1) + "," + std::to_string(k * 100) + "," +
               std::to_string(static_cast<int>(10000 * std::sin(k * 0.0314))) + "," +
               std::to_string(static_cast<int>(5000 * std::cos(k * 0.0314))) + "," +
               (k > 300 ? "1" : "0") + "\r\n";
    Write("long.dat", dat);
    TFileHeadCom& h = Open(dir.Path(), "long.cfg");
    for (size_t i = 0; i < 3; ++i) {
        h.Channels[i].Selected = 1;
        // Windows are numbered from 1 and each channel gets its own, so channel i is found as
        // Windows[i]->Curves[0].
        h.Channels[i].Window = static_cast<int32_t>(i) + 1;
    }
    TPoleCom pole(nullptr);
    pole.LoadData();
    ASSERT_EQ(pole.Windows.size(), 3u);
    TGraph& ua = *pole.Windows[0]->Curves[0];
    TGraph& ub = *pole.Windows[1]->Curves[0];
    const TGraph& q1 = *pole.Windows[2]->Curves[0];
    EXPECT_EQ(ua.Count, 600);
    // Sharing means the same storage and not just equal numbers: channels of one record should not
    // each hold a copy of the time column.
    EXPECT_TRUE(ua.Times.SharesWith(ub.Times));
    EXPECT_TRUE(ua.Times.SharesWith(q1.Times));
    // The first cosine code is 5000 and the multiplier 0.01, which gives 50.
    EXPECT_DOUBLE_EQ(ub.Values[0], 50);
    EXPECT_TRUE(ua.AltTimes.empty());  // effective values are computed when first shown
    EXPECT_TRUE(pole.MakeEffectiveValues(ua) && pole.MakeEffectiveValues(ub));
    // Effective values also have one time column for both curves, though they were asked for one
    // after the other. The values must stay apart, as the next line checks.
    EXPECT_TRUE(ua.AltTimes.SharesWith(ub.AltTimes));
    EXPECT_FALSE(ua.AltValues.SharesWith(ub.AltValues));
    // The sine codes are cut to whole numbers, so the largest is 9999 and the curve peaks at
    // 99.99, not at 100.
    EXPECT_NEAR(ua.ValueRange(0, 599).Max, 100, 0.01);  // the extremes taken on loading
}

TEST_F(ComtradeRecord, DamagedHeadersAreTold) {
    Open(dir.Path(), "none.cfg");
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Файл не найден!"});
    // The collected messages are cleared so that the count below belongs to the second file alone.
    messages.Clear();
    // The header announces two channels, but one channel line follows and then the file ends.
    // Nothing of it may be offered for choice, so the count of channels stays 0.
    Write("bad.cfg", "Station\n2,1A,1D\n1,U,,,V,1,0,0,-1,1,1,1,P\n");
    const TFileHeadCom& h = Open(dir.Path(), "bad.cfg");
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.All()[0].kind, MsgKind::Error);
    EXPECT_NE(messages.Texts()[0].find("<bad.cfg>"), std::string::npos);
    EXPECT_EQ(h.ChannelCount, 0);
}

TEST_F(ComtradeRecord, CurvesOfTheSelectedChannelsAndTheTriggerMarker) {
    TFileHeadCom& h = Open(kData, "ascii_1999.cfg");
    // Channel 0 keeps the default window 1, while channels 2 and 4 go to window 2. This gives two
    // windows with one and two curves, the curves in the order of the channels.
    h.Channels[0].Selected = 1;
    h.Channels[2].Selected = 1;
    h.Channels[2].Window = 2;
    h.Channels[4].Selected = 1;
    h.Channels[4].Window = 2;
    TPoleCom pole(nullptr);
    EXPECT_EQ(pole.Kind, 1);
    EXPECT_EQ(pole.SubKind, 1);
    EXPECT_EQ(pole.SourceFormat, 1);
    pole.LoadData();
    EXPECT_TRUE(messages.Texts().empty());
    ASSERT_EQ(pole.Windows.size(), 2u);
    ASSERT_EQ(pole.Windows[0]->Curves.size(), 1u);
    ASSERT_EQ(pole.Windows[1]->Curves.size(), 2u);
    const TGraph& ua = *pole.Windows[0]->Curves[0];
    EXPECT_EQ(ua.Name, "Ua-A,kV");
    ASSERT_EQ(ua.Count, 10);
    EXPECT_NEAR(ua.Values[4], 9.51, 1e-12);
    EXPECT_DOUBLE_EQ(ua.Times[9], 0.009);
    const TGraph& ia = *pole.Windows[1]->Curves[0];
    EXPECT_NEAR(ia.Values[9], 8, 1e-12);
    // The skew stays with the curve as a shift; its values and times are those of the file.
    EXPECT_DOUBLE_EQ(ia.TimeShift, 0.0001);
    const TGraph& breaker = *pole.Windows[1]->Curves[1];
    EXPECT_EQ(breaker.Kind, 1);
    // The breaker changes between samples 7 and 8, so a column shifted by one sample would fail
    // one of these two lines.
    EXPECT_EQ(breaker.Values[7], 0);
    EXPECT_EQ(breaker.Values[8], 1);
    EXPECT_TRUE(pole.Head->SelectedChannels.empty());
    ASSERT_EQ(pole.FixedMarkers.size(), 1u);
    EXPECT_EQ(pole.FixedMarkers[0]->Kind, 0);
    EXPECT_EQ(pole.FixedMarkers[0]->Number, 0);
    // The marker's time counts from the start of the record: the trigger stamp 10:00:00.005 less
    // the start stamp 10:00:00.
    EXPECT_NEAR(pole.FixedMarkers[0]->Time, 0.005, 1e-12);
    EXPECT_NEAR(pole.TriggerTime, 0.005, 1e-12);
    // The program-wide header keeps its choice for the next window.
    EXPECT_EQ(h.CountSelected(), 3);

    // Loaded again (the signals edited): one trigger marker still.
    pole.Head->Channels[0].Selected = 0;
    // The windows are cleared before the second load. The marker is not part of them, so the load
    // itself has to avoid adding a second one.
    pole.ClearWindows();
    pole.LoadData();
    EXPECT_EQ(pole.Windows.size(), 1u);
    EXPECT_EQ(pole.FixedMarkers.size(), 1u);
}

TEST_F(ComtradeRecord, TriggerAtOneTenthOfASecond) {
    Write(
        "t.cfg",
        "S,D,1999\n1,1A,0D\n1,U,,,V,1,0,0,-1,1,1,1,P\n50\n1\n1000,200\n01/02/2021,10:00:00.000000\n"
        "01/02/2021,10:00:00.100000\nASCII\n");
    std::string dat;
    for (int k = 0; k < 200; ++k)
        dat += std::to_string(k + 1) + "," + std::to_string(k * 1000) + ",1\n";
    Write("t.dat", dat);
    TFileHeadCom& h = Open(dir.Path(), "t.cfg");
    h.Channels[0].Selected = 1;
    TPoleCom pole(nullptr);
    pole.LoadData();
    ASSERT_EQ(pole.FixedMarkers.size(), 1u);
    // The comparison allows a few units in the last place of 0.1. Two fractions of a day
    // subtracted and multiplied by 86400 would be off by about 1e-12 s, so the offset has to come
    // from a finer reckoning of the two stamps.
    EXPECT_DOUBLE_EQ(pole.FixedMarkers[0]->Time, 0.1);
}

TEST_F(ComtradeRecord, AReadTellsItsFirstMomentAndACancelledOneOpensNothing) {
    // A BINARY record of 200,000 samples (number, time, one value), read in several blocks.
    Write("big.cfg",
          "S,D,1999\n1,1A,0D\n1,U,,,V,1,0,0,-1,1,1,1,P\n50\n1\n1000,200000\n"
          "01/02/2021,10:00:00.000000\n01/02/2021,10:00:00.100000\nBINARY\n");
    std::string dat;
    // Writes the lowest bytes of a number first, the byte order of binary COMTRADE data, whatever
    // the order of the machine.
    const auto put = [&dat](int32_t v, int bytes) {
        for (int b = 0; b < bytes; ++b) dat += static_cast<char>((v >> (8 * b)) & 0xff);
    };
    // A sample takes 4 + 4 + 2 = 10 bytes, so the file is 2,000,000 bytes long. The stamps are in
    // microseconds, 1000 apart, matching the rate of 1000 Hz.
    for (int32_t k = 0; k < 200000; ++k) {
        put(k + 1, 4);
        put(k * 1000, 4);
        put(k % 100, 2);
    }
    Write("big.dat", dat);
    TFileHeadCom& h = Open(dir.Path(), "big.cfg");
    h.Channels[0].Selected = 1;

    // The first word comes before the data file is looked for: it is there only from then on.
    std::filesystem::remove(dir.File("big.dat"));
    std::vector<double> told;
    {
        TPoleCom pole(nullptr);
        pole.Progress = [&](double done) {
            if (told.empty()) Write("big.dat", dat);
            told.push_back(done);
            // True lets the read go on; false cancels it.
            return true;
        };
        pole.LoadData();
        EXPECT_TRUE(messages.Texts().empty());
        ASSERT_EQ(pole.Windows.size(), 1u);
        EXPECT_EQ(pole.Windows[0]->Curves[0]->Count, 200000);
    }
    // More than two calls show that progress is also told between the start and the end.
    ASSERT_GT(told.size(), 2u);
    EXPECT_EQ(told.front(), 0);
    // The share done may repeat but not go back, and it runs from exactly 0 to 1.
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    EXPECT_DOUBLE_EQ(told.back(), 1);

    // Cancelled at the first moment or during the read: no curves, and nothing to tell.
    for (const size_t stopAt : {size_t{1}, told.size() - 1}) {
        TPoleCom pole(nullptr);
        size_t calls = 0;
        // Answers true until the call numbered stopAt: with stopAt = 1 the first call already
        // gives false.
        pole.Progress = [&](double) { return ++calls < stopAt; };
        pole.LoadData();
        // Once cancelled, the read must not call again; a further call would raise the count above
        // stopAt.
        EXPECT_EQ(calls, stopAt);
        EXPECT_TRUE(pole.Windows.empty()) << stopAt;
        EXPECT_TRUE(messages.Texts().empty()) << stopAt;
    }
}

TEST_F(ComtradeRecord, NothingToShowIsTold) {
    TFileHeadCom& h = Open(kData, "ascii_1999.cfg");
    {
        TPoleCom pole(nullptr);  // no channel selected
        pole.LoadData();
        // With nothing selected the load ends with one message and no empty window.
        EXPECT_TRUE(pole.Windows.empty());
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{kNoSelectedSignalsText});
    }
    messages.Clear();
    // The data file went away after the header was read.
    std::filesystem::copy_file(kData + "ascii_1999.cfg", dir.File("gone.cfg"));
    std::filesystem::copy_file(kData + "ascii_1999.dat", dir.File("gone.dat"));
    // Here g and h are the same object, so the channels chosen below are those of the new file.
    TFileHeadCom& g = Open(dir.Path(), "gone.cfg");
    // The file has to exist while the header is read and be gone when the samples are, which puts
    // the failure in LoadData and not in Open.
    std::filesystem::remove(dir.File("gone.dat"));
    g.Channels[1].Selected = 1;
    TPoleCom pole(nullptr);
    pole.LoadData();
    EXPECT_TRUE(pole.Windows.empty());
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Файл не найден! <gone.DAT>"});
    (void)h;
}

TEST_F(ComtradeRecord, ShortDataIsReadAndTold) {
    std::filesystem::copy_file(kData + "binary_1999_padded.cfg", dir.File("cut.cfg"));
    std::ifstream in(kData + "binary_1999_padded.dat", std::ios::binary);
    std::string dat((std::istreambuf_iterator<char>(in)), {});
    // A sample of this record takes 16 bytes, so 40 bytes are two samples and 8 bytes of a third.
    // The incomplete one is dropped.
    Write("cut.dat", dat.substr(0, 40));  // two whole samples and a half
    TFileHeadCom& h = Open(dir.Path(), "cut.cfg");
    h.Channels[0].Selected = 1;
    TPoleCom pole(nullptr);
    pole.LoadData();
    ASSERT_EQ(pole.Windows.size(), 1u);
    // What could be read is shown, and the message is a warning, not an error: it names both the 2
    // samples read and the 4 the header promises.
    EXPECT_EQ(pole.Windows[0]->Curves[0]->Count, 2);
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.All()[0].kind, MsgKind::Warning);
    EXPECT_NE(messages.Texts()[0].find("прочитано 2 из 4"), std::string::npos)
        << messages.Texts()[0];
}

TEST_F(ComtradeRecord, MissingSamplesAreGapsOfTheCurveAndOfItsExport) {
    // Samples 4 (99999) and 5 (empty) are missing; the skew cannot be read.
    Write("gaps.cfg",
          "S,D,2013\n1,1A,0D\n1,U,,,V,0.5,0,x,-1,1,1,1,P\n50\n1\n1000,10\n01/02/"
          "2021,10:00:00.000000\n"
          "01/02/2021,10:00:00.000000\nASCII\n1\n");
    std::string dat;
    // The value 99999 marks a missing sample in ASCII data, and an empty field means the same. The
    // other codes are 10 * k, so with the multiplier 0.5 the curve is 5 * k.
    for (int k = 0; k < 10; ++k)
        dat += std::to_string(k + 1) + "," + std::to_string(k * 1000) + "," +
               (k == 4   ? "99999"
                : k == 5 ? ""
                         : std::to_string(10 * k)) +
               "\n";
    Write("gaps.dat", dat);
    // Each remark once: the skew with the header, the gaps with the samples.
    TFileHeadCom& h = Open(dir.Path(), "gaps.cfg");
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_NE(messages.Texts()[0].find("строка 3: канал «U,V»: поле 8"), std::string::npos)
        << messages.Texts()[0];
    h.Channels[0].Selected = 1;
    TPoleCom pole(nullptr);
    pole.LoadData();
    ASSERT_EQ(messages.Count(), 2u);
    EXPECT_EQ(messages.All()[1].kind, MsgKind::Warning);
    // The second message is about the samples. It counts the 2 gaps of the channel and must not
    // repeat the remark on the skew.
    EXPECT_EQ(messages.Texts()[1].find("поле 8"), std::string::npos) << messages.Texts()[1];
    EXPECT_NE(messages.Texts()[1].find("U,V — 2"), std::string::npos) << messages.Texts()[1];
    ASSERT_EQ(pole.Windows.size(), 1u);
    const TGraph& u = *pole.Windows[0]->Curves[0];
    ASSERT_EQ(u.Count, 10);
    // Gaps are NaN, which keeps the count at 10 and every later sample at its own index: sample 6
    // is still 60 * 0.5 = 30.
    EXPECT_TRUE(std::isnan(u.Values[4]) && std::isnan(u.Values[5]));
    EXPECT_EQ(u.Values[6], 30);
    // The extremes pass over the gaps. A marker taken for a value would give a maximum of 49999.5
    // in place of 9 * 10 * 0.5 = 45.
    const TMinMax range = u.ValueRange(0, 9);
    EXPECT_EQ(range.Min, 0);
    EXPECT_EQ(range.Max, 45);

    // Exported and read back: the same gaps, in a file a reader of its revision takes without
    // a remark.
    TDataComtrade d;
    d.FillFromPole(pole);
    EXPECT_EQ(d.Analogs[0].Name, "U");  // the channel's own identifier, its units apart
    EXPECT_EQ(d.Analogs[0].Units, "V");
    // The record has day, month and four-digit year, and the export has month, day and two digits
    // of the year, so 01/02/2021 becomes 02/01/21. It is the same day, the first of February.
    EXPECT_EQ(d.StartStamp, "02/01/21,10:00:00.000000");
    Write("back.cfg", ComtradeConfigText(pole, d));
    Write("back.dat", ComtradeDataText(pole, d));
    // An empty text means that no problem was found in the columns of the two files.
    EXPECT_EQ(ComtradeColumnsProblem(ComtradeConfigText(pole, d), ComtradeDataText(pole, d)), "");
    const TReadResult back = TComtradeReader().Read(dir.File("back.cfg"), {});
    ASSERT_TRUE(back.Ok()) << back.Error;
    ASSERT_EQ(back.Warnings.size(), 1u);  // the gaps themselves
    EXPECT_NE(back.Warnings[0].find("U,V — 2"), std::string::npos) << back.Warnings[0];
    const TRecordChannel& c = back.Record.Channels[0];
    EXPECT_EQ(c.Name, "U,V");
    const MasReal v = back.Record.Columns[0].Values(c.A, c.B);
    ASSERT_EQ(v.size(), 10u);
    // The export picks its own multiplier and rounds each value to a whole code, so a value may
    // come back up to half a step, c.A / 2, away. Gaps have to come back at the same two indexes.
    for (size_t k = 0; k < 10; ++k)
        if (k == 4 || k == 5)
            EXPECT_TRUE(std::isnan(v[k])) << k;
        else
            EXPECT_NEAR(v[k], u.Values[k], c.A / 2) << k;
}

namespace {

/// Every channel of the program-wide header selected and shown.
void SelectAll(TFileHeadCom& h) {
    // The windows are left as they are; after a fresh read that is window 1 for all, so the curves
    // end up together in Windows[0].
    for (TData& c : h.Channels) c.Selected = 1;
}

}  // namespace

TEST_F(ComtradeRecord, AnExportReadsBackWithTheRecordsNamesUnitsStampsAndValues) {
    TFileHeadCom& h = Open(kData, "ascii_1999.cfg");
    SelectAll(h);
    // A copy taken before the export, to compare the record read back with.
    const TRecord original = h.Info();
    TPoleCom pole(nullptr);
    pole.LoadData();
    TDataComtrade d;
    d.FillFromPole(pole);
    ASSERT_EQ(d.Analogs.size(), 3u);
    const TAnalog& ua = d.Analogs[0];
    EXPECT_EQ((std::array{ua.Name, ua.Phase, ua.Component, ua.Units}),
              (std::array<std::string, 4>{"Ua", "A", "Line 1", "kV"}));
    EXPECT_EQ(d.Digitals[1].Name, "Breaker open");
    EXPECT_EQ(d.StartStamp, "02/01/21,10:00:00.000000");
    EXPECT_EQ(d.TriggerStamp, "02/01/21,10:00:00.005000");

    // The name as typed, the data file's extension in its case.
    ASSERT_TRUE(ExportComtrade(pole, d, dir.File("f3exp.cfg")));
    EXPECT_TRUE(FileExists(dir.File("f3exp.dat")));
    EXPECT_FALSE(FileExists(dir.File("f3exp.CFG")));
    EXPECT_FALSE(FileExists(dir.File("f3exp.DAT")));
    const auto text = [&](const char* name) {
        const Bytes b = ReadWholeFile(dir.File(name)).value_or(Bytes{});
        return std::string(b.begin(), b.end());
    };
    // Every number within its channel's Min and Max; the skewed current is resampled onto the
    // grid, so its column need not reach them.
    EXPECT_EQ(ComtradeColumnsProblem(text("f3exp.cfg"), text("f3exp.dat"), false), "");

    const TReadResult back = TComtradeReader().Read(dir.File("f3exp.cfg"), {});
    ASSERT_TRUE(back.Ok()) << back.Error;
    EXPECT_TRUE(back.Warnings.empty()) << back.Warnings.front();
    const TRecord& r = back.Record;
    ASSERT_EQ(r.Channels.size(), original.Channels.size());
    for (size_t i = 0; i < r.Channels.size(); ++i) {
        EXPECT_EQ(r.Channels[i].Name, original.Channels[i].Name) << i;
        EXPECT_EQ(r.Channels[i].Labels.Units, original.Channels[i].Labels.Units) << i;
        EXPECT_EQ(r.Channels[i].Labels.Phase, original.Channels[i].Labels.Phase) << i;
    }
    // Day and nanoseconds are compared, not the texts, since the export writes the date in another
    // order.
    for (const auto& [a, b] : {std::pair{r.StartStamp, original.StartStamp},
                               std::pair{r.TriggerStamp, original.TriggerStamp}}) {
        EXPECT_TRUE(a.Known);
        EXPECT_EQ(a.Day, b.Day);
        EXPECT_EQ(a.Nanoseconds, b.Nanoseconds);
    }
    // The values on the grid of the samples, each within half a step of the shown one (the
    // skewed current as the display shows it at the grid's times).
    ASSERT_EQ(r.Times.size(), 10u);
    for (size_t i = 0; i < 3; ++i) {
        // The three analog channels come first in the record, so curve i of the single window
        // matches column i of the file read back.
        const TGraph& curve = *pole.Windows[0]->Curves[i];
        const MasReal v = r.Columns[i].Values(r.Channels[i].A, r.Channels[i].B);
        for (size_t k = 0; k < v.size(); ++k) {
            const double t = r.Times[k];
            // Picks the pair of samples j - 1 and j around the grid time, kept within 1 to 9 so
            // that both exist. With the skew of 0.1 ms, grid time 4 ms lies between the shifted
            // times 3.1 and 4.1 ms of samples 3 and 4, so j = k.
            const size_t j = std::min<size_t>(std::max<size_t>(k, 1), 9);
            const double shown =
                curve.TimeShift == 0
                    ? curve.Values[k]
                    : InterpolateY(curve.Times[j - 1] + curve.TimeShift, curve.Values[j - 1],
                                   curve.Times[j] + curve.TimeShift, curve.Values[j], t);
            // At the first grid time a skewed curve has not begun yet, its first sample being at
            // 0.1 ms, so its first value is expected there. The factor 1.000001 leaves room for
            // rounding in an error of exactly half a step.
            EXPECT_NEAR(v[k], k == 0 && curve.TimeShift != 0 ? curve.Values[0] : shown,
                        r.Channels[i].A / 2 * 1.000001)
                << i << ", " << k;
        }
    }
}

TEST_F(ComtradeRecord, AnExportKeepsTheRecordsLineFrequencyStationAndDevice) {
    // A 60 Hz record read with 60 Hz settings: its export says where it comes from and at what
    // frequency, and reads back as quietly as the record itself.
    ConfigGraph.MainFrequency = 60;
    const auto bytes = [](const std::string& path) {
        const Bytes b = ReadWholeFile(path).value_or(Bytes{});
        return std::string(b.begin(), b.end());
    };
    std::string cfg = bytes(kData + "ascii_1999.cfg");
    const size_t lf = cfg.find("\r\n50\r\n");
    // Without this check a changed fixture would make the replace below throw for a position that
    // does not exist. The 6 there is the length of the text searched for, two line ends and two
    // digits.
    ASSERT_NE(lf, std::string::npos);
    cfg.replace(lf, 6, "\r\n60\r\n");
    Write("r60.cfg", cfg);
    Write("r60.dat", bytes(kData + "ascii_1999.dat"));
    TFileHeadCom& h = Open(dir.Path(), "r60.cfg");
    SelectAll(h);
    // Checked before the export, so that a remark made on reading is not taken for one made by it.
    EXPECT_EQ(messages.Count(), 0u);
    TPoleCom pole(nullptr);
    pole.LoadData();
    TDataComtrade d;
    d.FillFromPole(pole);
    EXPECT_EQ(d.StationName, "Substation North");
    EXPECT_EQ(d.DeviceNumber, "Recorder 7");
    // The frequency comes from the record and is shown with two decimals.
    EXPECT_EQ(ComtradeDialogTexts(d).LineFrequency, "60.00");

    ASSERT_TRUE(ExportComtrade(pole, d, dir.File("back.cfg")));
    // The match at position 0 covers the whole first line: the station and the device, with no
    // revision year after them.
    EXPECT_EQ(bytes(dir.File("back.cfg")).rfind("Substation North,Recorder 7\r\n", 0), 0u);
    const TReadResult back = TComtradeReader().Read(dir.File("back.cfg"), {});
    ASSERT_TRUE(back.Ok()) << back.Error;
    EXPECT_TRUE(back.Warnings.empty()) << back.Warnings.front();
    EXPECT_EQ(back.Record.Origin.Station, "Substation North");
    EXPECT_EQ(back.Record.Origin.Device, "Recorder 7");
    EXPECT_EQ(back.Record.Origin.LineFrequency, 60);
    EXPECT_EQ(messages.Count(), 0u);
}

TEST_F(ComtradeRecord, AnExportOfAPrimaryUnitRecordReadsBackWithinItsStep) {
    // A record in primary units built in memory: an 88 kV line voltage in volts and a 0.05 A
    // current. With the prefilled parameters each keeps five significant digits.
    const MasReal t = Ramp(401, 0.0005);
    // The amplitude is the peak of a phase voltage, 88000 * sqrt(2/3), about 71852 V. Next to the
    // current of 0.05 A it needs a multiplier about a million times larger, so each channel has to
    // be fitted on its own.
    MasData ch = {MemoryChannel("Ua", 1, t, Sine(t, 88000 * std::sqrt(2.0 / 3))),
                  MemoryChannel("I0", 2, t, Sine(t, 0.05))};
    // The second channel gets no labels. Its name therefore comes back as "I0,", with the comma
    // and an empty unit.
    ch[0].Labels = {"Ua", "A", "", "V"};
    auto p = MakeDisplay(ch);
    TDataComtrade d;
    d.FillFromPole(*p);
    // The prefilled parameters have to pass the check made before an export without any correction
    // by the user.
    EXPECT_EQ(CheckComtradeExport(*p, d), "");
    ASSERT_TRUE(ExportComtrade(*p, d, dir.File("F3EXP.CFG")));
    // An upper-case extension typed for the configuration gives an upper-case one for the data.
    EXPECT_TRUE(FileExists(dir.File("F3EXP.DAT")));
    const TReadResult back = TComtradeReader().Read(dir.File("F3EXP.CFG"), {});
    ASSERT_TRUE(back.Ok()) << back.Error;
    EXPECT_TRUE(back.Warnings.empty());
    EXPECT_EQ(back.Record.Channels[0].Name, "Ua-A,V");
    const auto text = [&](const char* name) {
        const Bytes b = ReadWholeFile(dir.File(name)).value_or(Bytes{});
        return std::string(b.begin(), b.end());
    };
    EXPECT_EQ(ComtradeColumnsProblem(text("F3EXP.CFG"), text("F3EXP.DAT")), "");
    // The codes run from -kComtradeFitCode to +kComtradeFitCode, and the zero between them makes
    // the count odd.
    EXPECT_EQ(d.Analogs[1].Max - d.Analogs[1].Min + 1, 2 * kComtradeFitCode + 1);  // levels
    EXPECT_EQ(back.Record.Channels[1].Name, "I0,");
    for (size_t i = 0; i < 2; ++i) {
        const TRecordChannel& c = back.Record.Channels[i];
        const MasReal v = back.Record.Columns[i].Values(c.A, c.B);
        const TGraph& curve = *p->Windows[i]->Curves[0];
        ASSERT_EQ(v.size(), t.size());
        double worst = 0;
        for (size_t k = 0; k < v.size(); ++k)
            worst = std::max(worst, std::fabs(v[k] - curve.Values[k]));
        // Two limits are set on the largest error: half a step of the file's own multiplier, which
        // shows correct rounding, and a fixed share of the size below, which shows that the step
        // itself is fine enough. For the voltage that share is 124450 * 1e-5, about 1.24 V.
        EXPECT_LE(worst, c.A / 2 * 1.000001) << i;
        EXPECT_LT(worst, (i == 0 ? 124450.0 : 0.05) * 1e-5) << i;
    }
}

TEST_F(ComtradeRecord, EmptyAndUntimedRecordsAreRefusedAndOpenNothing) {
    // The line "0,3" gives a rate of 0 and a last sample of 3, so the moments of the samples have
    // to come from the stamps in the data file.
    const std::string cfg =
        "S,D,1999\n1,1A,0D\n1,U,,,V,1,0,0,-1,1,1,1,P\n50\n1\n0,3\n01/02/2021,10:00:00.000000\n"
        "01/02/2021,10:00:00.000000\nASCII\n";
    // An empty data file: refused with the header, no channel is offered.
    Write("empty.cfg", cfg);
    Write("empty.dat", "");
    EXPECT_EQ(Open(dir.Path(), "empty.cfg").ChannelCount, 0);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Запись <empty.cfg> не открыта: " +
                                                         std::string(kComtradeNoSamples)});
    messages.Clear();
    // Samples without times (rate 0, every stamp 0): refused with the header as well.
    const std::string untimed = "Запись <untimed.cfg> не открыта: " + std::string(kComtradeNoTimes);
    Write("untimed.cfg", cfg);
    Write("untimed.dat", "1,0,5\n2,0,6\n3,0,7\n");
    EXPECT_EQ(Open(dir.Path(), "untimed.cfg").ChannelCount, 0);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{untimed});
    messages.Clear();
    // And when the samples are read, should the data file change in between.
    Write("untimed.dat", "1,0,5\n2,10,6\n3,20,7\n");
    TFileHeadCom& h = Open(dir.Path(), "untimed.cfg");
    ASSERT_EQ(messages.Count(), 1u);  // the rate of 0 is told with the header
    Write("untimed.dat", "1,0,5\n2,0,6\n3,0,7\n");
    h.Channels[0].Selected = 1;
    TPoleCom pole(nullptr);
    pole.LoadData();
    EXPECT_TRUE(pole.Windows.empty());
    ASSERT_EQ(messages.Count(), 2u);
    // The same text as on opening, so the user is told the same whichever step finds the fault.
    EXPECT_EQ(messages.Texts()[1], untimed);
}

TEST_F(ComtradeRecord, SingleChannelsForTheDialogs) {
    TFileHeadCom& h = Open(kData, "binary_1999_padded.cfg");
    MasReal t, v;
    // Channels are numbered from 0 with the analog ones first, so 1 is the second analog channel.
    h.ReadChannel(1, t, v);
    ASSERT_EQ(v.size(), 4u);
    EXPECT_DOUBLE_EQ(v[3], -0.042);
    EXPECT_DOUBLE_EQ(t[2], 0.001);
    // After the 2 analog channels, 17 is the eighteenth discrete one. Binary data packs states 16
    // to a word, so it is bit 1 of the second word, and a reader that looks at the first word
    // alone would miss it.
    h.ReadChannel(2 + 17, t, v);
    EXPECT_EQ(v, (MasReal{0, 1, 1, 1}));

    std::filesystem::copy_file(kData + "binary_1999_padded.cfg", dir.File("nodat.cfg"));
    std::filesystem::copy_file(kData + "binary_1999_padded.dat", dir.File("nodat.dat"));
    TFileHeadCom& g = Open(dir.Path(), "nodat.cfg");
    std::filesystem::remove(dir.File("nodat.dat"));
    MasReal kept{7};
    // Unlike LoadData, a single channel is read for a caller that handles the failure itself, so
    // the error is thrown. The caller's vectors must keep what they held, and passing one vector
    // for both shows that neither is touched.
    EXPECT_THROW(g.ReadChannel(0, kept, kept), ReadError);
    EXPECT_EQ(kept, MasReal{7});
}

TEST_F(ComtradeRecord, HodographOfTwoChannels) {
    TFileHeadCom& h = Open(kData, "ascii_1999.cfg");
    // The axes hold channel indexes from 0. They are set before the display is made, since it
    // takes its choice from the shared header.
    h.HodographX = 0;
    h.HodographY = 1;
    h.HodographColour = clRed;
    TPoleComGod pole(nullptr, 101);
    EXPECT_EQ(pole.Kind, 2);
    EXPECT_EQ(pole.SubKind, 101);
    EXPECT_EQ(pole.SourceFormat, 1);
    pole.LoadData();
    ASSERT_EQ(pole.Windows.size(), 1u);
    // A pointer cast gives null for a window of another type, and the next line then stops the
    // test before the window is used.
    auto* w = dynamic_cast<TWindowGodograph*>(pole.Windows[0].get());
    ASSERT_NE(w, nullptr);
    const TGodograph* locus = w->Locus();
    ASSERT_NE(locus, nullptr);
    ASSERT_EQ(locus->PointCount(), 10);
    // In a locus the curve's Times hold the X values and its Values the Y values. The moments of
    // the points are kept apart in PointTimes.
    EXPECT_NEAR(locus->Times[4], 9.51, 1e-12);    // X: Ua
    EXPECT_NEAR(locus->Values[4], -9.51, 1e-12);  // Y: Ub
    EXPECT_DOUBLE_EQ(locus->PointTimes[3], 0.003);
    EXPECT_EQ(locus->Pen.Colour, clRed);
    EXPECT_EQ(pole.Config.AxisX.Name, "Ua-A,kV");
    EXPECT_EQ(pole.Config.AxisY.Name, "Ub-B,kV");

    // One channel against itself fills both coordinates.
    h.HodographY = 0;
    TPoleComGod same(nullptr, 101);
    same.LoadData();
    // The window's type was checked above for the same kind of display, so a static cast is enough
    // here.
    const TGodograph* l = static_cast<TWindowGodograph&>(*same.Windows[0]).Locus();
    EXPECT_EQ(l->Times, l->Values);
}
