#pragma once
// One characteristic of the differential-relay test: a named chain of points in the plane of
// the differential current (first value, per unit) against the bias current (per unit) or, for a
// harmonic-restraint characteristic, against the share of the restraint harmonic (%). The same
// curve is kept as a chain of straight lines, each given by its slope K and its base current Iб
// (where it crosses Idiff = 0; the level for a horizontal line); every edit of one chain
// rebuilds the other. The characteristic editor's rules for adding, changing and removing
// entries live here too, so that they hold without the dialog.
//
// Record (little-endian): Name (int32 length + cp1251), NumHarm double, DelayHarm double,
// Closed byte, Mode int32, int32 n + n x (first, second) doubles of the points, int32 m +
// m x (K, Iб) doubles of the lines.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ByteStream.h"

class TDataGraph;

/// A point (Idiff, Ibias or share) or a line (K, Iб) of a characteristic.
struct TDiffPair {
    double First = 0;
    double Second = 0;
    friend bool operator==(const TDiffPair&, const TDiffPair&) = default;
};
using TPointsDiffBias = std::vector<TDiffPair>;

/// The slope that stands for a vertical line.
inline constexpr double kDiffVerticalSlope = 1'000'000;
/// Modes of a characteristic: the user edits its points, or its lines.
enum : int32_t { dmByPoints = 0, dmByDirections = 1 };

class TLibDiffHaracter {
public:
    std::string Name;
    /// The restraint harmonic of a harmonic characteristic; 1.0 for bias characteristics.
    double NumHarm = 0;
    double DelayHarm = 0;  // from a RIO import; stored only
    TPointsDiffBias Points;
    TPointsDiffBias Directions;
    bool Closed = false;  // a RIO "STOP" line was seen; stored only
    int32_t Mode = dmByPoints;

    /// Copies everything (the arrays as copies).
    void Assign(const TLibDiffHaracter& source) { *this = source; }

    /// Directions anew from Points: one line per segment; always true.
    bool PointsToDirections();
    /// Points anew from Directions: the first line's start, the corner of every two lines that
    /// follow each other, and an end point one per-unit length along the last line. False at the
    /// first corner that falls back in either value or lies below Idiff 0, or for two parallel
    /// lines apart; Points are incomplete then.
    bool DirectionsToPoints();
    /// The points into the series (x the second value, y the first); returns their number.
    int FillGraph(TDataGraph& series) const;

    /// The list the user edits: Directions in line mode, else Points.
    const TPointsDiffBias& Shown() const { return Mode != dmByPoints ? Directions : Points; }

    // ---- the characteristic editor's rules; false refuses and leaves both lists as they were --

    /// Appends a point or a line. A point may not lie below the last one in either value; a
    /// line must continue the chain.
    bool AddEntry(const TDiffPair& entry);
    /// Replaces entry `index` of the shown list. A point stays between its neighbours; a line
    /// must keep the chain whole.
    bool EditEntry(size_t index, const TDiffPair& entry);
    /// Removes entry `index` of the shown list (the last one empties both lists). A line whose
    /// removal would break the chain is refused.
    bool DeleteEntry(size_t index);

    /// The record; Read throws ReadError on a short or damaged record.
    void Write(ByteWriter& f) const;
    void Read(ByteReader& f);

    friend bool operator==(const TLibDiffHaracter&, const TLibDiffHaracter&) = default;
};

/// arctan K in degrees.
double DiffSlopeAngle(double k);
