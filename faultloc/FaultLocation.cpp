/*
 * Holds the three method objects as function-local statics, each built on first call, and the
 * program folder, which stays empty until InitFaultLocation stores it and loads the working files.
 */
#include "faultloc/FaultLocation.h"

namespace {
std::string folder_;
}

TDataKZ1& DataKZ1() {
    static TDataKZ1 object;
    return object;
}

TDataKZ2& DataKZ2() {
    static TDataKZ2 object;
    return object;
}

TDataKZ3& DataKZ3() {
    static TDataKZ3 object;
    return object;
}

void InitFaultLocation(const std::string& folder) {
    folder_ = folder;
    DataKZ1().LoadWorkingFile(folder);
    DataKZ2().LoadWorkingFile(folder);
    DataKZ3().LoadWorkingFile(folder);
}

const std::string& FaultLocationFolder() {
    return folder_;
}
