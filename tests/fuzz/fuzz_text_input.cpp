// Typed numbers and text lines on hostile bytes: the validated edits, the number reader and
// the field splitters. A crash, a hang or a broken promise aborts.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "graphlib/core/TextUtils.h"
#include "graphlib/core/ValidatedEdit.h"

namespace {
void Check(bool ok) {
    if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const int digits = size ? data[0] % 8 : 2;

    const TEditResult r = ValidateFloatEditRange(text, digits, " max=", 1000, -1000, 0.5);
    if (r.Messages.empty() || r.Messages.front() != kInvalidValueText) {
        Check(r.Value <= 1000 && r.Value >= -1000);
        double back = 0;
        Check(TryStrToFloat(r.Text, back) && back == r.Value);  // the written text reads back
    }
    const TEditResult angle = ValidateAngleEdit(text, digits, 0);
    Check(std::isfinite(angle.Value) && std::fabs(angle.Value) <= 360);
    const TIntEditResult i = ValidateIntEditRange(text, -5, 5, 0, "");
    Check(i.Value >= -5 && i.Value <= 5);

    double v = 0;
    if (TryStrToFloat(text, v)) {
        Check(std::isfinite(v));
        FormatFloatWidth(v, digits + 3, digits);
        FormatFloatAuto(v, true, digits);
        FormatFloatAligned(v, digits, 6);
    }
    const char sep = size > 1 ? static_cast<char>(data[1]) : ',';
    ExtractField(digits, sep, text);
    ExtractFieldSkipEmpty(digits, sep, ' ', text);
    ExtractAfterFirstWord(text);
    FitToWidth(text, digits);
    OemToAnsiString(text);
    return 0;
}
