#include "testsys/shell/link/SentSettings.h"

#include "platform/MessageService.h"
#include "platform/SerialPort.h"
#include "testsys/shell/link/TestSetCommands.h"

namespace {

/// How often the sends, the questions and the box are looked at.
constexpr int kTickMs = 10;
/// The test set reports its status on its own after this long without a report.
constexpr int64_t kOwnStatusMs = 500;

/// Commands that stop the test set or start something on it: what goes again goes before them.
bool StopsOrStarts(uint8_t code) {
    switch (code) {
        case CmdStop:
        case CmdACOutput:
        case CmdDCStep:
        case CmdLaunch:
        case CmdLaunchPlayback:
        case CmdWaveform:
        case CmdWaveformTimed:
        case CmdCompositeRegime:
            return true;
        default:
            return false;
    }
}

constexpr unsigned kInputsOutputs = TConfigurationHeld::kAllGroups & ~TConfigurationHeld::kService;

}  // namespace

TSentSettings::TSentSettings(EventLoop* loop)
    : loop_(loop ? loop : &AppLoop()), tick_(kTickMs, {}, loop), boxTimer_(kTickMs, {}, loop) {
    tick_.OnTimer = [this] { Tick(); };
    boxTimer_.OnTimer = [this] { BoxTick(); };
}

void TSentSettings::Send(const Bytes& message) {
    held_.Sent(message);
    tick_.SetEnabled(true);
    line_.Put(message);
}

void TSentSettings::Before(uint8_t code) {
    if (StopsOrStarts(code) && held_.Owed()) SendOwed();
}

void TSentSettings::SendOwed() {
    const unsigned groups = held_.Owed();
    tick_.SetEnabled(true);
    line_.Put(held_.Kept(groups));
    held_.SentAgain(groups);
    if (restart_.Pending()) restartGroups_ |= groups;
}

void TSentSettings::RequestSent(uint64_t statuses, uint64_t answers) {
    held_.Asked(statuses, answers, loop_->NowMs());
}

void TSentSettings::Tick() {
    if (line_.Free()) {
        try {
            if (held_.Owed()) SendOwed();
            // Asked once what went is out (by the next poll, while it goes and nothing waits);
            // again while the answer does not come.
            const bool ask = held_.AskDue() && (hurry_ || !line_.Polling());
            const int64_t limit = line_.AnswerLimitMs() + (line_.Polling() ? 1000 : 0);
            if (!held_.Settled() && (ask || held_.AnswerOverdue(loop_->NowMs(), limit)))
                line_.Ask();
        } catch (const SerialPortError&) {
            // The link finds the port's failure itself; what is owed stays owed.
        }
    }
    SayNotice();
    if (held_.Settled()) {
        hurry_ = false;
        tick_.SetEnabled(false);
    }
}

void TSentSettings::Hurry() {
    if (held_.Settled()) return;
    hurry_ = true;
    tick_.SetEnabled(true);
}

bool TSentSettings::AwaitHeld() {
    if (held_.Holds() || !line_.Free()) return true;
    // What it did not take goes once more, as often as at first.
    held_.TryAgain();
    Hurry();
    Tick();
    const uint64_t stops = line_.Stops();
    const int64_t start = loop_->NowMs();
    const int64_t limit = (held_.Resends + 2) * (line_.AnswerLimitMs() + kOwnStatusMs);
    while (!held_.Settled() && !line_.Gone() && line_.Stops() == stops &&
           loop_->NowMs() - start < limit)
        loop_->Delay(kTickMs);
    return held_.Holds() && line_.Stops() == stops && !line_.Gone();
}

bool TSentSettings::LetsStart() {
    if (!line_.Free()) return true;
    if (held_.Missing() == 0) {
        // What is on its way (a setting a step changes as it begins) goes before it on the
        // line: should the test set not take it, the point goes again.
        if (const unsigned awaiting = held_.Awaiting()) {
            usedAwaiting_ |= awaiting;
            Hurry();
        }
        return true;
    }
    // Known to lack: what it did not take goes once more; what starts now waits for nothing
    // (the run's own waits have waited for the word): it does not go.
    held_.TryAgain();
    Hurry();
    return false;
}

void TSentSettings::OnStatus(const TStatusReply& r, uint64_t statuses) {
    sound_ = (r.Flags & StatusSoundOn) != 0;
    networkSync_ = (r.Flags & StatusNetworkSyncOn) != 0;
    const TConfigurationHeld::Word word = held_.OnStatus(r.Kept, r.Flags, statuses);
    if (held_.Owed()) tick_.SetEnabled(true);
    if (word.Failed) boxTimer_.SetEnabled(true);
    // What the point under way relied on is not there.
    if ((word.Changed || (word.Lost & usedAwaiting_)) && line_.PointLost) line_.PointLost();
    usedAwaiting_ &= ~(word.Taken | word.Lost);
    SayNotice();
}

TTestSetRestart::Cut TSentSettings::Restarted(const TTestSetRestart::Situation& s) {
    held_.Restarted();
    restartGroups_ = 0;
    const TTestSetRestart::Cut cut = restart_.Restarted(s);
    tick_.SetEnabled(true);
    SayNotice();
    return cut;
}

void TSentSettings::SayNotice() {
    if (!restart_.Pending() || !held_.Settled()) return;
    // What went again and was taken; the inputs and outputs are said as one, so not while any
    // of them failed (the box names it).
    const unsigned failed = held_.Failed();
    const unsigned again = restartGroups_ & ~failed;
    const std::string text =
        restart_.TakeNotice((again & kInputsOutputs) != 0 && (failed & kInputsOutputs) == 0,
                            TConfigurationHeld::Names(again & TConfigurationHeld::kService));
    if (line_.Notice) line_.Notice(text);
}

void TSentSettings::BoxTick() {
    if (!held_.BoxDue()) {
        boxTimer_.SetEnabled(false);
        return;
    }
    // A modal box: this handler waits under it while the sends and the questions go on.
    if (showingBox_ || !line_.MayShowBox || !line_.MayShowBox()) return;
    showingBox_ = true;
    const std::string text = held_.TakeBoxText();
    if (!text.empty()) ShowWarning(text);
    showingBox_ = false;
}

std::string TSentSettings::TakeNotTakenText() {
    const unsigned failed = held_.Failed();
    if (failed == 0) return {};
    const std::string text = held_.NotTakenText(failed);
    held_.TakeBoxText();
    return text;
}
