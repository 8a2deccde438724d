// testset_emulator: the emulated test set on a pseudo-terminal with a device under test of
// known settings, for trying the test system by hand. Prints the terminal of the test set (and,
// with an MRZS relay, the relay's line on a second line) and serves them on real time until
// SIGINT or SIGTERM. With an MRZS relay, SIGUSR1 pulls the relay's line away and SIGUSR2
// brings it back on a new terminal (printed, and the --relay-port link follows it).
// `testset_emulator --help` lists the options; docs/emulators.md the devices.

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "RelayEmulatorPty.h"
#include "platform/EventLoop.h"
#include "tests/emulators/program/EmulatedDevices.h"
#include "tests/emulators/testset/TestSetEmulator.h"

namespace {

PollEventLoop* running = nullptr;
volatile std::sig_atomic_t relayPull = 0;
volatile std::sig_atomic_t relayBack = 0;

void Quit(int) {
    if (running) running->Quit();
}

void RelayLineSignal(int signal) {
    (signal == SIGUSR1 ? relayPull : relayBack) = 1;
}

/// A symbolic link `link` to `target`: an earlier link there is replaced, anything else is left
/// alone. False with the reason printed when it cannot be made.
bool MakeLink(const std::string& link, const std::string& target) {
    struct stat st {};
    if (::lstat(link.c_str(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) {
            std::fprintf(stderr, "testset_emulator: %s exists and is not a link\n", link.c_str());
            return false;
        }
        ::unlink(link.c_str());
    }
    if (::symlink(target.c_str(), link.c_str()) != 0) {
        std::perror(("testset_emulator: " + link).c_str());
        return false;
    }
    return true;
}

/// The test set's state in a line: what runs, what it receives or holds, the outputs on.
std::string StateLine(const testset::Emulator& testSet) {
    std::string line = testSet.Running() ? "regime running" : "idle";
    if (testSet.Receiving()) line += ", receiving a download";
    if (testSet.Loaded()) line += ", a regime loaded";
    static const char* const kNames[6] = {"Ua", "Ub", "Uc", "Ia", "Ib", "Ic"};
    std::string on;
    const auto values = testSet.Effective();
    for (int k = 0; k < 6; ++k) {
        const double v = std::round(values[k] * 10) / 10;
        if (v == 0) continue;
        char text[48];
        std::snprintf(text, sizeof text, " %s %.1f %s", kNames[k], v, k < 3 ? "V" : "A");
        on += text;
    }
    line += on.empty() ? ", outputs off" : ", outputs" + on;
    // What it holds of the settings: the inputs that stop or start it, the switches.
    char settings[96];
    std::snprintf(settings, sizeof settings, "; stop on inputs %02X, start on inputs %02X%s%s",
                  testSet.StopMask(), testSet.StartMask(), testSet.SoundOn() ? ", sound" : "",
                  testSet.NetworkSyncOn() ? ", mains synchronisation" : "");
    return line + settings;
}

/// Removes a link made by MakeLink if it still points to `target`.
void RemoveLink(const std::string& link, const std::string& target) {
    std::vector<char> buf(4096);
    const ssize_t n = ::readlink(link.c_str(), buf.data(), buf.size() - 1);
    if (n > 0 && std::string(buf.data(), size_t(n)) == target) ::unlink(link.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    emulated::Options options;
    std::string error;
    if (!emulated::ParseOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        std::fprintf(stderr, "testset_emulator: %s\n\n%s", error.c_str(),
                     emulated::Usage().c_str());
        return 2;
    }
    if (options.Help) {
        std::printf("%s", emulated::Usage().c_str());
        return 0;
    }

    PollEventLoop loop;
    SetAppLoop(&loop);
    int rc = 0;
    {
        testset::Emulator testSet(&loop);
        testSet.KeepReceived = false;
        emulated::Devices devices(options, testSet);
        std::unique_ptr<TRelayEmulatorPty> relayLine;
        std::string testSetPath, relayPath;
        try {
            testSetPath = testSet.OpenPty();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "testset_emulator: %s\n", e.what());
            SetAppLoop(nullptr);
            return 1;
        }
        if (TRelayEmulator* registers = devices.RelayRegisters()) {
            relayLine = std::make_unique<TRelayEmulatorPty>(*registers, &loop);
            if (!relayLine->Open()) {
                std::fprintf(stderr, "testset_emulator: %s\n", relayLine->Error().c_str());
                SetAppLoop(nullptr);
                return 1;
            }
            relayPath = relayLine->SlavePath();
        }
        const bool linked =
            (options.PortLink.empty() || MakeLink(options.PortLink, testSetPath)) &&
            (options.RelayPortLink.empty() || MakeLink(options.RelayPortLink, relayPath));
        if (linked) {
            std::printf("%s\n", testSetPath.c_str());
            if (!relayPath.empty()) std::printf("%s\n", relayPath.c_str());
            std::fflush(stdout);
            running = &loop;
            std::signal(SIGINT, Quit);
            std::signal(SIGTERM, Quit);
            // The relay's line pulled away and brought back, as its cable unplugged and
            // plugged in again.
            Timer relaySignals(100, {}, &loop);
            relaySignals.OnTimer = [&] {
                if (!relayLine) return;
                if (relayPull) {
                    relayPull = 0;
                    relayLine->Vanish();
                }
                if (relayBack && !relayLine->IsOpen()) {
                    relayBack = 0;
                    if (!relayLine->Open()) return;
                    relayPath = relayLine->SlavePath();
                    if (!options.RelayPortLink.empty()) MakeLink(options.RelayPortLink, relayPath);
                    std::printf("%s\n", relayPath.c_str());
                    std::fflush(stdout);
                }
                relayBack = 0;
            };
            relaySignals.SetEnabled(true);
            // Each change of the test set's state, with the seconds since the start.
            std::string lastState;
            Timer showState(50, {}, &loop);
            showState.OnTimer = [&] {
                const std::string state = StateLine(testSet);
                if (state == lastState) return;
                lastState = state;
                std::printf("%.3f %s\n", static_cast<double>(loop.NowMs()) / 1000, state.c_str());
                std::fflush(stdout);
            };
            showState.SetEnabled(options.ShowState);
            std::signal(SIGUSR1, RelayLineSignal);
            std::signal(SIGUSR2, RelayLineSignal);
            loop.Run();
            running = nullptr;
        } else {
            rc = 1;
        }
        if (!options.PortLink.empty()) RemoveLink(options.PortLink, testSetPath);
        if (!options.RelayPortLink.empty()) RemoveLink(options.RelayPortLink, relayPath);
    }
    SetAppLoop(nullptr);
    return rc;
}
