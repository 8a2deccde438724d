/*
 * Stores a section's nine values and converts between totals and per-kilometre figures; Write and
 * Read must list the fields in one order, as nothing in the bytes identifies them.
 */
#include "faultloc/CfgFider.h"

void TCfgFider::Write(ByteWriter& F) const {
    for (double v : {R1, X1, R0, X0, R1km, X1km, R0km, X0km, L}) F.F64(v);
}

void TCfgFider::Read(ByteReader& F) {
    for (double* v : {&R1, &X1, &R0, &X0, &R1km, &X1km, &R0km, &X0km, &L}) *v = F.F64();
}

bool TCfgFider::TotalsToPerKm() {
    if (L == 0) return false;
    R1km = R1 / L;
    X1km = X1 / L;
    R0km = R0 / L;
    X0km = X0 / L;
    return true;
}

void TCfgFider::PerKmToTotals() {
    R1 = R1km * L;
    X1 = X1km * L;
    R0 = R0km * L;
    X0 = X0km * L;
}
