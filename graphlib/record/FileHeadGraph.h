#pragma once
// The header of an opened record: where it came from, its channel table, which channels the
// user selected and how each selected channel is shown (sub-window, colour, scale, time shift).
//
// One subclass per record format adds the reading of that format; records built in memory use
// TFileHeadCreate (PoleCreate.h). A record display builds its sub-windows and curves from the
// selected-channel table.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphlib/core/Arrays.h"
#include "graphlib/record/RecordLabels.h"
#include "graphlib/record/SharedReal.h"
#include "graphlib/zones/ZonaData.h"
#include "platform/Color.h"

/// One channel of a record.
struct TData {
    uint8_t Selected = 0;     // 0 or 1: the channel is displayed
    TColor Colour = clBlack;  // curve and legend colour
    std::string Name;         // legend name (trailing blanks are cut when a curve is built)
    int32_t Window = 0;       // sub-window number from 1; 0 or less means 1
    double Scale = 1.0;       // display multiplier of the values
    double TimeShift = 0;     // [s] added to every time when displayed
    int32_t Kind = 0;         // 0 analog, 1 discrete (on/off)
    TSharedReal Times;        // [s] the channel's own sample times (records built in memory)
    TSharedReal Values;       // the channel's own samples, same length as Times
    double Factor = 1.0;      // raw recorder sample -> physical value
    uint8_t Flag = 0;         // carried along, not interpreted here
    TChannelLabels Labels;    // identifier, phase, component and units as the record gives them
};

using MasData = std::vector<TData>;

/// The header of one record. Not copyable: a copy is made with Assign, which copies deeply.
class TFileHeadGraph {
public:
    TFileHeadGraph();
    virtual ~TFileHeadGraph();
    TFileHeadGraph(const TFileHeadGraph&) = delete;
    TFileHeadGraph& operator=(const TFileHeadGraph&) = delete;

    std::string FileType;     // data-file type as the reader found it; empty in memory
    std::string RecordTitle;  // title of the record
    std::string Folder;       // folder with the trailing separator
    std::string FileName;     // file name without folder
    int32_t ChannelCount = 0;
    int32_t AnalogCount = 0;
    int32_t DiscreteCount = 0;
    MasData Channels;                  // ChannelCount entries, in the record's own order
    MasData SelectedChannels;          // one entry per selected channel, windows renumbered
    int32_t SampleCount = 0;           // samples of the common time base
    MasReal CommonTimes;               // [s] the common time base
    TColor HodographColour;            // curve colour of a hodograph built from this header
    int32_t HodographX = -1;           // index in Channels of the hodograph's X signal; -1 unset
    int32_t HodographY = -1;           // index in Channels of the hodograph's Y signal; -1 unset
    std::unique_ptr<TZonaData> Zones;  // owned; never null
    TRecordStamp StartStamp;           // date and time of the first sample, where known
    TRecordStamp TriggerStamp;         // date and time of the trigger, where known
    TRecordOrigin Origin;              // station, device and line frequency, where known

    /// Copies Source into this header: the strings, counts and the channel table with every
    /// channel's arrays (shared until either header changes them, so that the two headers are
    /// independent without a copy of the samples), the sample count, the hodograph fields, the
    /// stamps, the origin and the zones. CommonTimes and SelectedChannels are not copied. A
    /// format that adds fields overrides it, calls the base and copies its own.
    virtual void Assign(const TFileHeadGraph& Source);
    /// Reads the header part of the record file Folder + FileName.
    virtual void ReadHead() = 0;
    /// Reads channel Index: its times [s] and its values in physical units.
    virtual void ReadChannel(int Index, MasReal& Times, MasReal& Values) = 0;

    /// Empties the header for a new record (its stamps and origin too); FileType, RecordTitle,
    /// HodographColour, Zones and SelectedChannels stay.
    void Clear();
    /// Number of channels whose Selected is non-zero.
    int CountSelected() const;
    /// Rebuilds SelectedChannels from the selected channels in table order, with the window
    /// numbers made 1..n without gaps (order kept). Leaves the table alone when nothing is
    /// selected.
    void BuildSelectedChannels();
};

/// Gives window numbers (each below 1 taken as 1) the ranks 1..n of their distinct values,
/// keeping their order: 2, 5, 9 become 1, 2, 3 and equal numbers stay equal.
void RenumberWindows(std::vector<int32_t>& windows);
