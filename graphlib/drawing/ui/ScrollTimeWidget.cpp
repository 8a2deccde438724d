/*
 * Connects a scroll bar model to a Qt widget: the model's callbacks move and repaint the widget
 * and switch its cursor, while Qt's paint and mouse events are passed on to the model.
 */
#include "graphlib/drawing/ui/ScrollTimeWidget.h"

#include <QMouseEvent>
#include <QPainter>

#include "platform/qt/QtCanvas.h"

TScrollTimeWidget::TScrollTimeWidget(QWidget* parent, EventLoop* loop)
    : QWidget(parent), bar_(loop) {
    setMouseTracking(true);  // the thumb's edges show the resize cursor on hover
    bar_.OnInvalidate = [this] { update(); };
    bar_.OnPlace = [this](int left, int top, int width, int height) {
        setGeometry(left, top, width, height);
    };
    bar_.OnCursor = [this](bool resize) {
        if (resize)
            setCursor(Qt::SizeHorCursor);
        else
            unsetCursor();
    };
    // Only the height is set here; the bar's parts get their layout from SetBounds, which also
    // sets the widget's geometry through OnPlace.
    resize(width(), TScrollTime::kHeight);
}

void TScrollTimeWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QtCanvas canvas(painter);
    bar_.Paint(canvas);
}

void TScrollTimeWidget::mousePressEvent(QMouseEvent* event) {
    // Positions are relative to the widget, which covers just the paint box, so they need no
    // conversion.
    const QPoint p = event->position().toPoint();
    const auto mods = event->modifiers();
    bar_.MouseDown(p.x(), p.y(), mods.testFlag(Qt::ShiftModifier),
                   mods.testFlag(Qt::ControlModifier));
}

void TScrollTimeWidget::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    bar_.MouseMove(p.x(), p.y());
}

void TScrollTimeWidget::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    bar_.MouseUp(p.x(), p.y());
}
