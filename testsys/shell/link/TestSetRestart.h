#pragma once
// A test set switched off and on, and what the link does about it.
//
// Switched off and on (its status carries another mark of its start), the test set runs
// nothing, holds nothing it had loaded, and keeps none of the configuration the program sent
// it: which binary inputs stop or start it, how its binary outputs switch, the analog inputs'
// conditions, functions and angles. A point run on it would be judged on a test set that no
// longer stops at the relay's trip.
//
// What the link sends again: every configuration it had sent, the last of each kind, in the
// order the program last sent them, before any stop, output, launch or download goes out
// again. When the line is free it goes at once, with a stop after it (the point's own stop, when
// a point is under way); while a download's stream or a bring-back's silence holds the line, or
// a download waits for its load, it is owed to the first of those that the link sends next.
// The test set confirms it as it confirms a stop, by what a status carries, never by when it
// comes: a count of stops taken past the count its statuses showed when the configuration
// went, for the test set takes its commands in order. Until then every stop goes after the
// configuration again.
//
// What it ends: a download waiting for its load loads again; the point, phase, test or step
// under way goes again from a stop (a loaded regime of a test window cannot go again: the
// window ends it with one box, kTestSetRestartedText); between points nothing else changes.
//
// What it says: once the test set confirmed its configuration (at once when there was none to
// send), one notice for the main window's status bar, never a box over a running series.
//
// The unit holds the rules; the link sends on its line.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ByteStream.h"

/// The notice of a restart the link handled by itself, and its second sentence when the test
/// set confirmed the configuration it was sent again.
inline constexpr const char* kRestartNoticeText = "Установка была выключена и снова включена.";
inline constexpr const char* kConfigurationAgainText =
    "Настройки входов и выходов переданы в неё снова.";

class TTestSetRestart {
public:
    // ---- the configuration the program sent ----
    /// A configuration message the program sends: the binary-input block (23, 24), the
    /// binary-output block (03, with the analog inputs' output part after it), an analog input's
    /// condition, function, angle, outputs or steps. It replaces the last message of its kind.
    void NoteConfiguration(const Bytes& message);
    /// The messages kept, in the order the program last sent them.
    Bytes Configuration() const;

    // ---- a restart ----
    /// What the link is doing when it finds the test set switched off and on.
    struct Situation {
        bool LineHeld = false;       ///< a download's stream or a bring-back's silence
        bool LoadAwaited = false;    ///< a download waits for the report of its load
        bool PointUnderWay = false;  ///< a point, phase, test or step of a run
    };
    /// What it ends.
    enum class Cut {
        None,   ///< between points: the next runs as it would
        Load,   ///< the download loads again
        Point,  ///< the point goes again from a stop
    };
    struct Plan {
        Cut Cuts = Cut::None;
        /// A stop goes now, the configuration before it (the point's own stop does as much).
        bool StopNow = false;
    };
    Plan Restarted(const Situation& s);

    /// Whether the configuration must go before a command `code` the link sends now: owed
    /// before any stop, output, launch or download; while unconfirmed, before every stop.
    bool DueBefore(uint8_t code) const;
    /// It went; `stopsKnown` is the count of stops taken the statuses showed then (-1 none).
    void Sent(int stopsKnown);
    /// A status's count of stops taken (modulo 256): true when it confirms the configuration.
    bool OnStatus(uint8_t stops);
    /// Whether the configuration is owed or waits for the test set's word.
    bool Pending() const { return owed_ || sent_; }

    /// The notice, once due (empty otherwise); it is said once.
    std::string TakeNotice();
    /// Restarts found since the link was created: a window whose loaded regime a restart took
    /// notes the count when it loads it.
    uint64_t Count() const { return count_; }

private:
    struct Kept {
        uint32_t Kind = 0;
        Bytes Message;
    };
    std::vector<Kept> kept_;  // the last of each kind, in the order sent
    uint64_t count_ = 0;
    bool owed_ = false;   // not sent since the restart
    bool sent_ = false;   // sent, not confirmed yet
    bool again_ = false;  // the notice says that it went again
    int base_ = -1;       // the stops the statuses showed when it first went; -1 none
    bool noticeDue_ = false;
};
