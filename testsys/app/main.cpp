// The test-system program: settings, the single-instance guard, the main window and the link.

#include <QApplication>
#include <QDir>
#include <QSocketNotifier>

#include <sys/socket.h>
#include <unistd.h>
#include <csignal>

#include "graphlib/config/ConfigGraph.h"
#include "graphlib/core/ui/ProgramIcon.h"
#include "oscillograph/ui/DataModuleOsc.h"
#include "platform/ProgramFolder.h"
#include "platform/qt/QtEventLoop.h"
#include "platform/qt/QtMessageService.h"
#include "platform/qt/QtTranslations.h"
#include "platform/qt/SingleInstance.h"
#include "testsys/shell/DataModuleCom.h"
#include "testsys/shell/Settings.h"
#include "testsys/app/MainForm.h"
#include "testsys/app/StateReport.h"
#include "testsys/testwin/ui/DataModPreview.h"

namespace {

/// The name of the guard: one running copy per user.
QString InstanceKey() {
    return QString("ZDH.O_kq_szv_IKOW!-%1").arg(getuid());
}

int signalPipe[2] = {-1, -1};

void OnTerminate(int) {
    const char b = 1;
    [[maybe_unused]] ssize_t n = write(signalPipe[1], &b, 1);
}

/// A request to end (the session ends, or a kill without force) closes the main window as the
/// user would, with its questions and the settings written.
void CloseOnTerminate(QWidget* window) {
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, window);
    QObject::connect(notifier, &QSocketNotifier::activated, window, [window] {
        char b;
        [[maybe_unused]] ssize_t n = read(signalPipe[0], &b, 1);
        window->close();
    });
    struct sigaction sa {};
    sa.sa_handler = OnTerminate;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    InstallRussianQtTranslations(app);
    QApplication::setApplicationName("DUZU Test System");
    QApplication::setWindowIcon(ProgramIcon(TProgramIcon::TestSystem));
    QtEventLoop loop;
    QtMessageService messages;

    // What the units read before any window exists.
    const std::string folder = ExecutableFolder();
    SetDefaultConfigGraph(ConfigGraph);
    InitDeviceSettings(folder, CurrentDate());

    // A later copy asks the running one to show itself and ends without writing anything, also
    // when the running copy does not answer in time.
    SingleInstance guard(InstanceKey(), QDir::tempPath());
    const SingleInstance::Role role = guard.Start(3000);
    if (role == SingleInstance::Role::Second || role == SingleInstance::Role::NoAnswer) return 0;

    TDataModuleOsc oscillograph;  // registers the record display's tool cursors
    TFormMainDArorore main(folder);
    messages.SetParent(&main);
    TDataModuleCom link;
    link.PortNumberSetting = [] { return Settings.PortNumber; };
    link.PortSpeedSetting = [] { return Settings.PortSpeed; };
    link.OnDeviceInfo = [](const std::string& text) { ShowInfo(text); };
    TDataModPreview preview;
    main.SetLinkMode(false);
    guard.OnShowRequest = [&main] {
        main.ShowForOtherCopy();
        ReportWindowState(&main, "shown-for-other-copy");
    };
    CloseOnTerminate(&main);
    WatchWindowState(&main);
    main.showMaximized();
    return app.exec();
}
