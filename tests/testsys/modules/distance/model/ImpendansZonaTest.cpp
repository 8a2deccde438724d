// Zones and test points of the distance object: defaults, the stored stream in both reading
// modes, hostile streams, the point lists and the primary/secondary switch.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "testsys/modules/distance/ImpendansZona.h"
#include "testsys/shell/config/ConfigGeneral.h"

namespace {

// The zone-set block of an empty set: two counts, five tolerances, two flags, the bounds.
constexpr size_t kEmptyZoneBlock = 4 + 4 + 40 + 2 + 32;
// The offsets build on each other: auto scale 82, bounds 83, display 115, Tmax 167, check mode
// 183, lists 187. They hold only while the zone set is empty, since stored zones make the first
// block longer. A field added to the stream has to be added to this chain too.
constexpr size_t kAutoScaleAt = kEmptyZoneBlock;
constexpr size_t kBoundsAt = kAutoScaleAt + 1;
constexpr size_t kDisplayAt = kBoundsAt + 32;
constexpr size_t kTmaxAt = kDisplayAt + 52;
constexpr size_t kCheckModeAt = kTmaxAt + 16;
constexpr size_t kListsAt = kCheckModeAt + 4;

Bytes Stream(const TImpendansZona& z) {
    ByteWriter w;
    z.Write(w);
    return w.Take();
}

// Copied with memcpy because fields follow each other without alignment; the display block, for
// one, starts at the odd offset 115. The caller must keep offset + 4 within the buffer.
int32_t I32At(const Bytes& b, size_t offset) {
    int32_t v;
    std::memcpy(&v, b.data() + offset, 4);
    return v;
}

double F64At(const Bytes& b, size_t offset) {
    double v;
    std::memcpy(&v, b.data() + offset, 8);
    return v;
}

// Overwrites eight bytes in place, so the stream keeps its length and later fields stay at their
// offsets.
void PutF64(Bytes& b, size_t offset, double v) {
    std::memcpy(b.data() + offset, &v, 8);
}

// The list owns the point through its unique_ptr. Tests may keep a reference to a point while the
// list changes, as long as that point is not removed.
void AddPoint(TPointKZList& list, double r, double x, TFaultType type = kFaultABC) {
    auto p = std::make_unique<TPointKZ>();
    p->R = r;
    p->X = x;
    p->FaultType = type;
    list.push_back(std::move(p));
}

// An object with zones, points in two lists, a single result and changed display settings.
void Fill(TImpendansZona& z) {
    // Values differ from the defaults so that a field lost in a round trip shows up. Because a
    // zone is stored, the offset constants above do not fit the stream of a filled object.
    auto e = std::make_unique<TZonaEllipse>();
    e->Name = "Z1";
    e->Reach = 10;
    e->Angle = 75;
    e->TripTime = 0.1;
    z.Zones.Ellipses.push_back(std::move(e));
    z.ZonesPrimary = true;
    z.AutoScale = true;
    z.Bounds = {-5, -6, 7, 8};
    z.ColorSelected = 0x123456;
    z.GridColumns[3] = false;
    // A padding byte other than zero shows whether reading keeps it or writing puts a fresh zero
    // there.
    z.DisplayPadding = 0x5A;
    z.ColorUndecidedPrint = 0x654321;
    z.CheckMode = kCheckPointSet;
    z.Tmax = 7.5;
    z.Tpause = 0.5;
    AddPoint(z.PointLists[0], 1, 2);
    // List 6 gets two points, so order within a list is tested; their fault type is one that
    // reading does not restore.
    AddPoint(z.PointLists[6], 3, 4, kFaultCN);
    AddPoint(z.PointLists[6], 5, 6, kFaultCN);
    AddPoint(z.SinglePoints, 9, 9, kFaultAN);
    z.SinglePoints[0]->Result = kPointPassed;
}

}  // namespace

// Colours keep red in the lowest byte: 0x0000FF is red and 0x00FFFF yellow. The print set has its
// own values, with untested points black instead of yellow and a darker green for passed ones.
TEST(ImpendansZona, NewObjectHasTheDefaults) {
    const TImpendansZona z;
    EXPECT_FALSE(z.ZonesPrimary);
    EXPECT_FALSE(z.AutoScale);
    EXPECT_EQ(z.Bounds, TDrawBounds{});
    EXPECT_EQ(z.ColorUntested, 0x00FFFF);
    EXPECT_EQ(z.ColorPassed, 0x00FF00);
    EXPECT_EQ(z.ColorFailed, 0x0000FF);
    EXPECT_EQ(z.ColorUndecided, 0x00FFFF);
    EXPECT_EQ(z.ColorTestPoint, 0x0000FF);
    EXPECT_EQ(z.ColorSelected, 0xFFFF00);
    for (bool b : z.GridColumns) EXPECT_TRUE(b);
    // The protocol: untested black, passed green, failed red, undecided yellow.
    EXPECT_EQ(z.ColorUntestedPrint, 0x000000);
    EXPECT_EQ(z.ColorPassedPrint, 0x008000);
    EXPECT_EQ(z.ColorFailedPrint, 0x0000FF);
    EXPECT_EQ(z.ColorUndecidedPrint, 0x00FFFF);
    EXPECT_EQ(z.CheckMode, kCheckSinglePoint);
    EXPECT_EQ(z.Tmax, 5.0);
    EXPECT_EQ(z.Tpause, 2.0);
    // No list is selected until somebody sets one, so code using CurrentList has to allow for
    // null.
    EXPECT_EQ(z.CurrentList, nullptr);
    EXPECT_EQ(z.CoordDisplay, 0);
    EXPECT_FALSE(z.ShowPower);
}

TEST(ImpendansZona, StreamLayout) {
    TImpendansZona z;
    z.AutoScale = true;
    z.Bounds = {-1, -2, 3, 4};
    z.GridColumns[10] = false;
    z.DisplayPadding = 0x77;
    z.CheckMode = kCheckPointSet;
    AddPoint(z.PointLists[2], 1.25, -2.5);
    AddPoint(z.SinglePoints, 8, 8);  // never stored
    z.ZonesPrimary = true;
    const Bytes b = Stream(z);

    // 187 bytes before the lists, seven counts of 4, one point of two doubles and the trailing
    // ZonesPrimary byte: 187 + 28 + 16 + 1 = 232. The single point added above must not change
    // this.
    ASSERT_EQ(b.size(), kListsAt + 7 * 4 + 16 + 1);
    EXPECT_EQ(b[kAutoScaleAt], 1);
    EXPECT_EQ(F64At(b, kBoundsAt), -1);
    EXPECT_EQ(F64At(b, kBoundsAt + 8), -2);
    EXPECT_EQ(F64At(b, kBoundsAt + 16), 3);
    EXPECT_EQ(F64At(b, kBoundsAt + 24), 4);
    // Display block: six screen colours, 11 column flags, the padding byte, four print colours.
    EXPECT_EQ(I32At(b, kDisplayAt), 0x00FFFF);
    EXPECT_EQ(I32At(b, kDisplayAt + 20), 0xFFFF00);
    EXPECT_EQ(b[kDisplayAt + 24], 1);
    // Column flags start at 24, after six colours of 4 bytes, so column 10 is at 34 and the
    // padding byte at 35.
    EXPECT_EQ(b[kDisplayAt + 34], 0);
    EXPECT_EQ(b[kDisplayAt + 35], 0x77);
    EXPECT_EQ(I32At(b, kDisplayAt + 36), 0);
    EXPECT_EQ(I32At(b, kDisplayAt + 40), 0x008000);
    EXPECT_EQ(I32At(b, kDisplayAt + 48), 0x00FFFF);
    EXPECT_EQ(F64At(b, kTmaxAt), 5.0);
    EXPECT_EQ(F64At(b, kTmaxAt + 8), 2.0);
    EXPECT_EQ(I32At(b, kCheckModeAt), kCheckPointSet);
    // Lists 0 and 1 empty, list 2 with one point, lists 3..6 empty.
    EXPECT_EQ(I32At(b, kListsAt), 0);
    EXPECT_EQ(I32At(b, kListsAt + 4), 0);
    // A list is its count followed by its points. The count of list 2 is at +8, its R at +12 and X
    // at +20, which puts the count of list 3 at +28.
    EXPECT_EQ(I32At(b, kListsAt + 8), 1);
    EXPECT_EQ(F64At(b, kListsAt + 12), 1.25);
    EXPECT_EQ(F64At(b, kListsAt + 20), -2.5);
    EXPECT_EQ(I32At(b, kListsAt + 28), 0);
    EXPECT_EQ(b.back(), 1);
}

TEST(ImpendansZona, ReadBackGivesTheSameStreamButNoResults) {
    TImpendansZona z;
    Fill(z);
    const Bytes written = Stream(z);

    TImpendansZona back;
    ByteReader r(written);
    // The second argument tells the reader whether the trailing ZonesPrimary byte is present: with
    // 2 it is read, with 1 it is not.
    back.Read(r, 2);
    EXPECT_TRUE(r.AtEnd());
    EXPECT_EQ(Stream(back), written);
    ASSERT_EQ(back.Zones.Ellipses.size(), 1u);
    EXPECT_EQ(back.Zones.Ellipses[0]->Name, "Z1");
    EXPECT_TRUE(back.ZonesPrimary);
    EXPECT_EQ(back.DisplayPadding, 0x5A);
    ASSERT_EQ(back.PointLists[6].size(), 2u);
    // Only R and X of a set point are stored.
    EXPECT_EQ(back.PointLists[6][1]->R, 5);
    // The point was written with kFaultCN but comes back with the constructor's kFaultABC. The
    // list index carries the fault type of a set point, not the point itself.
    EXPECT_EQ(back.PointLists[6][1]->FaultType, kFaultABC);
    EXPECT_TRUE(back.SinglePoints.empty());
}

TEST(ImpendansZona, OlderFilesHaveNoZonesPrimaryByte) {
    TImpendansZona z;
    Fill(z);
    Bytes b = Stream(z);
    b.pop_back();  // a file before V5.1

    TImpendansZona old;
    ByteReader r(b);
    // With 1 the reader stops after the last list, so the shortened stream is used up exactly.
    // ZonesPrimary then stays false, although the object written had it set.
    old.Read(r, 1);
    EXPECT_TRUE(r.AtEnd());
    EXPECT_FALSE(old.ZonesPrimary);
    // Saved again, the stream gains the trailing byte.
    const Bytes again = Stream(old);
    EXPECT_EQ(again.size(), b.size() + 1);
    EXPECT_EQ(again.back(), 0);
}

TEST(ImpendansZona, ReadAppendsToWhatIsThere) {
    TImpendansZona z;
    Fill(z);
    const Bytes b = Stream(z);
    TImpendansZona target;
    AddPoint(target.PointLists[0], 42, 42);
    ByteReader r(b);
    target.Read(r, 2);
    // The old point stays first and the stored one follows, so a caller wanting only the stored
    // content must start with an empty object.
    ASSERT_EQ(target.PointLists[0].size(), 2u);
    EXPECT_EQ(target.PointLists[0][0]->R, 42);
    EXPECT_EQ(target.PointLists[0][1]->R, 1);
}

TEST(ImpendansZona, DamagedStreamLeavesTheObjectAsItWas) {
    TImpendansZona z;
    Fill(z);
    const Bytes full = Stream(z);
    TImpendansZona target;
    // The target starts with a point in a list the stream also fills, so both a lost old point and
    // a stray new one would change its bytes.
    AddPoint(target.PointLists[6], 42, 42);
    const Bytes before = Stream(target);
    for (size_t cut = 0; cut < full.size(); ++cut) {
        ByteReader r(full.data(), cut);
        EXPECT_THROW(target.Read(r, 2), ReadError) << cut;
        EXPECT_EQ(Stream(target), before) << cut;
        // Zones come first in the stream, so a late cut fails after they have been parsed; they
        // must not have reached the target by then.
        EXPECT_TRUE(target.Zones.Ellipses.empty()) << cut;
    }
    // A point count larger than the bytes left.
    Bytes huge = Stream(TImpendansZona{});
    const int32_t n = 0x7FFFFFFF;
    // In an empty object each list is just a 4-byte count, so +12 is the count of list 3. The
    // reader has to reject it rather than allocate for it.
    std::memcpy(huge.data() + kListsAt + 12, &n, 4);
    ByteReader r(huge);
    EXPECT_THROW(target.Read(r, 2), ReadError);
    EXPECT_EQ(Stream(target), before);
}

// Tmax is held to 0..1000 and Tpause to 0..100, ends included: 5000 becomes 1000 and -1 becomes 0.
// NaN fails every comparison, so plain clamping may let it through; it gives the defaults 5 and 2
// instead. None of these values makes the read throw.
TEST(ImpendansZona, RunTimesOutOfRangeAreHeldToThePageLimits) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double tmax, tpause, wantTmax, wantTpause;
    };
    const Case cases[] = {
        {1000, 100, 1000, 100},
        {5000, 120, 1000, 100},
        {-1, -0.5, 0, 0},
        {nan, nan, 5.0, 2.0},
    };
    for (const Case& c : cases) {
        Bytes b = Stream(TImpendansZona{});
        PutF64(b, kTmaxAt, c.tmax);
        PutF64(b, kTmaxAt + 8, c.tpause);
        TImpendansZona z;
        ByteReader r(b);
        z.Read(r, 2);
        EXPECT_EQ(z.Tmax, c.wantTmax) << c.tmax;
        EXPECT_EQ(z.Tpause, c.wantTpause) << c.tpause;
    }
}

TEST(ImpendansZona, GetPointList) {
    TImpendansZona z;
    // A new object is in single-point mode, where the fault type is ignored; even -1 gives the
    // single list.
    for (TFaultType t : {0, 4, 7, -1}) EXPECT_EQ(z.GetPointList(t), &z.SinglePoints) << t;
    z.CheckMode = kCheckPointSet;
    for (TFaultType t = 0; t < 7; ++t) EXPECT_EQ(z.GetPointList(t), &z.PointLists[t]) << t;
    // In point-set mode only types 0 to 6 have a list. Independent vectors and -1 give null, which
    // callers must check before using the result.
    EXPECT_EQ(z.GetPointList(kFaultIndependent), nullptr);
    EXPECT_EQ(z.GetPointList(-1), nullptr);
}

TEST(ImpendansZona, FreePointsAndResetResults) {
    TImpendansZona z;
    TPointKZList& list = z.PointLists[1];
    for (int i = 0; i < 3; ++i) {
        AddPoint(list, i, i);
        list[i]->Result = kPointFailed;
        list[i]->Tripped = true;
        list[i]->RealZone = {"Z2", 0, 1, 0.4, true};
        list[i]->ExpectedZone1 = {"Z2", 0, 1, 0.3, false};
    }
    // The second argument is the first index to reset. A start at or past the end changes nothing,
    // and neither does a null list.
    TImpendansZona::ResetResults(&list, 3);  // start = count: nothing
    TImpendansZona::ResetResults(&list, 7);
    TImpendansZona::ResetResults(nullptr, 0);
    EXPECT_EQ(list[2]->Result, kPointFailed);

    // Starting at 1 leaves point 0 with its result, so a run can be taken up in the middle of a
    // list.
    TImpendansZona::ResetResults(&list, 1);
    EXPECT_EQ(list[0]->Result, kPointFailed);
    EXPECT_TRUE(list[0]->Tripped);
    for (int i = 1; i < 3; ++i) {
        EXPECT_EQ(list[i]->Result, kPointNotTested);
        EXPECT_FALSE(list[i]->Tripped);
        EXPECT_EQ(list[i]->RealZone.Name, "");
        EXPECT_EQ(list[i]->RealZone.Kind, -1);
        EXPECT_EQ(list[i]->RealZone.Index, -1);
        EXPECT_EQ(list[i]->RealZone.TripTime, -1.0);
        // Only what the run measured is cleared. The expected zones do not depend on the run and
        // are kept.
        EXPECT_EQ(list[i]->ExpectedZone1.Name, "Z2");  // expected zones stay
    }

    TImpendansZona::FreePoints(&list);
    TImpendansZona::FreePoints(nullptr);
    EXPECT_TRUE(list.empty());
}

TEST(ImpendansZona, SortByFaultTypeIsStableAndMovesThePlanePoints) {
    TImpendansZona z;
    const TFaultType types[] = {4, 0, 4, 2, 0};
    for (int i = 0; i < 5; ++i) {
        AddPoint(z.SinglePoints, i, 0, types[i]);
        z.Zones.Points.push_back({static_cast<double>(i), 0, clBlack, false});
    }
    z.SortByFaultType(z.SinglePoints);
    // R is the original index, so it shows where each point went. Types 4, 0, 4, 2, 0 sort to 0,
    // 0, 2, 4, 4, which is the order 1, 4, 3, 0, 2; equal types keep their earlier order. Plane
    // points are matched to the list by index and must move with it.
    const double wantR[] = {1, 4, 3, 0, 2};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(z.SinglePoints[i]->R, wantR[i]) << i;
        EXPECT_EQ(z.Zones.Points[i].R, wantR[i]) << i;
    }
    // A plane showing fewer points than the list has does not break the sort.
    z.Zones.Points.resize(1);
    // The first point, with R = 1, gets the highest type and must go last although the plane has
    // only one point left.
    z.SinglePoints[0]->FaultType = 6;
    z.SortByFaultType(z.SinglePoints);
    EXPECT_EQ(z.SinglePoints[4]->R, 1);
}

TEST(ImpendansZona, PrimaryAndBackRestoresThePoints) {
    TConfigGeneral config;
    config.RangeAC.IRange.Default = 5.0;
    config.SetPrimaryMode(true);
    TImpendansZona z;
    Fill(z);
    // The values after the kind and the padding are set and real current, set and real voltage,
    // and source impedance; each is scaled by the factor of its own unit.
    z.PointLists[0][0]->FixedBlock = {kFixedCurrent, 0, 5, 4, 57, 50, 3};

    // The switch goes to the mode the configuration is already in, so SetPrimaryMode has to come
    // first.
    z.SwitchPrimarySecondary(&config);
    // The reference is used again after switching back, which works because points are scaled in
    // place and not replaced.
    const TPointKZ& p = *z.PointLists[0][0];
    EXPECT_DOUBLE_EQ(p.R, 1 * config.KZ);
    EXPECT_DOUBLE_EQ(p.X, 2 * config.KZ);
    EXPECT_DOUBLE_EQ(p.FixedBlock.FixedZS, 3 * config.KZ);
    EXPECT_DOUBLE_EQ(p.FixedBlock.SetCurrent, 5 * config.KI);
    EXPECT_DOUBLE_EQ(p.FixedBlock.RealCurrent, 4 * config.KI);
    EXPECT_DOUBLE_EQ(p.FixedBlock.SetVoltage, 57 * config.KU);
    EXPECT_DOUBLE_EQ(p.FixedBlock.RealVoltage, 50 * config.KU);
    EXPECT_DOUBLE_EQ(z.SinglePoints[0]->R, 9 * config.KZ);
    // The zones are not rescaled.
    EXPECT_EQ(z.Zones.Ellipses[0]->Reach, 10);

    config.SetPrimaryMode(false);
    z.SwitchPrimarySecondary(&config);
    // Multiplying and then dividing by a factor may round, so these values are compared within a
    // tolerance.
    EXPECT_NEAR(p.R, 1, 1e-12);
    EXPECT_NEAR(p.X, 2, 1e-12);
    EXPECT_NEAR(z.PointLists[6][1]->X, 6, 1e-12);
    EXPECT_NEAR(p.FixedBlock.RealVoltage, 50, 1e-12);
}

TEST(PointKZ, ResultMarks) {
    EXPECT_EQ(PointResultMark(kPointNotTested), " ");
    EXPECT_EQ(PointResultMark(kPointPassed), "+");
    EXPECT_EQ(PointResultMark(kPointFailed), "-");
    EXPECT_EQ(PointResultMark(kPointUndecided), "±");
    // An unknown result value gets the same blank as an untested point.
    EXPECT_EQ(PointResultMark(5), " ");
    const TPointKZ p;
    // Kind -1 and trip time -1 mark a missing zone, since 0 is a valid kind.
    EXPECT_EQ(p.ExpectedZone1.Kind, -1);
    EXPECT_EQ(p.RealZone.TripTime, -1.0);
    EXPECT_EQ(p.FixedBlock, TFixedParamBlock{});
}
