/*
 * Turns one set of six voltage and current phasors per step into a trip decision. The constructor
 * registers Step with the emulator; Step asks FaultType for a loop, LoopImpedance for its
 * impedance, then advances or clears one timer per zone. FaultType and LoopImpedance both go
 * through Measured, so the current reversal affects loop choice and impedance alike. The contact
 * follows the zone timers, and a stopped output clears them while the list of operations stays
 * until the next run starts.
 */
#include "tests/emulators/testset/DistanceRelay.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace testset {

namespace {

using C = std::complex<double>;

/// Whether z lies inside or on the polygon (even-odd rule, edges counted in).
bool InPolygon(const std::vector<C>& poly, C z) {
    bool inside = false;
    const size_t n = poly.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        // Each pass handles the edge from vertex j to vertex i; starting j at the last vertex
        // closes the polygon.
        const C a = poly[i], b = poly[j];
        // On the edge a-b: collinear and between.
        const C ab = b - a, az = z - a;
        const double cross = ab.real() * az.imag() - ab.imag() * az.real();
        const double dot = ab.real() * az.real() + ab.imag() * az.imag();
        // The cross product is compared with a tolerance that grows with the lengths involved,
        // since rounding rarely leaves an exact zero; dot between 0 and |ab|² keeps the point
        // between the ends.
        if (std::fabs(cross) <= 1e-9 * (1 + std::abs(ab) * std::abs(az)) && dot >= 0 &&
            dot <= std::norm(ab))
            return true;
        // Counts edges crossed by a ray towards larger R. The strict comparison on both ends
        // counts a shared vertex once and skips horizontal edges, so the division below never has
        // a zero denominator.
        if ((a.imag() > z.imag()) != (b.imag() > z.imag())) {
            const double x =
                a.real() + (z.imag() - a.imag()) * (b.real() - a.real()) / (b.imag() - a.imag());
            if (z.real() < x) inside = !inside;
        }
    }
    return inside;
}

}  // namespace

int DzFaultType(const std::array<C, 6>& ph, double minCurrent, double earthCurrent) {
    bool faulted[3];
    int count = 0;
    for (int k = 0; k < 3; ++k) {
        faulted[k] = std::abs(ph[3 + k]) > minCurrent;
        count += faulted[k] ? 1 : 0;
    }
    const bool earth = std::abs(ph[3] + ph[4] + ph[5]) > earthCurrent;
    if (count == 3) return 0;
    // With two faulted phases the residual current is ignored, so a double earth fault is measured
    // as a phase-to-phase loop.
    if (count == 2) return faulted[0] && faulted[1] ? 1 : faulted[1] && faulted[2] ? 2 : 3;
    if (count == 1 && earth) return faulted[0] ? 4 : faulted[1] ? 5 : 6;
    return -1;
}

bool DzZone::Contains(C z) const {
    if (Polygon.size() >= 3) return InPolygon(Polygon, z);
    return std::abs(z - Centre) <= Radius;
}

bool DzZone::Sees(int faultType) const {
    switch (Loops) {
        case DzLoops::Earth:
            return faultType >= 4 && faultType <= 6;
        case DzLoops::Phase:
            return faultType >= 0 && faultType <= 3;
        case DzLoops::All:
            return faultType >= 0 && faultType <= 6;
    }
    return false;
}

DistanceRelay::DistanceRelay(Emulator& emulator)
    : emulator_(emulator), model_(emulator.AddModel([this] { Step(); })) {}

DistanceRelay::~DistanceRelay() {
    emulator_.RemoveModel(model_);
    emulator_.Device.ForceInput(Input, -1);
}

std::array<C, 6> DistanceRelay::Measured() const {
    std::array<C, 6> ph = emulator_.Phasors();
    if (CTToBusbars)
        for (size_t k = 3; k < 6; ++k) ph[k] = -ph[k];
    return ph;
}

int DistanceRelay::FaultType() const {
    if (!emulator_.Running()) return -1;
    return DzFaultType(Measured(), MinCurrent, EarthCurrent);
}

C DzLoopImpedance(const std::array<C, 6>& ph, int type, C kl, bool rerl, double reRl, double xeXl) {
    if (type >= 4 && type <= 6) {
        const int k = type - 4;
        const C u = ph[k], i = ph[3 + k], in = ph[3] + ph[4] + ph[5];
        if (!rerl) {
            const C d = i + kl * in;
            return std::abs(d) == 0 ? C{} : u / d;
        }
        // U = R (I + RE/RL IN) + j X (I + XE/XL IN), R and X real.
        const C a = i + reRl * in, b = i + xeXl * in;
        // Real and imaginary parts of U = R a + jX b give two equations in R and X, solved by
        // Cramer's rule. With a = b = 2 and U = 2 + 4j, det is 4, R is 1 and X is 2.
        const double det = a.real() * b.real() + a.imag() * b.imag();
        if (det == 0) return {};
        const double r = (u.real() * b.real() + u.imag() * b.imag()) / det;
        const double x = (u.imag() * a.real() - u.real() * a.imag()) / det;
        return {r, x};
    }
    // Indexed by fault type; the first two rows are equal because a three-phase fault uses the A-B
    // loop.
    static constexpr int kPairs[4][2] = {{0, 1}, {0, 1}, {1, 2}, {2, 0}};
    if (type < 0 || type > 3) return {};
    const int p = kPairs[type][0], q = kPairs[type][1];
    const C di = ph[3 + p] - ph[3 + q];
    if (std::abs(di) == 0) return {};
    return (ph[p] - ph[q]) / di;
}

C DistanceRelay::LoopImpedance(int type) const {
    return DzLoopImpedance(Measured(), type, KL, RERLModel, RERL, XEXL);
}

void DistanceRelay::Step() {
    const int64_t now = emulator_.DeviceMs();
    const double dt = lastMs_ < 0 ? 0 : static_cast<double>(now - lastMs_) / 1000.0;
    lastMs_ = now;
    elapsed_.resize(Zones.size(), 0.0);
    if (!emulator_.Running()) {
        runStartMs_ = -1;
        std::fill(elapsed_.begin(), elapsed_.end(), 0.0);
        closed_ = false;
        emulator_.Device.ForceInput(Input, 0);
        return;
    }
    // Clearing here rather than at the stop keeps the last run's operations readable between runs.
    if (runStartMs_ < 0) {
        runStartMs_ = now;
        operations_.clear();
    }
    const int type = FaultType();
    const C z = LoopImpedance(type);
    bool operated = false;
    for (size_t k = 0; k < Zones.size(); ++k) {
        const DzZone& zone = Zones[k];
        if (type < 0 || !zone.Sees(type) || !zone.Contains(z)) {
            elapsed_[k] = 0;  // resets as soon as the impedance leaves the zone
            continue;
        }
        // The tolerance absorbs rounding in the summed steps. With Time 0.002 and 1 ms steps, the
        // second step inside makes "is" true while "was" is still false. Requiring a positive time
        // means a zone with zero delay also waits for a step with nonzero dt.
        const bool was = elapsed_[k] >= zone.Time - 1e-9 && elapsed_[k] > 0;
        elapsed_[k] += dt;
        const bool is = elapsed_[k] >= zone.Time - 1e-9 && elapsed_[k] > 0;
        // closed_ still holds the previous step's state here, so an operation is recorded only
        // when the contact goes from open to closed, and the lowest zone index wins if several
        // operate together.
        if (is && !was && !closed_ && !operated)
            operations_.push_back(
                {static_cast<int>(k), static_cast<double>(now - runStartMs_) / 1000.0});
        operated = operated || is;
    }
    closed_ = operated;
    emulator_.Device.ForceInput(Input, closed_ ? 1 : 0);
}

}  // namespace testset
