/*
 * Keeps a differential characteristic in two matching forms, a chain of points and a chain of
 * straight lines, and converts each into the other. The editing methods change the list that Mode
 * selects and then rebuild the other one. In line mode an edit is tried first and rolled back if
 * the lines no longer form a rising chain, while in point mode the order is checked before
 * anything changes. Pairs hold the differential value first and the bias value second, and the
 * graph swaps them. The record stores both chains.
 */
#include "testsys/modules/relays/LibDiffHaracter.h"

#include <cmath>
#include <numbers>

#include "graphlib/core/DataFileHeader.h"
#include "testsys/testwin/DataGraph.h"

namespace {

// Degrees in one radian: multiplying converts to degrees, dividing converts back.
constexpr double kDegrees = 180 / std::numbers::pi;
/// Above this angle a line counts as vertical, [deg].
constexpr double kVerticalAngle = 89.999;
// Bytes of one stored pair, two 8-byte doubles. It must follow what WritePairs writes per entry.
constexpr size_t kPairSize = 16;

/// A line of the chain in the (Ibias, Idiff) plane.
struct TLine {
    enum Kind { Horizontal, Vertical, Sloped } kind;
    double k = 0;  // slope
    double b = 0;  // Iб: the level, the Ibias of a vertical line, or where Idiff is 0
    double c = 0;  // Idiff = k Ibias + c for a sloped line
};

// The vertical slope constant of 1,000,000 has an angle of about 89.99994 degrees, above the
// 89.999 limit, so it is classed as vertical. For a sloped line the offset follows from the
// crossing at Idiff 0: slope 0.5 and base 2 give c = -1.
TLine Classify(const TDiffPair& d) {
    TLine l;
    l.k = d.First;
    l.b = d.Second;
    if (d.First == 0)
        l.kind = TLine::Horizontal;
    else if (DiffSlopeAngle(d.First) > kVerticalAngle)
        l.kind = TLine::Vertical;
    else
        l.kind = TLine::Sloped;
    l.c = -l.k * l.b;
    return l;
}

// Two horizontal or two vertical lines are parallel whatever their level. Slopes are compared
// exactly, so nearly equal ones still go on to Corner.
bool Parallel(const TLine& a, const TLine& b) {
    if (a.kind != b.kind) return false;
    return a.kind != TLine::Sloped || a.k == b.k;
}

/// The corner where line `a` meets line `b` that follows it, as (Idiff, Ibias).
TDiffPair Corner(const TLine& a, const TLine& b) {
    // The lines must not be parallel, which the caller checks first; equal slopes would divide by
    // zero below.
    double bias = 0, diff = 0;
    using K = TLine::Kind;
    if (a.kind == K::Sloped && b.kind == K::Sloped) {
        // Both lines are set equal. With a: k 0.5, c 0 and b: k 1, c -2 the bias is (-2 - 0) /
        // (0.5 - 1) = 4 and Idiff is 2.
        bias = (b.c - a.c) / (a.k - b.k);
        diff = a.k * bias + a.c;
    } else if (a.kind == K::Sloped && b.kind == K::Horizontal) {
        diff = b.b;
        bias = (diff - a.c) / a.k;
    } else if (a.kind == K::Sloped && b.kind == K::Vertical) {
        bias = b.b;
        diff = a.k * bias + a.c;
    } else if (a.kind == K::Horizontal && b.kind == K::Sloped) {
        diff = a.b;
        bias = (diff - b.c) / b.k;
    } else if (a.kind == K::Horizontal && b.kind == K::Vertical) {
        bias = b.b;
        diff = a.b;
    } else if (a.kind == K::Vertical && b.kind == K::Sloped) {
        bias = a.b;
        diff = b.k * bias + b.c;
    } else {  // vertical, then horizontal
        bias = a.b;
        diff = b.b;
    }
    // Differential value first, as in all stored pairs.
    return {diff, bias};
}

void WritePairs(ByteWriter& f, const TPointsDiffBias& pairs) {
    f.I32(static_cast<int32_t>(pairs.size()));
    for (const TDiffPair& p : pairs) {
        f.F64(p.First);
        f.F64(p.Second);
    }
}

TPointsDiffBias ReadPairs(ByteReader& f) {
    const int32_t n = f.Count(kPairSize);
    TPointsDiffBias pairs(static_cast<size_t>(n));
    for (TDiffPair& p : pairs) {
        p.First = f.F64();
        p.Second = f.F64();
    }
    return pairs;
}

}  // namespace

double DiffSlopeAngle(double k) {
    return std::atan(k) * kDegrees;
}

// Gives one line fewer than there are points, so an empty chain or a single point leaves no lines.
bool TLibDiffHaracter::PointsToDirections() {
    Directions.clear();
    for (size_t i = 1; i < Points.size(); ++i) {
        const TDiffPair& p0 = Points[i - 1];
        const TDiffPair& p1 = Points[i];
        const double dDiff = p1.First - p0.First;
        const double dBias = p1.Second - p0.Second;
        TDiffPair line;
        line.First = dBias != 0 ? dDiff / dBias : kDiffVerticalSlope;
        if (dDiff != 0) {
            // Follows the segment back to Idiff 0. Points (1, 2) and (2, 4) give slope 0.5 and
            // base 2 - 1 * 2 / 1 = 0. For a vertical segment dBias is 0 and the base is simply its
            // bias value.
            line.Second = p0.Second - p0.First * dBias / dDiff;
        } else {  // horizontal: the level
            line.Second = p1.First;
            // Two equal points also end up here: the vertical slope set above is overwritten and
            // the segment counts as horizontal.
            line.First = 0;
        }
        Directions.push_back(line);
    }
    return true;
}

// A chain of n lines gives n + 1 points: the start, n - 1 corners and the end. Points are cleared
// first, so after a false return the caller has to restore the lines and rebuild.
bool TLibDiffHaracter::DirectionsToPoints() {
    Points.clear();
    for (size_t i = 0; i < Directions.size(); ++i) {
        const TDiffPair& d = Directions[i];
        if (i == 0) {
            // A rising line starts on the bias axis at its base; a horizontal one starts at bias 0
            // on its own level.
            Points.push_back(d.First > 0 ? TDiffPair{0, d.Second} : TDiffPair{d.Second, 0});
            continue;
        }
        const TLine a = Classify(Directions[i - 1]);
        const TLine b = Classify(d);
        const TDiffPair last = Points.back();
        TDiffPair corner;
        if (Parallel(a, b)) {
            // Parallel lines are accepted only if they coincide. They have no single corner, so
            // the last point is repeated to keep the count of points in step with the lines.
            if (a.b != b.b) return false;
            corner = last;
        } else {
            corner = Corner(a, b);
        }
        // Near-parallel slopes can give an infinite or undefined corner. Both values may stay
        // equal from point to point but may not fall.
        if (!std::isfinite(corner.First) || !std::isfinite(corner.Second) || corner.First < 0 ||
            corner.Second < last.Second || corner.First < last.First)
            return false;
        Points.push_back(corner);
    }
    if (!Directions.empty()) {
        const TLine last = Classify(Directions.back());
        const double phi =
            (last.kind == TLine::Vertical ? 90.0 : DiffSlopeAngle(last.k)) / kDegrees;
        const TDiffPair p = Points.back();
        // The last line has no successor to end it, so one unit of length is drawn. The sine goes
        // to Idiff and the cosine to the bias: slope 1 adds about 0.707 to each, a horizontal line
        // adds 1 to the bias only.
        Points.push_back({p.First + std::sin(phi), p.Second + std::cos(phi)});
    }
    return true;
}

int TLibDiffHaracter::FillGraph(TDataGraph& series) const {
    // Earlier points of the series are replaced, and each new one takes the series' own colour and
    // kind.
    series.Points.assign(Points.size(), TPreviewPoint{});
    for (size_t k = 0; k < Points.size(); ++k) {
        TPreviewPoint& p = series.Points[k];
        p.X = Points[k].Second;
        p.Y = Points[k].First;
        p.Color = series.Color;
        p.Code = series.Kind;
    }
    return static_cast<int>(Points.size());
}

// ---- the editor's rules ----------------------------------------------------------------------

bool TLibDiffHaracter::AddEntry(const TDiffPair& entry) {
    if (Mode != dmByPoints) {
        Directions.push_back(entry);
        if (DirectionsToPoints()) return true;
        Directions.pop_back();
        // The failed attempt left Points incomplete, so they are rebuilt from the restored lines.
        DirectionsToPoints();
        return false;
    }
    // Only a smaller value is refused. Equal values pass, which allows horizontal and vertical
    // segments.
    if (!Points.empty() &&
        (entry.First < Points.back().First || entry.Second < Points.back().Second))
        return false;
    Points.push_back(entry);
    PointsToDirections();
    return true;
}

bool TLibDiffHaracter::EditEntry(size_t index, const TDiffPair& entry) {
    if (Mode != dmByPoints) {
        if (index >= Directions.size()) return false;
        const TDiffPair old = Directions[index];
        Directions[index] = entry;
        if (DirectionsToPoints()) return true;
        Directions[index] = old;
        DirectionsToPoints();
        return false;
    }
    if (index >= Points.size()) return false;
    // The first point has no lower limit and the last no upper one, as there is no neighbour on
    // that side.
    if (index > 0) {
        const TDiffPair& prev = Points[index - 1];
        if (entry.First < prev.First || entry.Second < prev.Second) return false;
    }
    if (index + 1 < Points.size()) {
        const TDiffPair& next = Points[index + 1];
        if (entry.First > next.First || entry.Second > next.Second) return false;
    }
    Points[index] = entry;
    PointsToDirections();
    return true;
}

bool TLibDiffHaracter::DeleteEntry(size_t index) {
    TPointsDiffBias& shown = Mode != dmByPoints ? Directions : Points;
    if (index >= shown.size()) return false;
    // A single line still has two points, so both lists are cleared together instead of being
    // rebuilt.
    if (shown.size() == 1) {
        Points.clear();
        Directions.clear();
        return true;
    }
    if (Mode == dmByPoints) {
        // Needs no order check: the neighbours of the removed point were already in rising order.
        Points.erase(Points.begin() + static_cast<long>(index));
        PointsToDirections();
        return true;
    }
    // Removing a line whose neighbours do not meet would leave the points incomplete: the
    // chain keeps the line.
    const TPointsDiffBias before = Directions;
    Directions.erase(Directions.begin() + static_cast<long>(index));
    if (DirectionsToPoints()) return true;
    Directions = before;
    DirectionsToPoints();
    return false;
}

// ---- the record --------------------------------------------------------------------------------

void TLibDiffHaracter::Write(ByteWriter& f) const {
    WriteFileString(f, Name);
    f.F64(NumHarm);
    f.F64(DelayHarm);
    f.Bool(Closed);
    f.I32(Mode);
    // Both chains are written whichever one is edited, so Read takes them as stored without a
    // conversion.
    WritePairs(f, Points);
    WritePairs(f, Directions);
}

void TLibDiffHaracter::Read(ByteReader& f) {
    Name = ReadFileString(f);
    NumHarm = f.F64();
    DelayHarm = f.F64();
    Closed = f.Bool();
    Mode = f.I32();
    Points = ReadPairs(f);
    Directions = ReadPairs(f);
}
