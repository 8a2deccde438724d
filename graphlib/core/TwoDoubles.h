#pragma once
// Two doubles worked on at once, as the real and imaginary part of a phasor or the same value of
// two signals: the compiler's vector of two, held in one register, each operation one
// instruction on both, the very operation on each of them (so that a pass over two values at
// once gives the results of two passes over one). It may stand for two doubles of an array:
// LoadTwo and StoreTwo at any address, TwosAt where the address is a multiple of 16 bytes
// (AlignedForTwo), as an array of doubles on the heap is from its first double on.

#include <cstdint>
#include <cstring>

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
