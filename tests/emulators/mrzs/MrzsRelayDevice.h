#pragma once
// An MRZS-05M or MRZS-05L relay as a whole, for the tests of the automatic MRZS test: its
// register space on the relay line (TRelayEmulator) holds its settings, its protection acts on
// the currents and voltages the emulated test set puts out, its binary inputs follow the test
// set's binary outputs and its relay outputs close the test set's binary inputs.
//
// Every millisecond of the test set's own time it reads its fundamental phasors and binary
// outputs and steps its protections, as far as the automatic test checks them:
//   - МТЗ stages 1..3: start organ above the pick-up current of the largest phase current
//     (returning below StartReturnRatio of it), trip after the stage time (stage 2 definite or
//     dependent: t = (3 k + 1.5) / (M^2 - 0.5) + k), stage 2 accelerated to its acceleration
//     time while "Ускоренная МТЗ-2" is on, or for the acceleration window after the breaker
//     closed ("Положение ВВ"), unless "Блок. ускор. МТЗ" blocks; stages 1 and 2 blocked by
//     their blocking inputs;
//   - earth fault: the 3I0 and 3U0 stages on the residual current and voltage, the
//     directional stage in its sector (DirectionSectorHalfWidth around 90 degrees forward or
//     270 backward, of the residual current against the residual voltage, with a hysteresis)
//     with its blocking input;
//   - negative sequence on I2 / I1 with its blocking input;
//   - breaker failure started by a stage trip (by its start flags) or by its binary input,
//     its current organ and its two timers;
//   - reclose after a stage trip (by its start flags) once the current went, and after the
//     under-frequency input returned, blocked by its static-blocking input and for the longer
//     blocking time after each reclose;
//   - an output function that is also an input function shows that input.
// Settings are read from the registers whenever the relay took a write (and by Reload).
//
// The relay's names for its signal functions are the numbers 0..45 of the MRZS function
// table; its registers are those of its maps (tests/emulators/relay/RelaySettings.h).

#include <array>
#include <bitset>
#include <cstdint>
#include <vector>

class TRelayEmulator;
namespace testset {
class Emulator;
}

namespace mrzs {

inline constexpr int kFunctionCount = 46;
using Functions = std::bitset<kFunctionCount>;

/// The settings as the relay reads them from its registers.
struct RelaySettings {
    bool Msz = false;
    std::array<bool, 3> Stage{};
    std::array<double, 3> StageCurrent{};  ///< [A]
    std::array<double, 3> StageTime{};     ///< [s]
    bool Dependent2 = false;
    bool Accelerated2 = false, AccelerationOnClosing = false;
    double AccelerationTime = 0, AccelerationWindow = 0;  ///< [s]
    bool Nzz = false, On3I0 = false, On3U0 = false, Nz = false, Backward = false;
    double I0 = 0, TI0 = 0, U0 = 0, TU0 = 0, TNz = 0;
    bool Apv = false, ApvOn = false;
    std::array<bool, 3> ApvStart{};
    double TApv = 0, TBlock1 = 0, TBlock2 = 0;
    bool Zop = false, ZopOn = false;
    double KZop = 0, TZop = 0;
    bool Prvv = false, PrvvOn = false;
    std::array<bool, 3> PrvvStart{};
    double IPrvv = 0, TPrvv1 = 0, TPrvv2 = 0;
    bool Achr = false;  ///< under-frequency reclose available and on
    struct Input {
        bool Inverted = false;  ///< state 1: active while not energized
        double Delay = 0;       ///< [s]
        Functions Assigned;
    };
    std::vector<Input> Inputs;
    std::vector<Functions> Outputs;
};

/// Reads the settings of a variant (0 MRZS-05M, 1 MRZS-05L) from its registers.
RelaySettings ReadRelaySettings(const std::vector<uint16_t>& registers, int variant);

class RelayDevice {
public:
    RelayDevice(TRelayEmulator& registers, testset::Emulator& testSet, int variant);
    ~RelayDevice();
    RelayDevice(const RelayDevice&) = delete;
    RelayDevice& operator=(const RelayDevice&) = delete;

    /// Relay input i is wired to the test set's binary output InputFromTester[i], relay output
    /// i to its binary input OutputToTester[i] (0..7; -1 not wired).
    std::array<int, 8> InputFromTester{0, 1, 2, 3, 4, 5, 6, 7};
    std::array<int, 8> OutputToTester{0, 1, 2, 3, 4, 5, 6, 7};

    double StartReturnRatio = 0.965;
    double SectorHalfWidth = 85;  ///< [deg]
    double SectorHysteresis = 2;  ///< [deg]
    double ReclosePulse = 0.2;    ///< [s]

    /// Reads the settings again (after the registers were written directly).
    void Reload();
    const RelaySettings& Settings() const { return settings_; }
    bool Active(int function) const { return active_[size_t(function)]; }
    bool OutputClosed(int output) const;
    /// Reclose commands given so far.
    int Recloses() const { return recloses_; }

private:
    struct Timed {
        bool On = false;   // the organ is picked up
        double Since = 0;  // [s] of its pick-up
        double Progress = 0;
        bool Operated = false;
    };
    void Step();
    void StepInputs(double t);
    void StepStages(double t, double dt, double iMax);
    void StepEarthFault(double t, double i0, double u0, double angle);
    void StepRecloser(double t);
    /// A timed element: picked up while `on`, operated after `delay`.
    static void Run(Timed& e, bool on, double t, double delay);

    TRelayEmulator& registers_;
    testset::Emulator& testSet_;
    int variant_;
    int model_ = 0;
    RelaySettings settings_;
    uint64_t generation_ = ~uint64_t(0);
    int64_t lastMs_ = -1;

    Functions inputs_, active_;
    std::vector<bool> inputRaw_, inputOn_;
    std::vector<double> inputSince_;
    std::array<Timed, 3> stage_{};
    bool closedBefore_ = false;
    double closedAt_ = -1e9;
    Timed i0_, u0_, nz_, zop_, prvv1_, prvv2_;
    bool sectorIn_ = false;
    bool prvvPick_ = false;
    // reclose
    bool armedByStage_ = false, achrBefore_ = false;
    double recloseAt_ = -1, pulseUntil_ = -1, blockedUntil_ = -1;
    int recloses_ = 0;
    std::array<bool, 3> tripped_{};
};

}  // namespace mrzs
