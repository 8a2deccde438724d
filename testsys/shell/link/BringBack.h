#pragma once
// A test set that line noise sent off course, and how it is brought back.
//
// Off course: a status shows a stream the program did not begin, or a report names an output
// the program never sent: noise on the line made the test set take something for a command.
// It is brought back by what cannot complete a stream: a silence (nothing on the line) long
// enough for it to drop any stream, then the stop, and its state asked. No end sequence: it
// would complete a stream that noise opened with a waveform command, and the test set would
// load the noise and play it. A test set still receiving after the first bring-back gets a
// second; still receiving after that it is given up for lost, and the poll tries no more until
// a status shows no stray stream or a run asks.
//
// The unit holds the rules and the order of the steps; the link does each step on its line.

#include <functional>

class TBringBack {
public:
    /// The steps, as the link does them.
    struct Steps {
        /// The silence, then the stop; false when the port is gone or failed.
        std::function<bool()> SilenceThenStop;
        /// The test set took the stop: what was sent meanwhile never reached it.
        std::function<void()> Stopped;
        /// Its state asked and answered; false when it does not answer.
        std::function<bool()> Ask;
        /// Whether that answer shows it still receiving a stream.
        std::function<bool()> Receiving;
        /// It did not come back: the link counts as lost.
        std::function<void()> GivenUp;
    };
    /// Brings the test set back, twice at most. True when it is back; false when it was not
    /// brought back (already under way, the port gone, no answer, still receiving).
    bool Run(const Steps& steps);

    /// The test set reported a state the program did not ask for (not while it is brought back:
    /// what comes meanwhile is the answer of the noise being dropped).
    void NoteOffCourse() {
        if (!active_) offCourse_ = true;
    }
    /// A status shows no stray stream: a poll may bring it back again if it goes off course.
    void NoteNoStrayStream() { failed_ = false; }

    /// Whether the test set is off course and not brought back yet.
    bool OffCourse() const { return offCourse_; }
    /// Whether it is being brought back now.
    bool Active() const { return active_; }
    /// Whether the last bring-back found it still receiving twice.
    bool Failed() const { return failed_; }
    /// Whether the poll brings it back: off course, not under way, not given up, the link up,
    /// no regime of the program running (a run brings it back when it asks).
    bool DueFromPoll(bool regimeActive, bool connected) const {
        return offCourse_ && !regimeActive && !active_ && !failed_ && connected;
    }

private:
    bool offCourse_ = false;
    bool active_ = false;
    bool failed_ = false;
};
