#pragma once
// The overcurrent test's configuration page of the protocol: the station, connection and
// device, the nominal parameters, the tolerances and the pre-fault regime in a framed table.
// The page ends after its detail band.

#include "testsys/shell/report/ReportPage.h"

class TFormReportConfigOC : public TFormReport {
public:
    TFormReportConfigOC();

    TReportItem *rlbStation, *rlbFider, *rlbDevice;
    TReportItem *rlbFnom, *rlbUnomL, *rlbUnomF, *rlbInom;
    TReportItem *rlbTolIR, *rlbTolIA, *rlbTolTR, *rlbTolTA;
    TReportItem *rlbPreI, *rlbPreAngleI, *rlbPreTime;
};
