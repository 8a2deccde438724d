#include "platform/qt/EndOfSession.h"

#include <QSocketNotifier>
#include <QWidget>

#include <sys/socket.h>
#include <unistd.h>

#include <csignal>

namespace {

// The handler only writes a byte; the window is closed by the event loop that reads it.
int endPipe[2] = {-1, -1};

void OnEndSignal(int) {
    const char b = 1;
    [[maybe_unused]] ssize_t n = write(endPipe[1], &b, 1);
}

}  // namespace

void CloseOnEndOfSession(QWidget* window) {
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, endPipe) != 0) return;
    auto* notifier = new QSocketNotifier(endPipe[0], QSocketNotifier::Read, window);
    QObject::connect(notifier, &QSocketNotifier::activated, window, [window] {
        char b;
        [[maybe_unused]] ssize_t n = read(endPipe[0], &b, 1);
        window->close();
    });
    struct sigaction sa {};
    sa.sa_handler = OnEndSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}
