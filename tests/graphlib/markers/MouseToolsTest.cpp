// The mouse tools of a record display driven by mouse events on the display's paint area.

#include <gtest/gtest.h>

#include <algorithm>

#include "MarkerFixtures.h"

namespace {

// Fixture of the tool tests. A test calls Make first, sets the global GraphToolMode and plays
// gestures with the mouse helper, then looks at the display, the messages and the dialogs. A
// gesture starts with a hover, since that decides what a press takes hold of.
class MouseTools : public ::testing::Test {
protected:
    // May be called again within a test. The helper is renewed with the display because it holds a
    // reference to it.
    void Make(const MasData& channels) {
        pole = MakeDisplay(channels, &host);
        mouse = std::make_unique<Mouse>(*pole);
    }
    TWindowGraph& W() { return mouse->W(); }
    // Lines on the overlay are drawn by inverting, so a second drawing removes them. Zero after a
    // gesture means that everything drawn was taken away again.
    int Bands() const { return static_cast<int>(pole->Overlay.Shapes().size()); }

    DefaultState state;
    MarkerHost host;
    ScriptedMessages messages;
    ScriptedRecordDialogs dialogs;
    std::unique_ptr<TPoleCreate> pole;
    std::unique_ptr<Mouse> mouse;
};

}  // namespace

TEST_F(MouseTools, TheActivatingClickRunsNoTool) {
    Make(Sines(1));
    // Puts the display in the state before its first click, which MakeDisplay leaves behind.
    pole->Disarm();
    GraphToolMode = GraphTool::Marker;
    mouse->Click(100, 50);
    // The first click arms the mouse and sets the tool's cursor, but places no marker; the same
    // click repeated does.
    EXPECT_TRUE(pole->Markers.empty());
    EXPECT_EQ(pole->MouseArmed, 1);
    EXPECT_EQ(W().Cursor, 9);
    mouse->Click(100, 50);
    EXPECT_EQ(pole->Markers.size(), 1u);
    EXPECT_EQ(pole->ActiveWindow, 0);
}

TEST_F(MouseTools, RangeSelectionZoomsAndAClickChangesNothing) {
    Make(Sines(1));
    const int x0 = mouse->X(0.05), x1 = mouse->X(0.1);
    // A click without moving, in the three tools that draw lines.
    for (int tool : {GraphTool::RangeHorizontal, GraphTool::Marker2, GraphTool::MeasureTime}) {
        GraphToolMode = tool;
        mouse->Click(x0, 50);
        // Press and release in the same column draw lines that must vanish again and leave neither
        // a marker nor a new range.
        EXPECT_EQ(Bands(), 0);
        EXPECT_TRUE(pole->Markers2.empty());
        EXPECT_DOUBLE_EQ(pole->XStart, 0);
        EXPECT_DOUBLE_EQ(pole->XEnd, 0.2);
    }
    GraphToolMode = GraphTool::RangeHorizontal;
    int changes = 0;
    pole->OnRangeChange = [&] { ++changes; };
    // Dragged backwards: the display orders the range.
    const double pixel = W().XPerPixel;
    mouse->Drag(x1, 50, x0, 60);
    EXPECT_NEAR(pole->XStart, 0.05, pixel);
    EXPECT_NEAR(pole->XEnd, 0.1, pixel);
    // Setting both ends of the range is reported as one change.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(Bands(), 0);
}

TEST_F(MouseTools, PanningKeepsTheWidthAndStopsAtTheData) {
    Make(Sines(1));
    GraphToolMode = GraphTool::MoveHorizontal;
    // At the start of the data a drag to the right does nothing.
    pole->SetXStart(0);
    pole->SetXEnd(0.1);
    pole->Refresh(true);
    // Dragging right brings earlier times into view, and there are none before 0, so the range
    // stays whole instead of shrinking at one side.
    mouse->Drag(100, 50, 200, 50);
    EXPECT_DOUBLE_EQ(pole->XStart, 0);
    EXPECT_DOUBLE_EQ(pole->XEnd, 0.1);
    // Far to the left: the range stops at the data end.
    for (int i = 0; i < 2; ++i) {
        // Each pass drags across the whole window, about the 0.1 s shown. Two passes therefore
        // push past the data end at 0.2, where the range has to stop with its width unchanged.
        mouse->Drag(W().BoxWidth - 1, 50, 0, 50, 8);
        EXPECT_NEAR(pole->XEnd - pole->XStart, 0.1, 1e-9);
    }
    EXPECT_DOUBLE_EQ(pole->XEnd, 0.2);
    const double start = pole->XStart;
    mouse->Drag(0, 50, 40, 50, 4);
    EXPECT_NEAR(pole->XEnd - pole->XStart, 0.1, 1e-9);
    // Away from the limits the range follows the mouse exactly: 40 pixels to the right move the
    // start back by 40 pixels' worth of time.
    EXPECT_NEAR(pole->XStart, start - 40 * W().XPerPixel, 1e-9);
}

TEST_F(MouseTools, ZoomRectangleChangesOnlyTheMovedAxis) {
    Make(Sines(1));
    GraphToolMode = GraphTool::SelectRect;
    // Kept from before the zoom, which changes the scale these rows are converted with.
    const double yMax = W().YMax, yPer = W().YPerPixel;
    // Vertical only.
    mouse->Drag(100, 20, 100, 60);
    EXPECT_EQ(W().AxisSettings.ScaleMode, 2);
    // Rows count downwards from the maximum, so the upper row 20 gives the new maximum and row 60
    // the new minimum.
    EXPECT_NEAR(W().AxisSettings.Max, yMax - 20 * yPer, 1e-9);
    EXPECT_NEAR(W().AxisSettings.Min, yMax - 60 * yPer, 1e-9);
    EXPECT_DOUBLE_EQ(pole->XEnd - pole->XStart, 0.2);
    // Horizontal only.
    const TConfigAxis before = W().AxisSettings;
    const double pixel = W().XPerPixel;
    mouse->Drag(mouse->X(0.02), 30, mouse->X(0.06), 30);
    EXPECT_NEAR(pole->XStart, 0.02, pixel);
    EXPECT_NEAR(pole->XEnd, 0.06, pixel);
    EXPECT_EQ(W().AxisSettings.Min, before.Min);
    EXPECT_EQ(W().AxisSettings.Max, before.Max);
    EXPECT_EQ(Bands(), 0);
}

TEST_F(MouseTools, PanningValuesMovesTheRangeByTheDrag) {
    Make(Sines(1));
    GraphToolMode = GraphTool::MoveVertical;
    const double yMin = W().YMin, yMax = W().YMax, yPer = W().YPerPixel;
    // Dragging 30 pixels down raises both limits by 30 pixels' worth, so the curve moves down with
    // the mouse and the span is kept.
    mouse->Drag(100, 50, 100, 80);
    EXPECT_EQ(W().AxisSettings.ScaleMode, 2);
    EXPECT_NEAR(W().YMin, yMin + 30 * yPer, 1e-9);
    EXPECT_NEAR(W().YMax, yMax + 30 * yPer, 1e-9);
}

TEST_F(MouseTools, MarkersAreNamedInOrderAndTakenWithinThreePixels) {
    Make(Sines(1));
    GraphToolMode = GraphTool::Marker;
    for (double t : {0.05, 0.1, 0.15}) mouse->Click(mouse->X(t), 50);
    ASSERT_EQ(pole->Markers.size(), 3u);
    EXPECT_EQ(pole->Markers[2]->Name, "M3");
    // The first marker placed stays the reference when others follow.
    EXPECT_EQ(pole->ActiveMarker, 0);
    ASSERT_NE(host.table, nullptr);
    EXPECT_EQ(host.table->ColCount(), 4);

    // Hovering: three pixels take the marker, four do not.
    GraphToolMode = GraphTool::RangeHorizontal;
    // The marker's position in pixels, left unrounded because the distance is measured from it and
    // not from the drawn column.
    const double at = (pole->Markers[1]->Time - W().XMin) / W().XPerPixel;
    for (int d : {-4, -3, 0, 3, 4}) {
        // With a marker at 400.6, -3 gives column 397, which is 3.6 away and not taken, while +3
        // gives 403, 2.4 away and taken. The expected result is therefore computed and not read
        // off d.
        const int x = static_cast<int>(std::floor(at)) + d;
        mouse->Move(x, 50);
        const bool near = std::fabs(at - x) <= 3;
        EXPECT_EQ(W().HotUserMarker, near ? 1 : -1) << d;
        EXPECT_EQ(pole->PopupMarker, near ? 1 : -1);
        EXPECT_EQ(W().Cursor, near ? kCursorHSplit : 6);
        EXPECT_EQ(W().Popup, near ? TPopupKind::Marker : TPopupKind::Graph);
    }
    // A press on it drags the marker whatever the tool; the tool comes back at the release.
    const int x = static_cast<int>(std::lround(at));
    // The loop ended more than three pixels away, so the marker has to be hovered over again
    // before the press can take it.
    mouse->Move(x, 50);
    mouse->Down(x, 50);
    EXPECT_EQ(GraphToolMode, GraphTool::Marker);
    // The marker itself is hidden during the drag and shown again at the release.
    EXPECT_EQ(pole->Markers[1]->Visible, 0);
    mouse->Move(mouse->X(0.12), 50);
    // The table follows each move, before the button is released.
    EXPECT_EQ(host.table->Cell(2, 1), FormatFixed(W().TimeAt(mouse->X(0.12)), 4));
    mouse->Up(mouse->X(0.12), 50);
    EXPECT_EQ(GraphToolMode, GraphTool::RangeHorizontal);
    EXPECT_EQ(pole->Markers[1]->Visible, 1);
    EXPECT_NEAR(pole->Markers[1]->Time, 0.12, W().XPerPixel);
    // Dragging moved the existing marker; the switch to the marker tool did not place a new one.
    EXPECT_EQ(pole->Markers.size(), 3u);
    EXPECT_EQ(Bands(), 0);
}

TEST_F(MouseTools, TwoPointMarkersAndTimeMeasurements) {
    Make(Sines(1));
    // The red part equals the index, so a marker's colour tells which entry it was given.
    for (int i = 0; i < 16; ++i) ConfigGraph.ChannelColors[i] = RGB(i, 100, 200);
    // Drags along one row at value v, so that the bar's height is known, and leaves the tool set
    // to the one it used.
    auto place = [&](int tool, double t1, double t2, double v) {
        GraphToolMode = tool;
        mouse->Drag(mouse->X(t1), mouse->Y(v), mouse->X(t2), mouse->Y(v));
    };
    // Dragged backwards. Point 1 is where the button was pressed, and the times are not put in
    // order.
    place(GraphTool::Marker2, 0.05, 0.03, 50);
    place(GraphTool::MeasureTime, 0.06, 0.07, 50);
    place(GraphTool::Marker2, 0.08, 0.09, 50);
    ASSERT_EQ(pole->Markers2.size(), 3u);
    const TDataMarker2& first = *pole->Markers2[0];
    EXPECT_EQ(first.Name1, "M1-1");
    EXPECT_NEAR(first.Time1, 0.05, W().XPerPixel);
    EXPECT_EQ(first.LabelLeft1, 0) << "the later point's label goes right";
    EXPECT_EQ(first.LabelLeft2, 1);
    EXPECT_NEAR(first.BarY, 50, W().YPerPixel);
    EXPECT_EQ(first.WindowIndex, 0);
    EXPECT_EQ(first.ShowBar, 1);
    EXPECT_EQ(pole->Markers2[1]->Measure, 1);
    EXPECT_EQ(pole->Markers2[1]->Name1, "");
    EXPECT_EQ(pole->Markers2[2]->Name1, "M2-1") << "measurements are not counted";
    EXPECT_EQ(pole->Markers2[2]->Name2, "M2-2");
    ASSERT_NE(host.table, nullptr);
    // The titles and two columns for each of the two named markers; the measurement has none.
    EXPECT_EQ(host.table->ColCount(), 5);
    EXPECT_EQ(Bands(), 0);

    // The colours go round the sixteen channel colours.
    while (pole->Markers2.size() < 17) place(GraphTool::Marker2, 0.1, 0.12, 20);
    // Index 1 is the measurement: it gets no number in the names but does use up a colour. Index
    // 16 starts again at entry 0.
    EXPECT_EQ(pole->Markers2[1]->Colour, RGB(1, 100, 200));
    EXPECT_EQ(pole->Markers2[15]->Colour, RGB(15, 100, 200));
    EXPECT_EQ(pole->Markers2[16]->Colour, RGB(0, 100, 200));

    // Its bar is taken within three pixels between its lines and dragged up.
    GraphToolMode = GraphTool::RangeHorizontal;
    // The time 0.085 lies between the lines of the third marker, at 0.08 and 0.09. The first
    // marker's bar is in the same row but ends at 0.05.
    const int mid = mouse->X(0.085), barRow = mouse->Y(50);
    mouse->Move(mid, barRow + 3);
    EXPECT_EQ(W().HotTwoPointBar, 2) << "the marker whose lines enclose the mouse";
    mouse->Move(mid, barRow + 4);
    EXPECT_EQ(W().HotTwoPointBar, -1);
    // Between 0.03 and 0.05, which works although this marker's first point is the later one.
    mouse->Move(mouse->X(0.04), barRow);
    EXPECT_EQ(W().HotTwoPointBar, 0);
    EXPECT_EQ(W().Cursor, kCursorVSplit);
    mouse->Down(mouse->X(0.04), barRow);
    EXPECT_EQ(GraphToolMode, GraphTool::Marker2);
    mouse->Move(mouse->X(0.04), barRow - 10);
    mouse->Up(mouse->X(0.04), barRow - 10);
    // The bar takes the value of the release row exactly, so the tolerance covers rounding only.
    EXPECT_NEAR(pole->Markers2[0]->BarY, W().ValueAt(barRow - 10), 1e-9);
    EXPECT_EQ(pole->Markers2[0]->BarVisible, 1);
    EXPECT_EQ(GraphToolMode, GraphTool::RangeHorizontal);

    // A line of the time measurement is dragged with tool 17.
    const int line = mouse->X(0.07);
    // Row 5 is near the top, away from the bars at value 50, so that the line is taken and not a
    // bar.
    mouse->Move(line, 5);
    EXPECT_EQ(W().HotTwoPoint, 1);
    EXPECT_EQ(W().HotTwoPointLine, 2);
    mouse->Down(line, 5);
    // The tool is chosen by the marker under the mouse: this one is a measurement, while the bar
    // above switched to the two-point tool.
    EXPECT_EQ(GraphToolMode, GraphTool::MeasureTime);
    mouse->Move(mouse->X(0.075), 5);
    mouse->Up(mouse->X(0.075), 5);
    EXPECT_NEAR(pole->Markers2[1]->Time2, 0.075, W().XPerPixel);
    EXPECT_EQ(pole->Markers2[1]->Visible2, 1);
    EXPECT_EQ(pole->Markers2.size(), 17u);
    EXPECT_EQ(GraphToolMode, GraphTool::RangeHorizontal);
}

TEST_F(MouseTools, HarmonicWindowStopsAtTheDataStartAndIsRefusedOutsideTheData) {
    Make(Sines(3));
    GraphToolMode = GraphTool::Harmonic;
    std::vector<int> modes;
    pole->Owner = &host;
    // Records the mode of each call: 0 when the window is first placed and 1 when an existing one
    // moves.
    pole->OnHarmonicPeriod = [&](int mode, void* owner, TPoleGraph* d) {
        modes.push_back(mode);
        EXPECT_EQ(owner, &host);
        EXPECT_EQ(d, pole.get());
    };
    // A press whose window would start before the data begins nothing.
    mouse->Click(mouse->X(0.01), 50);
    EXPECT_EQ(pole->HarmonicPeriod, nullptr);
    EXPECT_TRUE(messages.Texts().empty());

    // Dragged towards the start, the cursor stops where the window starts at the data start.
    const int stop = static_cast<int>(std::lround((0.02 - W().XMin) / W().XPerPixel));
    mouse->Move(mouse->X(0.05), 50);
    mouse->Down(mouse->X(0.05), 50);
    mouse->Move(mouse->X(0.005), 50);
    EXPECT_EQ(W().LastX, stop);
    const TXorOverlay::Shape solid{0,
                                   TXorOverlay::Kind::Line,
                                   {stop, 0},
                                   {stop, W().BoxHeight},
                                   PenStyle::Solid,
                                   pole->RubberBandColour()};
    // The overlay must hold a solid line over the full window height in the stop column, not under
    // the mouse.
    EXPECT_TRUE(pole->Overlay.Contains(solid));
    // The release column itself decides: released beyond the stop, the window is refused.
    mouse->Up(mouse->X(0.005), 50);
    EXPECT_EQ(pole->HarmonicPeriod, nullptr);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{kBadRangeText});
    EXPECT_TRUE(modes.empty());
    mouse->Drag(mouse->X(0.05), 50, stop, 50);
    ASSERT_NE(pole->HarmonicPeriod, nullptr);
    EXPECT_EQ(pole->HarmonicPeriod->Kind, 4);
    EXPECT_EQ(pole->HarmonicPeriod->Count, 13);
    EXPECT_DOUBLE_EQ(pole->HarmonicPeriod->Frequency, 50);
    EXPECT_EQ(modes, std::vector<int>{0});
    EXPECT_NEAR(pole->HarmonicPeriod->Time - 0.02, 0, W().XPerPixel);

    // Dragged again from its line, the window moves and the analysis follows it.
    mouse->Drag(stop, 50, mouse->X(0.1), 50);
    EXPECT_NEAR(pole->HarmonicPeriod->Time, 0.1, W().XPerPixel);
    // One call for the placing, then five with mode 1 for a drag of four steps.
    EXPECT_EQ(modes, (std::vector<int>{0, 1, 1, 1, 1, 1}));
    EXPECT_EQ(GraphToolMode, GraphTool::Harmonic);

    // Refusals: no frequency, no harmonics, a window past the data.
    struct Case {
        double frequency;
        int harmonics;
        double release;
        const char* message;
    };
    // The first two cases release in the pressed column and fail on the settings; the third has
    // good settings but is released at 0.25, past the data end at 0.2.
    for (const Case& c :
         {Case{0, 13, 0.1, kBadParametersText}, Case{50, 0, 0.1, kBadParametersText},
          Case{50, 13, 0.25, kBadRangeText}}) {
        // Removed so that the press starts a new window, and so that the null check below means
        // something.
        pole->HarmonicPeriod.reset();
        messages.Clear();
        pole->Config.MainFrequency = c.frequency;
        pole->Config.HarmonicCount = c.harmonics;
        mouse->Move(mouse->X(0.1), 50);
        mouse->Down(mouse->X(0.1), 50);
        pole->AreaMouseUp(TMouseButton::Left, 0, W().BoxLeft + mouse->X(c.release),
                          W().BoxTop + 50);
        EXPECT_EQ(pole->HarmonicPeriod, nullptr);
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(Bands(), 0);
    }
}

TEST_F(MouseTools, ToolsRefuseWithoutTheirSignals) {
    // Five signals suit none of the three tools: vectors take 3 or 6, and the other two need 6.
    Make(Sines(5));
    struct Case {
        int tool;
        const char* message;
    };
    for (const Case& c : {Case{GraphTool::Vectors, kVectorsNeed3or6Text},
                          Case{GraphTool::VectorsTime, kVectorsTimeNeed6Text},
                          Case{GraphTool::PQ, kPowerNeed6Text}}) {
        messages.Clear();
        GraphToolMode = c.tool;
        mouse->Drag(100, 50, 200, 50);
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{c.message});
        // The refusal comes before a drag begins, so the moves and the release have no effect and
        // no dialog opens.
        EXPECT_FALSE(W().Dragging);
        EXPECT_EQ(Bands(), 0);
        EXPECT_EQ(dialogs.symmetricalCalls, 0);
    }
    MasData discrete = Sines(1);
    // Leaves the record with a discrete channel alone, so there is no signal to take a frequency
    // from.
    discrete[0].Kind = 1;
    Make(discrete);
    messages.Clear();
    GraphToolMode = GraphTool::FreqTime;
    mouse->Drag(100, 50, 200, 50);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{kNoAnalogText});
}

TEST_F(MouseTools, APressThatBeginsNoDragGivesTheToolBackAtItsRelease) {
    Make(Sines(2));  // two analog curves: no vector analysis
    // Placed directly, as the tool itself would refuse with two curves.
    pole->VectorPeriod = std::make_unique<TDataMarkerPeriod>(3);
    pole->VectorPeriod->Frequency = 50;
    pole->VectorPeriod->Time = 0.1;
    GraphToolMode = GraphTool::SelectRect;
    mouse->Move(mouse->X(0.1), 50);
    EXPECT_TRUE(W().HotVectorPeriod);
    mouse->Down(mouse->X(0.1), 50);
    // The press on the marker has already switched the tool when the analysis is refused. The
    // release must give it back although no drag was begun.
    EXPECT_EQ(GraphToolMode, GraphTool::Vectors);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{kVectorsNeed3or6Text});
    mouse->Up(mouse->X(0.1), 50);
    EXPECT_EQ(GraphToolMode, GraphTool::SelectRect);

    // A right click over a marker (its popup menu) never changes the tool.
    SavedGraphToolMode = GraphTool::MoveHorizontal;
    mouse->Move(mouse->X(0.1), 50);
    mouse->Down(mouse->X(0.1), 50, TMouseButton::Right);
    mouse->Up(mouse->X(0.1), 50, TMouseButton::Right);
    EXPECT_EQ(GraphToolMode, GraphTool::SelectRect);
    // Ten pixels from the corner is far from the marker at 0.1, so the ordinary graph menu is
    // offered.
    EXPECT_EQ(pole->AreaPopup(W().BoxLeft + 10, W().BoxTop + 10), TPopupKind::Graph);
}

TEST_F(MouseTools, SymmetricalComponentsOverTimeTakeTheConfirmedRange) {
    // A record with 100 ms before the trigger.
    Make(Sines(6, -0.1, 0.3));
    GraphToolMode = GraphTool::VectorsTime;
    std::vector<std::pair<double, double>> fired;
    pole->OnSymmetricalTime = [&](double a, double b) { fired.emplace_back(a, b); };

    // Not confirmed: nothing, and the lines go.
    mouse->Drag(mouse->X(0.1), 50, mouse->X(-0.09), 50);
    EXPECT_EQ(dialogs.symmetricalCalls, 1);
    EXPECT_EQ(dialogs.symmetrical.Caption, "Симметрические составляющие во времени");
    EXPECT_EQ(dialogs.symmetrical.Text,
              "Определение U1, U2, U0, I1, I2, I0, R1, R2, R0, X1, X2, X0 для:");
    EXPECT_EQ(dialogs.symmetrical.Names[5], "U6");
    EXPECT_TRUE(dialogs.symmetrical.ShowTolerance);
    EXPECT_LT(dialogs.symmetrical.TStart, dialogs.symmetrical.TEnd);
    EXPECT_TRUE(fired.empty());
    EXPECT_EQ(Bands(), 0);

    // Confirmed with 60 Hz: the range starts one period after the data start (before the
    // trigger), and the display keeps the frequency and tolerance.
    dialogs.symmetricalAnswer = [](TSymmetricalTimeArgs& a) {
        a.Frequency = 60;
        a.Tolerance = 0.5;
        return 6;
    };
    mouse->Drag(mouse->X(-0.095), 50, mouse->X(0.1), 50);
    ASSERT_EQ(fired.size(), 1u);
    // The drag began near -0.095, within the first period. The start is raised to -0.1 + 1/60 =
    // -0.0833, with the 60 Hz from the dialog; 50 Hz would have given -0.08.
    EXPECT_NEAR(fired[0].first, -0.1 + 1.0 / 60, 1e-12);
    EXPECT_NEAR(fired[0].second, 0.1, W().XPerPixel);
    EXPECT_DOUBLE_EQ(pole->Config.MainFrequency, 60);
    EXPECT_DOUBLE_EQ(pole->Config.CurrentTolerance, 0.5);
    EXPECT_EQ(Bands(), 2) << "the range lines stay with the analysis";
    // Repainting drops the two range lines that the confirmed analysis left standing.
    pole->Repaint();
    EXPECT_EQ(Bands(), 0);

    // Refused ranges.
    dialogs.symmetricalAnswer = [](TSymmetricalTimeArgs& a) {
        // Both times lie after the data end at 0.2. The range typed in the dialog is checked, not
        // just the one dragged.
        a.TStart = 0.21;
        a.TEnd = 0.25;
        return 6;
    };
    mouse->Drag(mouse->X(0.0), 50, mouse->X(0.1), 50);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{kBadTimeRangeText});
    EXPECT_EQ(Bands(), 0);
}

TEST_F(MouseTools, PowersNeedMoreThanOnePeriod) {
    Make(Sines(6));
    GraphToolMode = GraphTool::PQ;
    std::vector<double> fired;
    pole->OnPowerTime = [&](double a, double b) { fired.push_back(b - a); };
    dialogs.symmetricalAnswer = [](TSymmetricalTimeArgs&) { return 6; };
    // The start is raised by one period to 0.02, which leaves 0.015 s, less than the 0.02 needed.
    // The dialog was confirmed all the same, so the check comes after it.
    mouse->Drag(mouse->X(0.0), 50, mouse->X(0.035), 50);
    EXPECT_EQ(dialogs.symmetrical.Caption, "Активная (P) и реактивная (Q) мощности во времени");
    EXPECT_EQ(dialogs.symmetrical.Text, "");
    EXPECT_FALSE(dialogs.symmetrical.ShowTolerance);
    EXPECT_TRUE(fired.empty()) << "0.02 .. 0.035 is shorter than a period";
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{kBadTimeRangeText});
    mouse->Drag(mouse->X(0.0), 50, mouse->X(0.1), 50);
    ASSERT_EQ(fired.size(), 1u);
    // From 0.02 to 0.1, as the first period is left out here as well.
    EXPECT_NEAR(fired[0], 0.08, W().XPerPixel);
}

TEST_F(MouseTools, FrequencyOverTimeNeedsTheSignalToCoverTheRange) {
    MasData ch = Sines(2);
    // A discrete channel between the two sines: U2 is the third channel but the second analog
    // signal, so the index from the dialog cannot be used as a channel number.
    ch.insert(ch.begin() + 1, Channel("K1", 1, ch[0].Times, MasReal(ch[0].Times.size(), 0), 1));
    ch[2].Window = 2;
    ch[2].TimeShift = 0.05;  // U2 covers 0.05 .. 0.25
    Make(ch);
    GraphToolMode = GraphTool::FreqTime;
    std::vector<std::vector<double>> fired;
    // The arguments are stored as numbers in their order: spline, step, the range, the shortest
    // time, window and curve.
    pole->OnFrequencyTime = [&](bool spline, int step, double a, double b, double tMin, int w,
                                int c) {
        fired.push_back({spline ? 1.0 : 0.0, double(step), a, b, tMin, double(w), double(c)});
    };
    dialogs.frequencyAnswer = [](TFrequencyTimeArgs& a) {
        // Index 1 counts within the analog names offered, U1 and U2, and so means U2.
        a.SignalIndex = 1;
        a.Spline = true;
        a.SplineStep = 7;
        return 6;
    };
    mouse->Drag(mouse->X(0.1), 50, mouse->X(0.15), 50);
    EXPECT_EQ(dialogs.frequency.Signals, (std::vector<std::string>{"U1", "U2"}));
    EXPECT_DOUBLE_EQ(dialogs.frequency.TMin, 0.005);
    EXPECT_EQ(dialogs.frequency.SplineStep, 5);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0][0], 1);
    // The step from the dialog is passed on, not the 5 it was offered.
    EXPECT_EQ(fired[0][1], 7);
    EXPECT_EQ(fired[0][5], 1) << "U2 is in the second window";
    // Both numbers count from 0: U2 is the first curve of its window.
    EXPECT_EQ(fired[0][6], 0);
    // U2 starts at 0.05 s.
    mouse->Drag(mouse->X(0.01), 50, mouse->X(0.15), 50);
    EXPECT_EQ(fired.size(), 1u);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{kBadRangeText});
    EXPECT_EQ(Bands(), 0);
}

TEST_F(MouseTools, ValueReadOutFollowsTheMouse) {
    Make(Sines(2));
    GraphToolMode = GraphTool::RealValue;
    // A quarter period, where U1 is at its peak of 100. The tolerance of 1 below allows for the
    // column lying a little beside it.
    const int x = mouse->X(0.005);
    mouse->Move(x, 40);
    mouse->Down(x, 40);
    ASSERT_TRUE(dialogs.valueOpen);
    // Near the left edge the read-out goes to the right of the window.
    EXPECT_EQ(dialogs.valueForm, (std::vector<int>{1000 + W().BoxLeft + W().BoxWidth - 164,
                                                   2000 + W().BoxTop - 1, 2}));
    EXPECT_EQ(dialogs.valueLegend[1].Text, "U2");
    EXPECT_DOUBLE_EQ(dialogs.valueFactor, 1);
    EXPECT_NEAR(dialogs.lastValues[0], 100, 1);
    mouse->Move(mouse->X(0.015), 40);
    EXPECT_NEAR(dialogs.lastValues[0], -100, 1);
    EXPECT_NEAR(dialogs.lastTime, 0.015, W().XPerPixel);
    // The read-out line has moved with the mouse: the old one was removed and a single one is
    // left.
    EXPECT_EQ(Bands(), 1);
    mouse->Up(mouse->X(0.015), 40);
    EXPECT_FALSE(dialogs.valueOpen);
    EXPECT_EQ(Bands(), 0);
}

TEST_F(MouseTools, DoubleClickShowsTheWholeRecord) {
    Make(Sines(1));
    pole->SetXStart(0.05);
    pole->SetXEnd(0.1);
    pole->Refresh(true);
    GraphToolMode = GraphTool::RangeHorizontal;
    // The tool is the range selection, so the first click of the pair runs it without moving and
    // must leave the range alone. The double click then resets it.
    mouse->DoubleClick(100, 40);
    EXPECT_DOUBLE_EQ(pole->XStart, 0);
    EXPECT_DOUBLE_EQ(pole->XEnd, 0.2);
    EXPECT_FALSE(W().Dragging) << "the double click's press starts no range";
    EXPECT_EQ(Bands(), 0);
}

TEST_F(MouseTools, RubberBandsAreDrawnWithTheInvertingPen) {
    Make(Sines(1));
    // On black the inverting pen shows its own colour, 224 in each part, and drawing it again
    // brings back black.
    pole->Config.BackgroundColor = RGB(0, 0, 0);
    pole->Config.ContrastColor = RGB(224, 224, 224);
    GraphToolMode = GraphTool::RangeHorizontal;
    mouse->Move(100, 40);
    mouse->Down(100, 40);
    mouse->Move(150, 40);
    RecordingCanvas canvas(1000, 1000);
    // Painted on a canvas of its own, so that it records the overlay's two lines and nothing of
    // the graph.
    pole->PaintOverlay(canvas);
    const auto lines = canvas.OpsOf(RecordingCanvas::OpKind::Line);
    ASSERT_EQ(lines.size(), 2u);
    for (const auto& op : lines) {
        EXPECT_EQ(op.pen.mode, PenMode::Xor);
        EXPECT_EQ(op.pen.color, RGB(224, 224, 224));
        // Overlay shapes are kept in window pixels; the offset of the window is added when they
        // are painted.
        EXPECT_EQ(op.points[0].y, W().BoxTop);
        EXPECT_EQ(op.points[1].y, W().BoxTop + W().BoxHeight);
    }
    // The first line stays where the button was pressed, and the second follows the mouse.
    EXPECT_EQ(lines[0].points[0].x, W().BoxLeft + 100);
    EXPECT_EQ(lines[1].points[0].x, W().BoxLeft + 150);
    // Drawn again, a line is gone.
    pole->DrawCursorLine(150, PenStyle::Solid);
    EXPECT_EQ(Bands(), 1);
    mouse->Up(100, 40);
    EXPECT_EQ(Bands(), 0);
}

TEST_F(MouseTools, ASpectrumWindowOnlyTakesTheDoubleClick) {
    Make(Sines(1));
    // Replaces the window's curves by a spectrum of 16 samples, numbered from -1 to 14. The
    // display is arranged again so that the window is laid out for it.
    auto spectrum = std::make_unique<TGraphGar>(&W());
    spectrum->SetSamples(Ramp(16, 1, -1), MasReal(16, 1.0));
    W().Curves.clear();
    W().AddCurve(std::move(spectrum));
    pole->Arrange();
    GraphToolMode = GraphTool::Marker;
    // The same click on a record window would place a marker. Here it must place none and leave no
    // drag open.
    mouse->Click(100, 40);
    EXPECT_TRUE(pole->Markers.empty());
    EXPECT_FALSE(W().Dragging);
}
