// The DEVICE block of a RIO file, line by line as the importers hand it over, on hostile text.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "graphlib/core/TextUtils.h"
#include "testsys/shell/config/ConfigGeneral.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    TConfigGeneral config;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::replace(line.begin(), line.end(), '\t', ' ');
        try {
            config.ReadRioDeviceParam(ExtractFirstWord(line), line);
        } catch (const RioConvertError&) {
            // The importer's handling; the next line is still taken here to reach more keys.
        }
    }
    config.SetPrimaryMode(true);
    return 0;
}
