#pragma once
// The sample arrays of records: a MasReal that whoever shows it shares instead of copying.
//
// A record's samples exist once in memory, from the loader to the screen: the record header's
// channels, the display's header and the curves hold the same arrays, and the curves of one
// time base hold one array of times. Copies of a TSharedReal share its array; a change made
// through one of them first gives it an array of its own (copy on write), so that no holder
// ever sees another's change and every holder may be freed first.
//
// Reading is that of a const MasReal (a TSharedReal binds to const MasReal& wherever one is
// expected); element access is read-only, so that reading never copies. Changes go through
// the vector-like members below or through Edit().
//
// What is derived from the samples is kept with the array and shared with it, built once for
// all holders: the min/max pyramid of values and the order and smallest step of times. A change
// drops it; whoever changes the array in place through Edit() calls Changed() when done.

#include <cstddef>
#include <initializer_list>
#include <memory>

#include "graphlib/core/Arrays.h"
#include "graphlib/record/MinMaxPyramid.h"

/// What is known of an array of times [s].
struct TTimeOrder {
    bool Ascending = true;  // every time is a number not below the one before it (searches may
                            // bisect)
    double MinStep = 0;     // [s] the smallest positive difference of neighbours; 0 when none
};

/// Finds the order of times handed over a piece at a time, each piece following the one before,
/// so that a loader learns it while the times pass through the cache.
class TTimeOrderScan {
public:
    /// Takes times t[0..n) as the ones following those taken so far.
    void Add(const double* t, size_t n);
    /// Takes as Add would times, at least two, that the caller found each above the one before
    /// it (the first above the last time taken so far, if any): `least` the least of those
    /// rises, `last` the last of the times.
    void AddRising(double least, double last) {
        any_ = true;
        last_ = last;
        if (minStep_ == 0 || least < minStep_) minStep_ = least;
    }
    TTimeOrder Result() const;

private:
    double last_ = 0;  // the last time taken
    bool any_ = false;
    bool ascending_ = true;
    double minStep_ = 0;  // 0: no positive difference yet
};

class TSharedReal {
public:
    using value_type = double;
    using size_type = size_t;
    using difference_type = std::ptrdiff_t;
    using reference = const double&;
    using const_reference = const double&;
    using pointer = const double*;
    using const_pointer = const double*;
    using iterator = MasReal::const_iterator;
    using const_iterator = MasReal::const_iterator;

    TSharedReal() = default;
    /// Takes the array (moved in, or copied from an lvalue) as the first holder.
    TSharedReal(MasReal values);  // NOLINT(google-explicit-constructor): an array is a value
    TSharedReal(std::initializer_list<double> values) : TSharedReal(MasReal(values)) {}
    template <class It>
    TSharedReal(It first, It last) : TSharedReal(MasReal(first, last)) {}
    /// Takes the array with what its producer found of it on the way: the min/max pyramid of
    /// its samples (built over exactly these) or their order read as times.
    TSharedReal(MasReal values, TMinMaxPyramid pyramid);
    TSharedReal(MasReal times, TTimeOrder order);

    // --- Reading -------------------------------------------------------------------------

    /// The array (an empty one for a holder of none).
    const MasReal& Array() const;
    operator const MasReal&() const { return Array(); }  // NOLINT(google-explicit-constructor)
    size_t size() const { return Array().size(); }
    bool empty() const { return Array().empty(); }
    const double* data() const { return Array().data(); }
    const double& operator[](size_t i) const { return Array()[i]; }
    const double& front() const { return Array().front(); }
    const double& back() const { return Array().back(); }
    const_iterator begin() const { return Array().begin(); }
    const_iterator end() const { return Array().end(); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    // --- Changing: the holder gets an array of its own first ------------------------------

    /// The array to change in place; call Changed() when done.
    MasReal& Edit();
    /// The array taken out of the holder, which is left empty: moved when no one else holds
    /// it, else copied.
    MasReal Take();
    void assign(size_t n, double v);
    void assign(std::initializer_list<double> values) { *this = TSharedReal(values); }
    template <class It>
    void assign(It first, It last) {
        *this = TSharedReal(first, last);
    }
    void insert(const_iterator pos, double v) { insert(pos, {v}); }
    void insert(const_iterator pos, std::initializer_list<double> values) {
        insert(pos, values.begin(), values.end());
    }
    template <class It>
    void insert(const_iterator pos, It first, It last) {
        const auto at = pos - begin();
        MasReal& a = Own(true);
        a.insert(a.begin() + at, first, last);
    }
    void erase(const_iterator first, const_iterator last) {
        const auto from = first - begin(), to = last - begin();
        MasReal& a = Own(true);
        a.erase(a.begin() + from, a.begin() + to);
    }
    void resize(size_t n, double v = 0);
    void push_back(double v);
    void reserve(size_t n);
    void clear() { block_.reset(); }
    void swap(TSharedReal& other) noexcept { block_.swap(other.block_); }
    /// Drops what was derived from the samples after a change through Edit().
    void Changed();

    // --- Sharing and what is derived -----------------------------------------------------

    /// True when both hold the same array (not merely equal samples).
    bool SharesWith(const TSharedReal& other) const { return block_ && block_ == other.block_; }
    /// The min/max pyramid of the samples, built on first use.
    const TMinMaxPyramid& Pyramid() const;
    /// Order and smallest step of the samples read as times, found on first use.
    TTimeOrder TimeOrder() const;
    /// Bytes the array and what was derived from it take.
    size_t MemoryBytes() const;

    friend bool operator==(const TSharedReal& a, const TSharedReal& b) {
        return a.Array() == b.Array();
    }
    friend bool operator==(const TSharedReal& a, const MasReal& b) { return a.Array() == b; }

private:
    struct Block;
    /// Makes the array this holder's own (copying it when shared) and drops what was derived.
    MasReal& Own(bool keep);

    std::shared_ptr<Block> block_;  // null: no array
};
