/*
 * Models a two-arm differential relay that reads the emulator's current phasors and drives one
 * binary input. Each model step compares the differential current with a biased characteristic and
 * with a high-set level, times both stages and forces the input closed or open. The biased stage
 * can be blocked by harmonics, the high-set stage cannot.
 */
#include "tests/emulators/testset/DifferentialRelay.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace testset {

// The callback holds `this`, so the destructor must remove the model; the emulator has to outlive
// this object.
DifferentialRelay::DifferentialRelay(Emulator& emulator)
    : emulator_(emulator), model_(emulator.AddModel([this] { Step(); })) {}

DifferentialRelay::~DifferentialRelay() {
    emulator_.RemoveModel(model_);
    emulator_.Device.ForceInput(Input, -1);
}

// Scales each arm to its base current: 5 A on a base of 2.5 gives 2. A base of zero or less
// switches the arm off.
std::array<std::complex<double>, 2> DifferentialRelay::Arms(bool harmonic) const {
    const auto ph = harmonic ? emulator_.HarmonicPhasors() : emulator_.Phasors();
    std::array<std::complex<double>, 2> arms{};
    for (size_t k = 0; k < 2; ++k) {
        const int phase = std::clamp(Phases[k], 0, 2);
        arms[k] = BaseCurrent[k] > 0 ? ph[static_cast<size_t>(3 + phase)] / BaseCurrent[k]
                                     : std::complex<double>{};
    }
    return arms;
}

// The sum is of phasors: two arms of 1 in opposite phase give 0, in phase 2.
double DifferentialRelay::Differential() const {
    const auto a = Arms(false);
    return std::abs(a[0] + a[1]);
}

double DifferentialRelay::BiasCurrent() const {
    const auto a = Arms(false);
    const double i1 = std::abs(a[0]), i2 = std::abs(a[1]);
    switch (Bias) {
        case DiffBias::Max:
            return std::max(i1, i2);
        case DiffBias::Min:
            return std::min(i1, i2);
        case DiffBias::AbsSum:
            break;
    }
    // Arms of 3 and 1 with divisor 2 give a bias of 2.
    return Divisor > 0 ? (i1 + i2) / Divisor : 0;
}

double DifferentialRelay::HarmonicShare() const {
    const double fundamental = Differential();
    // Without a fundamental the share is 0, which avoids the division and blocks nothing.
    if (!(fundamental > 0)) return 0;
    const auto h = Arms(true);
    return std::abs(h[0] + h[1]) / fundamental * 100;
}

double DifferentialRelay::OperateLevel(double bias) const {
    double level = IdiffMin;
    const auto& c = Characteristic;
    if (c.empty()) return level;
    double chain = c.front().second;
    if (c.size() >= 2 && bias > c.front().first) {
        size_t i = 1;
        while (i + 1 < c.size() && bias > c[i].first) ++i;
        const auto [x0, y0] = c[i - 1];
        const auto [x1, y1] = c[i];
        chain = x1 != x0 ? y0 + (y1 - y0) * (bias - x0) / (x1 - x0) : y1;
    }
    return std::max(level, chain);
}

void DifferentialRelay::Step() {
    const int64_t now = emulator_.DeviceMs();
    // The first call has no earlier time, so it adds nothing to the timers.
    const double dt = lastMs_ < 0 ? 0 : static_cast<double>(now - lastMs_) / 1000.0;
    lastMs_ = now;
    const bool running = emulator_.Running();
    const double idiff = running ? Differential() : 0;
    const bool blocked = BlockingShare > 0 && HarmonicShare() >= BlockingShare;
    const bool biased = running && !blocked && idiff >= OperateLevel(BiasCurrent());
    const bool high = running && idiff >= IdiffMax;
    // A stage's timer falls to 0 as soon as its condition fails, so the delay must pass without a
    // break. At 10 ms steps a 0.03 s delay ends on the third.
    biasedSince_ = biased ? biasedSince_ + dt : 0;
    highSince_ = high ? highSince_ + dt : 0;
    constexpr double kEps = 1e-9;
    closed_ =
        (biased && biasedSince_ >= TdiffMin - kEps) || (high && highSince_ >= TdiffMax - kEps);
    // Writes 1 or 0 each step, so elements of the device on the same input have no effect while
    // this relay exists.
    emulator_.Device.ForceInput(Input, closed_ ? 1 : 0);
}

}  // namespace testset
