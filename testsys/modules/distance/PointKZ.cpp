/*
 * Turns an evaluation code into its one-character mark; codes other than passed, failed and
 * undecided give a blank.
 */
#include "testsys/modules/distance/PointKZ.h"

std::string PointResultMark(TPointResult result) {
    switch (result) {
        case kPointPassed:
            return "+";
        case kPointFailed:
            return "-";
        case kPointUndecided:
            return "±";
        default:
            return " ";
    }
}
