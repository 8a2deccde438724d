/*
 * In symmetric mode, spreads an edited output's value and sign over the rest of its group.
 */
#include "testsys/regimes/DiagramDirectGenerator.h"

void TDiagramDirectGenerator::ApplyCoupling(TVectorDirect* changed) {
    if (RampMode != rmdcSymmetric || !changed) return;
    const auto vectors = Vectors();
    // Vectors() lists voltages at 0 to 2 and currents at 3 to 5.
    const size_t first = changed->IsVoltage() ? 0 : 3;
    for (size_t i = first; i < first + 3; ++i)
        if (vectors[i] != changed) vectors[i]->SetValue(changed->Value);
    for (size_t i = first; i < first + 3; ++i)
        if (vectors[i] != changed) vectors[i]->SetSign(changed->Sign);
}

void TDiagramDirectGenerator::Assign(const TDiagramDirectGenerator& other) {
    TDiagramDirect::Assign(other);
    RampMode = other.RampMode;
}
