#pragma once
// The displays of the text, RE and tap-changer records: their curves over time and, for text
// and RE records, their hodographs. Each takes a copy of its format's program-wide header
// unless it is given one.

#include "oscillograph/FileHeadFormats.h"
#include "oscillograph/PoleRecord.h"
#include "oscillograph/PoleRecordGod.h"

/// A text record's curves (Kind 1, SubKind 1, source format 0).
class TPoleTxt : public TPoleRecord {
public:
    explicit TPoleTxt(IPoleGraphHost* host, const TFileHeadTxt* head = nullptr);
};

/// A text record's hodograph (Kind 2, SubKind 101 or 102, source format 0).
class TPoleTxtGod : public TPoleRecordGod {
public:
    TPoleTxtGod(IPoleGraphHost* host, int32_t subKind, const TFileHeadTxt* head = nullptr);
};

/// An RE record's curves (source format 3); every group on its own times.
class TPoleRE : public TPoleRecord {
public:
    explicit TPoleRE(IPoleGraphHost* host, const TFileHeadRE* head = nullptr);
};

/// An RE record's hodograph (source format 3): only of two channels sampled alike.
class TPoleREGod : public TPoleRecordGod {
public:
    TPoleREGod(IPoleGraphHost* host, int32_t subKind, const TFileHeadRE* head = nullptr);
};

/// A tap-changer record's curves (source format 4), shown as recorded: no zero correction,
/// filter, spline or effective values. The format has no hodograph.
class TPoleRPN : public TPoleRecord {
public:
    explicit TPoleRPN(IPoleGraphHost* host, const TFileHeadRPN* head = nullptr);

protected:
    void ApplyProcessing() override {}
};
