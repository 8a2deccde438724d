// Zone-determination parameters: the stored stream, hostile streams and the dialog's limits.

#include <gtest/gtest.h>

#include <cstring>

#include "testsys/modules/distance/DataAutoZones.h"
#include "testsys/shell/config/ConfigGeneral.h"

namespace {

Bytes Stream(const TDataAutoZones& a) {
    ByteWriter w;
    a.Write(w);
    return w.Take();
}

}  // namespace

// An empty object takes 40 bytes: 36 bytes of parameters, then the zone count at offset 36. All
// are zero, so any uninitialised field would show here.
TEST(DataAutoZones, NewObjectStoresZerosAndNoZones) {
    const Bytes b = Stream(TDataAutoZones{});
    EXPECT_EQ(b, Bytes(40, 0));
    TDataAutoZones back;
    ByteReader r(b);
    back.Read(r);
    EXPECT_TRUE(r.AtEnd());
    EXPECT_TRUE(back.Zones.empty());
    const TParamZone z;
    EXPECT_TRUE(z.Active);
    EXPECT_EQ(z.LoopSet, 0);
}

// Each zone adds 29 bytes after the 40-byte head: Active in one byte at 40, LoopSet in four at 41,
// the remaining 24 bytes after it. Two zones give 40 + 58 = 98 bytes.
TEST(DataAutoZones, ZonesAreStoredIn29Bytes) {
    TDataAutoZones a;
    a.ZoneReachMax = 11.5;
    a.SearchAngle = -30;
    a.SearchAngleStep = 5;
    a.FixedCurrent = 5;
    a.ContactNumber = 3;
    auto z = std::make_unique<TParamZone>();
    z->Active = false;
    z->LoopSet = 9;
    z->TripTime = 0.5;
    z->TolZ = 0.25;
    z->TolT = 5;
    a.Zones.push_back(std::move(z));
    a.Zones.push_back(std::make_unique<TParamZone>());
    const Bytes b = Stream(a);
    ASSERT_EQ(b.size(), 40u + 2 * 29);
    int32_t count, loop;
    std::memcpy(&count, b.data() + 36, 4);
    std::memcpy(&loop, b.data() + 41, 4);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(b[40], 0);
    EXPECT_EQ(loop, 9);
    // The second record starts at 40 + 29 = 69 with its Active byte, which is 1 by default.
    EXPECT_EQ(b[69], 1);

    TDataAutoZones back;
    back.Zones.push_back(std::make_unique<TParamZone>());  // read appends
    ByteReader r(b);
    back.Read(r);
    ASSERT_EQ(back.Zones.size(), 3u);
    EXPECT_EQ(back.Zones[1]->TolZ, 0.25);
    EXPECT_EQ(back.ContactNumber, 3);
    // Dropping the zone that was there before the read leaves just the stored two, so the streams
    // can be compared whole.
    back.Zones.erase(back.Zones.begin());
    EXPECT_EQ(Stream(back), b);
}

TEST(DataAutoZones, DamagedStreamLeavesTheObjectAsItWas) {
    TDataAutoZones a;
    a.FixedCurrent = 1;
    a.Zones.push_back(std::make_unique<TParamZone>());
    const Bytes full = Stream(a);
    TDataAutoZones target;
    target.ZoneReachMax = 7;
    const Bytes before = Stream(target);
    // Tries every proper prefix on the same target, so a partial change made by one cut would also
    // upset the later ones.
    for (size_t cut = 0; cut < full.size(); ++cut) {
        ByteReader r(full.data(), cut);
        EXPECT_THROW(target.Read(r), ReadError) << cut;
        EXPECT_EQ(Stream(target), before) << cut;
    }
    Bytes huge = full;
    // A negative count must be refused before it is used as a size or a loop limit.
    const int32_t n = -1;
    std::memcpy(huge.data() + 36, &n, 4);
    ByteReader r(huge);
    EXPECT_THROW(target.Read(r), ReadError);
    EXPECT_EQ(Stream(target), before);
}

TEST(DataAutoZones, LimitsOfTheDialog) {
    TConfigGeneral config;
    config.RangeAC.URange.Default = 57.735;
    config.RangeAC.IRange.Max = 25;
    struct Case {
        double current, reach, wantCurrent, wantReach;
    };
    const Case cases[] = {
        {0, 5, 0, 0},               // no current: no reach, and no message
        {5, 20, 5, 11.547},         // Unom / I
        {5, 10, 5, 10},             // within the limit
        {40, 20, 25, 57.735 / 25},  // current lowered to the maximum first
    };
    // The current is limited before the reach is worked out from it. For {40, 20} the current
    // drops to 25 and the reach to 57.735 / 25 = 2.3094; dividing by the entered 40 would give
    // 1.4434. Zero current sets the reach to 0, so there is no division by zero.
    for (const Case& c : cases) {
        TDataAutoZones a;
        a.FixedCurrent = c.current;
        a.ZoneReachMax = c.reach;
        a.ApplyLimits(config);
        EXPECT_EQ(a.FixedCurrent, c.wantCurrent) << c.current;
        EXPECT_NEAR(a.ZoneReachMax, c.wantReach, 1e-12) << c.current;
    }
}
