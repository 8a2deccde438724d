// The marker table: its columns, times, time differences in seconds or milliseconds and
// degrees, curve values, and the editing of marker times in its cells.

#include <gtest/gtest.h>

#include "MarkerFixtures.h"

namespace {

// The first marker added becomes the reference. The table is not touched, so a test calls
// BuildMarkerTable and then UpdateMarkerTable. The pointer is owned by the display.
TDataMarker* AddUser(TPoleGraph& p, const std::string& name, double t) {
    auto m = std::make_unique<TDataMarker>(2);
    m->Name = name;
    m->Time = t;
    p.Markers.push_back(std::move(m));
    if (p.ActiveMarker < 0) p.ActiveMarker = 0;
    return p.Markers.back().get();
}

TDataMarker2* AddTwoPoint(TPoleGraph& p, double t1, double t2, bool measure = false) {
    auto m = std::make_unique<TDataMarker2>();
    m->Time1 = t1;
    m->Time2 = t2;
    m->Measure = measure ? 1 : 0;
    if (!measure) {
        // Counted before the new marker is added, and without measurements: after one measurement
        // the first two-point marker is still M1.
        const std::string n = std::to_string(p.CountListedMarkers2() + 1);
        m->Name1 = "M" + n + "-1";
        m->Name2 = "M" + n + "-2";
    }
    p.Markers2.push_back(std::move(m));
    return p.Markers2.back().get();
}

// Cell takes the column first, so this collects one row from left to right, title included.
std::vector<std::string> Row(const TMarkerTable& t, int row) {
    std::vector<std::string> out;
    for (int c = 0; c < t.ColCount(); ++c) out.push_back(t.Cell(c, row));
    return out;
}

// U1 and U2 lie in separate windows. U2 is doubled and shifted by 10 ms, so U1 covers 0 to 0.2 s
// and U2 covers 0.01 to 0.21 s; the expected values below rest on this.
class MarkerTableFixture : public ::testing::Test {
protected:
    void SetUp() override {
        MasData ch = Sines(2);
        ch[1].Window = 2;
        ch[1].Scale = 2;
        ch[1].TimeShift = 0.01;
        pole = MakeDisplay(ch, &host);
    }
    DefaultState state;
    MarkerHost host;
    ScriptedMessages messages;
    std::unique_ptr<TPoleCreate> pole;
};

}  // namespace

TEST_F(MarkerTableFixture, TimesAndDifferencesInSecondsAndMilliseconds) {
    AddUser(*pole, "M1", 0.100);
    AddUser(*pole, "M2", 0.105);
    // Building creates the columns and titles; the times and values come with the update.
    ASSERT_TRUE(pole->BuildMarkerTable());
    pole->UpdateMarkerTable();
    const TMarkerTable& t = *pole->MarkerTable;
    EXPECT_EQ(host.table, &t);
    EXPECT_EQ(Row(t, 0), (std::vector<std::string>{"", "M1", "M2"}));
    EXPECT_EQ(Row(t, 1), (std::vector<std::string>{"t (c)", "0.1000", "0.1050"}));
    // The difference is taken from the reference M1: 0.005 s is a quarter of a 20 ms period, so 90
    // degrees.
    EXPECT_EQ(Row(t, 2),
              (std::vector<std::string>{"dt (c/грд.)", "0.0000  (0.00)", "0.0050  (90.00)"}));

    // The factor changes how times are shown and typed. Markers keep seconds, and the degrees stay
    // the same.
    pole->Config.AxisX.UnitFactor = 1000;
    pole->UpdateMarkerTable();
    EXPECT_EQ(Row(t, 1), (std::vector<std::string>{"t (мc)", "100.0000", "105.0000"}));
    EXPECT_EQ(Row(t, 2)[2], "5.0000  (90.00)");
    EXPECT_EQ(t.Cell(0, 2), "dt (мc/грд.)");

    // A time typed in milliseconds moves the marker.
    pole->MarkerTable->SetCell(2, 1, "102");
    // Reading back divides the typed 102 by the factor 1000, stores 0.102 s and writes the cell
    // again with four decimals.
    pole->MarkerTableReadBack();
    EXPECT_DOUBLE_EQ(pole->Markers[1]->Time, 0.102);
    EXPECT_EQ(t.Cell(2, 1), "102.0000");
    EXPECT_TRUE(messages.Texts().empty());

    // The reference marker's column is framed below its title.
    EXPECT_TRUE(pole->MarkerTableCellFramed(1, 1));
    EXPECT_TRUE(pole->MarkerTableCellFramed(1, 4));
    EXPECT_FALSE(pole->MarkerTableCellFramed(1, 0));
    EXPECT_FALSE(pole->MarkerTableCellFramed(2, 1));
}

TEST_F(MarkerTableFixture, ColumnsListUserAndTwoPointMarkersButNoTimeMeasurement) {
    AddUser(*pole, "M1", 0.01);
    AddUser(*pole, "M2", 0.02);
    AddUser(*pole, "M3", 0.03);
    AddTwoPoint(*pole, 0.05, 0.06, true);
    // One width is stored for the marker and used for both of its columns.
    AddTwoPoint(*pole, 0.04, 0.045)->ColumnWidth = 90;
    pole->BuildMarkerTable();
    pole->UpdateMarkerTable();
    const TMarkerTable& t = *pole->MarkerTable;
    EXPECT_EQ(Row(t, 0), (std::vector<std::string>{"", "M1", "M2", "M3", "M1-1", "M1-2"}));
    // 100 for the titles, 120 for a marker without a width of its own.
    EXPECT_EQ(t.ColWidths, (std::vector<int>{100, 120, 120, 120, 90, 90}));
    // A two-point marker is measured from its own first point and not from the reference M1; that
    // first point shows a plain zero without decimals.
    EXPECT_EQ(t.Cell(4, 2), "0 (0)");
    EXPECT_EQ(t.Cell(5, 2), "0.0050  (90.00)");
    // Row titles: the two times rows, then every curve window by window.
    EXPECT_EQ(t.RowCount(), 5);
    EXPECT_EQ(t.Cell(0, 3), "U1");
    EXPECT_EQ(t.Cell(0, 4), "U2");
    // Two curves give 88: 17 for each curve and a fixed 54.
    EXPECT_EQ(t.Height, 2 * 17 + 54);
    EXPECT_FALSE(pole->BuildMarkerTable()) << "only the first call creates the table";
}

TEST(MarkerTable, HeightStopsGrowingAfterEightCurves) {
    DefaultState state;
    MarkerHost host;
    for (int curves : {8, 9, 20}) {
        auto pole = MakeDisplay(Sines(curves), &host);
        AddUser(*pole, "M1", 0.01);
        pole->BuildMarkerTable();
        // Eight curves give 8 * 17 + 54 = 190, and from nine on the other formula gives 8 * 16 +
        // 62 = 190 too, so the height does not jump at the limit.
        EXPECT_EQ(pole->MarkerTable->Height, curves > 8 ? 8 * 16 + 62 : curves * 17 + 54);
    }
}

TEST(MarkerTable, NothingWhileMeasuringTimeOrWithNothingToList) {
    DefaultState state;
    MarkerHost host;
    auto pole = MakeDisplay(Sines(1), &host);
    AddTwoPoint(*pole, 0.01, 0.02, true);
    // There is a marker in the list, but a measurement has no column, so no table is made.
    EXPECT_FALSE(pole->BuildMarkerTable());
    EXPECT_EQ(pole->MarkerTable, nullptr);
    AddUser(*pole, "M1", 0.01);
    // Now M1 could be listed; it is the active tool that prevents the table.
    GraphToolMode = GraphTool::MeasureTime;
    EXPECT_FALSE(pole->BuildMarkerTable());
    EXPECT_EQ(pole->MarkerTable, nullptr);
}

TEST_F(MarkerTableFixture, CurveRowsHoldInterpolatedScaledValues) {
    // U1 = 100 sin(2 pi 50 t) at 1 kHz; U2 the same wave at -120 degrees, scale 2, 10 ms later.
    AddUser(*pole, "M1", 0.0025);
    AddUser(*pole, "M2", 0.015);
    AddTwoPoint(*pole, 0.0005, 0.215);  // past the end of U1; U2 reaches 0.21 only
    TGraph& u1 = *pole->Windows[0]->Curves[0];
    u1.AltTimes = u1.Times;
    // A constant second curve interpolates to itself, so the bracketed number is 70.7 at any
    // covered time.
    u1.AltValues.assign(u1.Times.size(), 70.7);
    pole->BuildMarkerTable();
    pole->UpdateMarkerTable();
    const TMarkerTable& t = *pole->MarkerTable;
    // 0.0025 s lies halfway between samples 2 and 3, and the table interpolates linearly: (58.78 +
    // 80.90) / 2 = 69.84, not the 70.71 of the true sine.
    const double between = (std::sin(2 * M_PI * 50 * 0.002) + std::sin(2 * M_PI * 50 * 0.003)) / 2;
    EXPECT_EQ(t.Cell(1, 3), FormatFixed(100 * between, 4) + " (70.7000)");
    EXPECT_EQ(t.Cell(2, 3), "-100.0000 (70.7000)");
    // The shift is taken off first: 0.015 - 0.01 = 0.005 s is 90 degrees, less the 120 of U2 gives
    // -30, so -50, doubled to -100.
    EXPECT_EQ(t.Cell(2, 4), "-100.0000") << "U2: 100 sin(-30 degrees) times 2, shifted";
    EXPECT_EQ(t.Cell(3, 3),
              FormatFixed(100 * std::sin(2 * M_PI * 50 * 0.001) / 2, 4) + " (70.7000)");
    EXPECT_EQ(t.Cell(4, 3), "") << "a time past the samples leaves the cell empty";
    EXPECT_EQ(t.Cell(1, 4), "") << "U2 starts at 0.01 s";
    EXPECT_EQ(t.Cell(4, 4), "") << "U2 ends at 0.21 s";
    // Effective values shown: no bracketed value.
    pole->ValueView = 1;
    pole->UpdateMarkerTable();
    EXPECT_EQ(t.Cell(2, 3), "-100.0000");
}

TEST(MarkerTable, ASampleRightBeforeOrAfterAGapShowsItsValue) {
    // 1200 Hz, sample 3 missing; marker times computed another way than the samples' times.
    DefaultState state;
    MarkerHost host;
    MasReal t, u;
    for (int k = 0; k < 8; ++k) {
        // The product k * (1.0 / 1200) and the quotient at / 1200 may differ in their last bits. A
        // marker meant for sample 2 can thus fall a hair into the gap, and must show 21.5 all the
        // same.
        t.push_back(k * (1.0 / 1200));
        u.push_back(k == 3 ? NAN : 10 * k + 1.5);
    }
    auto pole = MakeDisplay({Channel("U1", 1, t, u)}, &host);
    for (const double at : {2.0, 3.0, 2.5, 1.5, 4.0}) AddUser(*pole, "M", at / 1200);
    // Two microseconds after sample 2 is between samples for exact times, and as sample 3 is
    // missing there is nothing to interpolate with.
    AddUser(*pole, "M", 2.0 / 1200 + 2e-6);  // a stamp's microseconds off
    pole->BuildMarkerTable();
    pole->UpdateMarkerTable();
    const TMarkerTable& table = *pole->MarkerTable;
    // Sample k is 10k + 1.5. In order: on sample 2, on the missing one, inside the gap, halfway
    // between 11.5 and 21.5, on sample 4, and just after sample 2.
    EXPECT_EQ(Row(table, 3),
              (std::vector<std::string>{"U1", "21.5000", "", "", "16.5000", "41.5000", ""}));
    // Times known to the microsecond (stamps): the marker 2 us off is at sample 2.
    pole->TimeGrain = {1e-6, 0};
    pole->UpdateMarkerTable();
    EXPECT_EQ(table.Cell(6, 3), "21.5000");
}

TEST_F(MarkerTableFixture, EditedTimesAreCheckedAgainstTheData) {
    AddUser(*pole, "M1", 0.05);
    // The cell shows 0.0333. Writing that back would move the marker, which the check after the
    // loop excludes.
    AddUser(*pole, "M2", 1.0 / 30);  // more decimals than the table shows
    AddTwoPoint(*pole, 0.06, 0.07);
    pole->BuildMarkerTable();
    pole->UpdateMarkerTable();
    TMarkerTable& t = *pole->MarkerTable;
    struct Case {
        int col;
        std::string text;
        std::string message;
        double time;  // of the edited point afterwards
        std::string cell;
    };
    // The limits come from all curves, so the upper one includes the shifted U2. The value 0.3
    // lies beyond it.
    const double minX = pole->GetMinX(), maxX = pole->GetMaxX();
    ASSERT_DOUBLE_EQ(minX, 0);
    const std::vector<Case> cases = {
        {1, "abc", "Некорректное значение!", 0.05, "0.0500"},
        {1, "-0.5", "Значение не может быть меньше, чем 0.0000", 0.05, "0.0500"},
        {1, "0.3", "Значение не может быть больше, чем " + FormatFixed(maxX, 4), 0.05, "0.0500"},
        {1, " 0.125 ", "", 0.125, "0.1250"},
        {3, "0.08", "", 0.08, "0.0800"},
    };
    // The cases run one after another on the same markers: the two refused limits and the bad text
    // leave 0.05 standing, then 0.125 is accepted despite the blanks around it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        messages.Clear();
        t.SetCell(c.col, 1, c.text);
        pole->MarkerTableReadBack();
        EXPECT_EQ(messages.Texts(), c.message.empty() ? std::vector<std::string>{}
                                                      : std::vector<std::string>{c.message});
        // Column 1 is M1 and column 3 is the first point of the two-point marker, behind M2.
        EXPECT_DOUBLE_EQ(c.col == 1 ? pole->Markers[0]->Time : pole->Markers2[0]->Time1, c.time);
        EXPECT_EQ(t.Cell(c.col, 1), c.cell);
    }
    // An untouched cell never moves its marker to the rounded time.
    EXPECT_DOUBLE_EQ(pole->Markers[1]->Time, 1.0 / 30);
    // Point 2 did not move, but its difference follows point 1: 0.07 - 0.08 = -0.01 s.
    EXPECT_EQ(t.Cell(4, 2), "-0.0100  (-180.00)") << "M1-2 minus the moved M1-1";
}

TEST_F(MarkerTableFixture, ColumnWidthsGoBackIntoTheMarkers) {
    AddUser(*pole, "M1", 0.05);
    AddTwoPoint(*pole, 0.06, 0.07);
    pole->BuildMarkerTable();
    // Widths of the titles, M1, M1-1 and M1-2. Both points share one stored width, and the later
    // column wins: 140, not 60.
    pole->MarkerTableMouseUp({100, 80, 60, 140});
    EXPECT_EQ(pole->Markers[0]->ColumnWidth, 80);
    EXPECT_EQ(pole->Markers2[0]->ColumnWidth, 140) << "the second column's width";
    // Only the time row can be edited; the differences below it and the title column cannot be
    // selected.
    EXPECT_TRUE(pole->MarkerTableSelectCell(2, 1));
    EXPECT_FALSE(pole->MarkerTableSelectCell(2, 2));
    EXPECT_FALSE(pole->MarkerTableSelectCell(0, 1));
}

TEST_F(MarkerTableFixture, SwitchingToEffectiveValuesRefillsTheTable) {
    AddUser(*pole, "M1", 0.005);
    pole->BuildMarkerTable();
    pole->UpdateMarkerTable();
    TGraph& u1 = *pole->Windows[0]->Curves[0];
    u1.AltTimes = u1.Times;
    u1.AltValues.assign(u1.Times.size(), 70.7);
    pole->SourceFormat = 1;
    // The switch refills the table by itself, as no update is called here. At 0.005 s the sine is
    // at its peak of 100, so 70.7 can come only from the second set of values.
    pole->SetValueView(1);
    EXPECT_EQ(pole->MarkerTable->Cell(1, 3), "70.7000");
}
