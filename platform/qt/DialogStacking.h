#pragma once
// Modal boxes and dialogs in front of the user, whatever the window manager.
//
// The programs keep some windows on top of the others (calibration, the protocol preview and
// archive, the measuring windows, progress and read-out windows). A modal box that the window
// manager stacks below one of them cannot be seen, and the program then takes no click at all.
// One rule keeps every modal window in front: when it is about to be shown it becomes a
// transient of the window that raised it, and while the program shows a window that stays on
// top it stays on top too, so that it is stacked above all of them. It is raised and given the
// focus once shown.

#include <QObject>

class QWidget;

/// The rule, installed on the application for as long as the object lives (QtMessageService
/// installs it). Qt's own dialogs (file, print, page set-up, colour, input) are made as the
/// program's widgets, not as the desktop's native ones, so that the rule reaches them too.
class DialogStacking : public QObject {
public:
    DialogStacking();
    ~DialogStacking() override;
    DialogStacking(const DialogStacking&) = delete;
    DialogStacking& operator=(const DialogStacking&) = delete;

    /// The window that raises a box now: the active window; else the window that was active
    /// last and is still shown; else a shown window that stays on top; null when none is shown.
    static QWidget* RaisingWindow();
    /// Whether the program shows a window other than `except` that stays on top.
    static bool AnyStayOnTopWindow(const QWidget* except);
    /// Puts a modal window that is about to be shown in front (see the file comment).
    static void PutInFront(QWidget* dialog);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
