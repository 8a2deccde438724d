#include "testsys/shell/link/LinkBoxes.h"

#include <utility>

#include "testsys/shell/link/LinkCut.h"

namespace {

/// How often the boxes due look for a free turn of the loop.
constexpr int kBoxTickMs = 10;

/// Sets a flag for the life of a scope.
struct FlagGuard {
    bool& flag;
    explicit FlagGuard(bool& f) : flag(f) { flag = true; }
    ~FlagGuard() { flag = false; }
};

}  // namespace

TLinkBoxes::TLinkBoxes(TStopConfirmation& stops, EventLoop* loop, std::function<bool()> lineHeld,
                       std::function<bool()> runHolds)
    : stops_(stops),
      loop_(loop ? loop : &AppLoop()),
      lineHeld_(std::move(lineHeld)),
      runHolds_(std::move(runHolds)),
      timer_(kBoxTickMs, {}, loop) {
    timer_.OnTimer = [this] { Tick(); };
}

void TLinkBoxes::LineError(bool error, bool lineBreak) {
    // An error that comes while a box of its kind is due or open is said by that box.
    if (lineErrorShown_) return;
    if (error) lineErrorDue_ = true;
    if (lineBreak) lineBreakDue_ = true;
    timer_.SetEnabled(true);
}

void TLinkBoxes::SayIfSilent(const std::string& what) {
    if (!stops_.Pending()) return;
    silentStop_ = true;
    silentText_ = what;
}

void TLinkBoxes::SilenceSaid() {
    silenceSaid_ = true;
    silentStop_ = silentDue_ = false;
    silentText_.clear();
}

void TLinkBoxes::SaySilentStop() {
    if (!std::exchange(silentStop_, false)) return;
    // Its box says the silence.
    silenceSaid_ = silentDue_ = true;
    timer_.SetEnabled(true);
}

void TLinkBoxes::SaySilent() {
    if (silenceSaid_ || stops_.OutputsMayBeOnText().empty()) return;
    silentStop_ = false;
    silenceSaid_ = silentDue_ = true;
    timer_.SetEnabled(true);
}

void TLinkBoxes::ShowWhenFree(MsgKind kind, std::function<std::string()> text) {
    later_.push_back({kind, std::move(text)});
    timer_.SetEnabled(true);
}

bool TLinkBoxes::Free() const {
    return !showing_ && !lineHeld_() && loop_->WaitsUnderWay() == 0;
}

void TLinkBoxes::Tick() {
    // Shown from this timer, not from the report, the port's handler or the check that decided
    // it: the check's timer and the reports go on under the box, and this timer's handler waits
    // meanwhile. The box comes at the first turn of the loop that holds no wait.
    if (!Free()) return;
    FlagGuard showing(showing_);
    if (!ShowNext()) timer_.SetEnabled(false);
}

bool TLinkBoxes::ShowNext() {
    const TStopConfirmation::Box box = stops_.BoxDue();
    // The link's own wait while a run waits for the stop's word: its box is the run's.
    const bool linkHeld = runHolds_();
    if (!linkHeld && (lineErrorDue_ || lineBreakDue_)) {
        // A port error: both may come of one, in this order.
        FlagGuard shown(lineErrorShown_);
        if (std::exchange(lineErrorDue_, false)) ShowError(ComPortErrorText);
        if (std::exchange(lineBreakDue_, false)) ShowError(ComPortBreakText);
        return true;
    }
    if (!linkHeld && silentDue_) {
        // A silent test set: what it may have on, as the link knows it now.
        silentDue_ = false;
        std::string text = kNoLinkText;
        if (const std::string on = stops_.OutputsMayBeOnText(); !on.empty()) text += "\n" + on;
        if (const std::string what = std::exchange(silentText_, {}); !what.empty())
            text += "\n" + what;
        ShowWarning(text);
        return true;
    }
    // The word that a test set said not stopped has stopped comes after the box it follows,
    // which a run may have shown as its own.
    const bool stopBox = box != TStopConfirmation::Box::None &&
                         !(box == TStopConfirmation::Box::Stopped && BoxesStanding() > 0);
    if (!linkHeld && stopBox) {
        // A test set that may have its outputs on is an error; one stopped is said plainly.
        const std::string text = stops_.TakeBoxText();
        if (box == TStopConfirmation::Box::NotStopped)
            ShowError(text);
        else if (box == TStopConfirmation::Box::Stopped)
            ShowInfo(text);
        else
            ShowWarning(text);
        return true;
    }
    if (!later_.empty()) {
        const Later next = std::move(later_.front());
        later_.pop_front();
        if (const std::string text = next.Text ? next.Text() : std::string(); !text.empty())
            ShowMessageBox(text, next.Kind);
        return true;
    }
    // Something held back still keeps the timer on.
    return (linkHeld && (lineErrorDue_ || lineBreakDue_ || silentDue_ || stopBox)) ||
           box == TStopConfirmation::Box::Stopped;
}
