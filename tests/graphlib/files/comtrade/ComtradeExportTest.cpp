// The COMTRADE export: parameters taken from a display, the configuration and data files of a
// small record checked line by line, the grid at the edges of shifted and discrete curves, the
// parameters that cannot be exported, and the files on disk.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>

#include "graphlib/core/CivilDate.h"
#include "graphlib/core/NumericUtils.h"
#include "graphlib/core/TextUtils.h"
#include "graphlib/files/ComtradeExport.h"
#include "graphlib/files/DataComtrade.h"
#include "graphlib/files/GraphFile.h"
#include "platform/CodePage.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "tests/graphlib/files/comtrade/ComtradeColumns.h"
#include "tests/graphlib/record/RecordFixtures.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempDir.h"

namespace {

/// Window 1: a discrete "Пуск" (0 at 1 ms, 1 at 2.5 ms); window 2: "Ua" over 0..4 ms and "Ib"
/// shifted by 1 ms so that it covers 1..3 ms only.
std::unique_ptr<TPoleCreate> SmallRecord() {
    MasData ch = {MemoryChannel("Пуск", 1, {0.001, 0.0025}, {0, 1}, 1),
                  MemoryChannel("Ua", 2, {0, 0.002, 0.004}, {0, 2.4688, 1.2344}),
                  MemoryChannel("Ib", 2, {0, 0.002}, {-0.0126, 1})};
    ch[2].TimeShift = 0.001;
    return MakeDisplay(ch);
}

/// The coefficients the writer's own tests were made with: A 0.001 and B 0 for every analog
/// channel, Min and Max the widest a 1991 field holds.
void Thousandths(TDataComtrade& d) {
    for (TAnalog& a : d.Analogs) {
        a.A = 0.001;
        a.B = 0;
        a.Min = -99999;
        a.Max = 99999;
    }
}

TDataComtrade SmallParameters(const TPoleGraph& p) {
    TDataComtrade d;
    d.FillFromPole(p);
    Thousandths(d);
    d.StationName = "ПС Север";
    d.DeviceNumber = "7";
    d.SampleRate = 1000;
    d.Analogs[0].Phase = "A";
    d.Analogs[0].Units = "кВ";
    d.Analogs[0].Min = -32767;
    d.Analogs[0].Max = 32767;
    d.Digitals[0].State = 1;
    d.StartStamp = "01/01/00,00:00:00.000000";
    d.TriggerStamp = "01/01/00,00:00:00.100000";
    return d;
}

}  // namespace

TEST(DataComtrade, FillFromPoleTakesTheCurvesInDisplayOrder) {
    DefaultConfig cfg;
    auto p = SmallRecord();
    TDataComtrade d;
    d.StartStamp = "x";
    d.FillFromPole(*p);
    EXPECT_EQ(d.LineFrequency, 50.0);
    EXPECT_EQ(d.StartStamp, "");
    EXPECT_DOUBLE_EQ(d.SampleRate, 1 / 0.0015);  // the smallest mean step, of "Пуск"
    EXPECT_EQ(d.AnalogCount, 2);
    EXPECT_EQ(d.DigitalCount, 1);
    ASSERT_EQ(d.Analogs.size(), 2u);
    EXPECT_EQ(d.Analogs[0].Name, "Ua");
    EXPECT_EQ(d.Analogs[1].Name, "Ib");
    EXPECT_DOUBLE_EQ(d.Analogs[1].B, 0.4937);  // the middle of -0.0126 .. 1
    EXPECT_DOUBLE_EQ(d.Analogs[1].A, 0.5063 / 99998);
    EXPECT_EQ(d.Analogs[1].Min, -99998);
    EXPECT_EQ(d.Analogs[1].Max, 99998);
    ASSERT_EQ(d.Digitals.size(), 1u);
    EXPECT_EQ(d.Digitals[0].Name, "Пуск");
    EXPECT_EQ(d.Digitals[0].State, 0);

    // Curves of one sample each have no mean step: the rate stays.
    auto single = MakeDisplay({MemoryChannel("a", 1, {0.5}, {1})});
    TDataComtrade s;
    s.SampleRate = 123;
    s.FillFromPole(*single);
    EXPECT_EQ(s.SampleRate, 123);
}

TEST(ComtradeExport, ConfigurationFileOfASmallRecord) {
    DefaultConfig cfg;
    auto p = SmallRecord();
    const TDataComtrade d = SmallParameters(*p);
    EXPECT_EQ(CheckComtradeExport(*p, d), "");
    EXPECT_EQ(ComtradeConfigText(*p, d),
              ToCp1251("ПС Север,7\r\n"
                       "3,2A,1D\r\n"
                       "1,Ua,A,,кВ, 1.00000000000000E-0003, 0.00000000000000E+0000, "
                       "0.00000000000000E+0000,-32767,32767\r\n"
                       "2,Ib,,,, 1.00000000000000E-0003, 0.00000000000000E+0000, "
                       "0.00000000000000E+0000,-99999,99999\r\n"
                       "1,Пуск,1\r\n"
                       " 5.00000000000000E+0001\r\n"
                       "1\r\n"
                       " 1.00000000000000E+0003,5\r\n"
                       "01/01/00,00:00:00.000000\r\n"
                       "01/01/00,00:00:00.100000\r\n"
                       "ASCII\r\n"));
}

TEST(ComtradeExport, DataFileHoldsEdgeValuesOfShiftedAndDiscreteCurves) {
    DefaultConfig cfg;
    auto p = SmallRecord();
    // Ib before 1 ms keeps its first value (-12.6 -> -13) and after 3 ms its last; "Пуск" is
    // in its normal state 1 before its first sample, 0 at it (its own value at its own time),
    // holds that up to its next sample and keeps its last value 1 after 2.5 ms.
    EXPECT_EQ(ComtradeDataText(*p, SmallParameters(*p)),
              "         1,         0,     0,   -13,1\r\n"
              "         2,      1000,  1234,   -13,0\r\n"
              "         3,      2000,  2469,   494,0\r\n"
              "         4,      3000,  1852,  1000,1\r\n"
              "         5,      4000,  1234,  1000,1\r\n");
}

TEST(ComtradeExport, ScaleOffsetAndANegativeStart) {
    DefaultConfig cfg;
    MasData ch = {MemoryChannel("U", 1, Ramp(3, 0.001, -0.1), {1, 2, 3}),
                  MemoryChannel("K", 2, {-0.1, -0.0995}, {0, 1}, 1)};
    ch[0].Scale = 2;
    ch[1].Scale = 3;
    auto p = MakeDisplay(ch);
    TDataComtrade d;
    d.FillFromPole(*p);
    d.SampleRate = 1000;
    d.Analogs[0].A = 0.5;
    d.Analogs[0].B = 1;
    // The discrete curve's first sample lies on the grid start: it gives its own value.
    EXPECT_EQ(ComtradeDataText(*p, d),
              "         1,   -100000,     2,0\r\n"
              "         2,    -99000,     6,3\r\n"
              "         3,    -98000,    10,3\r\n");
}

TEST(ComtradeExport, HalvesRoundToTheEvenInteger) {
    DefaultConfig cfg;
    MasData ch = {MemoryChannel("a", 1, {0, 1, 2, 3}, {2.5, 3.5, -2.5, 1e17 + 0.5}),
                  MemoryChannel("d", 2, {0, 1, 2, 3}, {1, 1, 3, 5}, 1)};
    ch[1].Scale = 0.5;
    auto p = MakeDisplay(ch);
    TDataComtrade d;
    d.FillFromPole(*p);
    d.SampleRate = 1;
    d.Analogs[0].A = 1;
    d.Analogs[0].B = 0;
    EXPECT_EQ(ComtradeDataText(*p, d),
              "         1,         0,     2,0\r\n"
              "         2,   1000000,     4,0\r\n"
              "         3,   2000000,    -2,2\r\n"
              "         4,   3000000,100000000000000000,2\r\n");
}

TEST(ComtradeExport, EveryNumberIsTheRoundedExtendedValueEvenNextToAHalf) {
    // Values that land next to a half after the interpolation and the scaling, on a grid between
    // the samples and on them: each number must be what the extended arithmetic rounds (of the
    // sample itself where the grid time is at it).
    DefaultConfig cfg;
    const int n = 4000;
    MasReal t(n), v(n);
    for (int k = 0; k < n; ++k) {
        t[k] = 0.0003 * k + (k % 7 == 3 ? 1e-7 : 0);
        v[k] = (k % 2 ? 1 : -1) * (k * 0.25 + 0.5) + (k % 5 - 2) * 1e-13;
    }
    auto p = MakeDisplay({MemoryChannel("x", 1, t, v)});
    TDataComtrade d;
    d.FillFromPole(*p);
    d.Analogs[0].A = 0.25;
    d.Analogs[0].B = -0.125;
    for (const double rate : {1.0 / 0.0003, 10000.0}) {
        d.SampleRate = rate;
        const std::string text = ComtradeDataText(*p, d);
        size_t at = 0;
        for (int64_t line = 0; at < text.size(); ++line) {
            const size_t end = text.find("\r\n", at);
            ASSERT_NE(end, std::string::npos);
            const std::string field =
                text.substr(text.rfind(',', end) + 1, end - text.rfind(',', end) - 1);
            const double x = static_cast<double>(line) / rate;
            const auto j = static_cast<size_t>(std::lower_bound(t.begin(), t.end(), x) - t.begin());
            const double value = HeldValueAt(t.data(), v, t.size(), j, 0, 1, x, 1 / rate);
            const long double q = (static_cast<long double>(value) + 0.125) / 0.25;
            EXPECT_EQ(std::stoll(field), std::llrint(q)) << "rate " << rate << ", line " << line;
            at = end + 2;
        }
    }
}

TEST(FormatComtradeReal, DefaultFormOfAnExtendedReal) {
    const std::pair<double, const char*> cases[] = {
        {0.001, " 1.00000000000000E-0003"},     {50, " 5.00000000000000E+0001"},
        {-2.5, "-2.50000000000000E+0000"},      {0, " 0.00000000000000E+0000"},
        {-0.0, " 0.00000000000000E+0000"},      {1e300, " 1.00000000000000E+0300"},
        {1.0 / 3, " 3.33333333333333E-0001"},   {123456789012345678.0, " 1.23456789012346E+0017"},
        {-4.9e-324, "-4.94065645841247E-0324"},
    };
    for (const auto& [x, text] : cases) {
        EXPECT_EQ(FormatComtradeReal(x), text) << x;
        EXPECT_EQ(FormatComtradeReal(x).size(), 23u);
    }
}

TEST(ComtradeExport, GridCountAndValuesBeyondTheDataLine) {
    DefaultConfig cfg;
    EXPECT_EQ(ComtradeGridCount(0, 0.1, 1000), 101);
    EXPECT_EQ(ComtradeGridCount(-0.1, 0.1, 1000), 201);
    EXPECT_EQ(ComtradeGridCount(0, 0, 1000), 1);
    EXPECT_EQ(ComtradeGridCount(0.2, 0.1, 1000), 0);  // nothing when the range is reversed

    // Values too large for any integer, and a gap of the record: the missing-sample mark,
    // in a file that names the revision knowing it.
    auto p = MakeDisplay({MemoryChannel("x", 1, {0, 1}, {1e300, std::nan("")})});
    TDataComtrade d;
    d.FillFromPole(*p);
    d.SampleRate = 1;
    d.Analogs[0].A = 1e-300;
    d.Analogs[0].B = 0;
    d.StationName = "S";
    EXPECT_EQ(ComtradeDataText(*p, d),
              "         1,         0,9200000000000000000\r\n"
              "         2,   1000000, 99999\r\n");
    EXPECT_EQ(ComtradeConfigText(*p, d).substr(0, 10), "S,0,1999\r\n");
    auto whole = MakeDisplay({MemoryChannel("x", 1, {0, 1}, {1, 2})});
    EXPECT_EQ(ComtradeConfigText(*whole, d).substr(0, 5), "S,0\r\n");
}

TEST(CheckComtradeExport, ParametersThatCannotBeExported) {
    DefaultConfig cfg;
    auto p = SmallRecord();
    struct Case {
        const char* what;
        std::function<void(TDataComtrade&)> change;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"rate 0", [](TDataComtrade& d) { d.SampleRate = 0; }, kComtradeRateText},
        {"negative rate", [](TDataComtrade& d) { d.SampleRate = -50; }, kComtradeRateText},
        {"rate no number", [](TDataComtrade& d) { d.SampleRate = std::nan(""); },
         kComtradeRateText},
        {"A = 0", [](TDataComtrade& d) { d.Analogs[1].A = 0; }, kComtradeZeroAText},
        {"huge rate", [](TDataComtrade& d) { d.SampleRate = 1e15; }, kComtradeTooLongText},
        {"a channel less", [](TDataComtrade& d) { d.Analogs.pop_back(); }, kComtradeChannelsText},
        {"count not the list", [](TDataComtrade& d) { d.DigitalCount = 2; }, kComtradeChannelsText},
    };
    for (const Case& c : cases) {
        TDataComtrade d = SmallParameters(*p);
        c.change(d);
        EXPECT_EQ(CheckComtradeExport(*p, d), c.message) << c.what;
    }
}

TEST(ExportComtrade, WritesBothFilesAndAsksOnlyForTheConfiguration) {
    DefaultConfig cfg;
    TempDir dir;
    auto p = SmallRecord();
    const TDataComtrade d = SmallParameters(*p);
    ScriptedMessages msgs;

    WriteFileAtomic(dir.File("r.DAT"), std::string("old"));
    ASSERT_TRUE(ExportComtrade(*p, d, dir.File("r.cmt")));
    EXPECT_EQ(msgs.Count(), 0u);  // the data file is replaced without asking
    const auto text = [](const std::string& path) {
        const Bytes b = ReadWholeFile(path).value_or(Bytes{});
        return std::string(b.begin(), b.end());
    };
    EXPECT_EQ(text(dir.File("r.CFG")), ComtradeConfigText(*p, d));
    EXPECT_EQ(text(dir.File("r.DAT")), ComtradeDataText(*p, d));

    // An existing configuration file: No leaves both files as they are.
    WriteFileAtomic(dir.File("r.CFG"), std::string("cfg"));
    WriteFileAtomic(dir.File("r.DAT"), std::string("dat"));
    msgs.Answer(mrNo);
    EXPECT_FALSE(ExportComtrade(*p, d, dir.File("r")));
    EXPECT_EQ(msgs.Texts(),
              std::vector<std::string>{"Файл с таким именем уже существует. Переписать?"});
    EXPECT_EQ(text(dir.File("r.CFG")), "cfg");
    EXPECT_EQ(text(dir.File("r.DAT")), "dat");

    msgs.Clear();
    msgs.Answer(mrYes);
    EXPECT_TRUE(ExportComtrade(*p, d, dir.File("r")));
    EXPECT_EQ(text(dir.File("r.DAT")), ComtradeDataText(*p, d));
}

TEST(ExportComtrade, RefusedParametersAndFailedWritesAreReported) {
    DefaultConfig cfg;
    TempDir dir;
    auto p = SmallRecord();
    ScriptedMessages msgs;
    TDataComtrade d = SmallParameters(*p);
    d.Analogs[0].A = 0;
    EXPECT_FALSE(ExportComtrade(*p, d, dir.File("r")));
    EXPECT_EQ(msgs.Texts(), std::vector<std::string>{kComtradeZeroAText});
    EXPECT_FALSE(FileExists(dir.File("r.DAT")));
    EXPECT_FALSE(FileExists(dir.File("r.CFG")));

    msgs.Clear();
    EXPECT_FALSE(ExportComtrade(*p, SmallParameters(*p), dir.File("нет/r")));
    EXPECT_EQ(msgs.Texts(),
              std::vector<std::string>{"Ошибка записи в файл <r.DAT>!\nПапка не найдена."});

    msgs.Clear();
    EXPECT_FALSE(ExportComtrade(*p, SmallParameters(*p), ""));
    EXPECT_EQ(msgs.Texts(), std::vector<std::string>{"Не задано имя файла!"});
}

TEST(ExportComtrade, ALongRecordStreamsTheBytesItAlwaysHad) {
    DefaultConfig cfg;
    TempDir dir;
    auto p = LongWriterRecord();
    TDataComtrade d;
    d.FillFromPole(*p);
    d.StationName = "ПС";
    d.Digitals[0].State = 1;
    TDataComtrade fitted = d;
    Thousandths(d);
    for (TAnalog& a : d.Analogs) a.Min = a.Max = 0;
    // The bytes the export wrote before it streamed, held by their hash.
    const std::string data = ComtradeDataText(*p, d);
    EXPECT_EQ(data.size(), 1380513u);
    EXPECT_EQ(BytesHash(data), 0x510e2af065279eaull);
    EXPECT_EQ(BytesHash(ComtradeConfigText(*p, d)), 0x74509f6985966ddcull);  // default stamps

    // Handed on in pieces of whole lines.
    std::vector<size_t> pieces;
    std::string joined;
    WriteComtradeData(*p, d, [&](std::string_view s) {
        pieces.push_back(s.size());
        joined.append(s);
        EXPECT_EQ(s.substr(s.size() - 2), "\r\n");
    });
    EXPECT_GT(pieces.size(), 1u);
    EXPECT_EQ(joined, data);

    // The file holds the text of its parameters (here the prefilled ones, under which every
    // value fits its field).
    ScriptedMessages msgs;
    ASSERT_TRUE(ExportComtrade(*p, fitted, dir.File("r")));
    const std::string written = ComtradeDataText(*p, fitted);
    EXPECT_EQ(ReadWholeFile(dir.File("r.DAT")).value_or(Bytes{}),
              Bytes(written.begin(), written.end()));
    // Made again in the line buffers those exports of other lines left behind: the same bytes.
    EXPECT_EQ(BytesHash(ComtradeDataText(*p, d)), 0x510e2af065279eaull);
}

TEST(ExportComtrade, ALongRecordWhoseTimesStepBackKeepsItsBytes) {
    // Times that step back cannot be entered in the middle: one thread makes the blocks in turn
    // while they are handed on, and the lines are those the export always wrote.
    DefaultConfig cfg;
    MasData ch = LongWriterChannels();
    MasReal back = ch[2].Times;
    back[12000] = back[11000];
    back[25000] -= 0.05;
    ch[2].Times = std::move(back);
    auto p = MakeDisplay(ch);
    TDataComtrade data;
    data.FillFromPole(*p);
    data.StationName = "ПС";
    data.Digitals[0].State = 1;
    Thousandths(data);
    std::string joined;
    size_t pieces = 0;
    WriteComtradeData(*p, data, [&](std::string_view s) {
        ++pieces;
        joined.append(s);
    });
    EXPECT_GT(pieces, 1u);
    EXPECT_EQ(joined.size(), 1380513u);
    EXPECT_EQ(BytesHash(joined), 0xd7b8ea1bb3ee5b88ull);
}

TEST(ExportComtrade, CurvesKeepingTheirRecordsSamplesWriteWhatTheirValuesWould) {
    // The analog curves keep 16-bit samples with a multiplier and an offset, as a reader leaves
    // them; the export reads them a window at a time. Grids finer and coarser than the samples,
    // down to one line in more samples than a window holds, give the bytes of the same values
    // kept as doubles.
    DefaultConfig cfg;
    auto doubles = LongWriterRecord();
    auto stored = LongWriterRecord();
    for (size_t w = 0; w < stored->Windows.size(); ++w)
        for (size_t c = 0; c < stored->Windows[w]->Curves.size(); ++c) {
            TGraph& curve = *stored->Windows[w]->Curves[c];
            if (curve.Kind == 1) continue;
            const size_t n = curve.Values.size();
            const double A = 0.01 * static_cast<double>(w + c + 1), B = -0.5;
            TSampleColumn column;
            int16_t* s = column.MakeInt16(n);
            for (size_t i = 0; i < n; ++i)
                s[i] = static_cast<int16_t>(std::lround((curve.Values[i] - B) / A));
            MasReal values(n);
            column.ValuesInto(values.data(), 0, n, A, B);
            doubles->Windows[w]->Curves[c]->Values = std::move(values);
            curve.Values = TCurveValues(std::move(column), A, B);
        }
    for (const double rate : {10000.0, 37000.0, 2.0, 0.4}) {
        TDataComtrade d;
        d.FillFromPole(*doubles);
        d.SampleRate = rate;
        EXPECT_EQ(ComtradeDataText(*stored, d), ComtradeDataText(*doubles, d)) << rate;
    }
}

TEST(ExportComtrade, AWriteFailingInTheMiddleLeavesTheOldFiles) {
    DefaultConfig cfg;
    TempDir dir;
    auto p = LongWriterRecord();
    TDataComtrade d;
    d.FillFromPole(*p);
    WriteFileAtomic(dir.File("r.DAT"), std::string("old data"));
    ScriptedMessages msgs;
    {
        FileSizeLimit limit(500000);  // the data file fails after its first piece
        EXPECT_FALSE(ExportComtrade(*p, d, dir.File("r")));
    }
    EXPECT_EQ(msgs.Texts(), std::vector<std::string>{
                                "Ошибка записи в файл <r.DAT>!\nНедостаточно места на диске."});
    const Bytes old = ReadWholeFile(dir.File("r.DAT")).value_or(Bytes{});
    EXPECT_EQ(std::string(old.begin(), old.end()), "old data");
    EXPECT_FALSE(TemporaryLeftBeside(dir.File("r.DAT")));
    EXPECT_FALSE(FileExists(dir.File("r.CFG")));
}

TEST(ExportComtrade, ProgressIsToldFromTheStartAndACancelLeavesTheFilesAsTheyWere) {
    DefaultConfig cfg;
    TempDir dir;
    auto p = LongWriterRecord();
    TDataComtrade d;
    d.FillFromPole(*p);
    ScriptedMessages msgs;
    const auto text = [&](const std::string& name) {
        const Bytes b = ReadWholeFile(dir.File(name)).value_or(Bytes{});
        return std::string(b.begin(), b.end());
    };

    // 0 before anything is written, then the share written after each piece, up to all of it.
    std::vector<double> told;
    ASSERT_TRUE(ExportComtrade(*p, d, dir.File("r"), [&](double done) {
        if (told.empty()) EXPECT_FALSE(TemporaryLeftBeside(dir.File("r.DAT")));
        told.push_back(done);
        return true;
    }));
    ASSERT_GT(told.size(), 3u);
    EXPECT_EQ(told.front(), 0);
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    EXPECT_DOUBLE_EQ(told.back(), 1);
    EXPECT_EQ(text("r.DAT"), ComtradeDataText(*p, d));

    // Cancelled at the start, in the middle of the data and at its last piece: the files that
    // were there stay as they were, nothing is left beside them, and the user hears only the
    // question he answered.
    for (const size_t stopAt : {size_t{1}, told.size() / 2, told.size()}) {
        SCOPED_TRACE(stopAt);
        WriteFileAtomic(dir.File("r.CFG"), std::string("old configuration"));
        WriteFileAtomic(dir.File("r.DAT"), std::string("old data"));
        msgs.Clear();
        msgs.Answer(mrYes);
        size_t calls = 0;
        EXPECT_FALSE(
            ExportComtrade(*p, d, dir.File("r"), [&](double) { return ++calls < stopAt; }));
        EXPECT_EQ(calls, stopAt);
        EXPECT_EQ(msgs.Texts(), std::vector<std::string>{kOverwriteQuestionText});
        EXPECT_EQ(text("r.CFG"), "old configuration");
        EXPECT_EQ(text("r.DAT"), "old data");
        EXPECT_FALSE(TemporaryLeftBeside(dir.File("r.DAT")));
        EXPECT_FALSE(TemporaryLeftBeside(dir.File("r.CFG")));
    }
    // A new export cancelled leaves no file at all.
    EXPECT_FALSE(ExportComtrade(*p, d, dir.File("n"), [](double done) { return done < 0.5; }));
    EXPECT_FALSE(FileExists(dir.File("n.DAT")));
    EXPECT_FALSE(FileExists(dir.File("n.CFG")));
    EXPECT_FALSE(TemporaryLeftBeside(dir.File("n.DAT")));
}

TEST(ComtradeDialogTexts, ShowTheParametersAndTakeThemBack) {
    TDataComtrade d;
    d.LineFrequency = 50;
    d.SampleRate = 1000.0 / 3;
    d.Analogs = {TAnalog{"Ua", "", "", "", 1.5, 0.001, -2, 0, 10}};
    d.AnalogCount = 1;
    d.Digitals = {TDyscret{"Пуск", 1}};
    d.DigitalCount = 1;
    d.TriggerStamp = "02/03/24,10:00:00.000000";
    TComtradeDialogTexts t = ComtradeDialogTexts(d);
    EXPECT_EQ(t.LineFrequency, "50.00");
    EXPECT_EQ(t.SampleRate, "333.33");
    EXPECT_EQ(t.StartStamp, "01/01/00,00:00:00.000000");
    EXPECT_EQ(t.TriggerStamp, "02/03/24,10:00:00.000000");
    EXPECT_EQ(t.Analogs[0], (std::array<std::string, 9>{"Ua", "", "", "", "1.50", "0.00100000",
                                                        "-2.00000000", "0", "10"}));
    EXPECT_EQ(t.Digitals[0], (std::array<std::string, 2>{"Пуск", "1"}));

    t.StationName = "ПС, 1";
    t.DeviceNumber = "Рег, 7";  // the device as the record names it: a text
    t.Analogs[0][acName] = "U,a";
    t.Analogs[0][acA] = "0,5";  // a comma is no decimal separator: keeps 0.001
    t.Analogs[0][acMax] = "500";
    t.Digitals[0][dcState] = "0";
    EXPECT_TRUE(TakeComtradeDialogTexts(t, d).Ok());
    EXPECT_EQ(d.StationName, "ПС 1");
    EXPECT_EQ(d.DeviceNumber, "Рег 7");
    EXPECT_EQ(d.SampleRate, 1000.0 / 3);  // its text untouched: the exact rate
    EXPECT_EQ(d.StartStamp, "01/01/00,00:00:00.000000");
    EXPECT_EQ(d.Analogs[0].Name, "Ua");
    EXPECT_EQ(d.Analogs[0].A, 0.001);
    EXPECT_EQ(d.Analogs[0].Max, 500);
    EXPECT_EQ(d.Digitals[0].State, 0);
}

TEST(ComtradeDialogTexts, AnImplausibleLineFrequencyZeroAOrARateNotAboveZeroChangesNothing) {
    TDataComtrade d;
    d.SampleRate = 1000;
    d.Analogs = {TAnalog{}, TAnalog{}};
    d.AnalogCount = 2;
    const TComtradeDialogTexts good = ComtradeDialogTexts(d);

    TComtradeDialogTexts t = good;
    t.StationName = "new";
    t.Analogs[1][acA] = "0";
    TComtradeDialogCheck c = TakeComtradeDialogTexts(t, d);
    EXPECT_EQ(c.Fault, TComtradeDialogCheck::AnalogA);
    EXPECT_EQ(c.Row, 1);
    EXPECT_EQ(c.Message, "Коэффициент A не может быть равен нулю!");
    EXPECT_EQ(d.StationName, "");
    EXPECT_EQ(d.Analogs[1].A, 0.001);

    for (const char* rate : {"0", "-1", "-0"}) {
        t = good;
        t.SampleRate = rate;
        c = TakeComtradeDialogTexts(t, d);
        EXPECT_EQ(c.Fault, TComtradeDialogCheck::SampleRate) << rate;
        EXPECT_EQ(c.Message, "Частота дискретизации должна быть больше нуля!");
        EXPECT_EQ(d.SampleRate, 1000);
    }

    // The line frequency within what the program's reader believes of a record, ends included.
    DefaultConfig cfg;
    const auto p = MakeDisplay({MemoryChannel("U", 1, Ramp(3, 0.001), {0, 1, 2})});
    d.LineFrequency = 50;
    for (const auto& [typed, ok] : {std::pair{"7079", false},
                                    {"-50", false},
                                    {"1000.01", false},
                                    {"-0.01", false},
                                    {"1000", true},
                                    {"0", true},
                                    {"60", true}}) {
        TDataComtrade taken = d;
        t = ComtradeDialogTexts(d);
        t.LineFrequency = typed;
        c = TakeComtradeDialogTexts(t, taken);
        EXPECT_EQ(c.Ok(), ok) << typed;
        if (ok) {
            EXPECT_EQ(taken.LineFrequency, std::stod(typed));
            continue;
        }
        EXPECT_EQ(c.Fault, TComtradeDialogCheck::LineFrequency) << typed;
        EXPECT_EQ(c.Message, "Частота сети должна быть от 0 до 1000 Гц!");
        EXPECT_EQ(taken.LineFrequency, 50) << typed;
        taken.LineFrequency = std::stod(typed);  // and the export itself refuses it
        EXPECT_EQ(CheckComtradeExport(*p, taken), c.Message) << typed;
    }
}

TEST(DataComtrade, FillFromPoleSpreadsEveryChannelOverTheDataField) {
    // Channels as records hold them: an 88 kV line voltage in volts, a 0.05 A current, a DC
    // voltage far from 0, one shown scaled by -2, a constant and a channel at 0.
    DefaultConfig cfg;
    const MasReal t = Ramp(201, 0.001);
    MasReal dc(t.size()), step(t.size());
    for (size_t i = 0; i < t.size(); ++i) {
        dc[i] = 220 + 20 * std::sin(7.0 * static_cast<double>(i));
        step[i] = static_cast<double>(i % 4);
    }
    MasData ch = {MemoryChannel("U88", 1, t, Sine(t, 88000 * std::sqrt(2.0))),
                  MemoryChannel("I005", 1, t, Sine(t, 0.05)),
                  MemoryChannel("Udc", 2, t, dc),
                  MemoryChannel("Neg", 2, t, step),
                  MemoryChannel("K", 3, t, MasReal(t.size(), 5.5)),
                  MemoryChannel("Z", 3, t, MasReal(t.size(), 0.0))};
    ch[3].Scale = -2;
    auto p = MakeDisplay(ch);
    TDataComtrade d;
    d.FillFromPole(*p);
    EXPECT_DOUBLE_EQ(d.SampleRate, 1000);
    EXPECT_EQ(CheckComtradeExport(*p, d), "");
    ASSERT_EQ(d.Analogs.size(), 6u);
    for (const TAnalog& a : d.Analogs) {
        SCOPED_TRACE(a.Name);
        EXPECT_GT(a.A, 0);
        EXPECT_EQ(a.Min, ComtradeAnalogCode(a.Lowest, a));
        EXPECT_EQ(a.Max, ComtradeAnalogCode(a.Highest, a));
        EXPECT_GE(a.Min, -kComtradeFitCode);
        EXPECT_LE(a.Max, kComtradeFitCode);
        if (a.Lowest < a.Highest) EXPECT_EQ(a.Max - a.Min, 2 * kComtradeFitCode);
    }
    EXPECT_DOUBLE_EQ(d.Analogs[3].Lowest, -6);  // the shown values
    EXPECT_DOUBLE_EQ(d.Analogs[4].B, 5.5);      // one value: B is it, every number 0
    EXPECT_EQ(d.Analogs[4].Min, 0);
    EXPECT_EQ(d.Analogs[4].Max, 0);
    // Written: every field fits, every column reaches its Min and Max and no further.
    const std::string data = ComtradeDataText(*p, d);
    EXPECT_EQ(ComtradeColumnsProblem(ComtradeConfigText(*p, d), data), "");
    // Read back with the written coefficients, a value is within half a step of its own.
    const std::vector<std::string> first = ComtradeFields(ComtradeLines(data)[25]);
    for (size_t i = 0; i < d.Analogs.size(); ++i) {
        const TAnalog& a = d.Analogs[i];
        const double v = p->Windows[i / 2]->Curves[i % 2]->Values[25] * (i == 3 ? -2 : 1);
        EXPECT_NEAR(a.A * std::stod(first[2 + i]) + a.B, v, a.A / 2 + 1e-12 * std::fabs(v))
            << a.Name;
    }
}

TEST(DataComtrade, FillFromPoleTakesTheRecordsLabelsStampsAndOrigin) {
    // What the record says of its channels, moments and origin goes into the parameters; the
    // first sample's stamp follows the export's start, here moved back over midnight by a
    // shift.
    DefaultConfig cfg;
    MasData ch = {MemoryChannel("UA-A,kV", 1, Ramp(3, 0.001), {1, 2, 3}),
                  MemoryChannel("Пуск", 2, Ramp(3, 0.001), {0, 1, 1}, 1),
                  MemoryChannel("Ib", 1, Ramp(3, 0.001), {1, 2, 3})};
    ch[0].Labels = {"UA", "A", "Линия 1", "kV"};
    ch[1].Labels.Id = "Пуск";
    ch[2].TimeShift = -0.002;
    auto p = MakeDisplay(ch);
    p->Head->StartStamp = {true, DaysFromCivil(2021, 1, 1), 1000000};  // 00:00:00.001
    p->Head->TriggerStamp = {true, DaysFromCivil(2021, 1, 1), 5123456789};
    p->Head->Origin = {"ПС Север, ввод 1", "Recorder 7", 60};
    TDataComtrade d;
    d.FillFromPole(*p);
    EXPECT_EQ(d.StationName, "ПС Север ввод 1");  // a comma would part the station line
    EXPECT_EQ(d.DeviceNumber, "Recorder 7");
    EXPECT_EQ(d.LineFrequency, 60);
    EXPECT_EQ(ComtradeDialogTexts(d).LineFrequency, "60.00");
    ASSERT_EQ(d.Analogs.size(), 2u);
    const TAnalog& a = d.Analogs[0];
    EXPECT_EQ((std::array{a.Name, a.Phase, a.Component, a.Units}),
              (std::array<std::string, 4>{"UA", "A", "Линия 1", "kV"}));
    EXPECT_EQ(d.Analogs[1].Name, "Ib");  // no labels: the curve's name and nothing else
    EXPECT_EQ(d.Analogs[1].Units, "");
    EXPECT_EQ(d.Digitals[0].Name, "Пуск");
    EXPECT_EQ(d.StartStamp, "12/31/20,23:59:59.999000");
    EXPECT_EQ(d.TriggerStamp, "01/01/21,00:00:05.123457");

    // A record without stamps leaves them empty (the dialog shows its default); one without
    // an origin, or with a line frequency no reader believes, gets the defaults.
    p->Head->StartStamp = {};
    p->Head->TriggerStamp = {};
    d.FillFromPole(*p);
    EXPECT_EQ(d.StartStamp, "");
    EXPECT_EQ(d.TriggerStamp, "");
    for (const TRecordOrigin& o : {TRecordOrigin{}, TRecordOrigin{"", "", 7079}}) {
        p->Head->Origin = o;
        d.FillFromPole(*p);
        EXPECT_EQ(d.StationName, "");
        EXPECT_EQ(d.DeviceNumber, "0");
        EXPECT_EQ(d.LineFrequency, 50);
    }
}

TEST(ComtradeExport, ValuesTheHeaderWouldNotCoverAreRefused) {
    DefaultConfig cfg;
    const MasReal t = Ramp(21, 0.001);
    MasReal i(t.size(), 1.0);
    i.back() = 99999;
    auto p =
        MakeDisplay({MemoryChannel("U", 1, t, Sine(t, 124450.8)), MemoryChannel("I", 1, t, i)});
    TDataComtrade fitted;
    fitted.FillFromPole(*p);
    ASSERT_EQ(CheckComtradeExport(*p, fitted), "");
    struct Case {
        const char* what;
        std::function<void(TAnalog&)> change;
        std::string message;  // empty: accepted
    };
    const std::vector<Case> cases = {
        {"the default A of an 88 kV channel",
         [](TAnalog& a) {
             a.A = 0.001;
             a.B = 0;
         },
         "Канал «U»: при A = 0.001 и B = 0 его значения дают числа от -124450800 до 124450800, "
         "а поле файла данных вмещает от -99999 до 99999. Увеличьте A."},
        {"a narrower Min and Max",
         [](TAnalog& a) {
             a.Min = -32767;
             a.Max = 32767;
         },
         "Канал «U»: Min = -32767 и Max = 32767 не охватывают чисел его значений (от -99998 до "
         "99998)."},
        {"typed coefficients that fit, with Min and Max to match",
         [](TAnalog& a) {
             a.A = 2;
             a.B = 0;
             a.Min = -62225;
             a.Max = 62225;
         },
         ""},
        {"a wider Min and Max", [](TAnalog& a) { a.Max = 200000; }, ""},
    };
    for (const Case& c : cases) {
        TDataComtrade d = fitted;
        c.change(d.Analogs[0]);
        EXPECT_EQ(CheckComtradeExport(*p, d), c.message) << c.what;
    }
    // 99999 is a value in a file without missing samples, the mark in one with them.
    TDataComtrade d = fitted;
    d.Analogs[1] = TAnalog{"I", "", "", "", 0, 1, 0, 0, 99999};
    EXPECT_EQ(CheckComtradeExport(*p, d), "");
    i[3] = NAN;
    auto gaps =
        MakeDisplay({MemoryChannel("U", 1, t, Sine(t, 124450.8)), MemoryChannel("I", 1, t, i)});
    EXPECT_EQ(CheckComtradeExport(*gaps, d),
              "Канал «I»: при A = 1 и B = 0 его значения дают числа от 1 до 99999, а поле "
              "файла данных вмещает от -99999 до 99998. Увеличьте A.");

    // An infinite value has no number at all.
    auto infinite = MakeDisplay({MemoryChannel("U", 1, t, Sine(t, 124450.8)),
                                 MemoryChannel("X", 1, t, MasReal(t.size(), HUGE_VAL))});
    TDataComtrade x;
    x.FillFromPole(*infinite);
    EXPECT_EQ(CheckComtradeExport(*infinite, x),
              "Канал «X»: среди его значений есть бесконечные, в файл данных их не записать.");

    // Times beyond the ten characters of the time stamp.
    auto late = MakeDisplay({MemoryChannel("U", 1, {0, 10001}, {0, 1})});
    TDataComtrade l;
    l.FillFromPole(*late);
    l.SampleRate = 1;
    EXPECT_EQ(CheckComtradeExport(*late, l), kComtradeTimesText);
}

TEST(ComtradeExport, MissingSamplesAreWrittenInTheLayoutOfTheRevisionThatMarksThem) {
    DefaultConfig cfg;
    auto p = MakeDisplay({MemoryChannel("U", 1, Ramp(4, 0.001), {0, 1, NAN, 3}),
                          MemoryChannel("K", 2, Ramp(4, 0.001), {0, 1, 1, 0}, 1)});
    TDataComtrade d;
    d.FillFromPole(*p);
    EXPECT_TRUE(d.MarksGaps);
    d.StationName = "S";
    d.Analogs[0].Units = "kV";
    d.StartStamp = "02/28/21,10:00:00.000000";
    d.TriggerStamp = "not a stamp";
    EXPECT_EQ(ComtradeConfigText(*p, d),
              "S,0,1999\r\n"
              "2,1A,1D\r\n"
              "1,U,,,kV, 1.50003000060001E-0005, 1.50000000000000E+0000, 0.00000000000000E+0000,"
              "-99998,99998,1,1,P\r\n"
              "1,K,,,0\r\n"
              " 5.00000000000000E+0001\r\n"
              "1\r\n"
              " 1.00000000000000E+0003,4\r\n"
              "28/02/2021,10:00:00.000000\r\n"
              "not a stamp\r\n"
              "ASCII\r\n"
              "1\r\n");
    EXPECT_EQ(ComtradeDataText(*p, d),
              "         1,         0,-99998,0\r\n"
              "         2,      1000,-33333,1\r\n"
              "         3,      2000, 99999,1\r\n"
              "         4,      3000, 99998,0\r\n");
}

TEST(ComtradeFileNames, TheTypedNameKeepsItsCase) {
    const std::array<std::array<const char*, 3>, 7> cases = {{
        {"/d/f3exp.cfg", "/d/f3exp.cfg", "/d/f3exp.dat"},
        {"/d/F3EXP.CFG", "/d/F3EXP.CFG", "/d/F3EXP.DAT"},
        {"/d/f3exp.Cfg", "/d/f3exp.Cfg", "/d/f3exp.Dat"},
        {"/d/f3exp.dat", "/d/f3exp.cfg", "/d/f3exp.dat"},
        {"/d/f3exp", "/d/f3exp.CFG", "/d/f3exp.DAT"},
        {"/d/r.cmt", "/d/r.CFG", "/d/r.DAT"},
        {"/d.cfg/r", "/d.cfg/r.CFG", "/d.cfg/r.DAT"},
    }};
    for (const auto& [typed, config, data] : cases) {
        std::string c, d;
        ComtradeFileNames(typed, c, d);
        EXPECT_EQ(c, config) << typed;
        EXPECT_EQ(d, data) << typed;
    }
}

TEST(ComtradeDialogTexts, UntouchedNumbersStayExactAndMinMaxFollowTypedCoefficients) {
    // A 0.05 A channel: its A is far below what 8 decimals show.
    DefaultConfig cfg;
    const MasReal t = Ramp(21, 0.001);
    auto p = MakeDisplay({MemoryChannel("I", 1, t, Sine(t, 0.05)), MemoryChannel("U", 1, t, t)});
    TDataComtrade fitted;
    fitted.FillFromPole(*p);
    const TComtradeDialogTexts shown = ComtradeDialogTexts(fitted);
    EXPECT_EQ(shown.Analogs[0][acA], FormatFloatGeneral(fitted.Analogs[0].A));
    TDataComtrade d = fitted;
    ASSERT_TRUE(TakeComtradeDialogTexts(shown, d).Ok());
    EXPECT_EQ(d.Analogs[0].A, fitted.Analogs[0].A);
    EXPECT_EQ(d.Analogs[0].B, fitted.Analogs[0].B);
    EXPECT_EQ(d.SampleRate, fitted.SampleRate);

    struct Case {
        const char* what;
        std::function<void(std::array<std::string, 9>&)> type;
        TComtradeDialogCheck::Field fault;
        int32_t min, max;  // taken when accepted
    };
    const std::vector<Case> cases = {
        {"a coarser A: Min and Max follow it",
         [](auto& row) {
             row[acA] = "0.00001";
             row[acB] = "0";
         },
         TComtradeDialogCheck::None, -5000, 5000},
        {"a coarser A with Min and Max typed too",
         [](auto& row) {
             row[acA] = "0.00001";
             row[acB] = "0";
             row[acMin] = "-32767";
             row[acMax] = "32767";
         },
         TComtradeDialogCheck::None, -32767, 32767},
        {"Min and Max typed narrower than the values", [](auto& row) { row[acMax] = "1000"; },
         TComtradeDialogCheck::AnalogRange, 0, 0},
        {"an A so fine that the numbers leave the field",
         [](auto& row) {
             row[acA] = "0.0000001";
             row[acB] = "0";
         },
         TComtradeDialogCheck::AnalogRange, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TComtradeDialogTexts typed = shown;
        c.type(typed.Analogs[0]);
        d = fitted;
        const TComtradeDialogCheck check = TakeComtradeDialogTexts(typed, d);
        EXPECT_EQ(check.Fault, c.fault);
        if (!check.Ok()) {
            EXPECT_EQ(check.Row, 0);
            EXPECT_EQ(check.Message.rfind("Канал «I»: ", 0), 0u) << check.Message;
            EXPECT_EQ(d.Analogs[0].A, fitted.Analogs[0].A);  // nothing taken
            continue;
        }
        EXPECT_EQ(d.Analogs[0].Min, c.min);
        EXPECT_EQ(d.Analogs[0].Max, c.max);
        EXPECT_EQ(CheckComtradeExport(*p, d), "");
    }
}

TEST(ComtradeDialogTexts, TypedCoefficientsAreCheckedAtEachEndOfTheField) {
    // Channels far from zero, one positive and one negative: typed coefficients that move only
    // one end of a channel's numbers past the data field, or past its Min or Max, are refused
    // with that end named; those that bring an end just to the edge are taken.
    DefaultConfig cfg;
    const MasReal t = Ramp(4, 0.001);
    auto p = MakeDisplay({MemoryChannel("P", 1, t, {900, 1000, 1100, 950}),
                          MemoryChannel("N", 1, t, {-900, -1000, -1100, -950})});
    TDataComtrade fitted;
    fitted.FillFromPole(*p);
    const TComtradeDialogTexts shown = ComtradeDialogTexts(fitted);
    struct Case {
        int row;                        // 0 P, 1 N
        const char *a, *b, *min, *max;  // Min and Max nullptr: they follow A and B
        std::string message;            // empty: taken
    };
    const std::string field = ", а поле файла данных вмещает от -99999 до 99999. Увеличьте A.";
    const std::string range = " не охватывают чисел его значений (от ";
    const std::vector<Case> cases = {
        {0, "0.01", "0", nullptr, nullptr,
         "Канал «P»: при A = 0.01 и B = 0 его значения дают числа от 90000 до 110000" + field},
        {0, "0.01", "1900", nullptr, nullptr,
         "Канал «P»: при A = 0.01 и B = 1900 его значения дают числа от -100000 до -80000" + field},
        {1, "0.01", "0", nullptr, nullptr,
         "Канал «N»: при A = 0.01 и B = 0 его значения дают числа от -110000 до -90000" + field},
        {1, "0.01", "-1900", nullptr, nullptr,
         "Канал «N»: при A = 0.01 и B = -1900 его значения дают числа от 80000 до 100000" + field},
        {0, "0.01", "100.01", nullptr, nullptr, ""},    // 79999 .. 99999
        {0, "0.01", "1899.99", nullptr, nullptr, ""},   // -99999 .. -79999
        {1, "0.01", "-100.01", nullptr, nullptr, ""},   // -99999 .. -79999
        {1, "0.01", "-1899.99", nullptr, nullptr, ""},  // 79999 .. 99999
        {0, "0.1", "0", "9001", "11000",
         "Канал «P»: Min = 9001 и Max = 11000" + range + "9000 до 11000)."},
        {0, "0.1", "0", "9000", "10999",
         "Канал «P»: Min = 9000 и Max = 10999" + range + "9000 до 11000)."},
        {1, "0.1", "0", "-10999", "-9000",
         "Канал «N»: Min = -10999 и Max = -9000" + range + "-11000 до -9000)."},
        {1, "0.1", "0", "-11000", "-9001",
         "Канал «N»: Min = -11000 и Max = -9001" + range + "-11000 до -9000)."},
        {0, "0.1", "0", "9000", "11000", ""},
        {1, "0.1", "0", "-11000", "-9000", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.row ? "N" : "P") + " A " + c.a + " B " + c.b);
        TComtradeDialogTexts typed = shown;
        auto& row = typed.Analogs[static_cast<size_t>(c.row)];
        row[acA] = c.a;
        row[acB] = c.b;
        if (c.min) row[acMin] = c.min;
        if (c.max) row[acMax] = c.max;
        TDataComtrade d = fitted;
        const TComtradeDialogCheck check = TakeComtradeDialogTexts(typed, d);
        EXPECT_EQ(check.Message, c.message);
        if (!c.message.empty()) {
            EXPECT_EQ(check.Fault, TComtradeDialogCheck::AnalogRange);
            EXPECT_EQ(check.Row, c.row);
            EXPECT_EQ(d.Analogs[static_cast<size_t>(c.row)].A,
                      fitted.Analogs[static_cast<size_t>(c.row)].A);  // nothing taken
            continue;
        }
        EXPECT_EQ(d.Analogs[static_cast<size_t>(c.row)].A, std::stod(c.a));
        EXPECT_EQ(CheckComtradeExport(*p, d), "");  // the export takes what the dialog took
        const std::string data = ComtradeDataText(*p, d);
        EXPECT_EQ(ComtradeColumnsProblem(ComtradeConfigText(*p, d), data, false), "");
    }
}
