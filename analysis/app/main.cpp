// The analysis program.

#include <QApplication>
#include <QSocketNotifier>

#include <sys/socket.h>
#include <unistd.h>
#include <csignal>

#include <string>
#include <vector>

#include "analysis/ui/FormMainOscylograph.h"
#include "analysis/ui/MirvasProgram.h"
#include "platform/ProgramFolder.h"
#include "platform/qt/QtBusyCursor.h"
#include "platform/qt/QtEventLoop.h"
#include "platform/qt/QtMessageService.h"

namespace {

int endPipe[2] = {-1, -1};

void OnEndSignal(int) {
    const char b = 1;
    [[maybe_unused]] ssize_t n = write(endPipe[1], &b, 1);
}

/// The end of the session (or a kill without force) closes the main window as the user
/// would, so that the settings are written.
void CloseWindowOnEndSignal(QWidget* window) {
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

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QtEventLoop loop;
    QtMessageService messages;
    InstallQtBusyCursor();

    const std::vector<std::string> parameters(argv + 1, argv + argc);
    TMirvasProgram program(parameters, ExecutableFolder());
    TFormMainOscylograph& window = program.MainWindow();
    messages.SetParent(&window);
    CloseWindowOnEndSignal(&window);
    window.ShowAsAsked();
    return app.exec();
}
