#pragma once
// The validated numeric edits of every dialog, as functions of the typed text: each returns
// the accepted value, the text to write back into the control and the messages to show (in
// order, each in an error box with one OK button). The windows' adapter in
// graphlib/core/ui/ValidatedEditQt.h reads the control, shows the messages and writes the text.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

/// The outcome of a validated floating-point edit.
struct TEditResult {
    double Value = 0;
    std::string Text;                   // written back into the control
    std::vector<std::string> Messages;  // shown in this order
};

/// The outcome of a validated integer edit.
struct TIntEditResult {
    int32_t Value = 0;
    std::string Text;
    std::vector<std::string> Messages;
};

/// The message texts.
inline constexpr std::string_view kTooLargeText = "Значение не может быть больше, чем ";
inline constexpr std::string_view kTooSmallText = "Значение не может быть меньше, чем ";
inline constexpr std::string_view kInvalidValueText = "Некорректное значение!";

/// The text as a number rounded to `digits` decimals and written back with that many. A text
/// that is not a number gives "Некорректное значение!" and `def`, unrounded.
TEditResult ValidateFloatEdit(std::string_view text, int digits, double def);

/// As ValidateFloatEdit, with the number first brought into -360..360.
TEditResult ValidateAngleEdit(std::string_view text, int digits, double def);

/// As ValidateFloatEdit, then clamped: above the (rounded) max shows the upper message with
/// maxLabel and max, then below the (rounded) min shows the lower message with min. A value
/// equal to a limit passes quietly.
TEditResult ValidateFloatEditRange(std::string_view text, int digits, std::string_view maxLabel,
                                   double max, double min, double def);

/// ValidateFloatEditRange for the text of a combo box, with no label.
TEditResult ValidateFloatComboRange(std::string_view text, int digits, double max, double min,
                                    double def);

/// The integer version: a decimal integer (a decimal point makes it invalid), clamped to
/// min..max with the same messages, written back as a decimal integer.
TIntEditResult ValidateIntEditRange(std::string_view text, int32_t min, int32_t max, int32_t def,
                                    std::string_view maxLabel);
