// Characteristic kinds: operate times, currents for a time, unit curves, tolerances, bands,
// table points and the curve records.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include "testsys/modules/relays/CharacteristicKinds.h"
#include "testsys/testwin/DataGraph.h"

namespace {

// Checks single relay curves, which turn a current into an operate time and back, before stages
// combine them. Small builders fill a curve's public parameters, and case tables run them through
// CalcTimeForCurrent and CalcCurrentForTime, both of which work on the multiple M = I / (ISet *
// scale). A failed time calculation answers -1, while a failed current calculation falls back to
// the pick-up current ISet * scale. The later tests take the same curves through unit graphs,
// tolerance bands and byte records. The tests share no state, since each builds its own curves.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The cases below fix how the six numbers combine: t = (A k + K1) / (M^P - Q) + B k + K2, with k
// the time setting. For General(1, 0.5, 1, 1, 1, 0.2) at M = 3 and k = 2 that is 3 / 2 + 1 + 0.2 =
// 2.7.
std::unique_ptr<TDataHIT> General(double a, double b, double p, double q, double k1, double k2) {
    auto c = std::make_unique<TDataHIT>();
    c->A = a;
    c->B = b;
    c->P = p;
    c->Q = q;
    c->K1 = k1;
    c->K2 = k2;
    return c;
}

// Takes no B, K1 or K2: the time is A ln(M^P / (M^P - Q)) at a time setting of 1. With A = 10, P =
// 2, Q = 1 and M = 2 it is 10 ln(4 / 3), about 2.88.
std::unique_ptr<TDataHI2T> I2T(double a, double p, double q) {
    auto c = std::make_unique<TDataHI2T>();
    c->A = a;
    c->P = p;
    c->Q = q;
    return c;
}

// A straight line falling from the time setting: t = k - Slope * (M - 1), floored at zero. With
// slope 0.5 and k = 2, M = 2 gives 1.5, and M = 6 would give -0.5 and so becomes 0.
std::unique_ptr<TDataHMRZS3> MRZS3(double slope) {
    auto c = std::make_unique<TDataHMRZS3>();
    c->Slope = slope;
    return c;
}

// Points are {multiple, time} and stay in the order given. Nothing is sorted here, so a case can
// pass an unordered list on purpose.
std::unique_ptr<TDataHTable> Table(std::initializer_list<TPointIT> points) {
    auto c = std::make_unique<TDataHTable>();
    c->Points = points;
    return c;
}

// Upper-case hex pairs with one space between them and none at the ends, high half of the byte
// first, so that a record can be compared with a readable literal.
std::string Hex(const Bytes& b) {
    static const char* digits = "0123456789ABCDEF";
    std::string s;
    for (uint8_t v : b) {
        if (!s.empty()) s += ' ';
        s += digits[v >> 4];
        s += digits[v & 15];
    }
    return s;
}

// Sets only the first pair of time tolerances. TimeThreshold, TimePercent2 and TimeAbs2 keep their
// defaults, with which the second pair does not come into play.
TToleranceIT Tolerance(double ip, double ia, double tp, double ta) {
    TToleranceIT t;
    t.CurrentPercent = ip;
    t.CurrentAbs = ia;
    t.TimePercent = tp;
    t.TimeAbs = ta;
    return t;
}

// One row of a case table. The curve comes from a factory because a unique_ptr cannot be copied
// out of an initializer list; the function object can, and it builds a fresh curve when the row
// runs.
struct TimeCase {
    const char* what;
    std::function<std::unique_ptr<TDataParentHIT>()> make;
    double i, iSet, scale, tSet;
    double expected;  // -1: no operation
};

}  // namespace

// The rows go from regular values through range edges to floating-point failures. A failure has to
// come back as -1, not as an infinity or NaN that a caller would plot or compare.
TEST(CharacteristicKinds, OperateTimeForCurrent) {
    // Normal inverse at twice the pick-up current with a time setting of 1, about 10.03. The
    // ampere row must reach the same value, as 20 / (2 * 5) is also 2.
    const double ni2 = 0.14 / (std::pow(2, 0.02) - 1);
    const std::vector<TimeCase> cases = {
        {"IEC normal inverse at M = 2", [] { return std::make_unique<TDataHInverse>(); }, 2, 1, 1,
         1, ni2},
        {"normal inverse in amperes", [] { return std::make_unique<TDataHInverse>(); }, 20, 2, 5, 1,
         ni2},
        {"normal inverse at pick-up", [] { return std::make_unique<TDataHInverse>(); }, 1, 1, 1, 1,
         -1},
        {"normal inverse below pick-up", [] { return std::make_unique<TDataHInverse>(); }, 0.5, 1,
         1, 1, -1},
        {"very inverse, k 0.5, M 4", [] { return std::make_unique<TDataHVeryInverse>(); }, 4, 1, 1,
         0.5, 2.25},
        {"extremely inverse, M 3", [] { return std::make_unique<TDataHExtraInverse>(); }, 3, 1, 1,
         1, 10},
        {"general with every term", [] { return General(1, 0.5, 1, 1, 1, 0.2); }, 3, 1, 1, 2, 2.7},
        {"general, all zero", [] { return General(0, 0, 0, 0, 0, 0); }, 5, 1, 1, 1, 0},
        {"MRZS (I): 7k/(M-1)", [] { return std::make_unique<TDataHMRZS1>(); }, 2, 1, 1, 1, 7},
        {"MRZS (II): 13.5k/(M-1)", [] { return std::make_unique<TDataHMRZS2>(); }, 3, 1, 1, 0.2,
         1.35},
        {"RT-80", [] { return std::make_unique<TDataHMRZS05M>(); }, 2, 1, 1, 1, 4.5 / 3.5 + 1},
        {"I2t", [] { return I2T(10, 2, 1); }, 2, 1, 1, 1, 10 * std::log(4.0 / 3)},
        {"MRZS (III) at M 2", [] { return MRZS3(0.5); }, 2, 1, 1, 2, 1.5},
        {"MRZS (III) raised to 0", [] { return MRZS3(0.5); }, 6, 1, 1, 2, 0},
        {"MRZS (III) at pick-up", [] { return MRZS3(0.5); }, 1, 1, 1, 2, -1},
        {"table inside",
         [] {
             // Linear between neighbouring points: 3.5 lies halfway from 2 to 5, so the time is 10
             // - 9 * 1.5 / 3 = 5.5.
             return Table({{2, 10}, {5, 1}});
         },
         3.5, 1, 1, 1, 5.5},
        {"table ignores TSet",
         [] {
             return Table({{2, 10}, {5, 1}});
         },
         3.5, 1, 1, 3, 5.5},
        {"table at its first point",
         [] {
             return Table({{2, 10}, {5, 1}});
         },
         2, 1, 1, 1, 10},
        {"table below its first point",
         [] {
             // Outside its points a table is not extended in either direction: 1.5 here and 6 in
             // the next row both give no operation.
             return Table({{2, 10}, {5, 1}});
         },
         1.5, 1, 1, 1, -1},
        {"table above its last point",
         [] {
             return Table({{2, 10}, {5, 1}});
         },
         6, 1, 1, 1, -1},
        {"table in amperes",
         [] {
             // Table currents are multiples too: 17.5 / (1 * 5) = 3.5, the same place as in the
             // first table row.
             return Table({{2, 10}, {5, 1}});
         },
         17.5, 1, 5, 1, 5.5},
        {"table of one point",
         [] {
             // A single point makes no segment to interpolate on, so even its own current gives no
             // operation.
             return Table({{2, 10}});
         },
         2, 1, 1, 1, -1},
        {"table of equal currents",
         [] {
             // A segment of zero width would divide by zero. The time of its first point is taken
             // instead.
             return Table({{2, 10}, {2, 4}});
         },
         2, 1, 1, 1, 10},
        {"table out of order",
         [] {
             // The calculation does not sort. With 5 before 2 no segment encloses 3, so callers
             // must have the points in rising order first.
             return Table({{5, 1}, {2, 10}});
         },
         3, 1, 1, 1, -1},
        {"definite time below pick-up", [] { return std::make_unique<TDataHDeftime>(); }, 0.1, 1, 1,
         0.7, 0.7},
        // A time below zero comes back as it is; the composite graph drops it.
        {"negative time kept", [] { return General(2, 0, 1, 3, 0, 0); }, 2, 1, 1, 1, -2},
        // Floating-point failures: no operation.
        {"division by zero (M^P = Q)", [] { return General(1, 0, 1, 2, 0, 0); }, 2, 1, 1, 1, -1},
        {"fractional power of a negative multiple", [] { return General(1, 0, 0.5, 1, 0, 0); }, 2,
         -1, 1, 1, -1},
        {"integer power of a negative multiple", [] { return General(1, 0, 2, 1, 0, 0); }, 2, -1, 1,
         1, 1.0 / 3},
        {"overflow", [] { return General(1e308, 0, 1, 0, 0, 0); }, 2, 1, 1, 10, -1},
        {"huge power", [] { return General(1, 0, 1e6, 0, 0, 0); }, 2, 1, 1, 1, -1},
        {"zero pick-up current", [] { return std::make_unique<TDataHInverse>(); }, 2, 0, 1, 1, -1},
        {"not-a-number current", [] { return std::make_unique<TDataHInverse>(); }, kNaN, 1, 1, 1,
         -1},
        {"infinite current", [] { return std::make_unique<TDataHVeryInverse>(); }, kInf, 1, 1, 1,
         -1},
        {"MRZS with n = 0",
         [] {
             // N divides the coefficient: the default 0.14 / 0.02 gives the 7 of the MRZS (I) row
             // above. Zero therefore makes the time infinite, which counts as a failure.
             auto c = std::make_unique<TDataHMRZS1>();
             c->N = 0;
             return c;
         },
         2, 1, 1, 1, -1},
        {"I2t logarithm of a negative ratio", [] { return I2T(1, 1, 3); }, 2, 1, 1, 1, -1},
        {"I2t with P = 0", [] { return I2T(1, 0, 1); }, 2, 1, 1, 1, -1},
        {"MRZS (III) with an infinite slope", [] { return MRZS3(kInf); }, 2, 1, 1, 2, -1},
        {"table with a multiple that is no number",
         [] {
             return Table({{2, 10}, {kNaN, 1}});
         },
         3, 1, 1, 1, -1},
    };
    for (const auto& c : cases) {
        const auto curve = c.make();
        // The scale multiplies the current setting, so amperes and multiples go through the same
        // call: scale 1 for multiples, the nominal current for amperes.
        const double t = curve->CalcTimeForCurrent(c.i, c.iSet, c.scale, c.tSet, 200);
        EXPECT_NEAR(t, c.expected, 1e-9) << c.what;
    }
    // Compares the formula used for the expected value with a plain number, so that a slip in the
    // formula itself would show.
    EXPECT_NEAR(ni2, 10.03, 0.01);
}

// The inverse direction. It has no failure code: where no multiple can be found the answer is the
// pick-up current ISet * scale, as the rows with P = 0, n = 0 or an overflow show. RT-80 uses a
// formula of its own here, 1 + 3k / T, and so does not invert the time it gives in the test above.
TEST(CharacteristicKinds, CurrentForTime) {
    const double ni2 = 0.14 / (std::pow(2, 0.02) - 1);
    const std::vector<TimeCase> cases = {
        // i holds the time asked for; expected the current.
        {"normal inverse inverts its time", [] { return std::make_unique<TDataHInverse>(); }, ni2,
         2, 5, 1, 20},
        {"general with every term", [] { return General(1, 0.5, 1, 1, 1, 0.2); }, 2.7, 1, 1, 2, 3},
        {"general with P = 0: pick-up", [] { return General(1, 0, 0, 1, 0, 0); }, 5, 2, 3, 1, 6},
        {"general at T = B k + K2: pick-up", [] { return General(1, 1, 1, 1, 0, 0.5); }, 1.5, 1, 4,
         1, 4},
        {"MRZS (I) inverts its time", [] { return std::make_unique<TDataHMRZS1>(); }, 7, 1, 1, 1,
         2},
        {"MRZS (II)", [] { return std::make_unique<TDataHMRZS2>(); }, 13.5, 1, 1, 1, 2},
        {"RT-80 takes 1 + 3k/T", [] { return std::make_unique<TDataHMRZS05M>(); }, 3, 1, 1, 1, 2},
        {"MRZS with n = 0: pick-up",
         [] {
             // Pick-up is ISet * scale = 1 * 2, which is the 2 expected here.
             auto c = std::make_unique<TDataHMRZS1>();
             c->N = 0;
             return c;
         },
         7, 1, 2, 1, 2},
        {"I2t inverts its time", [] { return I2T(10, 2, 1); }, 10 * std::log(4.0 / 3), 1, 1, 1, 2},
        {"I2t with exp overflow: pick-up", [] { return I2T(1e-300, 2, 1); }, 1000, 1, 1, 1, 1},
        {"MRZS (III)", [] { return MRZS3(0.5); }, 1.5, 1, 1, 2, 2},
        {"MRZS (III) above its time", [] { return MRZS3(0.5); }, 5, 1, 1, 2, 1},
        {"MRZS (III) with no slope: pick-up", [] { return MRZS3(0); }, 1, 1, 1, 2, 1},
        {"table: time at its first point",
         [] {
             return Table({{2, 10}, {5, 1}});
         },
         10, 1, 1, 1, 2},
        {"table: time below its first",
         [] {
             // A time of 3 lies between the table's times, yet the answer is not interpolated. It
             // is the first point's current, 2 * 5 = 10.
             return Table({{2, 10}, {5, 1}});
         },
         3, 1, 5, 1, 10},
        {"table: time above its first",
         [] {
             // No point is as slow as 200, so the result is plain pick-up, 1 * 5, and not the
             // first point's current as in the row before.
             return Table({{2, 10}, {5, 1}});
         },
         200, 1, 5, 1, 5},
        {"table with rising times",
         [] {
             // With rising times the rule is unchanged: 0.5 is below the first time, 1, so the
             // first current, 2, comes back.
             return Table({{2, 1}, {5, 10}});
         },
         0.5, 1, 1, 1, 2},
        {"empty table", [] { return Table({}); }, 1, 2, 1, 1, 2},
        {"definite time", [] { return std::make_unique<TDataHDeftime>(); }, 0.1, 3, 5, 0.7, 15},
    };
    for (const auto& c : cases) {
        const auto curve = c.make();
        // The arguments run scale, setting, time setting, time, unlike CalcTimeForCurrent, which
        // takes the current first. They are all doubles, so a swapped pair would still compile.
        EXPECT_NEAR(curve->CalcCurrentForTime(c.scale, c.iSet, c.tSet, c.i), c.expected, 1e-9)
            << c.what;
    }
}

// A unit curve is drawn over the multiple M with a time setting of 1, from the point where the
// time falls to 1000 up to M = 20.
TEST(CharacteristicKinds, UnitCurves) {
    TDataGraph series;
    // A leftover point, to show that BuildGraph replaces the contents: appending would give 951
    // points.
    series.Points.push_back({});
    TDataHInverse ni;
    ni.BuildGraph(series);
    // From about 1.007 to 20 there are 949 whole steps of 0.02, plus the starting point: 950. The
    // last point is then near 19.987, short of 20.
    ASSERT_EQ(series.Points.size(), 950u);
    // The multiple at which the time is 1000: (A / 1000 + Q)^(1 / P), where 1 / 0.02 = 50.
    const double start = std::pow(0.14 / 1000 + 1, 50);
    EXPECT_NEAR(series.Points.front().X, start, 1e-12);
    EXPECT_NEAR(series.Points.front().Y, 1000, 1e-6);
    EXPECT_NEAR(series.Points[1].X - series.Points[0].X, 0.02, 1e-12);
    EXPECT_LE(series.Points.back().X, 20);
    EXPECT_GT(series.Points.back().X, 19.98);
    EXPECT_NEAR(series.Points.back().Y, ni.CalcTimeForCurrent(series.Points.back().X, 1, 1, 1, 0),
                1e-12);

    TDataHMRZS3 m3;
    m3.Slope = 0.1;
    m3.BuildGraph(series);
    // The drawn line starts at pick-up itself with the full time setting, although
    // CalcTimeForCurrent reports no operation at M = 1. At M = 20 the line would be at 1 - 0.1 *
    // 19, below zero, hence the 0 at the end.
    EXPECT_EQ(series.Points.front().X, 1);
    EXPECT_EQ(series.Points.front().Y, 1);
    EXPECT_EQ(series.Points.back().Y, 0);

    // A start at or above 20 draws nothing; a start far below 20 is drawn with a longer step.
    TDataHMRZS1 steep;
    // With n = 0.02 the start is 1000 / 0.02 / 1000 + 1 = 51, beyond the end of the graph at 20.
    steep.A = 1000;
    steep.BuildGraph(series);
    EXPECT_TRUE(series.Points.empty());
    // Q = -1e12 puts the start near -1e12. Steps of 0.02 from there would need some 5e13 points,
    // so the step has to grow to keep within kMaxHITGraphSteps.
    const auto far = General(1, 0, 1, -1e12, 0, 0);
    far->BuildGraph(series);
    EXPECT_LE(series.Points.size(), static_cast<size_t>(kMaxHITGraphSteps) + 1);
    EXPECT_GT(series.Points.size(), 1000u);

    // Points whose time fails are skipped: M^P = Q at M = 2.
    const auto gap = General(1, 0, 1, 2, 0, 0);
    gap->BuildGraph(series);
    for (const auto& p : series.Points) EXPECT_TRUE(std::isfinite(p.Y));

    auto table = Table({{5, 1}, {2, 10}});
    table->BuildGraph(series);
    ASSERT_EQ(series.Points.size(), 2u);
    EXPECT_EQ(series.Points[0].X, 5);  // list order
    EXPECT_EQ(series.Points[1].Y, 10);

    TDataHDeftime def;
    def.BuildGraph(series);
    // The series still held the table's two points, so a kind without a unit curve has to clear it
    // as well.
    EXPECT_TRUE(series.Points.empty());
}

TEST(CharacteristicKinds, Tolerances) {
    TDataHDeftime curve;
    TToleranceIT tol = Tolerance(10, 0.1, 3, 0.1);
    double di = 0, dt = 0;
    // The larger of percentage and absolute value wins, for current and time separately: 10 % of 5
    // is 0.5 against 0.1, and 3 % of 2 is 0.06 against 0.1. The results go to the second and the
    // last argument.
    curve.CalcTolerance(tol, di, 5, 2, dt);
    EXPECT_DOUBLE_EQ(di, 0.5);
    EXPECT_DOUBLE_EQ(dt, 0.1);
    curve.CalcTolerance(tol, di, 0.5, 10, dt);
    EXPECT_DOUBLE_EQ(di, 0.1);
    EXPECT_NEAR(dt, 0.3, 1e-12);
    // From here on times above 5 use the second pair: at 10 that is 5 % = 0.5 against 0.2, where
    // the first pair gave 0.3. At exactly 5 the first pair still holds, 3 % = 0.15.
    tol.TimeThreshold = 5;
    tol.TimePercent2 = 5;
    tol.TimeAbs2 = 0.2;
    curve.CalcTolerance(tol, di, 5, 10, dt);
    EXPECT_NEAR(dt, 0.5, 1e-12);
    curve.CalcTolerance(tol, di, 5, 5, dt);  // not above the threshold
    EXPECT_NEAR(dt, 0.15, 1e-12);
}

TEST(CharacteristicKinds, ToleranceBands) {
    const TToleranceIT tol = Tolerance(10, 0.1, 3, 0.1);
    double tMin = 0, tMax = 0;

    TDataHDeftime def;
    // A definite time does not depend on the current, so only the time tolerance acts: the larger
    // of 3 % of 1 and 0.1 gives 1 plus and minus 0.1.
    def.CalcTimeBand(tol, tMin, 3, 1, 0, 0, 1, 1, 1, 200, tMax);
    EXPECT_NEAR(tMax, 1.1, 1e-12);
    EXPECT_NEAR(tMin, 0.9, 1e-12);
    def.CalcTimeBand(tol, tMin, 3, 0.05, 0, 0, 1, 1, 1, 200, tMax);
    EXPECT_EQ(tMin, 0);  // never below zero

    // The upper band: the curve at I - DI plus its time tolerance; the lower one at I + DI
    // minus it.
    TDataHInverse ni;
    const auto t = [&](double i) { return ni.CalcTimeForCurrent(i, 1, 1, 1, 200); };
    // DI at 4 is 0.4, which gives the currents 3.6 and 4.4. The 3 % is taken of the time at the
    // shifted current, not of t(4), and exceeds the absolute 0.1 at both.
    ni.CalcTimeBand(tol, tMin, 4, t(4), 0, 0, 1, 1, 1, 200, tMax);
    EXPECT_NEAR(tMax, t(3.6) * 1.03, 1e-9);
    EXPECT_NEAR(tMin, t(4.4) * 0.97, 1e-9);

    // I - DI at or below pick-up: no upper band, the lower one is still there.
    ni.CalcTimeBand(tol, tMin, 1.05, t(1.05), 0, 0, 1, 1, 1, 200, tMax);
    EXPECT_EQ(tMax, -1);
    EXPECT_NEAR(tMin, t(1.155) * 0.97, 1e-9);
    // Below pick-up altogether: neither.
    ni.CalcTimeBand(tol, tMin, 0.5, -1, 0, 0, 1, 1, 1, 200, tMax);
    EXPECT_EQ(tMax, -1);
    EXPECT_EQ(tMin, -1);

    // A table's band comes from its own interpolation; small times floor at zero.
    auto table = Table({{2, 10}, {5, 0.05}});
    table->CalcTimeBand(tol, tMin, 4.8, 0.3, 0, 0, 1, 1, 1, 200, tMax);
    EXPECT_EQ(tMin, -1);  // 4.8 + 0.48 lies above the last point
    // DI is 0.45, so the band is read at 4.05 and 4.95, both inside the table. The times there,
    // about 3.2 and 0.22, are short enough for the absolute 0.1 to outweigh 3 %.
    table->CalcTimeBand(tol, tMin, 4.5, 0.3, 0, 0, 1, 1, 1, 200, tMax);
    EXPECT_NEAR(tMax, table->CalcTimeForCurrent(4.05, 1, 1, 1, 0) + 0.1, 1e-9);
    EXPECT_NEAR(tMin, std::max(0.0, table->CalcTimeForCurrent(4.95, 1, 1, 1, 0) - 0.1), 1e-9);
}

TEST(CharacteristicKinds, TablePoints) {
    auto table = Table({{5, 1}, {2, 10}, {3.5, 5}, {2, 11}});
    // Sorts by multiple only and must be stable: {2, 10} and {2, 11} compare equal, and the first
    // of them decides the time at that current.
    table->SortPoints();
    const std::vector<TPointIT> sorted = {{2, 10}, {2, 11}, {3.5, 5}, {5, 1}};
    EXPECT_EQ(table->Points, sorted);  // equal multiples keep their order
    EXPECT_FALSE(table->IsMonotonic());
    // Removes {2, 11}, the one point whose time is higher than the time before it. The times left
    // are 10, 5, 1.
    table->Points.erase(table->Points.begin() + 1);
    EXPECT_TRUE(table->IsMonotonic());
    table->Points.push_back({6, 1});  // equal times are fine
    EXPECT_TRUE(table->IsMonotonic());
    table->ClearPoints();
    EXPECT_TRUE(table->Points.empty());
    // An empty table counts as monotonic, so a caller has to test for missing points separately.
    EXPECT_TRUE(table->IsMonotonic());
}

// Kind codes and default parameters belong together: CreateHITCurve picks the class from the code,
// and the class brings its numbers.
TEST(CharacteristicKinds, PresetsAndAssign) {
    const std::vector<std::tuple<THITKind, double, double, double, double, double, double>>
        presets = {
            {hkNormalInverse, 0.14, 0, 0.02, 1, 0, 0},
            {hkVeryInverse, 13.5, 0, 1, 1, 0, 0},
            {hkExtraInverse, 80, 0, 2, 1, 0, 0},
            {hkMRZS1, 0.14, 0, 1, 1, 0, 0},
            {hkMRZS2, 13.5, 0, 1, 1, 0, 0},
            {hkMRZS05M, 3, 1, 2, 0.5, 1.5, 0},
        };
    for (const auto& [kind, a, b, p, q, k1, k2] : presets) {
        const auto c = CreateHITCurve(kind, "x");
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->GetKind(), kind);
        // The cast to a reference throws if a preset is not a TDataHIT, so a wrong class fails
        // here before its numbers are read.
        const auto& h = dynamic_cast<const TDataHIT&>(*c);
        EXPECT_EQ(std::make_tuple(h.A, h.B, h.P, h.Q, h.K1, h.K2),
                  std::make_tuple(a, b, p, q, k1, k2))
            << kind;
    }
    EXPECT_EQ(dynamic_cast<TDataHMRZS1&>(*CreateHITCurve(hkMRZS1)).N, 0.02);
    EXPECT_EQ(dynamic_cast<TDataHMRZS1&>(*CreateHITCurve(hkMRZS2)).N, 1);
    // RT-80 is a TDataHMRZS1 too, with n = 1, so that the division by n leaves its coefficient as
    // it is.
    EXPECT_EQ(dynamic_cast<TDataHMRZS1&>(*CreateHITCurve(hkMRZS05M)).N, 1);
    // Codes with no curve behind them: a gap in the numbering and one value beyond each end. They
    // give a null pointer, which callers must check.
    for (THITKind none : {3, -1, 12}) EXPECT_EQ(CreateHITCurve(none), nullptr);

    // A preset takes a general curve's name and parameters and stays a preset.
    TDataHVeryInverse preset("I>");
    auto edited = General(1, 2, 3, 4, 5, 6);
    edited->Name = "I>>";
    // Assign copies the name and numbers but not the kind, so a preset can hold numbers that
    // differ from its defaults.
    preset.Assign(*edited);
    EXPECT_EQ(preset.GetKind(), hkVeryInverse);
    EXPECT_EQ(preset.Name, "I>>");
    EXPECT_EQ(preset.K2, 6);

    // A copy owns its points.
    auto table = Table({{2, 10}});
    auto copy = CopyHITCurve(*table);
    // Changes the original after copying. A shared list of points would show 3 in the copy instead
    // of 10.
    table->Points[0].Time = 3;
    EXPECT_EQ(dynamic_cast<TDataHTable&>(*copy).Points[0].Time, 10);
}

// Fixes the byte layout, which a round trip alone would not: a change made to Write and Read
// together would still read back its own records.
TEST(CharacteristicKinds, RecordsByteForByte) {
    ByteWriter w;
    TDataHMRZS3 m3("a");
    m3.Slope = 0.5;
    m3.Write(w);
    // Name length as four bytes, low byte first, then the name, then the slope as an eight-byte
    // double: 0.5 is 00 .. E0 3F.
    EXPECT_EQ(Hex(w.Data()), "01 00 00 00 61 00 00 00 00 00 00 E0 3F");

    ByteWriter t;
    auto table = Table({{2, 10}});
    table->Name = "Т";  // one byte in code page 1251
    table->Write(t);
    // After the name comes the point count, 1, then the current and time of the point as doubles:
    // 2 ends in 00 40 and 10 in 24 40.
    EXPECT_EQ(Hex(t.Data()),
              "01 00 00 00 D2 01 00 00 00 00 00 00 00 00 00 00 40 00 00 00 00 00 00 24 40");

    ByteWriter empty;
    TDataHTable none;
    none.Write(empty);
    // Two zero counts, one for the name and one for the points. Both are written even when there
    // is nothing to follow.
    EXPECT_EQ(Hex(empty.Data()), "00 00 00 00 00 00 00 00");
    ByteReader r(empty.Data());
    TDataHTable back;
    back.Read(r);
    EXPECT_TRUE(back.Points.empty());
    EXPECT_TRUE(r.AtEnd());

    // Record sizes of every kind after a name of length 0.
    const std::vector<std::pair<THITKind, size_t>> sizes = {
        {hkIT, 4 + 48},           {hkNormalInverse, 4 + 48}, {hkVeryInverse, 4 + 48},
        {hkExtraInverse, 4 + 48}, {hkMRZS1, 4 + 56},         {hkMRZS2, 4 + 56},
        {hkMRZS05M, 4 + 56},      {hkI2T, 4 + 24},           {hkMRZS3, 4 + 8},
        {hkDefTime, 4},           {hkTable, 4 + 4}};
    // The sizes count doubles after the four bytes of name length: 48 is six parameters, 56 adds
    // n, 24 is three and 8 is the slope. A definite time stores none, and a table only its point
    // count.
    for (const auto& [kind, size] : sizes) {
        ByteWriter k;
        CreateHITCurve(kind)->Write(k);
        EXPECT_EQ(k.Size(), size) << kind;
    }
}

TEST(CharacteristicKinds, RecordsReadBackAndRefuseShortData) {
    std::vector<std::unique_ptr<TDataParentHIT>> curves;
    curves.push_back(General(1, 2, 3, 4, 5, 6));
    curves.push_back(I2T(7, 8, 9));
    // Deliberately out of order: reading must keep the list as stored and not sort it.
    curves.push_back(Table({{1.5, 3}, {1, 4}}));
    curves.push_back(MRZS3(0.25));
    curves.push_back(std::make_unique<TDataHMRZS05M>("РТ-80"));
    curves.push_back(std::make_unique<TDataHDeftime>("III"));
    for (const auto& c : curves) {
        c->Name += " ступень";
        ByteWriter w;
        c->Write(w);
        auto back = CreateHITCurve(c->GetKind());
        ByteReader r(w.Data());
        back->Read(r);
        EXPECT_TRUE(r.AtEnd());
        ByteWriter again;
        back->Write(again);
        // Comparing a second write with the first covers the name and parameters of each kind
        // without a separate comparison per class.
        EXPECT_EQ(again.Data(), w.Data()) << c->GetKind();
        // Cuts the record at each length from 0 to one byte short. Whether the end falls in the
        // name, a count or a number, Read must throw ReadError and not accept part of a record.
        for (size_t cut = 0; cut < w.Size(); ++cut) {
            ByteReader shortData(w.Data().data(), cut);
            auto fresh = CreateHITCurve(c->GetKind());
            EXPECT_THROW(fresh->Read(shortData), ReadError) << c->GetKind() << " cut " << cut;
        }
    }
    // A point count the data cannot hold is refused before anything is allocated.
    const Bytes hostile = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F};
    ByteReader r(hostile);
    TDataHTable t;
    EXPECT_THROW(t.Read(r), ReadError);
}

// The tolerance record has a fixed size and no name. The second time pair and the reserved values
// are given distinct numbers, so that the comparison after reading would catch fields that are
// swapped or dropped.
TEST(CharacteristicKinds, ToleranceRecord) {
    TToleranceIT tol = Tolerance(10, 0.1, 3, 0.1);
    tol.ShowBand = true;
    tol.Reserved = {1, 2, 3};
    tol.TimeThreshold = 5;
    tol.TimePercent2 = 6;
    tol.TimeAbs2 = 7;
    ByteWriter w;
    WriteToleranceIT(w, tol);
    ASSERT_EQ(w.Size(), kToleranceITSize);
    // The flag takes one byte and is followed by seven of padding, written as zeros. The first
    // double, 10, therefore starts at byte 8.
    EXPECT_EQ(Hex(Bytes(w.Data().begin(), w.Data().begin() + 16)),
              "01 00 00 00 00 00 00 00 00 00 00 00 00 00 24 40");
    Bytes data = w.Data();
    data[3] = 0x55;  // padding is not read
    ByteReader r(data);
    EXPECT_EQ(ReadToleranceIT(r), tol);
    ByteReader shortData(data.data(), 87);
    EXPECT_THROW(ReadToleranceIT(shortData), ReadError);
}
