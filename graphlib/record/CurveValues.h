#pragma once
// The values of a curve: the samples of a record as its reader keeps them, or doubles.
//
// A curve that is only shown and analysed holds its record's stored samples (TSampleColumn:
// the file's integer or float width, or one bit per sample) with the channel's multiplier and
// offset, value = A * stored + B, and is never widened into doubles: a digital channel keeps
// one bit per sample, an analog one its two or four bytes. A curve whose values the program
// computes (processing, formulas, analyses, records built in memory) holds doubles
// (TSharedReal). Reading is the same either way: a value by index, a block of values into an
// array, the extremes of a range.
//
// Copies share the samples; Edit() first gives the holder doubles of its own (copy on write),
// so that no holder sees another's change. What is derived from the samples (the min/max
// pyramid) is kept with them, built once for all holders on first use.

#include <compare>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "graphlib/core/Arrays.h"
#include "graphlib/record/MinMaxPyramid.h"
#include "graphlib/record/SampleColumn.h"
#include "graphlib/record/SharedReal.h"

class TCurveValues {
public:
    using value_type = double;
    using size_type = size_t;
    class const_iterator;
    using iterator = const_iterator;

    TCurveValues() = default;
    /// Values kept as doubles, shared with the other holders of the array.
    TCurveValues(TSharedReal values);  // NOLINT(google-explicit-constructor): an array is a value
    TCurveValues(MasReal values)       // NOLINT(google-explicit-constructor)
        : TCurveValues(TSharedReal(std::move(values))) {}
    TCurveValues(std::initializer_list<double> values) : TCurveValues(MasReal(values)) {}
    /// A record's stored samples, taken over: value i is A * stored(i) + B.
    TCurveValues(TSampleColumn column, double A, double B);

    // --- Reading -------------------------------------------------------------------------

    size_t size() const;
    bool empty() const { return size() == 0; }
    /// Value i (i < size()).
    double operator[](size_t i) const {
        return column_ ? column_->Samples.Value(i, column_->A, column_->B) : doubles_[i];
    }
    double front() const { return (*this)[0]; }
    double back() const { return (*this)[size() - 1]; }
    const_iterator begin() const;
    const_iterator end() const;
    /// Values first..first + count - 1 (all below size()) into out[0..count).
    void Read(size_t first, size_t count, double* out) const;
    /// The first n values (n <= size()) as a new array of doubles.
    MasReal Array(size_t n) const;
    MasReal Array() const { return Array(size()); }
    /// The values as a shared array of doubles: the array itself when they are kept so, else
    /// a new one.
    TSharedReal Shared() const { return column_ ? TSharedReal(Array()) : doubles_; }
    /// The values by pointer, for a pass that reads them so: the array itself when they are kept
    /// as doubles, else `scratch` filled with them (valid while scratch lives unchanged).
    const double* DoublesFor(MasReal& scratch) const {
        if (!column_) return doubles_.data();
        scratch = Array();
        return scratch.data();
    }
    /// The values as an array of their own: taken from the holder when it holds the only
    /// reference to its doubles (the holder is left empty), else a copy.
    MasReal Take();
    /// The values when they are kept as doubles; null for stored samples.
    const TSharedReal* Doubles() const { return column_ ? nullptr : &doubles_; }
    /// How the values are kept: the record's storage, Float64 for doubles, Empty for none.
    TSampleColumn::TStorage Storage() const;
    /// Minimum, maximum and smallest absolute value of values first..last (inclusive); a few
    /// hundred steps whatever the range length. Empty for an empty range.
    TMinMax Range(size_t first, size_t last) const;
    /// True when a value of first..last (inclusive) is no number: a gap of the record.
    bool HoldsGap(size_t first, size_t last) const;
    /// The first index in (i, end) whose value differs from value i, end when there is none,
    /// found a word of 64 samples at a time for stored bits; i + 1 for any other storage.
    size_t NextChange(size_t i, size_t end) const;
    /// Builds what Range uses now (it is built on first use otherwise).
    void PrepareRanges() const;
    /// Asks for the samples of the pyramid block that holds value i ahead of their use.
    void Prefetch(size_t i) const;

    // --- Changing: the holder gets doubles of its own first --------------------------------

    /// The values as an array to change in place; call Changed() when done.
    MasReal& Edit();
    /// Drops what was derived from the samples after a change through Edit().
    void Changed() { doubles_.Changed(); }
    void assign(size_t n, double v);
    void clear();
    void swap(TCurveValues& other) noexcept;

    // --- Sharing -------------------------------------------------------------------------

    /// True when both hold the same samples (not merely equal values).
    bool SharesWith(const TCurveValues& other) const;
    /// Bytes the samples and what was derived from them take.
    size_t MemoryBytes() const;

    friend bool operator==(const TCurveValues& a, const TCurveValues& b);
    friend bool operator==(const TCurveValues& a, const MasReal& b);

private:
    /// A record's stored samples with the channel's multiplier and offset, and what is derived
    /// from their values (built on first use).
    struct Column {
        Column(TSampleColumn column, double a, double b) : Samples(std::move(column)), A(a), B(b) {}
        TSampleColumn Samples;
        double A, B;
        mutable std::optional<TMinMaxPyramid> Pyramid;  // never for bits
        /// Bits: per block of kSummaryWords words, bit 0 set when a sample is 1, bit 1 when one
        /// is 0.
        mutable std::vector<uint8_t> Summary;
        static constexpr size_t kSummaryWords = 64;

        /// Extremes of bits first..last, a word at a time.
        TMinMax BitRange(size_t first, size_t last) const;
        const TMinMaxPyramid& Levels() const;
        /// Int16 samples whose values A * v + B keep (or turn round) the order of v: extremes of
        /// the values are found from the stored numbers.
        bool StoredOrder() const;
        /// Extremes of samples [from, to) of such a column, from the stored numbers.
        TMinMax Int16Range(size_t from, size_t to) const;
        /// Level 1 of the pyramid of such a column from its stored numbers.
        void Int16Blocks(TMinMaxPyramid& p) const;
    };

    TSharedReal doubles_;                   // the values, unless column_ is set
    std::shared_ptr<const Column> column_;  // the stored samples; null: doubles_
};

/// Walks the values by index; reading gives a value, not a reference.
class TCurveValues::const_iterator {
public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = double;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = double;

    const_iterator() = default;
    const_iterator(const TCurveValues* values, size_t i) : v_(values), i_(i) {}
    double operator*() const { return (*v_)[i_]; }
    double operator[](difference_type k) const { return (*v_)[i_ + k]; }
    const_iterator& operator++() { return ++i_, *this; }
    const_iterator operator++(int) { return {v_, i_++}; }
    const_iterator& operator--() { return --i_, *this; }
    const_iterator operator--(int) { return {v_, i_--}; }
    const_iterator& operator+=(difference_type k) { return i_ += k, *this; }
    const_iterator& operator-=(difference_type k) { return i_ -= k, *this; }
    friend const_iterator operator+(const_iterator a, difference_type k) { return a += k; }
    friend const_iterator operator+(difference_type k, const_iterator a) { return a += k; }
    friend const_iterator operator-(const_iterator a, difference_type k) { return a -= k; }
    friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
        return static_cast<difference_type>(a.i_) - static_cast<difference_type>(b.i_);
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) {
        return a.i_ == b.i_;
    }
    friend auto operator<=>(const const_iterator& a, const const_iterator& b) {
        return a.i_ <=> b.i_;
    }

private:
    const TCurveValues* v_ = nullptr;
    size_t i_ = 0;
};

inline TCurveValues::const_iterator TCurveValues::begin() const {
    return {this, 0};
}
inline TCurveValues::const_iterator TCurveValues::end() const {
    return {this, size()};
}
