#pragma once
// The displays of a COMTRADE record: its curves over time (with the record's trigger marked at
// the trigger stamp less the start stamp) and its hodographs.

#include "oscillograph/FileHeadCom.h"
#include "oscillograph/PoleRecord.h"
#include "oscillograph/PoleRecordGod.h"

/// A COMTRADE record's curves (Kind 1, SubKind 1, source format 1).
class TPoleCom : public TPoleRecord {
public:
    /// Takes a copy of `head` (the program-wide COMTRADE header when none is given).
    explicit TPoleCom(IPoleGraphHost* host, const TFileHeadCom* head = nullptr);
};

/// A COMTRADE record's hodograph (Kind 2, SubKind 101 or 102, source format 1).
class TPoleComGod : public TPoleRecordGod {
public:
    TPoleComGod(IPoleGraphHost* host, int32_t subKind, const TFileHeadCom* head = nullptr);
};
