#pragma once
// A harmonic signal: a named sum of components, each a sine of a multiple of the fundamental
// frequency with its own amplitude share, phase and exponential decay:
//   a(t) = sum over i of sqrt(2) x A_i x sin(2 pi f N_i t + Phi_i) x e^(-k_i t).

#include <string>
#include <vector>

#include "platform/Canvas.h"

/// One component of a harmonic signal; a new component has all four values at 0.
struct THarmonic {
    double N = 0;    // harmonic order, a multiple of the fundamental (may be fractional)
    double A = 0;    // amplitude, % of the channel amplitude
    double Phi = 0;  // phase, degrees
    double k = 0;    // decay rate, 1/s

    void Assign(const THarmonic& other) { *this = other; }
    friend bool operator==(const THarmonic&, const THarmonic&) = default;
};

/// Most fundamental periods a preview shows: components below 1/kMaxPreviewPeriods of the
/// fundamental are previewed over this many periods.
inline constexpr int kMaxPreviewPeriods = 1000;

/// The number of fundamental periods a preview of these components spans: round(1/m) for the
/// smallest positive order m below 1, else 1 (at most kMaxPreviewPeriods).
int PreviewPeriods(const std::vector<THarmonic>& components);

/// A named harmonic signal; owns its components, kept in display order.
class TListHarmonic {
public:
    std::string Name;
    std::vector<THarmonic> Components;

    /// Name, then the components replaced by copies of the other's.
    void Assign(const TListHarmonic& other);

    /// Draws each component (lime) and their sum (yellow on a black background, else red) at
    /// unit amplitude and 50 Hz over the box, from a quarter period before 0 to 1.25 periods
    /// after it (more periods for sub-harmonics), with the zero line, the lines at 0 and one
    /// period and their labels "0" and "T = ... c". Nothing without components; the box is not
    /// cleared first.
    void DrawPreview(Canvas& canvas, int width, int height) const;
};
