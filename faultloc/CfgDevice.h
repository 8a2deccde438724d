#pragma once
// The recorder at one line end: which channels of its fault record carry the three phase
// voltages and the three phase currents, a factor per channel, whether the line sections count
// as totals or per kilometre, and the sections seen from this end outwards.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "faultloc/CfgFider.h"

/// The six recorded quantities, in the order of every table of this subsystem.
enum TKZQuantity : int { kzUa = 0, kzUb, kzUc, kzIa, kzIb, kzIc, kzQuantityCount };

class TCfgDevice {
public:
    TCfgDevice() { SetDefaults(); }

    std::string Name;                      // connection (line) name
    std::array<int32_t, 6> Channels{};     // 1-based record channels of Ua, Ub, Uc, Ia, Ib, Ic
    std::array<double, 6> Coefficients{};  // factors of those channels' values
    int32_t PerKm = 0;                     // 0: section totals; non-zero: per-km values × length
    std::vector<TCfgFider> Sections;       // from this line end outwards

    /// Name empty, channels 1, 2, 3 and 5, 6, 7, factors 1.0, totals; every section is
    /// cleared but stays in the list.
    void SetDefaults();
    void ClearSections() { Sections.clear(); }
    /// Copies everything, the sections as new copies in order.
    void Assign(const TCfgDevice& Source) { *this = Source; }

    /// Name (length-prefixed, code page 1251), channels Ua..Uc, factors Ua..Uc, channels
    /// Ia..Ic, factors Ia..Ic, the per-km switch, the section count and the sections.
    void Write(ByteWriter& F) const;
    /// The same layout; a count of zero or less reads no sections (the old ones go all the
    /// same); a count the data cannot hold is a ReadError.
    void Read(ByteReader& F);

    /// The positive-sequence reactance of a section as this device counts it [ohm].
    double SectionX1(const TCfgFider& S) const { return PerKm ? S.X1km * S.L : S.X1; }

    friend bool operator==(const TCfgDevice&, const TCfgDevice&) = default;
};
