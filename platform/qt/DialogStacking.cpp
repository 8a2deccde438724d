#include "platform/qt/DialogStacking.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace {

/// The top-level window that was activated last.
QPointer<QWidget> lastActive;

/// The window each modal window that is shown was raised over. When a modal window closes, its
/// owner is the window the user works in again, before the window manager activates anything:
/// a box raised right after a file dialog belongs over the window that opened the dialog, not
/// over a measuring window that merely stays on top.
QHash<const QWidget*, QPointer<QWidget>> owners;

QWidget* WidgetOfWindow(const QWindow* window) {
    if (!window) return nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowHandle() == window) return w;
    return nullptr;
}

/// Set on a window whose stay-on-top flag the rule added (and takes back when it hides).
constexpr const char* kAddedOnTop = "dialogStackingOnTop";

bool Shown(const QWidget* w) {
    return w && w->isWindow() && w->isVisible() && !w->isMinimized();
}

bool StaysOnTop(const QWidget* w) {
    return (w->windowFlags() & Qt::WindowStaysOnTopHint) != 0;
}

bool IsModalWindow(const QWidget* w) {
    return w->isWindow() && w->windowModality() != Qt::NonModal;
}

void SetOnTop(QWidget* w, bool on) {
    const Qt::WindowFlags flags = w->windowFlags().setFlag(Qt::WindowStaysOnTopHint, on);
    // Not setWindowFlags: that hides a window that is being shown. The widget keeps the flags,
    // its native window tells the window manager.
    w->overrideWindowFlags(flags);
    if (QWindow* handle = w->windowHandle()) handle->setFlags(flags);
}

}  // namespace

DialogStacking::DialogStacking() {
    // Native dialogs are the desktop's windows: no rule of the program reaches them.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    if (qApp) qApp->installEventFilter(this);
}

DialogStacking::~DialogStacking() {
    owners.clear();
}

QWidget* DialogStacking::RaisingWindow() {
    if (QWidget* active = QApplication::activeWindow()) return active;
    // Between two windows (a dialog just closed, the next not yet active) there is no active
    // window: the one active last raised the box.
    if (Shown(lastActive)) return lastActive;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (Shown(w) && StaysOnTop(w)) return w;
    return nullptr;
}

bool DialogStacking::AnyStayOnTopWindow(const QWidget* except) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != except && Shown(w) && StaysOnTop(w)) return true;
    return false;
}

void DialogStacking::PutInFront(QWidget* dialog) {
    QWindow* handle = dialog->windowHandle();
    if (!handle) return;
    QWidget* owner = WidgetOfWindow(handle->transientParent());
    if (!owner) {
        owner = dialog->parentWidget() ? dialog->parentWidget()->window() : RaisingWindow();
        if (owner && owner != dialog && owner->windowHandle())
            handle->setTransientParent(owner->windowHandle());
    }
    if (owner && owner != dialog) owners.insert(dialog, owner);
    if (!StaysOnTop(dialog) && AnyStayOnTopWindow(dialog)) {
        SetOnTop(dialog, true);
        dialog->setProperty(kAddedOnTop, true);
    }
    // Once mapped: above its own layer's windows and with the keyboard, under any manager.
    QPointer<QWidget> shown(dialog);
    QMetaObject::invokeMethod(
        dialog,
        [shown] {
            if (!shown || !shown->isVisible()) return;
            shown->raise();
            shown->activateWindow();
        },
        Qt::QueuedConnection);
}

bool DialogStacking::eventFilter(QObject* watched, QEvent* event) {
    if (!watched->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(watched);
    switch (event->type()) {
        case QEvent::WindowActivate:
            // An activation may come after its window was hidden again (a dialog closed at
            // once): it does not make that window the one the user works in.
            if (Shown(w)) lastActive = w;
            break;
        case QEvent::Show:
            // Sent before the native window is mapped: the window manager learns the stacking
            // together with the window.
            if (IsModalWindow(w)) PutInFront(w);
            break;
        case QEvent::Hide:
            if (w->isWindow() && w->property(kAddedOnTop).toBool()) {
                w->setProperty(kAddedOnTop, QVariant());
                SetOnTop(w, false);
            }
            if (const QPointer<QWidget> owner = owners.take(w);
                Shown(owner) && (lastActive == w || !Shown(lastActive)))
                lastActive = owner;
            break;
        default:
            break;
    }
    return false;
}
