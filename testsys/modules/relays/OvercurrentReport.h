#pragma once
// The fixed-width lines of the overcurrent results page, built without the page.

#include <string>
#include <vector>

#include "testsys/modules/relays/ObjOvercurrent.h"

/// One line per stage of the characteristic (active or not): number (3) | curve name (20) |
/// kind name (17) | I set (8, 3 decimals) | T set (10, 4 decimals). None without one.
std::vector<std::string> OvercurrentStageLines(const TDataComplexHIT* hit);
/// One line per test point: number (3) | relative current (7, 3; blank without a
/// characteristic) | current in A (8, 2) | nominal time (11, 4) | measured time (11, 4) |
/// deviation in % (9, 2) | lower and upper band (10, 4 each) | verdict mark. A time that does
/// not exist is blank.
std::vector<std::string> OvercurrentResultLines(const TObjOvercurrent& o);
/// "-", "", "+" or "±" for the verdicts -1, 0, 1 and 11.
std::string OvercurrentResultMark(TPointResult result);
