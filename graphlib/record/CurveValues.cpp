#include "graphlib/record/CurveValues.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

/// A record's stored samples with the channel's multiplier and offset, and the pyramid of
/// their values.
struct TCurveValues::Column {
    Column(TSampleColumn column, double a, double b) : Samples(std::move(column)), A(a), B(b) {}
    TSampleColumn Samples;
    double A, B;
    mutable std::optional<TMinMaxPyramid> Pyramid;  // built on first use; never for bits

    /// Extremes of bits first..last: a word at a time, each holding 64 samples.
    TMinMax BitRange(size_t first, size_t last) const;
    const TMinMaxPyramid& Levels() const;
};

TMinMax TCurveValues::Column::BitRange(size_t first, size_t last) const {
    const uint64_t* w = Samples.BitWords();
    const size_t a = first / 64, b = last / 64;
    const uint64_t head = ~uint64_t(0) << (first % 64);
    const uint64_t tail = ~uint64_t(0) >> (63 - last % 64);
    uint64_t ones = 0, zeros = 0;  // bits set where a sample is 1, where one is 0
    for (size_t k = a; k <= b; ++k) {
        uint64_t mask = ~uint64_t(0);
        if (k == a) mask &= head;
        if (k == b) mask &= tail;
        ones |= w[k] & mask;
        zeros |= ~w[k] & mask;
    }
    const double one = A + B, zero = B;
    TMinMax m;
    m.Empty = false;
    if (ones && zeros) {
        m.Min = std::min(one, zero);
        m.Max = std::max(one, zero);
        m.MinAbs = std::min(std::fabs(one), std::fabs(zero));
    } else {
        m.Min = m.Max = ones ? one : zero;
        m.MinAbs = std::fabs(m.Min);
    }
    return m;
}

const TMinMaxPyramid& TCurveValues::Column::Levels() const {
    if (Pyramid) return *Pyramid;
    // Block by block: each block of samples is converted and its extremes taken while it is
    // still in the cache.
    constexpr size_t kBlock = 64 * TMinMaxPyramid::kFirstBlock;
    const size_t n = Samples.Size();
    MasReal buffer(std::min(kBlock, n));
    TMinMaxPyramid& p = Pyramid.emplace();
    p.Begin(n);
    for (size_t s = 0; s < n; s += kBlock) {
        const size_t m = std::min(kBlock, n - s);
        Samples.ValuesInto(buffer.data(), s, m, A, B);
        p.Add(buffer.data(), s, m);
    }
    p.End();
    return p;
}

TCurveValues::TCurveValues(TSharedReal values) : doubles_(std::move(values)) {}

TCurveValues::TCurveValues(TSampleColumn column, double A, double B)
    : column_(std::make_shared<const Column>(std::move(column), A, B)) {}

size_t TCurveValues::size() const {
    return column_ ? column_->Samples.Size() : doubles_.size();
}

double TCurveValues::operator[](size_t i) const {
    return column_ ? column_->Samples.Value(i, column_->A, column_->B) : doubles_[i];
}

void TCurveValues::Read(size_t first, size_t count, double* out) const {
    if (column_)
        column_->Samples.ValuesInto(out, first, count, column_->A, column_->B);
    else
        std::copy_n(doubles_.data() + first, count, out);
}

MasReal TCurveValues::Array(size_t n) const {
    MasReal out(n);
    Read(0, n, out.data());
    return out;
}

TSampleColumn::TStorage TCurveValues::Storage() const {
    if (column_) return column_->Samples.Storage();
    return doubles_.empty() ? TSampleColumn::TStorage::Empty : TSampleColumn::TStorage::Float64;
}

TMinMax TCurveValues::Range(size_t first, size_t last) const {
    const size_t n = size();
    if (n == 0 || first > last || first >= n) return {};
    last = std::min(last, n - 1);
    if (!column_) return doubles_.Pyramid().Range(doubles_, first, last);
    const Column& c = *column_;
    if (c.Samples.Storage() == TSampleColumn::TStorage::Bits) return c.BitRange(first, last);
    double chunk[TMinMaxPyramid::kChunk];
    return c.Levels().Range(n, first, last, [&](size_t f, size_t count) {
        c.Samples.ValuesInto(chunk, f, count, c.A, c.B);
        return static_cast<const double*>(chunk);
    });
}

void TCurveValues::PrepareRanges() const {
    if (!column_)
        doubles_.Pyramid();
    else if (column_->Samples.Storage() != TSampleColumn::TStorage::Bits)
        column_->Levels();
}

void TCurveValues::Prefetch(size_t i) const {
    const size_t block = i / TMinMaxPyramid::kFirstBlock * TMinMaxPyramid::kFirstBlock;
    if (column_) {
        column_->Samples.Prefetch(block, TMinMaxPyramid::kFirstBlock);
        return;
    }
    const double* v = doubles_.data();
    if (block >= doubles_.size()) return;
    for (size_t q = 0; q < TMinMaxPyramid::kFirstBlock; q += 8) __builtin_prefetch(v + block + q);
}

MasReal& TCurveValues::Edit() {
    if (column_) {
        doubles_ = Array();
        column_.reset();
    }
    return doubles_.Edit();
}

void TCurveValues::assign(size_t n, double v) {
    column_.reset();
    doubles_.assign(n, v);
}

void TCurveValues::clear() {
    column_.reset();
    doubles_.clear();
}

void TCurveValues::swap(TCurveValues& other) noexcept {
    doubles_.swap(other.doubles_);
    column_.swap(other.column_);
}

bool TCurveValues::SharesWith(const TCurveValues& other) const {
    return column_ ? column_ == other.column_
                   : !other.column_ && doubles_.SharesWith(other.doubles_);
}

size_t TCurveValues::MemoryBytes() const {
    if (!column_) return doubles_.MemoryBytes();
    return column_->Samples.MemoryBytes() +
           (column_->Pyramid ? column_->Pyramid->MemoryBytes() : 0);
}

bool operator==(const TCurveValues& a, const TCurveValues& b) {
    const size_t n = a.size();
    if (b.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (!(a[i] == b[i])) return false;
    return true;
}

bool operator==(const TCurveValues& a, const MasReal& b) {
    if (const TSharedReal* d = a.Doubles()) return d->Array() == b;
    return a == TCurveValues(b);
}
