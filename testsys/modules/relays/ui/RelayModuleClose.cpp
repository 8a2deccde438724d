/*
 * Carries a module window's close command from the menu to the close event, where the caller's
 * callbacks decide and clean up, and recognises the input events that could switch a tab page. The
 * functions hold no state; the caller passes in whether it has closed.
 */
#include "testsys/modules/relays/ui/RelayModuleClose.h"

#include <QAction>
#include <QCloseEvent>
#include <QLayout>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QTabBar>
#include <QTabWidget>

QMenuBar* AddCloseMenu(QWidget* window, QAction*& close, const std::function<void()>& onClose) {
    auto* menu = new QMenuBar(window);
    close = menu->addAction("Закрыть");
    QObject::connect(close, &QAction::triggered, window, onClose);
    // The window must already have a layout.
    window->layout()->setMenuBar(menu);
    return menu;
}

void CloseModuleFrame(QWidget* window) {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
        sub->close();
    else
        window->close();
}

bool IsPageChangeEvent(const QTabWidget* pages, const QObject* watched, const QEvent* event) {
    if (watched != pages->tabBar() && watched != pages) return false;
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
            return true;
        default:
            return false;
    }
}

void HandleModuleCloseEvent(QCloseEvent* e, bool closed, const std::function<bool()>& query,
                            const std::function<void()>& close) {
    // Tested first, so that a repeated close event neither asks again nor runs the cleanup twice.
    if (closed) {
        e->accept();
        return;
    }
    if (!query()) {
        e->ignore();
        return;
    }
    close();
    e->accept();
}
