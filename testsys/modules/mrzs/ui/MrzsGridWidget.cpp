/*
 * Paints table cells either as ordinary text or as a small picture on a plain ground, and hands
 * left presses and the space bar to callbacks. The delegate asks Look for a cell's appearance at
 * each paint, and the widget keeps no copy of the answer. After a change in what Look returns,
 * RedrawCell or Redraw has to be called, because the model sees no change. Shape sets the table's
 * size and comes before SetText, which ignores cells outside it.
 */
#include "testsys/modules/mrzs/ui/MrzsGridWidget.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyledItemDelegate>

namespace {

constexpr int kRowHeight = 18;

// The painter is shared with the cells painted next, so the pen, brush and antialiasing set here
// are undone by the save and restore pair.
void DrawPicture(QPainter& p, TMrzsPicture picture, const QRect& r) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    // The inset keeps thick strokes inside the square: a 16-pixel picture leaves a box from 3 to
    // 13 on both axes.
    const QRectF box = QRectF(r).adjusted(3, 3, -3, -3);
    switch (picture) {
        case TMrzsPicture::Passed: {
            QPen pen(QColor(0, 128, 0), 2.2);
            p.setPen(pen);
            QPainterPath path;
            // In a 16-pixel picture the tick runs from (3, 8) down to (7, 13) and up to (13, 3).
            path.moveTo(box.left(), box.center().y());
            path.lineTo(box.left() + box.width() * 0.4, box.bottom());
            path.lineTo(box.right(), box.top());
            p.drawPath(path);
            break;
        }
        case TMrzsPicture::Failed: {
            p.setPen(QPen(QColor(200, 0, 0), 2.2));
            p.drawLine(box.topLeft(), box.bottomRight());
            p.drawLine(box.bottomLeft(), box.topRight());
            break;
        }
        case TMrzsPicture::Marker: {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 0, 160));
            const QPointF pts[3] = {
                box.topLeft(), {box.right(), box.center().y()}, box.bottomLeft()};
            p.drawPolygon(pts, 3);
            break;
        }
        case TMrzsPicture::Third: {
            p.setPen(QPen(QColor(0, 0, 160), 1.6));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(box);
            break;
        }
        case TMrzsPicture::None:
            break;
    }
    p.restore();
}

class TLookDelegate : public QStyledItemDelegate {
public:
    // The grid is the delegate's parent and so outlives it, which keeps the plain pointer grid_
    // valid.
    explicit TLookDelegate(TMrzsGridWidget* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // Without a Look callback the default look applies, and its Custom is false, so the cell
        // is painted as normal text.
        const TMrzsCellLook look =
            grid_->Look ? grid_->Look(index.row(), index.column()) : TMrzsCellLook{};
        if (!look.Custom) {
            QStyledItemDelegate::paint(p, option, index);
            return;
        }
        // The ground inside a one-pixel frame, the picture centred in the cell.
        p->fillRect(option.rect.adjusted(1, 1, -1, -1),
                    look.Silver ? QColor(192, 192, 192) : QColor(Qt::white));
        if (look.Picture != TMrzsPicture::None) {
            // The picture shrinks with a small cell but does not grow past 16 pixels. The added 1
            // rounds the margin up: a cell 17 high gives (17 - 16 + 1) / 2 = 1 pixel above the
            // picture.
            const int size = std::min({option.rect.width(), option.rect.height(), 16});
            const QRect r(option.rect.left() + (option.rect.width() - size + 1) / 2,
                          option.rect.top() + (option.rect.height() - size + 1) / 2, size, size);
            DrawPicture(*p, look.Picture, r);
        }
    }

private:
    TMrzsGridWidget* grid_;
};

}  // namespace

QPixmap MrzsPicture(TMrzsPicture picture, int size) {
    QPixmap pm(size, size);
    // A new pixmap has undefined content, so it is cleared before the strokes are drawn over it.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    DrawPicture(p, picture, QRect(0, 0, size, size));
    return pm;
}

TMrzsGridWidget::TMrzsGridWidget(QWidget* parent) : QTableWidget(parent) {
    // A view does not take ownership of its delegate; the parent given here is what deletes it.
    setItemDelegate(new TLookDelegate(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setHighlightSections(false);
    setWordWrap(false);
}

void TMrzsGridWidget::Shape(const QStringList& columns, int rows, const QStringList& rowHeadings,
                            int headingWidth, const std::vector<int>& widths) {
    setColumnCount(static_cast<int>(columns.size()));
    setRowCount(rows);
    setHorizontalHeaderLabels(columns);
    // The heading column needs both texts and a positive width; lacking either, it is hidden.
    if (rowHeadings.isEmpty() || headingWidth <= 0) {
        verticalHeader()->hide();
    } else {
        setVerticalHeaderLabels(rowHeadings);
        verticalHeader()->setFixedWidth(headingWidth);
        verticalHeader()->show();
    }
    // A column with no entry in widths, or with one of 0 or less, keeps the width it already has.
    for (int c = 0; c < columnCount(); ++c)
        if (size_t(c) < widths.size() && widths[size_t(c)] > 0)
            setColumnWidth(c, widths[size_t(c)]);
}

void TMrzsGridWidget::SetText(int row, int column, const QString& text) {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return;
    QTableWidgetItem* it = item(row, column);
    if (!it) {
        it = new QTableWidgetItem;
        // Leaving out the editable flag keeps the text read-only for the user, in line with the
        // disabled edit triggers.
        it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        setItem(row, column, it);
    }
    // Setting equal text would still emit a change signal and repaint, so it is skipped.
    if (it->text() != text) it->setText(text);
}

QString TMrzsGridWidget::Text(int row, int column) const {
    const QTableWidgetItem* it = item(row, column);
    return it ? it->text() : QString();
}

void TMrzsGridWidget::RedrawCell(int row, int column) {
    // A cell outside the table has an empty rectangle, and then nothing is repainted.
    viewport()->update(visualRect(model()->index(row, column)));
}

void TMrzsGridWidget::Redraw() {
    viewport()->update();
}

void TMrzsGridWidget::mousePressEvent(QMouseEvent* e) {
    // The base class goes first, so the selection and the current cell are already updated when
    // the callback runs.
    QTableWidget::mousePressEvent(e);
    if (e->button() != Qt::LeftButton || !isEnabled()) return;
    const QModelIndex index = indexAt(e->position().toPoint());
    // A press on the blank area beyond the last row or column gives an invalid index and is not
    // reported.
    if (index.isValid() && OnCellPressed) OnCellPressed(index.row(), index.column());
}

void TMrzsGridWidget::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Space) {
        const QModelIndex index = currentIndex();
        if (index.isValid() && OnCellKey) OnCellKey(index.row(), index.column());
        // The space bar stops here even without a callback or a current cell, so the table's own
        // handling of that key does not run.
        return;
    }
    QTableWidget::keyPressEvent(e);
}
