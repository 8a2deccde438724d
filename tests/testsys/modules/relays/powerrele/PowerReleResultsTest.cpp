// Verdict lines of the power-relay results and the zone derived from the boundary angles.

#include <gtest/gtest.h>

#include <memory>

#include "testsys/modules/relays/PowerReleResults.h"

namespace {

// Compares the text each result class writes through GetText, and the zone computed by CalcZone,
// on results filled by hand. This helper starts from a marker word, so a GetText that writes
// nothing shows up as "unchanged" and not as an empty string.
std::string Text(TRes& r) {
    std::string t = "unchanged";
    r.GetText(t);
    return t;
}

}  // namespace

TEST(PowerResults, ZoneThroughZeroAndZoneAboveIt) {
    struct Case {
        double up, down;  // operate angles of the rising and the falling sweep
        double start, end, maxTorque;
    };
    // When the start lies above the end, the zone passes through zero and 360 is taken off the
    // start: 250 and 20 give -110 to 20, with the middle at -45. Equal angles are not shifted and
    // make a zone of zero width.
    const Case cases[] = {
        {300, 60, -60, 60, 0},
        {20, 160, 20, 160, 90},
        {250, 20, -110, 20, -45},
        {90, 90, 90, 90, 90},
    };
    for (const Case& c : cases) {
        TResZona z;
        z.OperateUp = c.up;
        z.OperateDown = c.down;
        z.CalcZone();
        EXPECT_EQ(z.ZoneStart, c.start) << c.up;
        EXPECT_EQ(z.ZoneEnd, c.end) << c.up;
        EXPECT_EQ(z.MaxTorqueAngle, c.maxTorque) << c.up;
    }
    TResZona z;
    // -1 lies outside the 0 to 360 sweep and marks an angle not measured yet.
    EXPECT_EQ(z.OperateUp, -1);
    EXPECT_EQ(z.ReturnDown, -1);
    z.OperateUp = 300;
    z.OperateDown = 60;
    // CalcZone is not called before this: GetText works out the zone from the two operate angles
    // itself.
    EXPECT_EQ(Text(z), "Рабочая зона: -60.00° ..  60.00°; угол м.ч:   0.00°");
}

TEST(PowerResults, TextsOfEveryClass) {
    TResMove creep(0);
    EXPECT_EQ(Text(creep), "Самоход отсутствует!");
    creep.Error = 1;
    EXPECT_EQ(Text(creep), "Существует самоход!");

    TResKReturn k;
    k.UOperate = 48.5;
    k.UReturn = 44;
    k.KReturn = 44 / 48.5;
    EXPECT_EQ(Text(k), "Uc.p = 48.50 ; Uв.p = 44.00 ; Kв.p = 0.907");

    // The constructor argument is the test kind, and it alone selects the operate or the return
    // wording.
    TResTime trip(4), ret(5);
    // 0.0625 is exact in binary and lies halfway between 0.062 and 0.063; the text must round it
    // up.
    trip.Time = 0.0625;
    ret.Time = 1.5;
    EXPECT_EQ(Text(trip), "Время срабатывания: 0.063 ");
    EXPECT_EQ(Text(ret), "Время возврата: 1.500 ");

    TResDownS2 s2;
    EXPECT_EQ(Text(s2), "Реле ложно не сработало!");
    s2.Error = 1;
    EXPECT_EQ(Text(s2), "Реле ложно сработало!");

    TResSUforFi su;
    // An empty point list counts as no operation even with Error at 0; a single point is enough
    // for the other text.
    EXPECT_EQ(Text(su), "Реле не работало!");
    su.Points.push_back({10, 20});
    EXPECT_EQ(Text(su), "Характеристика S = I · U ( Phi ) снята");
    TResManualIforFi si;
    si.Points.push_back({0, 1});
    EXPECT_EQ(Text(si), "Характеристика S = U · I ( Phi ) снята");
    TResManualUforI ui;
    ui.Points.push_back({0, 1});
    EXPECT_EQ(Text(ui), "Характеристика U = f ( I ) снята");
}

TEST(PowerResults, ErrorCodesWinOverTheMeasurement) {
    // These four classes share the same wording for codes 1 and 2. The U(I) result has no points,
    // so its error text must also win over the no-operation text.
    std::unique_ptr<TRes> results[] = {
        std::make_unique<TResZona>(), std::make_unique<TResKReturn>(),
        std::make_unique<TResTime>(4), std::make_unique<TResUforI>()};
    for (auto& r : results) {
        r->Error = 1;
        EXPECT_EQ(Text(*r), "Реле не возвратилось в исходное положение!");
        r->Error = 2;
        EXPECT_EQ(Text(*r), "Реле не сработало!");
    }
    std::string t = "kept";
    // An unknown code leaves the caller's string as it was.
    PowerResultErrorText(7, t);
    EXPECT_EQ(t, "kept");
}
