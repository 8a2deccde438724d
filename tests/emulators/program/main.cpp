// testset_emulator: the emulated test set on a pseudo-terminal with a device under test of
// known settings, for trying the test system by hand. Prints the terminal of the test set (and,
// with an MRZS relay, the relay's line on a second line) and serves them on real time until
// SIGINT or SIGTERM. `testset_emulator --help` lists the options; docs/emulators.md the devices.

#include <sys/stat.h>
#include <unistd.h>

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

void Quit(int) {
    if (running) running->Quit();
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
        emulated::Devices devices(options, testSet, loop);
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
