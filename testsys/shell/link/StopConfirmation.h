#pragma once
// The test set's word that it took a stop.
//
// Every stop the program sends (a run's end, a point's or step's stop, the user's Stop, a
// download's abort) is confirmed by the test set: once the stop has left the port its state is
// asked. Only a status the test set sent after it took a stop of the check confirms it: one
// whose count of stops taken is past the count the statuses showed when the check began (never
// by when it comes), and that came after the reports of the program's outputs and launches sent
// before the stop (on a slow line a status may have left the test set before it took one). It
// must show no regime running and no AC or DC output on. The status that counts the check's
// state requests (TStateRequests) is their answer, however slow the line: one that shows the
// stop not taken (the regime running, or no stop counted) has it sent again, at most Resends times;
// a test set that still runs then is said in one box that names the outputs the program had on
// since its stop before (an idle one is left so, nothing said). An output, launch or download the
// program sends ends the wait: what it starts is stopped in its turn. A test set silent meanwhile
// counts as lost.
//
// A test set said not stopped gets the stop again, at most once a second, while its statuses
// show a regime that no run of the program began since; seen idle, it is said once. A status
// showing a regime running while the program runs none (nothing that starts one sent since its
// last stop, and that stop confirmed), or during a stop sent while it ran none, is a regime
// left on by something else (a session before the program started, a run the lost link cut,
// noise taken for a command): it is stopped too, and one box says so once the test set
// confirmed it.
//
// The unit holds the rules; the link sends what it asks for and shows its boxes.

#include <cstddef>
#include <cstdint>
#include <string>

#include "testsys/shell/link/TestSetReplies.h"

/// The boxes of a regime no run of the program began, of one a lost link cut, and of a test set
/// said not stopped that is seen idle; each stopped.
inline constexpr const char* kStrayRegimeText =
    "Установка выполняла режим, которого программа не запускала!\nРежим остановлен.";
inline constexpr const char* kCutRunText =
    "Установка выполняла режим, прерванный потерей связи!\nРежим остановлен.";
inline constexpr const char* kStoppedAfterAllText = "Установка остановлена.";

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
    /// `stopsKnown` is the count of stops taken the statuses showed so far (-1 none).
    void StopSent(int64_t nowMs, int stopsKnown);
    /// A stop held back by a bring-back's silence, whose own stop follows it.
    void StopHeldBack() { ownRun_ = false; }
    /// The stop just sent stops a regime no run of the program began.
    void StrayStopSent();
    /// The wait ends without a word (the port failed, the link is dropped).
    void Drop() { check_ = {}; }
    /// The link was lost: a regime found running when it is back may be one of the program's
    /// runs it cut, and the outputs the program had on may be on still.
    void LinkLost();
    /// The test set was switched off and on: its count of stops began again.
    void TestSetRestarted() { check_.Base = -1; }

    // ---- the test set's word ----
    /// What a status asks of the link.
    enum class Stop {
        None,
        Stray,  ///< a regime no run of the program began: stopped (StrayStopSent)
        Again,  ///< the test set said not stopped runs on: the stop goes again
    };
    /// A status report came at `nowMs` showing `answered` state requests taken
    /// (TStateRequests::Answered); `lineHeld` while a download or a bring-back holds the line,
    /// `startAwaited` while a regime the program started (an output, a launch, a download that
    /// plays) has not reported its start.
    Stop OnStatus(const TStatusReply& r, int64_t nowMs, uint64_t answered, bool lineHeld,
                  bool startAwaited);

    // ---- the wait ----
    enum class Step {
        None,      ///< nothing to do now
        SendStop,  ///< the stop goes again (counted)
        Ask,       ///< the two state requests go out
        LinkLost,  ///< the test set answered nothing: the link counts as lost
        PortGone,  ///< the port is gone: the stop goes when the test set is back
        /// The answer came before the report of an output or launch of the program's sent
        /// before the stop: that never reached the test set (and the test set is asked again).
        StartsLost,
    };
    struct Now {
        int64_t Ms = 0;         ///< the link's loop time
        int64_t LoopMs = 0;     ///< the line's loop time
        int AnswerLimitMs = 0;  ///< how long an answer may take on a line without delay
        /// How long a test set that says nothing at all since it was asked may be silent before
        /// it counts as gone (it reports at least every 500 ms); 0: AnswerLimitMs.
        int SilenceLimitMs = 0;
        bool Arriving = false;    ///< bytes arrived at the port and wait to be read
        int StallTimeoutMs = 0;   ///< how long a stop may stay queued at the port
        bool LineHeld = false;    ///< a download or a bring-back holds the line
        bool PortUsable = false;  ///< the port is open and usable
        size_t Queued = 0;        ///< bytes still queued at the port
        uint64_t Replies = 0;     ///< valid reports so far
        /// The mark of the state requests (TStateRequests::Mark): a status past it answers
        /// requests the check sends now.
        uint64_t RequestMark = 0;
    };
    /// The check's next step at the link's tick.
    Step Tick(const Now& now);
    /// Whether a stop waits for the test set's word.
    bool Pending() const { return check_.Pending; }
    /// How many answers the checks have had so far: statuses that told whether the test set
    /// took the stop last sent (it goes again when not, and is said not taken after the last).
    uint64_t Answers() const { return answers_; }
    /// Whether the requests it asks for now go again (no answer came in time): as many go as
    /// may have been lost.
    bool AskingAgain() const { return check_.Unanswered > 0; }

    // ---- the boxes ----
    enum class Box {
        None,
        NotStopped,  ///< the test set took none of the sends of a stop
        Stray,       ///< a regime no run began, stopped
        CutRun,      ///< a regime found running when the lost link came back, stopped
        Stopped,     ///< the test set said not stopped is seen idle
    };
    /// The box the check has to show.
    Box BoxDue() const { return box_; }
    /// Its text, and it is shown no more.
    std::string TakeBoxText();
    /// Whether the box that the test set did not stop is said (or due) and the test set was
    /// not seen idle since.
    bool NotStoppedTold() const { return notStoppedTold_; }
    /// The outputs (bit k = Ua..Ic) the test set may have on as the program knows it: those it
    /// put on since its last stop the test set confirmed, the test set not seen idle since.
    uint8_t OutputsMayBeOn() const;
    /// "Могут оставаться включёнными выходы: Ia, Ib, Ic." for OutputsMayBeOn; empty for none.
    std::string OutputsMayBeOnText() const;

    /// How often, at most, the stop goes again to a test set said not stopped.
    static constexpr int kAgainMs = 1000;

private:
    /// A status that came once the check's requests went out.
    void Judge(const TStatusReply& r, int64_t nowMs, uint64_t answered, bool startAwaited);
    void Confirmed();
    /// The box of a regime that no run of the program began, stopped.
    Box StrayBox() const { return cutRun_ ? Box::CutRun : Box::Stray; }

    struct Check {
        bool Pending = false;
        bool Asked = false;         // the state requests for it went out
        int Resends = 0;            // the link's own sends of the stop again
        int Unanswered = 0;         // its state requests that got no answer in time
        uint64_t RepliesBase = 0;   // reports counted when it was asked
        int64_t AskedMs = 0;        // loop time it was asked
        uint64_t AskMark = 0;       // the requests' mark when it was first asked
        int64_t FirstAskedMs = 0;   // loop time it was first asked
        bool StartsLost = false;    // its answer came with an output's report still awaited
        int64_t SentMs = 0;         // loop time the stop went out
        bool Running = false;       // its answer showed the stop not taken: it goes again
        bool Idle = false;          // and the test set idle: nothing to say if it never takes it
        uint8_t Outputs = 0;        // outputs that may still be on (bit k = Ua..Ic)
        bool Stray = false;         // it stops a regime no run of the program began
        int Base = -1;              // the stops taken the statuses showed when it began; -1 none
        bool Opening = false;       // sent while the program ran nothing and had said nothing
        bool FoundRunning = false;  // a status during it showed a regime running
    } check_;
    uint64_t answers_ = 0;
    Box box_ = Box::None;
    uint8_t boxOutputs_ = 0;
    // The outputs that may be on at a test set that fell silent (or its port went) during a
    // stop's check, until it is seen idle.
    uint8_t lostOutputs_ = 0;
    bool notStoppedSaid_ = false;
    bool notStoppedTold_ = false;
    int64_t lastStopMs_ = 0;  // when the last stop went out
    // The link was lost with a run of the program on, and no regime was seen stopped since.
    bool cutRun_ = false;
    // Something that starts a regime went out since the program's last stop, and the outputs
    // it may have on (bit k = Ua..Ic).
    bool ownRun_ = false;
    uint8_t ownOutputs_ = 0;
};
