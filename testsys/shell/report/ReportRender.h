#pragma once
// Drawing prepared protocol sheets onto a canvas: the preview's bitmaps, the printer and PDF
// files all go through here, so that every output shows the same sheet.

#include "platform/Canvas.h"
#include "testsys/shell/report/ReportLayout.h"

/// Draws one prepared sheet with its top-left corner at `origin` (canvas pixels), at `pxPerMm`
/// pixels per millimetre. The sheet's background is the caller's.
void DrawPreparedPage(const TPreparedPage& page, Canvas& canvas, double pxPerMm,
                      TPoint origin = {});
