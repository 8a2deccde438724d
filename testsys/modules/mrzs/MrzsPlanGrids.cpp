/*
 * Defines the shape of the test plan's grids, holds their texts and turns the measurements in a
 * TObjMRZC into cell texts and verdicts. TMrzsPlanGrids::Layout builds the cells and must run
 * first; FillExpectedValues then writes settings and tolerances, and EvaluateMrzsResults adds
 * measured values and stores result codes in the object. MrzsCellIcon reads those codes and the
 * TestPlan flags back when a cell needs an icon. Column numbers are literals in the fill, judging
 * and icon functions, so a column added to a layout has to be followed in all of them.
 */
#include "testsys/modules/mrzs/MrzsPlanGrids.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

#include "graphlib/core/TextUtils.h"
#include "testsys/modules/mrzs/MrzsTolerances.h"
#include "testsys/modules/mrzs/ObjMRZC.h"

namespace {

using K = TMrzsCellKind;
using G = TMrzsGrid;

// The quotation marks are part of the displayed text.
constexpr const char* kDash = "\"-\"";
constexpr const char* kBetween = " — ";

// A NaN or infinite value becomes an empty text, so a tolerance that cannot be computed leaves its
// cell blank.
std::string F(double x, int decimals) {
    return std::isfinite(x) ? FormatFixed(x, decimals) : std::string();
}
// An empty number stays empty, so the sign never stands alone in a cell.
std::string PlusMinus(double x) {
    const std::string v = F(x, 2);
    return v.empty() ? v : "± " + v;
}
std::string Bounds(double lo, double hi) {
    return F(lo, 2) + kBetween + F(hi, 2);
}
// Used on both sides of the judging comparisons, so that a verdict rests on rounded figures like
// those in the cells and not on digits nobody can see.
double R(double x, int digits) {
    return RoundToDigits(x, digits);
}
bool L(int variant) {
    return variant == kMrzsVariant05L;
}
/// Decimals of the stage currents: those the edits of the variant keep.
int StageDecimals(int variant) {
    return L(variant) ? 2 : 1;
}

TMrzsGridColumn C(const char* heading, int width, K kind = K::Text) {
    return {heading, width, kind};
}

// The column numbers that the APV and PRVV code relies on: 0 marker, 1 row title, 2 setting, 3
// measured time, 4 deviation, 5 allowed deviation, 6 verdict.
std::vector<TMrzsGridColumn> TimeColumns(int titleWidth) {
    return {C("", 16, K::Marker), C("", titleWidth),   C("Tc.уст, с", 80),  C("Tc, c", 85),
            C("dTc, c", 80),      C("dTc.доп, c", 80), C("", 16, K::Result)};
}

}  // namespace

// ---- layout -------------------------------------------------------------------------------------

TMrzsGridLayout MrzsGridLayout(TMrzsGrid grid, int variant, bool firmware51) {
    const bool l = L(variant);
    switch (grid) {
        case G::TripReturn: {
            TMrzsGridLayout g{
                "sgControlTripReturn",
                true,
                {C("Ступень", 45), C("", 16, K::Marker), C("Iс.р.уст, A", 70), C("Iс.р, A", 85),
                 C("dIс.р, %", 70), C("dIс.р.доп, %", 70), C("", 16, K::Result), C("Iв.р, A", 85),
                 C("Kв", 50), C("Кв.доп", 70), C("", 16, K::Result)},
                {"1", "2"}};
            // Only the MRZS-05L has the third stage; the loops over this grid take their row count
            // from here.
            if (l) g.Rows.push_back("3");
            return g;
        }
        case G::AccelerationKZ:
        case G::Acceleration:
            return {grid == G::AccelerationKZ ? "sgTimePryscorenaMSZ2_KZ" : "sgTimePryscorenaMSZ2",
                    false,
                    {C("I, A", 50), C("Tу.уст, с", 105), C("Tу, c", 100), C("dT, c", 70),
                     C("dTдоп, c", 70), C("", 16, K::Result)},
                    {""}};
        case G::BlockMSZ: {
            TMrzsGridLayout g{
                "sgBlockMSZ",
                true,
                {C("Ступень", 45), C("", 16, K::Marker), C("Результат", 70, K::Result)},
                {"1"}};
            // The row count agrees with MrzsMarkerFlag, which gives the MRZS-05L one marker here
            // and the other variant two.
            if (!l) g.Rows.push_back("2");
            return g;
        }
        case G::BlockAcceleration:
            return {"sgBlockPryscorMSZ2", false, {C("Результат", 70, K::Result)}, {""}};
        case G::BlockNZZ:
            return {"sgBlockNZZ", false, {C("Результат", 70, K::Result)}, {""}};
        case G::BlockZOP:
            return {"sgBlockZOP", false, {C("Результат", 70, K::Result)}, {""}};
        case G::BlockAPV:
            return {"sgBlockAPV", false, {C("Результат", 70, K::Result)}, {""}};
        case G::IOrgan:
            return {"sgIOrgan",
                    false,
                    {C("Iс.р.уст, мA", 80), C("Iс.р, мA", 85), C("dIс.р, %", 80),
                     C("dIс.р.доп, %", 80), C("", 16, K::Result), C("Iв.р, мA", 85), C("Kв", 80),
                     C("Кв.доп", 80), C("", 16, K::Result)},
                    {""}};
        case G::UOrgan:
            return {"sgUOrgan",
                    false,
                    {C("Uс.р.уст, В", 80), C("Uс.р, В", 85), C("dUс.р, %", 80),
                     C("dUс.р.доп, %", 80), C("", 16, K::Result), C("Uв.р, В", 85), C("Kв", 80),
                     C("Кв.доп", 80), C("", 16, K::Result)},
                    {""}};
        case G::POrgan:
            return {"sgPOrgan",
                    false,
                    {C("3I0, мА", 60), C("3U0, В", 60), C("Phi c.р, °", 100), C("Phi м.ч, °", 80),
                     C("Phi c.р.доп, °", 100), C("", 16, K::Result), C("Phi в.р, °", 100),
                     C("Kв, °", 100), C("Кв.доп, °", 80), C("", 16, K::Result)},
                    {""}};
        case G::TimeNZZ: {
            // The row titles go to column 1 because column 0 holds the marker.
            TMrzsGridLayout g{"sgTimeNZZ", false, TimeColumns(50), {"3I0"}, 1};
            // The setting column becomes the test quantity and the setting is inserted again
            // behind it. Everything after it moves right by one: measured time 4, deviation 5,
            // allowed 6, verdict 7, where the other timing grids with markers have 3 to 6.
            g.Columns[2] = C("", 160);  // the test quantity
            g.Columns.insert(g.Columns.begin() + 3, C("Tc.уст, с", 80));
            // Without these two rows the grid has only the 3I0 row, so code that touches rows 2
            // and 3 has to check the row count or the firmware.
            if (!l && firmware51) {
                g.Rows.push_back("3U0");
                g.Rows.push_back("ЗЗ");
            }
            return g;
        }
        case G::POZOP:
            return {"sgPOZOP",
                    false,
                    {C("Kуст", 80), C("Kс.р", 85), C("dKс.р, %", 80), C("dKс.р.доп, %", 80),
                     C("", 16, K::Result)},
                    {""}};
        case G::TimeZOP:
            return {"sgTimeZOP",
                    false,
                    {C("Tc.уст, с", 80), C("Tc, c", 85), C("dTc, c", 80), C("dTc.доп, c", 80),
                     C("", 16, K::Result)},
                    {""}};
        case G::POPRVV:
            return {"sgPOPRVV",
                    false,
                    {C("Ic.р.уст, A", 80), C("Iс.р, A", 85), C("dIс.р, %", 80),
                     C("dIс.р.доп, %", 80), C("", 16, K::Result)},
                    {""}};
        case G::TestAPV: {
            TMrzsGridLayout g{"sgTestAPV", false, TimeColumns(65), {"МТЗ-1", "МТЗ-2"}, 1};
            // Goes in before the last row, so "АЧР/ЧАПВ" is row 4 on the MRZS-05L and row 3
            // otherwise. MrzsMarkerFlag, ResultCode and EvaluateMrzsResults list their entries in
            // this same order.
            if (l) g.Rows.push_back("МТЗ-3");
            g.Rows.push_back("АЧР/ЧАПВ");
            return g;
        }
        case G::TimePRVV1:
        case G::TimePRVV2:
            return {grid == G::TimePRVV1 ? "sgTimePRVV1" : "sgTimePRVV2",
                    false,
                    TimeColumns(65),
                    {"МТЗ-1", "МТЗ-2", "МТЗ-3", "ДВ"},
                    1};
    }
    // Only a value outside the enumeration gets here; it yields a layout without rows or columns.
    return {};
}

bool MrzsGridShown(TMrzsGrid grid, int variant, bool firmware51) {
    // Decides visibility only. Layout builds the hidden grids too, so the fill and judging
    // functions can write to them without asking.
    switch (grid) {
        case G::BlockAcceleration:
        case G::POZOP:
        case G::TimeZOP:
        case G::BlockZOP:
        case G::BlockAPV:
        case G::POPRVV:
        case G::TimePRVV1:
        case G::TimePRVV2:
            return L(variant);
        case G::UOrgan:
        case G::POrgan:
            return !L(variant) && firmware51;
        case G::BlockNZZ:
            return !L(variant);
        default:
            return true;
    }
}

int MrzsGridPlanFlag(TMrzsGrid grid) {
    // The position is the enumerator value, so the list must follow the order of TMrzsGrid. The
    // numbers index TestPlan, and none of them occurs in MrzsMarkerFlag: the switch of a grid and
    // the marker of a row are separate entries.
    static constexpr int kFlags[kMrzsGridCount] = {0,  5,  4,  6,  37, 9,  10, 11, 12,
                                                   16, 23, 24, 25, 17, 38, 26, 27, 32};
    return kFlags[static_cast<int>(grid)];
}

bool MrzsGridEnabledByFlag(TMrzsGrid grid) {
    // The grids with a marker column are all listed here. The six left to the default have a
    // single data row and no marker.
    switch (grid) {
        case G::TripReturn:
        case G::BlockMSZ:
        case G::IOrgan:
        case G::UOrgan:
        case G::POrgan:
        case G::TimeNZZ:
        case G::POZOP:
        case G::TimeZOP:
        case G::TestAPV:
        case G::TimePRVV1:
        case G::TimePRVV2:
            return true;
        default:
            return false;
    }
}

std::string MrzsGridCheckText(TMrzsGrid grid, int variant) {
    // Only the captions of IOrgan and TimeNZZ depend on the variant.
    const bool l = L(variant);
    switch (grid) {
        case G::TripReturn:
            return "Характеристики срабатывания / возврата";
        case G::AccelerationKZ:
            return "Ускорение МТЗ";
        case G::Acceleration:
            return "Ускоренная МТЗ";
        case G::BlockMSZ:
            return "Блокировка МТЗ";
        case G::BlockAcceleration:
            return "Блокировка ускорения МТЗ";
        case G::IOrgan:
            return l ? "Пусковой орган ЗЗ" : "Токовый орган";
        case G::UOrgan:
            return "Орган напряжения";
        case G::POrgan:
            return "Орган направления мощности";
        case G::TimeNZZ:
            return l ? "Временная характеристика ЗЗ" : "Временные характеристики";
        case G::BlockNZZ:
            return "Блокировка ЗЗ";
        case G::POZOP:
            return "Пусковой орган ЗОП";
        case G::TimeZOP:
            return "Временная характеристика ЗОП";
        case G::BlockZOP:
            return "Блокировка ЗОП";
        case G::TestAPV:
            return "Временные характеристики АПВ";
        case G::BlockAPV:
            return "Блокировка АПВ";
        case G::POPRVV:
            return "Пусковой орган УРОВ";
        case G::TimePRVV1:
            return "Временные характеристики УРОВ 1";
        case G::TimePRVV2:
            return "Временные характеристики УРОВ 2";
    }
    return "";
}

// ---- markers and icons -------------------------------------------------------------------------

int MrzsMarkerFlag(TMrzsGrid grid, int variant, int row, int column) {
    // Turns a 1-based data row into an entry of the flag list and gives -1 for the heading row,
    // rows past the list and other columns. Explicit lists are needed because the numbers do not
    // always run in row order: the third stage of TripReturn has 21 after 1 and 2.
    const auto pick = [&](int markerColumn, std::initializer_list<int> flags) {
        if (column != markerColumn || row < 1 || row > static_cast<int>(flags.size())) return -1;
        return *(flags.begin() + (row - 1));
    };
    switch (grid) {
        case G::TripReturn:
            return L(variant) ? pick(1, {1, 2, 21}) : pick(1, {1, 2});
        case G::BlockMSZ:
            return L(variant) ? pick(1, {7}) : pick(1, {7, 8});
        case G::TimeNZZ:
            // Lists three rows whatever the variant and firmware; MrzsToggleMarker turns away the
            // rows that are not there.
            return pick(0, {14, 15, 13});
        case G::TestAPV:
            return L(variant) ? pick(0, {18, 19, 22, 20}) : pick(0, {18, 19, 20});
        case G::TimePRVV1:
            return pick(0, {28, 29, 30, 31});
        case G::TimePRVV2:
            return pick(0, {33, 34, 35, 36});
        default:
            return -1;
    }
}

bool MrzsToggleMarker(TObjMRZC& o, TMrzsGrid grid, int row, int column, bool firmware51) {
    const int flag = MrzsMarkerFlag(grid, o.Variant, row, column);
    // Has to come before the flag is used as an index, since -1 stands for a cell without a
    // marker.
    if (flag < 0) return false;
    if (!o.TestPlan[size_t(MrzsGridPlanFlag(grid))]) return false;  // the grid is disabled
    // Rows 2 and 3 exist only where MrzsGridLayout adds them, which takes firmware51 and a variant
    // other than the MRZS-05L.
    if (grid == G::TimeNZZ && row >= 2 && (L(o.Variant) || !firmware51)) return false;
    o.TestPlan[size_t(flag)] = !o.TestPlan[size_t(flag)];
    return true;
}

namespace {

// A code that is neither passed nor failed, such as mrNotJudged, draws no icon.
TMrzsIcon Verdict(int32_t code) {
    return code == mrPassed   ? TMrzsIcon::Passed
           : code == mrFailed ? TMrzsIcon::Failed
                              : TMrzsIcon::None;
}

/// The verdict shown in a result cell; nullptr where the cell shows none.
const int32_t* ResultCode(const TObjMRZC& o, TMrzsGrid grid, int row, int column) {
    const bool l = L(o.Variant);
    // Picks the code for a 1-based row. The pointers lead into the object, so the result stays
    // usable after the temporary list is gone.
    const auto at = [&](int c, std::initializer_list<const int32_t*> rows) -> const int32_t* {
        if (column != c || row < 1 || row > static_cast<int>(rows.size())) return nullptr;
        return *(rows.begin() + (row - 1));
    };
    switch (grid) {
        case G::TripReturn:
            // This grid has two verdict columns, 6 for the pick-up and 10 for the return ratio;
            // nullptr from the first lookup means the second is tried. The third entry is harmless
            // on the MRZS-05M, whose layout has no row 3.
            if (const int32_t* c = at(6, {&o.ITrip1Res, &o.ITrip2Res, &o.ITrip3Res})) return c;
            return at(10, {&o.KReturn1Res, &o.KReturn2Res, &o.KReturn3Res});
        case G::AccelerationKZ:
            return at(5, {&o.TTripPryscorena_KZRes});
        case G::Acceleration:
            return at(5, {&o.TTripPryscorenaRes});
        case G::BlockMSZ:
            return at(2, {&o.BlockMSZ1Res, &o.BlockMSZ2Res});
        case G::BlockAcceleration:
            return at(0, {&o.BlockPryscorMSZRes});
        case G::BlockNZZ:
            return at(0, {&o.BlockNZZRes});
        case G::BlockZOP:
            return at(0, {&o.BlockZOPRes});
        case G::BlockAPV:
            return at(0, {&o.BlockAPVRes});
        case G::IOrgan:
            if (const int32_t* c = at(4, {&o.I0TripRes})) return c;
            return at(8, {&o.KpI0Res});
        case G::UOrgan:
            if (const int32_t* c = at(4, {&o.U0TripRes})) return c;
            return at(8, {&o.KpU0Res});
        case G::POrgan:
            return at(5, {&o.PhiTripRes});
        case G::TimeNZZ:
            // Column 7 and not 6, because of the test quantity column inserted by the layout.
            return at(7, {&o.TTrip3I0Res, &o.TTrip3U0Res, &o.TTripNZRes});
        case G::POZOP:
            return at(4, {&o.KTripZOPRes});
        case G::TimeZOP:
            return at(4, {&o.TTripZOPRes});
        case G::POPRVV:
            return at(4, {&o.ITripPRVVRes});
        case G::TestAPV:
            // The fourth row exists only on the MRZS-05L; on the other variant the ACHR verdict
            // moves up to row 3.
            return l ? at(6,
                          {&o.TTripAPV1Res, &o.TTripAPV2Res, &o.TTripAPV3Res, &o.TTripAPV_ACHRRes})
                     : at(6, {&o.TTripAPV1Res, &o.TTripAPV2Res, &o.TTripAPV_ACHRRes});
        case G::TimePRVV1:
            return at(6, {&o.TTripPRVV1_MSZ1Res, &o.TTripPRVV1_MSZ2Res, &o.TTripPRVV1_MSZ3Res,
                          &o.TTripPRVV1_BIRes});
        case G::TimePRVV2:
            return at(6, {&o.TTripPRVV2_MSZ1Res, &o.TTripPRVV2_MSZ2Res, &o.TTripPRVV2_MSZ3Res,
                          &o.TTripPRVV2_BIRes});
    }
    return nullptr;
}

}  // namespace

TMrzsIcon MrzsCellIcon(const TObjMRZC& o, TMrzsGrid grid, int row, int column) {
    // Markers are resolved first: a cell with a plan flag shows the marker or nothing and never a
    // verdict.
    const int flag = MrzsMarkerFlag(grid, o.Variant, row, column);
    if (flag >= 0) return o.TestPlan[size_t(flag)] ? TMrzsIcon::Marker : TMrzsIcon::None;
    // One cell stands for two hysteresis codes. It passes only when both passed and fails only
    // when both have been judged; passed together with mrNotJudged still draws nothing.
    if (grid == G::POrgan && row == 1 && column == 9) {
        if (o.PhiHyst1Res == mrPassed && o.PhiHyst2Res == mrPassed) return TMrzsIcon::Passed;
        if (o.PhiHyst1Res != mrNotJudged && o.PhiHyst2Res != mrNotJudged) return TMrzsIcon::Failed;
        return TMrzsIcon::None;
    }
    const int32_t* code = ResultCode(o, grid, row, column);
    return code ? Verdict(*code) : TMrzsIcon::None;
}

// ---- the texts ----------------------------------------------------------------------------------

void TMrzsPlanGrids::Layout(int variant, bool firmware51) {
    // Rebuilds every grid, including those the variant hides, and discards all texts. Expected
    // values and results have to be written again after each call.
    variant_ = variant;
    firmware51_ = firmware51;
    for (int k = 0; k < kMrzsGridCount; ++k) {
        TMrzsGridLayout& g = layouts_[size_t(k)];
        g = MrzsGridLayout(static_cast<TMrzsGrid>(k), variant, firmware51);
        auto& cells = cells_[size_t(k)];
        // One row more than the layout names, for the headings in row 0. A layout with a single
        // empty row title therefore still gets its one data row.
        cells.assign(g.Rows.size() + 1, std::vector<std::string>(g.Columns.size()));
        for (size_t c = 0; c < g.Columns.size(); ++c) cells[0][c] = g.Columns[c].Heading;
        for (size_t r = 0; r < g.Rows.size(); ++r)
            if (size_t(g.TitleColumn) < g.Columns.size())
                cells[r + 1][size_t(g.TitleColumn)] = g.Rows[r];
    }
}

int TMrzsPlanGrids::RowCount(TMrzsGrid grid) const {
    // Counts the heading row, which is why loops over data rows start at 1 and stop below this
    // number.
    return static_cast<int>(cells_[size_t(grid)].size());
}

int TMrzsPlanGrids::ColumnCount(TMrzsGrid grid) const {
    return static_cast<int>(layouts_[size_t(grid)].Columns.size());
}

namespace {

/// The cell of a grid's texts; nullptr outside the grid.
template <class Cells>
auto CellAt(Cells& cells, int row, int column) -> decltype(&cells[0][0]) {
    // Shared by the reader and the writer: const cells give a pointer to const, others a writable
    // one. Each row is checked against its own length.
    if (row < 0 || size_t(row) >= cells.size() || column < 0 ||
        size_t(column) >= cells[size_t(row)].size())
        return nullptr;
    return &cells[size_t(row)][size_t(column)];
}

}  // namespace

const std::string& TMrzsPlanGrids::Cell(TMrzsGrid grid, int row, int column) const {
    // Static, so that the reference returned for a cell outside the grid stays valid after the
    // call.
    static const std::string empty;
    const std::string* cell = CellAt(cells_[size_t(grid)], row, column);
    return cell ? *cell : empty;
}

void TMrzsPlanGrids::SetCell(TMrzsGrid grid, int row, int column, std::string text) {
    // A write outside the grid is dropped silently, so callers need no bounds test of their own,
    // but a wrong column number goes unnoticed as well.
    if (std::string* cell = CellAt(cells_[size_t(grid)], row, column)) *cell = std::move(text);
}

// ---- expected values ----------------------------------------------------------------------------

void FillTripReturnGrid(TMrzsPlanGrids& g, const TObjMRZC& o) {
    const double set[3] = {o.Iust1, o.Iust2, o.Iust3};
    const double time[3] = {o.Tust1, o.TUst2, o.Tust3};
    // The layout gives two or three data rows, so the index stays within the three-element arrays
    // above.
    for (int row = 1; row < g.RowCount(G::TripReturn); ++row) {
        const double i = set[row - 1];
        g.SetCell(G::TripReturn, row, 2, F(i, StageDecimals(o.Variant)));
        const TMrzsStageTolerance tol = MrzsStageTolerance(o, i, time[row - 1]);
        // The tolerance comes in amperes and is shown in percent of the setting: 0.05 A on a 2 A
        // stage gives 0.05 / 2 * 100, shown as "± 2.50". A zero setting leaves the cell blank, as
        // there is nothing to divide by.
        g.SetCell(G::TripReturn, row, 5, i != 0 ? PlusMinus(tol.Current / i * 100) : "");
        g.SetCell(G::TripReturn, row, 9, Bounds(o.KpMSZmin, o.KpMSZmax));
    }
}

void FillAccelerationGrids(TMrzsPlanGrids& g, const TObjMRZC& o) {
    // The acceleration check is described at 1.2 times the setting of stage 2, so a 5 A stage
    // shows 6.0. The time tolerance is taken at this raised current; EvaluateMrzsResults repeats
    // the same expression and the two must stay equal.
    const double i = 1.2 * o.Iust2;
    const double allowed = MrzsStageTolerance(o, i, o.TPryscorena).Time;
    for (TMrzsGrid grid : {G::AccelerationKZ, G::Acceleration}) {
        g.SetCell(grid, 1, 0, F(i, 1));
        g.SetCell(grid, 1, 1, F(o.TPryscorena, 2));
        g.SetCell(grid, 1, 4, PlusMinus(allowed));
    }
}

namespace {

std::string MilliAmperes(double amperes) {
    // Whole milliamperes: 0.02 A becomes "20".
    return F(amperes * 1000, 0);
}

double Limited(double u, double uMax) {
    // A maximum of zero or less means no limit. With uMax = 100, a voltage of 108 is cut to 100.
    return uMax > 0 ? std::min(u, uMax) : u;
}

}  // namespace

// Takes the object as non-const because it also stores the test voltage there. Settings in amperes
// are shown in milliamperes; the tolerances come as percentages and are printed as they are.
void FillEarthFaultGrids(TMrzsPlanGrids& g, TObjMRZC& o, double uMax) {
    g.SetCell(G::IOrgan, 1, 0, MilliAmperes(o.Iust3I0));
    g.SetCell(G::IOrgan, 1, 3, PlusMinus(MrzsRelativeTolerance(o.Iust3I0, o.Tol3I0R, o.Tol3I0A)));
    g.SetCell(G::IOrgan, 1, 7, Bounds(o.Kp3I0min, o.Kp3I0max));
    g.SetCell(G::UOrgan, 1, 0, F(o.Ust3U0, 2));
    g.SetCell(G::UOrgan, 1, 3, PlusMinus(MrzsRelativeTolerance(o.Ust3U0, o.Tol3U0R, o.Tol3U0A)));
    g.SetCell(G::UOrgan, 1, 7, Bounds(o.Kp3U0min, o.Kp3U0max));
    g.SetCell(G::POrgan, 1, 0, MilliAmperes(1.2 * o.Iust3I0));
    g.SetCell(G::POrgan, 1, 1, F(1.2 * o.Ust3U0, 2));
    // The permitted sector as shown to the user. With TolPhi = 5 it reads from -5.00 to 185.00
    // when DirectNZZ is 0, and from -185.00 to 5.00 otherwise.
    g.SetCell(
        G::POrgan, 1, 4,
        o.DirectNZZ == 0 ? Bounds(-o.TolPhi, o.TolPhi + 180) : Bounds(-o.TolPhi - 180, o.TolPhi));
    g.SetCell(G::POrgan, 1, 8, "<= " + F(o.KpPhi, 2));

    // Must be set before the quantity texts below, which print the limited voltage.
    o.U0TestVoltage = Limited(1.2 * o.Ust3U0, uMax);
    const double settings[3] = {o.Tust3I0, o.Tust3U0, o.TustNZ};
    // One text per possible row: current alone, voltage alone, and both together for the "ЗЗ" row.
    const std::string quantities[3] = {
        "3I0 = " + MilliAmperes(1.2 * o.Iust3I0) + " мА", "3U0 = " + F(o.U0TestVoltage, 2) + " В",
        "3I0 = " + MilliAmperes(1.2 * o.Iust3I0) + " мА; 3U0 = " + F(o.U0TestVoltage, 2) + " В"};
    // The second condition guards the three-element arrays should the layout ever grow.
    for (int row = 1; row < g.RowCount(G::TimeNZZ) && row <= 3; ++row) {
        g.SetCell(G::TimeNZZ, row, 2, quantities[row - 1]);
        g.SetCell(G::TimeNZZ, row, 3, F(settings[row - 1], 2));
        g.SetCell(G::TimeNZZ, row, 6, PlusMinus(MrzsTimeTolerance(o.Tolerance, settings[row - 1])));
    }
}

void FillAPVGrid(TMrzsPlanGrids& g, const TObjMRZC& o) {
    // All rows share the one setting TAPV, so only the measured times will differ between them.
    for (int row = 1; row < g.RowCount(G::TestAPV); ++row) {
        g.SetCell(G::TestAPV, row, 2, F(o.TAPV, 2));
        g.SetCell(G::TestAPV, row, 5, PlusMinus(MrzsTimeTolerance(o.Tolerance, o.TAPV)));
    }
}

void FillZOPGrids(TMrzsPlanGrids& g, const TObjMRZC& o) {
    // Three decimals for this ratio, while the measured ratio is later shown with two.
    g.SetCell(G::POZOP, 1, 0, F(o.KustZOP, 3));
    g.SetCell(G::POZOP, 1, 3, PlusMinus(MrzsRelativeTolerance(o.KustZOP, o.TolZOPR, o.TolZOPA)));
    g.SetCell(G::TimeZOP, 1, 0, F(o.TustZOP, 2));
    g.SetCell(G::TimeZOP, 1, 3, PlusMinus(MrzsTimeTolerance(o.Tolerance, o.TustZOP)));
}

void FillPRVVGrids(TMrzsPlanGrids& g, const TObjMRZC& o) {
    g.SetCell(G::POPRVV, 1, 0, F(o.IustPRVV, 2));
    g.SetCell(G::POPRVV, 1, 3,
              PlusMinus(MrzsRelativeTolerance(o.IustPRVV, o.TolPRVVR, o.TolPRVVA)));
    // Each timer has one setting and one tolerance, repeated in all of its rows.
    for (auto [grid, t] : {std::pair{G::TimePRVV1, o.Tust1PRVV}, {G::TimePRVV2, o.Tust2PRVV}})
        for (int row = 1; row < g.RowCount(grid); ++row) {
            g.SetCell(grid, row, 2, F(t, 2));
            g.SetCell(grid, row, 5, PlusMinus(MrzsTimeTolerance(o.Tolerance, t)));
        }
}

// Needs the grids laid out for this object's variant, since the row loops follow the layout. The
// object is changed only by FillEarthFaultGrids, and the steps do not depend on each other.
void FillExpectedValues(TMrzsPlanGrids& g, TObjMRZC& o, double uMax) {
    FillTripReturnGrid(g, o);
    FillAccelerationGrids(g, o);
    FillEarthFaultGrids(g, o, uMax);
    FillAPVGrid(g, o);
    FillZOPGrids(g, o);
    FillPRVVGrids(g, o);
}

// ---- judging ------------------------------------------------------------------------------------

namespace {

/// Writes and judges the results of one object into the grids.
class TJudge {
public:
    // Keeps references only, so grids and object must outlive the judge.
    TJudge(TMrzsPlanGrids& g, TObjMRZC& o) : g_(g), o_(o) {}

    // Starts true and is only ever lowered. A check that has not been measured does not lower it,
    // so a run without any measurements reports success.
    bool Overall = true;

    /// A pick-up value at `col` (shown as value x scale) with its deviation in % at col + 1,
    /// judged against the allowed percentage.
    void PickUp(TMrzsGrid grid, int row, int col, double value, double setting, double allowed,
                int32_t& code, double scale, int decimals) {
        // Returns early both for a failed reading, which has been dealt with by then, and for a
        // value that is not there yet.
        if (!Measured(grid, row, col, value, code, kMrzsNotOperatedText)) return;
        g_.SetCell(grid, row, col, F(value * scale, decimals));
        // Computed from the unscaled value, since scale affects the display only. A pick-up of 5.1
        // against a setting of 5 gives 2.00 %. A zero setting makes the result infinite or NaN,
        // which the next test catches.
        const double deviation = (value - setting) / setting * 100;
        if (setting == 0 || !std::isfinite(deviation) || !std::isfinite(allowed)) {
            Overall = false;  // nothing to judge against: the verdict stays as it was
            return;
        }
        g_.SetCell(grid, row, col + 1, F(deviation, 2));
        // Both sides are rounded to two decimals: with 3 % allowed, a deviation of 3.004 passes
        // and one of 3.006, rounded to 3.01, fails.
        Judged(code, R(allowed, 2) >= R(std::fabs(deviation), 2));
    }

    /// A return value at `col` and its ratio at col + 1, the ratio judged against its bounds.
    void Return(TMrzsGrid grid, int row, int col, double value, double ratio, double lo, double hi,
                int32_t& code, double scale, int decimals) {
        if (!Measured(grid, row, col, value, code, kMrzsNotReturnedText)) return;
        g_.SetCell(grid, row, col, F(value * scale, decimals));
        // A return value without a ratio is shown but not judged; the code and the overall result
        // stay as they were.
        if (ratio == 0) return;
        g_.SetCell(grid, row, col + 1, F(ratio, 3));
        // The bounds are rounded to two decimals and the ratio to three. With a lower bound of
        // 0.95, a ratio of 0.9496 counts as 0.950 and passes, while 0.9494 counts as 0.949 and
        // fails. Both bounds are inclusive.
        Judged(code, !(R(lo, 2) > R(ratio, 3)) && R(hi, 2) >= R(ratio, 3));
    }

    /// A measured time at `col` and its deviation from the setting at col + 1.
    void Time(TMrzsGrid grid, int row, int col, double value, double setting, double allowed,
              int32_t& code) {
        if (!Measured(grid, row, col, value, code, kMrzsNotOperatedText)) return;
        g_.SetCell(grid, row, col, F(value, 3));
        // A difference in seconds, shown with its sign and judged by its size: 1.48 s against 1.50
        // s shows -0.02. Nothing is divided, so a zero setting can be judged here, unlike in
        // PickUp.
        const double deviation = value - setting;
        g_.SetCell(grid, row, col + 1, F(deviation, 2));
        Judged(code, R(std::fabs(deviation), 2) <= R(allowed, 2));
    }

private:
    /// Clears the value cell and the one after it; whether there is a measured value to show.
    /// -1 (the relay did not answer) shows `missing`, a step that watched nothing says so; both
    /// fail the check.
    bool Measured(TMrzsGrid grid, int row, int col, double value, int32_t& code,
                  const char* missing) {
        // Cleared before anything else, so that texts of an earlier run do not survive when the
        // new value is missing.
        g_.SetCell(grid, row, col, "");
        g_.SetCell(grid, row, col + 1, "");
        // These markers are compared exactly, so they must be stored unchanged and never computed.
        if (value == -1 || value == kMrzsNotWatched) {
            g_.SetCell(grid, row, col, value == -1 ? missing : kMrzsNotWatchedText);
            code = mrFailed;
            Overall = false;
            return false;
        }
        // Zero counts as not measured: the cells stay blank, and the code and Overall are left
        // alone.
        return value > 0;
    }

    // The code is overwritten either way, while a pass never restores an overall result that has
    // already failed.
    void Judged(int32_t& code, bool passed) {
        code = passed ? mrPassed : mrFailed;
        if (!passed) Overall = false;
    }

    TMrzsPlanGrids& g_;
    TObjMRZC& o_;
};

std::string Found(double angle) {
    return angle >= 0 ? F(angle, 2) : std::string(kDash);
}

}  // namespace

// Works on the object alone: from the raw trip and return angles it derives the sector, its
// middle, the two hysteresis values and their codes. The raw angles are not changed, so a repeated
// call gives the same result. EvaluateMrzsResults has to call it before it prints any of these.
void EvaluateDirectionOrgan(TObjMRZC& o) {
    const double t1 = o.PhiTrip1, t2 = o.PhiTrip2;
    const bool both = t1 >= 0 && t2 >= 0;
    if (both) {
        // The start is moved one turn back so that it lies below the end. Edges at 350 and 170
        // become -10 to 170, and the middle is (350 + 170) / 2 - 180 = 80.
        if (t1 > t2) {  // the sector wraps through 0
            o.PhiTripFrom = t1 - 360;
            o.PhiMax = (t1 + t2) / 2 - 180;
        } else {
            // No wrap: edges at 10 and 190 keep their values and the middle is 100.
            o.PhiTripFrom = t1;
            o.PhiMax = (t1 + t2) / 2;
        }
        o.PhiTripTo = t2;
    } else {
        // With an edge missing, the raw values are copied, negative markers included, and PhiMax
        // keeps its former value. Readers must therefore check the trip angles before they use it.
        o.PhiTripFrom = t1;
        o.PhiTripTo = t2;
    }
    o.PhiReturnFrom = o.PhiReturn1;
    o.PhiReturnTo = o.PhiReturn2;

    // An edge of -1 leaves the sector verdict unchanged here, whereas TJudge treats -1 as a
    // failure. Any other negative marker means the search ran without finding the edge, and that
    // fails below.
    const bool measured = t1 != -1 && t2 != -1;
    if (both) {
        const double lo = o.DirectNZZ == 1 ? 180 - o.TolPhi : -o.TolPhi;
        const double hi = o.DirectNZZ == 1 ? o.TolPhi + 360 : o.TolPhi + 180;
        // Both edges have to lie within the limits. With DirectNZZ = 0 and TolPhi = 5 the limits
        // are -5 and 185: edges at 357 and 183 are stored as -3 and 183 and pass, while a start at
        // 354 is stored as -6 and fails.
        if (R(lo, 2) > R(o.PhiTripFrom, 2))
            o.PhiTripRes = mrFailed;
        else
            o.PhiTripRes = R(hi, 2) >= R(o.PhiTripTo, 2) ? mrPassed : mrFailed;
    } else if (measured) {
        o.PhiTripRes = mrFailed;
    }
    // Two usable angles give a value and a verdict, for example 10 and 8 give 2. If one is
    // negative but neither is -1, the check fails and the value is left alone; if either is -1,
    // nothing changes.
    const auto hysteresis = [&](double trip, double ret, double& value, int32_t& code) {
        if (trip >= 0 && ret >= 0) {
            value = std::fabs(trip - ret);
            code = R(o.KpPhi, 2) >= R(value, 2) ? mrPassed : mrFailed;
        } else if (trip != -1 && ret != -1) {
            code = mrFailed;
        }
    };
    // The pairs are crossed: the first trip edge belongs to the second return edge, and the second
    // trip edge to the first.
    hysteresis(o.PhiTrip1, o.PhiReturn2, o.PhiHyst1, o.PhiHyst1Res);
    hysteresis(o.PhiTrip2, o.PhiReturn1, o.PhiHyst2, o.PhiHyst2Res);
}

// Run after FillExpectedValues, because some expected test quantities are replaced here by ones
// based on the measured pick-up. Result codes go into the object, texts into the grids, and the
// return value tells whether no judged check failed.
bool EvaluateMrzsResults(TMrzsPlanGrids& g, TObjMRZC& o, double uMax) {
    TJudge j(g, o);

    // 1. The stages.
    {
        // The codes are held as pointers so that the judge writes its verdicts straight into the
        // object.
        const struct {
            double set, time, trip, ret, k;
            int32_t *tripRes, *kRes;
        } stages[3] = {
            {o.Iust1, o.Tust1, o.ITrip1, o.IReturn1, o.KReturn1, &o.ITrip1Res, &o.KReturn1Res},
            {o.Iust2, o.TUst2, o.ITrip2, o.IReturn2, o.KReturn2, &o.ITrip2Res, &o.KReturn2Res},
            {o.Iust3, o.Tust3, o.ITrip3, o.IReturn3, o.KReturn3, &o.ITrip3Res, &o.KReturn3Res}};
        // Follows the layout, so the third stage is neither shown nor judged on a variant without
        // it.
        for (int row = 1; row < g.RowCount(G::TripReturn) && row <= 3; ++row) {
            const auto& s = stages[row - 1];
            // With a zero setting there is no percentage. The NaN makes PickUp show a measured
            // value without a verdict and lower the overall result.
            const double allowed = s.set != 0
                                       ? MrzsStageTolerance(o, s.set, s.time).Current / s.set * 100
                                       : std::numeric_limits<double>::quiet_NaN();
            j.PickUp(G::TripReturn, row, 3, s.trip, s.set, allowed, *s.tripRes, 1, 2);
            j.Return(G::TripReturn, row, 7, s.ret, s.k, o.KpMSZmin, o.KpMSZmax, *s.kRes, 1, 2);
        }
    }

    // 2. The acceleration of stage 2.
    {
        // Based on the setting, as in FillAccelerationGrids, and not on the measured pick-up, so
        // the judged tolerance is the one already on display.
        const double allowed = MrzsStageTolerance(o, 1.2 * o.Iust2, o.TPryscorena).Time;
        for (auto [grid, value, code] :
             {std::tuple{G::AccelerationKZ, o.TTripPryscorena_KZ, &o.TTripPryscorena_KZRes},
              std::tuple{G::Acceleration, o.TTripPryscorena, &o.TTripPryscorenaRes}}) {
            // Once stage 2 has been measured, the current shown is 1.2 times the real pick-up: 5.1
            // A gives 6.1. Until then the value from the setting stands.
            if (o.ITrip2 > 0) g.SetCell(grid, 1, 0, F(1.2 * o.ITrip2, 1));
            j.Time(grid, 1, 2, value, o.TPryscorena, allowed, *code);
        }
    }

    // 3, 4. The current and voltage organs.
    j.PickUp(G::IOrgan, 1, 1, o.I0Trip, o.Iust3I0,
             MrzsRelativeTolerance(o.Iust3I0, o.Tol3I0R, o.Tol3I0A), o.I0TripRes, 1000, 0);
    // The factor 1000 shows amperes as milliamperes; the ratio in the next column is not scaled.
    j.Return(G::IOrgan, 1, 5, o.I0Return, o.KpI0, o.Kp3I0min, o.Kp3I0max, o.KpI0Res, 1000, 0);
    j.PickUp(G::UOrgan, 1, 1, o.U0Trip, o.Ust3U0,
             MrzsRelativeTolerance(o.Ust3U0, o.Tol3U0R, o.Tol3U0A), o.U0TripRes, 1, 2);
    j.Return(G::UOrgan, 1, 5, o.U0Return, o.KpU0, o.Kp3U0min, o.Kp3U0max, o.KpU0Res, 1, 2);

    // 5. The direction organ.
    EvaluateDirectionOrgan(o);
    {
        const bool t1 = o.PhiTrip1 >= 0, t2 = o.PhiTrip2 >= 0;
        // Stays empty when either edge is -1 or neither was found. With one edge found, the other
        // side shows the dash; the not-watched marker on either edge replaces the whole text.
        std::string sector;
        if (o.PhiTrip1 == kMrzsNotWatched || o.PhiTrip2 == kMrzsNotWatched)
            sector = kMrzsNotWatchedText;
        else if (o.PhiTrip1 != -1 && o.PhiTrip2 != -1 && (t1 || t2))
            sector = Found(t1 ? o.PhiTripFrom : -2) + kBetween + Found(t2 ? o.PhiTripTo : -2);
        g.SetCell(G::POrgan, 1, 2, sector);
        // PhiMax is current only when both edges were found; otherwise it may be left from an
        // earlier evaluation.
        g.SetCell(G::POrgan, 1, 3, t1 && t2 ? F(o.PhiMax, 2) : "");
        const bool r1 = o.PhiReturn1 >= 0, r2 = o.PhiReturn2 >= 0;
        // Printed with the second return angle first, so that the left figure belongs to the first
        // trip edge, matching the crossed hysteresis pairs.
        std::string ret;
        if (o.PhiReturn1 == kMrzsNotWatched || o.PhiReturn2 == kMrzsNotWatched)
            ret = kMrzsNotWatchedText;
        else if (o.PhiReturn1 != -1 && o.PhiReturn2 != -1 && (r1 || r2))
            ret = Found(o.PhiReturnTo) + kBetween + Found(o.PhiReturnFrom);
        g.SetCell(G::POrgan, 1, 6, ret);
        // Mirrors the three outcomes of the hysteresis evaluation: a value, the dash for a failed
        // search, and empty where an angle is -1.
        const auto text = [](double trip, double r, double value) -> std::string {
            if (trip >= 0 && r >= 0) return F(value, 2);
            if (trip != -1 && r != -1) return kDash;
            return "";
        };
        const std::string h1 = text(o.PhiTrip1, o.PhiReturn2, o.PhiHyst1);
        const std::string h2 = text(o.PhiTrip2, o.PhiReturn1, o.PhiHyst2);
        // Shown only when both halves have something to say, for example "2.00 / 1.50".
        g.SetCell(G::POrgan, 1, 7, !h1.empty() && !h2.empty() ? h1 + " / " + h2 : "");
        // This organ is not judged through TJudge, so its failures are passed on by hand. The -1
        // tests keep a sector code from an earlier run from counting when an edge is missing now.
        if (o.PhiTripRes == mrFailed && o.PhiTrip1 != -1 && o.PhiTrip2 != -1) j.Overall = false;
        if (o.PhiHyst1Res == mrFailed || o.PhiHyst2Res == mrFailed) j.Overall = false;
    }

    // 6. The earth-fault times.
    if (o.I0Trip > 0) g.SetCell(G::TimeNZZ, 1, 2, "3I0 = " + MilliAmperes(1.2 * o.I0Trip) + " мА");
    // The row exists only in the three-row layout. The voltage is limited as in
    // FillEarthFaultGrids; the combined quantity in row 3 keeps the text based on the settings.
    if (o.U0Trip > 0 && g.RowCount(G::TimeNZZ) > 2)
        g.SetCell(G::TimeNZZ, 2, 2, "3U0 = " + F(Limited(1.2 * o.U0Trip, uMax), 2) + " В");
    {
        // In the order of the layout's rows: current, voltage, both.
        const struct {
            double value, setting;
            int32_t* code;
        } rows[3] = {{o.TTrip3I0, o.Tust3I0, &o.TTrip3I0Res},
                     {o.TTrip3U0, o.Tust3U0, &o.TTrip3U0Res},
                     {o.TTripNZ, o.TustNZ, &o.TTripNZRes}};
        for (int row = 1; row < g.RowCount(G::TimeNZZ) && row <= 3; ++row) {
            const auto& r = rows[row - 1];
            // The time goes to column 4 and its deviation to 5, one further right than in the
            // other marker grids.
            j.Time(G::TimeNZZ, row, 4, r.value, r.setting,
                   MrzsTimeTolerance(o.Tolerance, r.setting), *r.code);
        }
    }

    // 7. The reclose times.
    {
        const double allowed = MrzsTimeTolerance(o.Tolerance, o.TAPV);
        // A growing list instead of a fixed array, because the third stage sits between the second
        // and the ACHR row only on the MRZS-05L. The index plus one is the grid row, so the order
        // must match the layout.
        std::vector<std::pair<double, int32_t*>> rows = {{o.TTripAPV1, &o.TTripAPV1Res},
                                                         {o.TTripAPV2, &o.TTripAPV2Res}};
        if (L(o.Variant)) rows.push_back({o.TTripAPV3, &o.TTripAPV3Res});
        rows.push_back({o.TTripAPV_ACHR, &o.TTripAPV_ACHRRes});
        for (size_t k = 0; k < rows.size(); ++k)
            j.Time(G::TestAPV, int(k) + 1, 3, rows[k].first, o.TAPV, allowed, *rows[k].second);
    }

    // 8. Negative sequence.
    j.PickUp(G::POZOP, 1, 1, o.KTripZOP, o.KustZOP,
             MrzsRelativeTolerance(o.KustZOP, o.TolZOPR, o.TolZOPA), o.KTripZOPRes, 1, 2);
    // This grid has neither marker nor title column, so the measured time is already in column 1.
    j.Time(G::TimeZOP, 1, 1, o.TTripZOP, o.TustZOP, MrzsTimeTolerance(o.Tolerance, o.TustZOP),
           o.TTripZOPRes);

    // 9. Breaker failure.
    j.PickUp(G::POPRVV, 1, 1, o.ITripPRVV, o.IustPRVV,
             MrzsRelativeTolerance(o.IustPRVV, o.TolPRVVR, o.TolPRVVA), o.ITripPRVVRes, 1, 2);
    {
        // Values and codes are parallel arrays in the layout's row order: three stages, then the
        // binary input.
        const struct {
            TMrzsGrid grid;
            double setting;
            std::array<double, 4> values;
            std::array<int32_t*, 4> codes;
        } timers[2] = {{G::TimePRVV1,
                        o.Tust1PRVV,
                        {o.TTripPRVV1_MSZ1, o.TTripPRVV1_MSZ2, o.TTripPRVV1_MSZ3, o.TTripPRVV1_BI},
                        {&o.TTripPRVV1_MSZ1Res, &o.TTripPRVV1_MSZ2Res, &o.TTripPRVV1_MSZ3Res,
                         &o.TTripPRVV1_BIRes}},
                       {G::TimePRVV2,
                        o.Tust2PRVV,
                        {o.TTripPRVV2_MSZ1, o.TTripPRVV2_MSZ2, o.TTripPRVV2_MSZ3, o.TTripPRVV2_BI},
                        {&o.TTripPRVV2_MSZ1Res, &o.TTripPRVV2_MSZ2Res, &o.TTripPRVV2_MSZ3Res,
                         &o.TTripPRVV2_BIRes}}};
        for (const auto& t : timers) {
            const double allowed = MrzsTimeTolerance(o.Tolerance, t.setting);
            // Both timer grids have four data rows in either variant, so no row count is needed.
            for (int row = 1; row <= 4; ++row)
                j.Time(t.grid, row, 3, t.values[size_t(row - 1)], t.setting, allowed,
                       *t.codes[size_t(row - 1)]);
        }
    }
    // 10. The blocking verdicts take no part in the overall result.
    return j.Overall;
}
