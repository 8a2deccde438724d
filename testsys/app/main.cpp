// The test-system program: settings, the single-instance guard, the main window and the link.

#include <QApplication>
#include <QDir>

#include <unistd.h>

#include "faultloc/FaultLocation.h"
#include "graphlib/config/ConfigGraph.h"
#include "graphlib/core/ui/ProgramIcon.h"
#include "oscillograph/ui/DataModuleOsc.h"
#include "platform/ProgramFolder.h"
#include "platform/qt/EndOfSession.h"
#include "platform/qt/QtEventLoop.h"
#include "platform/qt/QtMessageService.h"
#include "platform/qt/QtTranslations.h"
#include "platform/qt/SingleInstance.h"
#include "testsys/app/MainForm.h"
#include "testsys/app/StateReport.h"
#include "testsys/shell/link/DataModuleCom.h"
#include "testsys/shell/settings/Settings.h"
#include "testsys/testwin/ui/DataModPreview.h"
#include "testsys/testwin/ui/FormRangeIZ.h"

namespace {

/// The name of the guard: one running copy per user.
QString InstanceKey() {
    return QString("ZDH.O_kq_szv_IKOW!-%1").arg(getuid());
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
    InitFaultLocation(folder);  // the fault-location working files mirvas.kz1..kz3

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
    // The report comes in whatever wait read it: its box opens once the loop is free.
    link.OnDeviceInfo = [&link](const std::string& text) {
        link.ShowWhenFree(MsgKind::Information, [text] { return text; });
    };
    link.OnLinkState = [&main] { main.ShowLinkState(); };
    link.OnLinkNotice = [&main](const std::string& text) { main.ShowLinkNotice(text); };
    TDataModPreview preview;
    preview.RangeDialog = [](const TRangeDialogTexts& texts, bool equalScale, TDrawBounds& range) {
        return ExecuteRangeDialog(texts, equalScale, range);
    };
    main.SetLinkMode(false);
    guard.OnShowRequest = [&main] {
        main.ShowForOtherCopy();
        ReportWindowState(&main, "shown-for-other-copy");
    };
    CloseOnEndOfSession(&main);
    WatchWindowState(&main);
    main.showMaximized();
    return app.exec();
}
