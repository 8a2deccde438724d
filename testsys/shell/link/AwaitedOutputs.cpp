/*
 * Sorts each report of an applied output into awaited, late or stray. Take looks first in the
 * queue of the report's list, then among the checks that Retire set aside, and otherwise leaves
 * the match Stray. An output leaves its queue only through Take or Retire, and only an awaited
 * match adds a loop time.
 */
#include "testsys/shell/link/AwaitedOutputs.h"

#include <algorithm>

namespace {

/// How many of the last outputs' loop times tell the line's.
constexpr size_t kLoopTimesKept = 8;
/// How many checks of outputs whose wait ended are remembered for their late reports.
constexpr size_t kRetiredChecksKept = 32;

}  // namespace

TAwaitedOutputs::Match TAwaitedOutputs::Take(int list, uint16_t check, int64_t nowMs) {
    Match m;
    auto& awaited = awaited_[list];
    const auto match = std::find_if(awaited.begin(), awaited.end(),
                                    [&](const AwaitedOutput& o) { return o.Check == check; });
    if (match == awaited.end()) {
        const auto retired = std::find(retiredChecks_.begin(), retiredChecks_.end(), check);
        if (retired != retiredChecks_.end()) {
            // Removes a single entry, so a check retired twice covers two late reports.
            retiredChecks_.erase(retired);
            m.What = Match::Kind::Late;
        }
        return m;
    }
    m.What = Match::Kind::Awaited;
    m.Output = *match;
    // Copied before the erase below drops them with the match: with A, B, C awaited and B
    // reported, PassedOver is A and only C still waits.
    m.PassedOver.assign(awaited.begin(), match);
    loopTimesMs_.push_back(nowMs - match->SentMs);
    if (loopTimesMs_.size() > kLoopTimesKept) loopTimesMs_.pop_front();
    awaited.erase(awaited.begin(), match + 1);
    return m;
}

std::vector<AwaitedOutput> TAwaitedOutputs::Retire() {
    std::vector<AwaitedOutput> retired;
    for (auto& awaited : awaited_) {
        for (const AwaitedOutput& out : awaited) {
            retiredChecks_.push_back(out.Check);
            retired.push_back(out);
        }
        awaited.clear();
    }
    while (retiredChecks_.size() > kRetiredChecksKept) retiredChecks_.pop_front();
    return retired;
}

int64_t TAwaitedOutputs::LineLoopMs() const {
    return loopTimesMs_.empty() ? 0 : *std::max_element(loopTimesMs_.begin(), loopTimesMs_.end());
}
