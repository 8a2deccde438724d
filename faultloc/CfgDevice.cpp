/*
 * Sets the defaults of a line end's recorder and moves its settings to and from a byte stream.
 * Write and Read mirror each other: nothing in the bytes names a field, so a change of order or
 * type must be made in both.
 */
#include "faultloc/CfgDevice.h"

#include "graphlib/core/DataFileHeader.h"

void TCfgDevice::SetDefaults() {
    Name.clear();
    Channels = {1, 2, 3, 5, 6, 7};
    Coefficients.fill(1.0);
    PerKm = 0;
    for (TCfgFider& s : Sections) s.Clear();
}

void TCfgDevice::Write(ByteWriter& F) const {
    WriteFileString(F, Name);
    for (int k = kzUa; k <= kzUc; ++k) F.I32(Channels[k]);
    for (int k = kzUa; k <= kzUc; ++k) F.F64(Coefficients[k]);
    for (int k = kzIa; k <= kzIc; ++k) F.I32(Channels[k]);
    for (int k = kzIa; k <= kzIc; ++k) F.F64(Coefficients[k]);
    F.I32(PerKm);
    F.I32(static_cast<int32_t>(Sections.size()));
    for (const TCfgFider& s : Sections) s.Write(F);
}

void TCfgDevice::Read(ByteReader& F) {
    Name = ReadFileString(F);
    for (int k = kzUa; k <= kzUc; ++k) Channels[k] = F.I32();
    for (int k = kzUa; k <= kzUc; ++k) Coefficients[k] = F.F64();
    for (int k = kzIa; k <= kzIc; ++k) Channels[k] = F.I32();
    for (int k = kzIa; k <= kzIc; ++k) Coefficients[k] = F.F64();
    PerKm = F.I32();
    const int32_t count = F.I32();
    Sections.clear();
    if (count <= 0) return;
    // Checked before the resize, so a damaged count fails here instead of claiming memory: 1000
    // sections demand 72000 bytes.
    F.Need(static_cast<size_t>(count) * kCfgFiderSize);
    Sections.resize(static_cast<size_t>(count));
    for (TCfgFider& s : Sections) s.Read(F);
}
