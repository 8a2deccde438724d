/*
 * Keeps the text grid of the marker table, stored column by column and resized in place. Reads and
 * writes share one bounds rule, so callers may address cells that no longer exist.
 */
#include "graphlib/markers/MarkerTable.h"

#include <algorithm>

namespace {
const std::string kEmpty;
}

void TMarkerTable::SetSize(int cols, int rows) {
    cols = std::max(cols, 0);
    rows = std::max(rows, 0);
    ColWidths.resize(static_cast<size_t>(cols), 64);
    cells_.resize(static_cast<size_t>(cols));
    // Kept columns need this too, since the row count may have changed.
    for (auto& c : cells_) c.resize(static_cast<size_t>(rows));
    rowCount_ = rows;
    // With no columns left the current column becomes -1.
    if (Col >= cols) Col = cols - 1;
    if (Row >= rows) Row = rows - 1;
}

const std::string& TMarkerTable::Cell(int col, int row) const {
    if (col < 0 || row < 0 || col >= ColCount() || row >= rowCount_) return kEmpty;
    return cells_[static_cast<size_t>(col)][static_cast<size_t>(row)];
}

void TMarkerTable::SetCell(int col, int row, std::string text) {
    if (col < 0 || row < 0 || col >= ColCount() || row >= rowCount_) return;
    cells_[static_cast<size_t>(col)][static_cast<size_t>(row)] = std::move(text);
}

void TMarkerTable::ClearValueRows() {
    for (size_t c = 1; c < cells_.size(); ++c)
        for (size_t r = 3; r < cells_[c].size(); ++r) cells_[c][r].clear();
}
