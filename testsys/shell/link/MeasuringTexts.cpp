/*
 * Routes ready texts to panel callbacks and formats readings, which arrive in thousandths, through
 * Fixed. The Show functions skip an unset callback and selectors outside the table.
 */
#include "testsys/shell/link/MeasuringTexts.h"

#include <cstdio>

namespace {

std::string Fixed(double value, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    return buf;
}

}  // namespace

void ShowAnalogInputText(const TAnalogInputPanel& panel, int channel, int quantity,
                         const std::string& text) {
    if (!panel) return;
    if (channel == 0) {
        for (int input = 1; input <= 6; ++input)
            for (int column = 0; column < 6; ++column) panel(input, column, text);
        return;
    }
    if (channel < 1 || channel > 6) return;
    // Quantities 0 to 4 are their own column and 100 goes to column 5; 5 to 99 leave -1, so
    // nothing is written.
    int column = -1;
    if (quantity >= 0 && quantity <= 4) column = quantity;
    if (quantity == 100) column = 5;
    if (column >= 0) panel(channel, column, text);
}

void ShowAngleText(const TAnglePanel& panel, int row, int column, const std::string& text) {
    if (!panel) return;
    if (row == 0) {
        for (int input = 1; input <= 6; ++input)
            for (int other = 1; other <= 6; ++other)
                if (other != input) panel(input, other, text);
        return;
    }
    // Column counts from 0 but row from 1: row 3 with column 2 is input 3 against itself and is
    // refused.
    if (row < 1 || row > 6 || column < 0 || column > 5 || column + 1 == row) return;
    panel(row, column + 1, text);
}

std::string MultimeterText(const TMultimeterReply& r) {
    return Fixed(r.Value / 1000.0, 3) + (r.Unit == 0 ? " В" : " А");
}

std::string AnalogValueText(const TAnalogValueReply& r) {
    return Fixed(r.Value / 1000.0, 3);
}

std::string AngleText(const TAngleReply& r) {
    // Two decimals drop the last digit: 12346 becomes 12.35.
    return Fixed(r.Value / 1000.0, 2) + "°";
}
