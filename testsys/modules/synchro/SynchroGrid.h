#pragma once
// The point table of the synchronizer window: its logical columns by test mode (headers,
// widths, visibility flags in the colour block) and the text of each cell.
//
// Row 0 is the header, row r the point r - 1 of the active list. Logical column 0 is the
// point's number, 1 its result icon; the columns from 2 on can be hidden. Differences are to
// system 1; voltages and angles with 2 decimals, frequencies with 3, rates with 4. The values
// at the close command (K) stay empty while its angle is not measured, those at the breaker
// closing (B) likewise.

#include <string>
#include <vector>

#include "testsys/modules/synchro/ObjSynchro.h"

struct TSynchroColumn {
    const char* Header;
    int Width;  // pixels
};

/// The column `logical` of the table of `mode` (an empty column outside the table).
TSynchroColumn SynchroColumn(TSynchroMode mode, int logical);

/// The logical columns shown for `mode`, in order (their grid columns are their positions).
std::vector<int> ShownSynchroColumns(const TSynchroColors& colors, TSynchroMode mode);

/// The text of a data cell of point `index` of the active list; column 1 (the icon) is empty.
std::string SynchroCellText(const TObjSynchro& o, size_t index, int logical);

/// "Включать" / "Не включать" of an expected outcome (1, -1), else empty.
std::string ExpectedText(int32_t expected);
/// The outcome of a point that ran: empty while untested, else "Включать" when the command
/// came and "Не включать" when it did not.
std::string ActualText(const TPointControl& p);

/// The icon of a result in the window's image list: 1 pass, 0 fail, 2 any other non-zero
/// result, -1 none (not tested).
int ResultIcon(TPointResult result);

/// The limit of the test set where a model-mode point ended ("Достигнут предел устройства:
/// U = 130.00 В", "... f = 45.000 Гц"); empty for a point that did not.
std::string LimitText(const TPointControl& p);
