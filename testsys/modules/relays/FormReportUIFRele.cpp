/*
 * Rearranges the headings of the inherited relay page and formats its result lines to match. The
 * constructor hides the headings that don't fit, adds new ones and moves the rest to character
 * columns, while the line function joins fields of the same widths with separators. The two halves
 * share no constants, so a width changed in one must be changed in the other.
 */
#include "testsys/modules/relays/FormReportUIFRele.h"

#include "graphlib/core/TextUtils.h"
#include "testsys/modules/relays/DataSimpleRele.h"

namespace {

// An exact zero stands for a missing value and prints as a dash. The spaces after the dash keep it
// away from the right edge of the column.
std::string Value(double x, int width, int decimals) {
    return x == 0 ? FitToWidth("-   ", width) : FormatFloatWidth(x, width, decimals);
}

}  // namespace

TFormReportUIFRele::TFormReportUIFRele() {
    // Fields of a line: №(2) type(6) designation(9) place(11) nominal(6) setting(7) pick-up(7)
    // T(7) drop-out(7) T(7) ratio(5), separated by one character.
    for (TReportItem* old : {rlbNumber, rlbType, rlbTTrip, rlbTReturn, rlbKReturn})
        old->Visible = false;
    // Grouped headings take two levels, 1.5 and 6.5; single headings sit halfway at 4.
    const double top = 1.5, second = 6.5, mid = (top + second) / 2;
    auto place = [](TReportItem* item, int first, int chars, double at) {
        item->Left = ColumnLeft(first);
        item->Width = ColumnsWidth(chars);
        item->Top = at;
    };
    rlbNumberUIF = &AddHeading("rlbNumberUIF", "№", 0, 2, mid);
    rlbTypeUIF = &AddHeading("rlbTypeUIF", "Тип", 3, 6, mid);
    place(rlbNote, 10, 9, mid);
    place(rlbLocation, 20, 11, mid);
    rlbNom = &AddHeading("rlbNom", "", 32, 6, mid);
    rlbUst = &AddHeading("rlbUst", "Уставка", 39, 7, mid);
    // A group heading covers both of its columns and the separator: 7 + 1 + 7 = 15 characters from
    // column 47.
    place(rlbTrip, 47, 15, top);
    place(rlbVTrip, 47, 7, second);
    rlbTTripUIF = &AddHeading("rlbTTripUIF", "T, сек", 55, 7, second);
    place(rlbReturn, 63, 15, top);
    place(rlbVReturn, 63, 7, second);
    rlbKpov = &AddHeading("rlbKpov", "Kв", 79, 5, mid);
    // The frame is looked up by name and skipped if it isn't found. The 11 fields take 74
    // characters and the 10 separators bring the line to 84.
    if (TReportItem* frame = Item("rshHead")) frame->Width = ColumnsWidth(84) + 2;
    rmResult->Width = ColumnsWidth(85);
}

std::string UIFReleReportLine(int number, const TSumResultControl& row, int kind) {
    // Currents get one decimal more than voltages and frequencies, within the same 7 characters.
    const int d = kind == skCurrent ? 3 : 2;
    const std::string fields[] = {
        FormatFloatWidth(number, 2, 0),
        FitToWidth(row.ParamRele.Type, 6),
        FitToWidth(row.ParamRele.Note, 9),
        FitToWidth(row.ParamRele.Location, 11),
        kind == skFrequency ? Value(row.FixedVoltage, 6, 2) : FitToWidth(row.ParamRele.Nominal, 6),
        Value(row.SetPickup, 7, 2),
        Value(row.Pickup, 7, d),
        Value(row.PickupTime, 7, 4),
        Value(row.Dropout, 7, d),
        Value(row.DropoutTime, 7, 4),
        Value(row.KReturn, 5, 3),
    };
    std::string line = fields[0];
    for (size_t k = 1; k < std::size(fields); ++k) line += "|" + fields[k];
    return line;
}
