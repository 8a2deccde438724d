#pragma once
// A record display on paper, in a PDF file, and on the clipboard.
//
// Printing lays the display out on the page in millimetres (ArrangeForPrinter) and draws it
// there (PrintWindows). The painter is scaled so that one unit is 1/96 inch whatever the
// printer's resolution; the page and the millimetre settings are converted at 96 units per
// inch, so one paint routine serves screen and paper. The clipboard copy carries the display
// as a vector picture (SVG) beside a bitmap of the same drawing.

#include <QByteArray>
#include <QImage>

class QPainter;
class QPrinter;
class TPoleGraph;

/// Prints the display on the current page of a printer whose painter is active. The curve
/// pen width and output kind (OutputPenWidth) is 3 meanwhile and 1 afterwards; a display shown
/// on the screen is laid out for it again. Returns false when the page was too small for the
/// windows (only the caption is printed then).
bool PrintPoleGraphPage(TPoleGraph& pole, QPrinter& printer, QPainter& painter);

/// Prints the display on one page of its own; false when printing could not start.
bool PrintPoleGraph(TPoleGraph& pole, QPrinter& printer);

/// The display drawn as a vector picture of the given size in pixels (SVG document).
QByteArray PoleGraphToSvg(TPoleGraph& pole, int width, int height);
/// The same drawing on a bitmap with a white background.
QImage PoleGraphToImage(TPoleGraph& pole, int width, int height);

/// Puts the display on the clipboard as SVG ("image/svg+xml") and as a bitmap.
void CopyPoleGraphToClipboard(TPoleGraph& pole, int width, int height);
