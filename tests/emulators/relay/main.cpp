// relay_emulator: an MRZS relay on a pseudo-terminal for trying the relay link by hand or from
// tests. Prints the slave path on the first line and answers until SIGTERM or SIGINT. SIGUSR1
// pulls the line away (the port on it hangs up), SIGUSR2 brings it back on a new terminal,
// whose path it prints.
//
//   relay_emulator [--address N] [--fill | --mrzs05m | --mrzs05m51 | --mrzs05l] [--crc]
//                  [--count] [--foreign] [--silent] [--refuse] [--late MS] [--at N]
//                  [--counter REG]
//
// --fill gives every register its own number as value; --mrzs05m, --mrzs05m51 and --mrzs05l
// give the settings of an MRZS-05M (firmware 5.0 or 5.1) or an MRZS-05L (RelaySettings.h);
// the fault switches spoil the replies (all of them, or only the N-th request with --at);
// --counter makes register REG count the requests the relay takes (a value of the relay's own
// that changes between any two reads).

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "RelayEmulator.h"
#include "RelayEmulatorPty.h"
#include "RelaySettings.h"
#include "platform/EventLoop.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;
volatile std::sig_atomic_t pullRequested = 0;
volatile std::sig_atomic_t backRequested = 0;

void OnSignal(int) {
    stopRequested = 1;
}

void OnLineSignal(int signal) {
    (signal == SIGUSR1 ? pullRequested : backRequested) = 1;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: relay_emulator [--address N] [--fill | --mrzs05m | --mrzs05m51 | "
                 "--mrzs05l] [--crc] [--count] [--foreign] [--silent] [--refuse] [--late MS] "
                 "[--at N] [--counter REG]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    TRelayEmulator relay;
    TRelayFaults faults;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--address" && hasValue)
            relay.Address = static_cast<uint8_t>(std::atoi(argv[++i]));
        else if (a == "--late" && hasValue)
            faults.LateMs = std::atoi(argv[++i]);
        else if (a == "--at" && hasValue)
            faults.AtRequest = std::atoi(argv[++i]);
        else if (a == "--counter" && hasValue)
            relay.CountingRegister = std::atoi(argv[++i]);
        else if (a == "--fill")
            for (size_t r = 0; r < relay.Registers.size(); ++r)
                relay.Registers[r] = static_cast<uint16_t>(r);
        else if (a == "--mrzs05m")
            SeedMrzs05M(relay, false);
        else if (a == "--mrzs05m51")
            SeedMrzs05M(relay, true);
        else if (a == "--mrzs05l")
            SeedMrzs05L(relay);
        else if (a == "--refuse")
            faults.RefuseWrites = true;
        else if (a == "--crc")
            faults.WrongCrc = true;
        else if (a == "--count")
            faults.WrongCount = true;
        else if (a == "--foreign")
            faults.ForeignAddress = true;
        else if (a == "--silent")
            faults.Silent = true;
        else
            return Usage();
    }
    relay.Arm(faults);

    PollEventLoop loop;
    SetAppLoop(&loop);
    TRelayEmulatorPty pty(relay, &loop);
    if (!pty.Open()) {
        std::fprintf(stderr, "relay_emulator: %s\n", pty.Error().c_str());
        return 1;
    }
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGUSR1, OnLineSignal);
    std::signal(SIGUSR2, OnLineSignal);
    std::printf("%s\n", pty.SlavePath().c_str());
    std::fflush(stdout);
    int rc = 0;
    while (!stopRequested) {
        loop.RunOnce(100);
        if (pullRequested) {
            pullRequested = 0;
            pty.Vanish();
        }
        if (backRequested) {
            backRequested = 0;
            if (pty.IsOpen()) continue;
            if (!pty.Open()) {
                std::fprintf(stderr, "relay_emulator: %s\n", pty.Error().c_str());
                rc = 1;
                break;
            }
            std::printf("%s\n", pty.SlavePath().c_str());
            std::fflush(stdout);
        }
    }
    SetAppLoop(nullptr);
    return rc;
}
