#pragma once
// A test set that falls silent, found wherever it falls silent.
//
// The test set reports its status on its own at least every 500 ms, whatever it does: one from
// which nothing at all has come for longer than that, and some, is gone. The link looks at the
// time of the last bytes it heard from the test set a few times a second, also while nothing
// asks the test set anything (a run between its questions, a pause between points, a box
// standing, a question, after a stop), and says the silence once, the moment it is known: the
// run under way ends with its box, and outputs the test set may hold are named. Bytes that
// arrived and wait to be read are something. A download's stream and a bring-back's silence
// change nothing of it: the test set reports while it takes a stream and while the program says
// nothing, so one silent then is gone too, and the stream stops at once.

#include <cstdint>

class TSilenceWatch {
public:
    /// How long the test set may say nothing before it counts as gone, ms: its own statuses
    /// leave it silent for 500 ms at most, and a line whose delay grows by up to a second at
    /// once delivers nothing for as much longer. Found within a tenth of a second after it.
    int LimitMs = 1500;

    /// Bytes came from the test set at the link's loop time `nowMs`. Nothing is judged before
    /// the first; a port opened afresh meanwhile changes nothing of a silence.
    void Heard(int64_t nowMs) {
        lastMs_ = nowMs;
        heard_ = true;
        said_ = false;
    }

    struct Now {
        int64_t Ms = 0;         ///< the link's loop time
        bool Arriving = false;  ///< bytes arrived at the port and wait to be read
    };
    /// Whether the test set has fallen silent now: true once per silence, until it is heard
    /// again.
    bool FallenSilent(const Now& now);

private:
    int64_t lastMs_ = 0;
    bool heard_ = false;
    bool said_ = false;
};
