#pragma once
// The differential test's configuration page of the protocol: the station, connection and
// device, the relay's general data, its connection, tolerances and settings, the bias formula
// and the angle of I2 against I1, in framed tables. The page ends after its detail band.

#include "testsys/shell/report/ReportPage.h"

class TFormReportConfigDiff : public TFormReport {
public:
    TFormReportConfigDiff();

    TReportItem *rlbStation, *rlbFider, *rlbDevice;
    TReportItem *rlbTypRele, *rlbNoteRele, *rlbLocationRele, *rlbNomValue;
    TReportItem *rlbConectI1, *rlbConectI2, *rlbNumberContact, *rlbfNom;
    TReportItem *rlbTolRI, *rlbTolAI, *rlbTolRT, *rlbTolAT, *rlbTolRIH, *rlbTolAIH;
    TReportItem *rlbIdiffmin, *rlbIdiffmax, *rlbTdiffmin, *rlbTdiffmax;
    TReportItem *rlbTypH, *rlbD;
    TReportItem* rlbAngleI2vI1;
};
