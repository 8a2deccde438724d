/*
 * Holds one tray icon and its activation handler in two file-level variables and applies the add,
 * delete and modify requests to them. The icon's signal is connected once, when the icon is
 * created, to a lambda that reads the handler at the moment of the click, so a new handler needs
 * no new connection. The icon is a child of its window, and the guarded pointer turns null when
 * the window's end destroys it.
 */
#include "graphlib/core/ui/TrayIcon.h"

#include <QIcon>
#include <QPointer>
#include <QWidget>

#include "platform/CodePage.h"

namespace {

constexpr size_t kMaxTipCharacters = 63;  // the tip field holds 64 bytes with its terminator

QPointer<QSystemTrayIcon> current;
TrayIconHandler handler;

QString TipOf(const std::string& hint) {
    std::u32string text = Utf8ToUtf32(hint);
    // The cut is made on whole code points, so it cannot split a UTF-8 sequence.
    if (text.size() > kMaxTipCharacters) text.resize(kMaxTipCharacters);
    return QString::fromStdString(Utf32ToUtf8(text));
}

void Apply(const std::string& hint, const QIcon& icon) {
    current->setIcon(icon);
    current->setToolTip(TipOf(hint));
}

}  // namespace

void SetTrayIcon(QWidget* window, const std::string& hint, int action, const QIcon& icon,
                 TrayIconHandler onActivated) {
    switch (action) {
        case tiAdd:
            // Adding while an icon stands keeps that icon and its first parent; the new window is
            // not used.
            if (!current) {
                current = new QSystemTrayIcon(window);
                QObject::connect(current, &QSystemTrayIcon::activated,
                                 [](QSystemTrayIcon::ActivationReason reason) {
                                     if (handler) handler(reason);
                                 });
            }
            handler = std::move(onActivated);
            Apply(hint, icon);
            current->show();
            break;
        case tiDelete:
            if (current) {
                current->hide();
                // The handler of a click may delete the icon that sent the click.
                current->deleteLater();
                // The object lives on until the event loop deletes it, so the pointer is cleared
                // now and a following add creates a new icon.
                current.clear();
            }
            handler = {};
            break;
        case tiModify:
            if (!current) return;
            if (onActivated) handler = std::move(onActivated);
            Apply(hint, icon);
            break;
        default:
            break;
    }
}

QSystemTrayIcon* CurrentTrayIcon() {
    return current.data();
}
