#pragma once
// The texts the link writes into the panels of the three measuring windows (the multimeter, the
// analog inputs, their mutual angles), from the test set's readings or a caller's text.

#include <functional>
#include <string>

#include "testsys/shell/link/TestSetReplies.h"

using TMultimeterPanel = std::function<void(const std::string& text)>;
using TAnalogInputPanel = std::function<void(int input, int column, const std::string& text)>;
using TAnglePanel = std::function<void(int input, int other, const std::string& text)>;

/// One panel of the analog-inputs table: channel 1..6 (0: every panel); quantity 0..4, 100 the
/// time column. Nothing for other values or without the panel.
void ShowAnalogInputText(const TAnalogInputPanel& panel, int channel, int quantity,
                         const std::string& text);
/// One panel of the angles table: row 1..6 (0: every panel) against input column + 1 (column
/// 0..5); the diagonal has none.
void ShowAngleText(const TAnglePanel& panel, int row, int column, const std::string& text);

/// "12.345 В": a multimeter reading; "1.234": an analog input's; "12.50°": an angle.
std::string MultimeterText(const TMultimeterReply& r);
std::string AnalogValueText(const TAnalogValueReply& r);
std::string AngleText(const TAngleReply& r);
