// The service commands' inputs on hostile bytes: the typed GPS start time and the analog-input
// thresholds and step lists. A crash, a hang or a broken promise aborts.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "testsys/shell/service/AnalogInputs.h"
#include "testsys/shell/service/ServiceCommands.h"

namespace {
void Check(bool ok) {
    if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    TDateTime t = 0;
    if (ParseTimeHMS(text, t)) {
        std::string back = "00:00:00";
        FormatTimeHMS(back, t);
        Check(back == text);  // an accepted time writes back as typed
    }
    const TTimeOfDay d = TimeOfDay(t);
    Check(d.Hours >= 0 && d.Hours < 24 && d.Minutes >= 0 && d.Minutes < 60 && d.Seconds >= 0 &&
          d.Seconds < 60);

    if (size >= 9) {
        double T;
        std::memcpy(&T, data + 1, sizeof T);
        const int c = data[0] % 6;
        const uint16_t w = AnalogThresholdWord(T, c, (data[0] & 0x80) != 0);
        // Bit 15 tells the sign; the magnitude never wraps round.
        if (T < 0) Check((w & 0x8000) == 0);
        if (T >= 0) Check((w & 0x8000) != 0);
        TAnalogInputConfig cfg{};
        cfg[c].Conditions[acStopRegime] = {true, T, T, data[0] % 5};
        std::vector<int> steps;
        for (size_t i = 9; i < size; ++i) steps.push_back(static_cast<int8_t>(data[i]) * 3);
        const Bytes m = AnalogStepListMessage(cfg, c, steps);
        Check(m.size() == 2 + 4 * size_t(m[1]));
    }
    return 0;
}
