#pragma once
// TEMPORARY SEAM, to be removed: stands in for the range table and the calibrated relay delays
// of the settings unit (testsys/shell/Settings.h) until that unit is in the tree. Same names
// and defaults as there.

#include <array>

struct TDeviceRangeTableSeam {
    double UMaxAC = 125;
    double IMaxAC = 25;
    double UMaxDC = 175;
    double IMaxDC = 12.5;
    double FreqMin = 1;
    double FreqMax = 1000;
};
inline TDeviceRangeTableSeam DeviceRangeTable;
