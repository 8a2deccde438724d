#pragma once
// Window tests let the event loop catch up: pending events, then the deferred deletions of
// closed windows, then what those deletions posted.

#include <QApplication>

inline void FlushEvents() {
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}
