#pragma once
// The list grid of the two library choosers: a header row, whole rows selected, rows 16 px
// high, read-only cells; one empty row when nothing is listed.

#include <string>
#include <utility>
#include <vector>

class QTableWidget;
class QWidget;

/// A grid with these column headers and widths (px).
QTableWidget* MakeRegimeListGrid(QWidget* parent,
                                 const std::vector<std::pair<const char*, int>>& columns);
/// Fills the grid with the rows (one empty row without any) keeping the current row where it
/// still exists, else the last row.
void FillRegimeListGrid(QTableWidget* grid, const std::vector<std::vector<std::string>>& rows,
                        int columns);
