/*
 * Keeps the dial as an image and copies it to the widget. Draw renders a new picture and schedules
 * a repaint; paintEvent shows the stored one and renders itself only when the widget's size has
 * changed.
 */
#include "testsys/modules/synchro/ui/SynchroscopeBox.h"

#include <QPainter>

#include "platform/qt/QtCanvas.h"
#include "testsys/modules/synchro/ObjSynchro.h"

TSynchroscopeBox::TSynchroscopeBox(QWidget* parent) : QWidget(parent) {
    setMinimumSize(160, 160);
    // Qt does not clear the background first, so the picture has to cover the widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TSynchroscopeBox::Render() {
    const QSize size = this->size().expandedTo(QSize(1, 1));
    if (picture_.size() != size) picture_ = QImage(size, QImage::Format_RGB32);
    const TSynchroscopeDisplay display = CurrentSynchroscopeDisplay();
    QPainter painter(&picture_);
    painter.setRenderHint(QPainter::Antialiasing, false);
    QtCanvas canvas(painter, &picture_);
    if (Object) {
        Object->DrawSynchronoscope(canvas, size.width(), size.height(), display);
    } else {
        canvas.brush = Brush{display.Background, BrushStyle::Solid};
        canvas.FillRect({0, 0, size.width(), size.height()});
    }
}

void TSynchroscopeBox::Draw() {
    Render();
    update();
}

void TSynchroscopeBox::paintEvent(QPaintEvent*) {
    if (picture_.size() != size()) Render();
    QPainter(this).drawImage(0, 0, picture_);
}
