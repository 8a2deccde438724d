/*
 * Prints a table as plain text: each relay is one fixed-width line of a memo, and the headings
 * above are separate labels placed by character position. ColumnLeft and ColumnsWidth turn
 * character counts into millimetres, AddHeading uses them to centre a label over its field, and
 * SingleReleReportLine builds a line with matching widths. The font size, the field widths and the
 * heading positions therefore form one agreement and must change together. The constructor creates
 * the bands, and SetNames fills the three configuration names afterwards.
 */
#include "testsys/modules/relays/FormReportSingleRele.h"

#include "graphlib/core/TextUtils.h"
#include "testsys/modules/relays/DataSimpleRele.h"
#include "testsys/shell/config/ConfigGeneral.h"

namespace {

constexpr double kMemoLeft = 2;                                 // mm from the band's left edge
constexpr double kMemoFontSize = 9;                             // points, Courier New
// A Courier New character is 0.6 of the font size wide, so at 9 points it takes 5.4 points, or
// 1.905 mm.
constexpr double kCharWidth = kMemoFontSize * 0.6 * 25.4 / 72;  // mm per character
constexpr double kHeadTop = 1.5, kHeadSecondRow = 6.5, kHeadHeight = 11.5;

std::string Value(double x, int decimals) {
    // Exactly 0 stands for "no value" and prints as a dash padded to the same 8 characters, so the
    // columns after it do not shift. A tiny non-zero value is still formatted as a number.
    return x == 0 ? FitToWidth("   -   ", 8) : FormatFloatWidth(x, 8, decimals);
}

}  // namespace

double TFormReportSingleRele::ColumnLeft(int column) {
    // Column 35, for example, lies at 2 + 35 * 1.905 = 68.675 mm.
    return kMemoLeft + column * kCharWidth;
}

double TFormReportSingleRele::ColumnsWidth(int chars) {
    return chars * kCharWidth;
}

TReportItem& TFormReportSingleRele::AddHeading(const std::string& name, const std::string& text,
                                               int first, int chars, double top) {
    return rbandRes->AddLabel(name, ColumnLeft(first), top, text, BaseFont(8), TReportAlign::Center,
                              ColumnsWidth(chars));
}

TFormReportSingleRele::TFormReportSingleRele() {
    rlbNameRegim->Text = "\"Промежуточные реле\"";

    TReportBand& d = *rbandDetail;
    const TReportFont head = BaseFont(10, true, true), label = BaseFont(10), value = TableFont(10);
    rlbPrystryj = &d.AddLabel("rlbPrystryj", 1, 2, "Устройство:", head);
    const char* labels[3] = {"Станция / подстанция", "Присоединение", "Устройство"};
    const char* names[3] = {"rlbStation", "rlbFider", "rlbDevice"};
    TReportItem** values[3] = {&rlbStation, &rlbFider, &rlbDevice};
    for (int k = 0; k < 3; ++k) {
        const double top = 8 + 5.5 * k;
        d.AddShape(std::string("rshLabel") + std::to_string(k), 1, top, 48, 5.5);
        d.AddShape(std::string("rshValue") + std::to_string(k), 49, top, 136, 5.5);
        // Adding 3 to the C string skips "rlb", so "rlbStation" gives the caption name
        // "rlbLStation".
        d.AddLabel(std::string("rlbL") + (names[k] + 3), 2, top + 1, labels[k], label);
        *values[k] = &d.AddLabel(names[k], 51, top + 1, "", value);
    }
    rlbResult = &d.AddLabel("rlbResult", 1, 27, "Результаты проверки:", head);
    d.Height = 33;

    // The binary inputs are not part of this page.
    rbandBinarTrip->Enabled = false;

    // Headings over the memo's fields: №(2) type(8) designation(10) place(11) pick-up(8)
    // T(8) drop-out(8) T(8) ratio(8), separated by one character.
    rbandRes = &AddBand("rbandRes", TBandKind::Child, 0);
    // The fields take 71 characters and the 8 separators bring the line to 79. The frame adds 1 mm
    // on either side of that.
    rbandRes->AddShape("rshHead", kMemoLeft - 1, 0.5, ColumnsWidth(79) + 2, kHeadHeight);
    // Headings that span both rows are set halfway, at 4 mm.
    const double mid = (kHeadTop + kHeadSecondRow) / 2;
    rlbNumber = &AddHeading("rlbNumber", "№", 0, 2, mid);
    rlbType = &AddHeading("rlbType", "Тип реле", 3, 8, mid);
    rlbNote = &AddHeading("rlbNote", "Обозначение", 12, 10, mid);
    rlbLocation = &AddHeading("rlbLocation", "Размещение", 23, 11, mid);
    // A group heading covers two 8-character fields and the separator between them, 17 characters
    // in all. The value headings beneath are created blank.
    rlbTrip = &AddHeading("rlbTrip", "Срабатывание", 35, 17, kHeadTop);
    rlbVTrip = &AddHeading("rlbVTrip", "", 35, 8, kHeadSecondRow);
    rlbTTrip = &AddHeading("rlbTTrip", "T, сек", 44, 8, kHeadSecondRow);
    rlbReturn = &AddHeading("rlbReturn", "Возврат", 53, 17, kHeadTop);
    rlbVReturn = &AddHeading("rlbVReturn", "", 53, 8, kHeadSecondRow);
    rlbTReturn = &AddHeading("rlbTReturn", "T, сек", 62, 8, kHeadSecondRow);
    rlbKReturn = &AddHeading("rlbKReturn", "K возврата", 71, 8, mid);
    // The memo is one character wider than a full line and starts at 13 mm, 1 mm below the frame.
    rmResult = &rbandRes->AddMemo("rmResult", kMemoLeft, kHeadHeight + 1.5, ColumnsWidth(80),
                                  TableFont(kMemoFontSize));
    rbandRes->Height = kHeadHeight + 3;

    rbandControlName = &AddBand("rbandControlName", TBandKind::Child, 9);
    rlbControler = &rbandControlName->AddLabel("rlbControler", 1, 3, "Проверяющий:", head);
    rplControl = &rbandControlName->AddLabel("rplControl", 0, 3, "", value);
    rplControl->AnchorRightOf = "rlbControler";
    rplControl->AnchorGap = 3;
    rbandControlName->NewPageAfter = true;
}

void TFormReportSingleRele::SetNames(const TConfigGeneral& config) {
    // At 10 points 59 characters take about 125 mm, which fits the 134 mm between the label's left
    // edge and the end of its cell.
    rlbStation->Text = FitToWidth(config.NameStation, 59);
    rlbFider->Text = FitToWidth(config.NameFider, 59);
    rlbDevice->Text = FitToWidth(config.NameDevice, 59);
}

std::string SingleReleReportLine(int number, const TSumResultControl& row, int kind) {
    // Affects only pick-up and drop-out; the times and the ratio have fixed decimals.
    const int d = kind == skCurrent ? 3 : 2;
    const std::string fields[] = {
        FormatFloatWidth(number, 2, 0),
        FitToWidth(row.ParamRele.Type, 8),
        FitToWidth(row.ParamRele.Note, 10),
        FitToWidth(row.ParamRele.Location, 11),
        Value(row.Pickup, d),
        Value(row.PickupTime, 4),
        Value(row.Dropout, d),
        Value(row.DropoutTime, 4),
        Value(row.KReturn, 3),
    };
    std::string line = fields[0];
    // The separator goes before each field but the first, so the line does not end in "|". It
    // fills the one-character gaps that the heading positions allow for.
    for (size_t k = 1; k < std::size(fields); ++k) line += "|" + fields[k];
    return line;
}
