#include "graphlib/record/SharedReal.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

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
    // Eight lanes that carry nothing from one to the next but their smallest positive
    // difference and whether one of theirs was out of order, so that no comparison waits for
    // another's. A difference that is no number or negative is out of order; one that is not
    // positive stands as +inf for the step.
    constexpr int kLanes = 8;
    constexpr double kInf = std::numeric_limits<double>::infinity();
    double step[kLanes], disorder[kLanes];
    for (int k = 0; k < kLanes; ++k) {
        step[k] = kInf;
        disorder[k] = 0;
    }
    const double first = last_;
    double before = first;
    size_t i = 0;
    const auto take = [&](int k, double d) {
        const double positive = d > 0 ? d : kInf;
        step[k] = positive < step[k] ? positive : step[k];
        disorder[k] = d >= 0 ? disorder[k] : 1;
    };
    for (; i + kLanes <= n; i += kLanes) {
        for (int k = 0; k < kLanes; ++k) take(k, t[i + k] - (k == 0 ? before : t[i + k - 1]));
        before = t[i + kLanes - 1];
    }
    for (; i < n; before = t[i++]) take(0, t[i] - before);
    last_ = before;
    double smallest = kInf;
    for (int k = 0; k < kLanes; ++k) {
        ascending_ = ascending_ && disorder[k] == 0;
        smallest = std::min(smallest, step[k]);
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
