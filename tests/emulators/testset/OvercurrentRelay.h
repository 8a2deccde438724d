#pragma once
// An overcurrent protection wired to the emulated test set: every millisecond of the test set's
// own time it reads the fundamental phasors of the test set's outputs and closes its trip
// contact (a binary input) when one of its stages operates.
//
// Each stage has a pick-up current and either a definite time or an inverse-time curve of the
// IEC 60255 or IEEE C37.112 families; an inverse stage integrates 1/t(I) while the current
// is above its pick-up and operates when the integral reaches 1, so a steady current operates
// it after exactly t(I). A stage can be directional: it then operates only for a fault current
// in the forward direction against its quadrature polarising voltage (Ubc for Ia, Uca for Ib,
// Uab for Ic) turned by the characteristic angle. The relay measures the largest phase
// current, the residual current |Ia + Ib + Ic| or the negative-sequence current. Every stage
// resets at once when the current falls below its pick-up times its drop-off ratio; the
// contact opens when no stage is operated.

#include <vector>

#include "tests/emulators/testset/TestSetEmulator.h"

namespace testset {

/// The curve of a stage.
enum class OcCurve {
    DefiniteTime,
    IecNormalInverse,       // 0.14 / (M^0.02 - 1)
    IecVeryInverse,         // 13.5 / (M - 1)
    IecExtremelyInverse,    // 80 / (M^2 - 1)
    IecLongTimeInverse,     // 120 / (M - 1)
    IeeeModeratelyInverse,  // 0.0515 / (M^0.02 - 1) + 0.114
    IeeeVeryInverse,        // 19.61 / (M^2 - 1) + 0.491
    IeeeExtremelyInverse,   // 28.2 / (M^2 - 1) + 0.1217
};

/// The operate time [s] of a curve at the multiple m of the pick-up current with the time
/// setting (the time multiplier, or the delay of a definite-time stage); infinite at or below
/// the pick-up.
double OcCurveTime(OcCurve curve, double m, double setting);

/// What the relay measures.
enum class OcMeasure { Phase, Residual, NegativeSequence };

struct OcStage {
    OcCurve Curve = OcCurve::DefiniteTime;
    double Pickup = 1;         // [A]
    double Setting = 1;        // time multiplier, or the definite time [s]
    bool Directional = false;  // forward faults only
    double DropoffRatio = 0.95;
};

class OvercurrentRelay {
public:
    explicit OvercurrentRelay(Emulator& emulator);
    ~OvercurrentRelay();
    OvercurrentRelay(const OvercurrentRelay&) = delete;
    OvercurrentRelay& operator=(const OvercurrentRelay&) = delete;

    int Input = 0;  // binary input 0..7
    OcMeasure Measure = OcMeasure::Phase;
    double CharacteristicAngle = 45;  // [deg] the polarising voltage turned forward by it
    double MinPolarisingVoltage = 1;  // [V] below it a directional stage does not operate
    std::vector<OcStage> Stages;

    bool Closed() const { return closed_; }
    /// The stage whose operation closed the contact last; -1 none yet.
    int OperatedStage() const { return operatedStage_; }
    /// The current the relay measures now [A], and whether the fault lies forward.
    double MeasuredCurrent() const;
    bool Forward() const;

private:
    void Step();

    struct StageState {
        double Progress = 0;  // inverse: integral of 1/t; definite: seconds above pick-up
        bool Operated = false;
    };

    Emulator& emulator_;
    int model_ = 0;
    std::vector<StageState> states_;
    int64_t lastMs_ = -1;
    bool closed_ = false;
    int operatedStage_ = -1;
};

}  // namespace testset
