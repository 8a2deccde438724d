#pragma once
// A two-winding differential relay wired to the emulated test set: every millisecond of the
// test set's own time it reads the fundamental (and restraint-harmonic) phasors of the two
// current outputs that carry its arms, scales them by the arms' base currents, forms the
// differential current |I1 + I2| and the bias current by its formula, and closes its trip
// contact (a binary input) when a stage operates:
//   - the biased stage: the differential current at or above the larger of Iдиф > and the bias
//     characteristic at the present bias current, for its delay, unless the restraint harmonic's
//     share of the differential current reaches the blocking share;
//   - the unrestrained stage: the differential current at or above Iдиф >>, for its delay.
// The characteristic is a chain of (bias, differential) points: before the first point its
// first value holds, between points the chain, after the last point the last segment goes on.
// A stage resets at once when its condition goes; the contact opens when no stage is operated.
//
// The arms follow the test system's convention: a through current flows into arm 1 and out of
// arm 2, so the two phasors stand opposite each other and add up to nothing.

#include <array>
#include <utility>
#include <vector>

#include "tests/emulators/testset/TestSetEmulator.h"

namespace testset {

/// The bias formulas of the relay.
enum class DiffBias { AbsSum, Max, Min };

class DifferentialRelay {
public:
    explicit DifferentialRelay(Emulator& emulator);
    ~DifferentialRelay();
    DifferentialRelay(const DifferentialRelay&) = delete;
    DifferentialRelay& operator=(const DifferentialRelay&) = delete;

    int Input = 0;                    // binary input 0..7
    std::array<int, 2> Phases{0, 1};  // the current outputs of arm 1 and arm 2: 0 Ia, 1 Ib, 2 Ic
    std::array<double, 2> BaseCurrent{1, 1};  // [A] one per unit of each arm
    DiffBias Bias = DiffBias::AbsSum;
    double Divisor = 1;  // d of the sum formula
    /// (bias, differential) points of the biased stage's characteristic [p.u.].
    std::vector<std::pair<double, double>> Characteristic{{0, 0.3}, {10, 5.3}};
    double IdiffMin = 0.3;   // "Iдиф >" [p.u.]
    double IdiffMax = 6;     // "Iдиф >>" [p.u.]
    double TdiffMin = 0.03;  // [s] delay of the biased stage
    double TdiffMax = 0.02;  // [s] delay of the unrestrained stage
    /// [%] share of the restraint harmonic (the emulator's HarmonicOrder) that blocks the
    /// biased stage; 0 no restraint.
    double BlockingShare = 0;

    bool Closed() const { return closed_; }
    /// What the relay measures now [p.u.; %].
    double Differential() const;
    double BiasCurrent() const;
    double HarmonicShare() const;
    /// The biased stage's operate level at a bias current [p.u.].
    double OperateLevel(double bias) const;

private:
    void Step();
    /// The arms' fundamental (or harmonic) phasors in per unit.
    std::array<std::complex<double>, 2> Arms(bool harmonic) const;

    Emulator& emulator_;
    int model_ = 0;
    int64_t lastMs_ = -1;
    double biasedSince_ = 0;  // [s] how long each stage's condition holds
    double highSince_ = 0;
    bool closed_ = false;
};

}  // namespace testset
