#include "testsys/shell/link/LinkCut.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "platform/EventLoop.h"
#include "platform/MessageService.h"
#include "testsys/shell/link/DataModuleCom.h"

namespace {

/// A box's headline and, on a line of its own, what was cut (when given).
std::string HeadlineAndWhat(const std::string& head, const std::string& what) {
    return what.empty() ? head : head + "\n" + what;
}

}  // namespace

std::string LinkCutHeadline() {
    // The run says the link lost: the stop that ended it does not say it again.
    if (DataModuleCom) DataModuleCom->SilenceSaid();
    // A line whose noise sent the test set off course is no silent line.
    if (DataModuleCom && DataModuleCom->NoiseMet()) return OutputLostHeadline();
    // A test set that took no stop is said once, as the run's end.
    if (DataModuleCom && DataModuleCom->NotStoppedUnsaid())
        return DataModuleCom->TakeNotStoppedText();
    // A silent test set may hold what it had on.
    const std::string on = DataModuleCom ? DataModuleCom->OutputsMayBeOnText() : std::string();
    return HeadlineAndWhat(kNoLinkText, on);
}

std::string LinkCutText(const std::string& what) {
    return HeadlineAndWhat(LinkCutHeadline(), what);
}

void ShowLinkCut(const std::string& what) {
    ShowWarning(LinkCutText(what));
}

std::string OutputLostHeadline(bool restarted) {
    // A test set that took no stop is said once, as the run's end.
    if (DataModuleCom && DataModuleCom->NotStoppedUnsaid())
        return DataModuleCom->TakeNotStoppedText();
    // Settings the test set never took, however often they went: what it lacks is said.
    if (DataModuleCom)
        if (std::string text = DataModuleCom->TakeSettingsNotTakenText(); !text.empty())
            return text;
    if (restarted || (DataModuleCom && DataModuleCom->RestartMet())) return kTestSetRestartedText;
    return kLineNoiseText;
}

void ShowOutputLost(const std::string& what, bool restarted) {
    ShowWarning(HeadlineAndWhat(OutputLostHeadline(restarted), what));
}

bool ShowDownloadFailed(const TDataModuleCom* link, const std::string& what) {
    if (!link) return false;
    if (link->PortUnusable || !link->Connected)
        ShowLinkCut(what);
    else if (link->LoadSpoiled())
        ShowOutputLost(what);
    else
        return false;
    return true;
}

std::string RelayNotResetHeadline() {
    // The stop that ended the run has its word first: a test set that took none of it is what
    // the box says (the relay may simply be under its outputs still).
    TDataModuleCom* link = DataModuleCom;
    if (link && link->StopUnconfirmed()) link->AwaitStopWord();
    if (link && link->NotStoppedUnsaid()) return link->TakeNotStoppedText();
    // Said already, and the test set not seen idle since: the run's end says why it ends.
    if (link && link->NotStoppedTold()) return kNotStoppedText;
    return kRelayNotResetText;
}

void ShowRelayNotReset(const std::string& what) {
    ShowWarning(HeadlineAndWhat(RelayNotResetHeadline(), what));
}

/// The slices a run's pause after its stop is waited in.
constexpr int64_t kPauseSliceMs = 20;

TStopWord PauseAfterStop(TDataModuleCom* link, unsigned pauseMs,
                         const std::function<bool(unsigned ms)>& pause,
                         const std::function<bool()>& goesOn) {
    if (!link) return pauseMs == 0 || pause(pauseMs) ? TStopWord::Go : TStopWord::Ended;
    // The check's box, if it comes to one, is the run's.
    const TDataModuleCom::StopBoxHold hold(*link);
    EventLoop& loop = AppLoop();
    const auto notStopped = [&] { return link->NotStoppedUnsaid() || link->NotStoppedTold(); };
    // The pause in slices, so that a run that ends meanwhile (its Stop) lets its hold go at once,
    // and one whose stop the test set took none of ends as soon as the check says so: outputs
    // that may be on are not left unsaid for the rest of the pause.
    const auto rest = [&](int64_t ms) {
        for (const int64_t end = loop.NowMs() + ms; loop.NowMs() < end;) {
            const int64_t slice = std::min<int64_t>(end - loop.NowMs(), kPauseSliceMs);
            if (!pause(static_cast<unsigned>(slice))) return false;
            if (notStopped()) return true;
        }
        return true;
    };
    for (int64_t wait = pauseMs;;) {
        if (wait > 0 && !rest(wait)) return TStopWord::Ended;
        if (!notStopped() && !link->AwaitStopWord(goesOn)) return TStopWord::Ended;
        if (notStopped()) return TStopWord::NotStopped;
        // The relay rests from the stop the test set took, at the latest the last that went.
        wait = link->LastStopSentMs() + pauseMs - loop.NowMs();
        if (wait <= 0) return TStopWord::Go;
    }
}

std::string StopNotTakenHeadline() {
    TDataModuleCom* link = DataModuleCom;
    if (link && link->NotStoppedUnsaid())
        return HeadlineAndWhat(kLineNoiseText, link->TakeNotStoppedText());
    // Seen idle since (a stop got through at last): the line's noise is what ended the run.
    if (link && !link->NotStoppedTold()) return kLineNoiseText;
    return HeadlineAndWhat(kLineNoiseText, kNotStoppedText);
}

void EndStopNotTaken(const std::string& what, const std::function<void()>& stopRun) {
    std::optional<TDataModuleCom::StopBoxHold> hold;
    if (DataModuleCom) hold.emplace(*DataModuleCom);
    // The box is the run's from here, whatever the test set does while the run ends. Its text
    // is decided once the test set answered the run's last stop: one that took it is stopped;
    // one that did not is said so now, the check sending it again meanwhile.
    stopRun();
    if (DataModuleCom) DataModuleCom->AwaitStopAnswer();
    ShowWarning(HeadlineAndWhat(StopNotTakenHeadline(), what));
}

int InputsClosedAtRest(const TDataModuleCom* link) {
    return link ? std::max(link->BinaryInputs(), 0) : 0;
}

std::string CutPointText(int index, int count) {
    if (index < 0) return "Прервана проверка точки.";
    return "Прервана проверка точки " + std::to_string(index + 1) + " из " + std::to_string(count) +
           ".";
}

std::string CutStepText(int step, int count) {
    std::string text = "Прерван шаг " + std::to_string(step);
    if (count > 0) text += " из " + std::to_string(count);
    return text + ".";
}

namespace {

/// A report this fresh proves the test set (it reports at least every 500 ms).
constexpr int kFreshReportMs = 1000;
/// The longest a point is given beyond its time limit for a late output.
constexpr int64_t kLongestLagMs = 60000;

}  // namespace

bool TestSetAnswers(TDataModuleCom* link) {
    // A test set that noise sent off course is brought back before a point starts.
    if (link && link->OffCourse()) return link->ConfirmAnswering();
    if (!link) return true;
    if (!link->Answering(kFreshReportMs) && !link->ReachTestSet()) return false;
    // The point begins on a test set that holds the settings sent it (its output does not go
    // otherwise).
    link->AwaitSettings();
    return true;
}

bool TestSetConfirmsNoTrip(TDataModuleCom* link) {
    return !link || link->ConfirmAnswering();
}

bool TestSetConfirmsNoTripInItsTime(TDataModuleCom* link, const std::function<bool()>& goesOn) {
    if (!link) return true;
    EventLoop& loop = AppLoop();
    const int64_t due = loop.NowMs();
    // The point's report comes once: a second round at most learns it.
    for (int round = 0;; ++round) {
        const int64_t lag = link->CreditLagMs();
        if (const int64_t left = due + std::min(lag, kLongestLagMs) - loop.NowMs(); left > 0) {
            loop.Delay(static_cast<unsigned>(left));
            if (!goesOn()) return false;
        }
        if (!link->ConfirmAnswering()) return false;
        // The report of the point's output came with the answer: the point runs that long.
        if (round > 0 || link->CreditLagMs() == lag || !goesOn()) return true;
    }
}
