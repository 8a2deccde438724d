/*
 * Checks a typed port number in two stages, first as an integer from 1 to kMaxPortNumber, then by
 * whether it names a device.
 */
#include "testsys/shell/service/PortNumbers.h"

#include <cstdio>

#include "platform/SerialPort.h"

std::string PortNumberNamesNothingText(int number) {
    char head[96];
    std::snprintf(head, sizeof head, kPortNumberNamesNothingText, number);
    return std::string(head) + kPortNumbersText + ".";
}

TIntEditResult ValidatePortNumber(std::string_view text, int previous) {
    TIntEditResult r = ValidateIntEditRange(text, 1, kMaxPortNumber, previous, "");
    // 100 passes the range check but has no device path, so value and text both return to
    // previous.
    if (r.Messages.empty() && SerialPortDevicePath(r.Value).empty()) {
        r.Messages.push_back(PortNumberNamesNothingText(r.Value));
        r.Value = previous;
        r.Text = std::to_string(previous);
    }
    return r;
}
