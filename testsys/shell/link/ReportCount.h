#pragma once
// The counts the test set's reports carry, as the program follows them.
//
// Every event report (regime start and end, run reset, run time, input events, step time,
// stream loaded) carries its number, and the status and the output-applied report the count of
// event reports sent so far: a report the line lost shows as a gap, at the next report that
// carries a number or a count. The status also carries the test set's counts of streams begun
// and of stops taken, and the mark of its start. None of the counts goes back while the test
// set stays on; switched off and on, it counts from 0 again and draws another mark. The counts
// wrap at 256, so only the mark tells a restart whatever the counts stood at: from 200 streams
// and 150 reports to a fresh 0 and 1 they would read as gone on.

#include <cstdint>

#include "testsys/shell/link/TestSetReplies.h"

class TReportCount {
public:
    /// The counts are not known any more (the port opened afresh, the link lost). The mark is
    /// kept: a test set switched off and on meanwhile is known by its first status.
    void Forget() { events_ = streams_ = stops_ = -1; }
    /// An event report with its number: how many event reports the line lost before it.
    int Event(uint8_t number);
    /// A report that carries the count of event reports sent before it (an output's report):
    /// how many of them the line lost.
    int EventsSoFar(uint8_t count);
    /// What a status's counts tell.
    struct StatusCounts {
        bool Restarted = false;  ///< another mark: the test set was switched off and on
        int Lost = 0;            ///< event reports the line lost before it
    };
    /// A restarted test set's counts are taken as they come: they begin again, and nothing
    /// before them was lost.
    StatusCounts Status(const TStatusReply& r);
    /// The newest count of stops taken the statuses showed; -1 none.
    int Stops() const { return stops_; }

private:
    int events_ = -1;   // the event reports the test set sent, as far as the reports tell
    int streams_ = -1;  // the last status's count of streams begun
    int stops_ = -1;    // the last status's count of stops taken
    int mark_ = -1;     // the mark of its start the statuses carry; -1 none seen yet
};
