#pragma once
// The protocol page of the intermediate-relay module (TFormReportSingleRele): the station,
// connection and device of the configuration, one line per saved row of tested relays under
// the column headings, and the tester's name; the page ends after the name.

#include <string>

#include "testsys/shell/report/ReportPage.h"

class TConfigGeneral;
class TSumResultControl;

class TFormReportSingleRele : public TFormReport {
public:
    TFormReportSingleRele();

    // detail band
    TReportItem* rlbPrystryj;  // "Устройство:"
    TReportItem *rlbStation, *rlbFider, *rlbDevice;
    TReportItem* rlbResult;  // "Результаты проверки:"

    // results band (child of the detail band)
    TReportBand* rbandRes;
    TReportItem *rlbNumber, *rlbType, *rlbNote, *rlbLocation;
    TReportItem *rlbTrip, *rlbVTrip, *rlbTTrip;
    TReportItem *rlbReturn, *rlbVReturn, *rlbTReturn;
    TReportItem* rlbKReturn;
    TReportItem* rmResult;  // one line per saved row, Courier New

    // the tester's name; the page ends after it
    TReportBand* rbandControlName;
    TReportItem* rlbControler;
    TReportItem* rplControl;

    /// The three names of the configuration, each fitted to 59 characters.
    void SetNames(const TConfigGeneral& config);

    /// The left edge (mm, in the results band) of character `column` of a memo line.
    static double ColumnLeft(int column);
    /// The width (mm) of `chars` characters of a memo line.
    static double ColumnsWidth(int chars);

protected:
    /// A heading centred over the memo characters first..first+chars-1 at `top` (mm).
    TReportItem& AddHeading(const std::string& name, const std::string& text, int first, int chars,
                            double top);
};

/// A line of the intermediate-relay page: number (2 wide), relay type (8), designation (10),
/// place (11), pick-up, pick-up time, drop-out, drop-out time, return ratio (8 wide each;
/// values 3 decimals for current relays and 2 otherwise, times 4, the ratio 3; 0 as "   -   "),
/// joined by "|".
std::string SingleReleReportLine(int number, const TSumResultControl& row, int kind);
