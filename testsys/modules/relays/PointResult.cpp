/*
 * Translates a verdict code into its grid mark; untested and unknown codes alike give an empty
 * string.
 */
#include "testsys/modules/relays/PointResult.h"

std::string PointResultMark(TPointResult result) {
    switch (result) {
        case ptFail:
            return "-";
        case ptPass:
            return "+";
        case ptUndetermined:
            return "±";
        default:
            return "";
    }
}
