#pragma once
// Which status answers a state request of the program's: told by the number, never by time.
//
// The test set counts the state requests (F2) it takes and answers each with a status that
// counts it; every status after carries that count too. A status whose count is past every
// count the test set could have reached before it took a request left it after it took that
// request: it comes behind everything the test set reported and took before, however slow the
// line. The program cannot number its requests (F2 is one byte) and the line may lose one, so
// it keeps the highest count the test set can have reached with every request it sent (a
// request lost leaves it that much too high, never too low), and the count the statuses showed.
// A mark is that highest count when the program is about to send something: a status past the
// mark answers a request sent after it. A lost request leaves the highest count too high: the
// next asks need one more request to get past it (Batch), until the line has carried no request
// for longer than the slowest line the program claims to serve (kQuietMs) and a status shows
// the count with nothing of the program's on its way.

#include <cstdint>

class TStateRequests {
public:
    /// The longest time a request and its answer may take on their way, bytes queued before
    /// them included, on a line the program claims to serve.
    static constexpr int64_t kQuietMs = 10000;

    /// The mark of what is sent from now on: a status whose count is past it left the test set
    /// after it took a request sent after now.
    uint64_t Mark() const { return ceiling_; }
    /// A state request goes out (at the link's loop time `nowMs`).
    void Sent(int64_t nowMs);
    /// A status came showing `asked` requests taken (modulo 65536), at `nowMs`; `restarted` when
    /// it comes from a test set switched off and on (another mark of its start): its count began
    /// again, and whoever waits for an answer was told of the restart.
    void OnStatus(uint16_t asked, bool restarted, int64_t nowMs);
    /// The count the statuses showed so far, on the scale of the marks: a status so far left the
    /// test set after it took a request sent after `mark` when it is past it.
    uint64_t Answered() const { return answered_; }
    bool AnsweredPast(uint64_t mark) const { return known_ && answered_ > mark; }
    /// Loop time the last request went out.
    int64_t LastSentMs() const { return lastSentMs_; }
    /// Whether any status has shown a count yet.
    bool Known() const { return known_; }
    /// How many requests to send so that the test set's count gets past the mark now even
    /// should every request still unanswered have been lost on the line: 2 (one lost costs
    /// nothing) or more, at most 16.
    int Batch() const;

private:
    bool known_ = false;
    uint64_t ceiling_ = 0;   // the highest count the test set can reach with what was sent
    uint64_t answered_ = 0;  // the count the last status showed
    uint16_t last_ = 0;      // the count the last status carried
    int64_t lastSentMs_ = -kQuietMs;
};
