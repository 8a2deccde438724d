#pragma once
// Text in a colour of its own (a channel's, a vector's) on a background the user chose: the
// colour itself where it reads well enough on that background, else the same hue lightened
// (on a dark background) or darkened (on a light one) until it does. A blue channel's values
// on black are written in a lighter blue, a yellow one's on white in a darker yellow.

#include "platform/Color.h"

/// The contrast the text of the program's views keeps with its background at least, as the
/// ratio of their relative luminances (each plus 0.05): 4.5, the usual measure for small text;
/// from black 1 up to white 21.
inline constexpr double kLegibleContrast = 4.5;

/// The contrast ratio of two colours (system colours resolved): 1 (the same luminance) .. 21.
double ContrastRatio(TColor a, TColor b);

/// Colour for text on background: colour itself when their contrast is at least
/// kLegibleContrast, else the nearest mix of it with white or black (whichever stands further
/// from the background) that reaches it. Every background leaves one of the two far enough.
TColor LegibleColour(TColor colour, TColor background);
