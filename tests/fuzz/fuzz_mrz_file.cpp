// The MRZS-05M object file (.mrz) on hostile bytes (MrzsFileFuzz.h).

#include "tests/fuzz/MrzsFileFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return FuzzMrzsFile(kMrzsVariant05M, data, size);
}
