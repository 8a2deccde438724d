/*
 * Spreads an edit of one phase over its whole group while a ramp diagram is in symmetric mode.
 * Each ApplyCoupling leaves at once in other modes or without a changed phasor, otherwise it picks
 * the voltage or current group and lets Symmetric overwrite the two remaining phases. The start
 * and end diagrams follow the phase that was changed, the reached coordinates follow phase A.
 */
#include "testsys/regimes/VectDiagramGenerator.h"

#include "graphlib/core/NumericUtils.h"

namespace {

void Set(TVector& v, double magnitude, double angle) {
    v.SetValue(magnitude);
    v.SetAngle(angle);
}

/// The other two phases of the group from phase `from` as a positive sequence.
void Symmetric(const std::array<TVector*, 3>& p, int from) {
    const TVector& x = *p[static_cast<size_t>(from)];
    const double m = x.Value, phi = x.Angle;
    auto N = NormalizeAngle360Open;
    // From A at 0 the angles passed on are -120 for B and 120 for C, normalized before they are
    // stored.
    if (from == 0) Set(*p[1], m, N(phi - 120)), Set(*p[2], m, N(phi + 120));
    if (from == 1) Set(*p[0], m, N(phi + 120)), Set(*p[2], m, N(phi - 120));
    if (from == 2) Set(*p[0], m, N(phi - 120)), Set(*p[1], m, N(phi + 120));
}

// Compares addresses, not values; -1 tells the caller that the phasor is no phase of this group.
int IndexIn(const std::array<TVector*, 3>& p, const TVector* x) {
    for (int k = 0; k < 3; ++k)
        if (p[static_cast<size_t>(k)] == x) return k;
    return -1;
}

}  // namespace

bool TVectDiagramGenerator::ApplyCoupling(TVector* x, bool, TVectInputMode, TVectInputMode) {
    if (RampMode != rmSymmetric || !x) return true;
    for (const auto& group : {VoltageSet(vimPhase), CurrentSet(vimPhase)})
        if (const int k = IndexIn(group, x); k >= 0) Symmetric(group, k);
    return true;
}

void TVectDiagramGenerator::Assign(const TVectDiagram& source) {
    TVectDiagram::Assign(source);
    // A source of another type has no ramp mode, so the present one stays.
    if (const auto* g = dynamic_cast<const TVectDiagramGenerator*>(&source)) RampMode = g->RampMode;
}

bool TVectDiagramGeneratorC::ApplyCoupling(TVector* x, bool, TVectInputMode, TVectInputMode) {
    if (RampMode != rmSymmetric || !x) return true;
    if (x->IsVoltage()) Symmetric(VoltageSet(vimPhase), 0);
    if (x->IsCurrent()) Symmetric(CurrentSet(vimPhase), 0);
    return true;
}
