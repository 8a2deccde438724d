#pragma once
// One section of a line for fault location: its positive- and zero-sequence resistance and
// reactance as section totals and per kilometre, and its length. Which group counts is decided
// by the owning device's per-km switch; the other group keeps its values.

#include "platform/ByteStream.h"

class TCfgFider {
public:
    double R1 = 0;    // [ohm] positive-sequence resistance of the whole section
    double X1 = 0;    // [ohm] positive-sequence reactance of the whole section
    double R0 = 0;    // [ohm] zero-sequence resistance of the whole section
    double X0 = 0;    // [ohm] zero-sequence reactance of the whole section
    double R1km = 0;  // [ohm/km]
    double X1km = 0;  // [ohm/km]
    double R0km = 0;  // [ohm/km]
    double X0km = 0;  // [ohm/km]
    double L = 0;     // [km] length

    /// Every value 0.
    void Clear() { *this = TCfgFider{}; }
    void Assign(const TCfgFider& Source) { *this = Source; }

    /// The nine values as little-endian Doubles in the order above (72 bytes).
    void Write(ByteWriter& F) const;
    void Read(ByteReader& F);

    /// Per-km values from the totals (total / L); false, nothing changed, when L is 0.
    bool TotalsToPerKm();
    /// Totals from the per-km values (per km × L).
    void PerKmToTotals();

    friend bool operator==(const TCfgFider&, const TCfgFider&) = default;
};

inline constexpr size_t kCfgFiderSize = 72;
