#pragma once
// The paint box of a time scroll bar: forwards the mouse to the bar's model and paints it.

#include <QWidget>

#include "graphlib/drawing/ScrollTime.h"

class QMouseEvent;
class QPaintEvent;

/// A 17-pixel-high widget that owns a TScrollTime and follows it: the bar places it (SetBounds),
/// asks for repaints and switches the resize cursor; presses, moves and releases go to the bar
/// with the Shift and Ctrl keys held at the time.
class TScrollTimeWidget : public QWidget {
    Q_OBJECT
public:
    /// The bar's repeat timer runs on `loop` (the program's loop when null).
    explicit TScrollTimeWidget(QWidget* parent = nullptr, EventLoop* loop = nullptr);

    TScrollTime& Bar() { return bar_; }
    const TScrollTime& Bar() const { return bar_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TScrollTime bar_;
};
