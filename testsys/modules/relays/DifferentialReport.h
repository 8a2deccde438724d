#pragma once
// The fixed-width lines of the differential results page, built without the page.

#include <string>
#include <vector>

#include "testsys/modules/relays/ObjDifferential.h"

/// One line per point of the active list, fields joined by "|": number (3) | Ibias or share
/// (10, 3) | Idiff (10, 3) | I1 and I2 (10, 3 each, or "    > Imax" beyond the test set's
/// current) | in the bias test the expected and the measured time (10, 3 each; blank without
/// one) | the verdict's mark.
std::vector<std::string> DifferentialResultLines(const TObjDifferential& o);
