#pragma once
// The overcurrent test's results page of the protocol: the test parameters (fault type, phase
// voltage, current angle), the stages of the characteristic, the picture of the characteristic
// with the measured points, the table of the test points and the tester. The page ends after
// the tester's band.

#include <string>
#include <vector>

#include "testsys/shell/report/ReportPage.h"

/// The characteristic picture: pixels of the recorded drawing and its size on paper.
inline constexpr int kOcPictureWidthPx = 640;
inline constexpr int kOcPictureHeightPx = 400;
inline constexpr double kOcPictureWidthMm = 160;
inline constexpr double kOcPictureHeightMm = 100;

/// The fixed-width font of the stage and result tables.
TReportFont OvercurrentTableFont();

class TFormReportTestOC : public TFormReport {
public:
    TFormReportTestOC();

    TReportBand* rbandParam;  // child of the comment band
    TReportItem *rlbTypKZ, *rlbUf, *rlbAngleI;
    TReportItem* rmHITHead;
    TReportItem* rmHIT;
    TReportItem* rimHIT;
    TReportItem *rplT, *rplI;
    TReportBand* rbandRes;  // child of the binary-input band
    TReportItem* rmResultHead;
    TReportItem* rmResult;
    TReportBand* rbandNameControl;
    TReportItem* rlbNameControl;
};

/// The header lines of a fixed-width table: each caption centred in its width, joined by "|";
/// a caption wider than its column is split after its comma into a second line.
std::vector<std::string> OvercurrentHeaderLines(
    const std::vector<std::pair<std::string, int>>& cells);
/// The headings of the stage table and of the result table.
std::vector<std::string> OvercurrentStageHeader();
std::vector<std::string> OvercurrentResultHeader();
