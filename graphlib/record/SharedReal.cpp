#include "graphlib/record/SharedReal.h"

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
        TTimeOrder o;
        const MasReal& t = block_->Data;
        for (size_t i = 1; i < t.size(); ++i) {
            const double d = t[i] - t[i - 1];
            if (!(d >= 0)) o.Ascending = false;  // a time that is no number is out of order
            if (d > 0 && (o.MinStep == 0 || d < o.MinStep)) o.MinStep = d;
        }
        block_->Order = o;
    }
    return *block_->Order;
}

size_t TSharedReal::MemoryBytes() const {
    if (!block_) return 0;
    return block_->Data.capacity() * sizeof(double) +
           (block_->Pyramid ? block_->Pyramid->MemoryBytes() : 0);
}
