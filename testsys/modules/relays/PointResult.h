#pragma once
// The verdict of a test point of the relay modules (int32, as the protocol and the grids show
// it): not tested, pass "+", fail "-", and the third outcome "±" where the module cannot decide.

#include <cstdint>
#include <string>

using TPointResult = int32_t;
inline constexpr TPointResult ptNotTested = 0;
inline constexpr TPointResult ptPass = 1;           // mark "+"
inline constexpr TPointResult ptFail = -1;          // mark "-"
inline constexpr TPointResult ptUndetermined = 11;  // mark "±"

/// "+", "-", "±" for the verdicts 1, -1 and 11; "" for any other code.
std::string PointResultMark(TPointResult result);
