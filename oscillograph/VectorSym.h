#pragma once
// The vector diagrams of the symmetrical components: one vector (TVectorSym) and one diagram
// of up to six vectors (TDiagramSym: phases a, b, c of channel group 1, then of group 2), drawn
// onto a Canvas, with the value text each vector shows in its field.

#include <array>
#include <memory>
#include <string>

#include "platform/Canvas.h"

class TConfigGraph;

/// One vector of a diagram.
class TVectorSym {
public:
    explicit TVectorSym(double maxValue) : MaxValue(maxValue) {}

    double Magnitude = 0;
    double Angle = 0;  // [degrees] 0 points up, angles grow counter-clockwise
    TColor Colour = clBlack;
    std::string Name;
    double MaxValue;  // the magnitude that reaches the diagram's circle

    void SetMagnitude(double v) {
        if (v != Magnitude) Magnitude = v;
    }
    void SetAngle(double v) {
        if (v != Angle) Angle = v;
    }
    void SetColor(TColor c) {
        if (c != Colour) Colour = c;
    }

    /// Pixels per unit on a diagram of width W: (W / 2 - 16) / MaxValue; a reference that is
    /// not positive (all magnitudes zero) draws at one pixel per unit.
    double Scale(int W) const;
    /// The tip of the vector on a diagram of W x H pixels.
    TPoint Tip(int W, int H) const;
    /// The line from the centre, the arrow head when the vector is at least 8 pixels long, and
    /// the name 12 pixels beyond the tip (in the colour made legible on the background).
    void Draw(int W, int H, Canvas& canvas, TColor background) const;
};

/// The text of a vector's value field: magnitude, angle and the degree sign; empty without a
/// vector.
std::string VectorValueText(const TVectorSym* vector);

/// One vector diagram: slots 0..2 phases a, b, c of group 1, slots 3..5 of group 2.
class TDiagramSym {
public:
    std::array<std::unique_ptr<TVectorSym>, 6> Vectors;

    /// Creates the vector of a slot when missing and sets its colour, magnitude, angle (given in
    /// radians, kept in degrees from 0 up to 360, as its value field shows it), name and scale
    /// reference.
    void SetSymVector(int slot, TColor colour, double magnitude, double radians,
                      const std::string& name, double maxValue);
    /// Removes the vectors of group 2.
    void ClearSecondGroup();
    /// The diagram on W x H pixels: background, the circle inset 16 pixels and the two axes,
    /// with the grid option two inner circles and the 30 and 60 degree lines, "(+)  0°  (-)" at
    /// the top, then the vectors of group 1 and group 2 (texts legible on the background).
    void Paint(Canvas& canvas, int W, int H, const TConfigGraph& settings) const;
};

inline constexpr const char* kDiagramTopText = "(+)  0°  (-)";

struct TSymmetricalPeriod;

/// The four diagrams of a symmetrical-component window, in this order.
enum TSymDiagram { SymPositive = 0, SymNegative = 1, SymZero = 2, SymResult = 3 };

/// Fills the four diagrams from the components of one period: the positive sequence as three
/// equal vectors 120 degrees apart, the negative one in the other order, the zero sequence as
/// three equal vectors (only the third named), and the rebuilt phases; group 1 labelled "1a",
/// "1b", "1c", "1abc", group 2 "2a" .. "2abc". Vector c of a group takes the colour of that
/// group's channel c. With one group the second group's vectors go.
void FillSymmetricalDiagrams(const TSymmetricalPeriod& components, const TColor (&colours)[6],
                             std::array<TDiagramSym, 4>& diagrams);
