#pragma once
// An automatic synchronizer wired to the emulated test set: it watches the two voltage systems
// on two of the test set's outputs, drives the machine with raise/lower commands on four binary
// inputs and gives its close command on a fifth when voltage difference, frequency difference
// and phase angle lie inside its own window. It acts on the test set's own time in steps of
// 1 ms and only while the test set runs an AC output.

#include <array>
#include <cmath>
#include <vector>

#include "graphlib/core/NumericUtils.h"
#include "tests/emulators/testset/TestSetEmulator.h"

class SynchronizerDevice {
public:
    // Wiring (outputs 0..2 = Ua..Uc, inputs 0..7).
    int System1 = 0, System2 = 1;
    int InUUp = 0, InUDown = 1, InFUp = 2, InFDown = 3, InClose = 4;

    // Its synchronization window: U2 - U1, f2 - f1 and the phase angle of system 2 against 1.
    double dUmin = -2, dUmax = 2;
    double dfmin = -0.1, dfmax = 0.1;
    double CloseAngle = 20;  // full width of the sector, degrees
    /// The angle at which it commands: it leads the angle zero by the slip over the breaker's
    /// closing time when this is set (s), else it commands at the zero crossing.
    double LeadTime = 0;
    double PulseMs = 200;              // the close command's length
    bool Regulate = false;             // raise/lower commands towards the window's middle
    double UBand = 0.5, FBand = 0.03;  // dead bands of the regulation

    std::vector<double> CommandAngles;         // the angle at each close command it gave, degrees
    std::vector<double> CommandDU, CommandDF;  // U2 - U1 (V) and f2 - f1 (Hz) at each
    std::vector<int64_t> CommandTimes;         // ms of the test set's time

    explicit SynchronizerDevice(testset::Emulator& emulator)
        : emulator_(emulator), model_(emulator.AddModel([this] { Step(); })) {}
    ~SynchronizerDevice() { emulator_.RemoveModel(model_); }
    SynchronizerDevice(const SynchronizerDevice&) = delete;
    SynchronizerDevice& operator=(const SynchronizerDevice&) = delete;

    void Step() {
        const bool running = emulator_.Running() && emulator_.OutputKind() == 1;
        if (!running) {
            Release();
            armed_ = true;
            return;
        }
        const auto u = emulator_.ACMagnitude();
        const auto f = emulator_.ACFrequency();
        const auto phase = emulator_.ACPhaseNow();
        const double dU = u[System2] - u[System1];
        const double df = f[System2] - f[System1];
        const double angle = NormalizeAngle180(phase[System2] - phase[System1]);
        const int64_t now = emulator_.DeviceMs();
        if (closeUntil_ >= 0 && now >= closeUntil_) {
            Force(InClose, false);
            closeUntil_ = -1;
        }
        if (Regulate) {
            const double uMid = (dUmin + dUmax) / 2, fMid = (dfmin + dfmax) / 2;
            Force(InUUp, dU < uMid - UBand);
            Force(InUDown, dU > uMid + UBand);
            Force(InFUp, df < fMid - FBand);
            Force(InFDown, df > fMid + FBand);
        }
        const bool inside = dU >= dUmin && dU <= dUmax && df >= dfmin && df <= dfmax;
        // The angle it aims at: 0, or earlier by the slip over the lead time.
        const double aim = NormalizeAngle180(angle + 360 * df * LeadTime);
        const bool crossed = havePrevious_ && std::fabs(aim - previousAim_) < 90 &&
                             ((previousAim_ < 0 && aim >= 0) || (previousAim_ > 0 && aim <= 0));
        previousAim_ = aim;
        havePrevious_ = true;
        if (armed_ && inside && std::fabs(angle) <= CloseAngle / 2 && crossed) {
            Force(InClose, true);
            closeUntil_ = now + static_cast<int64_t>(PulseMs);
            armed_ = false;
            CommandAngles.push_back(angle);
            CommandDU.push_back(dU);
            CommandDF.push_back(df);
            CommandTimes.push_back(now);
        }
    }

private:
    void Force(int input, bool on) {
        if (state_[input] == on) return;
        state_[input] = on;
        emulator_.Device.ForceInput(input, on ? 1 : -1);
    }
    void Release() {
        for (int i = 0; i < 8; ++i) Force(i, false);
        closeUntil_ = -1;
        havePrevious_ = false;
    }

    testset::Emulator& emulator_;
    int model_ = 0;
    std::array<bool, 8> state_{};
    bool armed_ = true;
    bool havePrevious_ = false;
    double previousAim_ = 0;
    int64_t closeUntil_ = -1;
};
