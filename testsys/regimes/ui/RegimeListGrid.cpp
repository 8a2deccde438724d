/*
 * Builds and fills the read-only table used by the library choosers. MakeRegimeListGrid sets up
 * columns and selection with no rows; FillRegimeListGrid then replaces all rows and can be called
 * again after each change.
 */
#include "testsys/regimes/ui/RegimeListGrid.h"

#include <QHeaderView>
#include <QTableWidget>

#include <algorithm>

QTableWidget* MakeRegimeListGrid(QWidget* parent,
                                 const std::vector<std::pair<const char*, int>>& columns) {
    auto* grid = new QTableWidget(0, static_cast<int>(columns.size()), parent);
    QStringList headers;
    for (const auto& c : columns) headers << QString::fromUtf8(c.first);
    grid->setHorizontalHeaderLabels(headers);
    for (int i = 0; i < static_cast<int>(columns.size()); ++i)
        grid->setColumnWidth(i, columns[static_cast<size_t>(i)].second);
    grid->verticalHeader()->hide();
    // The minimum height a style gives to rows can exceed 16, so it is lowered along with the
    // default height.
    grid->verticalHeader()->setMinimumSectionSize(16);
    grid->verticalHeader()->setDefaultSectionSize(16);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return grid;
}

void FillRegimeListGrid(QTableWidget* grid, const std::vector<std::vector<std::string>>& rows,
                        int columns) {
    const int count = std::max<int>(1, static_cast<int>(rows.size()));
    // Read before the row count changes. Current row 4 with three rows left becomes 2, and the -1
    // of a new grid becomes 0.
    const int current = std::clamp(grid->currentRow(), 0, count - 1);
    grid->clearContents();
    grid->setRowCount(count);
    for (int r = 0; r < count; ++r)
        for (int c = 0; c < columns; ++c) {
            std::string text;
            // The blank row of an empty list and rows with fewer cells than columns both fall
            // through to an empty text.
            if (static_cast<size_t>(r) < rows.size() &&
                static_cast<size_t>(c) < rows[static_cast<size_t>(r)].size())
                text = rows[static_cast<size_t>(r)][static_cast<size_t>(c)];
            auto* item = new QTableWidgetItem(QString::fromStdString(text));
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            grid->setItem(r, c, item);
        }
    grid->setCurrentCell(current, 0);
}
