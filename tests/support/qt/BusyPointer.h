#pragma once
// The busy pointer as the programs show it (Qt's wait cursor), for a test that looks at it.

#include <QCursor>
#include <QGuiApplication>

#include "platform/BusyCursor.h"
#include "platform/qt/QtBusyCursor.h"

/// Installs the programs' busy pointer while it lives.
struct ScopedQtBusyCursor {
    ScopedQtBusyCursor() { InstallQtBusyCursor(); }
    ~ScopedQtBusyCursor() { BusyCursor::SetHandler({}); }
    ScopedQtBusyCursor(const ScopedQtBusyCursor&) = delete;
    ScopedQtBusyCursor& operator=(const ScopedQtBusyCursor&) = delete;
};

/// The pointer's shape over the program's windows: the arrow where none is set.
inline Qt::CursorShape PointerShape() {
    const QCursor* c = QGuiApplication::overrideCursor();
    return c ? c->shape() : Qt::ArrowCursor;
}
