/*
 * Nested scopes share one static handler and depth, so the handler hears true when the outermost
 * scope opens and false when it closes.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/BusyCursor.h"

TEST(BusyCursor, NestedScopesShowTheCursorOnce) {
    std::vector<bool> calls;
    BusyCursor::SetHandler([&](bool busy) { calls.push_back(busy); });
    {
        BusyCursor outer;
        {
            BusyCursor inner;
            EXPECT_EQ(BusyCursor::Depth(), 2);
        }
        EXPECT_EQ(calls, (std::vector<bool>{true}));
    }
    // Drops the handler before the local vector it captures by reference goes away.
    BusyCursor::SetHandler(nullptr);
    EXPECT_EQ(calls, (std::vector<bool>{true, false}));
    EXPECT_EQ(BusyCursor::Depth(), 0);
}
