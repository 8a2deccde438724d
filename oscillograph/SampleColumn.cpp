/*
 * Holds one channel's samples in the vector that storage_ selects and turns them into double only
 * when they are read. A Make call empties the column, sets its storage and size, and returns a
 * pointer for the caller to fill; Raw and ValuesInto then switch on storage_ to find the data.
 * storage_, size_ and the selected vector's length must stay in agreement, since reads make no
 * bounds check. A later Make, Clear or growing push can invalidate a pointer handed out earlier.
 */
#include "oscillograph/SampleColumn.h"

#include <algorithm>

namespace {

// Swapping with an empty temporary gives the memory back; clear() would keep the capacity, which
// MemoryBytes counts.
template <class V>
void Free(V& v) {
    V().swap(v);
}

/// a * raw + b over a typed array.
template <class T>
void Scale(const T* raw, size_t n, double a, double b, double* out) {
    for (size_t i = 0; i < n; ++i) out[i] = a * static_cast<double>(raw[i]) + b;
}

}  // namespace

double TSampleColumn::Raw(size_t i) const {
    switch (storage_) {
        case TStorage::Int16:
            return i16_[i];
        case TStorage::Int32:
            return i32_[i];
        case TStorage::Float32:
            return f32_[i];
        case TStorage::Float64:
            return f64_[i];
        case TStorage::Bits:
            // Sample 70, for example, is bit 6 of word 1.
            return static_cast<double>((bits_[i / 64] >> (i % 64)) & 1u);
        case TStorage::Empty:
            break;
    }
    return 0;
}

MasReal TSampleColumn::Values(double A, double B) const {
    MasReal out;
    ValuesInto(out, A, B);
    return out;
}

void TSampleColumn::ValuesInto(MasReal& out, double A, double B) const {
    out.resize(size_);
    double* o = out.data();
    switch (storage_) {
        case TStorage::Int16:
            Scale(i16_.data(), size_, A, B, o);
            break;
        case TStorage::Int32:
            Scale(i32_.data(), size_, A, B, o);
            break;
        case TStorage::Float32:
            Scale(f32_.data(), size_, A, B, o);
            break;
        case TStorage::Float64:
            Scale(f64_.data(), size_, A, B, o);
            break;
        case TStorage::Bits:
            for (size_t i = 0; i < size_; ++i)
                o[i] = A * static_cast<double>((bits_[i / 64] >> (i % 64)) & 1u) + B;
            break;
        case TStorage::Empty:
            break;
    }
}

int16_t* TSampleColumn::MakeInt16(size_t n) {
    // Must come first, as it resets storage_ and size_ as well as freeing the old samples.
    Clear();
    storage_ = TStorage::Int16;
    size_ = n;
    i16_.resize(n);
    return i16_.data();
}

int32_t* TSampleColumn::MakeInt32(size_t n) {
    Clear();
    storage_ = TStorage::Int32;
    size_ = n;
    i32_.resize(n);
    return i32_.data();
}

float* TSampleColumn::MakeFloat32(size_t n) {
    Clear();
    storage_ = TStorage::Float32;
    size_ = n;
    f32_.resize(n);
    return f32_.data();
}

double* TSampleColumn::MakeFloat64(size_t n) {
    Clear();
    storage_ = TStorage::Float64;
    size_ = n;
    f64_.resize(n);
    return f64_.data();
}

uint64_t* TSampleColumn::MakeBits(size_t n) {
    Clear();
    storage_ = TStorage::Bits;
    size_ = n;
    // Rounds up to whole words: 65 samples take 2, none take 0. A plain resize would leave the
    // words uninitialised because of the vector's allocator.
    bits_.assign((n + 63) / 64, 0);  // words are filled by OR
    return bits_.data();
}

void TSampleColumn::Truncate(size_t n) {
    // Never grows the column, so no uninitialised samples can appear.
    if (n >= size_) return;
    size_ = n;
    switch (storage_) {
        case TStorage::Int16:
            i16_.resize(n);
            break;
        case TStorage::Int32:
            i32_.resize(n);
            break;
        case TStorage::Float32:
            f32_.resize(n);
            break;
        case TStorage::Float64:
            f64_.resize(n);
            break;
        case TStorage::Bits:
            bits_.resize((n + 63) / 64);
            // Clears the dropped samples' bits, because PushBit only ORs and a stale 1 would
            // survive a later 0. With n = 70 the mask is 0x3F, keeping bits 0 to 5 of the second
            // word.
            if (n % 64) bits_.back() &= (uint64_t(1) << (n % 64)) - 1;
            break;
        case TStorage::Empty:
            break;
    }
}

void TSampleColumn::PushFloat64(double v) {
    f64_.push_back(v);
    size_ = f64_.size();
}

void TSampleColumn::PushBit(bool v) {
    // A new zeroed word starts at sizes 0, 64, 128 and so on.
    if (size_ % 64 == 0) bits_.push_back(0);
    if (v) bits_.back() |= uint64_t(1) << (size_ % 64);
    ++size_;
}

void TSampleColumn::Clear() {
    storage_ = TStorage::Empty;
    size_ = 0;
    Free(i16_);
    Free(i32_);
    Free(f32_);
    Free(f64_);
    Free(bits_);
}

size_t TSampleColumn::MemoryBytes() const {
    return i16_.capacity() * sizeof(int16_t) + i32_.capacity() * sizeof(int32_t) +
           f32_.capacity() * sizeof(float) + f64_.capacity() * sizeof(double) +
           bits_.capacity() * sizeof(uint64_t);
}
