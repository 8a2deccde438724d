// The MRZS-05L object file (.mrl) on hostile bytes (MrzsFileFuzz.h).

#include "tests/fuzz/MrzsFileFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return FuzzMrzsFile(kMrzsVariant05L, data, size);
}
