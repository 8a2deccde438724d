#pragma once
// Prepared protocol sheets on the screen, on paper and in PDF files.
//
// Sheets are drawn straight in device pixels (pixels per millimetre from the device's
// resolution), so that texts and lines keep the printer's precision.

#include <QImage>
#include <QString>

#include "testsys/shell/report/ReportLayout.h"

class QPrinter;

/// Gives the report engine the toolkit's text metrics (pictures recorded for the protocol and
/// labels placed after another label's text). Called once by the program and by window tests.
void InstallReportTextMetrics();

/// One sheet on a white bitmap at `pxPerMm` pixels per millimetre.
QImage RenderReportPage(const TPreparedReport& report, int page, double pxPerMm);

/// Prints sheets `from`..`to` (1-based, inclusive; 0 for all) on the printer, A4 portrait
/// without the printer's own margins. False when printing could not start.
bool PrintReport(const TPreparedReport& report, QPrinter& printer, int from = 0, int to = 0);

/// Writes every sheet into a PDF file; false (and the file left as it was) on failure.
bool ExportReportPdf(const TPreparedReport& report, const QString& path);
