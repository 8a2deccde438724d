#pragma once
// The differential test's results page of the protocol: the picture of the operate
// characteristic with the test points, the base currents of the arms, the table of the bias
// test or of the harmonic-restraint test, and the tester. The page ends after the tester's band.

#include <string>
#include <vector>

#include "testsys/shell/report/ReportPage.h"

/// The characteristic picture: pixels of the recorded drawing and its size on paper.
inline constexpr int kDiffPictureWidthPx = 643;
inline constexpr int kDiffPictureHeightPx = 400;
inline constexpr double kDiffPictureWidthMm = 160.75;
inline constexpr double kDiffPictureHeightMm = 100;

class TFormReportTestDiff : public TFormReport {
public:
    TFormReportTestDiff();

    TReportItem* rlbRes;
    TReportItem* rimH;
    TReportItem *rlbIDiff, *rlbIBias;  // the picture's y and x captions
    TReportItem *rlbInom1, *rlbInom2;
    TReportBand* rbandGH;  // the bias test's table
    TReportItem *rmResultGHHead, *rmResultGH;
    TReportBand* rbandHH;  // the harmonic test's table
    TReportItem *rmResultHHHead, *rmResultHH;
    TReportBand* ChildBand1;
    TReportItem* rlbNameControl;
};

/// The header lines of the two tables.
std::vector<std::string> DifferentialBiasHeader();
std::vector<std::string> DifferentialHarmonicHeader();
