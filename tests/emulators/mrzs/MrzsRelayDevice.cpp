/*
 * Simulates a protection relay wired to a test set: it reads its settings from an emulated
 * register map, watches the test set's outputs and phasors, and drives the test set's inputs with
 * its contacts. `ReadRelaySettings` brings two register layouts into one `RelaySettings`. The test
 * set then calls `Step`, which works out inputs, current stages, earth fault, negative sequence,
 * breaker failure and reclosing in that order, since later parts use `inputs_` and `tripped_` from
 * earlier ones. Results gather in `active_`, a set of signal functions, and an output closes when
 * it shares a function with that set.
 */
#include "tests/emulators/mrzs/MrzsRelayDevice.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "RelayEmulator.h"
#include "tests/emulators/testset/TestSetEmulator.h"

namespace mrzs {

namespace {

using C = std::complex<double>;

// Signal functions the protections act on.
enum : int {
    // Each value is both an index into `kCodes` and a bit in the `Functions` sets, and the tables
    // below and `Present` use the bare numbers, so renumbering means changing them all.
    fStart1 = 0,
    fTrip1 = 1,
    fStart2 = 2,
    fTrip2 = 3,
    fBlockAcceleration = 4,
    fBlock1 = 5,
    fBlock2 = 6,
    fReclose = 8,
    fUnderFrequency = 9,
    fStartNz = 10,
    fTripNz = 11,
    fSector = 12,
    fBlockNz = 13,
    fStartU0 = 14,
    fTripU0 = 15,
    fStartI0 = 16,
    fTripI0 = 17,
    fBreakerClosed = 24,
    fStart3 = 36,
    fTrip3 = 37,
    fStaticBlock = 38,
    fPrvvInput = 39,
    fStartPrvv = 40,
    fTripPrvv1 = 41,
    fTripPrvv2 = 42,
    fBlockZop = 43,
    fStartZop = 44,
    fTripZop = 45,
};

/// The MRZS-05L's codes of the functions in its list registers (0: none).
constexpr uint16_t kCodes[kFunctionCount] = {
    60003, 60002, 60018, 60017, 60026, 60001, 0,     0,     60145, 60080, 0,     0,
    0,     0,     0,     0,     60051, 60052, 0,     60210, 60212, 60213, 60218, 60216,
    60214, 60176, 60177, 60178, 60179, 60180, 60219, 60208, 60209, 60217, 60224, 60225,
    60034, 60033, 60144, 60160, 60163, 60161, 60162, 60064, 60066, 60065};

int FunctionOfCode(uint16_t code) {
    // Functions without a code are stored as 0 in `kCodes`, so a lookup of 0 would otherwise find
    // function 6.
    if (code == 0) return -1;
    for (int f = 0; f < kFunctionCount; ++f)
        if (kCodes[f] == code) return f;
    return -1;
}

/// The MRZS-05M's input mask: bit -> function.
constexpr std::pair<int, int> kInputBits05M[] = {{6, 4},  {1, 5},  {2, 6},  {3, 9}, {9, 13},
                                                 {5, 18}, {7, 19}, {4, 22}, {8, 24}};
/// The MRZS-05M's signal words: the bit of functions 0..24 (firmware 5.1, other firmware);
/// -1 none.
constexpr int kSignalBits[25][2] = {
    {15, 14}, {11, 10}, {16, 15}, {12, 11}, {6, 6},  {1, 1},   {2, 2},   {18, 17}, {10, 9},
    {3, 3},   {22, -1}, {23, -1}, {21, -1}, {9, -1}, {19, -1}, {24, -1}, {20, 16}, {25, 12},
    {28, 20}, {7, 7},   {26, 18}, {27, 19}, {4, 4},  {14, 13}, {8, 8},
};

bool Bit(uint32_t word, int k) {
    return (word >> k & 1u) != 0;
}

RelaySettings Read05M(const std::vector<uint16_t>& r) {
    RelaySettings s;
    // The firmware word selects both the earth-fault registers and the column of `kSignalBits`.
    // For other firmware, settings not read here, such as `U0` and `Nz`, keep their defaults.
    const bool fw51 = r[4] == 0x0501;
    // This layout has two stages with different current scales: a register value of 250 means 1.0
    // for the first and 0.25 for the second. The third stage stays zero and off.
    s.StageCurrent = {r[64] * 0.004, r[65] * 0.001, 0};
    s.StageTime = {r[66] * 0.01, r[67] * 0.01, 0};
    s.AccelerationTime = r[68] * 0.01;
    s.AccelerationWindow = r[69] * 0.01;
    s.TApv = r[70] * 0.01;
    s.TBlock2 = r[71] * 0.01;
    s.TBlock1 = r[72] * 0.01;
    s.Stage = {r[75] != 0, r[76] != 0, false};
    s.AccelerationOnClosing = r[77] != 0;
    s.Accelerated2 = r[78] != 0;
    s.Dependent2 = r[79] == 2;
    s.ApvOn = r[81] != 0;
    s.ApvStart = {r[82] != 0, r[83] != 0, false};
    s.Msz = Bit(r[95], 0);
    s.Apv = Bit(r[95], 1);
    s.Nzz = Bit(r[95], 2);
    s.Achr = true;  // the MRZS-05M has no switch of its own for it
    if (fw51) {
        s.I0 = r[99] * 0.001;
        s.U0 = r[100] * 0.01;
        s.TNz = r[101] * 0.01;
        s.TI0 = r[102] * 0.01;
        s.TU0 = r[103] * 0.01;
        s.Backward = r[104] == 0;
        s.Nz = r[105] != 0;
        s.On3I0 = r[106] != 0;
        s.On3U0 = r[107] != 0;
    } else {
        s.I0 = r[73] * 0.001;
        s.TI0 = r[74] * 0.01;
        s.On3I0 = r[80] != 0;
    }
    for (int i = 0; i < 6; ++i) {
        RelaySettings::Input in;
        in.Inverted = !Bit(r[85], i);  // a set bit is a contact of state 0
        // The register counts 2 ms steps from 1, so 6 means 10 ms. Both 0 and 1 mean no delay;
        // without the test, 0 would give a negative one.
        in.Delay = r[86 + size_t(i)] >= 1 ? (r[86 + size_t(i)] - 1) * 0.002 : 0;
        for (auto [bit, f] : kInputBits05M)
            if (Bit(r[256 + size_t(i)], bit)) in.Assigned.set(size_t(f));
        s.Inputs.push_back(in);
    }
    for (int n = 0; n < 5; ++n) {
        // Each output mask takes two registers, low half first.
        const uint32_t w = r[262 + size_t(2 * n)] | uint32_t(r[263 + size_t(2 * n)]) << 16;
        Functions out;
        for (int f = 0; f < 25; ++f) {
            // Only functions 0 to 24 can be assigned to an output here, and -1 marks those that
            // the firmware has no bit for.
            const int bit = kSignalBits[f][fw51 ? 0 : 1];
            if (bit >= 0 && Bit(w, bit)) out.set(size_t(f));
        }
        s.Outputs.push_back(out);
    }
    return s;
}

Functions List05L(const std::vector<uint16_t>& r, size_t head, size_t length) {
    Functions f;
    for (size_t k = 0; k < length; ++k) {
        const int function = FunctionOfCode(r[head + k]);
        // A zero ends the list, so codes after it are ignored, while an unknown code is skipped
        // and the reading goes on.
        if (r[head + k] == 0) break;
        if (function >= 0) f.set(size_t(function));
    }
    return f;
}

RelaySettings Read05L(const std::vector<uint16_t>& r) {
    RelaySettings s;
    s.StageCurrent = {r[301] * 0.01, r[312] * 0.01, r[330] * 0.01};
    s.StageTime = {r[307] * 0.01, r[318] * 0.01, r[336] * 0.01};
    // The dependent characteristic is code 4 in this layout but code 2 in `Read05M`.
    s.Dependent2 = r[311] == 4;
    s.AccelerationWindow = r[322] * 0.01;
    s.AccelerationTime = r[323] * 0.01;
    s.I0 = r[381] * 0.001;
    s.TI0 = r[382] * 0.01;
    s.KZop = r[391] * 0.001;
    s.TZop = r[392] * 0.01;
    s.IPrvv = r[428] * 0.01;
    s.TPrvv1 = r[429] * 0.01;
    s.TPrvv2 = r[430] * 0.01;
    s.TBlock2 = r[433] * 0.01;
    s.TBlock1 = r[434] * 0.01;
    s.TApv = r[435] * 0.01;
    s.Stage = {Bit(r[550], 0), Bit(r[550], 1), Bit(r[550], 2)};
    s.AccelerationOnClosing = Bit(r[550], 3);
    s.Accelerated2 = Bit(r[550], 4);
    s.On3I0 = Bit(r[552], 0);
    s.ZopOn = Bit(r[553], 0);
    // Under-frequency reclosing needs both a nonzero register 554 and its bit in register 560.
    const bool achrOn = r[554] != 0;
    s.ApvOn = Bit(r[557], 0);
    s.ApvStart = {Bit(r[557], 1), Bit(r[557], 2), Bit(r[557], 3)};
    s.PrvvOn = Bit(r[558], 0);
    s.PrvvStart = {Bit(r[558], 1), Bit(r[558], 2), Bit(r[558], 3)};
    s.Msz = Bit(r[560], 0);
    s.Nzz = Bit(r[560], 1);
    s.Zop = Bit(r[560], 2);
    s.Achr = Bit(r[560], 3) && achrOn;
    s.Apv = Bit(r[560], 9);
    s.Prvv = Bit(r[560], 10);
    for (int i = 0; i < 5; ++i) {
        RelaySettings::Input in;
        in.Inverted = !Bit(r[462], i);
        in.Delay = r[471 + size_t(i)] * 0.001;
        // Input lists take 8 registers each from 1000, so input 1 starts at 1008; output lists
        // take 16 each from 1128.
        in.Assigned = List05L(r, 1000 + 8 * size_t(i), 8);
        s.Inputs.push_back(in);
    }
    for (int n = 0; n < 6; ++n) s.Outputs.push_back(List05L(r, 1128 + 16 * size_t(n), 16));
    return s;
}

/// Whether the protection a function belongs to is there.
bool Present(const RelaySettings& s, int f) {
    // Functions that belong to no protection, such as the breaker position (24), fall through to
    // true.
    if ((f >= 0 && f <= 6) || f == 36 || f == 37) return s.Msz;
    if (f == 8 || f == 38) return s.Apv;
    if (f == 9) return s.Achr;
    if (f >= 10 && f <= 17) return s.Nzz;
    if (f >= 39 && f <= 42) return s.Prvv;
    if (f >= 43 && f <= 45) return s.Zop;
    return true;
}

/// Above the threshold, or while picked up above its return level.
bool Above(bool on, double value, double threshold, double ratio) {
    // The lower return level prevents chattering around the threshold: with threshold 2 and ratio
    // 0.95, it picks up above 2 and holds while above 1.9. A zero threshold never picks up, which
    // also keeps `StepStages` from dividing by zero.
    return threshold > 0 && value > (on ? ratio * threshold : threshold);
}

double Degrees(C z) {
    return std::arg(z) * 180 / std::numbers::pi;
}

}  // namespace

RelaySettings ReadRelaySettings(const std::vector<uint16_t>& registers, int variant) {
    // The readers index registers without checks, so a map shorter than the full 65536 yields
    // default settings. Variant 1 selects the `Read05L` layout and every other value `Read05M`.
    if (registers.size() < 65536) return {};
    return variant == 1 ? Read05L(registers) : Read05M(registers);
}

RelayDevice::RelayDevice(TRelayEmulator& registers, testset::Emulator& testSet, int variant)
    : registers_(registers), testSet_(testSet), variant_(variant) {
    // Settings are loaded before the model is registered, so the first `Step` finds the input
    // vectors sized. The callback holds `this`, so the object must stay at its address until the
    // destructor removes the model.
    Reload();
    model_ = testSet.AddModel([this] { Step(); });
}

RelayDevice::~RelayDevice() {
    testSet_.RemoveModel(model_);
    for (int wire : OutputToTester)
        if (wire >= 0) testSet_.Device.ForceInput(wire, -1);
}

void RelayDevice::Reload() {
    settings_ = ReadRelaySettings(registers_.Registers, variant_);
    generation_ = registers_.Generation;
    // Input states restart with the new settings, so an input that is on has to hold its state for
    // its delay again. Stage and protection timers are not reset here.
    inputRaw_.assign(settings_.Inputs.size(), false);
    inputOn_.assign(settings_.Inputs.size(), false);
    inputSince_.assign(settings_.Inputs.size(), 0);
}

bool RelayDevice::OutputClosed(int output) const {
    if (output < 0 || size_t(output) >= settings_.Outputs.size()) return false;
    // Reflects the last `Step`; an index outside the outputs counts as open.
    return (settings_.Outputs[size_t(output)] & active_).any();
}

void RelayDevice::Run(Timed& e, bool on, double t, double delay) {
    if (!on) {
        // Losing the condition clears everything, including `Operated`, so a trip lasts only as
        // long as its pickup and the next one times from the start.
        e = {};
        return;
    }
    if (!e.On) {
        e.On = true;
        e.Since = t;
    }
    // The small tolerance makes a delay end on its own step even when the subtraction of times
    // falls just short of it. A zero delay operates in the step of the pickup.
    if (t - e.Since >= delay - 1e-9) e.Operated = true;
}

void RelayDevice::StepInputs(double t) {
    const uint8_t outputs = testSet_.BinaryOutputs();
    inputs_.reset();
    for (size_t i = 0; i < settings_.Inputs.size(); ++i) {
        const RelaySettings::Input& in = settings_.Inputs[i];
        const int wire = i < InputFromTester.size() ? InputFromTester[i] : -1;
        const bool energized = wire >= 0 && (outputs >> wire & 1) != 0;
        // An inverted input is on while not energized, so one with no wire to the test set also
        // turns on after its delay.
        const bool raw = energized != in.Inverted;
        if (raw != inputRaw_[i]) {
            inputRaw_[i] = raw;
            inputSince_[i] = t;
        }
        // The input takes a new state once it held it for its delay.
        if (t - inputSince_[i] >= in.Delay - 1e-9) inputOn_[i] = raw;
        // Several inputs may carry the same function; one of them being on is enough.
        if (inputOn_[i]) inputs_ |= in.Assigned;
    }
    const bool closed = inputs_[fBreakerClosed];
    // Records the moment of closing only, which starts the window for acceleration after closing
    // in `StepStages`.
    if (closed && !closedBefore_) closedAt_ = t;
    closedBefore_ = closed;
}

void RelayDevice::StepStages(double t, double dt, double iMax) {
    const RelaySettings& s = settings_;
    static constexpr int kStart[3] = {fStart1, fStart2, fStart3};
    static constexpr int kTrip[3] = {fTrip1, fTrip2, fTrip3};
    for (int n = 0; n < 3; ++n) {
        Timed& e = stage_[size_t(n)];
        const double pickup = s.StageCurrent[size_t(n)];
        // Only the first two stages have a blocking function; the third cannot be blocked by an
        // input.
        const bool blocked = (n == 0 && inputs_[fBlock1]) || (n == 1 && inputs_[fBlock2]);
        const bool on =
            s.Msz && s.Stage[size_t(n)] && !blocked && Above(e.On, iMax, pickup, StartReturnRatio);
        if (!on) {
            e = {};
        } else {
            if (!e.On) {
                e.On = true;
                e.Since = t;
                e.Progress = 0;
            }
            const double elapsed = t - e.Since;
            bool operate = false;
            // Acceleration concerns the second stage alone. It adds a shorter way to trip, either
            // permanently or within the window after the breaker closes, and the normal time below
            // still applies.
            if (n == 1 && !inputs_[fBlockAcceleration] &&
                (s.Accelerated2 ||
                 (s.AccelerationOnClosing && t - closedAt_ <= s.AccelerationWindow)))
                operate = elapsed >= s.AccelerationTime - 1e-9;
            if (n == 1 && s.Dependent2) {
                // RT-80: t = (3 k + 1.5) / (M^2 - 0.5) + k, integrated over the current.
                const double m = iMax / pickup, k = s.StageTime[1];
                // With k = 1 and twice the pickup current this gives 4.5 / 3.5 + 1, about 2.29 s.
                // Each step adds its share of the time valid for the present current, so a
                // changing current is accounted for and the stage trips when the shares reach 1.
                const double time = (3 * k + 1.5) / (m * m - 0.5) + k;
                if (time > 0) e.Progress += dt / time;
                operate = operate || e.Progress >= 1 - 1e-9;
            } else {
                operate = operate || elapsed >= s.StageTime[size_t(n)] - 1e-9;
            }
            if (operate) e.Operated = true;
        }
        active_[size_t(kStart[n])] = e.On;
        active_[size_t(kTrip[n])] = e.Operated;
        // Kept apart from `active_` because the breaker-failure and reclosing logic ask for trips
        // by stage.
        tripped_[size_t(n)] = e.Operated;
    }
}

void RelayDevice::StepEarthFault(double t, double i0, double u0, double angle) {
    const RelaySettings& s = settings_;
    Run(i0_, s.Nzz && s.On3I0 && Above(i0_.On, i0, s.I0, StartReturnRatio), t, s.TI0);
    Run(u0_, s.Nzz && s.On3U0 && Above(u0_.On, u0, s.U0, StartReturnRatio), t, s.TU0);
    active_[fStartI0] = i0_.On;
    active_[fTripI0] = i0_.Operated;
    active_[fStartU0] = u0_.On;
    active_[fTripU0] = u0_.Operated;

    // The direction organ: the residual current against the residual voltage.
    if (i0 > 1e-4 && u0 > 1e-3) {
        const double center = s.Backward ? 270 : 90;
        // Gives the shortest distance between two angles across the 0/360 boundary: 350 against a
        // center of 90 becomes 800, then 80, then -100, so 100 degrees. The sector is widened
        // while the angle is inside it, against chattering at its edge.
        const double d = std::fabs(std::fmod(angle - center + 540, 360) - 180);
        sectorIn_ = d <= SectorHalfWidth + (sectorIn_ ? SectorHysteresis : 0) + 1e-9;
    } else {
        sectorIn_ = false;
    }
    active_[fSector] = s.Nzz && sectorIn_;
    // The directional stage needs the sector and both quantities at once; both use the same
    // picked-up state, so either one falling below its return level resets it.
    const bool nz = s.Nzz && s.Nz && !inputs_[fBlockNz] && sectorIn_ &&
                    Above(nz_.On, i0, s.I0, StartReturnRatio) &&
                    Above(nz_.On, u0, s.U0, StartReturnRatio);
    Run(nz_, nz, t, s.TNz);
    active_[fStartNz] = nz_.On;
    active_[fTripNz] = nz_.Operated;
}

void RelayDevice::StepRecloser(double t) {
    const RelaySettings& s = settings_;
    const bool ready = s.Apv && s.ApvOn && !inputs_[fStaticBlock] && t >= blockedUntil_;
    // After a stage trip that starts the reclose, once the current went.
    for (int n = 0; n < 3; ++n)
        if (tripped_[size_t(n)] && s.ApvStart[size_t(n)] && ready) armedByStage_ = true;
    // A trip only arms the reclose. The dead time starts when no stage is picked up any more, so
    // it counts from the loss of the fault current.
    const bool picked =
        std::any_of(stage_.begin(), stage_.end(), [](const Timed& e) { return e.On; });
    if (armedByStage_ && !picked) {
        armedByStage_ = false;
        // If reclosing is blocked at this moment the shot is dropped, since the arming has already
        // been cleared.
        if (ready) recloseAt_ = t + s.TApv;
    }
    // After the under-frequency signal went.
    const bool achr = s.Achr && inputs_[fUnderFrequency];
    // Reacts to the signal going away, not to its presence, so `achrBefore_` must be updated in
    // every step.
    if (achrBefore_ && !achr && ready) recloseAt_ = t + s.TApv;
    achrBefore_ = achr;
    if (recloseAt_ >= 0 && t >= recloseAt_ - 1e-9) {
        recloseAt_ = -1;
        // Checked again because a block may have arrived during the dead time; the planned reclose
        // is already cleared, so it is then lost and not postponed.
        if (s.Apv && s.ApvOn && !inputs_[fStaticBlock]) {
            pulseUntil_ = t + ReclosePulse;
            // The longer of the two blocking times counts, from the reclose itself: with 5 s and 8
            // s, no new shot can be prepared for 8 s.
            blockedUntil_ = t + std::max(s.TBlock1, s.TBlock2);
            ++recloses_;
        }
    }
    active_[fReclose] = t < pulseUntil_;
}

void RelayDevice::Step() {
    const int64_t now = testSet_.DeviceMs();
    // The first step has no predecessor, so it adds nothing to the integrated stage time.
    const double dt = lastMs_ < 0 ? 0 : static_cast<double>(now - lastMs_) / 1000.0;
    lastMs_ = now;
    const double t = static_cast<double>(now) / 1000.0;
    if (registers_.Generation != generation_) Reload();
    const RelaySettings& s = settings_;

    StepInputs(t);
    active_.reset();
    // Passes on functions that come straight from inputs. The protection steps below then assign
    // their own start and trip bits, replacing whatever an input set there.
    for (int f = 0; f < kFunctionCount; ++f)
        if (inputs_[size_t(f)] && Present(s, f)) active_.set(size_t(f));

    // While the test set is not running all phasors stay zero, so pickups drop. Entries 0 to 2 are
    // the voltages and 3 to 5 the currents.
    std::array<C, 6> ph{};
    if (testSet_.Running()) ph = testSet_.Phasors();
    const C ia = ph[3], ib = ph[4], ic = ph[5];
    const double iMax = std::max({std::abs(ia), std::abs(ib), std::abs(ic)});
    // These are full sums of the three phases, not thirds, and are compared with the thresholds in
    // that form.
    const C i0 = ia + ib + ic, u0 = ph[0] + ph[1] + ph[2];
    const double angle = std::fmod(Degrees(i0) - Degrees(u0) + 720, 360);

    StepStages(t, dt, iMax);
    StepEarthFault(t, std::abs(i0), std::abs(u0), angle);

    // Negative sequence: I2 / I1.
    const C a = std::polar(1.0, 2 * std::numbers::pi / 3);
    const double i1 = std::abs(ia + a * ib + a * a * ic) / 3;
    const double i2 = std::abs(ia + a * a * ib + a * ic) / 3;
    // The limit avoids a ratio of two near-zero currents. With equal and opposite currents in two
    // phases and none in the third, the ratio is 1.
    const double ratio = i1 > 0.05 ? i2 / i1 : 0;
    Run(zop_,
        s.Zop && s.ZopOn && !inputs_[fBlockZop] && Above(zop_.On, ratio, s.KZop, StartReturnRatio),
        t, s.TZop);
    active_[fStartZop] = zop_.On;
    active_[fTripZop] = zop_.Operated;

    // Breaker failure: started by a stage trip or by its input, with current flowing.
    bool started = inputs_[fPrvvInput];
    for (int n = 0; n < 3; ++n)
        started = started || (tripped_[size_t(n)] && s.PrvvStart[size_t(n)]);
    // `prvvPick_` is also its own hysteresis state. Both time steps run from this one pickup, so
    // they count in parallel and not one after the other.
    prvvPick_ = s.Prvv && s.PrvvOn && started && Above(prvvPick_, iMax, s.IPrvv, StartReturnRatio);
    Run(prvv1_, prvvPick_, t, s.TPrvv1);
    Run(prvv2_, prvvPick_, t, s.TPrvv2);
    active_[fStartPrvv] = prvvPick_;
    active_[fTripPrvv1] = prvv1_.Operated;
    active_[fTripPrvv2] = prvv2_.Operated;

    StepRecloser(t);

    // The relay outputs close the test set's inputs wired to them.
    std::array<int, 8> closed;
    // -1 marks a test-set input that no relay output is wired to, which is then left alone.
    // Outputs sharing a wire act as parallel contacts: one closed contact is enough.
    closed.fill(-1);
    for (size_t i = 0; i < s.Outputs.size() && i < OutputToTester.size(); ++i) {
        const int wire = OutputToTester[i];
        if (wire < 0 || wire > 7) continue;
        closed[size_t(wire)] =
            std::max(closed[size_t(wire)], (s.Outputs[i] & active_).any() ? 1 : 0);
    }
    for (int wire = 0; wire < 8; ++wire)
        if (closed[size_t(wire)] >= 0) testSet_.Device.ForceInput(wire, closed[size_t(wire)]);
}

}  // namespace mrzs
