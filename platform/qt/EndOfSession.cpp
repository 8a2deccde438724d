#include "platform/qt/EndOfSession.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <sys/socket.h>
#include <unistd.h>

#include <csignal>

#include "platform/MessageService.h"

namespace {

// The handler only writes a byte; the window is closed by the event loop that reads it.
int endPipe[2] = {-1, -1};

void OnEndSignal(int) {
    const char b = 1;
    [[maybe_unused]] ssize_t n = write(endPipe[1], &b, 1);
}

/// Answers every dialog open now as no one is there to answer it: a message box with the button
/// that starts nothing (UnattendedAnswer's order: No, Cancel, OK, else its first), any other
/// dialog cancelled.
void AnswerOpenDialogs() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(w);
        if (!dialog || !dialog->isVisible()) continue;
        if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
            QAbstractButton* answer = nullptr;
            for (auto b : {QMessageBox::No, QMessageBox::Cancel, QMessageBox::Ok})
                if (!answer) answer = box->button(b);
            if (!answer && !box->buttons().isEmpty()) answer = box->buttons().first();
            if (answer) {
                answer->click();
                continue;
            }
        }
        dialog->reject();
    }
}

/// Closes the window once no dialog waits any more (each answered, its loop left), then ends
/// the program when the window has closed. A dialog that will not go is given up on after
/// `rounds` turns of the event loop.
void CloseWhenNoDialogWaits(QWidget* window, int rounds) {
    if (QApplication::activeModalWidget() && rounds > 0) {
        AnswerOpenDialogs();
        QTimer::singleShot(0, window,
                           [window, rounds] { CloseWhenNoDialogWaits(window, rounds - 1); });
        return;
    }
    window->close();
    if (!window->isVisible()) QCoreApplication::quit();
}

}  // namespace

void CloseOnEndOfSession(QWidget* window) {
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, endPipe) != 0) return;
    auto* notifier = new QSocketNotifier(endPipe[0], QSocketNotifier::Read, window);
    QObject::connect(notifier, &QSocketNotifier::activated, window, [window] {
        char b;
        [[maybe_unused]] ssize_t n = read(endPipe[0], &b, 1);
        // No one is there to answer: from now on no message waits, nor does a dialog open now.
        AnswerMessagesUnattended();
        CloseWhenNoDialogWaits(window, 100);
    });
    struct sigaction sa {};
    sa.sa_handler = OnEndSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}
