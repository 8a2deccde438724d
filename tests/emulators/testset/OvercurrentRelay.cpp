/*
 * Converts a measured current into per-stage timing and drives one contact from the result. Step
 * reads the current and direction once, then takes each stage through pick-up, accumulation and
 * reset, using OcCurveTime for the inverse curves. StageState carries progress from step to step,
 * matched to Stages by index, so reordering stages during timing would mix up their states.
 */
#include "tests/emulators/testset/OvercurrentRelay.h"

#include <cmath>
#include <complex>
#include <limits>
#include <numbers>

namespace testset {

namespace {

using C = std::complex<double>;
constexpr double kInfinity = std::numeric_limits<double>::infinity();

/// t = k (A / (M^p - 1) + B).
double InverseTime(double m, double k, double a, double p, double b) {
    const double d = std::pow(m, p) - 1;
    // At or below pick-up the denominator is not positive, and infinity stands for "never
    // operates". For the very inverse curve at M = 10 and k = 1 the time is 13.5 / 9 = 1.5 s.
    return d > 0 ? k * (a / d + b) : kInfinity;
}

C Rotate(C z, double degrees) {
    return z * std::polar(1.0, degrees * std::numbers::pi / 180);
}

}  // namespace

double OcCurveTime(OcCurve curve, double m, double s) {
    // Written as a negation so that a NaN multiple also gives infinity.
    if (!(m > 1)) return kInfinity;
    switch (curve) {
        case OcCurve::DefiniteTime:
            return s;
        case OcCurve::IecNormalInverse:
            return InverseTime(m, s, 0.14, 0.02, 0);
        case OcCurve::IecVeryInverse:
            return InverseTime(m, s, 13.5, 1, 0);
        case OcCurve::IecExtremelyInverse:
            return InverseTime(m, s, 80, 2, 0);
        case OcCurve::IecLongTimeInverse:
            return InverseTime(m, s, 120, 1, 0);
        case OcCurve::IeeeModeratelyInverse:
            return InverseTime(m, s, 0.0515, 0.02, 0.114);
        case OcCurve::IeeeVeryInverse:
            return InverseTime(m, s, 19.61, 2, 0.491);
        case OcCurve::IeeeExtremelyInverse:
            return InverseTime(m, s, 28.2, 2, 0.1217);
    }
    return kInfinity;
}

OvercurrentRelay::OvercurrentRelay(Emulator& emulator)
    : emulator_(emulator), model_(emulator.AddModel([this] { Step(); })) {}

OvercurrentRelay::~OvercurrentRelay() {
    emulator_.RemoveModel(model_);
    emulator_.Device.ForceInput(Input, -1);
}

double OvercurrentRelay::MeasuredCurrent() const {
    const auto ph = emulator_.Phasors();
    const C ia = ph[3], ib = ph[4], ic = ph[5];
    switch (Measure) {
        case OcMeasure::Residual:
            return std::abs(ia + ib + ic);
        case OcMeasure::NegativeSequence:
            // The rotations line up a negative-sequence set, whose three phasors then add, while a
            // balanced positive-sequence set cancels to zero.
            return std::abs(ia + Rotate(ib, -120) + Rotate(ic, 120)) / 3;
        case OcMeasure::Phase:
            break;
    }
    return std::max({std::abs(ia), std::abs(ib), std::abs(ic)});
}

bool OvercurrentRelay::Forward() const {
    const auto ph = emulator_.Phasors();
    // The largest phase current against its quadrature voltage, turned by the characteristic
    // angle (the current leading it): forward while the current lies within 90 degrees of it.
    int k = 0;
    for (int j = 1; j < 3; ++j)
        if (std::abs(ph[3 + j]) > std::abs(ph[3 + k])) k = j;
    const C current = ph[3 + k];
    // The cyclic indices give Ub - Uc for phase A, Uc - Ua for B and Ua - Ub for C.
    const C polarising = ph[(k + 1) % 3] - ph[(k + 2) % 3];
    if (std::abs(polarising) < MinPolarisingVoltage || std::abs(current) == 0) return false;
    const C reference = Rotate(polarising, CharacteristicAngle);
    // The real part has the sign of the cosine of the angle between the two phasors, so exactly 90
    // degrees does not count as forward.
    return std::real(current * std::conj(reference)) > 0;
}

void OvercurrentRelay::Step() {
    const int64_t now = emulator_.DeviceMs();
    const double dt = lastMs_ < 0 ? 0 : static_cast<double>(now - lastMs_) / 1000.0;
    lastMs_ = now;
    states_.resize(Stages.size());
    const double i = emulator_.Running() ? MeasuredCurrent() : 0;
    const bool forward = Forward();
    bool anyOperated = false;
    for (size_t k = 0; k < Stages.size(); ++k) {
        const OcStage& s = Stages[k];
        StageState& st = states_[k];
        const bool blocked = s.Directional && !forward;
        const double m = s.Pickup > 0 ? i / s.Pickup : 0;
        // Pick-up and drop-off differ: with a 2 A pick-up and ratio 0.95, a stage starts timing
        // above 2 A but, once operated, holds until the current falls below 1.9 A. A stage still
        // timing loses its progress at 2 A or less.
        if (blocked || (st.Operated ? m < s.DropoffRatio : m <= 1)) {
            st = {};  // an instantaneous reset
            continue;
        }
        if (!st.Operated) {
            const double t = OcCurveTime(s.Curve, m, s.Setting);
            if (s.Curve == OcCurve::DefiniteTime)
                st.Progress += dt;
            else if (std::isfinite(t) && t > 0)
                st.Progress += dt / t;
            const double goal = s.Curve == OcCurve::DefiniteTime ? s.Setting : 1.0;
            if (st.Progress >= goal - 1e-9) {
                st.Operated = true;
                // When several stages operate in the same step, the highest index is the one kept.
                operatedStage_ = static_cast<int>(k);
            }
        }
        anyOperated = anyOperated || st.Operated;
    }
    closed_ = anyOperated;
    emulator_.Device.ForceInput(Input, closed_ ? 1 : 0);
}

}  // namespace testset
