/*
 * Builds the protocol page in its constructor and later fits its tables to the texts put into
 * them. Each test section goes through AddSection, which makes a band with a heading and a table
 * and returns pointers to them, so that later code can fill the cells without looking anything up
 * by name. New bands go to the end of the report, so the order of the calls is the print order
 * except where MoveLastBandBefore shifts a band. FitTables works on whatever Sections lists and
 * has to run after the cells are filled, because it measures their texts.
 */
#include "testsys/modules/mrzs/FormReportMRZC.h"

#include <algorithm>
#include <utility>

#include "testsys/modules/relays/FormReportTestOC.h"

namespace {

// Page lengths in this code are in mm; only font sizes are in points.
constexpr double kRowHeight = 5;
constexpr double kTableLeft = 4;
// Labels that follow a caption stand 7 pixels of the form to the right of its text.
constexpr double kValueGap = 7 * 25.4 / 96;

using Columns = std::vector<std::pair<std::string, double>>;

// The heading style shared by the section titles and the bold captions.
TReportFont Head() {
    return TFormReport::BaseFont(10, true, true);
}

/// Moves the band last added to stand right before the band named `before`.
void MoveLastBandBefore(TReport& report, const std::string& before) {
    // A name that is not found leaves the band at the end. The elements are pointers, so a
    // reference to the band taken before the move still refers to it afterwards.
    auto& bands = report.Bands;
    const auto at =
        std::find_if(bands.begin(), bands.end(), [&](const auto& b) { return b->Name == before; });
    if (at == bands.end()) return;
    // The position is kept as an index because pop_back and insert can invalidate the iterator.
    const auto index = at - bands.begin();
    auto band = std::move(bands.back());
    bands.pop_back();
    bands.insert(bands.begin() + index, std::move(band));
}

/// A section band: the heading, then a table with a header row and `rows` rows. An empty
/// caption heads a mark column.
TMrzsReportSection AddSection(TReport& report, const std::string& band, const std::string& label,
                              const std::string& heading, const Columns& columns, size_t rows) {
    // Needs at least one column, since the first one is addressed directly, and a band name that
    // starts with a five-letter prefix.
    TMrzsReportSection s;
    s.Band = &report.AddBand(band, TBandKind::Detail, 10);
    s.Heading = &s.Band->AddLabel(label, 1, 2, heading, Head());
    std::vector<TReportColumn> cols;
    for (const auto& [caption, width] : columns)
        cols.push_back(
            {width, caption.empty() ? TReportAlign::Center : TReportAlign::Right, caption});
    // The first column holds the row's name or its leading value, so it is left-aligned even when
    // its caption is empty and the loop has centred it.
    cols.front().Align = TReportAlign::Left;
    // The table's name is the band's name with its first five letters replaced: "rbandAPV" gives
    // "rtabAPV".
    s.Table = &s.Band->AddTable("rtab" + band.substr(5), kTableLeft, 8, std::move(cols), rows,
                                kRowHeight, TFormReport::TableFont(9));
    // The band's height follows from the table: 8 mm above it for the heading, the table itself,
    // and 2 mm below. It is taken once here, so rows added to the table later would not enlarge
    // the band.
    s.Band->Height = 8 + s.Table->ExtentHeight() + 2;
    return s;
}

const std::string kMark;  // the header cell above a mark column

/// Room between a cell's frame and its text on either side, with a little to spare.
constexpr double kCellMargin = 2.5;
/// The smallest table font the fitting goes down to, points.
constexpr double kSmallestTableFont = 6;

/// What each column of a table needs for its header (bold) and its cells, mm.
std::vector<double> ColumnNeeds(const TReportItem& t) {
    // Headers are measured in bold because bold text is wider; measuring them in the cell font
    // would give a column too narrow for its caption.
    TReportFont bold = t.Font;
    bold.Bold = true;
    std::vector<double> need(t.Columns.size());
    for (size_t c = 0; c < t.Columns.size(); ++c) {
        double w = t.Columns[c].Header.empty() ? 0 : ReportTextWidth(bold, t.Columns[c].Header);
        // A row may have fewer cells than the table has columns; the absent cells simply claim no
        // room.
        for (const auto& row : t.Cells)
            if (c < row.size() && !row[c].empty()) w = std::max(w, ReportTextWidth(t.Font, row[c]));
        // A column without any text needs 0, so its whole designed width counts as room that other
        // columns may take.
        need[c] = w > 0 ? w + kCellMargin : 0;
    }
    return need;
}

/// Widens the columns to their needs within `available` mm; false when the needs alone are
/// wider.
bool FitColumns(TReportItem& t, double available) {
    // Columns are first widened to their needs and then, if the table is too wide, narrowed again.
    // For example, widths 30 and 10 with needs 20 and 10 make a total of 40 and a spare of 10.
    // With 35 available, take is (40 - 35) / 10 = 0.5, and the widths become 25 and 10. No column
    // ends below its need.
    const std::vector<double> need = ColumnNeeds(t);
    double total = 0, spare = 0;
    for (size_t c = 0; c < need.size(); ++c) {
        TReportColumn& col = t.Columns[c];
        col.Width = std::max(col.Width, need[c]);
        total += col.Width;
        spare += col.Width - need[c];
    }
    if (total <= available) return true;
    // total - spare is the sum of the needs. This test also guards the division below: with spare
    // 0 and total over the limit, it returns here. The columns are already widened at this point,
    // so a caller that tries again must first restore them.
    if (total - spare > available) return false;
    // The room over the page's width comes from each column's spare, in proportion.
    const double take = (total - available) / spare;
    for (size_t c = 0; c < need.size(); ++c) {
        TReportColumn& col = t.Columns[c];
        col.Width -= (col.Width - need[c]) * take;
    }
    return true;
}

}  // namespace

TFormReportMRZC::TFormReportMRZC() {
    rlbNameRegim->Text = "\"МРЗС-05М\"";
    // The band is disabled but stays in the report, because its name still marks the place for the
    // test point table further down.
    rbandBinarTrip->Enabled = false;  // the binary inputs are not part of this page

    // The device and the results label, under the title (and the comment).
    TReportBand& g = AddBand("rbandGeneral", TBandKind::Detail, 24);
    // Each move puts the band directly before rbandDetail, so the general band, moved first, ends
    // up above the trip and return band, moved second.
    MoveLastBandBefore(*this, rbandDetail->Name);
    rbandGeneral = &g;
    g.AddLabel("rlbPrystrij", 1, 2, std::string("Устройство") + ":", Head());
    // The caption's name is read after another label has been added to the band, so this code
    // relies on items keeping their addresses as the band grows.
    TReportItem& name = g.AddLabel("rlbNameDevice", 6, 8, "Название устройства", BaseFont(10));
    // The value is tied to the caption by name, so it follows the end of the caption's text;
    // renaming the caption item carries over by itself.
    rlbNumberDevice = &g.AddLabel("rlbNumberDevice", 0, 8, "", BaseFont(10, true));
    rlbNumberDevice->AnchorRightOf = name.Name;
    rlbNumberDevice->AnchorGap = kValueGap;
    TReportItem& number = g.AddLabel("rlbNumDevice", 6, 13, "Номер устройства", BaseFont(10));
    rlbSerNum = &g.AddLabel("rlbSerNum", 0, 13, "", BaseFont(10, true));
    rlbSerNum->AnchorRightOf = number.Name;
    rlbSerNum->AnchorGap = kValueGap;
    rlbResult = &g.AddLabel("rlbResult", 1, 19, std::string("Результаты проверки") + ":", Head());
    rlbNoControl =
        &g.AddLabel("rlbNoControl", 0, 19, "Проверка устройства не осуществлялась", BaseFont(10));
    rlbNoControl->AnchorRightOf = rlbResult->Name;
    rlbNoControl->AnchorGap = kValueGap;
    // Hidden from the start; it shares the line with the results caption and has to be made
    // visible by whoever fills the page.
    rlbNoControl->Visible = false;

    TripReturn = AddSection(*this, "rbandTripReturn", "rlbHTripReturn",
                            "Характеристики срабатывания / возврата",
                            {{"Ступень", 16},
                             {"Iс.р.уст, А", 21},
                             {"Iс.р, А", 25},
                             {"dIс.р, %", 17},
                             {"dIс.р.доп, %", 22},
                             {kMark, 7},
                             {"Iв.р, A", 25},
                             {"Kв", 14},
                             {"Кв.доп", 24},
                             {kMark, 7}},
                            3);
    MoveLastBandBefore(*this, rbandDetail->Name);

    // The picture of the time characteristic in the detail band.
    TReportBand& d = *rbandDetail;
    rlbTimeH = &d.AddLabel("rlbTimeH", 1, 2, "Временная характеристика", Head());
    d.AddLabel("rplT", kTableLeft, 8, "t, сек", BaseFont(9));
    constexpr double wMm = 160, hMm = 100;
    // The 160 by 100 mm frame has the same 1.6 ratio as the 640 by 400 pixel drawing, so the
    // picture is not distorted. Changing one size requires changing the other.
    rimHIT = &d.AddImage("rimHIT", kTableLeft + 8, 13, wMm, hMm);
    // The axis label is right-aligned in a 20 mm box that starts at 4 + 8 + 160 - 20 = 152 mm, so
    // it ends at 172 mm, level with the right edge of the picture.
    d.AddLabel("rplI", kTableLeft + 8 + wMm - 20, 14 + hMm, "I, A", BaseFont(9),
               TReportAlign::Right, 20);
    d.Height = 20 + hMm;

    // The table of the test points, printed with the picture.
    TReportBand& t = AddBand("rbandTableTimeMSZ", TBandKind::Child, 10);
    MoveLastBandBefore(*this, rbandBinarTrip->Name);
    rbandTableTimeMSZ = &t;
    const TReportFont table = OvercurrentTableFont();
    const double memoWidth = Page.BodyWidth() - kTableLeft - 2;  // up to the right margin
    rmResultHead = &t.AddMemo("rmResultHead", kTableLeft + 2, 1, memoWidth, table);
    rmResultHead->Lines = OvercurrentHeaderLines({{"№", 3},
                                                  {"I, о.е", 7},
                                                  {"I, A", 8},
                                                  {"Tс.уст, сек", 11},
                                                  {"Tс, сек", 11},
                                                  {"dT, %", 9},
                                                  {"Tс.min, сек", 10},
                                                  {"Tс.max, сек", 10},
                                                  {"+/-", 3}});
    // The point lines start half a millimetre below the header memo. Their top is computed from
    // the number of header lines, so the header has to be filled first. Both memos share font,
    // left edge and width, which keeps their columns aligned.
    rmResult = &t.AddMemo(
        "rmResult", kTableLeft + 2,
        1 + ReportLineHeight(table) * static_cast<double>(rmResultHead->Lines.size()) + 0.5,
        memoWidth, table);

    // From here on the sections are appended without a move, so they print in the order of these
    // calls.
    const Columns acceleration = {{"I, A", 22},  {"Tу.уст, с", 25}, {"Tу, c", 30},
                                  {"dT, с", 22}, {"dTдоп, с", 25},  {kMark, 7}};
    TimePryscorena_KZ = AddSection(*this, "rbandTimePryscorena_KZ", "rlbPryscorenjaMCZ",
                                   "Ускорение МТЗ", acceleration, 1);
    TimePryscorena = AddSection(*this, "rbandTimePryscorena", "rlbPryscorenaMCZ", "Ускоренная МТЗ",
                                acceleration, 1);
    BlockMSZ = AddSection(*this, "rbandBlockMSZ", "rlbBlockMCZ", "Блокировка МТЗ",
                          {{"Ступень", 20}, {"Результат", 25}}, 2);
    BlockPryscorMSZ2 = AddSection(*this, "rbandBlockPryscorMSZ2", "rlbBlockPryscoreMSZ",
                                  std::string("Блокировка ускорения") + " " + "МТЗ",
                                  {{"", 20}, {"Результат", 25}}, 1);

    // The current and voltage sections have the same nine columns and differ only in the captions
    // that carry a unit, so the widths are kept in one place.
    const auto organ = [](const std::string& setting, const std::string& trip,
                          const std::string& dev, const std::string& allowed,
                          const std::string& ret) {
        return Columns{{setting, 26}, {trip, 23}, {dev, 18},      {allowed, 22}, {kMark, 7},
                       {ret, 23},     {"Kв", 14}, {"Кв.доп", 24}, {kMark, 7}};
    };
    IOrgan =
        AddSection(*this, "rbandIOrgan", "rlbIZZ", std::string("Токовый орган") + " ЗЗ",
                   organ("Iс.р.уст, мА", "Iс.р, мА", "dIс.р, %", "dIс.р.доп, %", "Iв.р, мA"), 1);
    UOrgan = AddSection(*this, "rbandUOrgan", "rlbUZZ", std::string("Орган напряжения") + " ЗЗ",
                        organ("Uс.р.уст, В", "Uс.р, В", "dUс.р, %", "dUс.р.доп, %", "Uв.р, В"), 1);
    POrgan = AddSection(*this, "rbandPOrgan", "rlbPZZ", "Орган направления мощности",
                        {{"3I0, мА", 15},
                         {"3U0, В", 15},
                         {"Phi с.р, °", 28},
                         {"Phi м.ч, °", 16},
                         {"Phi с.р.доп, °", 28},
                         {kMark, 6},
                         {"Phi в.р, °", 28},
                         {std::string("Kв") + ", °", 24},
                         {std::string("Кв.доп") + ", °", 16},
                         {kMark, 6}},
                        1);

    // The second column also has an empty caption, so AddSection centres it; the first is set back
    // to the left.
    const Columns times = {{"", 12},       {"", 58},           {"Tс.уст, с", 20}, {"Tс, с", 25},
                           {"dTс, с", 18}, {"dTс.доп, с", 22}, {kMark, 7}};
    TimeNZZ = AddSection(*this, "rbandTimeNZZ", "rlbTimeHsZZ",
                         std::string("Временные характеристики") + " ЗЗ", times, 3);
    TimeZZ = AddSection(*this, "rbandTimeZZ", "rlbTimeHZZ",
                        std::string("Временная характеристика") + " ЗЗ", times, 1);
    BlockNZZ = AddSection(*this, "rbandBlockNZZ", "rlbBlockZZ", "Блокировка ЗЗ",
                          {{"", 20}, {"Результат", 25}}, 1);

    const Columns ratio = {
        {"Kуст", 25}, {"Kс.р", 25}, {"dKс.р, %", 22}, {"dKс.р.доп, %", 25}, {kMark, 7}};
    const Columns time = {
        {"Tс.уст, с", 25}, {"Tс, с", 25}, {"dTс, с", 22}, {"dTс.доп, с", 25}, {kMark, 7}};
    TripZOP = AddSection(*this, "rbandTripZOP", "rlbPOZOP", "Пусковой орган ЗОП", ratio, 1);
    TimeZOP =
        AddSection(*this, "rbandTimeZOP", "rlbTimeHZOP", "Временная характеристика ЗОП", time, 1);
    BlockZOP = AddSection(*this, "rbandBlockZOP", "rlbNBlockZOP", "Блокировка ЗОП",
                          {{"", 20}, {"Результат", 25}}, 1);

    const Columns namedTimes = {{"", 25},       {"Tс.уст, с", 25},  {"Tс, с", 25},
                                {"dTс, с", 22}, {"dTс.доп, с", 25}, {kMark, 7}};
    APV = AddSection(*this, "rbandAPV", "rlbTimeHAPV",
                     std::string("Временные характеристики") + " АПВ", namedTimes, 4);
    BlockAPV = AddSection(*this, "rbandBlockAPV", "rlbNBlockAPV", "Блокировка АПВ",
                          {{"", 20}, {"Результат", 25}}, 1);
    POPRVV = AddSection(
        *this, "rbandPOPRVV", "rlbPOPRVV", "Пусковой орган УРОВ",
        {{"Ic.р.уст, A", 25}, {"Iс.р, A", 25}, {"dIс.р, %", 22}, {"dIс.р.доп, %", 25}, {kMark, 7}},
        1);
    TimePRVV1 = AddSection(*this, "rbandTimePRVV1", "rlbTimeHPRVV1",
                           std::string("Временные характеристики УРОВ") + " 1", namedTimes, 4);
    TimePRVV2 = AddSection(*this, "rbandTimePRVV2", "rlbTimeHPRVV2",
                           std::string("Временные характеристики УРОВ") + " 2", namedTimes, 4);

    TReportBand& n = AddBand("rbandNameControl", TBandKind::Detail, 10);
    rbandNameControl = &n;
    TReportItem& caption =
        n.AddLabel("rlbControler", 1, 3, std::string("Проверяющий") + ":", Head());
    rlbNameControl = &n.AddLabel("rlbNameControl", 0, 3, "", BaseFont(10));
    rlbNameControl->AnchorRightOf = caption.Name;
    rlbNameControl->AnchorGap = kValueGap;
    // Set on the last band, so the break comes after the tester's name and not inside the page.
    n.NewPageAfter = true;  // the next page of the protocol starts on a fresh sheet
}

// FitTables sees only the sections named here, so a section added to the constructor must be added
// to this list too. The pointers refer to members and are valid as long as the form is.
std::vector<const TMrzsReportSection*> TFormReportMRZC::Sections() const {
    return {&TripReturn,
            &TimePryscorena_KZ,
            &TimePryscorena,
            &BlockMSZ,
            &BlockPryscorMSZ2,
            &IOrgan,
            &UOrgan,
            &POrgan,
            &TimeNZZ,
            &TimeZZ,
            &BlockNZZ,
            &TripZOP,
            &TimeZOP,
            &BlockZOP,
            &APV,
            &BlockAPV,
            &POPRVV,
            &TimePRVV1,
            &TimePRVV2};
}

// Each failed attempt puts the designed widths back before the font shrinks by half a point;
// otherwise the columns would keep the widths that the larger font required. A table at 9 points
// is tried at 9, 8.5 and so on down to 6. If 6 points still do not fit, the loop ends with the
// columns at least as wide as their texts.
void TFormReportMRZC::FitTables() {
    const double available = Page.BodyWidth() - kTableLeft;
    for (const TMrzsReportSection* s : Sections()) {
        TReportItem& t = *s->Table;
        const std::vector<TReportColumn> design = t.Columns;
        while (!FitColumns(t, available) && t.Font.Size > kSmallestTableFont) {
            t.Columns = design;
            t.Font.Size -= 0.5;
        }
    }
}
