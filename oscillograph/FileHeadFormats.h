#pragma once
// The headers of the record formats that add no fields of their own: text records (.TGR), RE
// records (.FG with .REC) and tap-changer records (.EPK). Their readers are in readers/; the
// ZIRIZI and COMTRADE headers have their own files.

#include "oscillograph/FileHeadRecord.h"

/// A text record's header (format 0).
class TFileHeadTxt : public TFileHeadRecord {
public:
    TFileHeadTxt() : TFileHeadRecord(0) {}
};

/// An RE record's header (format 3).
class TFileHeadRE : public TFileHeadRecord {
public:
    TFileHeadRE() : TFileHeadRecord(3) {}
};

/// A tap-changer record's header (format 4).
class TFileHeadRPN : public TFileHeadRecord {
public:
    TFileHeadRPN() : TFileHeadRecord(4) {}
};

/// The program-wide headers the record dialogs fill (created by InitRecordFormats).
extern TFileHeadTxt* FileHeadTxt;
extern TFileHeadRE* FileHeadRE;
extern TFileHeadRPN* FileHeadRPN;
