#pragma once
// The program's notification-area icon: one entry (identifier 1) with an icon and a tip;
// its activation (click, double click, context click) reaches the handler given with it.

#include <QSystemTrayIcon>

#include <functional>
#include <string>

class QIcon;
class QWidget;

enum TrayIconAction : int {
    tiAdd = 1,
    tiDelete = 2,
    tiModify = 3,
};

/// Receives the icon's activations, in place of the window message the system would send.
using TrayIconHandler = std::function<void(QSystemTrayIcon::ActivationReason)>;

/// Action 1 adds the icon (it lives at most as long as `window`), 2 deletes it, 3 modifies the
/// icon shown (nothing when none is shown); any other action does nothing. The tip is the first
/// 63 characters of hint. An empty handler on modify keeps the one given before.
void SetTrayIcon(QWidget* window, const std::string& hint, int action, const QIcon& icon,
                 TrayIconHandler onActivated = {});

/// The icon while one is shown, else nullptr.
QSystemTrayIcon* CurrentTrayIcon();
