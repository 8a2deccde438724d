/*
 * Turns typed text into a value, the text to write back and the messages to show, without touching
 * a control. The floating-point functions parse first and leave through Invalid when that fails;
 * otherwise they round and finish in Accepted. The integer version takes the same steps without
 * rounding.
 */
#include "graphlib/core/ValidatedEdit.h"

#include "graphlib/core/NumericUtils.h"
#include "graphlib/core/TextUtils.h"

namespace {

// The default goes out as given, neither rounded nor clamped: 0.125 is written as "0.125" even for
// an edit of one decimal.
TEditResult Invalid(double def) {
    return {def, FormatFloatGeneral(def), {std::string(kInvalidValueText)}};
}

TEditResult Accepted(double value, int digits) {
    return {value, FormatFixed(value, digits), {}};
}

}  // namespace

TEditResult ValidateFloatEdit(std::string_view text, int digits, double def) {
    double v = 0;
    if (!TryStrToFloat(text, v)) return Invalid(def);
    return Accepted(RoundToDigits(v, digits), digits);
}

TEditResult ValidateAngleEdit(std::string_view text, int digits, double def) {
    double v = 0;
    if (!TryStrToFloat(text, v)) return Invalid(def);
    return Accepted(RoundToDigits(NormalizeAngle360(v), digits), digits);
}

TEditResult ValidateFloatEditRange(std::string_view text, int digits, std::string_view maxLabel,
                                   double max, double min, double def) {
    double v = 0;
    if (!TryStrToFloat(text, v)) return Invalid(def);
    v = RoundToDigits(v, digits);
    // The limits are rounded like the value, so that message, value and text agree: a max of 2.346
    // at 2 decimals acts and shows as 2.35.
    max = RoundToDigits(max, digits);
    min = RoundToDigits(min, digits);
    std::vector<std::string> messages;
    if (v > max) {
        messages.push_back(std::string(kTooLargeText) + std::string(maxLabel) +
                           FormatFixed(max, digits));
        v = max;
    }
    // Tests the value already lowered to max, so min wins if the limits cross: 9 with max 5 and
    // min 8 gives both messages and 8.
    if (v < min) {
        messages.push_back(std::string(kTooSmallText) + FormatFixed(min, digits));
        v = min;
    }
    TEditResult r = Accepted(v, digits);
    r.Messages = std::move(messages);
    return r;
}

TEditResult ValidateFloatComboRange(std::string_view text, int digits, double max, double min,
                                    double def) {
    return ValidateFloatEditRange(text, digits, {}, max, min, def);
}

TIntEditResult ValidateIntEditRange(std::string_view text, int32_t min, int32_t max, int32_t def,
                                    std::string_view maxLabel) {
    int32_t v = 0;
    if (!TryStrToInt(text, v)) return {def, std::to_string(def), {std::string(kInvalidValueText)}};
    std::vector<std::string> messages;
    if (v > max) {
        messages.push_back(std::string(kTooLargeText) + std::string(maxLabel) +
                           std::to_string(max));
        v = max;
    }
    if (v < min) {
        messages.push_back(std::string(kTooSmallText) + std::to_string(min));
        v = min;
    }
    return {v, std::to_string(v), std::move(messages)};
}
