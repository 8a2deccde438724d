#pragma once
// The marker table of a record display: a string grid above the graphs with one column per
// user marker and two per listed two-point marker, the marker times and time differences in
// its first rows and the value of every curve at each marker below.
//
// This is the grid's content and state; the display fills it (TPoleGraph::BuildMarkerTable,
// UpdateMarkerTable) and handles its events; the hosting window shows it.

#include <string>
#include <vector>

class TMarkerTable {
public:
    static constexpr int kTitleWidth = 100;       // column 0, the row titles [px]
    static constexpr int kDefaultRowHeight = 16;  // [px]
    static constexpr int kFixedCols = 1;
    static constexpr int kFixedRows = 1;
    static constexpr int kTimeRow = 1;   // the editable row of marker times
    static constexpr int kDeltaRow = 2;  // time differences

    int ColCount() const { return static_cast<int>(ColWidths.size()); }
    int RowCount() const { return rowCount_; }
    /// New size; cells keep their text where they stay, new cells are empty.
    void SetSize(int cols, int rows);
    /// The cell's text; out of range reads give an empty text and writes are dropped.
    const std::string& Cell(int col, int row) const;
    void SetCell(int col, int row, std::string text);
    /// Empties the marker columns' cells of the curve rows (3 on).
    void ClearValueRows();

    /// In-place editing is allowed only in the time row of the marker columns.
    bool CanEdit(int col, int row) const { return row == kTimeRow && col >= 1 && col < ColCount(); }

    std::vector<int> ColWidths;  // [px], one per column
    int RowHeight = kDefaultRowHeight;
    int Height = 0;  // [px] of the whole table on its form
    int Col = 1;     // the current cell
    int Row = 1;

private:
    int rowCount_ = 0;
    std::vector<std::vector<std::string>> cells_;  // [col][row]
};
