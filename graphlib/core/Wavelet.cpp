/*
 * Splits a signal into a half-length approximation and detail per level with a Daubechies filter,
 * and joins them again. Decomposition feeds the approximation of one level into the next and keeps
 * the details; reconstruction walks the details backwards, from the deepest level to the first. No
 * flag records which levels had odd input: the lengths of the stored details and SourceLength tell
 * it, so they must stay as decomposition left them. Smoothing runs both ways with the details
 * zeroed in between.
 */
#include "graphlib/core/Wavelet.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr int kMaxOrder = 10;

// The Daubechies scaling filters of orders 1..10 normalised to a sum of 1, in the classical
// (minimum-phase, largest taps first) orientation. Derived by spectral factorisation of the
// Daubechies polynomial sum C(N-1+k, k) y^k, taking the roots inside the unit circle, in 64-bit
// extended precision; orthonormality and the N vanishing moments hold to better than 1e-17.
// clang-format off
const std::vector<long double> kNormalisedFilters[kMaxOrder] = {
    {  // order 1
        5.00000000000000000000e-01L, 5.00000000000000000000e-01L,
    },
    {  // order 2
        3.41506350946109661670e-01L, 5.91506350946109661670e-01L, 1.58493649053890338330e-01L,
        -9.15063509461096616696e-02L,
    },
    {  // order 3
        2.35233603892081840410e-01L, 5.70558457915721812929e-01L, 3.25182500263116264216e-01L,
        -9.54672077841636808411e-02L, -6.04161041551981046369e-02L, 2.49087498684418678901e-02L,
    },
    {  // order 4
        1.62901714025649174128e-01L, 5.05472857545914431416e-01L, 4.46100069123379811584e-01L,
        -1.97875131178223215464e-02L, -1.32253583684519868019e-01L, 2.18081502370886263255e-02L,
        2.32518005354908822992e-02L, -7.49349466518073622236e-03L,
    },
    {  // order 5
        1.13209491291779178840e-01L, 4.26971771352514166235e-01L, 5.12163472129598536643e-01L,
        9.78834806739046739787e-02L, -1.71328357691467443263e-01L, -2.28005659417736487346e-02L,
        5.48513293210668235280e-02L, -4.41340005417912728078e-03L, -8.89593505097709574281e-03L,
        2.35871396953393576346e-03L,
    },
    {  // order 6
        7.88712160014507084150e-02L, 3.49751907037617831278e-01L, 5.31131879940868984824e-01L,
        2.22915661465017756222e-01L, -1.59993299446061395267e-01L, -9.17590320301475763061e-02L,
        6.89440464873722988159e-02L, 1.94616048541646641341e-02L, -2.23318741650945346532e-02L,
        3.91625576148577888214e-04L, 3.37803118146393785969e-03L, -7.61766902801253228482e-04L,
    },
    {  // order 7
        5.50497153728118488570e-02L, 2.80395641812762562537e-01L, 5.15574245818098667764e-01L,
        3.32186241105539674053e-01L, -1.01756911231346242347e-01L, -1.58417505640332839111e-01L,
        5.04232325046940870561e-02L, 5.70017225798715764208e-02L, -2.68912262948454386870e-02L,
        -1.17199707821032885522e-02L, 8.87489618968076391209e-03L, 3.03757497701069351721e-04L,
        -1.27395235909368658513e-03L, 2.50113426561245328468e-04L,
    },
    {  // order 8
        3.84778110540762365455e-02L, 2.21233623576124919610e-01L, 4.77743075213873695018e-01L,
        4.13908266211195892425e-01L, -1.11928676668802177624e-02L, -2.00829316390489050087e-01L,
        3.34097046220119075930e-04L, 9.10381784236577456680e-02L, -1.22819505228484089924e-02L,
        -3.11751033251394279718e-02L, 9.88607964835075901498e-03L, 6.18442240981592237166e-03L,
        -3.44385962844180907887e-03L, -2.77002274479389321873e-04L, 4.77614855649626154384e-04L,
        -8.30686306866126905386e-05L,
    },
    {  // order 9
        2.69251747946628002523e-02L, 1.72417151906977942681e-01L, 4.27674532179707567929e-01L,
        4.64772857183147341815e-01L, 9.41847747531837791341e-02L, -2.07375880900938493648e-01L,
        -6.84767745123830995029e-02L, 1.05034171139506191869e-01L, 2.17263377306145430492e-02L,
        -4.78236320600970267715e-02L, 1.77446406616518628178e-04L, 1.58120829262558629461e-02L,
        -3.33981011313857754051e-03L, -3.02748028754506595712e-03L, 1.30648364024724570032e-03L,
        1.62907335676092213112e-04L, -1.78164879510777668274e-04L, 2.78227570171548579446e-05L,
    },
    {  // order 10
        1.88585787961206888095e-02L, 1.33061091396920894378e-01L, 3.72787535743233383373e-01L,
        4.86814055366819943728e-01L, 1.98818870884508688772e-01L, -1.76668100897056299232e-01L,
        -1.38554939360483151528e-01L, 9.00637242666966671834e-02L, 6.58014935505350082501e-02L,
        -5.04832855983897161677e-02L, -2.08296240438008067556e-02L, 2.34849070486985606229e-02L,
        2.55021848390723858788e-03L, -7.58950116792824942615e-03L, 9.86662682481602573268e-04L,
        1.40884329509733809782e-03L, -4.84973919928205479493e-04L, -8.23545030453889772238e-05L,
        6.61771834255533828935e-05L, -9.37920781375020413146e-06L,
    },
};
// clang-format on

void CheckOrder(int order) {
    if (order < 1 || order > kMaxOrder) throw EWaveletError(kWaveletOrderError);
}

// The array padded with zeros to length b, then continued periodically by c entries in front:
// out[q] = padded[(q - c) mod b].
MasReal PeriodicFront(const MasReal& x, size_t b, size_t c) {
    // Here b must not be 0, as the wrap below divides by it; WaveletReconstructLevel returns
    // before calling with an empty pair.
    MasReal out(b + c, 0);
    const size_t n = std::min(x.size(), b);
    std::copy(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(n),
              out.begin() + static_cast<std::ptrdiff_t>(c));
    for (size_t q = 0; q < c; ++q) {
        // Taking c % b first keeps the unsigned difference from going below zero even when c
        // exceeds b. With b = 4 and c = 2 the front entries come from k = 2 and 3, the last two of
        // the period. An index in the zero padding, k >= n, gives 0.
        const size_t k = (q + b - c % b) % b;
        out[q] = k < n ? x[k] : 0;
    }
    return out;
}

}  // namespace

const MasReal& DaubechiesFilter(int order) {
    CheckOrder(order);
    // Built once, on the first call, and kept to the end of the program, so the returned reference
    // stays valid. The product with the root of 2 is formed in extended precision and rounded to
    // double once; it turns the sum of 1 into sqrt(2), which makes the filter orthonormal.
    static const std::array<MasReal, kMaxOrder> filters = [] {
        std::array<MasReal, kMaxOrder> f;
        const long double root2 = std::sqrt(2.0L);
        for (int n = 0; n < kMaxOrder; ++n)
            for (long double v : kNormalisedFilters[n])
                f[n].push_back(static_cast<double>(v * root2));
        return f;
    }();
    return filters[static_cast<size_t>(order - 1)];
}

void WaveletDecomposeLevel(const MasReal& x, const MasReal& h, MasReal& approximation,
                           MasReal& detail) {
    const size_t len = x.size();
    const size_t m = h.size();
    // An odd length is rounded up so that the samples pair off: 5 samples count as 6 and give 3
    // outputs. An empty signal has a = 0 and is refused by the next test, so x[0] and x[len - 1]
    // exist below.
    const size_t a = len + (len & 1);
    if (a < m || m == 0) throw EWaveletError(kWaveletLengthError);

    // x, the odd filler, then x[0 .. m-3] again.
    MasReal e(a + m - 2);
    std::copy(x.begin(), x.end(), e.begin());
    if (len & 1) e[len] = (x[len - 1] + x[0]) / 2;
    // The last window starts at a - 2 and reads m samples, so m - 2 wrapped ones are needed after
    // the end. Since a >= m, they all come from real samples of x, never from the filler. Writing
    // q + 2 < m avoids an unsigned m - 2.
    for (size_t q = 0; q + 2 < m; ++q) e[a + q] = x[q];

    approximation.assign(a / 2, 0);
    detail.assign(a / 2, 0);
    for (size_t i = 0; i < a / 2; ++i) {
        // The window advances two samples per output, which halves the length. With order 1 (both
        // taps 0.7071) the signal 4, 2, 6 is extended by the filler 5; the approximation becomes
        // 4.243, 7.778 and the detail 1.414, 0.707.
        double sa = 0, sd = 0;
        for (size_t j = 0; j < m; ++j) {
            const double v = e[2 * i + j];
            sa += v * h[j];
            sd += (j & 1 ? -v : v) * h[m - 1 - j];  // g[j] = (-1)^j h[m-1-j]
        }
        approximation[i] = sa;
        detail[i] = sd;
    }
}

void WaveletReconstructLevel(const MasReal& approximation, const MasReal& detail, const MasReal& h,
                             bool odd, MasReal& result) {
    // Cleared before the inputs are read, so result must not be the same array as approximation,
    // detail or h. With empty inputs or a filter below two taps it stays empty.
    result.clear();
    const size_t b = std::max(approximation.size(), detail.size());
    const size_t m = h.size();
    if (b == 0 || m < 2) return;
    // An output pair depends on its own coefficient and the c before it, as that many earlier
    // windows overlap it. PeriodicFront puts those c in front, so ae[i + c] is coefficient i and
    // ae[i + j] never needs a negative index.
    const size_t c = m / 2 - 1;
    const MasReal ae = PeriodicFront(approximation, b, c);
    const MasReal de = PeriodicFront(detail, b, c);
    result.assign(2 * b, 0);
    for (size_t i = 0; i < b; ++i) {
        double even = 0, oddSum = 0;
        // Applies the transpose of the decomposition, which is its inverse because the filter is
        // orthonormal. Even samples met the even taps of h, odd samples the odd ones; the detail
        // terms use g written through h, hence the minus in the odd sum. With order 1, 4.243 and
        // 1.414 give back 3 + 1 = 4 and 3 - 1 = 2.
        for (size_t j = 0; j <= c; ++j) {
            even += ae[i + j] * h[m - 2 - 2 * j] + de[i + j] * h[2 * j + 1];
            oddSum += ae[i + j] * h[m - 1 - 2 * j] - de[i + j] * h[2 * j];
        }
        result[2 * i] = even;
        result[2 * i + 1] = oddSum;
    }
    if (odd) result.pop_back();
}

void WaveletDecompose(const MasReal& signal, int order, int levels, TDecomposition& d) {
    // Checked before d is touched, so a wrong order leaves d as it was.
    CheckOrder(order);
    const MasReal& h = DaubechiesFilter(order);
    d.FilterHalf = order;
    d.SourceLength = static_cast<int32_t>(signal.size());
    d.Approximation = signal;
    d.Details.clear();
    for (int k = 1; k <= levels; ++k) {
        MasReal approximation, detail;
        // Works into local arrays, so a level that throws for length leaves d holding the levels
        // finished before it. Ten samples with order 2 shrink to 5, 3 and 2; a fourth level
        // throws, as 2 is below the 4 taps.
        WaveletDecomposeLevel(d.Approximation, h, approximation, detail);
        d.Approximation = std::move(approximation);
        d.Details.push_back(std::move(detail));
    }
}

void WaveletReconstruct(const TDecomposition& d, MasReal& result) {
    CheckOrder(d.FilterHalf);
    const MasReal& h = DaubechiesFilter(d.FilterHalf);
    MasReal current = d.Approximation;
    for (size_t k = d.Details.size(); k >= 1; --k) {
        // The input of level k was the approximation of level k - 1, which is as long as that
        // level's detail; level 1 took the signal itself. For 5 samples the details have 3 and 2
        // entries: level 2 rebuilds 4 and drops one, level 1 rebuilds 6 and drops one.
        const size_t inputLength =
            k > 1 ? d.Details[k - 2].size() : static_cast<size_t>(std::max(d.SourceLength, 0));
        MasReal rebuilt;
        WaveletReconstructLevel(current, d.Details[k - 1], h, inputLength & 1, rebuilt);
        current = std::move(rebuilt);
    }
    // Catches a decomposition whose arrays do not fit its SourceLength. The result is assigned
    // only after this test, so a throw leaves it unchanged.
    if (current.size() != static_cast<size_t>(std::max(d.SourceLength, 0)))
        throw EWaveletError(kWaveletResultError);
    result = std::move(current);
}

void WaveletSmooth(int order, int levels, const MasReal& signal, MasReal& result) {
    // Returns before the order is checked, so with no levels even an invalid order passes.
    if (levels <= 0) {
        result = signal;
        return;
    }
    TDecomposition d;
    WaveletDecompose(signal, order, levels, d);
    // Zeroed in place, not emptied: reconstruction still reads the lengths of these arrays.
    for (MasReal& detail : d.Details) std::fill(detail.begin(), detail.end(), 0.0);
    WaveletReconstruct(d, result);
}
