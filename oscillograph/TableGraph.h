#pragma once
// The table form of a record display: the text the table window shows (a harmonic analysis as
// one block of orders per signal, any other display as columns of times and values), the
// cells of the spreadsheet export, the .TGR text export, and the files they are saved to
// (rich text, plain text in code page 1251, .TGR, an .xlsx workbook).
//
// Times and values are the stored ones (no time shift, no display scale). Entries are aligned
// by padding on the left. A column is 13 characters wide (the time column wider by its further
// decimals), or, when its title or a value is as wide or wider, one more than the widest of
// them: every value stands under its own title with a blank before it, whatever its size. A gap
// of the record (a value that is no number) is an empty cell; the .TGR export leaves out the
// rows that hold one.

#include <functional>
#include <string>

class TPoleGraph;
class TPoleGar;

// Texts of the tables.
inline constexpr const char* kCurveNameTitle = "Наименование кривой";
inline constexpr const char* kAnalysisRangeTitle = "Диапазон анализа";
inline constexpr const char* kTimeColumnTitle = "T, сек";

/// The table window's text of a harmonic display: per signal its name, the analysed range,
/// and one line per order (0 the DC part) with amplitude, phase in degrees and the share of the
/// fundamental in percent (empty when the fundamental is zero); the order 3 wide, the numbers
/// 13, a column wider where a value needs it.
std::string HarmonicTableText(const TPoleGar& gar);

/// The table window's text of any other display: with one common time array a column of
/// times and one column per curve over the first curve's visible samples; otherwise one block
/// of times and values per curve. Values have 4 decimals, times 4 or as many more (up to 9) as
/// keep neighbouring samples apart. Empty without sub-windows.
std::string ValueTableText(const TPoleGraph& display);

/// The table text of a display of either kind (target 1).
std::string TableText(const TPoleGraph& display);

/// The .TGR text of a display (target 3): "TGR", the names line ("T", then the curve names
/// with their blanks made '_', "Сигнал" + number for a curve without a name), then the data
/// rows as in the table. False when the curves do not share one time array (nothing to write).
bool TgrTableText(const TPoleGraph& display, std::string& text);

/// One cell of the spreadsheet export.
struct TTableCell {
    bool IsNumber = false;
    double Number = 0;
    std::string Text;
};

/// The spreadsheet cells of a display (target 2), row by row from row 0 and left to right:
/// row 0 "T, сек" and the curve names, then from row 2 one row per sample of the first curve's
/// visible range with its time and the values of every curve. Curves without one common time
/// array get a column of times and a column of values each. Returns the rows used.
int TableCells(const TPoleGraph& display,
               const std::function<void(int row, int col, const TTableCell& cell)>& put);

/// The name a table is saved under: the entered name with the chosen filter's extension
/// appended unless it already ends with it (in any case).
std::string TableFileName(const std::string& entered, const std::string& extension);

/// A plain text as a rich-text document in a fixed-pitch font, every character kept.
std::string PlainTextToRtf(const std::string& utf8);

/// Plain text for a file: code page 1251, lines ended by CR LF.
std::string TextFileBytes(const std::string& utf8);

/// Writes the cells of a display as an .xlsx workbook of one sheet. The file is written whole
/// or not at all (an older file stays); false with a message in error when it failed.
bool WriteTableXlsx(const TPoleGraph& display, const std::string& path, std::string& error);
