#pragma once
// The ranking matrices of the MRZS window without the window: one row per signal function of
// the matrix's list, one column per binary input, relay output, LED, function button, source
// list of a defined function or recorder; a cell is one flag of the object. Which rows are
// available (their protection switched on), how a cell is switched (clearing always, setting
// only where the row is available and the column has room on the MRZS-05L) and the headings.
//
// Rows and columns count from 0 over the data cells (the grids' heading row and column not
// included).

#include <string>

#include "testsys/modules/mrzs/MrzsDeviceSettings.h"

class TObjMRZC;

enum class TMrzsMatrix : int {
    Inputs,      ///< sgBinarInFunc
    Relays,      ///< sgReleOutFunc
    Leds,        ///< sgLampIndicatorFunc
    OFunc05M,    ///< sgOFunc: the MRZS-05M's one source list, one column, no headings
    OFunc05L,    ///< sgSourceOFunc: three source lists for each of five defined functions
    Buttons,     ///< sgFButtons
    AnalogReg,   ///< sgFuncAnalogRegistr
    DiscretReg,  ///< sgFuncDiscretRegistr
};
inline constexpr int kMrzsMatrixCount = 8;

/// The control name of a matrix.
const char* MrzsMatrixName(TMrzsMatrix m);
/// Data rows and columns of the matrix for the variant (0 where it has none).
int MrzsMatrixRows(TMrzsMatrix m, int variant);
int MrzsMatrixColumns(TMrzsMatrix m, int variant);
/// The heading of a column ("ДВ 01", "Р 01", "СД 01", "Ф 1"; empty for the others) and the
/// name of a row's function.
std::string MrzsMatrixColumnHeading(TMrzsMatrix m, int column);
std::string MrzsMatrixRowHeading(TMrzsMatrix m, int variant, int row);
/// The signal function of a row; -1 outside.
int MrzsMatrixRowFunction(TMrzsMatrix m, int variant, int row);
/// Most functions a column may hold on the MRZS-05L (the recorders also on the MRZS-05M); 0
/// for no limit.
int MrzsMatrixLimit(TMrzsMatrix m, int variant);

/// The flags of a column; nullptr outside the matrix.
TMrzsFlags* MrzsMatrixColumn(TObjMRZC& o, TMrzsMatrix m, int column);
/// The cell's flag; false outside the matrix.
bool MrzsMatrixCell(const TObjMRZC& o, TMrzsMatrix m, int row, int column);
/// Whether the cell is drawn available (white) rather than silver: its function's protection
/// is on, and on the MRZS-05L source grid it is not a defined function's own source.
bool MrzsMatrixCellAvailable(const TObjMRZC& o, TMrzsMatrix m, int row, int column);
/// A press or the space bar on a cell: a set cell is cleared; an unset one is set when it is
/// available and its column has room. True when the cell changed.
bool MrzsToggleMatrixCell(TObjMRZC& o, TMrzsMatrix m, int row, int column);
