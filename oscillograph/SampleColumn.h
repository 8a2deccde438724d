#pragma once
// The samples of one record channel, kept once and in the width the file stores them.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "graphlib/Arrays.h"

/// An allocator whose containers leave new elements uninitialised: a column about to be
/// overwritten by the decoder is not zero-filled first.
template <class T>
struct TNoInitAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = TNoInitAllocator<U>;
    };
    TNoInitAllocator() = default;
    template <class U>
    TNoInitAllocator(const TNoInitAllocator<U>&) {}
    template <class U>
    void construct(U* p) {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

template <class T>
using RawVector = std::vector<T, TNoInitAllocator<T>>;

/// The stored samples of one channel.
class TSampleColumn {
public:
    /// How the samples are stored: the file's integer or float width, or one bit per sample.
    enum class TStorage : uint8_t { Empty, Int16, Int32, Float32, Float64, Bits };

    TStorage Storage() const { return storage_; }
    size_t Size() const { return size_; }
    bool Empty() const { return size_ == 0; }

    /// The stored value of sample i (0 or 1 for bits); i < Size().
    double Raw(size_t i) const;
    /// A * stored + B of every sample.
    MasReal Values(double A = 1, double B = 0) const;
    /// The same into an array that keeps its place in memory when it is large enough.
    void ValuesInto(MasReal& out, double A = 1, double B = 0) const;

    /// Makes the column hold n samples of the given storage, their values undefined; returns
    /// the first (for Bits: the first 64-bit word, sample i in bit i % 64 of word i / 64).
    int16_t* MakeInt16(size_t n);
    int32_t* MakeInt32(size_t n);
    float* MakeFloat32(size_t n);
    double* MakeFloat64(size_t n);
    uint64_t* MakeBits(size_t n);
    /// The samples of a column of that storage (for Bits its 64-bit words).
    int16_t* Int16Data() { return i16_.data(); }
    int32_t* Int32Data() { return i32_.data(); }
    float* Float32Data() { return f32_.data(); }
    double* Float64Data() { return f64_.data(); }
    uint64_t* BitWords() { return bits_.data(); }
    /// Room for n samples of a Float64 column before it moves in memory.
    void Reserve(size_t n) { f64_.reserve(n); }
    /// Keeps the first n samples (n <= Size()).
    void Truncate(size_t n);
    /// Appends one sample to a Float64 or Bits column (made with size 0 first).
    void PushFloat64(double v);
    void PushBit(bool v);
    /// Frees the samples.
    void Clear();

    /// Bytes the samples take.
    size_t MemoryBytes() const;

private:
    TStorage storage_ = TStorage::Empty;
    size_t size_ = 0;
    RawVector<int16_t> i16_;
    RawVector<int32_t> i32_;
    RawVector<float> f32_;
    RawVector<double> f64_;
    RawVector<uint64_t> bits_;
};
