#pragma once
// The test signal of the calibration window on the six outputs of the test set: packed with
// the calibration coefficients as they are now and sent through the link.

#include <array>

#include "testsys/shell/settings/Settings.h"

class TDataModuleCom;

/// The signal kinds of the calibration window's pages.
enum TCalibrationKind { ckAC = 0, ckDC = 1 };

class TCalibrationOutput {
public:
    /// The angle each AC output runs at (degrees), kept between a first output and its live
    /// changes so that a change turns each phase by its step only.
    std::array<double, 6> RunningAngles{};

    /// AC: the magnitudes MUa..MIc, angles FiUa..FiIc and the frequency F on all six outputs;
    /// DC: the six DC values DUa..DIc negated. `live` marks a change of the running output.
    void Send(TDataModuleCom& link, int kind, bool live, const TCalibration& cal = Calibration);
};
