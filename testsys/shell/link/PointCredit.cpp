/*
 * Follows a point from its mark to its start. Begin leaves it Pending; then OutputSent ties it to
 * a recorded step, or StartReported gives it a time directly. For a step, OutputApplied notes when
 * the report came, while StartTime reads the start from the list.
 */
#include "testsys/shell/link/PointCredit.h"

#include <algorithm>

void TPointCredit::Begin(int64_t nowMs, bool stepTimeOnly) {
    *this = {};
    mode_ = Mode::Pending;
    sentMs_ = nowMs;
    stepTimeOnly_ = stepTimeOnly;
}

void TPointCredit::OutputSent(int list, size_t index, uint64_t generation, int64_t nowMs,
                              bool live) {
    // A live output may begin a waiting point but not replace the output that began it.
    if (mode_ != Mode::Pending && (mode_ != Mode::OutputStep || live)) return;
    if (mode_ == Mode::Pending && stepTimeOnly_) return;
    mode_ = Mode::OutputStep;
    list_ = list;
    index_ = index;
    generation_ = generation;
    sentMs_ = nowMs;
    // The new output is unreported, so LagMs returns 0 again until OutputApplied.
    startedMs_ = -1;
}

void TPointCredit::StartReported(double time, bool stepTime, int64_t nowMs, int inputs,
                                 bool withoutStop) {
    if (mode_ != Mode::Pending || (stepTimeOnly_ && !stepTime)) return;
    mode_ = Mode::Reported;
    startTime_ = time;
    startedMs_ = nowMs;
    startInputs_ = inputs;
    withoutStop_ = withoutStop;
}

void TPointCredit::OutputApplied(int list, size_t index, uint64_t generation, int64_t nowMs,
                                 int inputs, bool withoutStop) {
    // List, index and generation must all match, or a late report of a replaced output would mark
    // this one as started.
    if (mode_ != Mode::OutputStep || list_ != list || index_ != index || generation_ != generation)
        return;
    startedMs_ = nowMs;
    startInputs_ = inputs;
    withoutStop_ = withoutStop;
}

double TPointCredit::StartTime(const std::function<double(int list, size_t index)>& stepStart,
                               uint64_t generation, double awaited, double lost) const {
    switch (mode_) {
        case Mode::Everything:
            return 0;
        case Mode::Pending:
            return awaited;
        case Mode::Reported:
            return startTime_;
        case Mode::OutputStep:
            break;
    }
    // The lists started anew without a new steady output of the point (never so far), or the
    // point's output left them as one the test set never took: its start will not come.
    if (generation_ != generation) return lost;
    return stepStart(list_, index_);
}

int64_t TPointCredit::LagMs() const {
    if (mode_ == Mode::Everything || startedMs_ < 0) return 0;
    // Sent at 1000 and reported at 1040 gives 40.
    return std::max<int64_t>(0, startedMs_ - sentMs_);
}
