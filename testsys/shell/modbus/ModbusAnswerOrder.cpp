#include "testsys/shell/modbus/ModbusAnswerOrder.h"

#include <algorithm>

#include "testsys/shell/modbus/ModbusRtu.h"

namespace {

/// Bytes kept of a late answer that comes while no request is out: the longest answer.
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
        look.Head.push_back(
            static_cast<uint8_t>(2 * r.Count + (r.Function == mfDeviceRead ? 2 : 0)));
    } else {
        PutWord(look.Head, r.Start);
        if (r.Count == 0) PutWord(look.Head, r.Value);  // one register's echo carries its value
    }
    look.Length = std::max<size_t>(1, length);
    return look;
}

std::vector<uint8_t> ModbusRequestKey(const TModbusRequest& r) {
    std::vector<uint8_t> key = {r.Address, r.Function};
    PutWord(key, r.Start);
    PutWord(key, r.Count);
    if (r.Count == 0) PutWord(key, r.Value);
    return key;
}

void TModbusAnswerOrder::Reset() {
    ForgetOwed();
    recent_.clear();
}

void TModbusAnswerOrder::ForgetOwed() {
    open_.clear();
    quieted_.clear();
    unheard_.clear();
}

void TModbusAnswerOrder::Begin(const TModbusRequest& request, size_t answerLength) {
    End();
    out_ = true;
    look_ = ModbusAnswerLook(request, answerLength);
    key_ = ModbusRequestKey(request);
    unheard_.clear();
}

void TModbusAnswerOrder::Sent(int64_t nowMs) {
    const bool check = checkDue_;
    if (check) {
        // The line was quiet for longer than an answer takes now: whatever the tries before
        // this one were to get has come.
        for (const TTry& t : open_) doubted_.push_back({t.Look, t.Key});
        for (const TSettled& s : doubted_)
            if (std::find(quieted_.begin(), quieted_.end(), s) == quieted_.end())
                quieted_.push_back(s);
        doubted_.clear();
        open_.clear();
        checkDue_ = false;
    }
    open_.push_back({look_, key_, nowMs, check});
    heardSinceTry_ = false;
    silentTimeOut_ = false;
    holding_ = false;
    held_.clear();
    doubt_ = ModbusDoubt::None;
}

ModbusAnswerStep TModbusAnswerOrder::Void(ModbusDoubt why) {
    // Nothing heard so far for the request is trusted; after a frame that no order explains,
    // the line holds answers: the next one is taken only once it is quiet after it.
    voided_ = voided_ || why == ModbusDoubt::Foreign;
    mine_.clear();
    holding_ = false;
    held_.clear();
    doubt_ = why;
    return ModbusAnswerStep::Void;
}

ModbusAnswerStep TModbusAnswerOrder::Listen(ModbusDoubt why) {
    doubt_ = why;
    return ModbusAnswerStep::Listen;
}

bool TModbusAnswerOrder::MustHold() const {
    if (voided_) return true;
    return std::any_of(quieted_.begin(), quieted_.end(),
                       [&](const TSettled& s) { return s.Look == look_ && s.Key != key_; });
}

ModbusAnswerStep TModbusAnswerOrder::Frame(std::span<const uint8_t> frame, bool good,
                                           int64_t nowMs) {
    heardSinceTry_ = true;
    // Nothing may follow the answer of the latest try: the line holds answers.
    if (holding_) return Void(ModbusDoubt::Foreign);
    if (!good) return Void(ModbusDoubt::Spoilt);
    if (!Begins(frame, look_)) return Void(ModbusDoubt::Foreign);
    // The earliest open try the frame may answer; the ones before it are settled.
    const auto first =
        std::find_if(open_.begin(), open_.end(), [&](const TTry& t) { return t.Look == look_; });
    if (first == open_.end()) return Void(ModbusDoubt::Foreign);
    const TTry taken = *first;
    open_.erase(open_.begin(), first + 1);
    int64_t latest = taken.SentMs;
    bool owner = taken.Key == key_;
    int others = 0;  // later open tries it may answer instead
    for (const TTry& t : open_)
        if (t.Look == look_) {
            ++others;
            latest = std::max(latest, t.SentMs);
            owner = owner && t.Key == key_;
        }
    const std::vector<uint8_t> bytes(frame.begin(), frame.end());
    const bool known = std::find(mine_.begin(), mine_.end(), bytes) != mine_.end();
    if (!owner) {
        // Given to the earlier request's try in the earliest order, the frame may still be the
        // request's: a check settles that try by a quiet line, not by its answer.
        if (taken.Key != key_) doubted_.push_back({taken.Look, taken.Key});
        NoteAnswer(nowMs - latest);
        return Listen(ModbusDoubt::Owner);
    }
    if (others > 0) {
        if (!mine_.empty() && !known) differed_ = true;
        mine_.push_back(bytes);
        NoteAnswer(nowMs - latest);
        return Listen(ModbusDoubt::Try);
    }
    // It answers the latest try.
    NoteAnswer(nowMs - taken.SentMs);
    if (taken.Check && !mine_.empty() && !known) {
        differed_ = true;
        mine_.push_back(bytes);
        return Listen(ModbusDoubt::Differ);
    }
    if (MustHold()) {
        holding_ = true;
        heardInHold_ = false;
        held_ = bytes;
        return Listen(ModbusDoubt::Held);
    }
    answer_ = bytes;
    return ModbusAnswerStep::Take;
}

ModbusAnswerStep TModbusAnswerOrder::Quiet(bool quiet) {
    // Bytes after the answer of the latest try: the line holds answers.
    if (holding_ && (!quiet || heardInHold_)) return Void(ModbusDoubt::Foreign);
    if (holding_) {
        holding_ = false;
        answer_ = std::move(held_);
        held_.clear();
        return ModbusAnswerStep::Take;
    }
    if (!quiet) voided_ = true;  // the try goes at the bound: its answer is held
    if (doubt_ == ModbusDoubt::Differ && checks_ >= kMaxChecks) return ModbusAnswerStep::Differ;
    if (doubt_ == ModbusDoubt::Try || doubt_ == ModbusDoubt::Owner || doubt_ == ModbusDoubt::Differ)
        ++checks_;
    checkDue_ = true;
    return ModbusAnswerStep::Check;
}

void TModbusAnswerOrder::TimedOut() {
    // The try stays open: its answer may still come, before the repeat's.
    silentTimeOut_ = !heardSinceTry_;
}

void TModbusAnswerOrder::End() {
    if (out_ && !answer_.empty()) {
        // A frame taken in order answers a later try than any of another look: what those
        // still had to get has come.
        std::erase_if(quieted_, [&](const TSettled& s) { return s.Look != look_; });
    }
    out_ = false;
    mine_.clear();
    doubted_.clear();
    held_.clear();
    holding_ = false;
    voided_ = false;
    checkDue_ = false;
    checks_ = 0;
    differed_ = false;
    doubt_ = ModbusDoubt::None;
    answer_.clear();
}

void TModbusAnswerOrder::Fail() {
    if (out_ && silentTimeOut_) open_.clear();  // the line has held nothing for a time-out
    answer_.clear();
    End();
}

size_t TModbusAnswerOrder::OpenFront(std::span<const uint8_t> front,
                                     const TModbusAnswerLook* except) {
    bool undecided = false;
    for (auto t = open_.begin(); t != open_.end(); ++t) {
        if (except && t->Look == *except) continue;  // the request's own answers
        const std::vector<uint8_t>& head = t->Look.Head;
        const size_t k = std::min(front.size(), head.size());
        if (!std::equal(front.begin(), front.begin() + static_cast<long>(k), head.begin()))
            continue;
        if (front.size() < std::max(head.size(), t->Look.Length)) {
            undecided = true;
            continue;
        }
        const size_t length = t->Look.Length;
        open_.erase(open_.begin(), t + 1);  // in order, the tries before it have had theirs
        return length;
    }
    return undecided ? kUndecided : 0;
}

size_t TModbusAnswerOrder::Stray(std::span<const uint8_t> front) {
    return OpenFront(front, out_ ? &look_ : nullptr);
}

void TModbusAnswerOrder::Unheard(std::span<const uint8_t> bytes) {
    if (open_.empty()) return;
    unheard_.insert(unheard_.end(), bytes.begin(), bytes.end());
    while (!unheard_.empty() && !open_.empty()) {
        const size_t n = OpenFront(unheard_, nullptr);
        if (n == kUndecided) break;
        // A late answer goes whole; anything else, a byte at a time, until one may begin.
        unheard_.erase(unheard_.begin(), unheard_.begin() + static_cast<long>(std::max<size_t>(
                                                                1, std::min(n, unheard_.size()))));
    }
    if (open_.empty() || unheard_.size() > kMaxUnheard) unheard_.clear();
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

int TModbusAnswerOrder::Open(const TModbusAnswerLook& look) const {
    return static_cast<int>(
        std::count_if(open_.begin(), open_.end(), [&](const TTry& t) { return t.Look == look; }));
}
