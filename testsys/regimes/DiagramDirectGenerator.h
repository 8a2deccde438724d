#pragma once
// The diagrams of the DC ramp: the start and end diagrams, whose groups follow the edited
// output in the symmetric ramp mode, and the current-values diagram shown during a run, which
// couples nothing.

#include <cstdint>

#include "testsys/regimes/DiagramDirect.h"

/// Ramp mode of the start and end diagrams.
enum TRampModeDC : int32_t {
    rmdcSymmetric =
        0,  ///< "Симметричный": the other two of a group take the edited one's value and sign
    rmdcIndependent = 1,  ///< "Независимый"
};

/// Start or end diagram of a DC ramp. Its coupling replaces the DC diagram's modes (UMode and
/// IMode stay in the stream, unused).
class TDiagramDirectGenerator : public TDiagramDirect {
public:
    int32_t RampMode = rmdcSymmetric;

    /// Symmetric mode: the other two quantities of the changed one's group take its value,
    /// then its sign. Independent: nothing.
    void ApplyCoupling(TVectorDirect* changed) override;
    /// The DC diagram's Assign plus RampMode.
    void Assign(const TDiagramDirectGenerator& other);
};

/// The values a DC ramp run has reached.
class TDiagramDirectGeneratorC : public TDiagramDirect {
public:
    void ApplyCoupling(TVectorDirect*) override {}
};
