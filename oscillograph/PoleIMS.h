#pragma once
// The displays of a ZIRIZI record: its curves over time, with the binary inputs of an .FLS as
// step curves in sub-window 2 and its trigger marked (at the trigger time, else at 0.1 s), and
// its hodograph.

#include "oscillograph/FileHeadIMS.h"
#include "oscillograph/PoleRecord.h"
#include "oscillograph/PoleRecordGod.h"

/// A ZIRIZI record's curves (Kind 1, SubKind 1, source format 2).
class TPoleIMS : public TPoleRecord {
public:
    explicit TPoleIMS(IPoleGraphHost* host, const TFileHeadIMS* head = nullptr);
};

/// A ZIRIZI record's hodograph (Kind 2, SubKind 101 or 102, source format 2). Its values are
/// taken in the recorded unit, whatever unit the settings show; an .A32 record has none (the
/// display stays empty).
class TPoleIMSGod : public TPoleRecordGod {
public:
    TPoleIMSGod(IPoleGraphHost* host, int32_t subKind, const TFileHeadIMS* head = nullptr);

    void LoadData() override;

protected:
    void LocusValues(const TRecord& record, size_t i, MasReal& values) const override;
};
