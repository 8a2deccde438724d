#pragma once
// The samples of one record channel, kept once and in the width the file stores them (a text
// file's values: the narrowest width that holds every one of them exactly): the readers fill
// it, and a curve that only shows them keeps it (CurveValues.h).
//
// A sample the recorder did not take (a gap) reads as a quiet NaN through every value
// accessor. It is stored as compactly as the other samples: a float column holds NaN itself,
// an integer column whose file reserves its lowest value for a missing sample (0x8000,
// 0x80000000) keeps that value and knows it by MarksGaps().

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <variant>
#include <vector>

#include "graphlib/core/Arrays.h"
#include "platform/HugePages.h"

/// An allocator whose containers leave new elements uninitialised: a column about to be
/// overwritten by the decoder is not zero-filled first. A large array (a column of a long
/// record) gets memory the system can back with huge pages (platform/HugePages.h), whose first
/// touch costs a fault per 2 MB instead of one per 4 kB.
template <class T>
struct TNoInitAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = TNoInitAllocator<U>;
    };
    TNoInitAllocator() = default;
    template <class U>
    TNoInitAllocator(const TNoInitAllocator<U>&) {}
    T* allocate(size_t n) { return static_cast<T*>(AllocateLargeBlock(n * sizeof(T))); }
    void deallocate(T* p, size_t n) noexcept { FreeLargeBlock(p, n * sizeof(T)); }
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

/// The 64-bit words of a column of bits: an array of its own, or a part of a block that the
/// columns of one read share (MakeBitColumns), so that the many short columns of a record's
/// digital channels take one large block, which the system can back with huge pages, instead of
/// each its own pages. A copy has words of its own; a part grows into an array of its own.
class TBitWords {
public:
    TBitWords() = default;
    explicit TBitWords(RawVector<uint64_t> words) : own_(std::move(words)) {}
    /// `size` words at `part`, within a block that `block` holds.
    TBitWords(std::shared_ptr<uint64_t[]> block, uint64_t* part, size_t size)
        : block_(std::move(block)), part_(part), size_(size) {}
    TBitWords(const TBitWords& other) : own_(other.begin(), other.end()) {}
    TBitWords& operator=(const TBitWords& other) {
        if (this != &other) *this = TBitWords(other);
        return *this;
    }
    TBitWords(TBitWords&&) noexcept = default;
    TBitWords& operator=(TBitWords&&) noexcept = default;

    uint64_t* data() { return part_ ? part_ : own_.data(); }
    const uint64_t* data() const { return part_ ? part_ : own_.data(); }
    size_t size() const { return part_ ? size_ : own_.size(); }
    size_t capacity() const { return part_ ? size_ : own_.capacity(); }
    const uint64_t* begin() const { return data(); }
    const uint64_t* end() const { return data() + size(); }
    uint64_t operator[](size_t i) const { return data()[i]; }
    void push_back(uint64_t w) { Own().push_back(w); }
    void reserve(size_t n) {
        if (n > capacity()) Own().reserve(n);
    }
    /// n words; the words added are 0.
    void resize(size_t n) {
        if (part_ && n <= size_)
            size_ = n;
        else
            Own().resize(n, 0);
    }

private:
    /// The words as an array of their own.
    RawVector<uint64_t>& Own() {
        if (part_) {
            own_.assign(part_, part_ + size_);
            block_.reset();
            part_ = nullptr;
            size_ = 0;
        }
        return own_;
    }

    RawVector<uint64_t> own_;
    std::shared_ptr<uint64_t[]> block_;  // the shared block; null: own_
    uint64_t* part_ = nullptr;
    size_t size_ = 0;  // of the part
};

/// Room for n values in `a`, an array about to be filled for the first time (a record's times):
/// memory it gets anew is asked for huge pages, as a large column's is.
void ReserveFresh(MasReal& a, size_t n);
/// An array of n elements that hold nothing yet, in memory asked for as ReserveFresh asks for
/// it: for a filler that writes every element before anything reads it.
MasReal FreshUnwritten(size_t n);
/// `a` made n values long (0) for a reader that fills every one of them: its memory got as by
/// ReserveFresh and mapped at once (MapAhead).
void MakeFresh(MasReal& a, size_t n);

/// The stored samples of one channel.
class TSampleColumn {
public:
    /// How the samples are stored: the file's integer or float width, or one bit per sample.
    enum class TStorage : uint8_t { Empty, Int16, Int32, Float32, Float64, Bits };

    TStorage Storage() const { return static_cast<TStorage>(data_.index()); }
    size_t Size() const { return size_; }
    bool Empty() const { return size_ == 0; }

    /// The stored value of sample i (0 or 1 for bits; NaN for a gap); i < Size().
    double Raw(size_t i) const;
    /// A * stored + B of sample i (NaN for a gap); i < Size(). The same value as ValuesInto
    /// gives.
    double Value(size_t i, double A, double B) const {
        switch (Storage()) {
            case TStorage::Int16: {
                const int16_t v = (*std::get_if<RawVector<int16_t>>(&data_))[i];
                if (marksGaps_ && v == INT16_MIN) return std::numeric_limits<double>::quiet_NaN();
                return A * static_cast<double>(v) + B;
            }
            case TStorage::Int32: {
                const int32_t v = (*std::get_if<RawVector<int32_t>>(&data_))[i];
                if (marksGaps_ && v == INT32_MIN) return std::numeric_limits<double>::quiet_NaN();
                return A * static_cast<double>(v) + B;
            }
            case TStorage::Float32:
                return A * static_cast<double>((*std::get_if<RawVector<float>>(&data_))[i]) + B;
            case TStorage::Float64:
                return A * (*std::get_if<RawVector<double>>(&data_))[i] + B;
            case TStorage::Bits:
                return ((*std::get_if<TBitWords>(&data_))[i / 64] >> (i % 64)) & 1u ? A + B : B;
            default:
                return 0;
        }
    }
    /// A * stored + B of every sample; NaN for a gap.
    MasReal Values(double A = 1, double B = 0) const;
    /// The same into an array that keeps its place in memory when it is large enough.
    void ValuesInto(MasReal& out, double A = 1, double B = 0) const;
    /// A * stored + B of samples first..first + count - 1 (all below Size()) into out[0..count).
    void ValuesInto(double* out, size_t first, size_t count, double A = 1, double B = 0) const;

    /// Makes the column hold n samples of the given storage, their values undefined (bits 0),
    /// for a caller that writes every one of them: the memory is mapped at once (MapAhead).
    /// Returns the first (for Bits: the first 64-bit word, sample i in bit i % 64 of word
    /// i / 64).
    int16_t* MakeInt16(size_t n) { return Make<int16_t>(n, n); }
    int32_t* MakeInt32(size_t n) { return Make<int32_t>(n, n); }
    float* MakeFloat32(size_t n) { return Make<float>(n, n); }
    double* MakeFloat64(size_t n) { return Make<double>(n, n); }
    uint64_t* MakeBits(size_t n);
    /// The samples of a column of that storage (for Bits its 64-bit words).
    int16_t* Int16Data() { return std::get<RawVector<int16_t>>(data_).data(); }
    const int16_t* Int16Data() const { return std::get<RawVector<int16_t>>(data_).data(); }
    int32_t* Int32Data() { return std::get<RawVector<int32_t>>(data_).data(); }
    float* Float32Data() { return std::get<RawVector<float>>(data_).data(); }
    double* Float64Data() { return std::get<RawVector<double>>(data_).data(); }
    uint64_t* BitWords() { return std::get<TBitWords>(data_).data(); }
    const uint64_t* BitWords() const { return std::get<TBitWords>(data_).data(); }
    /// Asks for samples first..first + count - 1 ahead of their use.
    void Prefetch(size_t first, size_t count) const;
    /// Room for n samples before the column moves in memory. The room of an integer or float
    /// column is made in its array at once (not initialised), so that an append is a store
    /// through a pointer; DropRoom gives up what the appends did not fill.
    void Reserve(size_t n);
    /// Ends the appends: the room beyond Size() is no longer part of the array (its memory
    /// stays with the column).
    void DropRoom();
    /// Keeps the first n samples (n <= Size()).
    void Truncate(size_t n);
    /// Appends one sample to a column of that storage (made with size 0 first). Inline: a text
    /// reader appends every value of its file.
    [[gnu::always_inline]] void PushInt16(int16_t v) { Push(v); }
    [[gnu::always_inline]] void PushInt32(int32_t v) { Push(v); }
    [[gnu::always_inline]] void PushFloat64(double v) { Push(v); }
    /// Appends n samples to an Int16 column (made with size 0 first), left for the caller to
    /// write: where they go. The place holds until the next append.
    int16_t* AppendInt16(size_t n) { return Append<int16_t>(n); }
    /// Takes back the last n samples appended (n <= Size()) to an integer or float column: their
    /// room is kept for the appends to come.
    void TakeBack(size_t n) { size_ -= n; }
    /// Appends `count` samples (at most 64) to a column of bits whose size is a multiple of 64:
    /// sample Size() + j is bit j of `word`.
    void PushBits(uint64_t word, size_t count) {
        std::get<TBitWords>(data_).push_back(word);
        size_ += count;
    }
    /// Frees the samples.
    void Clear();
    /// Makes an Int16 column Int32 or Float64, or an Int32 column Float64, every sample kept
    /// as it reads (a gap stays a gap), with room for as many samples as before.
    void Widen(TStorage to);

    /// The lowest value of an Int16 or Int32 column marks a gap (set after Make...; a Make
    /// clears it).
    void SetMarksGaps(bool on) { marksGaps_ = on; }
    bool MarksGaps() const { return marksGaps_; }
    /// True when sample i is a gap; i < Size().
    bool IsGap(size_t i) const;
    /// The number of gaps.
    size_t CountGaps() const;

    /// Bytes the samples take.
    size_t MemoryBytes() const;

private:
    /// One typed array per storage, in the order of TStorage; Bits keeps 64 samples a word.
    using TData = std::variant<std::monostate, RawVector<int16_t>, RawVector<int32_t>,
                               RawVector<float>, RawVector<double>, TBitWords>;

    /// The sample goes into the room of the array (Reserve): one store, and the room made
    /// larger out of line when it is full.
    template <class T>
    [[gnu::always_inline]] void Push(T v) {
        RawVector<T>& a = *std::get_if<RawVector<T>>(&data_);
        if (size_ == a.size()) [[unlikely]]
            MakeRoom(a);
        a.data()[size_++] = v;
    }

    template <class T>
    T* Append(size_t n) {
        RawVector<T>& a = *std::get_if<RawVector<T>>(&data_);
        while (a.size() - size_ < n) MakeRoom(a);
        T* const at = a.data() + size_;
        size_ += n;
        return at;
    }

    /// Room for as many samples again as the column holds (16 at least).
    template <class T>
    [[gnu::noinline]] void MakeRoom(RawVector<T>& a) {
        a.resize(std::max<size_t>(16, 2 * a.size()));
    }

    friend void MakeBitColumns(const std::vector<TSampleColumn*>& columns, size_t n);

    template <class T>
    T* Make(size_t samples, size_t elements) {
        data_ = RawVector<T>(elements);
        size_ = samples;
        marksGaps_ = false;
        T* first = std::get<RawVector<T>>(data_).data();
        MapAhead(first, elements * sizeof(T));
        return first;
    }

    TData data_;
    size_t size_ = 0;  // the samples; the array of an integer or float column may be longer
                       // while appends fill it (Reserve), that of bits holds whole words
    bool marksGaps_ = false;
};

/// Makes each of `columns` a column of n bits, all 0, their words in one block that they share
/// (TBitWords), mapped at once (MapAhead): the columns of a record's digital channels.
void MakeBitColumns(const std::vector<TSampleColumn*>& columns, size_t n);
