// The test system's settings files (Calibrate.clb, Duzu.cft, Duzu.cfn) and the analysis
// program's mirvas.ini on hostile bytes. The first input byte chooses the reader.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "analysis/AnalysisSettings.h"
#include "platform/MessageService.h"
#include "testsys/shell/settings/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ScriptedMessages messages;  // read errors answer silently
    messages.Clear();
    if (size == 0) return 0;
    const Bytes bytes(data + 1, data + size);
    switch (data[0] % 4) {
        case 0: {
            TCalibration cal;
            ReadCalibrationData(bytes, cal, 45000);
            break;
        }
        case 1: {
            TSettings settings;
            ReadSettingsData(bytes, settings);
            break;
        }
        case 2: {
            TNameObj names;
            ReadNamesData(bytes, names);
            break;
        }
        default: {
            bool autoSave = true;
            std::string folder;
            ParseAnalysisSettings(
                std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                autoSave, folder);
            FormatAnalysisSettings(autoSave, folder);
            break;
        }
    }
    return 0;
}
