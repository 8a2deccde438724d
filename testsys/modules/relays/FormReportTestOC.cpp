/*
 * Builds the overcurrent results page in code: every label, memo, image and band is placed in the
 * constructor at computed positions, and the data memos stay empty at this stage. The heading
 * functions turn pairs of caption and column width into one or two text lines, and the constructor
 * places each table body by the number of lines it gets back. Headings and bodies share one
 * fixed-width font, so columns line up by counting characters. The order in which bands are added
 * matters, because it decides where they stand on the page.
 */
#include "testsys/modules/relays/FormReportTestOC.h"

#include <memory>

#include "platform/CodePage.h"
#include "testsys/modules/relays/RelayReportParts.h"

namespace {

// Vertical step from one row of labels to the next, before any extra gap.
constexpr double kRow = 5.5;
constexpr double kTableLeft = 4;
constexpr double kTableWidth = 180;

/// Moves the last band added to stand right after the band named `after`.
void MoveLastBandAfter(TReport& report, const std::string& after) {
    // The search stops before the last band, which is the one being moved. If no band has the
    // name, or the list is empty, nothing changes and the new band stays at the end.
    auto& bands = report.Bands;
    for (size_t k = 0; k + 1 < bands.size(); ++k) {
        if (bands[k]->Name != after) continue;
        // The pointer is taken out before the vector shrinks and shifts. The band object itself
        // does not move, so references to it stay valid.
        auto band = std::move(bands.back());
        bands.pop_back();
        bands.insert(bands.begin() + static_cast<long>(k) + 1, std::move(band));
        return;
    }
}

}  // namespace

// The tables are columns padded with spaces, so this font must stay monospaced. The constructor
// also derives the memo positions from its line height.
TReportFont OvercurrentTableFont() {
    return {"Courier New", 8, false, false};
}

namespace {

std::string HeaderLine(const std::vector<std::pair<std::string, int>>& cells) {
    std::string line;
    for (size_t i = 0; i < cells.size(); ++i) {
        const auto& [text, width] = cells[i];
        // Characters are counted, not bytes: a Cyrillic letter takes two bytes in UTF-8 and would
        // push the caption off centre.
        const int n = static_cast<int>(Utf8Length(text));
        // "Тип" in a width of 17 gets (17 - 3) / 2 = 7 leading spaces. A caption as wide as its
        // column or wider starts at the left edge.
        const int left = n < width ? (width - n) / 2 : 0;
        const std::string cell = std::string(static_cast<size_t>(left), ' ') + text;
        if (i > 0) line += "|";
        // The last cell gets no padding on the right, as no separator follows it.
        line += i + 1 == cells.size() ? cell : FitToWidth(cell, width);
    }
    return line;
}

}  // namespace

std::vector<std::string> OvercurrentHeaderLines(
    const std::vector<std::pair<std::string, int>>& cells) {
    std::vector<std::pair<std::string, int>> top, bottom;
    bool split = false;
    // Both rows receive a cell for every column, so the separators of the second line stand under
    // those of the first.
    for (const auto& [text, width] : cells) {
        const size_t comma = text.find(", ");
        // "I уст, о.е" has 10 characters against a width of 8 and is split, while "T уст, сек"
        // just fits its 10. A caption without a comma followed by a space stays in one piece.
        if (comma == std::string::npos || static_cast<int>(Utf8Length(text)) <= width) {
            top.push_back({text, width});
            bottom.push_back({"", width});
        } else {
            // The comma stays on the upper line and the space after it is dropped, giving "I уст,"
            // above "о.е".
            top.push_back({text.substr(0, comma + 1), width});
            bottom.push_back({text.substr(comma + 2), width});
            split = true;
        }
    }
    std::vector<std::string> lines{HeaderLine(top)};
    // Without a split the second line would hold only blanks and separators, so it is left out.
    if (split) lines.push_back(HeaderLine(bottom));
    return lines;
}

std::vector<std::string> OvercurrentStageHeader() {
    return OvercurrentHeaderLines(
        {{"№", 3}, {"Наименование", 20}, {"Тип", 17}, {"I уст, о.е", 8}, {"T уст, сек", 10}});
}

std::vector<std::string> OvercurrentResultHeader() {
    return OvercurrentHeaderLines({{"№", 3},
                                   {"I, о.е", 7},
                                   {"I, A", 8},
                                   {"Tс.ном, сек", 11},
                                   {"Tс, сек", 11},
                                   {"dT, %", 9},
                                   {"Tс.min, сек", 10},
                                   {"Tс.max, сек", 10},
                                   {"+/-", 3}});
}

TFormReportTestOC::TFormReportTestOC() {
    rlbNameRegim->Text = "\"Результаты проверки\"";
    rlbNameModul->Text = "(Токовая защита)";
    const TReportFont table = OvercurrentTableFont();

    // Parameters and the stages, under the title (and the comment when there is one).
    TReportBand& p = AddBand("rbandParam", TBandKind::Child, 30);
    // The parameters belong right under the comment, so the band is moved before later bands are
    // added: the helper only handles the last one.
    MoveLastBandAfter(*this, rbandComent->Name);
    rbandParam = &p;
    double y = 2;
    p.AddLabel("rlbParam", 1, y, std::string("Параметры проверки") + ":", ReportHeadFont());
    y += kRow + 1;
    rlbTypKZ = &AddCaptionedValue(p, "rlbLTypKZ", 6, y, "Вид повреждения", BaseFont(10), "rlbTypKZ",
                                  BaseFont(10, true));
    rlbUf = &AddCaptionedValue(p, "rlbLUf", 80, y, "Uф", BaseFont(10), "rlbUf", TableFont(10));
    rlbAngleI = &AddCaptionedValue(p, "rlbLAngleI", 130, y, "Угол I", BaseFont(10), "rlbAngleI",
                                   TableFont(10));
    y += kRow + 2;
    p.AddLabel("rlbLHIT", 1, y, std::string("Характеристика") + ":", ReportHeadFont());
    y += kRow + 1;
    rmHITHead = &p.AddMemo("rmHITHead", kTableLeft + 2, y, kTableWidth, table);
    rmHITHead->Lines = OvercurrentStageHeader();
    // The body starts below however many heading lines there are. With the present captions there
    // are two, so a changed width or caption moves the body by itself.
    y += ReportLineHeight(table) * static_cast<double>(rmHITHead->Lines.size()) + 0.5;
    rmHIT = &p.AddMemo("rmHIT", kTableLeft + 2, y, kTableWidth, table);

    // The picture of the characteristic.
    TReportBand& d = *rbandDetail;
    d.AddLabel("rlbResults", 1, 2, std::string("Результаты проверки") + ":", ReportHeadFont());
    rplT = &d.AddLabel("rplT", kTableLeft, 8, "t, сек", BaseFont(9));
    rimHIT = &d.AddImage("rimHIT", kTableLeft + 8, 13, kOcPictureWidthMm, kOcPictureHeightMm);
    // The caption ends flush with the picture: left edge 4 + 8 + 160 - 20 = 152, width 20, right
    // edge 172, the same as 12 + 160. Its text is empty here.
    rplI = &d.AddLabel("rplI", kTableLeft + 8 + kOcPictureWidthMm - 20, 14 + kOcPictureHeightMm, "",
                       BaseFont(9), TReportAlign::Right, 20);
    // The picture ends at 113 and the caption below it starts at 114, so a height of 120 leaves 6
    // for that caption.
    d.Height = 20 + kOcPictureHeightMm;

    // The point table under the binary inputs, which this page leaves out.
    rbandBinarTrip->Enabled = false;
    TReportBand& r = AddBand("rbandRes", TBandKind::Child, 10);
    rbandRes = &r;
    rmResultHead = &r.AddMemo("rmResultHead", kTableLeft + 2, 1, kTableWidth, table);
    rmResultHead->Lines = OvercurrentResultHeader();
    rmResult = &r.AddMemo(
        "rmResult", kTableLeft + 2,
        1 + ReportLineHeight(table) * static_cast<double>(rmResultHead->Lines.size()) + 0.5,
        kTableWidth, table);

    // Added last, so that the tester follows the point table.
    rlbNameControl = &AddTesterBand(*this, "rbandNameControl", "rlbLNameControl", rbandNameControl);
}
