/*
 * Keeps the preview as a ready picture, so that repainting the widget or its overlay does not draw
 * the preview again. paintEvent compares the picture's pixel size with the widget's and calls
 * OnPaint when they differ; a handler answers through PaintPicture, which replaces the picture.
 * The overlay is painted over the picture and is not stored in it. Mouse events go to the handlers
 * that are set, in widget coordinates.
 */
#include "testsys/testwin/ui/GraphPreviewWidget.h"

#include <QContextMenuEvent>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include "graphlib/core/ui/ScreenCursors.h"
#include "graphlib/markers/ui/QtMouse.h"
#include "platform/qt/QtCanvas.h"

GraphPreviewWidget::GraphPreviewWidget(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    // Qt no longer clears the background before paintEvent, which therefore has to cover the whole
    // widget itself, with the picture or the window colour.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

GraphPreviewWidget::~GraphPreviewWidget() = default;

TSize GraphPreviewWidget::ClientSize() const {
    return {width(), height()};
}

void GraphPreviewWidget::PaintPicture(const std::function<void(Canvas&, int, int)>& draw) {
    const qreal ratio = devicePixelRatioF();
    // A box squeezed to nothing still gets its scales computed, on a one-pixel picture.
    const QSize pixels = (QSizeF(size()) * ratio).toSize().expandedTo(QSize(1, 1));
    auto picture = std::make_unique<QImage>(pixels, QImage::Format_RGB32);
    // The image is sized in device pixels but drawn on in widget units: at ratio 1.5 a 200 x 100
    // widget gets 300 x 150 pixels, while draw still receives 200 and 100.
    picture->setDevicePixelRatio(ratio);
    picture->fill(Qt::white);
    {
        QPainter painter(picture.get());
        QtCanvas canvas(painter, picture.get());
        draw(canvas, width(), height());
    }
    // The previous image is freed here, so a pointer taken from Picture() does not outlive the
    // next PaintPicture.
    picture_ = std::move(picture);
    // Inside paintEvent the new picture is drawn as soon as OnPaint returns; an update() there
    // would only queue a second paint.
    if (!inPaintEvent_) update();
}

void GraphPreviewWidget::InvalidateOverlay() {
    update();
}

void GraphPreviewWidget::SetBoxCursor(int cursor) {
    cursor_ = cursor;
    setCursor(ScreenCursor(cursor));
}

void GraphPreviewWidget::SetPopupMenu(QMenu* menu) {
    popup_ = menu;
}

QMenu* GraphPreviewWidget::PopupMenu() const {
    return popup_;
}

void GraphPreviewWidget::paintEvent(QPaintEvent*) {
    const QSize pixels = (QSizeF(size()) * devicePixelRatioF()).toSize().expandedTo(QSize(1, 1));
    // The size must be worked out exactly as in PaintPicture, or the two would keep differing and
    // each paint would call OnPaint again.
    if ((!picture_ || picture_->size() != pixels) && OnPaint) {
        inPaintEvent_ = true;
        OnPaint();
        inPaintEvent_ = false;
    }
    QPainter painter(this);
    if (picture_)
        painter.drawImage(0, 0, *picture_);
    else
        painter.fillRect(rect(), palette().color(QPalette::Window));
    if (!Overlay.Empty()) {
        QtCanvas canvas(painter);
        Overlay.Paint(canvas, [this](int) { return TRect{0, 0, width(), height()}; });
    }
}

void GraphPreviewWidget::mousePressEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    if (OnMouseDown) OnMouseDown(ButtonOf(e->button()), ShiftOf(e), p.x(), p.y());
}

void GraphPreviewWidget::mouseDoubleClickEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    // Qt sends this event in place of the second press, so without it OnMouseDown would miss every
    // second click of a quick pair.
    if (OnMouseDown) OnMouseDown(ButtonOf(e->button()), ShiftOf(e) | ssDouble, p.x(), p.y());
}

void GraphPreviewWidget::mouseMoveEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    if (OnMouseMove) OnMouseMove(ShiftOf(e), p.x(), p.y());
}

void GraphPreviewWidget::mouseReleaseEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    if (OnMouseUp) OnMouseUp(ButtonOf(e->button()), ShiftOf(e), p.x(), p.y());
}

void GraphPreviewWidget::contextMenuEvent(QContextMenuEvent* e) {
    if (QMenu* menu = popup_) menu->popup(e->globalPos());
}

TPreviewReadout LineEditReadout(QLineEdit* edit) {
    if (!edit) return {};
    // The QPointer turns null when the edit is destroyed, so a read-out kept longer does nothing.
    return [ref = QPointer<QLineEdit>(edit)](const std::string& text) {
        if (ref) ref->setText(QString::fromStdString(text));
    };
}
