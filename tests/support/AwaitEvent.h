#pragma once
// Waits on virtual time for what an emulated device brings (a trip, a release, a reply, the
// end of a ramp or run): time advances until the event has been taken in, bounded, instead of
// a fixed interval after which bytes may still be crossing a pseudo-terminal in real time on a
// loaded machine. A test that fails says what did not come.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "platform/EventLoop.h"

/// Advances `loop` in steps of `stepMs` until `taken` holds, at most `maxMs` of virtual time;
/// the failure names `what` did not come.
inline ::testing::AssertionResult Await(VirtualEventLoop& loop, const std::function<bool()>& taken,
                                        const std::string& what, int64_t maxMs,
                                        int64_t stepMs = 1) {
    const int64_t start = loop.NowMs();
    if (loop.AdvanceUntil(taken, maxMs, stepMs)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << what << " did not come within " << maxMs
                                         << " ms of virtual time (waited from " << start << " ms)";
}
