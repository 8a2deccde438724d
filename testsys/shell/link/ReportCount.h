#pragma once
// The counts the test set's reports carry, as the program follows them.
//
// Every event report (regime start and end, run reset, run time, input events, step time,
// stream loaded) carries its number, and the status and the output-applied report the count of
// event reports sent so far: a report the line lost shows as a gap, at the next report that
// carries a number or a count. The status also carries the test set's counts of streams begun
// and of stops taken. None of these counts ever goes back, unless the test set was switched off
// and on: a status whose count went back shows that, however quickly it came back (within a
// poll, the link never lost).

#include <cstdint>

#include "testsys/shell/link/TestSetReplies.h"

class TReportCount {
public:
    /// Nothing is known any more (the port opened afresh, the link lost).
    void Forget() { events_ = streams_ = stops_ = -1; }
    /// An event report with its number: how many event reports the line lost before it.
    int Event(uint8_t number);
    /// A report that carries the count of event reports sent before it (an output's report):
    /// how many of them the line lost.
    int EventsSoFar(uint8_t count);
    /// What a status's counts tell.
    struct StatusCounts {
        bool Restarted = false;  ///< a count went back: the test set was switched off and on
        int Lost = 0;            ///< event reports the line lost before it
    };
    StatusCounts Status(const TStatusReply& r);
    /// The newest count of stops taken the statuses showed; -1 none.
    int Stops() const { return stops_; }

private:
    int events_ = -1;   // the event reports the test set sent, as far as the reports tell
    int streams_ = -1;  // the last status's count of streams begun
    int stops_ = -1;    // the last status's count of stops taken
};
