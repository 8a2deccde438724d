// The graph configuration files (.LCG, mirvas.gcf) and the channel file (.CFC) on hostile bytes.
// The first input byte chooses the reader.

#include <cstddef>
#include <cstdint>

#include "graphlib/config/ConfigGraph.h"
#include "platform/MessageService.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ScriptedMessages messages;  // read errors answer silently
    messages.Clear();
    if (size == 0) return 0;
    const Bytes bytes(data + 1, data + size);
    switch (data[0] % 3) {
        case 0: {
            TConfigGraph config;
            ReadConfigGraphData(bytes, "fuzz.LCG", LcgHeader(), config);
            ConfigGraphToBytes(config);
            break;
        }
        case 1: {
            TConfigGraph config;
            ReadConfigGraphData(bytes, "mirvas.gcf", GcfHeader(), config);
            break;
        }
        default: {
            TConfigChanels chanels;
            ReadConfigChanelsData(bytes, chanels);
            break;
        }
    }
    return 0;
}
