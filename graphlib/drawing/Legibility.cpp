/*
 * Measures the contrast of two colours by luminance and, where a text colour falls short, searches
 * for the first mix that reaches kLegibleContrast. Every comparison goes through Luminance and
 * Ratio.
 */
#include "graphlib/drawing/Legibility.h"

#include <cmath>

namespace {

/// The relative luminance of a colour: its sRGB channels made linear and weighted.
double Luminance(TColor c) {
    c = ResolveColor(c);
    const auto linear = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(GetRValue(c)) + 0.7152 * linear(GetGValue(c)) +
           0.0722 * linear(GetBValue(c));
}

double Ratio(double a, double b) {
    // The larger value goes on top, so the order of arguments does not matter. Black on white
    // gives 1.05 / 0.05 = 21.
    return a > b ? (a + 0.05) / (b + 0.05) : (b + 0.05) / (a + 0.05);
}

}  // namespace

double ContrastRatio(TColor a, TColor b) {
    return Ratio(Luminance(a), Luminance(b));
}

TColor LegibleColour(TColor colour, TColor background) {
    const double back = Luminance(background);
    if (Ratio(Luminance(colour), back) >= kLegibleContrast) return colour;
    // Towards white or black in 255 steps, until it reads.
    const TColor target = Ratio(1.0, back) >= Ratio(0.0, back) ? clWhite : clBlack;
    const TColor from = ResolveColor(colour);
    const auto mix = [](int a, int b, int k) {
        return static_cast<int>(std::lround(a + (b - a) * k / 255.0));
    };
    // Step 0 is the colour already rejected above, and step 255 would be the target itself,
    // returned after the loop.
    for (int k = 1; k < 255; ++k) {
        const TColor c = RGB(mix(GetRValue(from), GetRValue(target), k),
                             mix(GetGValue(from), GetGValue(target), k),
                             mix(GetBValue(from), GetBValue(target), k));
        if (Ratio(Luminance(c), back) >= kLegibleContrast) return c;
    }
    // The target suffices even at worst: where white and black contrast equally with the
    // background, each ratio is about 4.58.
    return target;
}
