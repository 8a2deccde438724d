#include "testsys/shell/link/StopConfirmation.h"

#include <algorithm>
#include <utility>

#include "testsys/shell/link/LinkCut.h"
#include "testsys/shell/link/StateRequests.h"

namespace {

/// The six outputs, bit k = Ua..Ic, and their names.
constexpr uint8_t kAllOutputs = 0x3F;
constexpr const char* kOutputNames[6] = {"Ua", "Ub", "Uc", "Ia", "Ib", "Ic"};

bool Runs(const TStatusReply& r) {
    return (r.Flags & StatusRegimeRunning) || r.OutputKind == 1 || r.OutputKind == 2;
}

/// "Могут оставаться включёнными выходы: Ia, Ib." for the outputs (bit k = Ua..Ic).
std::string OutputsText(uint8_t outputs) {
    std::string names;
    for (int k = 0; k < 6; ++k)
        if (outputs & (1u << k)) names += std::string(names.empty() ? "" : ", ") + kOutputNames[k];
    return std::string(kOutputsMayBeOnText) + names + ".";
}

}  // namespace

void TStopConfirmation::RegimeSent() {
    ownRun_ = true;
    notStoppedSaid_ = false;
    cutRun_ = false;
    check_ = {};
}

void TStopConfirmation::LinkLost() {
    cutRun_ = cutRun_ || ownRun_ || check_.Pending || notStoppedTold_;
    lostOutputs_ = OutputsMayBeOn();
}

uint8_t TStopConfirmation::OutputsMayBeOn() const {
    uint8_t outputs = lostOutputs_ | ownOutputs_;
    if (check_.Pending) outputs |= check_.Outputs;
    if (notStoppedTold_) outputs |= boxOutputs_;
    return outputs;
}

std::string TStopConfirmation::OutputsMayBeOnText() const {
    const uint8_t outputs = OutputsMayBeOn();
    return outputs != 0 ? OutputsText(outputs) : std::string();
}

void TStopConfirmation::StopSent(int64_t nowMs, int stopsKnown) {
    if (!check_.Pending) {
        check_ = {};
        check_.Pending = true;
        check_.Outputs = ownOutputs_;
        check_.Base = stopsKnown;
        // A regime its statuses show meanwhile is none of the program's, or one its lost link
        // cut.
        check_.Opening = (!ownRun_ && ownOutputs_ == 0 && !notStoppedTold_) || cutRun_;
    }
    notStoppedSaid_ = false;
    ownRun_ = false;
    ownOutputs_ = 0;
    lastStopMs_ = nowMs;
    // Asked (again) after this stop: an answer to a request sent before it says nothing of it.
    check_.Asked = false;
    check_.Running = check_.Idle = false;
    check_.SentMs = nowMs;
}

void TStopConfirmation::StrayStopSent() {
    check_.Stray = true;
    check_.Outputs = kAllOutputs;
}

TStopConfirmation::Stop TStopConfirmation::OnStatus(const TStatusReply& r, int64_t nowMs,
                                                    uint64_t answered, bool lineHeld,
                                                    bool startAwaited) {
    Stop stop = Stop::None;
    const bool runs = Runs(r);
    if (check_.Pending) {
        if (runs) check_.FoundRunning = true;
        // Judged once its requests went out: every stop is asked about.
        if (check_.Asked) Judge(r, nowMs, answered, startAwaited);
    } else if (!ownRun_ && !lineHeld && runs) {
        if (!notStoppedSaid_)
            stop = Stop::Stray;
        else if (nowMs - lastStopMs_ >= kAgainMs)
            stop = Stop::Again;
    }
    if (!runs) {
        // Seen idle: a test set said not stopped is said stopped, once; a box about it that is
        // still due says nothing true any more.
        if (box_ == Box::NotStopped)
            box_ = Box::None;
        else if (notStoppedTold_ && box_ == Box::None)
            box_ = Box::Stopped;
        notStoppedSaid_ = notStoppedTold_ = false;
        lostOutputs_ = 0;
    }
    return stop;
}

void TStopConfirmation::Judge(const TStatusReply& r, int64_t nowMs, uint64_t answered,
                              bool startAwaited) {
    const bool runs = Runs(r);
    // Sent after the test set took a stop of the check: its count of stops is past the one
    // known when the check began.
    const bool afterStop =
        check_.Base >= 0 && static_cast<int8_t>(static_cast<uint8_t>(r.Stops - check_.Base)) > 0;
    // The answer to the check's requests: a status that counts them (the test set sends
    // statuses of its own at every change as well, and a slow line holds them back).
    const bool answer = answered > check_.AskMark;
    if (r.Flags & StatusReceiving) {
        // The test set takes bytes for a stream: the stop and the requests may still be on
        // their way behind the stream's end (a download's abort), or have gone into a stream
        // that noise began (its bring-back stops the test set). The statuses after this one
        // tell, however long the stream takes.
        check_.AskedMs = nowMs;
        return;
    }
    // A status that comes before the report of an output or launch the program sent before
    // the stop left the test set before it took that, and the stop after it: it tells nothing.
    // The answer comes behind that report: with the report still awaited, the output or launch
    // never reached the test set.
    if (startAwaited) {
        if (answer) check_.StartsLost = true;
        return;
    }
    if (afterStop) {
        ++answers_;
        if (runs)
            check_.Running = true;  // something runs after the stop: it goes again
        else
            Confirmed();
        return;
    }
    if (!answer) return;
    ++answers_;
    if (check_.Base < 0 && !runs) {
        // No count known yet (the port opened a moment before): its answer tells.
        Confirmed();
        return;
    }
    // The stop never reached the test set: it goes again at the tick.
    check_.Running = true;
    check_.Idle = !runs;
}

void TStopConfirmation::Confirmed() {
    if (check_.Stray || (check_.Opening && check_.FoundRunning)) box_ = StrayBox();
    cutRun_ = false;
    check_ = {};
}

TStopConfirmation::Step TStopConfirmation::Tick(const Now& now) {
    Check& c = check_;
    if (!c.Pending || now.LineHeld) return Step::None;
    if (!now.PortUsable) {
        lostOutputs_ |= c.Outputs;
        c = {};
        return Step::PortGone;
    }
    if (c.Running) {
        // The answer showed the stop not taken, and no report that came with it told more.
        if (c.Resends < Resends) {
            // The stop did not reach the test set, or not whole: it goes again.
            ++c.Resends;
            return Step::SendStop;
        }
        if (c.Idle) {
            // An idle test set that takes no stop has nothing on to take off.
            c = {};
            return Step::None;
        }
        // The test set runs on whatever it is sent: the user must switch it off. Its statuses
        // say no more of it, until it is seen idle or the program sends it something again;
        // the box is said once until it is seen idle.
        if (!notStoppedTold_) {
            box_ = Box::NotStopped;
            boxOutputs_ = c.Outputs != 0 ? c.Outputs : kAllOutputs;
        }
        notStoppedSaid_ = true;
        notStoppedTold_ = true;
        c = {};
        return Step::None;
    }
    if (c.Asked) {
        if (std::exchange(c.StartsLost, false)) {
            // The answer came while an output or launch of the program's sent before the stop
            // was still unreported: that never reached the test set; asked again after it.
            c.Asked = false;
            return Step::StartsLost;
        }
        // Nothing at all came since the requests (bytes that wait to be read are something):
        // longer than the test set's own statuses ever leave it silent, it is gone.
        const bool silent = now.Replies == c.RepliesBase && !now.Arriving;
        const int limit = silent && now.SilenceLimitMs > 0
                              ? std::min(now.SilenceLimitMs, now.AnswerLimitMs)
                              : now.AnswerLimitMs;
        if (now.Ms - c.AskedMs < limit + now.LoopMs) return Step::None;
        // No answer in time. A test set that reported nothing is gone (the stop is owed to it
        // when it is back); one that reported lost the answer on the line, or the line is
        // slower than known: asked again, at least twice, until no line the program serves
        // could still bring the answer.
        if (silent || (++c.Unanswered > 2 &&
                       now.Ms - c.FirstAskedMs >= now.AnswerLimitMs + TStateRequests::kQuietMs)) {
            // What the stop was to end may run on when the test set is back.
            cutRun_ = cutRun_ || c.Outputs != 0 || !c.Opening;
            lostOutputs_ |= c.Outputs;
            c = {};
            return Step::LinkLost;
        }
    } else if (now.Queued > 0 && now.Ms - c.SentMs < now.StallTimeoutMs) {
        // The stop is still queued at the port: statuses that come meanwhile left the test set
        // before it, and are no answer.
        return Step::None;
    }
    // Asked again, an answer to the first requests answers as well as one to these.
    if (!c.Asked) {
        c.AskMark = now.RequestMark;
        c.FirstAskedMs = now.Ms;
    }
    c.Asked = true;
    c.RepliesBase = now.Replies;
    c.AskedMs = now.Ms;
    return Step::Ask;
}

std::string TStopConfirmation::TakeBoxText() {
    const Box box = box_;
    box_ = Box::None;
    switch (box) {
        case Box::None:
            return {};
        case Box::Stray:
            return kStrayRegimeText;
        case Box::CutRun:
            return kCutRunText;
        case Box::Stopped:
            return kStoppedAfterAllText;
        case Box::NotStopped:
            break;
    }
    return std::string(kNotStoppedText) + "\n" + OutputsText(boxOutputs_);
}
