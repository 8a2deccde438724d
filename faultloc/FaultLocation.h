#pragma once
// The program-wide fault-location method objects: created at start-up, each filled from its
// working file in the program folder, edited by the method's dialog (which works on a copy)
// and written back to the working file when the dialog closes with OK. Both programs share the
// working files when they share the program folder.

#include <string>

#include "faultloc/DataKZ1.h"
#include "faultloc/DataKZ2.h"
#include "faultloc/DataKZ3.h"

/// The method objects (created on first use with their defaults).
TDataKZ1& DataKZ1();
TDataKZ2& DataKZ2();
TDataKZ3& DataKZ3();

/// Start-up: remembers the program folder (with its trailing '/') and reads the three working
/// files from it. A missing or foreign file gives the defaults silently; an unreadable one
/// its message and the defaults. Never throws.
void InitFaultLocation(const std::string& folder);

/// The folder InitFaultLocation was given.
const std::string& FaultLocationFolder();
