#pragma once
// The protocol page of an MRZS test: the relay's identity, one section per tested function
// (setting, measured value, deviation, allowed deviation and mark, with the return part where
// the function returns), the МТЗ time characteristic as a picture and a table, and the tester.
// The object fills it (MrzsReport.cpp); a section whose test is not planned is not printed.
//
// Bands in print order: rbandGeneral, rbandTripReturn, rbandDetail (the picture),
// rbandTableTimeMSZ, then the sections below in the order of their members, and
// rbandNameControl, after which a new sheet starts.

#include <string>
#include <vector>

#include "testsys/shell/report/ReportPage.h"

/// The characteristic picture: pixels of the recorded drawing and its size on paper.
inline constexpr int kMrzsPictureWidthPx = 640;
inline constexpr int kMrzsPictureHeightPx = 400;

/// A section of the page: its band, its heading and its table (a header row, then one row per
/// item).
struct TMrzsReportSection {
    TReportBand* Band = nullptr;
    TReportItem* Heading = nullptr;
    TReportItem* Table = nullptr;
};

class TFormReportMRZC : public TFormReport {
public:
    TFormReportMRZC();

    // rbandGeneral
    TReportBand* rbandGeneral;
    TReportItem* rlbNumberDevice;  ///< the configuration's device name
    TReportItem* rlbSerNum;
    TReportItem* rlbResult;
    TReportItem* rlbNoControl;  ///< "Проверка устройства не осуществлялась"

    /// Columns of rbandTripReturn: stage, setting, pick-up, deviation, allowed, mark, return,
    /// return ratio, allowed ratio, mark.
    TMrzsReportSection TripReturn;
    // rbandDetail: the picture; rbandTableTimeMSZ: one line per test point
    TReportItem* rlbTimeH;
    TReportItem* rimHIT;
    TReportItem* rmResultHead;
    TReportItem* rmResult;
    TReportBand* rbandTableTimeMSZ;

    /// Test current, setting, measured, deviation, allowed, mark.
    TMrzsReportSection TimePryscorena_KZ, TimePryscorena;
    /// Name, mark.
    TMrzsReportSection BlockMSZ, BlockPryscorMSZ2;
    /// Setting, pick-up, deviation, allowed, mark, return, ratio, allowed ratio, mark.
    TMrzsReportSection IOrgan, UOrgan;
    /// Test current, voltage, operate sector, maximum sensitivity, allowed sector, mark, return
    /// sector, hysteresis, allowed hysteresis, mark.
    TMrzsReportSection POrgan;
    /// Name, test quantity, setting, measured, deviation, allowed, mark.
    TMrzsReportSection TimeNZZ, TimeZZ;
    TMrzsReportSection BlockNZZ;
    /// Setting, measured, deviation, allowed, mark.
    TMrzsReportSection TripZOP, TimeZOP;
    TMrzsReportSection BlockZOP;
    /// Name, setting, measured, deviation, allowed, mark.
    TMrzsReportSection APV;
    TMrzsReportSection BlockAPV;
    /// Setting, measured, deviation, allowed, mark.
    TMrzsReportSection POPRVV;
    /// Name, setting, measured, deviation, allowed, mark.
    TMrzsReportSection TimePRVV1, TimePRVV2;

    TReportBand* rbandNameControl;
    TReportItem* rlbNameControl;

    /// Every section in print order (for checks).
    std::vector<const TMrzsReportSection*> Sections() const;

    /// Fits every section's table to its texts once they are filled: a column narrower than its
    /// header or one of its cells is widened, taking the room from the columns that have more
    /// than they need, within the page's width; where even that is not enough the table's
    /// font is made smaller. No text then runs over the frame of its cell.
    void FitTables();
};
