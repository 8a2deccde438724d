#pragma once
// Qt's mouse events in the terms of the mouse tools: the button and the shift state.

#include <QMouseEvent>

#include "graphlib/markers/MouseTools.h"

inline TMouseButton ButtonOf(Qt::MouseButton b) {
    return b == Qt::RightButton    ? TMouseButton::Right
           : b == Qt::MiddleButton ? TMouseButton::Middle
                                   : TMouseButton::Left;
}

/// The keys and the buttons held during the event.
inline TShiftState ShiftOf(const QMouseEvent* e) {
    TShiftState s = 0;
    const Qt::KeyboardModifiers m = e->modifiers();
    if (m & Qt::ShiftModifier) s |= ssShift;
    if (m & Qt::AltModifier) s |= ssAlt;
    if (m & Qt::ControlModifier) s |= ssCtrl;
    const Qt::MouseButtons b = e->buttons();
    if (b & Qt::LeftButton) s |= ssLeft;
    if (b & Qt::RightButton) s |= ssRight;
    if (b & Qt::MiddleButton) s |= ssMiddle;
    return s;
}
