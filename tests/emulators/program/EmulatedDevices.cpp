/*
 * Turns the emulator's command line into an Options value and builds the device under test on a
 * given test set. ParseOptions comes first and rejects a bad argument before anything is built;
 * the Devices constructor then takes the Options as already checked. The constructor copies the
 * line settings into the test set, adds the trip elements to it and creates at most one known
 * device. Simple contacts live in the test set itself, while the larger models are owned by the
 * Devices object and are constructed with a reference to the test set.
 */
#include "tests/emulators/program/EmulatedDevices.h"

#include <cmath>
#include <complex>
#include <cstdlib>
#include <numbers>

#include "RelayEmulator.h"
#include "tests/emulators/mrzs/MrzsRelayDevice.h"
#include "tests/emulators/mrzs/MrzsTestRelays.h"
#include "tests/emulators/testset/DifferentialRelay.h"
#include "tests/emulators/testset/DirectionalRelay.h"
#include "tests/emulators/testset/DistanceRelay.h"
#include "tests/emulators/testset/OvercurrentRelay.h"
#include "tests/emulators/testset/SynchronizerDevice.h"
#include "tests/emulators/testset/TestSetEmulator.h"

namespace emulated {

namespace {

// Ties the exact spelling of a device argument to its enum value.
struct DeviceOption {
    const char* Name;
    KnownDevice Device;
};
// ParseOptions searches this table, so a new device needs a row here, a case in the Devices
// constructor and a paragraph in the usage text.
constexpr DeviceOption kDeviceOptions[] = {
    {"--current-relay", KnownDevice::CurrentRelay},
    {"--overcurrent", KnownDevice::Overcurrent},
    {"--differential", KnownDevice::Differential},
    {"--distance", KnownDevice::Distance},
    {"--power-relay", KnownDevice::PowerRelay},
    {"--synchronizer", KnownDevice::Synchronizer},
    {"--mrzs05m", KnownDevice::Mrzs05M},
    {"--mrzs05l", KnownDevice::Mrzs05L},
};

// Printed as it stands. The device settings in it are repeated by hand from the Devices
// constructor and the MRZS seed functions, so a changed setting has to be changed here as well.
constexpr const char* kUsage =
    R"(usage: testset_emulator [--rate BYTES_PER_S] [--reply-delay MS] [--chatter] [--show-state]
                        [--port PATH] [--relay-port PATH]
                        [--trip INPUT OUTPUT THRESHOLD DELAY_S]... [DEVICE]

An emulated test set on a pseudo-terminal, with a device under test wired to it. It prints the
terminal the test system opens as its test set; with an MRZS relay a second line gives the
relay's own line (Modbus RTU, address 1, 115200 baud). It runs until interrupted.

  --rate B        the test set takes B bytes/s from the line (default: as fast as they come)
  --reply-delay MS
                  every report of the test set reaches the line MS milliseconds late, in order,
                  as on a slow line or a loaded machine (its times stay the test set's own)
  --chatter       every contact chatters as an electromechanical relay's: after each change it
                  changes back 60 ms later and again 60 ms after that
  --show-state    print each change of the test set's state: regime running or idle, a
                  download being received, a regime loaded, the outputs on (effective
                  values, 0.1 V or A), the inputs that stop or start it, sound and mains
                  synchronisation
  --port PATH     also make PATH a symbolic link to the test set's terminal (for example
                  /dev/ttyS19, which the test system opens as COM port 20); removed at the end
  --relay-port PATH
                  the same for the MRZS relay's line
  --trip INPUT OUTPUT THRESHOLD DELAY_S
                  binary input 1..8 closes when output 1..6 (Ua, Ub, Uc, Ia, Ib, Ic) has stayed
                  above THRESHOLD (V or A, effective) for DELAY_S seconds, and opens as soon as
                  it falls below 0.95 x THRESHOLD; repeat it for more elements

DEVICE, one of these with known settings (docs/emulators.md); its trip contact closes binary
input 1 unless said otherwise:
  --current-relay  a current relay: Ia above 2 A for 20 ms closes, below 1.8 A for 15 ms opens
  --overcurrent    overcurrent protection on the largest phase current: stage 1 IEC normal
                   inverse, 1 A, time multiplier 0.1; stage 2 definite time, 5 A, 0.1 s
  --differential   two-winding differential relay, arms Ia (base 2 A) and Ib (base 1.5 A),
                   bias |I1| + |I2|; characteristic (0, 0.2) (1, 0.2) (3, 1.2) (11, 5.2) p.u.;
                   Iдиф> 0.2 p.u. 0.04 s, Iдиф>> 6 p.u. 0.02 s
  --distance       distance protection, kL 0.6: Z1 quadrilateral (-1,-1) (4,-1) (5,5) (-1,6)
                   ohm, 0 s; Z2 (-2,-2) (8,-2) (9,10) (-2,11) ohm, 0.3 s; Z3 circle of 10 ohm
                   around 8 ohm at 75 degrees, 0.6 s; every zone sees every loop
  --power-relay    directional power relay on Ua and Ia: 49.9 VA at a maximum torque angle of
                   0 degrees, return ratio 0.9
  --synchronizer   automatic synchronizer of voltage system 2 (Ub) to system 1 (Ua): its close
                   command (input 5, a 0.2 s pulse) comes at the angle's zero crossing while
                   U2 - U1 lies within -2..2 V, f2 - f1 within -0.1..0.1 Hz and the angle within
                   a 20-degree sector; inputs 1 to 4 (raise/lower U, f) stay open
  --mrzs05m        an MRZS-05M relay, firmware 5.1, set up for the automatic test
  --mrzs05l        an MRZS-05L relay, firmware 2.3, set up for the automatic test
                   (both: relay input k follows binary output k of the test set, relay output k
                   closes its binary input k; "Считать" reads the settings from the relay line)
)";

/// A number of the command line, the whole argument.
bool Number(const std::string& text, double& value) {
    // Without this check an empty argument would pass as 0: strtod converts nothing and leaves end
    // at the start, which is then also the end of the text.
    if (text.empty()) return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    // The end check refuses trailing text such as "5ms"; isfinite refuses "inf", "nan" and
    // overflows such as "1e999".
    return end == text.c_str() + text.size() && std::isfinite(value);
}

// Reads the four values from args[at] on; the caller must have made sure that they exist. The
// element is written only when all four are valid.
bool Trip(const std::vector<std::string>& args, size_t at, testset::Element& e,
          std::string& error) {
    double in = 0, out = 0, threshold = 0, delay = 0;
    // Inputs and outputs are parsed as doubles, so the floor comparison is what refuses 2.5 while
    // 2.0 passes. The range checks come before the casts to int below.
    if (!Number(args[at], in) || !Number(args[at + 1], out) || !Number(args[at + 2], threshold) ||
        !Number(args[at + 3], delay) || in < 1 || in > 8 || out < 1 || out > 6 ||
        in != std::floor(in) || out != std::floor(out) || threshold <= 0 || delay < 0) {
        error = "--trip wants INPUT 1..8, OUTPUT 1..6, THRESHOLD > 0 and DELAY_S >= 0";
        return false;
    }
    // The command line counts from 1, the element from 0: "--trip 1 4 2 0.02" gives Input 0 and
    // Output 3, which is Ia. Fields not set here keep the defaults of Element.
    e.Input = static_cast<int>(in) - 1;
    e.Output = static_cast<int>(out) - 1;
    e.Threshold = threshold;
    e.OperateDelay = delay;
    return true;
}

}  // namespace

// On false, error holds the message and options whatever was read before the bad argument, so the
// caller must not use them. On success error is left untouched.
bool ParseOptions(const std::vector<std::string>& args, Options& options, std::string& error) {
    options = {};
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // An option that lacks its value matches none of the branches below and ends in the last
        // one, reported as unknown or incomplete.
        const bool hasValue = i + 1 < args.size();
        if (a == "--help" || a == "-h") {
            // Only sets a flag; parsing goes on, so a wrong argument after it still makes the call
            // fail.
            options.Help = true;
        } else if (a == "--rate" && hasValue) {
            if (!Number(args[++i], options.LineRate) || options.LineRate < 0) {
                error = "--rate wants a number of bytes per second";
                return false;
            }
        } else if (a == "--reply-delay" && hasValue) {
            double ms = 0;
            // The upper limit and the whole-number check make the cast to int below exact.
            if (!Number(args[++i], ms) || ms < 0 || ms > 60000 || ms != std::floor(ms)) {
                error = "--reply-delay wants whole milliseconds, 0..60000";
                return false;
            }
            options.ReplyDelayMs = static_cast<int>(ms);
        } else if (a == "--chatter") {
            options.Chatter = true;
        } else if (a == "--show-state") {
            options.ShowState = true;
        } else if (a == "--trip" && i + 4 < args.size()) {
            // The four values stand at i + 1 to i + 4. With "--trip" at index 0 and five
            // arguments, 4 < 5 holds, and the step of 4 plus the loop's own ends at 5.
            testset::Element e;
            if (!Trip(args, i + 1, e, error)) return false;
            options.Trips.push_back(e);
            i += 4;
        } else if (a == "--port" && hasValue) {
            options.PortLink = args[++i];
        } else if (a == "--relay-port" && hasValue) {
            options.RelayPortLink = args[++i];
        } else {
            KnownDevice device = KnownDevice::None;
            for (const DeviceOption& d : kDeviceOptions)
                if (a == d.Name) device = d.Device;
            // None serves as "not found", which works because no row of the table carries it.
            if (device == KnownDevice::None) {
                error = "unknown or incomplete option: " + a;
                return false;
            }
            // Naming the same device twice is refused too.
            if (options.Device != KnownDevice::None) {
                error = "one device under test at a time: " + a;
                return false;
            }
            options.Device = device;
        }
    }
    const bool mrzs =
        options.Device == KnownDevice::Mrzs05M || options.Device == KnownDevice::Mrzs05L;
    // Checked after the loop because the order of the arguments is free: --relay-port may stand
    // before the device it belongs to.
    if (!options.RelayPortLink.empty() && !mrzs) {
        error = "--relay-port goes with an MRZS relay (--mrzs05m or --mrzs05l)";
        return false;
    }
    return true;
}

std::string Usage() {
    return kUsage;
}

// The test set must outlive this object, since the MRZS model keeps a reference to it. Trip
// elements are added before the device is chosen, so they work alongside any device or without
// one.
Devices::Devices(const Options& options, testset::Emulator& testSet) {
    testSet.LineRate = options.LineRate;
    testSet.ReplyDelayMs = options.ReplyDelayMs;
    // Two extra changes, away and back again, so a chattering contact still settles in its
    // intended state.
    testSet.ContactBounces = options.Chatter ? 2 : 0;
    for (const testset::Element& e : options.Trips) testSet.Device.AddElement(e);
    switch (options.Device) {
        case KnownDevice::None:
            break;
        case KnownDevice::CurrentRelay:
            // Output 3 is Ia counted from 0. The contact returns below 0.9 x 2.0 = 1.8 A, held for
            // 15 ms.
            testSet.Device.AddElement({.Input = 0,
                                       .Output = 3,
                                       .Threshold = 2.0,
                                       .OperateDelay = 0.020,
                                       .ReturnRatio = 0.9,
                                       .ResetDelay = 0.015});
            break;
        case KnownDevice::Overcurrent:
            overcurrent_ = std::make_unique<testset::OvercurrentRelay>(testSet);
            // The third value is a time multiplier for the inverse curve but seconds for the
            // definite stage. At 2 A stage 1 needs about 0.1 x 10.03 = 1.0 s.
            overcurrent_->Stages = {{testset::OcCurve::IecNormalInverse, 1, 0.1},
                                    {testset::OcCurve::DefiniteTime, 5, 0.1}};
            break;
        case KnownDevice::Differential:
            differential_ = std::make_unique<testset::DifferentialRelay>(testSet);
            differential_->BaseCurrent = {2, 1.5};
            // Points of bias and differential current in p.u. of each arm's base, so 0.2 p.u. is
            // 0.4 A in Ia and 0.3 A in Ib. From bias 1 on the slope is 0.5 throughout: bias 2 lies
            // on 0.7.
            differential_->Characteristic = {{0, 0.2}, {1, 0.2}, {3, 1.2}, {11, 5.2}};
            differential_->IdiffMin = 0.2;
            differential_->IdiffMax = 6;
            differential_->TdiffMin = 0.04;
            differential_->TdiffMax = 0.02;
            break;
        case KnownDevice::Distance: {
            using testset::DzLoops;
            using testset::DzZone;
            using C = std::complex<double>;
            distance_ = std::make_unique<testset::DistanceRelay>(testSet);
            distance_->KL = {0.6, 0};
            // std::polar takes radians; the centre comes to about 2.07 + j7.73 ohm. It lies 8 ohm
            // from the origin and the radius is 10, so the circle encloses the origin.
            const C centre = std::polar(8.0, 75 * std::numbers::pi / 180);
            // A quadrilateral zone leaves centre and radius empty, the circular one leaves the
            // corner list empty. The last number is the zone's delay in seconds.
            distance_->Zones = {
                DzZone{"Z1", DzLoops::All, {C{-1, -1}, C{4, -1}, C{5, 5}, C{-1, 6}}, {}, 0, 0.0},
                DzZone{"Z2", DzLoops::All, {C{-2, -2}, C{8, -2}, C{9, 10}, C{-2, 11}}, {}, 0, 0.3},
                DzZone{"Z3", DzLoops::All, {}, centre, 10, 0.6},
            };
            break;
        }
        case KnownDevice::PowerRelay:
            power_ = std::make_unique<DirectionalRelay>(testSet);
            power_->Setting = 49.9;
            break;
        case KnownDevice::Synchronizer:
            synchronizer_ = std::make_unique<SynchronizerDevice>(testSet);
            break;
        case KnownDevice::Mrzs05M:
        case KnownDevice::Mrzs05L: {
            const bool l = options.Device == KnownDevice::Mrzs05L;
            registers_ = std::make_unique<TRelayEmulator>(1);
            // The seeds write the registers directly, and RelayDevice needs a Reload() after such
            // writes, so they run before it is constructed. The device keeps a reference to
            // *registers_, which therefore has to outlive it. Its last argument selects the
            // register map: 1 for the 05L, 0 for the 05M.
            l ? SeedTestRelay05L(*registers_) : SeedTestRelay05M(*registers_);
            mrzs_ = std::make_unique<mrzs::RelayDevice>(*registers_, testSet, l ? 1 : 0);
            break;
        }
    }
}

// Defined here, where the includes make the device types complete, as unique_ptr needs to delete
// them.
Devices::~Devices() = default;

}  // namespace emulated
