// Recorded-waveform regime: cutting the preview's visible range onto the test set's grid, the
// zero padding and limits of the preview, the data files (.OGR, .OGT) and the object stream,
// primary values, the stored regime read back for a composite, its frames, the record signal
// of an output, the run result and the protocol page.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "graphlib/record/PoleCreate.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "tests/support/TempDir.h"
#include "testsys/regimes/Digram.h"
#include "testsys/regimes/NameDigram.h"
#include "testsys/regimes/ReportDigram.h"
#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/shell/link/TestSetCommands.h"
#include "testsys/shell/link/TestSetPacking.h"
#include "testsys/shell/results/DataResult.h"
#include "testsys/shell/results/ResultPole.h"
#include "testsys/shell/settings/Settings.h"

namespace {

// Takes a recorded waveform through the whole regime. Tests place samples in the regime's data,
// UpdateGraph builds the preview channels from them with padding and limits, and SaveDataFile cuts
// the visible range back into the data before writing it. Data files hold secondary values on the
// fixed output grid without times, while the object stream keeps times, values and the display
// settings. Later tests replay a stored file as composite samples and frames, take signals from a
// record and build the result and the protocol page.
constexpr double kStep = DeviceSamplePeriod;

/// A signal sampled every `dt` from t0 to t1 (inclusive) with values f(t).
template <class F>
void Sampled(double t0, double t1, double dt, F f, MasReal& t, MasReal& v) {
    t.clear();
    v.clear();
    // Each time is computed from k instead of being summed up, so rounding errors do not
    // accumulate. The 1e-12 keeps the last sample when k * dt lands just above t1: 0 to 0.1 s by 1
    // ms gives 101 samples.
    for (int k = 0; t0 + k * dt <= t1 + 1e-12; ++k) {
        t.push_back(t0 + k * dt);
        v.push_back(f(t.back()));
    }
}

// Holds a regime with a live preview. Tests that need a regime without one create a second TDigram
// of their own.
class DigramFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Settings = DefaultSettings();
        // These maxima are effective values. The limits met in the tests are peaks, sqrt 2 times
        // higher: about 176.78 V and 14.14 A.
        config.RangeAC.URange.Max = 125;
        config.RangeAC.IRange.Max = 10;
        // The result head is set up before the pole is created from it; the stream test below
        // repeats this order for its second preview.
        InitResultHead(6, 0);
        preview = CreateResultPole(nullptr);
        // A plain pointer: the fixture owns the pole. As preview is declared before digram, it is
        // destroyed after it.
        digram.Preview = preview.get();
        digram.FileName = "Пуск";
    }

    TData& Display(int i) { return preview->Head->Channels[static_cast<size_t>(i)]; }

    /// Channel i gets a ramp 100 t (V or A) sampled every ms over 0..0.1 s.
    void Ramp(int i, double t1 = 0.1) {
        Sampled(
            0, t1, 0.001, [](double t) { return 100 * t; }, digram.Data.Times[i],
            digram.Data.Values[i]);
        digram.Data.Names[i] = "ramp" + std::to_string(i);
    }

    void ShowRange(double start, double end) {
        preview->SetXStart(start);
        preview->SetXEnd(end);
    }

    TConfigGeneral config;
    std::unique_ptr<TPoleCreate> preview;
    TDigram digram;
    TempDir dir;
    ScriptedMessages messages;
};

}  // namespace

// ---- cutting ------------------------------------------------------------------------------

struct CutCase {
    const char* what;
    // Applied to display channel 0 only; channel 4 is cut with its display left as it was.
    double scale, shift;  // display channel 0
    double start, end;    // visible range, s
    size_t count;         // samples per channel
    // Voltage at the start of the visible range, after scale and shift.
    double firstValue;    // value of sample 0 (V)
    double k1Value;       // value of sample 1 (V)
};

class DigramCut : public DigramFixture, public ::testing::WithParamInterface<CutCase> {};

TEST_P(DigramCut, VisibleRangeIsResampledOntoTheOutputGridFromZero) {
    const CutCase& c = GetParam();
    // One voltage and one current output are filled, so both groups go through the cut.
    Ramp(0);
    Ramp(4);
    digram.UpdateGraph(config, true);
    // Set after UpdateGraph, like a change made on the screen: the regime's data do not contain it
    // until the save.
    Display(0).Scale = c.scale;
    Display(0).TimeShift = c.shift;
    ShowRange(c.start, c.end);
    const std::string path = dir.File("Пуск.OGT");
    // Saving changes the regime as well: its data are replaced by the cut and resampled signal,
    // whose time restarts at 0.
    digram.SaveDataFile(path, config);

    for (int i : {0, 4}) {
        const MasReal& t = digram.Data.Times[i];
        const MasReal& v = digram.Data.Values[i];
        ASSERT_EQ(v.size(), c.count) << c.what;
        ASSERT_EQ(t.size(), c.count) << c.what;
        EXPECT_EQ(t[0], 0);
        EXPECT_DOUBLE_EQ(t.back(), (c.count - 1) * kStep);
    }
    // With scale 2 and a shift of 10 ms, the visible 0.02 s is the signal's 0.01 s: 100 * 0.01 * 2
    // = 2 V, and the slope doubles to 200 V/s.
    EXPECT_NEAR(digram.Data.Values[0][0], c.firstValue, 1e-9) << c.what;
    if (c.count > 1) EXPECT_NEAR(digram.Data.Values[0][1], c.k1Value, 1e-9) << c.what;
    // The display's scale and shift went into the data.
    EXPECT_EQ(Display(0).Scale, 1.0);
    EXPECT_EQ(Display(0).TimeShift, 0.0);
    // A channel without a signal stays empty in the data; zeros appear only in the preview.
    EXPECT_TRUE(digram.Data.IsEmpty(1));

    // What was saved is what the regime now holds.
    TDigram loaded;
    // This regime has no preview, and loading works without one.
    ASSERT_TRUE(loaded.LoadDataFile(path, config));
    EXPECT_EQ(loaded.Name(), "Пуск");
    EXPECT_EQ(loaded.Data.Values, digram.Data.Values);
    EXPECT_EQ(loaded.Data.Names[0], "ramp0");
}

INSTANTIATE_TEST_SUITE_P(Cases, DigramCut,
                         ::testing::Values(
                             // Trunc(0.050011 / 0.000100840336) + 1 = 496
                             CutCase{"50 ms", 1, 0, 0.02, 0.07, 496, 2.0, 2.0 + 100 * kStep},
                             CutCase{"whole ramp", 1, 0, 0, 0.1, 992, 0.0, 100 * kStep},
                             CutCase{"scale 2 and shift 10 ms", 2, 0.01, 0.02, 0.07, 496, 2.0,
                                     2.0 + 200 * kStep},
                             CutCase{"one sample", 1, 0, 0.03, 0.03, 1, 3.0, 3.0}),
                         [](const auto& info) { return std::to_string(info.index); });

TEST_F(DigramFixture, SaveWithoutVisibleEndWritesNothing) {
    Ramp(0);
    digram.UpdateGraph(config, true);
    // A visible end of 0 means there is no range to cut, so neither the file nor the data are
    // touched.
    ShowRange(0, 0);
    const std::string path = dir.File("Пуск.OGT");
    digram.SaveDataFile(path, config);
    EXPECT_FALSE(FileExists(path));
    EXPECT_EQ(digram.Data.Values[0].size(), 101u);  // nothing was cut either

    TDigram alone;  // no preview at all
    alone.Data = digram.Data;
    alone.SaveDataFile(path, config);
    EXPECT_FALSE(FileExists(path));
}

TEST_F(DigramFixture, FailedSaveKeepsThePreviousFileAndSaysWhich) {
    Ramp(0);
    digram.UpdateGraph(config, true);
    const std::string path = dir.File("Пуск.OGR");
    digram.SaveDataFile(path, config);
    const auto before = ReadWholeFile(path);
    ASSERT_TRUE(before);

    // A folder that does not exist cannot take the file.
    const std::string bad = dir.File("нет/Пуск.OGR");
    try {
        digram.SaveDataFile(bad, config);
        FAIL() << "no error";
    } catch (const WriteError& e) {
        // The message names the file without its folder.
        EXPECT_EQ(std::string(e.what()), "Ошибка записи файла <Пуск.OGR>!");
    }
    EXPECT_EQ(ReadWholeFile(path), before);
}

// ---- the data file ------------------------------------------------------------------------

TEST_F(DigramFixture, DataFileLayout) {
    // Only output 2 is filled, so the expected bytes also show how an empty channel is stored: an
    // empty name and a count of 0.
    digram.Data.Names[2] = "Uc";
    digram.Data.Values[2] = {1.5, -2.25};
    digram.Data.Times[2] = {0, kStep};
    const Bytes b = digram.DataFileBytes(config);

    // The expected bytes are put together by hand: header, regime name, then for each output its
    // name, the count and the values. There are no times among them.
    ByteWriter w;
    w.Raw(DigramFileHeader().Bytes.data(), kDataFileHeaderSize);
    WriteFileString(w, "Пуск");
    for (int i = 0; i < 6; ++i) {
        WriteFileString(w, i == 2 ? "Uc" : "");
        w.I32(i == 2 ? 2 : 0);
        if (i == 2) {
            w.F64(1.5);
            w.F64(-2.25);
        }
    }
    EXPECT_EQ(b, w.Data());
    EXPECT_EQ(DigramFileHeader().Tag(), "OGR");
    EXPECT_EQ(DigramFileHeader().VersionText(), "V2.0");
    EXPECT_EQ(DigramFileHeader().Title(), "File of oscylograms");
    // "Пуск" in code page 1251 right after the header.
    EXPECT_EQ(Bytes(b.begin() + 131, b.begin() + 139), (Bytes{4, 0, 0, 0, 0xCF, 0xF3, 0xF1, 0xEA}));
}

TEST_F(DigramFixture, DataFileRoundTripsByteForByte) {
    for (int i = 0; i < 6; ++i) {
        // Sampled on the output grid, since the file stores no times and loading lays the values
        // out with this step.
        Sampled(
            0, 0.02, kStep, [i](double t) { return (i + 1) * std::sin(314.159 * t + i); },
            digram.Data.Times[i], digram.Data.Values[i]);
        digram.Data.Names[i] = "канал " + std::to_string(i);
    }
    digram.Data.Values[3].clear();  // an empty channel among them
    digram.Data.Times[3].clear();
    const Bytes first = digram.DataFileBytes(config);

    TDigram loaded;
    ASSERT_TRUE(loaded.LoadDataBytes(first, "x.OGR", config));
    EXPECT_EQ(loaded.DataFileBytes(config), first);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(loaded.Data.Times[i].size(), loaded.Data.Values[i].size());
        // Times are rebuilt from the index, so sample 7 stands at 7 steps.
        if (!loaded.Data.Times[i].empty()) EXPECT_DOUBLE_EQ(loaded.Data.Times[i][7], 7 * kStep);
    }
    EXPECT_TRUE(loaded.Data.Times[3].empty());
}

TEST_F(DigramFixture, PrimaryValuesAreStoredSecondary) {
    // The file holds secondary values whatever the display mode: 110 / 1.1 = 100 and 1 / 0.2 = 5.
    config.Primary = true;
    config.KU = 1.1;  // kV per V
    config.KI = 0.2;  // kA per A
    digram.Data.Values[0] = {110};
    digram.Data.Times[0] = {0};
    digram.Data.Values[5] = {1};
    digram.Data.Times[5] = {0};
    const Bytes b = digram.DataFileBytes(config);
    auto file = ParseDigramFile(b, "x.OGR");
    ASSERT_TRUE(file);
    EXPECT_NEAR(file->Values[0][0], 100, 1e-12);
    EXPECT_NEAR(file->Values[5][0], 5, 1e-12);

    TDigram loaded;
    ASSERT_TRUE(loaded.LoadDataBytes(b, "x.OGR", config));
    // Loading in primary mode multiplies by the ratios again; with the mode off, the stored 100
    // comes through unchanged.
    EXPECT_NEAR(loaded.Data.Values[0][0], 110, 1e-12);
    EXPECT_NEAR(loaded.Data.Values[5][0], 1, 1e-12);
    config.Primary = false;
    ASSERT_TRUE(loaded.LoadDataBytes(b, "x.OGR", config));
    EXPECT_NEAR(loaded.Data.Values[0][0], 100, 1e-12);
}

TEST_F(DigramFixture, ForeignOrDamagedFilesChangeNothing) {
    Ramp(1);
    digram.Data.Names[1] = "keep";
    const Bytes good = digram.DataFileBytes(config);
    TDigram target;
    target.FileName = "old";
    target.Data.Names[0] = "old";
    const TDataDigram before = target.Data;

    // Puts another header over an otherwise valid file, so a refusal can only come from the
    // header.
    auto withHeader = [&](const TDataFileHeader& h) {
        Bytes b = good;
        std::copy(h.Bytes.begin(), h.Bytes.end(), b.begin());
        return b;
    };
    // Not ours: silently not loaded.
    for (const Bytes& b : {withHeader(TDataFileHeader::Make("OGR", "V1.0", "File of oscylograms")),
                           withHeader(TDataFileHeader::Make("OGR", "V2.0", "File of oscillograms")),
                           withHeader(TDataFileHeader::Make("LRG", "V2.0", "File of oscylograms")),
                           Bytes(good.begin(), good.begin() + 100), Bytes{}}) {
        // A different version, title or tag, or a file shorter than the header, gives false
        // without an exception, and the regime keeps its name.
        EXPECT_FALSE(target.LoadDataBytes(b, "x.OGR", config));
        EXPECT_EQ(target.FileName, "old");
    }
    EXPECT_FALSE(target.LoadDataFile(dir.File("missing.OGR"), config));
    // The free-text field is not compared.
    Bytes freeText = good;
    freeText[60] = 'Z';
    EXPECT_TRUE(TDigram().LoadDataBytes(freeText, "x.OGR", config));

    // Ours but cut or with a count beyond the file: an error naming the file.
    Bytes hugeCount = good;
    const size_t countAt = kDataFileHeaderSize + 4 + 4 + 4 + 0;  // name "Пуск", channel 0 name ""
    // The highest byte of channel 0's count, which was 0, makes it 0x7F000000, over two billion
    // values in a small file.
    hugeCount[countAt + 3] = 0x7F;
    for (const Bytes& b : {Bytes(good.begin(), good.end() - 3), hugeCount}) {
        try {
            target.LoadDataBytes(b, "/a/Пуск.OGR", config);
            FAIL() << "no error";
        } catch (const ReadError& e) {
            EXPECT_EQ(std::string(e.what()), "Ошибка чтения файла <Пуск.OGR>!");
        }
        // The header was accepted and reading failed later, yet the name and the channels are the
        // old ones: a load takes effect as a whole or not at all.
        EXPECT_EQ(target.FileName, "old");
        EXPECT_EQ(target.Data.Names, before.Names);
    }
}

TEST_F(DigramFixture, ChannelsOfUnequalLengthKeepTimesAndValuesPaired) {
    // Times are left out on purpose: the file needs only the values, and loading gives each
    // channel as many times as it has values.
    digram.Data.Values[0] = {1, 2, 3};
    digram.Data.Values[4] = {5};
    const Bytes b = digram.DataFileBytes(config);
    TDigram loaded;
    ASSERT_TRUE(loaded.LoadDataBytes(b, "x.OGR", config));
    EXPECT_EQ(loaded.Data.Times[0].size(), 3u);
    EXPECT_EQ(loaded.Data.Times[4].size(), 1u);
    EXPECT_TRUE(loaded.Data.Times[1].empty());

    // A composite step plays them as six equal arrays, the short one padded with zeros.
    const std::string path = dir.File("u.OGR");
    WriteFileAtomic(path, b);
    TDigramSamples s;
    MasReal t;
    // The last argument is the moment the step begins in the composite, so the times run from 2.0
    // s.
    TNameDigram::ReadSamples(path, config, true, s, t, 2.0);
    for (const MasReal& v : s) EXPECT_EQ(v.size(), 3u);
    EXPECT_EQ(s[4], (MasReal{5, 0, 0}));
    EXPECT_EQ(s[1], (MasReal{0, 0, 0}));
    EXPECT_DOUBLE_EQ(t[2], 2.0 + 2 * kStep);
}

TEST_F(DigramFixture, AllChannelsEmptyLoadsEmptyAndDrawsFlatLines) {
    const Bytes b = digram.DataFileBytes(config);
    ASSERT_TRUE(digram.LoadDataBytes(b, "x.OGR", config));
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(digram.Data.Times[i].empty());
        // With no signal at all the common span is 0 to 0, which leaves two points at time 0 in
        // each preview channel.
        EXPECT_EQ(Display(i).Times, (MasReal{0, 0}));
        EXPECT_EQ(Display(i).Values, (MasReal{0, 0}));
    }
    EXPECT_EQ(Display(0).Name, "ua");  // the preview's channel names were reset
}

// ---- preview ------------------------------------------------------------------------------

TEST_F(DigramFixture, ShorterChannelsArePaddedWithZerosToTheCommonSpan) {
    digram.Data.Times[0] = {0.1, 0.2, 0.3};
    digram.Data.Values[0] = {1, 2, 3};
    digram.Data.Times[3] = {0.15, 0.25};
    digram.Data.Values[3] = {4, 5};
    digram.UpdateGraph(config, true);

    EXPECT_DOUBLE_EQ(digram.Data.StartTime, 0.1);
    EXPECT_DOUBLE_EQ(digram.Data.EndTime, 0.3);
    EXPECT_EQ(Display(0).Times, (MasReal{0.1, 0.2, 0.3}));
    // The signal runs from 0.15 to 0.25 in a span of 0.1 to 0.3. Zero segments fill both gaps, and
    // each boundary time appears twice so that the line jumps vertically instead of sloping.
    EXPECT_EQ(Display(3).Times, (MasReal{0.1, 0.15, 0.15, 0.25, 0.25, 0.3}));
    EXPECT_EQ(Display(3).Values, (MasReal{0, 0, 4, 5, 0, 0}));
    EXPECT_EQ(Display(1).Times, (MasReal{0.1, 0.3}));
    EXPECT_EQ(Display(1).Values, (MasReal{0, 0}));
    EXPECT_DOUBLE_EQ(preview->GetMinX(), 0.1);
    EXPECT_DOUBLE_EQ(preview->GetMaxX(), 0.3);

    // A display shift moves the channel within the span; padding reaches the span's ends.
    Display(3).TimeShift = 0.1;
    digram.UpdateGraph(config, true);
    // The shifted channel now ends at 0.25 + 0.1 = 0.35, past the 0.3 of channel 0.
    EXPECT_DOUBLE_EQ(digram.Data.EndTime, 0.35);
    // Channel times are kept without the shift. To appear at the span's start of 0.1, the first
    // padding point must be stored at 0.1 - 0.1.
    EXPECT_EQ(Display(3).Times.front(), 0.1 - 0.1);
    EXPECT_DOUBLE_EQ(Display(0).Times.back(), 0.35);
}

struct LimitCase {
    const char* what;
    int channel;
    double value, scale;
    bool primary;
    // Expected first value of the preview channel; the second one is its negative.
    double shown;
};

class DigramLimit : public DigramFixture, public ::testing::WithParamInterface<LimitCase> {};

// The limit is the output's maximum times sqrt 2, and in primary mode also times the ratio: 10 A *
// 0.2 * 1.41421 = 2.828, 125 V * 1.1 * 1.41421 = 194.45.
TEST_P(DigramLimit, ValuesAreDrawnAndResultedWithinThePeakOfTheirOutput) {
    const LimitCase& c = GetParam();
    config.Primary = c.primary;
    config.KU = 1.1;
    config.KI = 0.2;
    digram.Data.Times[c.channel] = {0, 0.01};
    digram.Data.Values[c.channel] = {c.value, -c.value};
    // Must be set before UpdateGraph, because the limit applies to the scaled value: 10 A at scale
    // 2 would be 20 A, so the channel holds 14.142 / 2 = 7.071.
    Display(c.channel).Scale = c.scale;
    digram.UpdateGraph(config, true);
    EXPECT_NEAR(Display(c.channel).Values[0], c.shown, 1e-9) << c.what;
    EXPECT_NEAR(Display(c.channel).Values[1], -c.shown, 1e-9) << c.what;

    // The preview value depends on the display scale, so the run result is compared with it only
    // where the scale is 1.
    if (c.scale == 1) {
        TDataResult result;
        digram.FillResult(config, result);
        EXPECT_NEAR(result.Coords[c.channel][0].Y, c.shown, 1e-9) << c.what;
        EXPECT_NEAR(result.Coords[c.channel][1].Y, -c.shown, 1e-9) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DigramLimit,
    ::testing::Values(
        LimitCase{"current of 20 A peak, 10 A max", 3, 20, 1, false, 14.142135623730951},
        LimitCase{"current within", 4, 14, 1, false, 14},
        LimitCase{"voltage uses the voltage max", 0, 150, 1, false, 150},
        LimitCase{"voltage over 125 V max", 1, 200, 1, false, 176.77669529663689},
        LimitCase{"scale 2 limits the drawn value", 5, 10, 2, false, 7.0710678118654755},
        LimitCase{"negative scale keeps the drawn sign", 5, 10, -2, false, -7.0710678118654755},
        LimitCase{"primary current limit", 3, 5, 1, true, 2.8284271247461903},
        LimitCase{"primary voltage limit", 2, 300, 1, true, 194.45436482630058}),
    [](const auto& info) { return std::to_string(info.index); });

TEST_F(DigramFixture, PrimarySwitchScalesVoltagesAndCurrentsByTheirRatios) {
    digram.Data.Times[0] = {0};
    digram.Data.Values[0] = {100};
    digram.Data.Times[3] = {0};
    digram.Data.Values[3] = {5};
    config.KU = 1.1;
    config.KI = 0.2;
    // The flag is changed first and the call then converts to the mode it finds: multiplying by
    // the ratios when it is set, dividing when it is cleared.
    config.Primary = true;
    digram.SwitchPrimarySecondary(config);
    EXPECT_NEAR(digram.Data.Values[0][0], 110, 1e-12);
    EXPECT_NEAR(digram.Data.Values[3][0], 1, 1e-12);
    config.Primary = false;
    digram.SwitchPrimarySecondary(config);
    EXPECT_NEAR(digram.Data.Values[0][0], 100, 1e-12);
    EXPECT_NEAR(digram.Data.Values[3][0], 5, 1e-12);
}

// ---- object stream ------------------------------------------------------------------------

TEST_F(DigramFixture, ObjectStreamRoundTripsWithTheDisplaySettings) {
    Ramp(0);
    digram.Data.Times[5] = {0.5, 0.25};  // stored as they are, even out of order
    // Far above any output limit, yet it must come back unchanged: the stream stores the regime's
    // data, not the limited preview.
    digram.Data.Values[5] = {-1, 1e300};
    digram.UpdateGraph(config, true);
    Display(2).Scale = 3;
    Display(2).TimeShift = -0.004;
    ShowRange(0.01, 0.05);
    ByteWriter w;
    digram.Write(w);
    const Bytes stream = w.Data();
    // name, six channels, then the 358-byte display block
    const size_t expected =
        (4 + 4) + (4 + 5 + 4 + 101 * 16) + 4 * (4 + 4) + (4 + 4 + 2 * 16) + kResultPoleSettingsSize;
    EXPECT_EQ(stream.size(), expected);

    InitResultHead(6, 0);
    auto otherPreview = CreateResultPole(nullptr);
    TDigram read;
    read.Preview = otherPreview.get();
    ByteReader r(stream);
    read.Read(r);
    EXPECT_TRUE(r.AtEnd());
    EXPECT_EQ(read.Name(), "Пуск");
    EXPECT_EQ(read.Data.Names, digram.Data.Names);
    EXPECT_EQ(read.Data.Times, digram.Data.Times);
    EXPECT_EQ(read.Data.Values, digram.Data.Values);
    EXPECT_EQ(otherPreview->Head->Channels[2].Scale, 3);
    EXPECT_EQ(otherPreview->Head->Channels[2].TimeShift, -0.004);
    EXPECT_DOUBLE_EQ(otherPreview->XStart, 0.01);
    ByteWriter again;
    read.Write(again);
    EXPECT_EQ(again.Data(), stream);

    // Without a preview the block is written from a fresh display and passed over on reading.
    TDigram bare;
    ByteReader r2(stream);
    // The reader must still end exactly behind the display block, or whatever follows the regime
    // in a stream would be read from the wrong place.
    bare.Read(r2);
    EXPECT_TRUE(r2.AtEnd());
    ByteWriter w2;
    bare.Write(w2);
    // Only the size is compared, since a fresh display writes its own scales and shifts instead of
    // those that were read.
    EXPECT_EQ(w2.Size(), stream.size());

    // A cut stream throws and leaves the regime as it was.
    for (size_t cut : {size_t(3), size_t(20), stream.size() - 1}) {
        ByteReader rc(stream.data(), cut);
        TDigram keep;
        keep.FileName = "keep";
        EXPECT_THROW(keep.Read(rc), ReadError);
        EXPECT_EQ(keep.Name(), "keep");
        EXPECT_TRUE(keep.Data.IsEmpty(0));
    }
}

// ---- the stored regime in a composite -----------------------------------------------------

TEST_F(DigramFixture, ReadSamplesForDownloadAndForPreview) {
    config.KU = 1.1;
    config.KI = 0.2;
    // Outputs 0 and 3 each have one value within the limit and one beyond it. The file keeps them
    // unlimited; the limit is applied by ReadSamples.
    digram.Data.Values = {MasReal{100, -200}, {}, {}, MasReal{5, -20}, {}, {}};
    const std::string path = dir.File("Пуск.OGR");
    WriteFileAtomic(path, digram.DataFileBytes(config));  // secondary: 100 V, 5 A stored

    struct Row {
        bool primary, forDownload;
        MasReal ua, ia;
    } rows[] = {
        // download: stored secondary values, limited to the plain maxima x sqrt 2
        {false, true, {100, -176.77669529663689}, {5, -14.142135623730951}},
        {true, true, {100, -176.77669529663689}, {5, -14.142135623730951}},
        // preview in primary mode: primary values, primary limits
        {true, false, {110, -194.45436482630058}, {1, -2.8284271247461903}},
        {false, false, {100, -176.77669529663689}, {5, -14.142135623730951}},
    };
    // In primary preview -200 V becomes -220 and is held at -194.45, and -20 A becomes -4 and is
    // held at -2.83. For download the primary flag makes no difference.
    for (const Row& row : rows) {
        config.Primary = row.primary;
        TDigramSamples s;
        MasReal t;
        TNameDigram::ReadSamples(path, config, row.forDownload, s, t, 0.5);
        ASSERT_EQ(s[0].size(), 2u);
        for (size_t k = 0; k < 2; ++k) {
            EXPECT_NEAR(s[0][k], row.ua[k], 1e-9);
            EXPECT_NEAR(s[3][k], row.ia[k], 1e-9);
        }
        // An empty channel is filled with zeros to the common length, as every frame needs all six
        // values.
        EXPECT_EQ(s[1], (MasReal{0, 0}));
        EXPECT_EQ(t, (MasReal{0.5, 0.5 + kStep}));
    }

    TDigramSamples s;
    // Filled beforehand to show that a missing file clears old times instead of leaving them.
    MasReal t{1, 2};
    TNameDigram::ReadSamples(dir.File("missing.OGR"), config, true, s, t, 0);
    EXPECT_TRUE(t.empty());
    EXPECT_TRUE(s[0].empty());
}

TEST(NameDigram, PackFramesNegatesTheSixValuesInOutputOrder) {
    TDigramSamples s{MasReal{10, 0}, {20, 0}, {30, 0}, {1, 0}, {2, 0}, {-3, 0}};
    // The old bytes must be replaced, not appended to: two samples of 12 bytes make 24.
    Bytes data{1, 2, 3};
    TNameDigram::PackFrames(data, s);
    ASSERT_EQ(data.size(), 24u);
    const TOutputScaling scaling = CurrentOutputScaling();
    const auto first = UnpackSample(scaling, data.data());
    const double expected[6] = {-10, -20, -30, -1, -2, 3};
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(first[k], expected[k], 0.01) << k;

    // Empty samples also clear the buffer, so no earlier frames remain in it.
    TNameDigram::PackFrames(data, TDigramSamples{});
    EXPECT_TRUE(data.empty());
}

// ---- record signal of an output -----------------------------------------------------------

namespace {

/// A record in memory: channel k is a sine of amplitude k + 1 over 40 ms at 1 kHz.
class MemoryRecord : public TFileHeadGraph {
public:
    MemoryRecord() {
        ChannelCount = AnalogCount = 3;
        Channels.resize(3);
        Channels[0].Name = "Ua ВЛ-110";
        Channels[1].Name = "Ia ВЛ-110";
        Channels[2].Name = "broken";
    }
    // Nothing to read: the constructor has already filled in the channels.
    void ReadHead() override {}
    void ReadChannel(int index, MasReal& times, MasReal& values) override {
        // The last channel stands for one whose data cannot be read.
        if (index == 2) throw ReadError("Ошибка чтения записи");
        Sampled(
            0, 0.04, 0.001, [index](double t) { return (index + 1) * std::sin(314.159 * t); },
            times, values);
        values.pop_back();  // a reader may give one value less than times
    }
};

}  // namespace

TEST_F(DigramFixture, OutputTakesARecordSignalOrNone) {
    MemoryRecord record;
    digram.SetChannelFromRecord(3, &record, 1, config);
    EXPECT_EQ(digram.Data.Names[3], "Ia ВЛ-110");
    // The record gives 41 times and 40 values; the surplus time is dropped to keep the two paired.
    EXPECT_EQ(digram.Data.Values[3].size(), 40u);
    EXPECT_EQ(digram.Data.Times[3].size(), 40u);
    EXPECT_EQ(Display(3).Values.size(), 40u);  // the preview was rebuilt

    EXPECT_THROW(digram.SetChannelFromRecord(3, &record, 2, config), ReadError);
    EXPECT_EQ(digram.Data.Names[3], "Ia ВЛ-110");  // a failed read changes nothing

    // Both lie outside the record's channels 0 to 2 and mean no signal. A valid signal is loaded
    // first in each round, so there is something to clear.
    for (int index : {-1, 3}) {
        digram.SetChannelFromRecord(0, &record, 0, config);
        digram.SetChannelFromRecord(0, &record, index, config);
        EXPECT_TRUE(digram.Data.IsEmpty(0));
        EXPECT_TRUE(digram.Data.Names[0].empty());
    }
    digram.SetChannelFromRecord(1, nullptr, 0, config);  // a format without a reader
    EXPECT_TRUE(digram.Data.IsEmpty(1));
    // Outputs run from 0 to 5. Index 6 must return without touching the arrays, which have no such
    // element.
    digram.SetChannelFromRecord(6, &record, 0, config);  // no such output: nothing
}

// ---- result and protocol ------------------------------------------------------------------

TEST_F(DigramFixture, ResultCarriesTheWaveformsEffectiveValuesAndTrips) {
    // Only enabled inputs get a channel in the result, hence the single one expected below.
    config.BinaryIn[0].Enabled = true;
    // A 50 Hz sine with a peak of 100 * sqrt 2, so its effective value is 100. The 0.1 s hold five
    // periods.
    Sampled(
        0, 0.1, kStep, [](double t) { return 100 * std::sqrt(2.0) * std::sin(314.159265 * t); },
        digram.Data.Times[0], digram.Data.Values[0]);
    digram.Trips.TripsIn[0].push_back({1, 0.03, 0.03});
    TDataResult result;
    digram.FillResult(config, result);
    EXPECT_EQ(result.Coords[0].size(), digram.Data.Values[0].size());
    EXPECT_TRUE(result.Coords[1].empty());
    // The effective values follow the six waveforms, so those of output 0 are at index 6.
    ASSERT_FALSE(result.Coords[6].empty());
    EXPECT_NEAR(result.Coords[6].back().Y, 100, 0.5);
    ASSERT_EQ(result.Channels.size(), 1u);
    ASSERT_EQ(result.Channels[0].Steps.size(), 1u);
    EXPECT_DOUBLE_EQ(result.Channels[0].Steps[0].Time, 0.03);
}

TEST_F(DigramFixture, ProtocolPageHasItsTitlePictureAndInputs) {
    Ramp(0);
    digram.UpdateGraph(config, true);
    config.BinaryIn[1].Enabled = true;
    config.BinaryIn[1].Name = "Отключение";
    digram.Trips.TripsIn[1].push_back({1, 0.734, 0.734});
    const std::vector<std::string> comment{"Проверка", "по осциллограмме"};
    TReportPages pages;
    digram.AddReport(&comment, "Независимый источник", pages, config);
    ASSERT_EQ(pages.size(), 1u);
    // The cast gives null for a page of another type, so this also checks which form was created.
    auto* page = dynamic_cast<TFormReportDigram*>(pages[0].get());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->rlbNameRegim->Text, "\"Цифрограммы\"");
    EXPECT_EQ(page->rlbNameModul->Text, "Независимый источник");
    EXPECT_EQ(page->rlbCoord->Text, "Осциллограммы:");
    EXPECT_TRUE(page->rbandComent->Enabled);
    ASSERT_TRUE(page->rimDigram->Picture);
    EXPECT_TRUE(page->rbandBinarTrip->NewPageAfter);
    EXPECT_EQ(page->rtabBinaryInputs->Cell(1, TFormReport::biMark), "+");
    // The preview kept its screen state.
    EXPECT_EQ(Display(0).Colour, Settings.DisplayColors[0]);

    // Pages are added to the list, so this one is at index 1. Without a comment its band is
    // switched off.
    digram.AddReport(nullptr, "m", pages, config);
    EXPECT_FALSE(pages[1]->rbandComent->Enabled);
}
