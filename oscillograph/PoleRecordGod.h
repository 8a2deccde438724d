#pragma once
// The hodograph of a record read from its files: one quantity of the record against another
// (subkind 101), or the impedance locus of a voltage and a current (subkind 102), from the
// header's HodographX and HodographY channels.

#include "graphlib/record/PoleGraph.h"
#include "oscillograph/FileHeadRecord.h"

class TPoleRecordGod : public TPoleGraph {
public:
    /// A hodograph display (Kind 2) of record format `format` taking a copy of `head`.
    TPoleRecordGod(IPoleGraphHost* host, int32_t format, int32_t subKind,
                   const TFileHeadRecord& head);

    /// One sub-window with one locus: the X channel's values against the Y channel's at the
    /// record's times, then zero correction, filter and spline; the impedance locus for
    /// subkind 102. A data file that cannot be read: its message, and no sub-window. Channels
    /// on times of their own make a locus only when they have the same count, the same first
    /// time and the same first step (as 4-byte floats); otherwise no sub-window and no message.
    void LoadData() override;

    /// True when channels x and y of a record are sampled alike (see LoadData).
    static bool SameTimes(const TRecord& record, size_t x, size_t y);

protected:
    /// The values of channel i as the locus takes them; the record's physical values by
    /// default.
    virtual void LocusValues(const TRecord& record, size_t i, MasReal& values) const;
};
