#pragma once
// The test set's word that it took a stop.
//
// Every stop the program sends (a run's end, a point's or step's stop, the user's Stop, a
// download's abort) is confirmed by the test set: once the stop has left the port its state is
// asked, and the first status that comes the line's loop time later (it left the test set after
// it took the stop) must show no regime running and no AC or DC output on; the regime's end
// reported after the stop confirms it too, unless a regime the program started before the stop
// has not reported its start or output yet (on a slow line that end may be an earlier
// regime's). One not confirmed is sent again, at most Resends times; a test set that still runs
// is said in one box that names the outputs the program had on since its stop before. An
// output, launch or download the program sends ends the wait: what it starts is stopped in its
// turn. A test set silent meanwhile counts as lost.
//
// A status showing a regime running while the program runs none (nothing that starts one sent
// since its last stop, and that stop confirmed) gets the stop too, and one box says so once the
// test set confirmed it.
//
// The unit holds the rules; the link sends what it asks for and shows its boxes.

#include <cstddef>
#include <cstdint>
#include <string>

#include "testsys/shell/link/TestSetReplies.h"

class TStopConfirmation {
public:
    /// How often a stop not confirmed goes again before the box.
    int Resends = 2;

    // ---- what the program sends ----
    /// Something that starts a regime went out (an output, a launch, a download): the regime is
    /// the program's own, and a stop still waiting for its word is past.
    void RegimeSent();
    /// The outputs (bit k = Ua..Ic) that what went out may put on.
    void OutputsOn(uint8_t outputs) { ownOutputs_ |= outputs; }
    /// A stop went out (at the link's loop time `nowMs`): it waits for the test set's word.
    void StopSent(int64_t nowMs);
    /// A stop held back by a bring-back's silence, whose own stop follows it.
    void StopHeldBack() { ownRun_ = false; }
    /// The stop just sent stops a regime no run of the program began.
    void StrayStopSent();
    /// The wait ends without a word (the port failed, the link is dropped).
    void Drop() { check_ = {}; }

    // ---- the test set's word ----
    /// A status report came at `nowMs` on a line whose loop time is `loopMs`; `lineHeld` while
    /// a download or a bring-back holds the line. True when it shows a regime no run of the
    /// program began, which the link then stops (StrayStopSent).
    bool OnStatus(const TStatusReply& r, int64_t nowMs, int64_t loopMs, bool lineHeld);
    /// A regime-end report came; `startAwaited` while a regime the program started before the
    /// stop has not reported its start or output yet.
    void OnRegimeEnd(bool startAwaited);

    // ---- the wait ----
    enum class Step {
        None,      ///< nothing to do now
        SendStop,  ///< the stop goes again (counted)
        Ask,       ///< the two state requests go out
        LinkLost,  ///< the test set answered nothing: the link counts as lost
        PortGone,  ///< the port is gone: the stop goes when the test set is back
    };
    struct Now {
        int64_t Ms = 0;           ///< the link's loop time
        int64_t LoopMs = 0;       ///< the line's loop time
        int AnswerLimitMs = 0;    ///< how long an answer may take on a line without delay
        int StallTimeoutMs = 0;   ///< how long a stop may stay queued at the port
        bool LineHeld = false;    ///< a download or a bring-back holds the line
        bool PortUsable = false;  ///< the port is open and usable
        size_t Queued = 0;        ///< bytes still queued at the port
        uint64_t Replies = 0;     ///< valid reports so far
    };
    /// The check's next step at the link's tick.
    Step Tick(const Now& now);
    /// Whether a stop waits for the test set's word.
    bool Pending() const { return check_.Pending; }

    // ---- the boxes ----
    enum class Box { None, NotStopped, Stray };
    /// The box the check has to show.
    Box BoxDue() const { return box_; }
    /// Its text, and it is shown no more.
    std::string TakeBoxText();
    /// Whether the box that the test set did not stop is said (or due) and the test set was
    /// not seen idle since.
    bool NotStoppedTold() const { return notStoppedTold_; }
    /// Whether that box was said and the program sent the test set nothing since: its running
    /// regime is no stray one.
    bool NotStoppedSaid() const { return notStoppedSaid_; }
    /// Whether something that starts a regime went out since the program's last stop.
    bool OwnRun() const { return ownRun_; }

private:
    void Confirmed();

    struct Check {
        bool Pending = false;
        bool Asked = false;        // the state requests for it went out
        int Resends = 0;           // the link's own sends of the stop again
        int Unanswered = 0;        // its state requests that got no answer in time
        uint64_t RepliesBase = 0;  // reports counted when it was asked
        int64_t AskedMs = 0;       // loop time it was asked
        int64_t SentMs = 0;        // loop time the stop went out
        bool Running = false;      // its answer showed the regime running
        uint8_t Outputs = 0;       // outputs that may still be on (bit k = Ua..Ic)
        bool Stray = false;        // it stops a regime no run of the program began
    } check_;
    Box box_ = Box::None;
    uint8_t boxOutputs_ = 0;
    bool notStoppedSaid_ = false;
    bool notStoppedTold_ = false;
    // Something that starts a regime went out since the program's last stop, and the outputs
    // it may have on (bit k = Ua..Ic).
    bool ownRun_ = false;
    uint8_t ownOutputs_ = 0;
};
