#pragma once
// The protocol page of a recorded-waveform regime: the regime's title, the preview of its six
// waveforms and the binary inputs of its last run.

#include "testsys/shell/report/ReportPage.h"

/// The waveform picture of the page in pixels of the page form; it is printed into a box of
/// the same proportions.
inline constexpr int kDigramPictureWidth = 665;
inline constexpr int kDigramPictureHeight = 420;

class TFormReportDigram : public TFormReport {
public:
    TFormReportDigram();
    TReportItem* rlbCoord;   ///< "Осциллограммы:"
    TReportItem* rimDigram;  ///< the six waveforms
};
