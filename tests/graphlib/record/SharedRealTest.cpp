// Shared sample arrays: copies share one array, a change gives the changer an array of its own,
// and what is derived from the samples is shared with them and dropped by a change. The record
// displays hold a record's samples once through them.

#include "graphlib/record/SharedReal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "RecordFixtures.h"

TEST(SharedReal, ACopySharesTheArrayAndAChangeThroughItLeavesTheOthers) {
    struct Case {
        const char* what;
        std::function<void(TSharedReal&)> change;
        MasReal after;
    };
    const std::vector<Case> cases = {
        {"Edit", [](TSharedReal& a) { a.Edit()[0] = 9; }, {9, 2, 3}},
        {"push_back", [](TSharedReal& a) { a.push_back(4); }, {1, 2, 3, 4}},
        {"resize", [](TSharedReal& a) { a.resize(2); }, {1, 2}},
        {"assign", [](TSharedReal& a) { a.assign(2, 7.0); }, {7, 7}},
        {"insert",
         [](TSharedReal& a) {
             a.insert(a.begin() + 1, {5, 6});
         },
         {1, 5, 6, 2, 3}},
        {"erase", [](TSharedReal& a) { a.erase(a.begin(), a.begin() + 2); }, {3}},
        {"clear", [](TSharedReal& a) { a.clear(); }, {}},
        {"a new array", [](TSharedReal& a) { a = MasReal{8}; }, {8}},
    };
    for (const Case& c : cases) {
        const TSharedReal original = MasReal{1, 2, 3};
        const double* samples = original.data();
        TSharedReal copy = original;
        EXPECT_TRUE(copy.SharesWith(original)) << c.what;
        EXPECT_EQ(copy.data(), samples) << c.what;
        c.change(copy);
        EXPECT_EQ(copy, c.after) << c.what;
        EXPECT_FALSE(copy.SharesWith(original)) << c.what;
        EXPECT_EQ(original, (MasReal{1, 2, 3})) << c.what;
        EXPECT_EQ(original.data(), samples) << c.what;  // never moved
    }
}

TEST(SharedReal, AnArrayHeldAloneIsChangedInPlaceAndTakenWithoutACopy) {
    TSharedReal a = MasReal(1000, 1.0);
    const double* samples = a.data();
    a.Edit()[3] = 2;
    EXPECT_EQ(a.data(), samples);
    MasReal taken = a.Take();
    EXPECT_EQ(taken.data(), samples);
    EXPECT_TRUE(a.empty());

    // Taken from a shared array: a copy, the other holder keeps its samples.
    TSharedReal b = MasReal{1, 2};
    const TSharedReal c = b;
    EXPECT_EQ(b.Take(), (MasReal{1, 2}));
    EXPECT_EQ(c, (MasReal{1, 2}));
}

TEST(SharedReal, DerivedDataIsSharedWithTheSamplesAndDroppedByAChange) {
    MasReal v = Sine(Ramp(5000, 1e-4), 10);
    TSharedReal a = std::move(v);
    const TSharedReal b = a;
    EXPECT_EQ(&a.Pyramid(), &b.Pyramid());  // built once for both
    EXPECT_DOUBLE_EQ(a.Pyramid().Range(a, 0, 4999).Max, 10);

    a.Edit()[100] = 50;
    a.Changed();
    EXPECT_EQ(a.Pyramid().Range(a, 0, 4999).Max, 50);
    EXPECT_DOUBLE_EQ(b.Pyramid().Range(b, 0, 4999).Max, 10);

    // Times: their order and smallest step, found once and found again after a change.
    TSharedReal t = MasReal{0, 0.5, 0.75, 2};
    EXPECT_TRUE(t.TimeOrder().Ascending);
    EXPECT_EQ(t.TimeOrder().MinStep, 0.25);
    t.Edit()[2] = 0.25;  // 0, 0.5, 0.25, 2
    t.Changed();
    EXPECT_FALSE(t.TimeOrder().Ascending);
    EXPECT_EQ(t.TimeOrder().MinStep, 0.5);
    // A time that is no number keeps searches from bisecting over the others.
    t = MasReal{0, 0.5, std::nan(""), 2};
    EXPECT_FALSE(t.TimeOrder().Ascending);
    t = MasReal{std::nan(""), 0.5, 0.75, 2};
    EXPECT_FALSE(t.TimeOrder().Ascending);
    EXPECT_EQ(TSharedReal().TimeOrder().MinStep, 0);
}

TEST(SharedReal, TimeOrderTakenInPiecesIsThatOfTheWholeArray) {
    // Every difference of neighbours not below 0 (and a number) keeps the times ascending; the
    // smallest positive one is the step, 0 when there is none.
    const auto expected = [](const MasReal& t) {
        TTimeOrder o;
        for (size_t i = 1; i < t.size(); ++i) {
            const double d = t[i] - t[i - 1];
            if (!(d >= 0)) o.Ascending = false;
            if (d > 0 && (o.MinStep == 0 || d < o.MinStep)) o.MinStep = d;
        }
        return o;
    };
    constexpr double kInf = std::numeric_limits<double>::infinity();
    MasReal regular = Ramp(40, 0.5), backwards = regular, gap = regular, smallLast = regular;
    regular[21] -= 0.25;  // the smallest step between two lanes and two pieces
    backwards[17] = 7.5;  // one time back by one step
    gap[8] = std::nan("");
    smallLast[39] = smallLast[38] + 0.125;  // in the tail that fills no lane round
    const std::vector<MasReal> cases = {
        {},
        {3},
        {0, 0, 0},
        {0, kInf},
        {0, kInf, kInf},
        {-kInf, 0, 1},
        {1, 0},
        regular,
        backwards,
        gap,
        smallLast,
        {std::nan(""), 1, 2},
        Ramp(9, 2),
        {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 3},
    };
    for (size_t c = 0; c < cases.size(); ++c) {
        const MasReal& t = cases[c];
        const TTimeOrder want = expected(t);
        for (size_t piece = 1; piece <= std::max<size_t>(t.size(), 1); ++piece) {
            TTimeOrderScan scan;
            for (size_t i = 0; i < t.size(); i += piece)
                scan.Add(t.data() + i, std::min(piece, t.size() - i));
            EXPECT_EQ(scan.Result().Ascending, want.Ascending) << c << " piece " << piece;
            EXPECT_EQ(scan.Result().MinStep, want.MinStep) << c << " piece " << piece;
        }
        EXPECT_EQ(TSharedReal(t).TimeOrder().Ascending, want.Ascending) << c;
        EXPECT_EQ(TSharedReal(t).TimeOrder().MinStep, want.MinStep) << c;
    }
}

TEST(PoleCreate, TheRecordsSamplesExistOnceFromTheTemplateToTheCurves) {
    DefaultConfig cfg;
    const MasReal t = Ramp(1000, 1e-3);
    TFileHeadCreate& head = CreateHead();
    head.Clear();
    head.Channels = {MemoryChannel("a", 1, t, Sine(t, 1)), MemoryChannel("b", 2, t, Sine(t, 2))};
    head.ChannelCount = 2;
    const double* times = head.Channels[0].Times.data();
    const double* values = head.Channels[1].Values.data();
    TPoleCreate p;
    p.LoadData();
    head.Clear();
    const TGraph& a = *p.Windows[0]->Curves[0];
    const TGraph& b = *p.Windows[1]->Curves[0];
    EXPECT_EQ(a.Times.data(), times);
    EXPECT_EQ(b.Values.Doubles()->data(), values);
    EXPECT_TRUE(a.Times.SharesWith(p.Head->Channels[0].Times));

    // A change of the curve's samples is the curve's own: the display's header keeps the
    // record for a reload.
    p.Windows[0]->Curves[0]->Values.Edit()[0] = 99;
    EXPECT_EQ(p.Head->Channels[0].Values[0], 0);
    p.ClearWindows();
    p.LoadData();
    EXPECT_EQ(p.Windows[0]->Curves[0]->Values[0], 0);

    // A new layout keeps the samples where they are.
    p.Config.Layout = 2;
    p.RebuildWindows(0);
    EXPECT_EQ(p.Windows[0]->Curves[1]->Values.Doubles()->data(), values);
}
