#include "testsys/shell/link/StateRequests.h"

#include <algorithm>

void TStateRequests::Sent(int64_t nowMs) {
    ++ceiling_;
    lastSentMs_ = nowMs;
}

void TStateRequests::OnStatus(uint16_t asked, bool restarted, int64_t nowMs) {
    if (!known_) {
        // The counts of the test set begin here: the requests sent so far may all be on their
        // way still.
        known_ = true;
        last_ = asked;
        answered_ = 0;
    } else if (restarted) {
        // Its count began again: what it counts now are requests taken since it was switched on,
        // some of them sent before. Whoever waited for an answer has heard of the restart.
        const uint64_t onTheirWay = ceiling_ - std::min(ceiling_, answered_);
        answered_ = ceiling_ + asked;
        ceiling_ = std::max(ceiling_ + onTheirWay, answered_);
        last_ = asked;
    } else {
        answered_ += static_cast<uint16_t>(asked - last_);
        last_ = asked;
    }
    // Counted past what the program sent: line noise taken for a request.
    ceiling_ = std::max(ceiling_, answered_);
    // Nothing of the program's can be on its way any more: the requests still unanswered were
    // lost, and the count is the test set's own.
    if (nowMs - lastSentMs_ >= kQuietMs) answered_ = ceiling_;
}

int TStateRequests::Batch() const {
    const uint64_t unanswered = ceiling_ - std::min(ceiling_, answered_);
    return static_cast<int>(std::clamp<uint64_t>(unanswered + 1, 2, 16));
}
