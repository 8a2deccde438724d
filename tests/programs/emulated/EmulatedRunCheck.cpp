// duzu as scripts/run-emulated starts it, with a tester's hands: the script starts this program
// in duzu's place with the arguments it gives duzu. It builds the program as duzu's main does
// (the same options, settings, link and windows), waits on real time for the link to come up and
// then does what a user would do first with the device:
//
//   emulated_run_check --check point ARGS   link on, "Токовая защита" with overcurrent.rio, one
//                                            point of 8 A, which operates after 0.1 s, and ends
//   emulated_run_check --check relay ARGS   "МРЗС-05М" reads the relay's settings over the relay
//                                            line, then waits until it is ended
//
// It writes what it found on standard output ("ok ..." lines, and the emulator's pid beside it,
// so that the test sees it gone), and ends with 0 when all went as the device's settings say.
// The limits are generous: they only catch a setup that never comes up.

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QThread>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/MessageService.h"
#include "platform/ProgramFolder.h"
#include "platform/qt/QtEventLoop.h"
#include "tests/support/qt/Typing.h"
#include "testsys/app/DuzuProgram.h"
#include "testsys/modules/mrzs/MrzsExchange.h"
#include "testsys/modules/mrzs/ui/FormMRZC.h"
#include "testsys/modules/relays/ui/FormOvercurrent.h"
#include "testsys/shell/link/LinkCut.h"
#include "testsys/shell/modbus/ModbusLink.h"
#include "testsys/shell/service/ServiceCommands.h"
#include "testsys/shell/settings/Settings.h"

namespace {

constexpr int kLimitMs = 180000;

int Fail(const std::string& what) {
    std::fprintf(stderr, "emulated_run_check: %s\n", what.c_str());
    return 1;
}

/// Runs the program's loop until `done`; false after ms.
bool WaitFor(const std::function<bool()>& done, int ms = kLimitMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

/// The emulator this program's starter started beside it: the other child of its parent.
pid_t EmulatorPid() {
    namespace fs = std::filesystem;
    const pid_t parent = getppid();
    for (const auto& e : fs::directory_iterator("/proc")) {
        const std::string name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(e.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // pid (comm) state ppid ...
        const size_t close = line.rfind(')');
        if (close == std::string::npos || line.find("(testset_emulat") == std::string::npos)
            continue;
        int ppid = 0;
        char state = 0;
        if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == parent)
            return std::stoi(name);
    }
    return 0;
}

/// One point of 8 A in the overcurrent window of overcurrent.rio; its measured time, or a
/// negative number when the run did not measure it (its boxes in `boxes`).
double RunPoint(TDuzuProgram& p, ScriptedMessages& messages, const std::string& settingsFolder,
                std::string& boxes) {
    TFormMainDArorore& main = p.Main;
    main.miOvercurrent->trigger();
    const std::string rio = settingsFolder + "overcurrent.rio";
    std::filesystem::copy_file(std::string(EMULATED_DEVICES_RIO) + "/overcurrent.rio", rio,
                               std::filesystem::copy_options::overwrite_existing);
    main.AskFileName = [rio](const TFileDialogRequest&) { return TFileDialogAnswer{rio, 0}; };
    messages.Answer(mrNo);  // the new object that was open is not saved
    main.acOpenObj->trigger();
    messages.DropAnswers();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TModuleWindow* m = main.Module(mkOvercurrent);
    auto* w = m ? dynamic_cast<TFormOvercurrent*>(m->ModuleWidget()) : nullptr;
    if (!w) return -1;
    w->pageMain->setCurrentWidget(w->pageTest);
    TypeEnter(w->edTMax, "3");
    TypeEnter(w->edTPause, "0.3");
    TypeEnter(w->edITest, "8");
    w->btAdd->click();
    messages.Clear();
    w->btStart->click();
    if (!WaitFor([w] { return !w->Run->Running; })) return -1;
    for (const std::string& t : messages.Texts()) boxes += t + "\n";
    const auto& points = w->Object->Points;
    if (points.empty() || points.back().Result != ocPass) return -1;
    return points.back().TimeMeasured;
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    std::vector<std::string> args;
    std::string check;
    const QStringList all = QApplication::arguments();
    for (qsizetype i = 1; i < all.size(); ++i) {
        if (all[i] == "--check" && i + 1 < all.size())
            check = all[++i].toStdString();
        else
            args.push_back(all[i].toStdString());
    }
    TStartOptions options;
    std::string error;
    if (!ParseStartOptions(args, options, error)) return Fail(error);
    if (options.SettingsFolder.empty() || options.DeviceFolder.empty())
        return Fail("not started with a settings folder and a device folder");

    QtEventLoop loop;
    ScriptedMessages messages;
    messages.SetDefaultAnswer(mrNo);
    const std::string folder = ExecutableFolder();
    ReadStartSettings(folder, options);
    Settings.AutoSave = false;  // the tester's objects are not saved behind its back
    TDuzuProgram p(folder, options);
    p.Main.show();
    std::printf("emulator pid %d\n", static_cast<int>(EmulatorPid()));
    std::fflush(stdout);

    // The link comes up on the test set the script started, behind the device folder's COM1.
    if (!WaitFor([&] { return p.Link.Connected && p.Link.ConfigurationReceived; }))
        return Fail("the link did not come up on " + p.Link.PortDevice(p.Link.PortNumber));
    std::printf("ok link up on %s\n", p.Link.PortDevice(p.Link.PortNumber).c_str());
    std::fflush(stdout);

    if (check == "point") {
        // The user's link switch, as a user turns it on.
        p.Main.acConect->trigger();
        if (!LinkEnabled) return Fail("the link switch stayed off: " + messages.Texts().back());
        // A run the link cut on a machine too loaded to keep the line (a box that says so) is
        // run again: what is checked is that a point runs on the script's test set at all.
        std::string boxes;
        double t = -1;
        for (int attempt = 0; attempt < 3 && t < 0; ++attempt) {
            boxes.clear();
            t = RunPoint(p, messages, options.SettingsFolder, boxes);
            if (t < 0 && boxes.rfind(kNoLinkText, 0) != 0) break;
            if (t < 0) WaitFor([&] { return p.Link.Connected; });
        }
        if (t < 0 || std::fabs(t - 0.1) > 0.005 || !boxes.empty())
            return Fail("the point of 8 A did not operate after 0.1 s: " + std::to_string(t) +
                        " s; " + boxes);
        std::printf("ok point of 8 A operated after %.3f s\n", t);
        std::fflush(stdout);
        p.Main.close();  // writes this run's settings into its settings folder
        return 0;
    }
    if (check == "relay") {
        p.Main.miMRZC->trigger();
        TModuleWindow* m = p.Main.Module(mkMRZC);
        auto* w = m ? dynamic_cast<TFormMRZC*>(m->ModuleWidget()) : nullptr;
        if (!w) return Fail("no MRZS-05M window");
        messages.Clear();
        w->miReadUst->trigger();
        if (!WaitFor([w] { return !w->Exchange().Busy(); }))
            return Fail("the relay's settings were not read");
        if (messages.Texts() != std::vector<std::string>{ModbusReadDoneText} ||
            w->Mrzs().Iust1 != 6)
            return Fail("reading the relay: " +
                        (messages.Texts().empty() ? std::string("no box") : messages.Texts()[0]));
        std::printf("ok relay read on %s\n", w->Exchange().PortName().c_str());
        std::fflush(stdout);
        // Until the script's end ends it.
        for (;;) WaitFor([] { return false; }, 1000);
    }
    return Fail("--check point or --check relay");
}
