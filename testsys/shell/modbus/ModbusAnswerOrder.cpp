#include "testsys/shell/modbus/ModbusAnswerOrder.h"

#include <algorithm>

#include "testsys/shell/modbus/ModbusRtu.h"

namespace {

/// Bytes kept of a held answer that comes while no request is out: the longest answer.
constexpr size_t kMaxUnheard = 512;

void PutWord(std::vector<uint8_t>& out, uint16_t w) {
    out.push_back(static_cast<uint8_t>(w >> 8));
    out.push_back(static_cast<uint8_t>(w & 0xFF));
}

bool Begins(std::span<const uint8_t> frame, const TModbusAnswerLook& look) {
    return frame.size() >= look.Head.size() &&
           std::equal(look.Head.begin(), look.Head.end(), frame.begin());
}

}  // namespace

TModbusAnswerLook ModbusAnswerLook(const TModbusRequest& r, size_t length) {
    TModbusAnswerLook look;
    look.Head = {r.Address, r.Function};
    if (IsModbusRead(r.Function)) {
        // A read's answer is as long as its byte count says, whatever the request waits for.
        const auto bytes = static_cast<uint8_t>(2 * r.Count + (r.Function == mfDeviceRead ? 2 : 0));
        look.Head.push_back(bytes);
        look.Length = size_t{bytes} + 5;
        return look;
    }
    PutWord(look.Head, r.Start);
    if (r.Count == 0) PutWord(look.Head, r.Value);  // one register's echo carries its value
    look.Length = std::max<size_t>(1, length);
    return look;
}

void TModbusAnswerOrder::Reset() {
    End();
    recent_.clear();
    unheard_.clear();
}

void TModbusAnswerOrder::Expire(int64_t nowMs) {
    std::erase_if(owed_, [&](const TOwed& t) { return nowMs - t.SentMs >= kOwedMs; });
}

int TModbusAnswerOrder::Owed(const TModbusAnswerLook& look, int64_t nowMs) {
    Expire(nowMs);
    return static_cast<int>(
        std::count_if(owed_.begin(), owed_.end(), [&](const TOwed& t) { return t.Look == look; }));
}

int TModbusAnswerOrder::OthersOwed() const {
    return static_cast<int>(std::count_if(owed_.begin(), owed_.end(), [&](const TOwed& t) {
        return t.Look == look_ && t.Request != serial_;
    }));
}

void TModbusAnswerOrder::Count(const TModbusAnswerLook& look) {
    const auto t =
        std::find_if(owed_.begin(), owed_.end(), [&](const TOwed& o) { return o.Look == look; });
    if (t != owed_.end()) owed_.erase(t);
}

void TModbusAnswerOrder::Begin(const TModbusRequest& request, size_t answerLength, int64_t nowMs) {
    End();
    Expire(nowMs);
    ++serial_;
    out_ = true;
    look_ = ModbusAnswerLook(request, answerLength);
    echo_ = !IsModbusRead(request.Function);
    unheard_.clear();
}

void TModbusAnswerOrder::Sent(int64_t nowMs) {
    Expire(nowMs);
    owed_.push_back({look_, nowMs, serial_});
    ++tries_;
    lastTryMs_ = nowMs;
    doubt_ = ModbusDoubt::None;
}

ModbusAnswerStep TModbusAnswerOrder::Void(ModbusDoubt why) {
    // A frame that no owed try explains: the line holds more than is known, and the frames the
    // request took in count for one less.
    if (why == ModbusDoubt::Foreign) ++distrust_;
    doubt_ = why;
    return ModbusAnswerStep::Void;
}

ModbusAnswerStep TModbusAnswerOrder::Listen(ModbusDoubt why) {
    doubt_ = why;
    return ModbusAnswerStep::Listen;
}

bool TModbusAnswerOrder::Differing() const {
    return std::any_of(frames_.begin(), frames_.end(),
                       [&](const std::vector<uint8_t>& f) { return f != frames_.front(); });
}

ModbusAnswerStep TModbusAnswerOrder::Frame(std::span<const uint8_t> frame, bool good,
                                           int64_t nowMs) {
    Expire(nowMs);
    if (!good) return Void(ModbusDoubt::Spoilt);
    if (!Begins(frame, look_)) return Void(ModbusDoubt::Foreign);
    const int others = OthersOwed();
    // More frames of its look than tries that may have sent them: one came from elsewhere.
    if (heard_ + 1 > tries_ + others) return Void(ModbusDoubt::Foreign);
    ++heard_;
    const std::vector<uint8_t> bytes(frame.begin(), frame.end());
    frames_.push_back(bytes);
    if (others == 0 && distrust_ == 0) NoteAnswer(nowMs - lastTryMs_);
    // Of the frames of this content, at most `others + distrust_` are not the request's own.
    const bool stale = !echo_ && lost_;
    const int needed = others + distrust_ + (stale ? 2 : 1);
    if (std::count(frames_.begin(), frames_.end(), bytes) >= needed) {
        answer_ = bytes;
        return ModbusAnswerStep::Take;
    }
    if (others > 0 || distrust_ > 0) return Listen(ModbusDoubt::Held);
    return Listen(Differing() ? ModbusDoubt::Differ : ModbusDoubt::Try);
}

ModbusAnswerStep TModbusAnswerOrder::Quiet(bool quiet) {
    if (!quiet) ++distrust_;  // bytes all along the wait: the line holds more than is known
    const bool listened =
        doubt_ == ModbusDoubt::Try || doubt_ == ModbusDoubt::Held || doubt_ == ModbusDoubt::Differ;
    if (listened) {
        // Bytes that no try explains may come on every wait: they add one check, not one each.
        if (checks_ >= OthersOwed() + std::min(distrust_, 1) + kMaxChecks)
            return ModbusAnswerStep::Differ;
        ++checks_;
    }
    return ModbusAnswerStep::Check;
}

void TModbusAnswerOrder::End() {
    if (out_) {
        // Each good frame of the look came for one of its owed tries, whichever: the earliest are
        // counted, so that the doubt left lasts as long as any.
        for (int k = 0; k < heard_; ++k) Count(look_);
    }
    out_ = false;
    tries_ = 0;
    lost_ = false;
    frames_.clear();
    heard_ = 0;
    distrust_ = 0;
    checks_ = 0;
    doubt_ = ModbusDoubt::None;
    answer_.clear();
}

size_t TModbusAnswerOrder::OwedFront(std::span<const uint8_t> front,
                                     const TModbusAnswerLook* except) {
    bool undecided = false;
    for (const TOwed& t : owed_) {
        if (except && t.Look == *except) continue;  // the request's own answers
        const std::vector<uint8_t>& head = t.Look.Head;
        const size_t k = std::min(front.size(), head.size());
        if (!std::equal(front.begin(), front.begin() + static_cast<long>(k), head.begin()))
            continue;
        if (front.size() < std::max(head.size(), t.Look.Length)) {
            undecided = true;
            continue;
        }
        const size_t length = t.Look.Length;
        Count(t.Look);  // t is no longer valid
        return length;
    }
    return undecided ? kUndecided : 0;
}

size_t TModbusAnswerOrder::Stray(std::span<const uint8_t> front, int64_t nowMs) {
    Expire(nowMs);
    return OwedFront(front, out_ ? &look_ : nullptr);
}

void TModbusAnswerOrder::Unheard(std::span<const uint8_t> bytes, int64_t nowMs) {
    Expire(nowMs);
    if (owed_.empty()) return;
    unheard_.insert(unheard_.end(), bytes.begin(), bytes.end());
    while (!unheard_.empty() && !owed_.empty()) {
        const size_t n = OwedFront(unheard_, nullptr);
        if (n == kUndecided) break;
        // A held answer goes whole; anything else, a byte at a time, until one may begin.
        unheard_.erase(unheard_.begin(), unheard_.begin() + static_cast<long>(std::max<size_t>(
                                                                1, std::min(n, unheard_.size()))));
    }
    if (owed_.empty() || unheard_.size() > kMaxUnheard) unheard_.clear();
}

void TModbusAnswerOrder::NoteAnswer(int64_t ms) {
    recent_.push_back(std::max<int64_t>(0, ms));
    while (recent_.size() > kRecentAnswers) recent_.pop_front();
}

int TModbusAnswerOrder::QuietMs(int lineMs, int timeOutMs) const {
    int64_t slowest = lineMs;
    for (const int64_t ms : recent_) slowest = std::max(slowest, ms);
    int64_t quiet = slowest + kQuietMarginMs;
    if (timeOutMs > 0) quiet = std::min<int64_t>(quiet, timeOutMs);
    return static_cast<int>(quiet);
}
