#pragma once
// The growable array types shared by the whole system. A sampled signal is a MasReal of values
// beside a MasReal of times in seconds.

#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

struct TCoord {
    double X = 0;
    double Y = 0;
    friend bool operator==(const TCoord&, const TCoord&) = default;
};

struct TComplex {
    double Re = 0;
    double Im = 0;
    friend bool operator==(const TComplex&, const TComplex&) = default;
};

/// Magnitude and angle (degrees unless a routine says radians).
struct TComplexPolar {
    double Magnitude = 0;
    double Angle = 0;
    friend bool operator==(const TComplexPolar&, const TComplexPolar&) = default;
};

/// What an array of samples is made of when its filler writes every value itself (an array
/// made from a TUnwrittenRun): an element made from it holds nothing yet.
struct TUnwritten {};

/// The allocator of the arrays of samples: the standard allocator, and besides it elements made
/// from TUnwritten without anything written into them, so that a loader that fills a long array
/// writes each of its lines once, past the caches, instead of having every line fetched before it
/// is written.
template <class T>
struct TArrayAllocator : std::allocator<T> {
    using value_type = T;
    TArrayAllocator() noexcept = default;
    template <class U>
    TArrayAllocator(const TArrayAllocator<U>&) noexcept {}  // NOLINT(google-explicit-constructor)
    template <class U>
    struct rebind {
        using other = TArrayAllocator<U>;
    };
    template <class U, class... Args>
    requires(!(sizeof...(Args) == 1 && (std::same_as<std::remove_cvref_t<Args>, TUnwritten> &&
                                        ...))) void construct(U* p, Args&&... args) {
        std::construct_at(p, std::forward<Args>(args)...);
    }
    template <class U>
    void construct(U* p, TUnwritten) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    friend bool operator==(const TArrayAllocator&, const TArrayAllocator&) noexcept { return true; }
};

using MasReal = std::vector<double, TArrayAllocator<double>>;

/// Stands for TUnwritten elements in a row: position `at` of them.
class TUnwrittenRun {
public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = TUnwritten;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = TUnwritten;

    explicit TUnwrittenRun(difference_type at = 0) : at_(at) {}
    TUnwritten operator*() const { return {}; }
    TUnwritten operator[](difference_type) const { return {}; }
    TUnwrittenRun& operator++() { return ++at_, *this; }
    TUnwrittenRun operator++(int) { return TUnwrittenRun(at_++); }
    TUnwrittenRun& operator--() { return --at_, *this; }
    TUnwrittenRun operator--(int) { return TUnwrittenRun(at_--); }
    TUnwrittenRun& operator+=(difference_type k) { return at_ += k, *this; }
    TUnwrittenRun& operator-=(difference_type k) { return at_ -= k, *this; }
    friend TUnwrittenRun operator+(TUnwrittenRun a, difference_type k) { return a += k; }
    friend TUnwrittenRun operator+(difference_type k, TUnwrittenRun a) { return a += k; }
    friend TUnwrittenRun operator-(TUnwrittenRun a, difference_type k) { return a -= k; }
    friend difference_type operator-(TUnwrittenRun a, TUnwrittenRun b) { return a.at_ - b.at_; }
    friend bool operator==(TUnwrittenRun a, TUnwrittenRun b) { return a.at_ == b.at_; }
    friend auto operator<=>(TUnwrittenRun a, TUnwrittenRun b) { return a.at_ <=> b.at_; }

private:
    difference_type at_;
};

using MatrReal = std::vector<MasReal>;
using MasStr = std::vector<std::string>;
using MasInt = std::vector<int32_t>;
using MasByte = std::vector<uint8_t>;
using MasWord = std::vector<uint16_t>;
using MasChar = std::vector<char>;
using MasBool = std::vector<bool>;
using TMasCoord = std::vector<TCoord>;
using MasComplex = std::vector<TComplex>;
