#pragma once
// The calibration page of the protocol (TFormReportCalibr): the test signals, the calibration
// coefficients, the binary-output relay delays and the name of who calibrated, from the
// program-wide calibration record. A new sheet follows the page.

#include "testsys/shell/report/ReportPage.h"
#include "testsys/shell/settings/Settings.h"

class TFormReportCalibr : public TFormReport {
public:
    TFormReportCalibr();

    TReportItem* rlbF;   // frequency of the AC signal
    TReportItem* rlbKF;  // frequency coefficient
    /// Rows Ua, Ub, Uc, Ia, Ib, Ic: name, magnitude, angle (rlbMUa .. rlbFiIc).
    TReportItem* rtabACSignal;
    /// Rows Ua .. Ic: name, magnitude coefficient, angle coefficient (rlbKMUa .. rlbKFiIc).
    TReportItem* rtabACCoefficients;
    /// Rows Ua .. Ic: name, DC value (rlbDUa .. rlbDIc).
    TReportItem* rtabDCSignal;
    /// Rows Ua .. Ic: name, DC coefficient (rlbKDUa .. rlbKDIc).
    TReportItem* rtabDCCoefficients;
    /// Rows for outputs 1..8: number, operate delay, release delay (ms).
    TReportItem* rtabOutputs;
    TReportItem* rlbNameCalibr;
};

/// Builds the calibration page of `cal` and appends it to `reports`.
void AddCalibrationReport(TReportComment comment, TReportPages& reports,
                          const TCalibration& cal = Calibration);
