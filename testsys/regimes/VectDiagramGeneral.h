#pragma once
// The AC vector diagram that the user sets freely: the steady AC regime of the independent
// source and of the independent-frequency module, and every AC diagram of the single-regime
// library. It adds a name and a coupling mode per side, which decides how the other phasors
// follow a change of one.
//
// Stream (object files and library records, little-endian): the TVectDiagram block (640 bytes,
// 688 with per-phase frequencies), the name (int32 length, characters in code page 1251),
// UCoupling (int32), ICoupling (int32).

#include <string>
#include <vector>

#include "testsys/regimes/VectDiagram.h"
#include "testsys/shell/report/ReportPage.h"

/// Coupling of one side; the page's combo items in this order.
using TCouplingModeAC = int32_t;
enum : int32_t {
    cmIndependent = 0,  ///< "Незалежний": no coupling
    cmThreePhase = 1,   ///< "3 - фазний": symmetric positive sequence from the changed phase
    cmSinglePhase = 2,  ///< "1 - фазний": all three phases equal to the changed one
    cmABC = 3,          ///< "AB - C": A and B tied, C zero
    cmSequence = 4,     ///< the components are edited, the phases follow
    cmPower = 5,        ///< P and Q of each phase are edited; only one side may use it
};

/// Items of the coupling combos.
inline constexpr const char* kUCouplingNames[6] = {"Незалежний", "3 - фазний", "1 - фазний",
                                                   "AB - C",     "U1, U2, U0", "P, Q"};
inline constexpr const char* kICouplingNames[6] = {"Незалежний", "3 - фазний", "1 - фазний",
                                                   "AB - C",     "I1, I2, I0", "P, Q"};

/// The input mode a page sets for a coupling mode: components for 4, powers for 5, else phases.
TVectInputMode InputModeForCoupling(TCouplingModeAC mode);

class TVectDiagramGeneral : public TVectDiagram {
public:
    explicit TVectDiagramGeneral(TConfigGeneral* config);

    /// Clears RangeLimitHit, applies the changed side's mode; when a derived phasor was cut at
    /// a limit the changed phasor goes back to its previous value and angle, the modes are
    /// applied once more from it, and the result is false.
    bool ApplyCoupling(TVector* changed, bool angleChanged, TVectInputMode uInputMode,
                       TVectInputMode iInputMode) override;
    void Assign(const TVectDiagram& source) override;
    void Write(ByteWriter& f) const override;
    /// A coupling code outside 0..5 becomes 0; when both sides claim the powers the currents
    /// give them up.
    void Read(ByteReader& f) override;

    /// The voltage (current) mode applied to the whole diagram from phase A.
    void ApplyUCoupling();
    void ApplyICoupling();
    /// Recomputes the components and powers of sides in modes 4 and 5 from the phases.
    void UpdateDerivedVectors();

    /// Builds the AC protocol page and appends it to `reportList`.
    void AddReport(TReportComment comments, const TConfigGeneral& config, TReportPages& reportList,
                   bool perPhaseFrequency, const std::string& moduleName);

    TCouplingModeAC UCoupling = cmIndependent;
    TCouplingModeAC ICoupling = cmIndependent;

private:
    void CoupleVoltageSide(TVector* x, TVectInputMode uInputMode);
    void CoupleCurrentSide(TVector* x, TVectInputMode iInputMode);
    void CouplePhases(std::array<TVector*, 3> phases, int from, TCouplingModeAC mode, bool voltage);
    void SequenceFromPhases(bool voltage);
    void PhasesFromSequence(bool voltage);
    void PowersFromPhases(TVectPowerSet& set);
};
