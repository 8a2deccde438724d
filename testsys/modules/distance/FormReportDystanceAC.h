#pragma once
// The protocol page of the distance vector diagram (TFormReportDystanceAC): the AC page with
// the fault type, the fixed quantity and the test point in place of the coupling modes.

#include "testsys/regimes/FormReportGeneralAC.h"

class TFormReportDystanceAC : public TFormReportGeneralAC {
public:
    TFormReportDystanceAC();

    TReportItem* rlbTypKZ;     // the fault type's name
    TReportItem* rlbFixParam;  // "I = ...", "U = ..." or "Z = ..."
    /// One row: R, X, abs(Z) and the angle of Z of the test point.
    TReportItem* rtabZ;

    enum ZColumn { colR, colX, colZ, colZAngle };
};
