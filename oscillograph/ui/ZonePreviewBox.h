#pragma once
// A paint box of the zone editors: paints through a Canvas callback with its size in pixels.

#include <QWidget>

#include <functional>

#include "platform/Canvas.h"

class TZonePreviewBox : public QWidget {
    Q_OBJECT
public:
    explicit TZonePreviewBox(QWidget* parent = nullptr);
    /// Paints the box (width, height in pixels); nothing painted while unset.
    std::function<void(Canvas& canvas, int width, int height)> OnPaint;

protected:
    void paintEvent(QPaintEvent* event) override;
};
