#pragma once
// Colours kept legible on the background they are drawn on.

#include "platform/Color.h"

/// The contrast lines and marks keep with their background at least, and the one text keeps
/// (the usual measure for small text), as ratios of relative luminances (each plus 0.05): from
/// 1 (the same luminance) up to 21 (black on white).
inline constexpr double kLineContrast = 3.0;
inline constexpr double kTextContrast = 4.5;

/// The contrast ratio of two colours (system colours resolved): 1 .. 21.
double ContrastRatio(TColor a, TColor b);

/// A colour that stands out on `background` by `contrast` at least: unchanged when it does,
/// else the least mix of it with black (light background) or white (dark background) that
/// does, its hue kept. Yellow on white paper becomes a dark yellow, blue on black a light blue.
TColor LegibleOn(TColor c, TColor background, double contrast = kLineContrast);
