#pragma once
// A record display: a vertical stack of sub-windows, each holding curves that share a time
// axis, with the record's header, the display's own copy of the graph settings, the visible
// time range, the markers and the hooks through which analyses are started.
//
// The display is plain model code. A window that shows it implements IPoleGraphHost (scroll
// area, paint area, time scroll bar) and calls Paint with a canvas over its paint area; a
// display without a host is used to compute, print or draw into vector pictures.
//
// Layout and painting are in PoleGraphLayout.cpp, signal processing in SignalProcessing.cpp.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "graphlib/config/ConfigGraph.h"
#include "graphlib/core/NumericUtils.h"
#include "graphlib/markers/DataMarker.h"
#include "graphlib/markers/MarkerTable.h"
#include "graphlib/markers/MouseTools.h"
#include "graphlib/markers/XorOverlay.h"
#include "graphlib/record/FileHeadGraph.h"
#include "graphlib/record/WindowGraph.h"
#include "platform/Canvas.h"

class TPoleGraph;

/// [samples] A display whose curves show this many samples and more makes their points on two
/// threads at once. A program-wide value; a test sets its own.
extern size_t CurvePointsTogetherSamples;

/// What a display needs of the window that hosts it.
class IPoleGraphHost {
public:
    virtual ~IPoleGraphHost() = default;
    /// A display was created on this host.
    virtual void Attach(TPoleGraph* display) = 0;
    /// The client size of the scrolling area the display lives in.
    virtual TSize ClientSize() const = 0;
    /// The paint area's size; a height above the client height scrolls vertically.
    virtual void SetPaintBoxSize(int width, int height) = 0;
    /// Shows or hides the bottom panel with the time scroll bar.
    virtual void ShowTimePanel(bool visible) = 0;
    /// The time scroll bar's range: data Min..Max, visible Start..End, arrow step, page.
    virtual void SetTimeScrollRange(double min, double max, double start, double end, double step,
                                    double page) = 0;
    /// Schedules a repaint of the paint area.
    virtual void Invalidate() = 0;
    /// A canvas for measuring texts in the screen fonts.
    virtual Canvas& MeasureCanvas() = 0;
    /// The colour of the hosting form, which fills the display outside the sub-windows.
    virtual TColor OwnerColor() const = 0;
    /// The hosting form's caption, printed above the graphs.
    virtual std::string OwnerCaption() const = 0;
    /// The screen cursor over the paint area: 0 default, 1 the vertical-split cursor.
    virtual void SetBoxCursor(int cursor) = 0;
    /// Shows or hides the marker table of the hosting form.
    virtual void ShowMarkerTable(bool visible) = 0;
    /// The display is going away.
    virtual void Detach(TPoleGraph* display) = 0;

    /// The marker table was created or changed (shown above the graphs, its size applied at
    /// once so that the next layout sees the room left), or removed (null).
    virtual void MarkerTableChanged(TMarkerTable* table) { (void)table; }
    /// Puts the text of an edit in progress in the marker table into its cell.
    virtual void EndMarkerTableEdit() {}
    /// Only the rubber bands of the mouse tools changed.
    virtual void InvalidateOverlay() { Invalidate(); }
    /// A point of the paint area in screen coordinates.
    virtual TPoint AreaToScreen(TPoint p) const { return p; }
};

/// A status bar with panels (the coordinate read-out goes into the second).
class IStatusBar {
public:
    virtual ~IStatusBar() = default;
    virtual int PanelCount() const = 0;
    virtual void SetPanelText(int index, const std::string& text) = 0;
};

/// Pixel sizes used by the layouts.
namespace PoleGraphLayout {
inline constexpr int kTimePanelHeight = 17;
inline constexpr int kLegendX = 7;
inline constexpr int kScreenLabelGap = 5;
inline constexpr int kBorderGrip = 3;
}  // namespace PoleGraphLayout

using MasWindowGraph = std::vector<std::unique_ptr<TWindowGraph>>;

class TPoleGraph {
public:
    /// With a host the display has its paint area and time scroll bar there; without one it
    /// has no controls.
    explicit TPoleGraph(IPoleGraphHost* host = nullptr);
    virtual ~TPoleGraph();
    TPoleGraph(const TPoleGraph&) = delete;
    TPoleGraph& operator=(const TPoleGraph&) = delete;

    IPoleGraphHost* Host;     // the hosting window; null for a display without controls
    void* Owner = nullptr;    // the form hosting the display, handed to the period events
    std::string Name;         // shown as the record window's caption
    uint8_t LayoutValid = 0;  // 1 when the last layout fitted; while 0 nothing is painted
    int32_t WindowCount = 0;
    MasWindowGraph Windows;                             // top to bottom
    double PrevXStart = 0, PrevXEnd = 0;                // [s] visible range before its last change
    double XStart = 0, XEnd = 0;                        // [s] visible range; both 0: the full range
    std::vector<std::unique_ptr<TDataMarker>> Markers;  // user markers
    std::vector<std::unique_ptr<TDataMarker>> FixedMarkers;  // placed by the program
    std::vector<std::unique_ptr<TDataMarker2>> Markers2;     // two-point markers, measurements
    int32_t ActiveMarker = -1;      // reference user marker of the marker table; -1 none
    int32_t PopupMarker = -1;       // user marker under the mouse (its popup menu); -1 none
    int32_t PopupMarker2 = -1;      // two-point marker under the mouse; -1 none
    int32_t PopupMarker2Point = 0;  // its line under the mouse: 1 first, otherwise second
    std::unique_ptr<TDataMarkerPeriod> HarmonicPeriod;
    std::unique_ptr<TDataMarkerPeriod> VectorPeriod;
    IStatusBar* StatusBar = nullptr;  // not owned
    uint8_t MouseArmed = 0;
    TConfigGraph Config;                   // the display's own settings
    std::unique_ptr<TFileHeadGraph> Head;  // the record shown; null without a header
    int32_t Kind = 0;                      // 1 graphs over time, 2 hodograph
    int32_t SubKind = 0;                   // 1 record, 2 harmonic analysis; 101, 102 hodographs
    int32_t SourceFormat = 0;  // 0 text .. 5 synthesised, 100 own graph file, 255 built here
    int32_t ValueView = 0;     // 0 instantaneous, 1 effective values shown
    /// How finely the record's times are known (its reader tells); none for curves the program
    /// made. Which sample a time is at is decided with it (SampleAtTime).
    TTimeGrain TimeGrain;
    int32_t ActiveWindow = 0;  // sub-window clicked or resized last
    bool UserResized = false;  // only while the layout after a height drag runs
    bool BorderDragEnabled = true;
    int32_t DragWindow = -1;  // window whose lower border is under the mouse; -1 none
    bool Dragging = false;
    int32_t DragStartY = 0, DragLastY = 0;

    // The paint area: its top inside the scroll area and its size, in pixels.
    int PaintBoxTop = 0;
    int PaintBoxWidth = 0;
    int PaintBoxHeight = 0;
    bool TimePanelVisible = false;
    bool MarkerTableVisible = false;
    std::unique_ptr<TMarkerTable> MarkerTable;  // null while there is no table
    TXorOverlay Overlay;                        // rubber bands of the mouse tools

    // Events; each fired only when set.
    std::function<void()> OnRangeChange;
    std::function<void(int mode, void* owner, TPoleGraph* display)> OnHarmonicPeriod;
    std::function<void(int mode)> OnVectorPeriod;
    std::function<void(double tStart, double tEnd)> OnSymmetricalTime;
    std::function<void(double tStart, double tEnd)> OnPowerTime;
    std::function<void()> OnFourierCurve;
    std::function<void(bool spline, int splineStep, double tStart, double tEnd, double tMin,
                       int windowIndex, int curveIndex)>
        OnFrequencyTime;

    /// Fills the display from its header: builds the sub-windows and curves and loads the
    /// selected channels.
    virtual void LoadData() = 0;
    /// Told the share done now and then while the display is filled from a file (LoadData's
    /// read of a record, the read of an own graph file); false stops the read, after which
    /// LoadData leaves the display without curves (the own graph file: LoadFromFile).
    std::function<bool(double done)> Progress;

    // --- Building ------------------------------------------------------------------------

    /// Frees every curve and sub-window.
    void ClearWindows();
    /// Builds the sub-windows and curves from the header's selected-channel table (the caller
    /// has called Head.BuildSelectedChannels). With WithArrays every curve gets the header's
    /// common times and a zero-filled value array for the loader to fill.
    void BuildWindows(TFileHeadGraph& head, bool WithArrays);
    /// Rebuilds the sub-windows for the Layout now in Config, keeping the loaded samples.
    void RebuildWindows(int OldLayout);
    /// Copies the ordinate block and the fixed height of Config into every sub-window.
    TPoleGraph& ApplyWindowSettings();
    void SetToolCursor(int mode);

    // --- Visible range ([s]) -------------------------------------------------------------

    void SetXStart(double Value);
    void SetXEnd(double Value);
    /// Validates the stored range and hands it to the sub-windows.
    void ApplyXRange();
    void SetFullXRange();
    /// Builds what the curves' ranges are found from (their min/max pyramids) now, on this
    /// thread and a few beside it: a record just read is shown from them at once.
    void PrepareCurveRanges();
    double GetMinX() const;
    double GetMaxX() const;
    /// The time scroll bar's change handler.
    void TimeScrollChange(double TStart, double TEnd);

    // --- Queries -------------------------------------------------------------------------

    double GetMinTimeStep() const;
    double GetMinMeanStep() const;
    /// The step of the fastest curve's samples, as an export proposes it: the step of the
    /// uniform grid every one of a curve's samples lies on (SampleGridStep), the shortest of
    /// the curves'; GetMinMeanStep for a hodograph.
    double GetSampleGridStep() const;
    int CountAnalogCurves() const;
    void CountCurveKinds(int& Analog, int& Discrete) const;
    /// Writes the coordinate read-out into the status bar's second panel (DT < 0: no dT).
    void ShowCoordinates(double DT, double Y, double T);
    void ClearCoordinates();
    /// The text of the coordinate read-out.
    std::string CoordinatesText(double DT, double Y, double T) const;

    // --- Layout and painting (PoleGraphLayout.cpp) ---------------------------------------

    /// Lays out the whole display on the screen and schedules a repaint.
    void Arrange();
    /// Recomputes ranges, scales, curve points and axes without a new layout.
    void Rescale();
    /// Repaints without recomputing.
    void Repaint();
    /// Paints the whole paint area (the host's paint handler).
    void Paint(Canvas& canvas);
    /// Page layout on a printer canvas of the given page size in printer pixels; millimetres
    /// are converted with SystemValue's printer resolution, which the print command sets.
    void ArrangeForPrinter(Canvas& canvas, int pageWidth, int pageHeight);
    /// Prints the laid-out display; stops between windows when aborted() says so.
    void PrintWindows(Canvas& canvas, const std::function<bool()>& aborted = {});
    /// Layout for a drawing area of the given size (vector pictures, report pictures).
    void ArrangeForSize(Canvas& canvas, int Width, int Height);
    /// Draws the display laid out by ArrangeForSize.
    void DrawToMetafile(Canvas& canvas);
    /// Screen points of every curve; Absolute: one canvas for all windows.
    void CalcCurvePoints(bool Absolute);
    /// Places the axes of every window and computes their ticks and labels.
    void ArrangeAxes(Canvas& canvas, bool Absolute);
    void UpdateAxes(Canvas& canvas);
    /// Writes marker times and curve values beside the markers of window WindowIndex.
    void DrawMarkerValues(int WindowIndex, int Left, Canvas& canvas, int Top);

    // Border drag between windows (paint-area coordinates).
    void BoxMouseMove(int x, int y);
    void BoxMouseDown(int x, int y);
    void BoxMouseUp(int x, int y);

    // --- Markers and the marker table (PoleGraphMarkers.cpp) -----------------------------
    // The marker commands work on the marker under the popup menu (PopupMarker, else
    // PopupMarker2 with PopupMarker2Point).

    /// Asks for the time of that marker (or point); on OK stores it and refreshes.
    void EditMarkerTime();
    /// Asks for its name and label side; on OK stores them and refreshes.
    void EditMarkerName();
    /// Makes the user marker under the menu the reference of the table.
    void SetActiveMarker();
    /// Deletes the marker under the menu; the table goes when it has nothing left to list.
    void DeleteMarker();
    /// After "Удалить все маркеры?": every user marker (menu on a user marker) or every
    /// two-point marker and time measurement (menu on a two-point marker).
    void DeleteAllMarkers();
    /// Inverts whether the curve values are written beside that marker; returns the new state
    /// (the menu item's check mark).
    bool ToggleMarkerValues();
    bool ToggleMarker2Values();
    /// Frees the markers the program placed (trigger, fault-location instants, regime
    /// boundaries) before a result or preview is built again. The user's markers stay.
    void ClearFixedMarkers();
    /// Creates the table when there is something to list, and lays out its columns; true when
    /// this call created it. Nothing while the time-measurement tool is in force.
    bool BuildMarkerTable();
    /// Fills the table's cells from the markers and curves.
    void UpdateMarkerTable();
    /// Two-point markers that are not time measurements (those the table lists).
    int CountListedMarkers2() const;
    /// The title of the time row, of the time-difference row.
    std::string MarkerTableTimeTitle() const;
    std::string MarkerTableDeltaTitle() const;

    // Events of the marker table.
    /// A cell became current; true when it may be edited in place.
    bool MarkerTableSelectCell(int col, int row);
    /// Enter in the table or the table left: the edited marker times are taken.
    void MarkerTableReadBack();
    /// The mouse was released on the table: the column widths go back into the markers.
    void MarkerTableMouseUp(const std::vector<int>& widths);
    /// The cell gets the red frame of the reference marker's column.
    bool MarkerTableCellFramed(int col, int row) const;

    // --- Mouse tools (PoleGraphMouse.cpp, WindowGraphMouse.cpp) --------------------------

    /// A vertical rubber-band line at column X over every sub-window.
    void DrawCursorLine(int X, PenStyle style);
    /// A horizontal rubber-band line from X1 to X2 at row Y of one sub-window.
    void DrawCursorBar(int X1, int X2, PenStyle style, int WindowIndex, int Y);
    /// The rubber band of a one-period window ending at column X: solid at X, dotted one
    /// period earlier.
    void DrawPeriodCursor(int X, double Frequency);
    /// The rubber-band pen colour: the contrast colour where it crosses the background.
    TColor RubberBandColour() const;
    /// Removes every rubber band.
    void ClearRubberBands();
    /// Paints the rubber bands over the painted display (the host's paint handler, after
    /// Paint).
    void PaintOverlay(Canvas& canvas);

    // Mouse events of the paint area (its pixels): a press in a sub-window's box goes to that
    // sub-window, which gets every event up to the release; elsewhere the border drag.
    void AreaMouseDown(TMouseButton button, TShiftState shift, int x, int y);
    void AreaMouseMove(TShiftState shift, int x, int y);
    void AreaMouseUp(TMouseButton button, TShiftState shift, int x, int y);
    /// The second press of a double click (the up event follows as usual).
    void AreaDoubleClick(TShiftState shift, int x, int y);
    /// The sub-window whose box holds the point; -1 none.
    int WindowAt(int x, int y) const;
    /// The cursor identifier for the point (a tool cursor, a split cursor or the default).
    int AreaCursor(int x, int y) const;
    /// The popup menu for the point; none outside the sub-windows.
    std::optional<TPopupKind> AreaPopup(int x, int y) const;
    /// A mouse tool of a sub-window is being dragged.
    bool ToolDragging() const;
    /// The record window lost the activation: the next release only arms the display.
    void Disarm();
    /// Rescale, Repaint and OnRangeChange; with range, ApplyXRange first.
    void Refresh(bool range);
    /// The value read-out of tool 2 is open.
    bool ValueFormOpen = false;

    // --- Signal processing (SignalProcessing.cpp) ----------------------------------------

    void ApplySpline();
    void ApplyDigitalFilter();
    void ApplyZeroCorrection();
    void CheckTimeArrays(bool& SameTime, bool& EvenStep) const;
    /// Sets the view of the settings and marks every analog curve of a record's display as
    /// having effective values to give; they are computed for the effective view now, else
    /// when first shown.
    void CalcEffectiveValues();
    /// Computes the effective pair of a curve marked so (as its alternate pair, the shown one
    /// unchanged); true when the curve has an alternate pair.
    bool MakeEffectiveValues(TGraph& c);
    void SetValueView(int View);
    void GetProcessingCaption(std::string& S) const;

    /// The printer's own resolution [dots per inch] while the printer canvas counts units of
    /// 1/SystemValue.PrinterPixelsX inch instead of printer dots; 0 when it counts dots.
    int PrinterDotsPerInch = 0;
    /// The curve pen width on paper: PrintLineWidth printer dots, in canvas units (at least 1).
    int PrinterLineWidth() const;

    /// The target the last layout was made for.
    PaintTarget Target() const { return target_; }

protected:
    void ConfigureWindows(TFileHeadGraph& head);
    void ApplyLayoutToSelection(TFileHeadGraph& head) const;
    void LayoutHeights(int clientHeight);
    void MeasureWindows(Canvas& canvas, int& labelWidth, int& legendWidth);
    void PlaceWindow(TWindowGraph& w, int left, int top, int width, int height);
    void CalcYTicks(Canvas& canvas, TWindowGraph& w);
    void SetupTitles(TColor text, TColor background);
    void UpdateTimeScroll();
    void DrawFrame(Canvas& canvas, const TWindowGraph& w, PaintTarget target);
    void DrawLegend(Canvas& canvas, TWindowGraph& w, PaintTarget target,
                    const TDrawTransform& transform);
    Canvas& LayoutCanvas();
    void FreeMarkerTable();
    void LayoutMarkerTableColumns();
    /// Reads one edited time cell back; true when the marker time changed.
    bool ReadBackTimeCell(int col, double& time);
    void MarkerListsChanged();

    /// Times of the curves (shared) and the effective times computed from them, so that the
    /// effective curves of one time base share one array of times.
    std::vector<std::pair<TSharedReal, TSharedReal>> effectiveTimes_;
    int captureWindow_ = -2;  // receiver of the mouse up to the release: -2 none, -1 border
    bool readingBack_ = false;

    PaintTarget target_ = PaintTarget::Screen;
    std::string fontName_ = "MS Sans Serif";  // axis, legend and title font of the last layout
    int fontSize_ = 8;                        // points
    int labelGap_ = PoleGraphLayout::kScreenLabelGap;  // pixels between plot and axes
    std::unique_ptr<Canvas> fallbackCanvas_;
};
