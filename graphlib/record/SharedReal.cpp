#include "graphlib/record/SharedReal.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

#include "graphlib/core/TwoDoubles.h"

/// One shared array and what was derived from it.
struct TSharedReal::Block {
    explicit Block(MasReal data) : Data(std::move(data)) {}
    MasReal Data;
    std::optional<TMinMaxPyramid> Pyramid;
    std::optional<TTimeOrder> Order;
};

TSharedReal::TSharedReal(MasReal values) : block_(std::make_shared<Block>(std::move(values))) {}

TSharedReal::TSharedReal(MasReal values, TMinMaxPyramid pyramid) : TSharedReal(std::move(values)) {
    block_->Pyramid = std::move(pyramid);
}

TSharedReal::TSharedReal(MasReal times, TTimeOrder order) : TSharedReal(std::move(times)) {
    block_->Order = order;
}

const MasReal& TSharedReal::Array() const {
    static const MasReal kNone;
    return block_ ? block_->Data : kNone;
}

MasReal& TSharedReal::Own(bool keep) {
    if (!block_)
        block_ = std::make_shared<Block>(MasReal());
    else if (block_.use_count() > 1)
        block_ = std::make_shared<Block>(keep ? block_->Data : MasReal());
    block_->Pyramid.reset();
    block_->Order.reset();
    return block_->Data;
}

MasReal& TSharedReal::Edit() {
    return Own(true);
}

MasReal TSharedReal::Take() {
    if (!block_) return {};
    MasReal out = block_.use_count() > 1 ? block_->Data : std::move(block_->Data);
    block_.reset();
    return out;
}

void TSharedReal::assign(size_t n, double v) {
    Own(false).assign(n, v);
}

void TSharedReal::resize(size_t n, double v) {
    if (n == size()) return;
    Own(true).resize(n, v);
}

void TSharedReal::push_back(double v) {
    Own(true).push_back(v);
}

void TSharedReal::reserve(size_t n) {
    if (n <= Array().capacity()) return;
    Own(true).reserve(n);
}

void TSharedReal::Changed() {
    if (!block_) return;
    block_->Pyramid.reset();
    block_->Order.reset();
}

const TMinMaxPyramid& TSharedReal::Pyramid() const {
    static const TMinMaxPyramid kNone;
    if (!block_) return kNone;
    if (!block_->Pyramid) block_->Pyramid.emplace().Build(block_->Data);
    return *block_->Pyramid;
}

TTimeOrder TSharedReal::TimeOrder() const {
    if (!block_) return {};
    if (!block_->Order) {
        TTimeOrderScan scan;
        scan.Add(block_->Data.data(), block_->Data.size());
        block_->Order = scan.Result();
    }
    return *block_->Order;
}

void TTimeOrderScan::Add(const double* t, size_t n) {
    if (n == 0) return;
    if (!any_) {
        any_ = true;
        last_ = t[0];
        ++t;
        --n;
    }
    if (n == 0) return;
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const TTwo zero = {0, 0}, inf = {kInf, kInf};
    const double first = last_;
    last_ = t[n - 1];
    double smallest = kInf;
    // Mostly every time lies above the one before: then one pass of the differences of
    // neighbours, two in a register and four registers that carry nothing from one to the next,
    // finds their least one. Where a difference is not a positive number, the differences are
    // taken again by the rules below.
    typedef int64_t TUp __attribute__((vector_size(16)));
    TTwo least[4] = {inf, inf, inf, inf};
    TUp up[4] = {~TUp{}, ~TUp{}, ~TUp{}, ~TUp{}};
    const auto rise = [&](int k, TTwo d) {
        least[k] = LowerTwo(least[k], d);
        up[k] &= d > zero;
    };
    // The first difference (from the time before) with one that is +inf beside it.
    rise(0, TTwo{t[0] - first, kInf});
    size_t i = 1;
    for (; i + 8 <= n; i += 8)
        for (int k = 0; k < 4; ++k) rise(k, LoadTwo(t + i + 2 * k) - LoadTwo(t + i + 2 * k - 1));
    for (; i < n; ++i) rise(0, TTwo{t[i] - t[i - 1], kInf});
    bool rising = true;
    for (int k = 0; k < 4; ++k)
        for (int lane = 0; lane < 2; ++lane) {
            rising = rising && up[k][lane] != 0;
            smallest = std::min(smallest, least[k][lane]);
        }
    if (!rising) {
        // The differences again, each register's lanes carrying their smallest positive
        // difference and whether one of theirs was out of order. A difference that is no
        // number or negative is out of order; one that is not positive stands as +inf for the
        // step. (Which lane takes which difference changes neither.)
        TTwo step[4] = {inf, inf, inf, inf}, disorder[4] = {zero, zero, zero, zero};
        const auto take = [&](int k, TTwo d) {
            const TTwo positive = d > zero ? d : inf;
            step[k] = LowerTwo(step[k], positive);
            disorder[k] = d >= zero ? disorder[k] : inf;
        };
        take(0, TTwo{t[0] - first, 0});
        for (i = 1; i + 8 <= n; i += 8)
            for (int k = 0; k < 4; ++k)
                take(k, LoadTwo(t + i + 2 * k) - LoadTwo(t + i + 2 * k - 1));
        for (; i < n; ++i) take(0, TTwo{t[i] - t[i - 1], 0});
        smallest = kInf;
        for (int k = 0; k < 4; ++k)
            for (int lane = 0; lane < 2; ++lane) {
                ascending_ = ascending_ && disorder[k][lane] == 0;
                smallest = std::min(smallest, step[k][lane]);
            }
    }
    // +inf is a step as well when one difference is +inf and none is a smaller positive one.
    if (smallest == kInf) {
        bool positive = false;
        for (size_t j = 0; j < n && !positive; ++j) positive = t[j] - (j ? t[j - 1] : first) > 0;
        if (!positive) return;
    }
    if (minStep_ == 0 || smallest < minStep_) minStep_ = smallest;
}

TTimeOrder TTimeOrderScan::Result() const {
    return {ascending_, minStep_};
}

size_t TSharedReal::MemoryBytes() const {
    if (!block_) return 0;
    return block_->Data.capacity() * sizeof(double) +
           (block_->Pyramid ? block_->Pyramid->MemoryBytes() : 0);
}
