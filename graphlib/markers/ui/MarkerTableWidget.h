#pragma once
// The marker table of a record display on its form: shows the display's TMarkerTable (row 0
// as the column titles, column 0 as the row titles) and hands its events to the display:
// the current cell, edited times (taken on Enter or when the table is left), column widths.

#include <QTableWidget>

class TMarkerTable;
class TPoleGraph;

class MarkerTableWidget : public QTableWidget {
    Q_OBJECT
public:
    MarkerTableWidget(TPoleGraph* display, QWidget* parent = nullptr);

    /// Shows the table's content, sizes and current cell.
    void Refresh(const TMarkerTable& table);
    /// Puts the text of an open cell editor into the display's table.
    void CommitEdit();
    /// The display is gone: the widget no longer calls it.
    void Forget() { display_ = nullptr; }

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void CellChanged(QTableWidgetItem* item);
    void CurrentChanged(int row, int column);
    void ColumnResized();
    void ReadBackLater();

    TPoleGraph* display_;
    bool refreshing_ = false;
    bool readBackPending_ = false;
};
