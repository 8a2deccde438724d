/*
 * Keeps one channel's samples in a variant of typed arrays and converts them to double only when
 * they are read. Each operation visits the variant, so the stored width picks the code, and gaps
 * come out as NaN whatever the width. The count size_ is kept apart from the array's length,
 * because appends fill an array that was lengthened ahead; loops over samples therefore stop at
 * size_. Widening, clearing or making a column replaces the array, so pointers into it must be
 * fetched again. The functions at the end get large arrays of doubles ready for filling.
 */
#include "graphlib/record/SampleColumn.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

namespace {

/// A visitor made of lambdas: the one taking the array's type is called.
template <class... F>
struct Overload : F... {
    using F::operator()...;
};
// Lets Overload{...} deduce its base classes from the lambdas it is given.
template <class... F>
Overload(F...) -> Overload<F...>;

// Sample 70 is bit 6 of word 1.
bool Bit(const TBitWords& words, size_t i) {
    return (words[i / 64] >> (i % 64)) & 1u;
}

constexpr double kGap = std::numeric_limits<double>::quiet_NaN();

/// The stored value that marks a gap in an integer column of type T.
template <class T>
constexpr T GapMark() {
    // -32768 for 16 bits. It is an ordinary value unless the column's marksGaps_ is set, so each
    // use tests that flag as well.
    return std::numeric_limits<T>::min();
}

}  // namespace

double TSampleColumn::Raw(size_t i) const {
    return std::visit(Overload{[](const std::monostate&) { return 0.0; },
                               [i](const TBitWords& w) { return Bit(w, i) ? 1.0 : 0.0; },
                               [this, i](const auto& v) {
                                   using T = std::decay_t<decltype(v[0])>;
                                   // Only integers need the test: a float column holds NaN itself,
                                   // which the cast passes on.
                                   if constexpr (std::is_integral_v<T>)
                                       if (marksGaps_ && v[i] == GapMark<T>()) return kGap;
                                   return static_cast<double>(v[i]);
                               }},
                      data_);
}

bool TSampleColumn::IsGap(size_t i) const {
    return std::isnan(Raw(i));
}

size_t TSampleColumn::CountGaps() const {
    return std::visit(
        Overload{[](const std::monostate&) { return size_t{0}; },
                 [](const TBitWords&) { return size_t{0}; },
                 [this](const auto& v) {
                     using T = std::decay_t<decltype(v[0])>;
                     // Elements beyond size_ are uninitialised room for appends and must not be
                     // counted.
                     const auto end = v.begin() + static_cast<ptrdiff_t>(size_);
                     if constexpr (std::is_integral_v<T>) {
                         if (!marksGaps_) return size_t{0};
                         return static_cast<size_t>(std::count(v.begin(), end, GapMark<T>()));
                     } else {
                         // Only NaN differs from itself.
                         return static_cast<size_t>(
                             std::count_if(v.begin(), end, [](T x) { return x != x; }));
                     }
                 }},
        data_);
}

MasReal TSampleColumn::Values(double A, double B) const {
    MasReal out;
    ValuesInto(out, A, B);
    return out;
}

void TSampleColumn::ValuesInto(MasReal& out, double A, double B) const {
    out.resize(size_);
    ValuesInto(out.data(), 0, size_, A, B);
}

void TSampleColumn::ValuesInto(double* out, size_t first, size_t count, double A, double B) const {
    const size_t end = first + count;
    // An empty column writes nothing, as no range lies within its size of 0. For bits A + B and B
    // are the only two results: A = 2, B = 1 gives 3 and 1.
    std::visit(Overload{[](const std::monostate&) {},
                        [&](const TBitWords& w) {
                            for (size_t i = first; i < end; ++i)
                                out[i - first] = Bit(w, i) ? A + B : B;
                        },
                        [&](const auto& v) {
                            using T = std::decay_t<decltype(v[0])>;
                            if constexpr (std::is_integral_v<T>) {
                                // The flag is tested once outside the loop, so a column without
                                // gap marks runs the plain loop below with no comparison per
                                // sample.
                                if (marksGaps_) {
                                    for (size_t i = first; i < end; ++i)
                                        out[i - first] = v[i] == GapMark<T>()
                                                             ? kGap
                                                             : A * static_cast<double>(v[i]) + B;
                                    return;
                                }
                            }
                            for (size_t i = first; i < end; ++i)
                                out[i - first] = A * static_cast<double>(v[i]) + B;
                        }},
               data_);
}

uint64_t* TSampleColumn::MakeBits(size_t n) {
    // Rounded up to whole words: 65 samples take 2 words, 0 samples none.
    RawVector<uint64_t> words((n + 63) / 64);
    MapAhead(words.data(), words.size() * sizeof(uint64_t));
    std::fill(words.begin(), words.end(), 0);  // words are filled by OR
    data_ = TBitWords(std::move(words));
    size_ = n;
    marksGaps_ = false;
    return BitWords();
}

void MakeBitColumns(const std::vector<TSampleColumn*>& columns, size_t n) {
    if (columns.empty()) return;
    // Each column's words start a cache line of their own.
    const size_t words = (n + 63) / 64, stride = (words + 7) / 8 * 8;
    // At least one word is asked for, so that n = 0 does not request an empty block.
    const size_t bytes = std::max<size_t>(columns.size() * stride, 1) * sizeof(uint64_t);
    uint64_t* block = static_cast<uint64_t*>(AllocateLargeBlock(bytes));
    // Every column holds a share of the block, which is freed when the last one lets go of it. The
    // deleter carries the size because FreeLargeBlock needs it.
    const std::shared_ptr<uint64_t[]> held(block,
                                           [bytes](uint64_t* p) { FreeLargeBlock(p, bytes); });
    MapAhead(block, bytes);
    // A mapping of its own comes zeroed from the system.
    if (LargeBlockBytes(bytes) == 0) std::fill(block, block + bytes / sizeof(uint64_t), 0);
    for (size_t c = 0; c < columns.size(); ++c) {
        TSampleColumn& col = *columns[c];
        col.data_ = TBitWords(held, block + c * stride, words);
        col.size_ = n;
        col.marksGaps_ = false;
    }
}

void TSampleColumn::Reserve(size_t n) {
    // Bits are appended with push_back and only need capacity. The other arrays are lengthened at
    // once, since Push writes through a pointer; size_ stays as it is, and an array already long
    // enough is left alone.
    std::visit(Overload{[](std::monostate&) {}, [n](TBitWords& w) { w.reserve((n + 63) / 64); },
                        [n](auto& v) {
                            if (v.size() < n) v.resize(n);
                        }},
               data_);
}

void TSampleColumn::DropRoom() {
    // Shrinking a vector does not move its elements, so pointers to the samples stay valid.
    std::visit(
        Overload{[](std::monostate&) {}, [](TBitWords&) {}, [this](auto& v) { v.resize(size_); }},
        data_);
}

namespace {

/// The first n samples of `from` as type To, in an array as long as `from` (its room kept) with
/// room for as many as `from` has; a gap (the lowest integer where the column marks gaps)
/// becomes To's gap.
template <class To, class From>
RawVector<To> Widened(const RawVector<From>& from, size_t n, bool marksGaps) {
    RawVector<To> to;
    to.reserve(from.capacity());
    // The part beyond n stays uninitialised, like the room in the source.
    to.resize(from.size());
    for (size_t i = 0; i < n; ++i) {
        const From v = from[i];
        // A plain cast would turn the 16-bit mark into the ordinary value -32768, which a wider
        // column no longer recognises as a gap.
        if (marksGaps && v == GapMark<From>()) {
            if constexpr (std::is_integral_v<To>)
                to[i] = GapMark<To>();
            else
                to[i] = static_cast<To>(kGap);
        } else {
            to[i] = static_cast<To>(v);
        }
    }
    return to;
}

}  // namespace

void TSampleColumn::Widen(TStorage to) {
    // Storage pairs not named here leave the column unchanged. The new array is complete before it
    // replaces the old one, so the source stays alive during the copy. The gap flag is kept: Int32
    // still needs it, and doubles ignore it.
    if (auto* v16 = std::get_if<RawVector<int16_t>>(&data_)) {
        if (to == TStorage::Int32)
            data_ = Widened<int32_t>(*v16, size_, marksGaps_);
        else if (to == TStorage::Float64)
            data_ = Widened<double>(*v16, size_, marksGaps_);
    } else if (auto* v32 = std::get_if<RawVector<int32_t>>(&data_)) {
        if (to == TStorage::Float64) data_ = Widened<double>(*v32, size_, marksGaps_);
    }
}

void TSampleColumn::Truncate(size_t n) {
    if (n >= size_) return;
    size_ = n;
    std::visit(Overload{[](std::monostate&) {},
                        [n](TBitWords& w) {
                            w.resize((n + 63) / 64);
                            // Clears the bits past the new end: n = 70 keeps 2 words and masks the
                            // last with 0x3F. A multiple of 64 fills its last word and needs no
                            // mask.
                            if (n % 64) w.data()[w.size() - 1] &= (uint64_t(1) << (n % 64)) - 1;
                        },
                        [n](auto& v) { v.resize(n); }},
               data_);
}

void TSampleColumn::Clear() {
    // Frees the array, or gives up this column's share of a common block.
    data_ = std::monostate{};
    size_ = 0;
    marksGaps_ = false;
}

size_t TSampleColumn::MemoryBytes() const {
    // Counts the capacity, so spare room is included; a part of a shared block counts only its own
    // words.
    return std::visit(Overload{[](const std::monostate&) { return size_t{0}; },
                               [](const auto& v) { return v.capacity() * sizeof(v[0]); }},
                      data_);
}

void TSampleColumn::Prefetch(size_t first, size_t count) const {
    if (first >= size_) return;
    // The check above keeps this subtraction from wrapping around.
    count = std::min(count, size_ - first);
    std::visit(Overload{[](const std::monostate&) {},
                        [&](const TBitWords& w) { __builtin_prefetch(w.data() + first / 64); },
                        [&](const auto& v) {
                            const char* p = reinterpret_cast<const char*>(v.data() + first);
                            const size_t bytes = count * sizeof(v[0]);
                            // One request per 64 bytes, a usual cache line. For bits a single
                            // request is made, as 64 bytes already hold 512 samples.
                            for (size_t q = 0; q < bytes; q += 64) __builtin_prefetch(p + q);
                        }},
               data_);
}

void ReserveFresh(MasReal& a, size_t n) {
    // Memory already large enough is left as it is, so the advice goes only to a new allocation.
    if (a.capacity() >= n) return;
    a.reserve(n);
    AdviseHugePages(a.data(), n * sizeof(double));
}

MasReal FreshUnwritten(size_t n) {
    MasReal a(TUnwrittenRun(0), TUnwrittenRun(static_cast<std::ptrdiff_t>(n)));
    AdviseHugePages(a.data(), n * sizeof(double));
    return a;
}

void MakeFresh(MasReal& a, size_t n) {
    ReserveFresh(a, n);
    // Mapped before assign writes the zeros; the capacity is there already, so assign stays in
    // this memory.
    MapAhead(a.data(), n * sizeof(double));
    a.assign(n, 0.0);
}
