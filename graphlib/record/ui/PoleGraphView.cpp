/*
 * Hosts a display in a column of widgets: an optional marker table, a scrolled paint area and a
 * time scroll panel. The inner Area passes painting and mouse input to the attached display and
 * shows a kept picture of it, with the overlay painted on top at each paint event. Invalidate
 * discards that picture, while InvalidateOverlay only asks for a repaint. A resized viewport makes
 * the display arrange itself again, with arranging_ blocking re-entry. The display is not owned,
 * so the pointer is checked before input is forwarded.
 */
#include "graphlib/record/ui/PoleGraphView.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "graphlib/core/ui/ScreenCursors.h"
#include "graphlib/drawing/ui/ScrollTimeWidget.h"
#include "graphlib/markers/ui/MarkerTableWidget.h"
#include "graphlib/markers/ui/QtMouse.h"
#include "graphlib/markers/ui/RecordDialogsQt.h"
#include "platform/qt/QtCanvas.h"

namespace {

QCursor CursorOf(int id) {
    switch (id) {
        case kCursorDefault:
            return QCursor(Qt::ArrowCursor);
        case kCursorHSplit:
            return QCursor(Qt::SplitHCursor);
        case kCursorVSplit:
            return QCursor(Qt::SplitVCursor);
        default:
            return ScreenCursor(id);
    }
}

}  // namespace

/// The paint box: the display paints itself on it and takes its mouse.
class PoleGraphView::Area : public QWidget {
public:
    // Created without a parent because QScrollArea::setWidget takes ownership.
    explicit Area(PoleGraphView* view) : QWidget(nullptr), view_(view) {
        // Without tracking, moves arrive only while a button is held, and the cursor would not
        // follow the hovering mouse.
        setMouseTracking(true);
        // Qt no longer clears the background, so paintEvent has to cover the whole widget, even
        // with no display attached.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        TPoleGraph* d = view_->display_;
        if (!d) {
            QPainter painter(this);
            painter.fillRect(rect(), palette().color(QPalette::Window));
            return;
        }
        // The display's picture is kept; a change of the rubber bands alone only puts them
        // over it again.
        const qreal ratio = devicePixelRatioF();
        // The picture is sized in device pixels: a 400 x 300 area at ratio 1.5 needs 600 x 450.
        // Comparing this size also catches a change of ratio that altered nothing else.
        const QSize pixels = (QSizeF(size()) * ratio).toSize();
        const QImage* picture = view_->picture_.get();
        if (!view_->pictureValid_ || !picture || picture->size() != pixels) {
            view_->picture_ = std::make_unique<QImage>(pixels, QImage::Format_RGB32);
            // Set before the painter is created, so the display paints in the same logical
            // coordinates as its mouse positions.
            view_->picture_->setDevicePixelRatio(ratio);
            QPainter p(view_->picture_.get());
            QtCanvas canvas(p, view_->picture_.get());
            d->Paint(canvas);
            view_->pictureValid_ = true;
        }
        QPainter painter(this);
        painter.drawImage(0, 0, *view_->picture_);
        QtCanvas canvas(painter);
        d->PaintOverlay(canvas);
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        const QPoint p = e->position().toPoint();
        if (TPoleGraph* d = view_->display_) d->AreaMouseMove(ShiftOf(e), p.x(), p.y());
        // Asked after the display has handled the move, so the cursor reflects the state that move
        // led to.
        UpdateCursor(p);
    }
    void mousePressEvent(QMouseEvent* e) override {
        const QPoint p = e->position().toPoint();
        if (TPoleGraph* d = view_->display_)
            d->AreaMouseDown(ButtonOf(e->button()), ShiftOf(e), p.x(), p.y());
        UpdateCursor(p);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        const QPoint p = e->position().toPoint();
        if (TPoleGraph* d = view_->display_)
            d->AreaMouseUp(ButtonOf(e->button()), ShiftOf(e), p.x(), p.y());
        UpdateCursor(p);
    }
    // Qt delivers the second press of a quick pair as a double click instead of a press. For
    // buttons other than the left it is passed on as an ordinary press, so fast clicking loses
    // none.
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        const QPoint p = e->position().toPoint();
        TPoleGraph* d = view_->display_;
        if (!d) return;
        if (e->button() == Qt::LeftButton)
            d->AreaDoubleClick(ShiftOf(e), p.x(), p.y());
        else
            d->AreaMouseDown(ButtonOf(e->button()), ShiftOf(e), p.x(), p.y());
    }
    void contextMenuEvent(QContextMenuEvent* e) override {
        TPoleGraph* d = view_->display_;
        if (!d) return;
        // An empty result means no menu at this point. Otherwise the kind is an index into menus_,
        // in the argument order of SetPopupMenus, and a null entry shows nothing.
        const auto kind = d->AreaPopup(e->pos().x(), e->pos().y());
        if (!kind) return;
        if (QMenu* menu = view_->menus_[static_cast<int>(*kind)]) menu->popup(e->globalPos());
    }

private:
    void UpdateCursor(const QPoint& p) {
        if (TPoleGraph* d = view_->display_) setCursor(CursorOf(d->AreaCursor(p.x(), p.y())));
    }

    PoleGraphView* view_;
};

PoleGraphView::PoleGraphView(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The area keeps the size given by SetPaintBoxSize instead of being stretched to the viewport.
    scroll_->setWidgetResizable(false);
    area_ = new Area(this);
    scroll_->setWidget(area_);
    // Lets eventFilter see the viewport's resizes, which also happen when only the scroll bar
    // appears or goes.
    scroll_->viewport()->installEventFilter(this);
    layout->addWidget(scroll_, 1);
    timePanel_ = new QWidget(this);
    timePanel_->setFixedHeight(PoleGraphLayout::kTimePanelHeight);
    layout->addWidget(timePanel_);
    timeScroll_ = new TScrollTimeWidget(timePanel_);
    timeScroll_->Bar().OnChange = [this](double start, double end) {
        if (display_) display_->TimeScrollChange(start, end);
    };

    InstallQtRecordDialogs();
    // A tiny image gives MeasureCanvas something to work on outside paint events. The canvas uses
    // the painter and the painter uses the image, so they are built in this order and released in
    // reverse.
    measureImage_ = std::make_unique<QImage>(4, 4, QImage::Format_RGB32);
    measurePainter_ = std::make_unique<QPainter>(measureImage_.get());
    measureCanvas_ = std::make_unique<QtCanvas>(*measurePainter_, measureImage_.get());
}

// Clears the display's Host so that it keeps no pointer to a destroyed view. The painter is ended
// explicitly because its image must not go away while it is still active.
PoleGraphView::~PoleGraphView() {
    if (display_) display_->Host = nullptr;
    if (markerTable_) markerTable_->Forget();
    measureCanvas_.reset();
    if (measurePainter_) measurePainter_->end();
}

QWidget* PoleGraphView::PaintArea() const {
    return area_;
}

void PoleGraphView::Attach(TPoleGraph* display) {
    display_ = display;
}

// The marker table is removed while display_ is still set. If another display is attached, it and
// its table stay, and only the picture is redrawn.
void PoleGraphView::Detach(TPoleGraph* display) {
    if (display_ == display) {
        MarkerTableChanged(nullptr);
        display_ = nullptr;
    }
    pictureValid_ = false;
    area_->update();
}

// Measures the viewport, so the scroll bar, the marker table and the time panel are already
// excluded.
TSize PoleGraphView::ClientSize() const {
    const QSize s = scroll_->viewport()->size();
    return {s.width(), s.height()};
}

void PoleGraphView::SetPaintBoxSize(int width, int height) {
    area_->resize(std::max(width, 0), std::max(height, 0));
}

void PoleGraphView::ShowTimePanel(bool visible) {
    // isVisibleTo gives the panel's own state even while the whole view is hidden, where isVisible
    // would be false.
    if (timePanel_->isVisibleTo(this) == visible) return;
    timePanel_->setVisible(visible);
    // Activating the layout now, not at the next event, makes ClientSize correct as soon as this
    // returns.
    if (QLayout* l = layout()) l->activate();
}

void PoleGraphView::SetTimeScrollRange(double min, double max, double start, double end,
                                       double step, double page) {
    TScrollTime& bar = timeScroll_->Bar();
    // Four pixels wider than the viewport, but within the view: a viewport of 500 in a view of 517
    // gives 504, and 515 in 515 stays 515.
    bar.SetBounds(0, 0, std::min(ClientSize().cx + 4, std::max(width(), 1)));
    bar.SetRange(min, max, start, end, step, page);
}

void PoleGraphView::Invalidate() {
    pictureValid_ = false;
    area_->update();
}

void PoleGraphView::InvalidateOverlay() {
    area_->update();
}

// The area moves inside the viewport when scrolled, so mapping from it accounts for the scroll
// position.
TPoint PoleGraphView::AreaToScreen(TPoint p) const {
    const QPoint g = area_->mapToGlobal(QPoint(p.x, p.y));
    return {g.x(), g.y()};
}

void PoleGraphView::SetPopupMenus(QMenu* graph, QMenu* marker, QMenu* marker2) {
    menus_[0] = graph;
    menus_[1] = marker;
    menus_[2] = marker2;
}

// Null removes the table widget. Otherwise the widget is created on first use, for the display
// attached at that moment, and refreshed on each call.
void PoleGraphView::MarkerTableChanged(TMarkerTable* table) {
    auto* box = static_cast<QVBoxLayout*>(layout());
    if (!table) {
        if (!markerTable_) return;
        // Gone from the layout at once, so that the next layout of the display has the room;
        // freed when its events are over.
        markerTable_->Forget();
        markerTable_->hide();
        box->removeWidget(markerTable_);
        markerTable_->deleteLater();
        markerTable_ = nullptr;
        box->activate();
        return;
    }
    if (!markerTable_) {
        markerTable_ = new MarkerTableWidget(display_, this);
        box->insertWidget(0, markerTable_);
        // Applies the last ShowMarkerTable choice, which may have been made before the widget
        // existed.
        markerTable_->setVisible(markerTableShown_);
    }
    const int height = markerTable_->height();
    markerTable_->Refresh(*table);
    // The column is laid out at once only if the table's height changed or the table is hidden, so
    // a plain refresh leaves the viewport alone.
    if (markerTable_->height() != height || !markerTable_->isVisibleTo(this)) box->activate();
}

void PoleGraphView::EndMarkerTableEdit() {
    if (markerTable_) markerTable_->CommitEdit();
}

Canvas& PoleGraphView::MeasureCanvas() {
    return *measureCanvas_;
}

TColor PoleGraphView::OwnerColor() const {
    return FromQColor(palette().color(QPalette::Window));
}

std::string PoleGraphView::OwnerCaption() const {
    return window()->windowTitle().toStdString();
}

// Holds only until the next mouse move or click over the area, when UpdateCursor sets the cursor
// the display asks for.
void PoleGraphView::SetBoxCursor(int cursor) {
    if (cursor == 1)
        area_->setCursor(Qt::SplitVCursor);
    else
        area_->unsetCursor();
}

void PoleGraphView::ShowMarkerTable(bool visible) {
    // Remembered even without a table, for MarkerTableChanged to use when it creates one.
    markerTableShown_ = visible;
    if (!markerTable_ || markerTable_->isVisibleTo(this) == visible) return;
    markerTable_->setVisible(visible);
    layout()->activate();
}

bool PoleGraphView::eventFilter(QObject* watched, QEvent* event) {
    // A new viewport size (window resize, the vertical bar shown or hidden) lays out again.
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize && display_ &&
        !arranging_) {
        // Arranging can resize the area and so show or hide the vertical bar, which resizes the
        // viewport again. The flag keeps that nested event from starting another Arrange.
        arranging_ = true;
        display_->Arrange();
        arranging_ = false;
    }
    return QWidget::eventFilter(watched, event);
}
