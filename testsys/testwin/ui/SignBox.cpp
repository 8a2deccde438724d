/*
 * Fixes the box's size and passes on double clicks of the left button alone, when OnDblClick is
 * set.
 */
#include "testsys/testwin/ui/SignBox.h"

#include <QMouseEvent>

TSignBox::TSignBox(QWidget* parent) : TDirectPaintBoxQt(parent) {
    setFixedSize(17, 17);
    setMouseTracking(false);
    unsetCursor();
}

void TSignBox::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && OnDblClick) OnDblClick();
}
