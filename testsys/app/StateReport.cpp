/*
 * Prints a window's state to standard output through an event filter, and only when the
 * environment variable is set. WatchWindowState installs the filter and prints a first line;
 * ReportWindowState prints a single line on request.
 */
#include "testsys/app/StateReport.h"

#include <QEvent>
#include <QObject>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace {

void Report(QWidget* w, const char* reason = "") {
    std::printf("window title=%s visible=%d minimized=%d%s%s\n",
                w->windowTitle().toUtf8().constData(), w->isVisible() ? 1 : 0,
                w->isMinimized() ? 1 : 0, *reason ? " " : "", reason);
    // Output to a pipe is normally held in a buffer, so without the flush a reader would get the
    // line late.
    std::fflush(stdout);
}

class StateFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override {
        switch (e->type()) {
            case QEvent::Show:
            case QEvent::Hide:
            case QEvent::WindowTitleChange:
            case QEvent::WindowStateChange:
            case QEvent::WindowActivate:
                Report(static_cast<QWidget*>(o));
                break;
            default:
                break;
        }
        // Returning false lets the window handle the event as usual.
        return false;
    }
};

}  // namespace

void WatchWindowState(QWidget* window) {
    if (!std::getenv("DUZU_REPORT_STATE")) return;
    // The window is the filter's parent and deletes it.
    window->installEventFilter(new StateFilter(window));
    Report(window);
}

void ReportWindowState(QWidget* window, const char* reason) {
    if (std::getenv("DUZU_REPORT_STATE")) Report(window, reason);
}
