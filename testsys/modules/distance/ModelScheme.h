#pragma once
// The calculation scheme of the fault model, as the model page and the model's protocol page
// show it: the source EMFs EA, EB, EC each behind ZS, the measured voltages UA, UB, UC against
// the common return node, the currents IA, IB, IC through the line impedances ZL towards the
// fault, and the return path with kS·ZS on the source side and ZN = kL·ZL (or
// fR·RL + j·fX·XL) on the line side.

#include "platform/Canvas.h"

/// The picture's size in pixels.
inline constexpr int kModelSchemeWidth = 369;
inline constexpr int kModelSchemeHeight = 276;

/// Draws the scheme on a white background into the rectangle (0, 0) .. (369, 276).
void DrawModelScheme(Canvas& canvas);
