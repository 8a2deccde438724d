// The object files of the independent-source (.gnr) and independent-frequency (.anf) modules on
// hostile bytes, each file tried as both: a file is read or refused, never half-taken; what was
// read is written again, reads back, and from then on stays the same bytes (a value a reader
// brings into its range may move once).

#include <cstddef>
#include <cstdint>

#include "testsys/regimes/LibHarmonics.h"
#include "testsys/regimes/LibRegimsGeneral.h"
#include "testsys/regimes/VectDiagramGeneral.h"
#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/testwin/ObjAnyFreq.h"
#include "testsys/testwin/ObjGeneral.h"

namespace {

/// Reads the bytes into the object; false when they are refused.
template <class T>
bool Read(T& o, const Bytes& bytes, const char* name) {
    o.FileName = name;
    return o.LoadFromData(bytes);
}

template <class T>
void Check(const Bytes& bytes, const char* name) {
    T o;
    if (!Read(o, bytes, name)) {
        // Refused or damaged: no file name to write over.
        if (!o.FileName.empty()) __builtin_trap();
        return;
    }
    T second, third;
    if (!Read(second, o.FileBytes(), name)) __builtin_trap();
    const Bytes stable = second.FileBytes();
    if (!Read(third, stable, name) || third.FileBytes() != stable) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Bytes bytes(data, data + size);
    // The regimes refer to the libraries by index: empty ones refuse every reference.
    TLibHarmonics harmonics;
    TLibRegimsGeneral regimes;
    LibHarmonics = &harmonics;
    LibRegimsGeneral = &regimes;
    Check<TObjGeneral>(bytes, "fuzz.gnr");
    Check<TObjAnyFreq>(bytes, "fuzz.anf");
    LibHarmonics = nullptr;
    LibRegimsGeneral = nullptr;
    return 0;
}
