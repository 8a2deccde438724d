/*
 * Sets a wait cursor when BusyCursor reports busy, and restores the previous one when it reports
 * otherwise.
 */
#include "platform/qt/QtBusyCursor.h"

#include <QCursor>
#include <QGuiApplication>

#include "platform/BusyCursor.h"

void InstallQtBusyCursor() {
    BusyCursor::SetHandler([](bool busy) {
        if (busy)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        else
            QGuiApplication::restoreOverrideCursor();
    });
}
