#pragma once
// Complex arithmetic of the fault-location methods: std::complex<double> with a division that
// refuses a zero divisor and results that are not finite, so that a degenerate record ends a
// calculation with its result code instead of carrying infinities into a distance.

#include <cmath>
#include <complex>
#include <stdexcept>

using TKZComplex = std::complex<double>;

/// A complex operation of a location method failed (division by zero, overflow, NaN).
class TKZArithmeticError : public std::runtime_error {
public:
    TKZArithmeticError() : std::runtime_error("fault-location arithmetic failed") {}
};

/// z itself; TKZArithmeticError when a part is not finite.
inline TKZComplex KZFinite(TKZComplex z) {
    if (!std::isfinite(z.real()) || !std::isfinite(z.imag())) throw TKZArithmeticError();
    return z;
}

/// a / b; TKZArithmeticError when b is zero or the quotient is not finite.
inline TKZComplex KZDiv(TKZComplex a, TKZComplex b) {
    if (b == TKZComplex(0, 0)) throw TKZArithmeticError();
    return KZFinite(a / b);
}

/// a / b for reals, with the same checks.
inline double KZDiv(double a, double b) {
    if (b == 0) throw TKZArithmeticError();
    const double q = a / b;
    if (!std::isfinite(q)) throw TKZArithmeticError();
    return q;
}
