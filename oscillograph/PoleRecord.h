#pragma once
// The display of a record read from its files: its sub-windows and curves are built from the
// selected channels of its own copy of the format's header, whose samples it reads in one pass
// (FileHeadRecord.h) and keeps as the reader stored them (CurveValues.h). Every record format's
// display derives from it and sets its codes.

#include "graphlib/record/PoleGraph.h"
#include "oscillograph/FileHeadRecord.h"

class TPoleRecord : public TPoleGraph {
public:
    /// A display of record format `format` taking a copy of `head` (Kind 1, SubKind 1).
    TPoleRecord(IPoleGraphHost* host, int32_t format, const TFileHeadRecord& head);

    /// Builds the sub-windows from the selected channels and fills their curves with the
    /// samples, then the program's markers and the processing the settings ask for (zero
    /// correction, filter, spline, effective values). No selected channel, a missing or
    /// unreadable data file: the message, and no curves.
    void LoadData() override;

    /// [s] the record's trigger on the curves' time axis; 0 when the record does not give it.
    double TriggerTime = 0;

protected:
    /// The header as its record class.
    TFileHeadRecord& RecordHead() const { return static_cast<TFileHeadRecord&>(*Head); }
    /// Places the markers the record itself gives: the trigger marker (kind 0, number 0) when
    /// the record knows its trigger.
    virtual void AddRecordMarkers(const TRecord& record);
    /// The processing the settings ask for after loading: zero correction, filter, spline and
    /// effective values.
    virtual void ApplyProcessing();
};
