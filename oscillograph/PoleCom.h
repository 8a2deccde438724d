#pragma once
// The displays of a COMTRADE record: its curves over time (with the record's trigger marked)
// and its hodographs.

#include "oscillograph/FileHeadCom.h"
#include "oscillograph/PoleRecord.h"
#include "oscillograph/PoleRecordGod.h"

/// A COMTRADE record's curves (Kind 1, SubKind 1, source format 1).
class TPoleCom : public TPoleRecord {
public:
    /// Takes a copy of `head` (the program-wide COMTRADE header when none is given).
    explicit TPoleCom(IPoleGraphHost* host, const TFileHeadCom* head = nullptr);

    /// [s] the record's trigger on the curves' time axis; 0 when the stamps do not give it.
    double TriggerTime = 0;

protected:
    /// The trigger marker (kind 0, number 0) at the trigger stamp less the start stamp.
    void AddRecordMarkers(const TRecord& record) override;
};

/// A COMTRADE record's hodograph (Kind 2, SubKind 101 or 102, source format 1).
class TPoleComGod : public TPoleRecordGod {
public:
    TPoleComGod(IPoleGraphHost* host, int32_t subKind, const TFileHeadCom* head = nullptr);
};
