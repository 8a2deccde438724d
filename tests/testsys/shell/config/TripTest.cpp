// Trip lists, the short-pulse filter and the contact symbol.

#include <gtest/gtest.h>

#include <random>

#include "platform/RecordingCanvas.h"
#include "testsys/shell/config/DataObject.h"
#include "testsys/shell/config/Trip.h"

namespace {

// Takes (time, state) pairs, while TTrip is filled with the state first. Both time fields get the
// same value.
std::vector<TTrip> Trips(std::initializer_list<std::pair<double, int>> timesAndStates) {
    std::vector<TTrip> l;
    for (auto [t, s] : timesAndStates) l.push_back(TTrip{s, t, t});
    return l;
}

// Reduces a list to its times for comparison, so the states of the trips left over are not checked
// by it.
std::vector<double> Times(const TTripList& l) {
    std::vector<double> t;
    for (const TTrip& x : l) t.push_back(x.Time);
    return t;
}

}  // namespace

TEST(RemoveShortPulses, Cases) {
    // Release time 5.8 ms, operate time 4.8 ms, both less 0.8 ms as the result builder passes.
    const double off = 4.8 - 0.8, on = 5.8 - 0.8;
    struct Case {
        const char* what;
        std::vector<TTrip> trips;
        std::vector<double> left;
    };
    // The state of a pair's first trip picks its limit: 5 ms after a 1, 4 ms after a 0. In "last
    // two too close" the gap from 1.000 to 2.000 passes, then 2.000 to 2.003 is 3 ms after a 0,
    // below 4, so both go and 1.000 remains alone.
    const std::vector<Case> cases = {
        {"3 ms closed pulse is removed", Trips({{1.000, 1}, {1.003, 0}}), {}},
        {"first pair removed, next pair kept",
         Trips({{1.000, 1}, {1.003, 0}, {1.004, 1}, {2.000, 0}}),
         {1.004, 2.000}},
        {"last two too close", Trips({{1.000, 1}, {2.000, 0}, {2.003, 1}}), {1.000}},
        {"one trip is left alone", Trips({{1.000, 1}}), {1.000}},
        {"empty list", {}, {}},
        // An open pulse is measured against the operate limit (4 ms): 4.5 ms stays, 3.5 ms goes.
        {"open pulse above the operate limit", Trips({{1.0, 0}, {1.0045, 1}}), {1.0, 1.0045}},
        {"open pulse below the operate limit", Trips({{1.0, 0}, {1.0035, 1}}), {}},
        // 4.5 ms closed is below the release limit of 5 ms.
        {"closed pulse below the release limit", Trips({{1.0, 1}, {1.0045, 0}}), {}},
        {"a chain of short pulses all goes",
         Trips({{1.0, 1}, {1.001, 0}, {1.002, 1}, {1.003, 0}}),
         {}},
    };
    for (const Case& c : cases) {
        TTripContact tc;
        tc.TripsOut[3] = c.trips;
        tc.RemoveShortPulses(3, off, on);
        EXPECT_EQ(Times(tc.TripsOut[3]), c.left) << c.what;
    }
}

TEST(RemoveShortPulses, SamePairsAsRemovingThemOneByOne) {
    // The filter as a pair walk that erases in place, to compare the one-pass filter with.
    auto reference = [](TTripList l, double off, double on) {
        // The index stays put after an erase, so the next two trips left are compared. Stepping
        // back is not needed: times do not decrease, so the gap from the trip before can only have
        // grown, and it had already passed the same limit.
        size_t i = 0;
        while (l.size() >= 2 && i + 1 < l.size()) {
            // The limits are in milliseconds and the trip times in seconds, hence the division by
            // 1000 in the comparison.
            const double limit = l[i].State == 1 ? on : off;
            if (l[i + 1].Time - l[i].Time < limit / 1000)
                l.erase(l.begin() + static_cast<std::ptrdiff_t>(i),
                        l.begin() + static_cast<std::ptrdiff_t>(i) + 2);
            else
                ++i;
        }
        return l;
    };
    // The fixed seed gives the same 200 lists on each run, so a failing round number can be
    // reproduced.
    std::mt19937 rng(7);
    for (int round = 0; round < 200; ++round) {
        TTripList l;
        double t = 0;
        // Lengths run from 0 to 39, which includes empty lists and single trips.
        const int n = static_cast<int>(rng() % 40);
        for (int k = 0; k < n; ++k) {
            // Steps of 0 to 11 ms fall on both sides of the 4 and 5 ms limits and also give equal
            // times. States are drawn independently, so neighbours with the same state occur too.
            t += (rng() % 12) / 1000.0;
            l.push_back({static_cast<int32_t>(rng() % 2), t, t});
        }
        TTripContact tc;
        tc.TripsOut[5] = l;
        tc.RemoveShortPulses(5, 4.0, 5.0);
        EXPECT_EQ(Times(tc.TripsOut[5]), Times(reference(l, 4.0, 5.0))) << "round " << round;
    }
}

TEST(RemoveShortPulses, GapEqualToTheLimitStays) {
    TTripContact tc;
    tc.TripsOut[0] = Trips({{1.0, 1}, {1.0625, 0}});  // exact in binary
    // 62.5 / 1000 equals the gap of 0.0625 s exactly, and only a smaller gap is removed. The other
    // limit of 100 ms would remove the pair, so this also shows that a closed pulse is not
    // measured against it.
    tc.RemoveShortPulses(0, 100, 62.5);
    EXPECT_EQ(tc.TripsOut[0].size(), 2u);
    tc.RemoveShortPulses(0, 100, 62.6);
    EXPECT_TRUE(tc.TripsOut[0].empty());
}

TEST(RemoveShortPulses, TouchesOnlyTheNamedOutputList) {
    TTripContact tc;
    for (int k = 0; k < TTripContact::kListCount; ++k) tc.List(k) = Trips({{1.0, 1}, {1.001, 0}});
    tc.RemoveShortPulses(2, 4, 5);
    // Output numbers outside 0 to 7 are ignored. The loop below would show it if they reached a
    // neighbouring list.
    tc.RemoveShortPulses(-1, 4, 5);
    tc.RemoveShortPulses(8, 4, 5);
    // Inputs fill lists 0 to 7 and outputs 8 to 15, so output 2 is list 10, the one expected to be
    // empty.
    for (int k = 0; k < TTripContact::kListCount; ++k)
        EXPECT_EQ(tc.List(k).size(), k == 8 + 2 ? 0u : 2u) << "list " << k;
}

TEST(TripContact, ListsInputsFirstAndClearKeepsThem) {
    TGeneral obj;
    EXPECT_TRUE(obj.FileName.empty());
    obj.Trips.TripsIn[0].push_back({1, 0.5, 0.5});
    obj.Trips.TripsOut[7].push_back({0, 0.7, 0.7});
    // Addresses are compared, not contents: List must hand out the member itself, because callers
    // write through it.
    EXPECT_EQ(&obj.Trips.List(0), &obj.Trips.TripsIn[0]);
    EXPECT_EQ(&obj.Trips.List(15), &obj.Trips.TripsOut[7]);
    EXPECT_EQ(obj.Trips.List(15).front().Time, 0.7);
    obj.Trips.ClearTrips();
    for (int k = 0; k < TTripContact::kListCount; ++k) EXPECT_TRUE(obj.Trips.List(k).empty());
}

TEST(DrawContactSymbol, OpenClosedAndOther) {
    using Seg = std::pair<TPoint, TPoint>;
    auto lines = [](int state) {
        RecordingCanvas c;
        DrawContactSymbol(10, 20, state, c);
        std::vector<Seg> out;
        for (const auto& op : c.Ops()) {
            // A non-fatal check, since ASSERT macros need a function returning void and this
            // lambda returns the segments.
            EXPECT_EQ(op.kind, RecordingCanvas::OpKind::Line);
            out.emplace_back(op.points.at(0), op.points.at(1));
        }
        return out;
    };
    // Relative to the origin (10, 20), both states share the two level strokes at y + 8. The
    // slanted one ends 5 above them when open and 5 below when closed, and closed adds a short
    // upright stroke. Comparing vectors fixes the drawing order as well.
    EXPECT_EQ(lines(0),
              (std::vector<Seg>{{{14, 28}, {24, 28}}, {{24, 28}, {39, 23}}, {{38, 28}, {50, 28}}}));
    EXPECT_EQ(lines(1), (std::vector<Seg>{{{14, 28}, {24, 28}},
                                          {{24, 28}, {39, 33}},
                                          {{38, 28}, {50, 28}},
                                          {{37, 28}, {37, 35}}}));
    // Any other state draws nothing at all, not even the two level strokes.
    EXPECT_TRUE(lines(2).empty());
    EXPECT_TRUE(lines(-1).empty());
}
