#pragma once
// Time markers of a record display: one-instant markers (user markers, the record trigger,
// fault-location instants, regime boundaries), the one-period windows of the harmonic and
// vector analyses, and two-point markers with their time difference. The display owns them.

#include <cstdint>
#include <string>

#include "platform/Color.h"

/// A marker's column width in the marker table until the user sets one [px].
inline constexpr int32_t kMarkerColumnWidth = 120;

/// A marker at one instant.
class TDataMarker {
public:
    /// Kinds: 0 record trigger, 1 fault-location instant, 2 user marker, 3 vector-analysis
    /// period, 4 harmonic-analysis period, 5 regime boundary.
    explicit TDataMarker(int32_t kind) : Kind(kind) {}
    virtual ~TDataMarker() = default;

    double Time = 0;        // [s] on the record's time axis
    std::string Name;       // label; user markers "M" + number
    int32_t LabelLeft = 0;  // 0 label right of the line, 1 left
    TColor Colour = clBlack;
    int32_t Number = 0;  // running number given by the creator
    int32_t Kind;
    uint8_t Visible = 1;
    int32_t ColumnWidth = kMarkerColumnWidth;  // column width in the marker table [px]
    uint8_t ShowValues = 0;                    // curve values written beside the line
};

/// The one-period window of an analysis: Time is its end, the start Time - 1 / Frequency.
class TDataMarkerPeriod : public TDataMarker {
public:
    using TDataMarker::TDataMarker;

    int32_t Count = 0;             // harmonics analysed (kind 4); 1 for kind 3
    double Frequency = 0;          // [Hz]
    void* ResultWindow = nullptr;  // the analysis window opened for it (not owned)
};

/// A two-point marker, or a time measurement.
class TDataMarker2 {
public:
    std::string Name1, Name2;
    int32_t LabelLeft1 = 0, LabelLeft2 = 0;
    uint8_t ShowBar = 0;
    int32_t WindowIndex = 0;  // sub-window it was placed in
    double BarY = 0;          // value at which the bar lies (window units)
    uint8_t Visible1 = 1, Visible2 = 1, BarVisible = 1;
    TColor Colour = clBlack;
    double Time1 = 0, Time2 = 0;  // [s]
    int32_t ColumnWidth = kMarkerColumnWidth;
    uint8_t ShowValues = 0;
    int32_t Measure = 0;  // 1 a time measurement, 0 a two-point marker
};
