/*
 * Hosts one record display in a scroll area and carries calls both ways. Paint and mouse events of
 * the inner widget, viewport resizes and time bar moves go to the display, while the display sizes
 * its box, sets the time bar and asks for repaints through the host interface. Both directions
 * meet in display_, a pointer set by Attach and cleared by Detach, which the event handlers test
 * because the view also lives without a display.
 */
#include "graphlib/ui/PoleGraphView.h"

#include <QEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "graphlib/ui/ScrollTimeWidget.h"
#include "platform/qt/QtCanvas.h"

/// The paint box: the display paints itself on it and takes its mouse for the border drag.
class PoleGraphView::Area : public QWidget {
public:
    explicit Area(PoleGraphView* view) : QWidget(nullptr), view_(view) {
        // Without tracking Qt sends moves only while a button is held, and the display would not
        // see the pointer pass over it.
        setMouseTracking(true);
        // Qt no longer clears the background, so paintEvent has to cover the whole area itself,
        // also when there is no display.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        if (TPoleGraph* d = view_->display_) {
            QtCanvas canvas(painter);
            d->Paint(canvas);
        } else {
            painter.fillRect(rect(), palette().color(QPalette::Window));
        }
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (TPoleGraph* d = view_->display_)
            d->BoxMouseMove(e->position().toPoint().x(), e->position().toPoint().y());
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton) return;
        if (TPoleGraph* d = view_->display_)
            d->BoxMouseDown(e->position().toPoint().x(), e->position().toPoint().y());
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton) return;
        if (TPoleGraph* d = view_->display_)
            d->BoxMouseUp(e->position().toPoint().x(), e->position().toPoint().y());
    }

private:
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
    // The area keeps the size given by SetPaintBoxSize; a resizable widget would be stretched to
    // the viewport.
    scroll_->setWidgetResizable(false);
    area_ = new Area(this);
    scroll_->setWidget(area_);
    // The viewport is watched rather than the view, as it also changes width when the vertical bar
    // comes or goes and the view keeps its size.
    scroll_->viewport()->installEventFilter(this);
    layout->addWidget(scroll_, 1);
    timePanel_ = new QWidget(this);
    timePanel_->setFixedHeight(PoleGraphLayout::kTimePanelHeight);
    layout->addWidget(timePanel_);
    timeScroll_ = new TScrollTimeWidget(timePanel_);
    timeScroll_->Bar().OnChange = [this](double start, double end) {
        if (display_) display_->TimeScrollChange(start, end);
    };

    // A tiny image with a painter held open on it gives a canvas outside paint events. The three
    // are built in this order because each one uses the one before.
    measureImage_ = std::make_unique<QImage>(4, 4, QImage::Format_RGB32);
    measurePainter_ = std::make_unique<QPainter>(measureImage_.get());
    measureCanvas_ = std::make_unique<QtCanvas>(*measurePainter_, measureImage_.get());
}

PoleGraphView::~PoleGraphView() {
    // A display that outlives the view must not keep a pointer to it.
    if (display_) display_->Host = nullptr;
    measureCanvas_.reset();
    // The painter has to end before its image is freed, and the canvas that draws through it goes
    // first.
    if (measurePainter_) measurePainter_->end();
}

QWidget* PoleGraphView::PaintArea() const {
    return area_;
}

void PoleGraphView::Attach(TPoleGraph* display) {
    display_ = display;
}

void PoleGraphView::Detach(TPoleGraph* display) {
    // A display that is no longer the current one leaves the pointer alone: after Attach(A),
    // Attach(B), Detach(A) the view still shows B.
    if (display_ == display) display_ = nullptr;
    area_->update();
}

TSize PoleGraphView::ClientSize() const {
    const QSize s = scroll_->viewport()->size();
    return {s.width(), s.height()};
}

void PoleGraphView::SetPaintBoxSize(int width, int height) {
    area_->resize(std::max(width, 0), std::max(height, 0));
}

void PoleGraphView::ShowTimePanel(bool visible) {
    // isVisibleTo tells whether the panel would show once the view does. isVisible is false for
    // every child of a hidden view, so hiding the panel before the window is shown would be
    // skipped.
    if (timePanel_->isVisibleTo(this) == visible) return;
    timePanel_->setVisible(visible);
    // Lays out at once, so that ClientSize gives the new height right after this call.
    if (QLayout* l = layout()) l->activate();
}

void PoleGraphView::SetTimeScrollRange(double min, double max, double start, double end,
                                       double step, double page) {
    TScrollTime& bar = timeScroll_->Bar();
    // Four pixels wider than the viewport but no wider than the view, and at least 1: in a view of
    // 800, a viewport of 783 gives 787 and one of 800 gives 800.
    bar.SetBounds(0, 0, std::min(ClientSize().cx + 4, std::max(width(), 1)));
    bar.SetRange(min, max, start, end, step, page);
}

void PoleGraphView::Invalidate() {
    area_->update();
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

void PoleGraphView::SetBoxCursor(int cursor) {
    if (cursor == 1)
        area_->setCursor(Qt::SplitVCursor);
    else
        area_->unsetCursor();
}

void PoleGraphView::ShowMarkerTable(bool) {}

bool PoleGraphView::eventFilter(QObject* watched, QEvent* event) {
    // A new viewport size (window resize, the vertical bar shown or hidden) lays out again.
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize && display_ &&
        !arranging_) {
        // If the box size set during Arrange shows or hides the vertical bar, the viewport resizes
        // again inside this call; the flag keeps that from starting Arrange anew.
        arranging_ = true;
        display_->Arrange();
        arranging_ = false;
    }
    // The event is only observed here and still reaches the viewport.
    return QWidget::eventFilter(watched, event);
}
