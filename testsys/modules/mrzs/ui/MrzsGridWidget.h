#pragma once
// The grids of the MRZS window: a table whose cells may be drawn as a picture on a white or
// silver ground (the ranking matrices' marks, the test plan's markers and verdicts) and that
// reports a left press and the space bar on a data cell. The pictures are drawn here: the
// passed/assigned mark, the failed mark, the selected-step marker and the third source-list
// symbol.

#include <QTableWidget>

#include <functional>

class QPixmap;

/// The pictures of the window's image list.
enum class TMrzsPicture : int { None = -1, Failed = 0, Passed = 1, Marker = 3, Third = 4 };

/// How a cell is drawn besides its text.
struct TMrzsCellLook {
    bool Custom = false;  ///< drawn here: the ground and the picture, no text
    bool Silver = false;  ///< the silver ground of an unavailable row
    TMrzsPicture Picture = TMrzsPicture::None;
};

/// A picture of the image list, size x size pixels.
QPixmap MrzsPicture(TMrzsPicture picture, int size = 16);

class TMrzsGridWidget : public QTableWidget {
    Q_OBJECT
public:
    explicit TMrzsGridWidget(QWidget* parent = nullptr);

    /// The look of a data cell (row and column of the table, from 0).
    std::function<TMrzsCellLook(int row, int column)> Look;
    /// A left press on a data cell, or the space bar on the current one.
    std::function<void(int row, int column)> OnCellPressed;
    std::function<void(int row, int column)> OnCellKey;

    /// Columns with their headings, rows with theirs (none: no heading column); the widths of
    /// the heading column and of each column in pixels (0: as wide as its heading).
    void Shape(const QStringList& columns, int rows, const QStringList& rowHeadings,
               int headingWidth, const std::vector<int>& widths);
    /// Sets a cell's text, creating its item (nothing outside the table).
    void SetText(int row, int column, const QString& text);
    QString Text(int row, int column) const;
    /// Redraws one cell or all of them.
    void RedrawCell(int row, int column);
    void Redraw();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
};
