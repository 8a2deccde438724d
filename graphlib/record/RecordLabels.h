#pragma once
// What a record says of itself beyond its samples, kept with its header and its curves for
// whoever writes the record out again (the COMTRADE export): the labels of a channel, the
// date and time of the record's first sample and of its trigger, and where the record comes from.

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

/// Where a record comes from, as it says; each part empty (0) where it does not say it.
struct TRecordOrigin {
    std::string Station;       // station name
    std::string Device;        // recording device identification, as the record gives it
    double LineFrequency = 0;  // [Hz] nominal line frequency
};

/// [Hz] The largest line frequency a record is believed to have: a greater one (or a negative
/// one) is taken for damage when a record is read, and refused when it is typed for an export.
inline constexpr double kMaxPlausibleLineFrequency = 1000;

/// True for a line frequency from 0 (not given) to kMaxPlausibleLineFrequency.
constexpr bool PlausibleLineFrequency(double f) {
    return f >= 0 && f <= kMaxPlausibleLineFrequency;
}
