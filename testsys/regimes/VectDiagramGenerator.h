#pragma once
// The diagrams of the AC ramp: the start and end diagrams (TVectDiagramGenerator) and the
// diagram of the coordinates reached in a run (TVectDiagramGeneratorC). Both add the ramp
// mode; their stream is the plain TVectDiagram block.

#include "testsys/regimes/VectDiagram.h"

/// Ramp modes.
enum : int32_t {
    rmSymmetric = 0,  ///< "Симметричный": the phases follow phase A as a positive sequence
    rmIndependent = 1,  ///< "Независимый"
};

/// Start and end coordinates of an AC ramp.
class TVectDiagramGenerator : public TVectDiagram {
public:
    using TVectDiagram::TVectDiagram;

    /// Symmetric mode: the other two phases of the changed phase's group take its magnitude
    /// and the positive-sequence angles. Components and powers change nothing. Always true.
    bool ApplyCoupling(TVector* changed, bool angleChanged, TVectInputMode uInputMode,
                       TVectInputMode iInputMode) override;
    /// The base diagram plus RampMode.
    void Assign(const TVectDiagram& source) override;

    int32_t RampMode = rmSymmetric;
};

/// The coordinates a ramp run has reached.
class TVectDiagramGeneratorC : public TVectDiagram {
public:
    using TVectDiagram::TVectDiagram;

    /// Symmetric mode: Ub and Uc (Ib and Ic) follow phase A as a positive sequence, whichever
    /// phase of the group changed. Always true.
    bool ApplyCoupling(TVector* changed, bool angleChanged, TVectInputMode uInputMode,
                       TVectInputMode iInputMode) override;

    int32_t RampMode = rmSymmetric;
};
