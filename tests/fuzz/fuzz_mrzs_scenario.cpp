// The text files of the MRZS scenario on hostile bytes: the settings file of a variant and an
// object list, whose names are never blank. The first byte chooses the reader.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "testsys/modules/mrzs/MrzsScenarioFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] & 1) {
        TMrzsScenarioSettings s{"noname.lfm", 2, 115200};
        ParseMrzsSettings(text, s);
        // What was read writes back and reads again to the same values.
        TMrzsScenarioSettings again{"", 0, 0};
        ParseMrzsSettings(FormatMrzsSettings(s), again);
        if (again.ListFile != s.ListFile || again.PortNumber != s.PortNumber ||
            again.PortSpeed != s.PortSpeed)
            __builtin_trap();
    } else {
        const auto list = ParseMrzsObjectList(text);
        const auto again = ParseMrzsObjectList(FormatMrzsObjectList(list));
        // Entries with a line end inside cannot be written as one line; others round-trip.
        bool plain = true;
        for (const std::string& e : list)
            plain = plain && e.find_first_of("\r\n") == std::string::npos;
        if (plain && again != list) __builtin_trap();
        for (const std::string& e : list)
            if (e.find_first_not_of(" \t") == std::string::npos) __builtin_trap();
        MrzsProtocolComment(list);
    }
    return 0;
}
