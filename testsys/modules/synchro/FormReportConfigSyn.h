#pragma once
// The synchronizer's configuration page of the protocol (TFormReportConfigSyn): the device,
// the test set's ranges and nominal values, the wiring of the synchronizer and its settings.
// The page ends after its detail band.

#include "testsys/shell/report/ReportPage.h"

class TFormReportConfigSyn : public TFormReport {
public:
    TFormReportConfigSyn();

    TReportItem *rlbStation, *rlbFider, *rlbDevice;
    TReportItem *rlbUmaxf, *rlbImax, *rlbfNom, *rlbUNom;
    TReportItem *rlbUSys1, *rlbUSys2, *rlbUSys1_2, *rlbUSys2_2;
    TReportItem *rlbUH, *rlbUL, *rlbfH, *rlbfL, *rlbQ;
    TReportItem *rlbStart, *rlbDown;
    TReportItem *rlbdUmin, *rlbdUmax, *rlbdfMin, *rlbdfMax, *rlbAngleTrip, *rlbDdfMin, *rlbDdfMax;
    TReportItem *rlbTolRU, *rlbTolAU, *rlbTolRF, *rlbTolAF, *rlbTolRAngle, *rlbTolAAngle;
    TReportItem *rlbABCSys1, *rlbNUSys1, *rlbABCSys2, *rlbNUSys2;
    TReportItem *rlbTtrip, *rlbShiftFaz, *rlbSygnal;
};
