// The emulated test set as a program: opens a pseudo-terminal, prints the device the test
// system should open, and serves it on real time until it is interrupted.
//
//   testset_emulator [--rate BYTES_PER_S] [--trip INPUT OUTPUT THRESHOLD DELAY_S]...
//
// --trip adds an element of the device under test: binary input 1..8 closes when output 1..6
// (Ua, Ub, Uc, Ia, Ib, Ic) passes THRESHOLD (V or A, effective) for DELAY_S seconds.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/EventLoop.h"
#include "tests/emulators/testset/TestSetEmulator.h"

namespace {
PollEventLoop* running = nullptr;
void Quit(int) {
    if (running) running->Quit();
}
}  // namespace

int main(int argc, char** argv) {
    PollEventLoop loop;
    SetAppLoop(&loop);
    testset::Emulator emulator(&loop);
    emulator.KeepReceived = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rate") == 0 && i + 1 < argc) {
            emulator.LineRate = std::atof(argv[++i]);
        } else if (std::strcmp(argv[i], "--trip") == 0 && i + 4 < argc) {
            testset::Element e;
            e.Input = std::atoi(argv[i + 1]) - 1;
            e.Output = std::atoi(argv[i + 2]) - 1;
            e.Threshold = std::atof(argv[i + 3]);
            e.OperateDelay = std::atof(argv[i + 4]);
            emulator.Device.AddElement(e);
            i += 4;
        } else {
            std::fprintf(
                stderr,
                "usage: %s [--rate BYTES_PER_S] [--trip INPUT OUTPUT THRESHOLD DELAY_S]...\n",
                argv[0]);
            return 2;
        }
    }
    try {
        std::printf("%s\n", emulator.OpenPty().c_str());
        std::fflush(stdout);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    running = &loop;
    std::signal(SIGINT, Quit);
    std::signal(SIGTERM, Quit);
    loop.Run();
    running = nullptr;
    SetAppLoop(nullptr);
    return 0;
}
