#pragma once
// Two doubles worked on at once, as the real and imaginary part of a phasor or the same value of
// two signals: the compiler's vector of two, held in one register, each operation one
// instruction on both, the very operation on each of them (so that a pass over two values at
// once gives the results of two passes over one). It may stand for two doubles of an array:
// LoadTwo and StoreTwo at any address, TwosAt where the address is a multiple of 16 bytes
// (AlignedForTwo), as an array of doubles on the heap is from its first double on.

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

typedef double TTwo __attribute__((vector_size(16), may_alias));

inline TTwo LoadTwo(const double* p) {
    TTwo v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void StoreTwo(double* p, TTwo v) {
    std::memcpy(p, &v, sizeof v);
}

inline bool AlignedForTwo(const void* p) {
    return reinterpret_cast<uintptr_t>(p) % alignof(TTwo) == 0;
}

inline TTwo* TwosAt(double* p) {
    return reinterpret_cast<TTwo*>(p);
}

inline const TTwo* TwosAt(const double* p) {
    return reinterpret_cast<const TTwo*>(p);
}

/// Per lane v < acc ? v : acc (one instruction where the machine has it): a value that is no
/// number never replaces acc, nor does a zero of the other sign.
inline TTwo LowerTwo(TTwo acc, TTwo v) {
#if defined(__SSE2__)
    return _mm_min_pd(v, acc);
#else
    return v < acc ? v : acc;
#endif
}

/// Per lane v > acc ? v : acc, as LowerTwo.
inline TTwo UpperTwo(TTwo acc, TTwo v) {
#if defined(__SSE2__)
    return _mm_max_pd(v, acc);
#else
    return v > acc ? v : acc;
#endif
}

/// Per lane std::fabs: the sign bit cleared.
inline TTwo AbsTwo(TTwo v) {
    typedef int64_t TBits __attribute__((vector_size(16)));
    TBits bits;
    std::memcpy(&bits, &v, sizeof bits);
    bits &= TBits{INT64_MAX, INT64_MAX};
    TTwo out;
    std::memcpy(&out, &bits, sizeof out);
    return out;
}
