#pragma once
// Daubechies wavelet transform of sampled signals: decomposition into approximation and detail
// levels, reconstruction, and the smoothing that rebuilds a signal from its approximation
// alone (every detail set to 0). Orders 1..10 (N vanishing moments, filters of 2N taps).
//
// Both ends of a signal are continued periodically; a level whose input has odd length gets
// one extra sample, the mean of the last and the first, which reconstruction drops again.

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "graphlib/core/Arrays.h"

/// A failure of the transform; what() is the text to show.
class EWaveletError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The message texts.
inline constexpr const char* kWaveletOrderError = "Недопустимый порядок вейвлета";
inline constexpr const char* kWaveletLengthError =
    "Длина сигнала не может быть меньше длины фильтра";
inline constexpr const char* kWaveletResultError =
    "Длина восстановленного сигнала не соответствует исходному";

/// A multi-level decomposition.
struct TDecomposition {
    int32_t FilterHalf = 0;        // N: the order, half the filter length
    int32_t SourceLength = 0;      // samples of the decomposed signal
    MasReal Approximation;         // of the deepest level done
    std::vector<MasReal> Details;  // one per level, level 1 first
};

/// The scaling filter of an order 1..10: 2*order coefficients, orthonormal (sum sqrt(2), sum
/// of squares 1), in the classical orientation (order 2 begins 0.48296, 0.83652). Throws
/// EWaveletError for any other order.
const MasReal& DaubechiesFilter(int order);

/// One level: approximation and detail of x, each (len(x) rounded up to even)/2 long. Throws
/// EWaveletError when that even length is below the filter's length.
void WaveletDecomposeLevel(const MasReal& x, const MasReal& h, MasReal& approximation,
                           MasReal& detail);

/// One level back: 2*max(len) samples, the last dropped when `odd` (the level's input had odd
/// length).
void WaveletReconstructLevel(const MasReal& approximation, const MasReal& detail, const MasReal& h,
                             bool odd, MasReal& result);

/// `levels` levels of `signal` with the filter of `order`.
void WaveletDecompose(const MasReal& signal, int order, int levels, TDecomposition& d);

/// The signal rebuilt from a decomposition; throws when its length is not SourceLength.
void WaveletReconstruct(const TDecomposition& d, MasReal& result);

/// The signal rebuilt from its approximation at `levels` levels (every detail 0); as long as
/// the signal. 0 levels give the signal unchanged.
void WaveletSmooth(int order, int levels, const MasReal& signal, MasReal& result);
