/*
 * Mirrors a TMarkerTable in a Qt table and reports the user's actions to the display. The table's
 * title row and column become headers, so an index here is one less than in TMarkerTable. Refresh
 * fills the cells with refreshing_ set, which keeps the signals it causes from going back to the
 * display. An edit travels in two steps: CellChanged stores the text at once, and a queued
 * read-back lets the display act on it after the event is finished. Forget clears display_, so it
 * is tested before each use.
 */
#include "graphlib/markers/ui/MarkerTableWidget.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTimer>

#include <algorithm>

#include "graphlib/markers/DataMarker.h"
#include "graphlib/record/PoleGraph.h"

namespace {

// Has no alpha bits; QColor made from a QRgb ignores them and is opaque.
constexpr QRgb kActiveFrame = 0xFF0000;  // red

/// Frames the cells of the reference marker's column.
class FrameDelegate : public QStyledItemDelegate {
public:
    FrameDelegate(TPoleGraph*& display, QObject* parent)
        : QStyledItemDelegate(parent), display_(display) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The cell is painted first so that the frame lies on top of its background and text.
        QStyledItemDelegate::paint(p, option, index);
        if (display_ && display_->MarkerTableCellFramed(index.column() + 1, index.row() + 1)) {
            p->save();
            p->setPen(QColor(kActiveFrame));
            p->setBrush(Qt::NoBrush);
            // A one-pixel pen draws one pixel past the rectangle's width and height, so a cell 60
            // by 18 needs 59 by 17 to keep the frame inside it.
            p->drawRect(option.rect.adjusted(0, 0, -1, -1));
            p->restore();
        }
    }

private:
    // A reference to the widget's own pointer, not a copy: when Forget clears that pointer, the
    // delegate sees it too.
    TPoleGraph*& display_;
};

}  // namespace

MarkerTableWidget::MarkerTableWidget(TPoleGraph* display, QWidget* parent)
    : QTableWidget(parent), display_(display) {
    setObjectName("MarkerTable");
    verticalHeader()->setMinimumSectionSize(TMarkerTable::kDefaultRowHeight);
    verticalHeader()->setDefaultSectionSize(TMarkerTable::kDefaultRowHeight);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setFixedHeight(TMarkerTable::kDefaultRowHeight);
    horizontalHeader()->setMinimumSectionSize(8);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setHighlightSections(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    setItemDelegate(new FrameDelegate(display_, this));
    QFont f = font();
    f.setPixelSize(11);
    setFont(f);
    connect(this, &QTableWidget::itemChanged, this, &MarkerTableWidget::CellChanged);
    connect(this, &QTableWidget::currentCellChanged, this,
            [this](int row, int column, int, int) { CurrentChanged(row, column); });
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            &MarkerTableWidget::ColumnResized);
}

void MarkerTableWidget::Refresh(const TMarkerTable& t) {
    // Without this, each text set below would return through CellChanged and queue a read-back,
    // and each width would be reported as the user's. It must be cleared on every way out, or the
    // widget stays deaf to the user.
    refreshing_ = true;
    // A table of 5 columns and 7 rows gives 4 by 6 cells; an empty one gives 0, not -1.
    const int cols = std::max(t.ColCount() - 1, 0), rows = std::max(t.RowCount() - 1, 0);
    setColumnCount(cols);
    setRowCount(rows);
    QStringList titles, rowTitles;
    for (int c = 1; c < t.ColCount(); ++c) titles << QString::fromStdString(t.Cell(c, 0));
    for (int r = 1; r < t.RowCount(); ++r) rowTitles << QString::fromStdString(t.Cell(0, r));
    setHorizontalHeaderLabels(titles);
    setVerticalHeaderLabels(rowTitles);
    // Column 0 holds the row titles, so its width belongs to the vertical header.
    if (!t.ColWidths.empty()) verticalHeader()->setFixedWidth(t.ColWidths[0]);
    for (int r = 1; r < t.RowCount(); ++r)
        for (int c = 1; c < t.ColCount(); ++c) {
            QTableWidgetItem* cell = item(r - 1, c - 1);
            if (!cell) {
                cell = new QTableWidgetItem;
                setItem(r - 1, c - 1, cell);
            }
            Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
            if (t.CanEdit(c, r)) flags |= Qt::ItemIsEditable;
            cell->setFlags(flags);
            const QString text = QString::fromStdString(t.Cell(c, r));
            // Setting a text signals a change and repaints, so equal texts are left alone.
            if (cell->text() != text) cell->setText(text);
        }
    // A column whose width the user has not set is as wide as its widest text: the values
    // and effective values of a record in primary units do not fit the default width.
    for (int c = 1; c < t.ColCount(); ++c)
        setColumnWidth(c - 1, t.ColWidths[c] == kMarkerColumnWidth
                                  ? std::max(t.ColWidths[c], sizeHintForColumn(c - 1))
                                  : t.ColWidths[c]);
    // A Col or Row below 1 is a title or no cell at all; the current cell then stays where it is.
    if (t.Col >= 1 && t.Row >= 1 && (currentColumn() != t.Col - 1 || currentRow() != t.Row - 1))
        setCurrentCell(t.Row - 1, t.Col - 1);
    setFixedHeight(t.Height);
    viewport()->update();
    refreshing_ = false;
}

void MarkerTableWidget::CommitEdit() {
    if (state() != QAbstractItemView::EditingState) return;
    // Moving the current cell hands the editor's text to its cell.
    const QModelIndex at = currentIndex();
    // CurrentChanged receives this as row and column -1 and drops it; the next call selects the
    // same cell again.
    setCurrentIndex(QModelIndex());
    setCurrentIndex(at);
}

void MarkerTableWidget::CellChanged(QTableWidgetItem* cell) {
    if (refreshing_ || !display_ || !display_->MarkerTable) return;
    display_->MarkerTable->SetCell(cell->column() + 1, cell->row() + 1, cell->text().toStdString());
    ReadBackLater();
}

void MarkerTableWidget::ReadBackLater() {
    // Not inside the editor's own commit: the read-back refills the table and may show a
    // message box.
    if (readBackPending_) return;
    // Requests made before the timer fires merge into one: Enter after an edit asks twice, through
    // CellChanged and keyPressEvent, and the display reads back once.
    readBackPending_ = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the call, so that an edit made during the read-back can queue another.
        readBackPending_ = false;
        if (display_) display_->MarkerTableReadBack();
    });
}

void MarkerTableWidget::CurrentChanged(int row, int column) {
    if (refreshing_ || !display_ || row < 0 || column < 0) return;
    display_->MarkerTableSelectCell(column + 1, row + 1);
}

void MarkerTableWidget::ColumnResized() {
    if (refreshing_ || !display_) return;
    // Starts with the row titles' width to match the numbering of ColWidths: titles of 70 and
    // columns of 60 and 80 give {70, 60, 80}.
    std::vector<int> widths{verticalHeader()->width()};
    for (int c = 0; c < columnCount(); ++c) widths.push_back(columnWidth(c));
    display_->MarkerTableMouseUp(widths);
}

// When no widget of the application has the focus, isAncestorOf gets null and returns false, so
// that counts as leaving the table too.
void MarkerTableWidget::focusOutEvent(QFocusEvent* event) {
    QTableWidget::focusOutEvent(event);
    // Leaving the table takes the edited times; an editor of its own is not leaving it.
    if (display_ && !isAncestorOf(QApplication::focusWidget())) ReadBackLater();
}

void MarkerTableWidget::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        CommitEdit();
        ReadBackLater();
        // Enter ends here and is not passed on, so it cannot press a default button of the
        // surrounding form.
        event->accept();
        return;
    }
    QTableWidget::keyPressEvent(event);
}
