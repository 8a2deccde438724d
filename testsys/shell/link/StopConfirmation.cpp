#include "testsys/shell/link/StopConfirmation.h"

#include "testsys/shell/link/LinkCut.h"

namespace {

/// The six outputs, bit k = Ua..Ic, and their names.
constexpr uint8_t kAllOutputs = 0x3F;
constexpr const char* kOutputNames[6] = {"Ua", "Ub", "Uc", "Ia", "Ib", "Ic"};
constexpr const char* kStrayRegimeText =
    "Установка выполняла режим, которого программа не запускала!\nРежим остановлен.";

bool Runs(const TStatusReply& r) {
    return (r.Flags & StatusRegimeRunning) || r.OutputKind == 1 || r.OutputKind == 2;
}

}  // namespace

void TStopConfirmation::RegimeSent() {
    ownRun_ = true;
    notStoppedSaid_ = false;
    check_ = {};
}

void TStopConfirmation::StopSent(int64_t nowMs) {
    notStoppedSaid_ = false;
    ownRun_ = false;
    if (!check_.Pending) {
        check_ = {};
        check_.Pending = true;
        check_.Outputs = ownOutputs_;
    }
    ownOutputs_ = 0;
    // Asked (again) after this stop: an answer to a request sent before it says nothing of it.
    check_.Asked = false;
    check_.Running = false;
    check_.SentMs = nowMs;
}

void TStopConfirmation::StrayStopSent() {
    check_.Stray = true;
    check_.Outputs = kAllOutputs;
}

bool TStopConfirmation::OnStatus(const TStatusReply& r, int64_t nowMs, int64_t loopMs,
                                 bool lineHeld) {
    bool stray = false;
    // The status that answers the check: one that comes the line's loop time after its
    // requests left the test set after it took them, and the stop before them. The test set
    // sends statuses of its own at every change, so the ones before it are not counted.
    if (check_.Pending && check_.Asked && nowMs - check_.AskedMs >= loopMs) {
        if (r.Flags & StatusReceiving) {
            // The test set takes bytes for a stream: the stop may still be on its way behind
            // the stream's end (a download's abort), or have gone into a stream that noise
            // began (its bring-back stops the test set). The statuses after this one tell,
            // however long the stream takes.
            check_.AskedMs = nowMs;
        } else if (Runs(r)) {
            // Sent again at the tick, unless a report that came with this one ended the regime.
            check_.Running = true;
        } else {
            Confirmed();
        }
    } else if (!check_.Pending && !ownRun_ && !lineHeld && !notStoppedSaid_ && Runs(r)) {
        stray = true;
    }
    if (!Runs(r)) notStoppedSaid_ = notStoppedTold_ = false;
    return stray;
}

void TStopConfirmation::OnRegimeEnd(bool startAwaited) {
    // The regime ended after the stop went out, and nothing started since (that would have
    // ended the wait): the stop is confirmed.
    if (check_.Pending && !startAwaited) Confirmed();
}

void TStopConfirmation::Confirmed() {
    if (check_.Stray) box_ = Box::Stray;
    check_ = {};
}

TStopConfirmation::Step TStopConfirmation::Tick(const Now& now) {
    Check& c = check_;
    if (!c.Pending || now.LineHeld) return Step::None;
    if (!now.PortUsable) {
        c = {};
        return Step::PortGone;
    }
    if (c.Running) {
        // The answer showed the regime running, and no report that came with it ended it.
        if (c.Resends < Resends) {
            // The stop did not reach the test set, or not whole: it goes again.
            ++c.Resends;
            return Step::SendStop;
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
        if (now.Ms - c.AskedMs < now.AnswerLimitMs + now.LoopMs) return Step::None;
        // No answer in time. A test set that reported nothing is gone (the stop is owed to it
        // when it is back); one that reported lost the answer on the line: asked again, twice.
        if (now.Replies == c.RepliesBase || ++c.Unanswered > 2) {
            c = {};
            return Step::LinkLost;
        }
    } else if (now.Queued > 0 && now.Ms - c.SentMs < now.StallTimeoutMs) {
        // The stop is still queued at the port: statuses that come meanwhile left the test set
        // before it, and are no answer.
        return Step::None;
    }
    c.Asked = true;
    c.RepliesBase = now.Replies;
    c.AskedMs = now.Ms;
    return Step::Ask;
}

std::string TStopConfirmation::TakeBoxText() {
    const Box box = box_;
    box_ = Box::None;
    if (box == Box::None) return {};
    if (box == Box::Stray) return kStrayRegimeText;
    std::string names;
    for (int k = 0; k < 6; ++k)
        if (boxOutputs_ & (1u << k))
            names += std::string(names.empty() ? "" : ", ") + kOutputNames[k];
    return std::string(kNotStoppedText) + "\n" + kOutputsMayBeOnText + names + ".";
}
