#include "testsys/shell/link/SentSettings.h"

#include <algorithm>

#include "platform/MessageService.h"
#include "platform/SerialPort.h"
#include "testsys/shell/link/TestSetCommands.h"

namespace {

/// How often the sends, the questions and the box are looked at.
constexpr int kTickMs = 10;
/// Requests that go at once after a send: one lost on the line costs no time.
constexpr int kRequests = 2;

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

TSentSettings::TSentSettings(EventLoop* loop, const TStateRequests& requests)
    : loop_(loop ? loop : &AppLoop()),
      requests_(requests),
      tick_(kTickMs, {}, loop),
      boxTimer_(kTickMs, {}, loop) {
    tick_.OnTimer = [this] { Tick(); };
    boxTimer_.OnTimer = [this] { BoxTick(); };
}

void TSentSettings::Send(const Bytes& message) {
    // What an earlier run of the program left the test set is not looked at: the session
    // begins before the first settings go.
    if (!sessionBegun_ && line_.BeginSession) line_.BeginSession();
    held_.Sent(message, requests_.Mark());
    tick_.SetEnabled(true);
    line_.Put(message);
}

void TSentSettings::Before(uint8_t code) {
    if (StopsOrStarts(code) && held_.Owed()) SendOwed();
}

void TSentSettings::SendOwed() {
    const unsigned groups = held_.Owed();
    tick_.SetEnabled(true);
    const uint64_t mark = requests_.Mark();
    line_.Put(held_.Kept(groups));
    held_.SentAgain(groups, mark);
    if (restart_.Pending()) restartGroups_ |= groups;
}

void TSentSettings::SessionBegun() {
    sessionBegun_ = true;
    if (held_.KeptGroups() == 0) return;
    held_.Restarted();
    tick_.SetEnabled(true);
}

void TSentSettings::Tick() {
    if (line_.Free()) {
        try {
            if (held_.Owed()) SendOwed();
            // Asked as soon as what went is out; again, with as many requests as may have been
            // lost, while the answer does not come.
            if (held_.AskDue(requests_.Mark()))
                line_.Ask(kRequests);
            else if (held_.Awaiting() &&
                     loop_->NowMs() - requests_.LastSentMs() >= line_.AnswerLimitMs())
                line_.Ask(requests_.Batch());
        } catch (const SerialPortError&) {
            // The link finds the port's failure itself; what is owed stays owed.
        }
    }
    SayNotice();
    if (held_.Settled()) tick_.SetEnabled(false);
}

void TSentSettings::Hurry() {
    if (!held_.Settled()) tick_.SetEnabled(true);
}

bool TSentSettings::AwaitWord() {
    Hurry();
    Tick();
    const uint64_t stops = line_.Stops();
    // A round: the send, its answer, the send again. An answer may take as long as the slowest
    // line the program serves; each round ends as soon as it comes.
    const int64_t limit = (held_.Resends + 1) * (line_.AnswerLimitMs() + TStateRequests::kQuietMs);
    const int64_t start = loop_->NowMs();
    while (!held_.Settled() && !line_.Gone() && line_.Stops() == stops &&
           loop_->NowMs() - start < limit)
        loop_->Delay(kTickMs);
    return held_.Holds() && line_.Stops() == stops && !line_.Gone();
}

bool TSentSettings::AwaitHeld() {
    if (held_.Holds() || !line_.Free()) return true;
    // What it did not take goes once more, as often as at first.
    held_.TryAgain();
    return AwaitWord();
}

bool TSentSettings::LetsStart() {
    if (held_.Holds() || !line_.Free()) return true;
    if (held_.Failed() || waiting_) {
        // Known to lack, however often it went: it goes once more, and what starts now does
        // not go (the run finds it never taken). An output asked for while another waits for
        // the word would pass it on the line.
        if (held_.Failed()) held_.TryAgain();
        Hurry();
        return false;
    }
    // On its way: what starts now waits for the answer (what went again goes before it).
    waiting_ = true;
    const bool held = AwaitWord();
    waiting_ = false;
    return held;
}

void TSentSettings::OnStatus(const TStatusReply& r) {
    sound_ = (r.Flags & StatusSoundOn) != 0;
    networkSync_ = (r.Flags & StatusNetworkSyncOn) != 0;
    const TConfigurationHeld::Word word = held_.OnStatus(r, requests_.Answered());
    if (held_.Owed()) tick_.SetEnabled(true);
    if (word.Failed) boxTimer_.SetEnabled(true);
    // What the point under way relied on is not there.
    if (word.Changed && line_.PointLost) line_.PointLost();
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
