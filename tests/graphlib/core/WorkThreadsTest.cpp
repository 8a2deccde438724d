// Work shared by a few threads: every item done once, whatever the count; what a thread throws
// is raised on the calling one.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "graphlib/core/WorkThreads.h"

TEST(WorkThreads, EveryItemOnceAndTheFirstFailureRaisedOnTheCaller) {
    for (size_t count : {0u, 1u, 3u, 257u}) {
        std::vector<std::atomic<int>> done(count);
        std::mutex m;
        std::set<std::thread::id> threads;
        OnWorkThreads(count, [&](size_t i) {
            ++done[i];
            const std::lock_guard lock(m);
            threads.insert(std::this_thread::get_id());
        });
        for (size_t i = 0; i < count; ++i) EXPECT_EQ(done[i], 1) << i << " of " << count;
        EXPECT_LE(threads.size(), std::min(count, kWorkThreads)) << count;
    }
    // An item that throws, on whichever thread takes it: the caller gets it, after the items
    // before it.
    std::atomic<int> done = 0;
    EXPECT_THROW(OnWorkThreads(64,
                               [&](size_t i) {
                                   ++done;
                                   if (i == 40) throw std::runtime_error("item 40");
                               }),
                 std::runtime_error);
    EXPECT_GE(done, 41);
}
