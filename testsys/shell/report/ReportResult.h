#pragma once
// The result page of the protocol (TFormReportResult) with the result oscillogram, and the
// drawing of a record display into a protocol picture with the protocol colours.

#include <string>

#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/shell/report/ReportPage.h"

class TDataResult;
class TPoleCreate;

/// The size of the oscillogram picture in pixels of the page form; it is printed into a box
/// of the same proportions.
inline constexpr int kResultPictureWidth = 665;
inline constexpr int kResultPictureHeight = 824;

class TFormReportResult : public TFormReport {
public:
    TFormReportResult();
    TReportItem* rimgResult;  // the oscillogram
};

/// Draws the display into the picture item (a new picture of its pixel size) with the protocol
/// colours of the settings and the report colour set, over the display's whole time range;
/// the display's range, colours and settings are put back afterwards. `widthPx` x `heightPx`
/// is the picture's size in pixels.
void DrawPoleToReportImage(TPoleCreate& pole, const TConfigGeneral& config, TReportItem& image,
                           int widthPx = kResultPictureWidth, int heightPx = kResultPictureHeight);

/// Builds the result page of a run result (its display's picture; an empty picture without a
/// display) and appends it to `reports`.
void AddResultReport(const TDataResult& result, TReportComment comment,
                     const std::string& moduleName, TReportPages& reports,
                     const TConfigGeneral& config);
