#pragma once
// The emulator program's devices under test: each with known settings (docs/emulators.md), put
// on an emulated test set by the program's options. The program builds them on real time; the
// program-level tests build them from the same options on their virtual time.
//
// One device at a time, its trip contact on binary input 1 of the test set (the synchronizer:
// inputs 1 to 5); --trip elements may come with it. An MRZS relay also has a relay line: its
// register space is put on a pseudo-terminal of its own.

#include <memory>
#include <string>
#include <vector>

#include "tests/emulators/testset/DeviceUnderTest.h"

class TRelayEmulator;
class DirectionalRelay;
class SynchronizerDevice;
namespace testset {
class Emulator;
class OvercurrentRelay;
class DifferentialRelay;
class DistanceRelay;
}  // namespace testset
namespace mrzs {
class RelayDevice;
}

namespace emulated {

/// The devices under test with known settings.
enum class KnownDevice {
    None,
    CurrentRelay,  ///< --current-relay
    Overcurrent,   ///< --overcurrent
    Differential,  ///< --differential
    Distance,      ///< --distance
    PowerRelay,    ///< --power-relay
    Synchronizer,  ///< --synchronizer
    Mrzs05M,       ///< --mrzs05m
    Mrzs05L,       ///< --mrzs05l
};

/// What the program's command line asks for.
struct Options {
    double LineRate = 0;                  ///< --rate: bytes/s the test set takes; 0 as they come
    int ReplyDelayMs = 0;                 ///< --reply-delay: ms each report is held back
    bool Chatter = false;                 ///< --chatter: every contact bounces twice
    bool ShowState = false;               ///< --show-state: each change of its state printed
    std::vector<testset::Element> Trips;  ///< --trip elements
    KnownDevice Device = KnownDevice::None;
    std::string PortLink;       ///< --port: a symbolic link made to the test set's terminal
    std::string RelayPortLink;  ///< --relay-port: the same for an MRZS relay's line
    bool Help = false;          ///< --help
};

/// Reads the arguments after the program's name; false with `error` set for one it cannot take.
bool ParseOptions(const std::vector<std::string>& args, Options& options, std::string& error);
/// The --help text.
std::string Usage();

/// The devices of the options working on an emulated test set (not owned), on its time.
class Devices {
public:
    Devices(const Options& options, testset::Emulator& testSet);
    ~Devices();
    Devices(const Devices&) = delete;
    Devices& operator=(const Devices&) = delete;

    /// The register space of an MRZS relay, for its relay line; nullptr without one.
    TRelayEmulator* RelayRegisters() const { return registers_.get(); }

private:
    std::unique_ptr<testset::OvercurrentRelay> overcurrent_;
    std::unique_ptr<testset::DifferentialRelay> differential_;
    std::unique_ptr<testset::DistanceRelay> distance_;
    std::unique_ptr<DirectionalRelay> power_;
    std::unique_ptr<SynchronizerDevice> synchronizer_;
    std::unique_ptr<TRelayEmulator> registers_;
    std::unique_ptr<mrzs::RelayDevice> mrzs_;
};

}  // namespace emulated
