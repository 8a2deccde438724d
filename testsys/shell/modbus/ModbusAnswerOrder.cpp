#include "testsys/shell/modbus/ModbusAnswerOrder.h"

#include <algorithm>

#include "testsys/shell/modbus/ModbusRtu.h"

namespace {

/// Bytes kept of an owed frame that comes while no request is out: the longest answer.
constexpr size_t kMaxUnheard = 512;

}  // namespace

TModbusAnswerLook ModbusAnswerLook(const TModbusRequest& r, size_t length) {
    TModbusAnswerLook look;
    look.Head = {r.Address, r.Function};
    if (IsModbusRead(r.Function)) {
        look.Head.push_back(
            static_cast<uint8_t>(2 * r.Count + (r.Function == mfDeviceRead ? 2 : 0)));
    } else {
        look.Head.push_back(static_cast<uint8_t>(r.Start >> 8));
        look.Head.push_back(static_cast<uint8_t>(r.Start & 0xFF));
        if (r.Count == 0) {  // one register's echo carries its value too
            look.Head.push_back(static_cast<uint8_t>(r.Value >> 8));
            look.Head.push_back(static_cast<uint8_t>(r.Value & 0xFF));
        }
    }
    look.Length = std::max<size_t>(1, length);
    return look;
}

void TModbusAnswerOrder::Reset() {
    ForgetOwed();
    slowestMs_ = 0;
}

void TModbusAnswerOrder::ForgetOwed() {
    owed_.clear();
    unheard_.clear();
    owedBefore_ = 0;
    answered_ = static_cast<int>(tries_.size());  // the request's own tries owe nothing either
}

void TModbusAnswerOrder::Begin(const TModbusAnswerLook& look) {
    End();
    out_ = true;
    look_ = look;
    owedBefore_ = Owed(look);
    unheard_.clear();
}

void TModbusAnswerOrder::Sent(int64_t nowMs) {
    tries_.push_back(nowMs);
}

ModbusAnswerStep TModbusAnswerOrder::Frame(std::span<const uint8_t> frame, bool good,
                                           int64_t nowMs) {
    ++answered_;
    const std::vector<uint8_t> bytes(frame.begin(), frame.end());
    const bool allCame = answered_ >= owedBefore_ + static_cast<int>(tries_.size());
    if (checking_) {
        // Taken when it agrees with another answer of the request, whichever try that was.
        if (good && std::find(good_.begin(), good_.end(), bytes) != good_.end()) {
            Took(bytes, nowMs);
            return ModbusAnswerStep::Take;
        }
        if (good) good_.push_back(bytes);
        if (allCame) return good ? ModbusAnswerStep::Differ : ModbusAnswerStep::Repeat;
        return ModbusAnswerStep::Wait;
    }
    if (good) good_.push_back(bytes);
    if (good_.empty()) return ModbusAnswerStep::Repeat;
    // Every try and every owed answer of the look had its frame: this last one answers the
    // last try. When the good ones are all alike it does not matter which answered which.
    const bool alike = std::all_of(good_.begin(), good_.end(), [&](const std::vector<uint8_t>& f) {
        return f == good_.back();
    });
    if (allCame && good && alike) {
        Took(good_.back(), nowMs);
        return ModbusAnswerStep::Take;
    }
    return ModbusAnswerStep::Listen;
}

ModbusAnswerStep TModbusAnswerOrder::Quiet() {
    if (good_.empty()) return ModbusAnswerStep::Repeat;
    checking_ = true;
    return ModbusAnswerStep::Check;
}

void TModbusAnswerOrder::Took(const std::vector<uint8_t>& frame, int64_t nowMs) {
    answer_ = frame;
    // The frame taken answers the latest try (the check, when one went).
    if (!tries_.empty() && nowMs >= tries_.back())
        slowestMs_ = std::max(slowestMs_, nowMs - tries_.back());
}

void TModbusAnswerOrder::End() {
    if (!out_) return;
    const int unanswered = owedBefore_ + static_cast<int>(tries_.size()) - answered_;
    auto o =
        std::find_if(owed_.begin(), owed_.end(), [&](const TOwed& w) { return w.Look == look_; });
    if (unanswered > 0) {
        if (o == owed_.end()) o = owed_.insert(owed_.end(), TOwed{look_, 0});
        o->Count = unanswered;
    } else if (o != owed_.end()) {
        owed_.erase(o);
    }
    out_ = false;
    owedBefore_ = 0;
    tries_.clear();
    answered_ = 0;
    good_.clear();
    checking_ = false;
}

size_t TModbusAnswerOrder::OwedFront(std::span<const uint8_t> front,
                                     const TModbusAnswerLook* except) {
    bool undecided = false;
    for (auto o = owed_.begin(); o != owed_.end(); ++o) {
        if (except && o->Look == *except) continue;  // the request's own answers, or owed ones
        const std::vector<uint8_t>& head = o->Look.Head;
        const size_t k = std::min(front.size(), head.size());
        if (!std::equal(front.begin(), front.begin() + static_cast<long>(k), head.begin()))
            continue;
        if (front.size() < std::max(head.size(), o->Look.Length)) {
            undecided = true;
            continue;
        }
        const size_t length = o->Look.Length;
        if (--o->Count <= 0) owed_.erase(o);
        return length;
    }
    return undecided ? kUndecided : 0;
}

size_t TModbusAnswerOrder::Stray(std::span<const uint8_t> front) {
    return OwedFront(front, out_ ? &look_ : nullptr);
}

void TModbusAnswerOrder::Unheard(std::span<const uint8_t> bytes) {
    if (owed_.empty()) return;
    unheard_.insert(unheard_.end(), bytes.begin(), bytes.end());
    while (!unheard_.empty() && !owed_.empty()) {
        const size_t n = OwedFront(unheard_, nullptr);
        if (n == kUndecided) break;
        // An owed frame goes whole; anything else, a byte at a time, until one may begin.
        unheard_.erase(unheard_.begin(), unheard_.begin() + static_cast<long>(std::max<size_t>(
                                                                1, std::min(n, unheard_.size()))));
    }
    if (owed_.empty() || unheard_.size() > kMaxUnheard) unheard_.clear();
}

int TModbusAnswerOrder::QuietMs(int lineMs) const {
    return static_cast<int>(std::max<int64_t>(slowestMs_, lineMs)) + kQuietMarginMs;
}

bool TModbusAnswerOrder::Differing() const {
    return std::any_of(good_.begin(), good_.end(),
                       [&](const std::vector<uint8_t>& f) { return f != good_.front(); });
}

int TModbusAnswerOrder::Owed(const TModbusAnswerLook& look) const {
    for (const TOwed& o : owed_)
        if (o.Look == look) return o.Count;
    return 0;
}
