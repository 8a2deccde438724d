#include "testsys/shell/link/ReportCount.h"

namespace {

/// How far a count of 256 moved from `from` to `to`: below 0 when it went back.
int Moved(int from, uint8_t to) {
    return static_cast<int8_t>(static_cast<uint8_t>(to - from));
}

}  // namespace

int TReportCount::Event(uint8_t number) {
    const int lost = events_ < 0 ? 0 : Moved(events_, number) - 1;
    events_ = number;
    return lost > 0 ? lost : 0;
}

int TReportCount::EventsSoFar(uint8_t count) {
    const int lost = events_ < 0 ? 0 : Moved(events_, count);
    events_ = count;
    return lost > 0 ? lost : 0;
}

TReportCount::StatusCounts TReportCount::Status(const TStatusReply& r) {
    StatusCounts c;
    c.Restarted = mark_ >= 0 && r.Start != mark_;
    mark_ = r.Start;
    streams_ = r.Streams;
    stops_ = r.Stops;
    if (!c.Restarted) c.Lost = EventsSoFar(r.Events);
    events_ = r.Events;
    return c;
}
