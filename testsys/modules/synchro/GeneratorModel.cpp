// The linear model and the turbine-generator model of system 2.

#include "testsys/modules/synchro/GeneratorModel.h"

#include <algorithm>
#include <cmath>

#include "testsys/modules/synchro/ObjSynchro.h"
#include "testsys/shell/settings/Settings.h"

std::array<double, TModelParams::kCount> TModelParams::ToArray() const {
    return {Tj, Tt, Kro, MuMin, MuMax, Kop, Td0, K0u, K1u, UrMin, UrMax};
}

TModelParams TModelParams::FromArray(const std::array<double, kCount>& v) {
    return {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10]};
}

namespace {

/// What the test set cannot output is not sent to it; a value that is not finite stays as it
/// is (the model step fails on it).
double ClampToOutput(double value, double lo, double hi) {
    return std::isfinite(value) ? std::clamp(value, lo, hi) : value;
}

/// The limit of the test set's output that a voltage u (V) and a frequency f (Hz) the model
/// asks for lie beyond, the voltage's first.
TSynchroLimit LimitBeyond(double u, double f) {
    const TDeviceRangeTable& r = DeviceRangeTable;
    if (u > r.UMaxAC) return TSynchroLimit::UMax;
    if (u < 0) return TSynchroLimit::UMin;
    if (f > r.FreqMax) return TSynchroLimit::FMax;
    if (f < r.FreqMin) return TSynchroLimit::FMin;
    return TSynchroLimit::None;
}

}  // namespace

double TObjSynchro::NominalFrequency() const {
    return Config.FreqNom;
}
double TObjSynchro::NominalVoltage() const {
    return Config.RangeAC.URange.Default;
}

void TObjSynchro::InitGeneratorModel() {
    const TModelParams& m = ModelParams;
    const double fnom = NominalFrequency(), unom = NominalVoltage();
    // Per-unit values need nominal values above 0; without them the model keeps its state.
    if (!(fnom > 0) || !(unom > 0)) return;
    TurbineTorque = m.Kop * F2Run / fnom;
    // With a zero gain the setpoint has no influence, and the steady state cannot name one.
    if (m.Kro != 0) SpeedSetpoint = F2Run / fnom - TurbineTorque / m.Kro;
    F2Prev = F2Run;
    if (m.K0u != 0) VoltageSetpoint = (U2Run / unom) * (1 - 1 / m.K0u);
    U2Prev = U2Run;
}

bool TObjSynchro::StepGeneratorModel(double dt) {
    if (!(dt > 0)) return true;  // two ticks in the same millisecond: nothing has passed
    const TModelParams& m = ModelParams;
    const double h = dt;
    const double fnom = NominalFrequency(), unom = NominalVoltage();

    // Frequency part.
    const double w0 = F2Prev / fnom, M0 = TurbineTorque, s = SpeedSetpoint;
    const double a = m.Tj / h, b = m.Tt / h + 1;
    const double muc = m.Kro * (F2Run / fnom - s);
    double w;
    if (m.MuMin < muc && muc < m.MuMax) {
        w = (a * w0 * b + (m.Tt / h) * M0 - m.Kro * s) / ((a + m.Kop) * b - m.Kro);
    } else {
        const double muL = muc >= m.MuMax ? m.MuMax : m.MuMin;
        w = (a * w0 * b + (m.Tt / h) * M0 + muL) / ((a + m.Kop) * b);
    }
    // The unit runs no faster or slower than the test set can output it, as in the linear
    // model; the torque follows the frequency that is output.
    const double f = ClampToOutput(fnom * w, DeviceRangeTable.FreqMin, DeviceRangeTable.FreqMax);
    const double torque = a * (f - F2Prev) / fnom + m.Kop * f / fnom;

    // Voltage part.
    const double u = U2Run / unom, u0 = U2Prev / unom, v = VoltageSetpoint;
    const double c = m.Td0 / h;
    const double Ec = m.K0u * (u - v) + m.K1u * (u - u0) / h;
    double un;
    if (m.UrMin < Ec && Ec < m.UrMax) {
        un = (c * u0 - m.K0u * v - m.K1u * u0 / h) / (c + 1 - m.K0u - m.K1u / h);
    } else {
        const double EL = Ec >= m.UrMax ? m.UrMax : m.UrMin;
        un = (c * u0 + EL) / (c + 1);
    }
    const double U = ClampToOutput(unom * un, 0.0, DeviceRangeTable.UMaxAC);

    // A numeric error is no point of the test: nothing jumps to a value of its own.
    if (!std::isfinite(f) || !std::isfinite(torque) || !std::isfinite(U)) return false;
    LimitReached = LimitBeyond(unom * un, fnom * w);
    F2Run = F2Prev = f;
    TurbineTorque = torque;
    U2Run = U2Prev = U;
    return true;
}

bool TObjSynchro::ApplyModelCommands(const TSynchroCommands& cmd, double dt) {
    if (Mode == smLinearModel) {
        if (cmd.UUp) U2Run += dUdt * dt;
        if (cmd.UDown) U2Run -= dUdt * dt;
        if (cmd.FUp) F2Run += dfdt * dt;
        if (cmd.FDown) F2Run -= dfdt * dt;
        // What the test set cannot output is not sent to it.
        LimitReached = LimitBeyond(U2Run, F2Run);
        U2Run = std::clamp(U2Run, 0.0, DeviceRangeTable.UMaxAC);
        F2Run = std::clamp(F2Run, DeviceRangeTable.FreqMin, DeviceRangeTable.FreqMax);
    } else if (Mode == smNonlinearModel) {
        const double unom = NominalVoltage(), fnom = NominalFrequency();
        const auto move = [](double& setpoint, double delta) {
            setpoint = std::isfinite(setpoint + delta) ? setpoint + delta : 0;
        };
        if (cmd.UUp) move(VoltageSetpoint, dUdt * dt / unom);
        if (cmd.UDown) move(VoltageSetpoint, -dUdt * dt / unom);
        if (cmd.FUp) move(SpeedSetpoint, dfdt * dt / fnom);
        if (cmd.FDown) move(SpeedSetpoint, -dfdt * dt / fnom);
        return StepGeneratorModel(dt);
    }
    return true;
}

bool ModelParamLimits(size_t k, const TModelParams& p, double& lo, double& hi) {
    constexpr double kHuge = 1e308;
    lo = 0;
    hi = kHuge;
    switch (k) {
        case 2:  // Kro
        case 7:  // K0u: the steady state divides by them, so they are below 0
            lo = -kHuge;
            hi = -0.01;
            break;
        case 8:
            lo = -kHuge;
            hi = 0;
            break;  // K1u
        case 3:
            hi = p.MuMax;
            break;  // MuMin
        case 4:
            lo = p.MuMin;
            break;  // MuMax
        case 9:
            hi = p.UrMax;
            break;  // UrMin
        case 10:
            lo = p.UrMin;
            break;  // UrMax
        default:
            break;
    }
    return k < static_cast<size_t>(TModelParams::kCount);
}
