#pragma once
// The link's boxes, and those that windows open from the link's reports and the port's
// callbacks: each opens from a timer of its own at the first turn of the loop that holds no
// wait of the program's. A box is modal and the loop runs under it, but a wait under way below
// it (a run's point with its output on, its pause, a download's wait for its load) would stand
// until the box is answered; and a box opened from a report or a port callback opens inside
// whatever wait read that report.
//
// The link's own are a port error's, the stop's check's (TStopConfirmation::Box) and that of a
// test set found silent while outputs may be on at it (SayIfSilent, SaySilent). Their texts are
// decided when they open, from what the link knows then. None opens over another of its own
// (the next follows it), nor in the middle of a download or a bring-back's silence; the stop
// check's and the silent test set's wait, too, while a run holds them to show as its own
// (TDataModuleCom::StopBoxHold).

#include <deque>
#include <functional>
#include <string>

#include "platform/EventLoop.h"
#include "platform/MessageService.h"
#include "testsys/shell/link/StopConfirmation.h"

/// Texts of the port's errors.
inline constexpr const char* ComPortErrorText = "Ошибка COM-порта!";
inline constexpr const char* ComPortBreakText = "Разрыв связи с COM-портом!";

class TLinkBoxes {
public:
    /// The boxes of `stops`; `lineHeld` says whether a download or a bring-back holds the line,
    /// `runHolds` whether a run holds the stop's box as its own.
    TLinkBoxes(TStopConfirmation& stops, EventLoop* loop, std::function<bool()> lineHeld,
               std::function<bool()> runHolds);

    /// The stop check decided a box: shown when the loop is free.
    void StopBoxDue() { timer_.SetEnabled(true); }
    /// A port error: its box (and a line break's) due, unless one of them is open.
    void LineError(bool error, bool lineBreak);

    /// The stop just sent ends a run: should its check find the test set silent, one box says
    /// "Нет связи с устройством!", the outputs it may hold, and `what` on a line of its own.
    void SayIfSilent(const std::string& what);
    /// Whether the stop under check ends a run that asked for its silence to be said.
    bool SilentStopAsked() const { return silentStop_; }
    /// A regime of the program's own went out: the stop before it ended no run any more.
    void ForgetSilentStop() { silentStop_ = false; }
    /// A run said the link lost in its own box: the stop that ended it says it no more, nor
    /// does the link's box of a silent test set.
    void SilenceSaid();
    /// The test set was heard: a silence after this is a new one, and a box of the silence
    /// before that has not opened yet says nothing true any more (the link is back; a stop owed
    /// to it goes now, and its check says what the test set still runs).
    void Heard() {
        silenceSaid_ = false;
        silentDue_ = false;
        silentText_.clear();
    }
    /// The check of a stop that ended a run found the test set silent: its box due, if asked
    /// for.
    void SaySilentStop();
    /// The test set fell silent: unless a run said so since it was last heard, or a box about
    /// it is due already, "Нет связи с устройством!" and the outputs it may hold.
    void SaySilent();

    /// A window's box of a report or a port callback: opens as the link's do, with the text
    /// `text` gives when it opens (nothing when empty), in the order they came.
    void ShowWhenFree(MsgKind kind, std::function<std::string()> text);
    /// Whether one of these boxes is open.
    bool Showing() const { return showing_; }

private:
    void Tick();
    /// Whether nothing holds the boxes back now: no wait, no download, none of ours open.
    bool Free() const;
    /// Shows the first box due; false when none is.
    bool ShowNext();

    TStopConfirmation& stops_;
    EventLoop* loop_;
    std::function<bool()> lineHeld_, runHolds_;
    Timer timer_;
    bool showing_ = false;
    bool lineErrorDue_ = false, lineBreakDue_ = false, lineErrorShown_ = false;
    // A run ended with the stop under check: a silent test set is said, with the run's text;
    // and that box due.
    bool silentStop_ = false;
    bool silentDue_ = false;
    std::string silentText_;
    bool silenceSaid_ = false;  // since the test set was last heard
    struct Later {
        MsgKind Kind;
        std::function<std::string()> Text;
    };
    std::deque<Later> later_;
};
