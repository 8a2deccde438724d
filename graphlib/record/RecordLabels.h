#pragma once
// What a record says of itself beyond its samples, kept with its header and its curves for
// whoever writes the record out again (the COMTRADE export): the labels of a channel and the
// date and time of the record's first sample and of its trigger.

#include <cstdint>
#include <string>

/// What a record says of a channel beyond the name the channel is shown by; each part empty
/// where the record does not say it.
struct TChannelLabels {
    std::string Id;         // the channel's own identifier (the shown name may add phase, units)
    std::string Phase;      // phase identification
    std::string Component;  // circuit component being monitored
    std::string Units;      // units of the values
};

/// A date and time of day a record gives.
struct TRecordStamp {
    bool Known = false;       // the record gives both the date and the time of day
    int64_t Day = 0;          // days from 1970-01-01
    int64_t Nanoseconds = 0;  // [ns] time of day, 0 .. 86400 * 10^9 - 1
};
