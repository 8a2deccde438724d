/*
 * Builds the layout of two report pages that share one detail band. The base constructor runs
 * first: it places the picture and the system 1 rows, and leaves sideY_ at the next free row, from
 * which TFormReportTestSyn continues the side column. Each derived page then adds two table bands,
 * made of a header memo over an initially empty table memo, and a closing band for the name.
 * Header lines are put together from cells of text and width, and the columns line up only while
 * those widths agree from line to line.
 */
#include "testsys/modules/synchro/FormReportTestSyn.h"

#include "testsys/modules/synchro/SynchroReportLines.h"

namespace {

constexpr double kRow = 5;
constexpr double kPictureLeft = 6;
constexpr double kPictureTop = 8;
// Value labels stand 7 pixels of the form to the right of their captions.
constexpr double kValueGap = 7 * 25.4 / 96;

TReportFont Head() {
    return TFormReport::BaseFont(10, true, true);
}

using Cells = std::vector<std::pair<std::string, int>>;

void AddLines(std::vector<std::string>& to, const std::vector<std::string>& lines) {
    to.insert(to.end(), lines.begin(), lines.end());
}

// Flattens the groups in the order given, so single cells and the three-column groups of
// PointCells can be mixed in one header line.
Cells Joined(std::initializer_list<Cells> parts) {
    Cells all;
    for (const Cells& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

/// The U, Phi and f columns of one point (dU, dPhi, df with `delta`), marked by `mark` ("",
/// " K" for the command, " B" for the closing).
Cells PointCells(const std::string& mark, bool delta) {
    // With mark " K" and delta set, the first cell reads "dU K, В". The widths 7, 7 and 6 make 20,
    // and two places for the gaps between cells give the 22 of the title cell above them.
    const std::string d = delta ? "d" : "";
    return {
        {d + "U" + mark + ", В", 7}, {d + "Phi" + mark + ", °", 7}, {d + "f" + mark + ", Гц", 6}};
}

/// The three header lines of a manual table over two points: their titles, their deviations
/// with the rates and verdicts, their values.
std::vector<std::string> ManualHead(const std::string& number, const std::string& title1,
                                    const std::string& mark1, const std::string& title2,
                                    const std::string& mark2, const std::string& dUdt,
                                    const std::string& dfdt) {
    // Empty cells as wide as the rate, expected, actual and verdict columns of the middle line.
    // They keep the first and third lines aligned with it, so a width changed there must change
    // here too.
    const Cells blanks{{"", 6}, {"", 6}, {"", 11}, {"", 11}, {"", 1}};
    std::vector<std::string> head{
        HeaderLine(Joined({{{"", 3}, {title1, 22}, {title2, 22}}, blanks}))};
    AddLines(head, HeaderRows(Joined(
                       {{{number, 3}},
                        PointCells(mark1, true),
                        PointCells(mark2, true),
                        {{dUdt, 6}, {dfdt, 6}, {"Ожидаемое", 11}, {"Реальное", 11}, {"+/-", 1}}})));
    AddLines(head, HeaderRows(Joined(
                       {{{"", 3}}, PointCells(mark1, false), PointCells(mark2, false), blanks})));
    // The separator goes last, directly above the first table row, and counts as a header line
    // when TableBand works out the height.
    head.push_back(ManualSeparatorLine());
    return head;
}

/// A child band with a memo of header lines over the table memo.
TReportBand& TableBand(TFormReport& page, const std::string& band, const std::string& head,
                       const std::string& memo, const std::vector<std::string>& headLines,
                       TReportItem*& headItem, TReportItem*& memoItem) {
    TReportBand& b = page.AddBand(band, TBandKind::Child, 4);
    headItem = &b.AddMemo(head, 6, 2, 175, SynchroTableFont());
    headItem->Lines = headLines;
    // The table memo starts where the header text ends, so its place follows the number of header
    // lines: four lines put it four line heights below the 2 mm margin. Both memos use the same
    // font and left edge, which keeps the columns under their headings.
    const double top =
        2 + ReportLineHeight(SynchroTableFont()) * static_cast<double>(headLines.size());
    memoItem = &b.AddMemo(memo, 6, top, 175, SynchroTableFont());
    return b;
}

}  // namespace

// Columns are aligned by character count alone, so this has to stay a fixed-pitch font. TableBand
// also measures the line height with it.
TReportFont SynchroTableFont() {
    return {"Courier New", 8, false, false};
}

TFormReportSynBase::TFormReportSynBase() {
    rbandBinarTrip->Enabled = false;
    TReportBand& d = *rbandDetail;
    d.AddLabel("rlbWindow", 1, 2, "Окно синхронизации:", Head());
    rimWindowSynchro = &d.AddImage("rimWindowSynchro", kPictureLeft, kPictureTop,
                                   kSynchroPictureWidthMm, kSynchroPictureHeightMm);
    rlbNameRegim->Text = "\"Проверка\"";
    rlbNameModul->Text = "(Синхронизатор)";
    // The side column starts at 6 + 112 + 4 = 122 mm, level with the top of the picture. Both
    // fields must be set before the first SideCaption or SideValue call, as these read them.
    sideLeft_ = kPictureLeft + kSynchroPictureWidthMm + 4;
    sideY_ = kPictureTop;
    TReportItem& mode = d.AddLabel("rlbRegim", 70, 2, "Режим проверки:", Head());
    rlbRegimTest = &d.AddLabel("rlbRegimTest", 0, 2, "", BaseFont(10));
    rlbRegimTest->AnchorRightOf = mode.Name;
    rlbRegimTest->AnchorGap = kValueGap;
    SideCaption("rlbSys1", "Система 1:", true);
    SideCaption("rlbLU1", "U1, В");
    rlbU1 = &SideValue("rlbU1");
    SideCaption("rlbLPhi1", "Phi1, °");
    rlbPhi1 = &SideValue("rlbPhi1");
    SideCaption("rlbLF1", "f1, Гц");
    rlbF1 = &SideValue("rlbF1");
    // One heading and three values have moved sideY_ from 8 to 28; with this gap a derived page
    // starts its own rows at 30.
    sideY_ += 2;
}

// A heading stands at the column edge and takes a row of its own. An ordinary caption is indented
// by 4 mm and leaves sideY_ alone, so the SideValue call that follows lands on the same row and
// moves on.
TReportItem& TFormReportSynBase::SideCaption(const std::string& name, const std::string& text,
                                             bool head) {
    TReportItem& item = rbandDetail->AddLabel(name, sideLeft_ + (head ? 0 : 4), sideY_, text,
                                              head ? Head() : BaseFont(10));
    if (head) sideY_ += kRow;
    return item;
}

TReportItem& TFormReportSynBase::SideValue(const std::string& name) {
    TReportItem& item = rbandDetail->AddLabel(name, sideLeft_ + 26, sideY_, "", TableFont(10),
                                              TReportAlign::Right, 24);
    sideY_ += kRow;
    return item;
}

// Hands the name label back through nameLabel, for the caller to keep in its own member. The label
// is anchored to the caption by name, so its x of 0 is not its final place.
TReportBand& TFormReportSynBase::AddTesterBand(const std::string& bandName,
                                               TReportItem*& nameLabel) {
    TReportBand& b = AddBand(bandName, TBandKind::Child, 10);
    TReportItem& caption = b.AddLabel(bandName + "Caption", 1, 3, "Проверяющий:", Head());
    nameLabel = &b.AddLabel("rlbNameControl", 0, 3, "", BaseFont(10));
    nameLabel->AnchorRightOf = caption.Name;
    nameLabel->AnchorGap = kValueGap;
    b.NewPageAfter = true;
    return b;
}

TFormReportTestSyn::TFormReportTestSyn() {
    rlbSpeed = &SideCaption("rlbSpeed", "Скорость:", true);
    // Captions and values alternate in RateItems, which lets the rates be handled as one group;
    // the two values are also kept under their own names.
    RateItems[0] = &SideCaption("rlbLdUdt", "dU/dt, В/с");
    RateItems[1] = rlbdUdt = &SideValue("rlbdUdt");
    RateItems[2] = &SideCaption("rlbLdfdt", "df/dt, Гц/c");
    RateItems[3] = rlbdfdt = &SideValue("rlbdfdt");
    sideY_ += 2;
    // Same order as the block of TModelParams, so index k means the same parameter in both: 0 is
    // Tj and 10 is UrMax.
    static const char* const kCaptions[11] = {
        "Tj, с",  "Tт, c",    "k р.ч.о, о.е", "µ min, о.е",  "µ max, о.е", "kоп, о.е",
        "Td0, с", "k0u, о.е", "k1u, о.е",     "Uр.min, о.е", "Uр.max, о.е"};
    rlbTurbine = &SideCaption("rlbTurbine", "Турбина:", true);
    for (size_t k = 0; k < 11; ++k) {
        // Index 6 is Td0, the first generator parameter, so the second heading goes in just before
        // its row.
        if (k == 6) rlbGenerator = &SideCaption("rlbGenerator", "Генератор:", true);
        ModelCaptions[k] = &SideCaption("rlbLModel" + std::to_string(k), kCaptions[k]);
        ModelValues[k] = &SideValue("rlbModel" + std::to_string(k));
    }
    // Shown in the nonlinear mode only.
    for (TReportItem* item : {rlbTurbine, rlbGenerator}) item->Visible = false;
    // Hiding comes after the layout, so the rows keep the places they were given and can be shown
    // again without moving anything.
    for (size_t k = 0; k < 11; ++k) ModelCaptions[k]->Visible = ModelValues[k]->Visible = false;

    std::vector<std::string> windowHead = HeaderRows({{"№", 3},
                                                      {"dU, В", 6},
                                                      {"dPhi, °", 6},
                                                      {"df, Гц", 6},
                                                      {"U2, В", 6},
                                                      {"Phi2, °", 6},
                                                      {"f2, Гц", 6},
                                                      {"Phi K, °", 6},
                                                      {"Phi B, °", 6},
                                                      {"Ожидаемое", 11},
                                                      {"Реальное", 11},
                                                      {"+/-", 1}});
    rbandWindow = &TableBand(*this, "rbandWindow", "rmTPHead", "rmTP", windowHead, rmTPHead, rmTP);

    std::vector<std::string> modelHead{HeaderLine({{"", 3},
                                                   {"Стартовая точка", 22},
                                                   {"Команда на включение", 22},
                                                   {"Включение выключателя", 22},
                                                   {"", 1}})};
    AddLines(modelHead, HeaderRows(Joined({{{"№", 3}},
                                           PointCells("", true),
                                           PointCells(" K", true),
                                           PointCells(" B", true),
                                           {{"+/-", 1}}})));
    // Repeats the widths of the line above with the plain names, so each table column is headed by
    // a deviation over its value.
    AddLines(modelHead, HeaderRows(Joined({{{"", 3}},
                                           PointCells("", false),
                                           PointCells(" K", false),
                                           PointCells(" B", false),
                                           {{"", 1}}})));
    modelHead.push_back(ModelSeparatorLine());
    rbandModel = &TableBand(*this, "rbandModel", "rmTPMHead", "rmTPM", modelHead, rmTPMHead, rmTPM);

    rbandControlName = &AddTesterBand("rbandControlName", rlbNameControl);
}

// Adds nothing to the side column. Both tables take their headings from ManualHead and so share
// their column widths; the first covers the start and end points, the second the command and the
// closing.
TFormReportManualSyn::TFormReportManualSyn() {
    const std::vector<std::string> head1 =
        ManualHead("№", "Стартовая точка", "", "Конечная точка", "", "dU/dt, В/с", "df/dt, Гц/с");
    ChildBand1 = &TableBand(*this, "ChildBand1", "rmTP1Head", "rmTP1", head1, rmTP1Head, rmTP1);

    // The second table's rate headings stand shorter.
    const std::vector<std::string> head2 = ManualHead(
        "", "Команда на включение", " K", "Включение выключателя", " B", "dU/dt,", "df/dt");
    ChildBand2 = &TableBand(*this, "ChildBand2", "rmTP2Head", "rmTP2", head2, rmTP2Head, rmTP2);

    ChildBand3 = &AddTesterBand("ChildBand3", rlbNameControl);
}
