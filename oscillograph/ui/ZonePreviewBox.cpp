/*
 * Hands each paint event to the OnPaint callback, through a QtCanvas that lives only for that
 * call.
 */
#include "oscillograph/ui/ZonePreviewBox.h"

#include <QPainter>

#include "platform/qt/QtCanvas.h"

TZonePreviewBox::TZonePreviewBox(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
}

void TZonePreviewBox::paintEvent(QPaintEvent*) {
    if (!OnPaint) return;
    QPainter painter(this);
    QtCanvas canvas(painter);
    OnPaint(canvas, width(), height());
}
