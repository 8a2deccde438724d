#pragma once
// Records built in memory: a header whose channels carry their own time and value arrays, the
// program-wide template header, and the display that shows such a record.
//
// Callers (result oscillograms, regime previews, fault-location previews, analyses over time)
// reset and fill CreateHead(), create a TPoleCreate, then call LoadData, ApplyXRange and
// Arrange.

#include "graphlib/record/FileHeadGraph.h"
#include "graphlib/record/PoleGraph.h"

/// The header of a record built in memory; it has no file to read.
class TFileHeadCreate : public TFileHeadGraph {
public:
    void ReadHead() override {}
    void ReadChannel(int, MasReal&, MasReal&) override {}
};

/// The program-wide template header every new TPoleCreate copies (created on first use).
TFileHeadCreate& CreateHead();

/// A display of a record built in memory (Kind 1, SubKind 1, SourceFormat 255).
class TPoleCreate : public TPoleGraph {
public:
    /// Takes a copy of CreateHead() as its own header (Assign: the channels' arrays are
    /// shared, not copied, and the template may change or be cleared afterwards); builds
    /// nothing yet.
    explicit TPoleCreate(IPoleGraphHost* host = nullptr);

    /// Builds the sub-windows from the header's selected channels and gives each selected
    /// channel's times and values to its curve, which shares them with the header (a channel
    /// with fewer values than times is cut to the values it has). Empties the header's
    /// selected-channel table afterwards.
    void LoadData() override;
};
