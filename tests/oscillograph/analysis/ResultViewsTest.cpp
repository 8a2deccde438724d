// The result views without windows: the spectrum display, the rebuild display, the vector
// diagrams, the table texts, the .TGR export and the .xlsx workbook (read back by its XML).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>

#include "graphlib/config/ConfigGraph.h"
#include "oscillograph/PoleGar.h"
#include "oscillograph/RangeAnalysis.h"
#include "oscillograph/TableGraph.h"
#include "oscillograph/VectorSym.h"
#include "oscillograph/readers/TextRecordReader.h"
#include "platform/CodePage.h"
#include "platform/ColorContrast.h"
#include "platform/FileIO.h"
#include "platform/RecordingCanvas.h"
#include "tests/oscillograph/analysis/SyntheticRecord.h"
#include "tests/support/CommandOutput.h"
#include "tests/support/TempDir.h"

namespace {

/// A harmonic display of one signal with DC 2 and orders 1..3.
std::unique_ptr<TPoleGar> Spectrum(double fundamental = 10) {
    auto gar = std::make_unique<TPoleGar>();
    TDatGar d;
    d.Name = "Ia";
    d.Colour = clRed;
    // Negative on purpose: the spectrum curve shows its magnitude 2, while the harmonic table and
    // the rebuilt signal keep the sign.
    d.DC = -2;
    d.Amplitudes = {fundamental, 0.5, 3};
    // Entry k belongs to order k + 1. The phase -pi of order 3 must come out as 180 degrees in the
    // table, and pi / 2 of order 1 makes the rebuilt signal start at its full amplitude.
    d.Phases = {synth::kPi / 2, 0, -synth::kPi};
    d.Count = 3;
    d.Times = {0, 0.01, 0.02};
    d.Values = {1, 2, 3};
    gar->Datas = {d};
    gar->SignalCount = 1;
    // Four orders are the DC plus three harmonics, so VisibleOrders is indexed by the order
    // itself, with 0 for the DC, while Amplitudes and Phases start at order 1.
    gar->OrderCount = 4;
    gar->VisibleOrders.assign(4, true);
    gar->TStart = 0.08;
    gar->TEnd = 0.1;
    gar->Frequency = 50;
    // The windows and their curves have to exist before FillSpectra can write points into them.
    // Later calls of FillSpectra alone are enough to refresh the same curves.
    gar->BuildSpectrumWindows();
    gar->FillSpectra();
    return gar;
}

/// The cells of the first sheet of an .xlsx file as "A1=value" lines, read with Python's zip
/// and XML modules.
std::string SheetCells(const std::string& path) {
    // The Python program stands between the shell's double quotes, so it uses only single quotes
    // itself, and the path is put between single quotes and must not contain one. A cell of type s
    // holds an index into the shared strings and is looked up there. Any other cell prints its
    // value or inline text, or nothing after the equals sign if it has neither.
    const std::string command =
        "python3 -c \"import sys,zipfile,xml.etree.ElementTree as E\n"
        "z=zipfile.ZipFile(sys.argv[1]);n={'m':'http://schemas.openxmlformats.org/spreadsheetml/"
        "2006/main'}\n"
        "s=[t.text or '' for t in "
        "E.fromstring(z.read('xl/sharedStrings.xml')).iter('{%s}t'%n['m'])] if "
        "'xl/sharedStrings.xml' in z.namelist() else []\n"
        "for c in E.fromstring(z.read('xl/worksheets/sheet1.xml')).iter('{%s}c'%n['m']):\n"
        " v=c.find('m:v',n);v=v.text if v is not None else (c.findtext('m:is/m:t',namespaces=n) or "
        "'')\n"
        " print(c.get('r')+'='+(s[int(v)] if c.get('t')=='s' else v))\" '" +
        path + "'";
    return CommandOutput(command);
}

}  // namespace

TEST(PoleGar, SpectrumPointsFollowTheVisibleOrders) {
    auto gar = Spectrum();
    ASSERT_EQ(gar->Windows.size(), 1u);
    // The window owns the curve and this is only a view of it. The test goes on using the pointer
    // after the second FillSpectra, so it relies on the curve being refilled in place and not
    // replaced.
    auto* c = dynamic_cast<TGraphGar*>(gar->Windows[0]->Curves[0].get());
    ASSERT_NE(c, nullptr);
    // One point is added on each side of the orders 0 to 3, at -1 and 4, and both have the value
    // 0. The DC of -2 appears at order 0 as 2.
    EXPECT_EQ(c->Times, (MasReal{-1, 0, 1, 2, 3, 4}));
    EXPECT_EQ(c->Values, (MasReal{0, 2, 10, 0.5, 3, 0}));
    EXPECT_EQ(c->Fundamental, 10);
    EXPECT_EQ(gar->Windows[0]->Legend.Lines[0].Text, "Ia");

    gar->VisibleOrders = {false, true, false, true};
    gar->FillSpectra();
    // Hidden orders 0 and 2 become zero but keep their places, so the curve still has six points
    // and the indices do not shift.
    EXPECT_EQ(c->Values, (MasReal{0, 0, 10, 0, 3, 0}));
    gar->ApplyVisibleOrders();  // one before the first visible order to one past the last
    // The first visible order is 1 and the last is 3, which gives the range 0 to 4.
    EXPECT_EQ(gar->XStart, 0);
    EXPECT_EQ(gar->XEnd, 4);
    gar->VisibleOrders.assign(4, false);
    gar->ApplyVisibleOrders();  // none visible: the whole spectrum
    EXPECT_EQ(gar->XStart, -1);
    EXPECT_EQ(gar->XEnd, 4);
}

TEST(PoleFur, SignalAndItsRebuild) {
    auto gar = Spectrum();
    // Set before Build, because the rebuilt curve takes its pen colour from the source display's
    // configuration.
    gar->Config.ContrastColor = clYellow;
    TPoleFur fur;
    // The index is that of the signal. The display has one signal, so 1 is out of range and Build
    // reports false instead of reading past the data.
    EXPECT_FALSE(fur.Build(*gar, 1));
    ASSERT_TRUE(fur.Build(*gar, 0));
    ASSERT_EQ(fur.Windows.size(), 1u);
    const auto& curves = fur.Windows[0]->Curves;
    ASSERT_EQ(curves.size(), 2u);
    // The first curve is the measured signal with its samples unchanged, and the second is the sum
    // of the DC and the harmonics.
    EXPECT_EQ(curves[0]->Values, (MasReal{1, 2, 3}));
    EXPECT_EQ(curves[1]->Pen.Colour, clYellow);
    // At the first sample, t = 0, the sum is -2 + 10 + 0 + 0 = 8. The DC enters with its sign:
    // with the magnitude used by the spectrum curve the result would be 12.
    EXPECT_NEAR(curves[1]->Values[0], -2 + 10 - 3 * 0, 1e-9);  // sin(pi/2)*10 + 3 sin(-pi)
    EXPECT_EQ(fur.Windows[0]->Legend.Lines[1].Text, "С разложения");
}

TEST(VectorSym, ArrowHeadOnlyFromEightPixelsAndNoScaleDivisionByZero) {
    struct Case {
        double magnitude, max;
        bool head;
    };
    // A 216-pixel diagram: (216 / 2 - 16) = 92 pixels reach the circle.
    for (const Case c : {Case{100, 100, true}, Case{8.0 / 92 * 100, 100, true},
                         Case{7.0 / 92 * 100, 100, false}, Case{0, 0, false}}) {
        // The argument is the magnitude that reaches the circle. A vector is drawn magnitude / max
        // * 92 pixels long here, so the second case gives 8 pixels and a head, the third 7 pixels
        // and none. With a maximum of 0 the quotient must not be formed.
        TVectorSym v(c.max);
        v.Magnitude = c.magnitude;
        v.Angle = 90;
        v.Name = "1a";
        RecordingCanvas canvas;
        v.Draw(216, 216, canvas, clBlack);
        EXPECT_EQ(canvas.OpsOf(RecordingCanvas::OpKind::Polygon).size(), c.head ? 1u : 0u)
            << c.magnitude;
        // The name is drawn in every case, even for the vector of zero length, which has no arrow
        // head.
        EXPECT_EQ(canvas.Texts(), std::vector<std::string>{"1a"});
    }
    TVectorSym up(100);
    up.Magnitude = 100;
    // The centre is (108, 108) and the length 92 pixels. Screen y grows downwards, so pointing up
    // gives y = 108 - 92 = 16.
    EXPECT_EQ(up.Tip(216, 216), (TPoint{108, 16}));  // 0 degrees points up
    up.Angle = 90;                                   // counter-clockwise: to the left
    EXPECT_EQ(up.Tip(216, 216), (TPoint{16, 108}));
    EXPECT_EQ(VectorValueText(&up), "100.0000      90.0  °");
    // An empty slot of a diagram is a null pointer and gives an empty text, so callers need not
    // test the slot first.
    EXPECT_EQ(VectorValueText(nullptr), "");
}

TEST(DiagramSym, AnglesAreKeptAndShownFrom0UpTo360) {
    // The vector c of a positive sequence at 267 degrees lies at 267 + 120: shown as 27.
    const std::pair<double, const char*> cases[] = {
        {387, "27.0"},     {-153, "207.0"}, {360, "0.0"},    {0, "0.0"},
        {-720.5, "359.5"}, {359.96, "0.0"}, {-0.001, "0.0"}, {359.94, "359.9"}};
    // The stored angle and the shown text are checked separately, because rounding can leave the
    // range again: 359.96 is a valid angle but would print as 360.0 with one decimal, so it must
    // be shown as 0.0. For -720.5 three full turns are added, which gives 359.5.
    for (const auto& [degrees, shown] : cases) {
        TDiagramSym d;
        // The angle is passed in radians and kept in the vector in degrees.
        d.SetSymVector(0, clRed, 1, degrees * M_PI / 180, "1c", 1);
        EXPECT_GE(d.Vectors[0]->Angle, 0) << degrees;
        EXPECT_LT(d.Vectors[0]->Angle, 360) << degrees;
        // The blanks around the number belong to the search: without them 27.0 would also be found
        // inside 127.0.
        EXPECT_NE(VectorValueText(d.Vectors[0].get()).find(std::string("  ") + shown + " "),
                  std::string::npos)
            << VectorValueText(d.Vectors[0].get());
    }
}

TEST(DiagramSym, BalancedSetFillsPositiveSequenceOnly) {
    // 801 samples 0.1 ms apart cover 0 to 0.08 s, four periods of 50 Hz, so a whole period fits on
    // either side of the time 0.05 used below.
    auto d = synth::Display(synth::Balanced("U", 100, 0), synth::Grid(0, 1e-4, 801));
    TSymmetricalPeriod s;
    SymmetricalAtPeriod(AnalogCurveList(*d), 0.05, 50, s);
    std::array<TDiagramSym, 4> diagrams;
    // Slots 0 to 2 hold the first group of three phases and slots 3 to 5 the second. Filling from
    // a three-channel record has to empty the second group, or vectors of the previous record
    // would stay on the screen.
    diagrams[SymPositive].SetSymVector(4, clRed, 1, 0, "2b", 1);  // left from a 6-channel record
    const TColor colours[6] = {clRed, clGreen, clBlue, clRed, clGreen, clBlue};
    FillSymmetricalDiagrams(s, colours, diagrams);
    const auto& pos = diagrams[SymPositive].Vectors;
    EXPECT_FALSE(pos[4]);  // three channels: group 2 goes
    ASSERT_TRUE(pos[0] && pos[1] && pos[2]);
    EXPECT_NEAR(pos[0]->Magnitude, 100, 1e-6);
    // The stored angles are wrapped to 0 up to 360, so a plain difference can be off by a full
    // turn. The remainder brings it to -180 up to 180: for angles of 0 and 240 the difference -240
    // becomes 120.
    EXPECT_NEAR(std::remainder(pos[0]->Angle - pos[1]->Angle, 360), 120, 1e-6);
    EXPECT_NEAR(std::remainder(pos[2]->Angle - pos[0]->Angle, 360), 120, 1e-6);
    EXPECT_EQ(pos[1]->Name, "1b");
    EXPECT_EQ(pos[2]->Colour, clBlue);
    // A balanced set has no negative sequence. The vectors still exist, with a magnitude of zero
    // apart from rounding, so slot 0 can be read here.
    EXPECT_NEAR(diagrams[SymNegative].Vectors[0]->Magnitude, 0, 1e-6);
    // The zero sequence is the same in all three phases, so its vectors lie on one another. Only
    // the last one carries a name, made for all three, which keeps the names from being drawn over
    // each other.
    EXPECT_EQ(diagrams[SymZero].Vectors[2]->Name, "1abc");
    EXPECT_EQ(diagrams[SymZero].Vectors[0]->Name, "");
    // Zero-length vectors draw no arrow head.
    RecordingCanvas canvas;
    diagrams[SymNegative].Paint(canvas, 216, 216, ConfigGraph);
    EXPECT_TRUE(canvas.OpsOf(RecordingCanvas::OpKind::Polygon).empty());
    const auto texts = canvas.Texts();
    // The top text is the first text drawn, before the names of the vectors.
    EXPECT_EQ(texts.front(), "(+)  0°  (-)");
}

TEST(DiagramSym, EveryTextReadsOnTheBackground) {
    // Six channels in the colours of the default palette (the sixth blue) on the default black,
    // on white and on a middle grey: names, the top text, all readable.
    TConfigGraph settings;
    SetDefaultConfigGraph(settings);
    std::vector<synth::Signal> signals = synth::Balanced("U", 100, 0);
    // The currents follow the voltages, so channels 0 to 2 form the first group of three and 3 to
    // 5 the second.
    for (const synth::Signal& s : synth::Balanced("I", 10, 0.3)) signals.push_back(s);
    // This is Ic, reduced from 10 to 4. The currents then have a positive sequence of (10 + 10 +
    // 4) / 3 = 8 and negative and zero sequences of 6 / 3 = 2 each, so the latter two diagrams are
    // not left with zero-length vectors alone.
    signals[5].harmonics[0].amplitude = 4;  // unbalanced: every diagram has vectors
    auto d = synth::Display(signals, synth::Grid(0, 1e-4, 801));
    TSymmetricalPeriod s;
    SymmetricalAtPeriod(AnalogCurveList(*d), 0.05, 50, s);
    TColor colours[6];
    std::copy_n(settings.ChannelColors.begin(), 6, colours);
    std::array<TDiagramSym, 4> diagrams;
    FillSymmetricalDiagrams(s, colours, diagrams);
    for (const TColor back : {clBlack, clWhite, RGB(128, 128, 128)}) {
        settings.BackgroundColor = back;
        // Has to follow each change of the background, since the contrast and text colours are
        // derived from it. Without this call the diagrams would be painted with the colours of the
        // previous background.
        ApplyContrastAndTextColor(settings);
        for (const TDiagramSym& diagram : diagrams) {
            RecordingCanvas canvas;
            diagram.Paint(canvas, 216, 216, settings);
            const auto texts = canvas.OpsOf(RecordingCanvas::OpKind::Text);
            EXPECT_GE(texts.size(), 3u);  // the top text and at least two names
            // The colour compared is the one the text was really drawn with, not the channel
            // colour handed to the diagram. A vector colour too close to the background, such as
            // blue on black, therefore has to be adjusted for its name.
            for (const auto& op : texts)
                EXPECT_GE(ContrastRatio(op.font.color, back), kTextContrast)
                    << op.text << " on " << std::hex << back;
        }
    }
}

TEST(TableText, HarmonicTableWithPercentagesAndAnEmptyColumnForAZeroFundamental) {
    auto gar = Spectrum();
    // The percentage is the magnitude relative to order 1, so the DC of -2 gives 20 and not -20,
    // although its amplitude column keeps the sign. The phase of -pi is shown as 180.
    EXPECT_EQ(TableText(*gar),
              "Наименование кривой: Ia\n"
              "Диапазон анализа (сек): 0.0800 : 0.1000\n"
              "\n"
              "  №    Амплитуда  Фаза (грд.)            %\n"
              "\n"
              "  0      -2.0000       0.0000      20.0000\n"
              "  1      10.0000      90.0000     100.0000\n"
              "  2       0.5000       0.0000       5.0000\n"
              "  3       3.0000     180.0000      30.0000\n"
              "\n\n");
    // With a fundamental of zero there is nothing to relate the percentages to. The column is then
    // filled with 13 blanks, its usual width, and the row keeps its length.
    auto zero = Spectrum(0);
    const std::string text = TableText(*zero);
    EXPECT_NE(text.find("  0      -2.0000       0.0000             \n"), std::string::npos) << text;
    EXPECT_NE(text.find("  3       3.0000     180.0000             \n"), std::string::npos) << text;
    // A fundamental of 10 digits (a power in W): its column as wide as it needs.
    const std::string wide = TableText(*Spectrum(2147483648));
    // The part before the first empty line holds the curve name and the range. Skipping the two
    // newlines leaves the table itself. The number 2147483648.0000 takes 15 characters, so with
    // one separating blank the amplitude column grows from 13 to 16 while the others stay at 13.
    EXPECT_EQ(wide.substr(wide.find("\n\n") + 2),
              "  №       Амплитуда  Фаза (грд.)            %\n"
              "\n"
              "  0         -2.0000       0.0000       0.0000\n"
              "  1 2147483648.0000      90.0000     100.0000\n"
              "  2          0.5000       0.0000       0.0000\n"
              "  3          3.0000     180.0000       0.0000\n"
              "\n\n");
}

TEST(TableText, PhasesStayFrom0UpTo360AfterRounding) {
    // Phases just under 360 and just under 0 degrees round to 0.0000, never to 360.0000 or
    // -0.0000; one that rounds below 360 keeps its value.
    auto gar = Spectrum();
    const double rad = synth::kPi / 180;
    // With four decimals the limit lies at 359.99995: the first phase is above it and would round
    // up to a full turn, the third is below it and stays 359.9999. The second becomes 359.99999
    // when wrapped, so wrapping before rounding is not enough.
    gar->Datas[0].Phases = {359.99996 * rad, -0.00001 * rad, 359.99994 * rad};
    const std::string text = TableText(*gar);
    EXPECT_NE(text.find("  1      10.0000       0.0000     100.0000\n"
                        "  2       0.5000       0.0000       5.0000\n"
                        "  3       3.0000     359.9999      30.0000\n"),
              std::string::npos)
        << text;
}

TEST(TableText, ColumnsOfOneTimeArrayOrBlocksOfOwnTimes) {
    auto d = synth::Display({{"Ua", 0, {{1, 1, 0}}}, {"Ib", 5, {}}}, synth::Grid(0, 0.005, 3));
    d->ApplyXRange();
    // Ua is a 50 Hz sine of amplitude 1 sampled every quarter period, hence 0, 1, 0. Ib is a plain
    // DC of 5. The line under the titles holds a single blank and is not empty.
    EXPECT_EQ(ValueTableText(*d),
              "       T, сек           Ua           Ib\n"
              " \n"
              "       0.0000       0.0000       5.0000\n"
              "       0.0050       1.0000       5.0000\n"
              "       0.0100       0.0000       5.0000\n");
    std::string tgr;
    ASSERT_TRUE(TgrTableText(*d, tgr));
    // The search starts at 4, behind the marker line TGR and its newline, so the first two lines
    // are compared.
    EXPECT_EQ(tgr.substr(0, tgr.find('\n', 4) + 1),
              "TGR\n            T           Ua           Ib\n");

    // Another time array: one block per curve; no .TGR.
    d->Windows[1]->Curves[0]->Times = {0, 0.0075, 0.01};
    // The times were changed directly in the curve, so it has to be told before its data are used
    // again.
    d->Windows[1]->Curves[0]->DataChanged();
    // Both curves still have three samples. It is the times that must agree for a common table,
    // not the number of samples.
    EXPECT_EQ(ValueTableText(*d),
              "       T, сек           Ua\n \n"
              "       0.0000       0.0000\n       0.0050       1.0000\n       0.0100       0.0000\n"
              " \n"
              "       T, сек           Ib\n \n"
              "       0.0000       5.0000\n       0.0075       5.0000\n       0.0100       5.0000\n"
              " \n");
    // The format has a single time column, so curves with different times cannot be written. The
    // string still holds the table of the earlier call, and a refusal must empty it so that no old
    // table is saved by mistake.
    EXPECT_FALSE(TgrTableText(*d, tgr));
    EXPECT_TRUE(tgr.empty());
}

TEST(TableText, TimesOfFastSamplingKeepEnoughDecimals) {
    // At 20 kHz four decimals would show neighbouring samples at the same time: five keep them
    // apart, and the title widens with the numbers. The .TGR written from the table keeps the
    // samples of 100 kHz a second after the trigger apart.
    auto fast = synth::Display({{"Ia", 2, {}}}, synth::Grid(0, 5e-5, 3));
    fast->ApplyXRange();
    // The second sample, at 0.00005 s, needs the fifth decimal to differ from its neighbours. The
    // time column grows from 13 to 14 characters, and the value column keeps its 13.
    EXPECT_EQ(ValueTableText(*fast),
              "        T, сек           Ia\n"
              " \n"
              "       0.00000       2.0000\n"
              "       0.00005       2.0000\n"
              "       0.00010       2.0000\n");
    auto late = synth::Display({{"Ia", 2, {}}}, synth::Grid(1, 1e-5, 2));
    late->ApplyXRange();
    std::string tgr;
    ASSERT_TRUE(TgrTableText(*late, tgr));
    // The two times differ only in the fifth decimal, 1.00000 and 1.00001. Equal times in the file
    // could not be told apart when it is read back.
    EXPECT_EQ(tgr,
              "TGR\n"
              "             T           Ia\n"
              "       1.00000       2.0000\n"
              "       1.00001       2.0000\n");
}

TEST(TableText, AGapIsAnEmptyCellAndNoTgrRow) {
    auto d = synth::Display({{"Ua", 0, {{1, 1, 0}}}, {"Ib", 5, {}}}, synth::Grid(0, 0.005, 3));
    // A gap in a curve is a sample that is not a number. Edit gives write access to the samples,
    // and DataChanged has to follow.
    d->Windows[1]->Curves[0]->Values.Edit()[1] = std::nan("");
    d->Windows[1]->Curves[0]->DataChanged();
    d->ApplyXRange();
    EXPECT_EQ(ValueTableText(*d),
              "       T, сек           Ua           Ib\n"
              " \n"
              "       0.0000       0.0000       5.0000\n"
              "       0.0050       1.0000             \n"
              "       0.0100       0.0000       5.0000\n");
    std::string tgr;
    ASSERT_TRUE(TgrTableText(*d, tgr));
    // The whole row at 0.005 s is left out, including the valid 1.0 of Ua, because a .TGR row
    // needs a number in every column.
    EXPECT_EQ(tgr,
              "TGR\n            T           Ua           Ib\n"
              "       0.0000       0.0000       5.0000\n"
              "       0.0100       0.0000       5.0000\n");
    std::vector<TTableCell> row2;
    // Rows count from 0: the titles are row 0, the blank line row 1, and the samples start at row
    // 2. Row 3 is therefore the second sample, the one with the gap.
    TableCells(*d, [&](int row, int, const TTableCell& cell) {
        if (row == 3) row2.push_back(cell);
    });
    // The gap is still reported as a cell, with an empty text and not marked as a number, so a
    // writer that goes by the column order does not move later values to the left.
    ASSERT_EQ(row2.size(), 3u);
    EXPECT_TRUE(row2[1].IsNumber);
    EXPECT_FALSE(row2[2].IsNumber);
    EXPECT_EQ(row2[2].Text, "");
}

namespace {

/// The character position at which each title of `titles` ends in a title line (found in
/// order), and the ends of the runs of non-blank characters of a row.
std::vector<size_t> TitleEnds(const std::u32string& line, const std::vector<std::string>& titles) {
    std::vector<size_t> ends;
    size_t from = 0;
    for (const std::string& t : titles) {
        // Positions are counted in characters. In UTF-8 a Cyrillic letter takes two bytes, so byte
        // positions of titles and numbers could not be compared.
        const std::u32string title = Utf8ToUtf32(t);
        const size_t at = line.find(title, from);
        // A missing title gives an empty result, which the caller notices by the number of ends.
        if (at == std::u32string::npos) return {};
        // The next search starts behind this title, so a short name is not found again inside an
        // earlier one.
        ends.push_back(from = at + title.size());
    }
    return ends;
}
// An end is the position just behind the last character of a run, as in TitleEnds, so the two
// results can be compared directly. The row " 1.5  3" gives 4 and 7.
std::vector<size_t> RunEnds(const std::u32string& line) {
    std::vector<size_t> ends;
    for (size_t i = 0; i < line.size(); ++i)
        if (line[i] != U' ' && (i + 1 == line.size() || line[i + 1] == U' ')) ends.push_back(i + 1);
    return ends;
}

}  // namespace

TEST(TableText, EveryValueStandsUnderItsTitleWhateverItsSizeAndTheTgrReadsBack) {
    // Values of 8 integer digits and more, beside small ones, and names of 13 characters and
    // more: columns of their own widths.
    const std::vector<std::string> names = {"Ua", "Ток_нейтрали1", "Активная мощность P", "Счётчик",
                                            "W"};
    const MasReal times = {0, 0.001, 0.002, 0.003};
    // Each inner list is one curve. No value has more than four decimals, so the printed text
    // loses nothing and the values read back can be compared exactly at the end.
    const std::vector<MasReal> values = {{1.5, -0.25, 3, 0},
                                         {-1000000, 2, -999999.5, 12345678},
                                         {10000000, -1, 0.5, 99999999.9999},
                                         {2147483648, 7, -2147483648, 1},
                                         {0.125, 4294967296.5, -3, 0}};
    std::vector<synth::Signal> signals;
    // The signals are made only for their names. Their samples are zeros that are replaced below.
    for (const std::string& n : names) signals.push_back({n, 0, {}});
    auto d = synth::Display(signals, times);
    for (size_t k = 0; k < names.size(); ++k) {
        d->Windows[k]->Curves[0]->Values.Edit() = values[k];
        d->Windows[k]->Curves[0]->DataChanged();
    }
    d->ApplyXRange();

    // Splits a text at its newlines into lines of whole characters. It works on texts whose last
    // line ends with a newline, as both tables do.
    auto lines = [](const std::string& text) {
        std::vector<std::u32string> out;
        for (size_t at = 0, next; at < text.size(); at = next + 1) {
            next = text.find('\n', at);
            out.push_back(Utf8ToUtf32(text.substr(at, next - at)));
        }
        return out;
    };
    std::vector<std::string> tgrNames = names;
    // Blanks separate the columns of a .TGR, so a name containing blanks would be read as several
    // titles. This is the only one of the five names that has any.
    tgrNames[2] = "Активная_мощность_P";
    std::string tgr;
    ASSERT_TRUE(TgrTableText(*d, tgr));
    const struct {
        std::string text;
        std::string time;
        std::vector<std::string> names;
        // The title line is the first line of the plain table and the second of the .TGR, behind
        // its marker. Both have two lines before the samples, so the samples start at row 2 in
        // either case.
        size_t titleRow;
    } tables[] = {{ValueTableText(*d), "T, сек", names, 0}, {tgr, "T", tgrNames, 1}};
    for (const auto& table : tables) {
        const std::vector<std::u32string> rows = lines(table.text);
        ASSERT_EQ(rows.size(), 2 + times.size()) << table.text;
        std::vector<std::string> titles = {table.time};
        titles.insert(titles.end(), table.names.begin(), table.names.end());
        const std::vector<size_t> ends = TitleEnds(rows[table.titleRow], titles);
        ASSERT_EQ(ends.size(), titles.size()) << table.text;
        // Equal lists mean that every number ends exactly below the end of its title, and also
        // that no two numbers have run together into one.
        for (size_t i = 0; i < times.size(); ++i)
            EXPECT_EQ(RunEnds(rows[2 + i]), ends) << table.text;
    }

    // The .TGR as the program reads it: every name and value as the table has it.
    const TReadResult r = ReadTextRecordBytes(TextFileBytes(tgr), TReadOptions{});
    ASSERT_TRUE(r.Ok()) << r.Error;
    ASSERT_EQ(r.Record.Channels.size(), names.size());
    EXPECT_EQ(r.Record.Times, times);
    for (size_t k = 0; k < names.size(); ++k) {
        EXPECT_EQ(r.Record.Channels[k].Name, tgrNames[k]);
        for (size_t i = 0; i < times.size(); ++i)
            EXPECT_EQ(r.Record.Columns[k].Raw(i), values[k][i]) << names[k] << " " << i;
    }
}

TEST(TgrTableText, NamesWithoutBlanksAndAWideNumberInAColumnOfItsWidth) {
    auto d = synth::Display({{"Ток фазы A", 123456789, {}}, {"", -3, {}}}, synth::Grid(0, 0.5, 2));
    d->ApplyXRange();
    std::string tgr;
    ASSERT_TRUE(TgrTableText(*d, tgr));
    // The number 123456789.0000 takes 14 characters and gets a column of 15 with the separating
    // blank. The curve without a name is given one from its position, here the second, because an
    // empty title would leave the columns without a match.
    EXPECT_EQ(tgr,
              "TGR\n"
              "            T     Ток_фазы_A      Сигнал2\n"
              "       0.0000 123456789.0000      -3.0000\n"
              "       0.5000 123456789.0000      -3.0000\n");
}

TEST(TableFileName, TheFilterExtensionOnlyWhenMissing) {
    const struct {
        const char *entered, *ext, *saved;
    } cases[] = {{"/t/a", ".TXT", "/t/a.TXT"},
                 {"/t/a.txt", ".TXT", "/t/a.txt"},
                 {"/t/a.TXT", ".TXT", "/t/a.TXT"},
                 {"/t/a.rtf", ".TXT", "/t/a.rtf.TXT"},
                 {"/t/b.xlsx", ".XLSX", "/t/b.xlsx"}};
    // The extension is compared without regard to case, and the entered spelling is kept. A
    // different extension is not replaced but followed by the chosen one, so a.rtf becomes
    // a.rtf.TXT and the name ends with the format that is written.
    for (const auto& c : cases) EXPECT_EQ(TableFileName(c.entered, c.ext), c.saved) << c.entered;
}

TEST(TableFiles, RtfKeepsCyrillicAndTxtIsCp1251WithCrLf) {
    const std::string rtf = PlainTextToRtf("T, сек {x}\n1\\2");
    // Characters outside ASCII are written as their decimal Unicode number, 1089 for the first
    // Cyrillic letter, followed by a question mark for readers that do not know the code. Braces
    // and backslashes are RTF syntax and need a backslash before them.
    EXPECT_NE(rtf.find("T, \\u1089?\\u1077?\\u1082? \\{x\\}\\par\n1\\\\2"), std::string::npos)
        << rtf;
    EXPECT_EQ(rtf.substr(0, 6), "{\\rtf1");
    EXPECT_EQ(TextFileBytes("сек\nT"), ToCp1251("сек") + "\r\nT");
}

TEST(WriteTableXlsx, TwoWindowsOfTwoCurvesFillColumnsTwoToFive) {
    const MasReal grid = synth::Grid(0, 0.25, 3);
    auto d = synth::Display({{"Ua", 1, {}}, {"Ub", 2, {}}, {"Ia", 3, {}}, {"Ib", -4.5, {}}}, grid);
    d->Config.Layout = 0;
    // Two sub-windows of two curves each.
    d->Windows.clear();
    for (int w = 0; w < 2; ++w) {
        auto win = std::make_unique<TWindowGraph>(d.get(), w);
        for (int c = 0; c < 2; ++c) {
            TGraph* g = win->AddCurve();
            g->Name = std::string(w ? "I" : "U") + (c ? "b" : "a");
            // The constant values are 1 and 2 in the first window, 3 and 4 - 7.5 = -3.5 in the
            // second. All four differ, so a column in the wrong place shows up.
            g->SetSamples(grid, MasReal(grid.size(), 2.0 * w + c + 1 - (w && c ? 7.5 : 0)));
        }
        d->Windows.push_back(std::move(win));
    }
    d->ApplyXRange();
    TempDir dir;
    const std::string path = dir.File("table.xlsx");
    std::string error;
    ASSERT_TRUE(WriteTableXlsx(*d, path, error)) << error;
    // Column A is the time and the curves follow window by window. Row 2 has no cells, matching
    // the blank line of the text table, and the samples start at row 3.
    EXPECT_EQ(SheetCells(path),
              "A1=T, сек\nB1=Ua\nC1=Ub\nD1=Ia\nE1=Ib\n"
              "A3=0\nB3=1\nC3=2\nD3=3\nE3=-3.5\n"
              "A4=0.25\nB4=1\nC4=2\nD4=3\nE4=-3.5\n"
              "A5=0.5\nB5=1\nC5=2\nD5=3\nE5=-3.5\n");

    // A folder that cannot be written: false, and the older file stays.
    const Bytes before = *ReadWholeFile(path);
    // The folder does not exist, and the writer has to report it through the return value and the
    // error text.
    EXPECT_FALSE(WriteTableXlsx(*d, dir.File("missing/table.xlsx"), error));
    EXPECT_EQ(error, "Папка не найдена.");
    EXPECT_EQ(*ReadWholeFile(path), before);
}
