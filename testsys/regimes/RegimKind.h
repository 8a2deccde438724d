#pragma once
// The regime-kind code: one table for the record tags of the single-regime library (.LRG) and
// the step tags of the composite-regime library (.LPR), the run state of a module window, and
// the filter of the regime chooser.

#include <cstdint>

using TRegimKind = int32_t;
enum : TRegimKind {
    rkIdle = -1,           ///< run state: no run
    rkAny = 0,             ///< chooser filter: every kind
    rkVectDiagram = 1,     ///< AC vector diagram of the independent source (TVectDiagramGeneral)
    rkHarmonic = 2,        ///< harmonic regime (TVectHarmonic)
    rkDigram = 3,          ///< recorded waveforms (TNameDigram: a name and its data file)
    rkDiagramDirect = 4,   ///< DC diagram (TDiagramDirect)
    rkComposite = 5,       ///< run state: composite regime (they live in the .LPR library)
    rkRampAC = 6,          ///< AC ramp (TRegimGeneratorAC)
    rkRampDC = 7,          ///< DC ramp (TRegimGeneratorDC)
    rkVectRegim = 8,       ///< run state: an AC diagram launched as a regime ("Режим")
    rkImpedancePoint = 9,  ///< run state: impedance test of one point
    rkImpedanceSet = 10,   ///< run state: impedance test over a set of points
    rkDystDiagram = 11,    ///< distance vector diagram followed by its fault model
    rkBeat = 12,           ///< power swing (TDataBeat)
};
