#pragma once
// The test-plan grids of the MRZS window's page "Проверка" without the window: their layout
// per variant and firmware, the test-plan flag behind each check box and marker cell, the
// expected values and allowed deviations written from the settings, the judging of the
// measured results (which stores the verdicts in the object) and the icon each marker and
// result cell shows.
//
// Rows count from the heading row 0; columns from 0 (the first column is a fixed one only
// where the layout says so). Texts: values with their decimals, deviations after "± ",
// return-ratio bounds as minimum " — " maximum.

#include <array>
#include <string>
#include <vector>

class TObjMRZC;

/// The grids in the order of the page.
enum class TMrzsGrid : int {
    TripReturn,         // sgControlTripReturn
    AccelerationKZ,     // sgTimePryscorenaMSZ2_KZ
    Acceleration,       // sgTimePryscorenaMSZ2
    BlockMSZ,           // sgBlockMSZ
    BlockAcceleration,  // sgBlockPryscorMSZ2 (MRZS-05L)
    IOrgan,             // sgIOrgan
    UOrgan,             // sgUOrgan (MRZS-05M, firmware 5.1)
    POrgan,             // sgPOrgan (MRZS-05M, firmware 5.1)
    TimeNZZ,            // sgTimeNZZ
    BlockNZZ,           // sgBlockNZZ (MRZS-05M)
    POZOP,              // sgPOZOP (MRZS-05L)
    TimeZOP,            // sgTimeZOP (MRZS-05L)
    BlockZOP,           // sgBlockZOP (MRZS-05L)
    TestAPV,            // sgTestAPV
    BlockAPV,           // sgBlockAPV (MRZS-05L)
    POPRVV,             // sgPOPRVV (MRZS-05L)
    TimePRVV1,          // sgTimePRVV1 (MRZS-05L)
    TimePRVV2,          // sgTimePRVV2 (MRZS-05L)
};
inline constexpr int kMrzsGridCount = 18;

/// What a cell shows besides its text.
enum class TMrzsCellKind : uint8_t { Text, Marker, Result };

struct TMrzsGridColumn {
    const char* Heading;
    int Width;  ///< pixels
    TMrzsCellKind Kind;
};

struct TMrzsGridLayout {
    const char* Name;  ///< the control's name
    bool FixedColumn;  ///< column 0 is a heading column
    std::vector<TMrzsGridColumn> Columns;
    /// Texts of the rows after the heading row, in TitleColumn; empty titles where the grid
    /// has none.
    std::vector<std::string> Rows;
    int TitleColumn = 0;
};

/// The layout of a grid for the variant; firmware51: the MRZS-05M's firmware text is "5.1"
/// (three earth-fault time rows instead of one).
TMrzsGridLayout MrzsGridLayout(TMrzsGrid grid, int variant, bool firmware51);

/// Whether the variant has the grid at all (firmware51 as above).
bool MrzsGridShown(TMrzsGrid grid, int variant, bool firmware51);

/// The test-plan flag of a grid's check box; -1 for the grids without one.
int MrzsGridPlanFlag(TMrzsGrid grid);
/// Whether the check box enables and disables its grid.
bool MrzsGridEnabledByFlag(TMrzsGrid grid);
/// The text of a grid's check box for the variant.
std::string MrzsGridCheckText(TMrzsGrid grid, int variant);

/// The plan flag a marker cell toggles; -1 where (row, column) is no marker cell.
int MrzsMarkerFlag(TMrzsGrid grid, int variant, int row, int column);
/// A left press on a cell: toggles the marker's flag in the object when the cell is a marker
/// cell of a row the grid has and the grid takes clicks (its check box on, where it has one;
/// rows 2 and 3 of the earth-fault times with firmware 5.1 only). True when toggled.
bool MrzsToggleMarker(TObjMRZC& o, TMrzsGrid grid, int row, int column, bool firmware51);

/// The icon of a marker or result cell.
enum class TMrzsIcon : uint8_t { None, Passed, Failed, Marker };
TMrzsIcon MrzsCellIcon(const TObjMRZC& o, TMrzsGrid grid, int row, int column);

/// The texts of every grid, row 0 being the headings.
class TMrzsPlanGrids {
public:
    /// Every grid laid out for the variant and firmware, the texts of the heading row and the
    /// row titles written, the other cells empty.
    void Layout(int variant, bool firmware51);

    const TMrzsGridLayout& Grid(TMrzsGrid grid) const { return layouts_[size_t(grid)]; }
    int RowCount(TMrzsGrid grid) const;
    int ColumnCount(TMrzsGrid grid) const;
    /// The text of a cell; an empty text outside the grid.
    const std::string& Cell(TMrzsGrid grid, int row, int column) const;
    void SetCell(TMrzsGrid grid, int row, int column, std::string text);

    int Variant() const { return variant_; }
    bool Firmware51() const { return firmware51_; }

private:
    std::array<TMrzsGridLayout, kMrzsGridCount> layouts_;
    std::array<std::vector<std::vector<std::string>>, kMrzsGridCount> cells_;
    int variant_ = 0;
    bool firmware51_ = false;
};

// ---- expected values (the six refreshers) ----

/// Stage settings, their allowed deviations in % and the return-ratio bounds.
void FillTripReturnGrid(TMrzsPlanGrids& g, const TObjMRZC& o);
/// 1.2 x Iуст 2, the acceleration time and its allowed deviation, in both grids.
void FillAccelerationGrids(TMrzsPlanGrids& g, const TObjMRZC& o);
/// The 3I0, 3U0 and direction organs and the earth-fault times; stores the 3U0 test voltage
/// (the smaller of 1.2 x Ust3U0 and uMax) in the object.
void FillEarthFaultGrids(TMrzsPlanGrids& g, TObjMRZC& o, double uMax);
void FillAPVGrid(TMrzsPlanGrids& g, const TObjMRZC& o);
void FillZOPGrids(TMrzsPlanGrids& g, const TObjMRZC& o);
void FillPRVVGrids(TMrzsPlanGrids& g, const TObjMRZC& o);
/// The six in that order.
void FillExpectedValues(TMrzsPlanGrids& g, TObjMRZC& o, double uMax);

// ---- judging ----

inline constexpr const char* kMrzsNotOperatedText = "не сработало";
inline constexpr const char* kMrzsNotReturnedText = "не возвратилось";
/// A step that could not see the relay (kMrzsNotWatched): no relay output wired to the test
/// set carries the function it watches.
inline constexpr const char* kMrzsNotWatchedText = "не контролируется";

/// Writes every measured value of the object into the grids, judges it and stores the
/// verdicts; true when no judged result failed (a value of -1 or kMrzsNotWatched, a failed
/// verdict and a deviation that cannot be computed count as failures). uMax limits the 3U0 test
/// quantity shown.
bool EvaluateMrzsResults(TMrzsPlanGrids& g, TObjMRZC& o, double uMax);

/// The operating and return sectors, maximum sensitivity and hysteresis of the direction
/// organ from its four boundary angles, with their verdicts (part of EvaluateMrzsResults).
void EvaluateDirectionOrgan(TObjMRZC& o);
