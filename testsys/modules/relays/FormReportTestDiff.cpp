/*
 * Builds the results page: a picture with its labels and the base currents in the detail band,
 * then two child bands with tables of text lines, then the tester's band. Each table pairs a
 * header memo, filled here from the column lists, with an empty memo for the result lines. Header
 * and lines share the overcurrent page's table font, so text laid out by character count lines up
 * between them. Positions below the picture are computed from its size and follow when that
 * changes.
 */
#include "testsys/modules/relays/FormReportTestDiff.h"

#include "testsys/modules/relays/FormReportTestOC.h"  // the fixed-width table helpers
#include "testsys/modules/relays/RelayReportParts.h"

namespace {

constexpr double kRow = 5.5;
constexpr double kTableLeft = 4;
constexpr double kTableWidth = 180;

/// A table band: its header memo and its memo of lines.
TReportBand& TableBand(TFormReport& page, const std::string& name, const std::string& memo,
                       const std::vector<std::string>& header, TReportItem*& headOut,
                       TReportItem*& linesOut) {
    const TReportFont table = OvercurrentTableFont();
    TReportBand& b = page.AddBand(name, TBandKind::Child, 10);
    headOut = &b.AddMemo(memo + "Head", kTableLeft + 2, 1, kTableWidth, table);
    headOut->Lines = header;
    // The lines start half a millimetre below the header, whose height is its number of lines
    // times the line height of the font. A header with more lines pushes them down by itself.
    linesOut = &b.AddMemo(memo, kTableLeft + 2,
                          1 + ReportLineHeight(table) * static_cast<double>(header.size()) + 0.5,
                          kTableWidth, table);
    return b;
}

}  // namespace

std::vector<std::string> DifferentialBiasHeader() {
    // Each pair is a heading and its width in characters. Result lines must be built with the same
    // widths, in the same order, to stand under these headings.
    return OvercurrentHeaderLines({{"№", 3},
                                   {"Iт, о.е", 10},
                                   {"Iдиф, о.е", 10},
                                   {"I1, А", 10},
                                   {"I2, А", 10},
                                   {"tуст, сек", 10},
                                   {"tс.р, сек", 10},
                                   {"+/-", 3}});
}

std::vector<std::string> DifferentialHarmonicHeader() {
    return OvercurrentHeaderLines({{"№", 3},
                                   {"Inf / Iдиф, %", 10},
                                   {"Iдиф, о.е", 10},
                                   {"I1, А", 10},
                                   {"I2, А", 10},
                                   {"+/-", 3}});
}

TFormReportTestDiff::TFormReportTestDiff() {
    rlbNameRegim->Text = "\"Результаты проверки\"";
    rlbNameModul->Text = "(Дифференциальные реле)";

    // The picture and the base currents.
    TReportBand& d = *rbandDetail;
    rlbRes =
        &d.AddLabel("rlbRes", 1, 2, std::string("Результаты проверки") + ":", ReportHeadFont());
    rlbIDiff = &d.AddLabel("rlbIDiff", kTableLeft, 8, "", BaseFont(9));
    rimH = &d.AddImage("rimH", kTableLeft + 8, 13, kDiffPictureWidthMm, kDiffPictureHeightMm);
    // The label is 30 mm wide and starts 30 mm before the picture's right edge, so its
    // right-aligned text ends flush with the picture, 1 mm below it.
    rlbIBias = &d.AddLabel("rlbIBias", kTableLeft + 8 + kDiffPictureWidthMm - 30,
                           14 + kDiffPictureHeightMm, "", BaseFont(9), TReportAlign::Right, 30);
    // With a picture H mm high the heading stands at 20 + H, the currents at 26.5 + H, and the
    // band ends at 34 + H.
    double y = 20 + kDiffPictureHeightMm;
    d.AddLabel("rlbBaseI", 1, y, std::string("Базовые токи плеч") + ":", ReportHeadFont());
    y += kRow + 1;
    rlbInom1 =
        &AddCaptionedValue(d, "rlbLInom1", 6, y, "Iб 1", BaseFont(10), "rlbInom1", TableFont(10));
    rlbInom2 =
        &AddCaptionedValue(d, "rlbLInom2", 70, y, "Iб 2", BaseFont(10), "rlbInom2", TableFont(10));
    d.Height = y + kRow + 2;

    // The tables under the binary inputs, which this page leaves out.
    rbandBinarTrip->Enabled = false;
    // TableBand sets both memo members through its reference parameters and returns the band.
    rbandGH = &TableBand(*this, "rbandGH", "rmResultGH", DifferentialBiasHeader(), rmResultGHHead,
                         rmResultGH);
    rbandHH = &TableBand(*this, "rbandHH", "rmResultHH", DifferentialHarmonicHeader(),
                         rmResultHHHead, rmResultHH);

    rlbNameControl = &AddTesterBand(*this, "ChildBand1", "rlbControler", ChildBand1);
}
