// The test-system program: settings, the single-instance guard, the main window and the link.

#include <QApplication>
#include <QDir>

#include <cstdio>
#include <string>
#include <vector>

#include "graphlib/core/ui/ProgramIcon.h"
#include "platform/ProgramFolder.h"
#include "platform/qt/EndOfSession.h"
#include "platform/qt/QtEventLoop.h"
#include "platform/qt/QtMessageService.h"
#include "platform/qt/QtTranslations.h"
#include "platform/qt/SingleInstance.h"
#include "testsys/app/DuzuProgram.h"
#include "testsys/app/StateReport.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // What is left after Qt took its own options: where this run keeps its settings and finds
    // its ports.
    TStartOptions options;
    std::string error;
    const QStringList args = QApplication::arguments();
    std::vector<std::string> rest;
    for (qsizetype i = 1; i < args.size(); ++i) rest.push_back(args[i].toStdString());
    if (!ParseStartOptions(rest, options, error)) {
        std::fprintf(stderr, "duzu: %s\n%s", error.c_str(), StartUsage().c_str());
        return 2;
    }
    if (options.Help) {
        std::printf("%s", StartUsage().c_str());
        return 0;
    }
    InstallRussianQtTranslations(app);
    QApplication::setApplicationName("DUZU Test System");
    QApplication::setWindowIcon(ProgramIcon(TProgramIcon::TestSystem));
    QtEventLoop loop;
    QtMessageService messages;

    // What the units read before any window exists.
    const std::string folder = ExecutableFolder();
    ReadStartSettings(folder, options);

    // A later copy asks the running one to show itself and ends without writing anything, also
    // when the running copy does not answer in time.
    SingleInstance guard(InstanceKey(options), QDir::tempPath());
    const SingleInstance::Role role = guard.Start(3000);
    if (role == SingleInstance::Role::Second || role == SingleInstance::Role::NoAnswer) return 0;

    TDuzuProgram program(folder, options);
    TFormMainDArorore& main = program.Main;
    messages.SetParent(&main);
    guard.OnShowRequest = [&main] {
        main.ShowForOtherCopy();
        ReportWindowState(&main, "shown-for-other-copy");
    };
    CloseOnEndOfSession(&main);
    WatchWindowState(&main);
    main.showMaximized();
    return app.exec();
}
