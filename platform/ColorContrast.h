#pragma once
// Colours kept legible on the background they are drawn on.

#include "platform/Color.h"

/// A colour that stands out on `background` (a contrast of at least 3 : 1, as lines and marks
/// need): unchanged when it does, else darkened on a light background, lightened on a dark one,
/// its hue kept. Yellow on white paper becomes a dark yellow.
TColor LegibleOn(TColor c, TColor background);
