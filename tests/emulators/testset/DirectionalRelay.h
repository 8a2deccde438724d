#pragma once
// A directional power relay wired to the emulated test set: every millisecond of the test set's
// own time it reads the phasors the test set outputs, forms the voltage and current of its
// connection and closes its contact (a binary input) when the torque U·I·cos(phi - phi_mt) reaches
// its setting, after an operate delay; it opens below the setting times the return ratio, after a
// return delay. Optional faults: creep on voltage or current alone, a false pulse when reverse
// power drops, a chattering contact, and a contact that only flickers.

#include <array>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "tests/emulators/testset/TestSetEmulator.h"

class DirectionalRelay {
public:
    int Input = 0;              // binary input 0..7
    int VoltageChannel = 0;     // 0..5 as the power-relay object's connections
    int CurrentChannel = 0;     // 0..3
    double MaxTorqueAngle = 0;  // degrees, current against voltage
    double Setting = 50;        // VA
    double ReturnRatio = 0.9;
    double OperateDelay = 0;          // s
    double ReturnDelay = 0;           // s
    double CreepVoltage = 0;          // V: above it the relay operates on voltage alone (0: never)
    double CreepCurrent = 0;          // A: the same on current alone
    bool FalseOnReverseDrop = false;  // a 50 ms pulse when reverse power falls to nothing
    int Bounces = 0;  // extra changes of the contact after each change, BounceInterval apart
    double BounceInterval = 0.06;       // s
    std::vector<double> FlickerAngles;  // always closed; opens 2 ms whenever the angle passes these

    explicit DirectionalRelay(testset::Emulator& emulator)
        : emulator_(emulator), model_(emulator.AddModel([this] { Step(); })) {}
    ~DirectionalRelay() { emulator_.RemoveModel(model_); }
    DirectionalRelay(const DirectionalRelay&) = delete;
    DirectionalRelay& operator=(const DirectionalRelay&) = delete;

    bool Closed() const { return closed_; }
    /// The torque U·I·cos(phi - phi_mt) the relay sees now, VA.
    double Torque() const {
        const auto [u, i] = Phasors();
        if (std::abs(u) == 0 || std::abs(i) == 0) return 0;
        const double phi = std::arg(i) - std::arg(u) - MaxTorqueAngle * std::numbers::pi / 180;
        return std::abs(u) * std::abs(i) * std::cos(phi);
    }
    /// The voltage magnitude between the relay's terminals, V.
    double Voltage() const { return std::abs(Phasors().first); }
    /// The angle of the current against the voltage, degrees.
    double Angle() const {
        const auto [u, i] = Phasors();
        return std::remainder((std::arg(i) - std::arg(u)) * 180 / std::numbers::pi, 360.0);
    }

private:
    using C = std::complex<double>;

    std::pair<C, C> Phasors() const {
        if (!emulator_.Running()) return {};
        const auto mag = emulator_.ACMagnitude();
        const auto ph = emulator_.ACPhaseNow();
        auto phasor = [&](int k) { return std::polar(mag[k], ph[k] * std::numbers::pi / 180); };
        C u = VoltageChannel <= 2 ? phasor(VoltageChannel)
                                  : phasor(VoltageChannel - 3) - phasor((VoltageChannel - 2) % 3);
        C i = CurrentChannel <= 2 ? phasor(3 + CurrentChannel) : phasor(3) + phasor(4) + phasor(5);
        return {u, i};
    }

    void Step() {
        const double t = emulator_.DeviceMs() / 1000.0;
        const auto [u, i] = Phasors();
        const double torque = Torque();
        bool want = closed_ ? torque >= Setting * ReturnRatio : torque >= Setting;
        if (CreepVoltage > 0 && std::abs(u) >= CreepVoltage) want = true;
        if (CreepCurrent > 0 && std::abs(i) >= CreepCurrent) want = true;
        if (FalseOnReverseDrop) {
            if (torque <= -Setting) sawReverse_ = true;
            if (sawReverse_ && std::abs(u) < 1 && std::abs(i) < 0.01) {
                sawReverse_ = false;
                pulseUntil_ = t + 0.05;
            }
            if (t < pulseUntil_) want = true;
        }
        if (!FlickerAngles.empty()) {
            want = true;
            const double a = std::fmod(Angle() + 360, 360.0);
            disarmed_.resize(FlickerAngles.size());
            for (size_t k = 0; k < FlickerAngles.size(); ++k) {
                const double f = FlickerAngles[k];
                // Once per passage: the angle must leave the point before it counts again.
                if (std::fabs(a - f) > 2) disarmed_[k] = false;
                const bool crossed =
                    (lastAngle_ < f && a >= f - 0.01) || (lastAngle_ > f && a <= f + 0.01);
                if (lastAngle_ >= 0 && crossed && !disarmed_[k]) {
                    flickerUntil_ = t + 0.002;
                    disarmed_[k] = true;
                }
            }
            lastAngle_ = a;
            if (t < flickerUntil_) want = false;
        }
        // Delays: the wanted state must hold for the delay before the contact follows.
        if (want != pending_) {
            pending_ = want;
            since_ = t;
        }
        const double delay = pending_ ? OperateDelay : ReturnDelay;
        if (pending_ != closed_ && t - since_ >= delay - 1e-9) {
            closed_ = pending_;
            bounceLeft_ = Bounces;
            bounceAt_ = t;
        }
        bool contact = closed_;
        if (bounceLeft_ > 0) {
            const int k = static_cast<int>((t - bounceAt_) / BounceInterval);
            if (k > bounceLeft_)
                bounceLeft_ = 0;
            else if (k % 2 == 1)
                contact = !closed_;
        }
        emulator_.Device.ForceInput(Input, contact ? 1 : 0);
    }

    testset::Emulator& emulator_;
    int model_ = 0;
    bool closed_ = false, pending_ = false;
    double since_ = 0;
    bool sawReverse_ = false;
    double pulseUntil_ = -1;
    int bounceLeft_ = 0;
    double bounceAt_ = 0;
    double lastAngle_ = -1, flickerUntil_ = -1;
    std::vector<bool> disarmed_;
};
