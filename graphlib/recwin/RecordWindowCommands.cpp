/*
 * Decides from a display's Kind, SubKind and source format what its window offers, and carries out
 * the edits that the window's dialogs return. The edit functions share one pattern: change the
 * data or settings, apply the range where it is affected, lay out or rescale, then redraw. The two
 * range functions return false when nothing changed, so that no redraw happens.
 */
#include "graphlib/recwin/RecordWindowCommands.h"

#include <cmath>

#include "graphlib/config/ConfigGraph.h"
#include "graphlib/hodograph/WindowGodograph.h"
#include "graphlib/record/FileHeadGraph.h"
#include "graphlib/record/PoleGraph.h"
#include "platform/BusyCursor.h"
#include "platform/FileIO.h"

namespace {

void Invalidate(TPoleGraph& d) {
    if (d.Host) d.Host->Invalidate();
}

/// The range dialogs show times with 6 decimals: a value within half their last digit of the
/// one shown is the one shown, not a change.
constexpr double kRangeResolution = 0.5e-6;  // [s]

// With 0.1234567 in the display the dialog shows 0.123457; the difference of 3e-7 is below 5e-7,
// so the full value comes back and the callers can compare with ==.
void TakeShown(double& value, double shown) {
    if (std::fabs(value - shown) < kRangeResolution) value = shown;
}

}  // namespace

bool IsHarmonicDisplay(const TPoleGraph& Display) {
    return Display.Kind == 1 && Display.SubKind == 2;
}

bool IsHodographDisplay(const TPoleGraph& Display) {
    return Display.Kind == 2;
}

bool HasHodographWindow(const TPoleGraph& Display) {
    return !Display.Windows.empty() &&
           dynamic_cast<const TWindowGodograph*>(Display.Windows.front().get()) != nullptr;
}

TGraphMenuItems GraphMenuItems(const TPoleGraph& Display) {
    TGraphMenuItems m;
    const bool hodograph = IsHodographDisplay(Display);
    const bool harmonic = IsHarmonicDisplay(Display);
    m.Select = Display.Head != nullptr;
    m.Comment = !(Display.SourceFormat == 255 || Display.SourceFormat == 5 || hodograph);
    m.Range = !harmonic;
    // Both follow SubKind alone; the window's click handlers test Kind as well.
    m.VisibleHarmonics = m.Fourier = Display.SubKind == 2;
    m.ScaleWindow = !hodograph;
    m.SelectCaption = hodograph ? kEditHodographCaption : kEditSignalsCaption;
    return m;
}

int LocalConfigKind(const TPoleGraph& Display) {
    if (IsHarmonicDisplay(Display)) return 2;
    if (IsHodographDisplay(Display)) return 3;
    return 1;
}

TOscCommand TableFormCommand(const TPoleGraph& Display) {
    return IsHarmonicDisplay(Display) ? 3 : 5;
}

std::string CommentFileName(const TFileHeadGraph& Head) {
    if (Head.FileName.empty()) return {};
    return Head.Folder + ChangeFileExt(Head.FileName, ".cmt");
}

std::string PrvFileName(const std::string& Chosen) {
    return ChangeFileExt(Chosen, ".prv");
}

// The windows are emptied before the data are read, so a caller must make sure beforehand that
// there is something to load. The analyses are told last, when the new data are in place and laid
// out.
void ReloadSignals(TPoleGraph& Display, void* Owner) {
    BusyCursor busy;
    Display.ClearWindows();
    Display.LoadData();
    Display.BuildMarkerTable();
    Display.ApplyXRange();
    Display.Arrange();
    Invalidate(Display);
    Display.UpdateMarkerTable();
    if (Display.HarmonicPeriod && Display.OnHarmonicPeriod)
        Display.OnHarmonicPeriod(2, Owner, &Display);
    if (Display.VectorPeriod && Display.OnVectorPeriod) Display.OnVectorPeriod(2);
}

// Unlike ReloadSignals this reads no data and tells no analysis; only the settings of the existing
// windows are applied again.
void ApplyLocalConfig(TPoleGraph& Display) {
    BusyCursor busy;
    Display.ApplyWindowSettings();
    Display.ApplyXRange();
    Display.Arrange();
    Invalidate(Display);
    Display.UpdateMarkerTable();
}

bool ApplyTimeRange(TPoleGraph& Display, double Start, double End) {
    TakeShown(Start, Display.XStart);
    TakeShown(End, Display.XEnd);
    if (Start == Display.XStart && End == Display.XEnd) return false;
    Display.SetXStart(Start);
    Display.SetXEnd(End);
    Display.ApplyXRange();
    Display.Rescale();
    Display.Repaint();
    return true;
}

bool ApplyHodographRange(TPoleGraph& Display, double Start, double End, int32_t TimePoints,
                         bool ShowTimePoints) {
    TConfigGraph& c = Display.Config;
    TakeShown(Start, Display.XStart);
    TakeShown(End, Display.XEnd);
    if (Start == Display.XStart && End == Display.XEnd && TimePoints == c.HodographTimePoints &&
        ShowTimePoints == c.ShowHodographTimePoints)
        return false;
    // The range and both point settings must be stored before ApplyXRange and Rescale, which then
    // work from the new values.
    Display.SetXStart(Start);
    Display.SetXEnd(End);
    c.HodographTimePoints = TimePoints;
    c.ShowHodographTimePoints = ShowTimePoints;
    Display.ApplyXRange();
    Display.Rescale();
    Display.Repaint();
    return true;
}

bool ApplyHodographColour(TPoleGraph& Display) {
    if (!Display.Head || Display.Head->HodographX == -1 || Display.Head->HodographY == -1)
        return false;
    BusyCursor busy;
    // A display without a window or a curve is still laid out and counts as done; only a signal
    // index of -1 gives false.
    if (!Display.Windows.empty() && !Display.Windows.front()->Curves.empty())
        Display.Windows.front()->Curves.front()->Pen.Colour = Display.Head->HodographColour;
    Display.Arrange();
    Invalidate(Display);
    return true;
}

void SetClipboardColours(TConfigGraph& Config) {
    Config.BackgroundColor = clWhite;
    Config.AxesColor = clSilver;
    Config.TextColor = clGray;
    Config.GridColor = RGB(230, 230, 230);
    Config.ContrastColor = RGB(64, 64, 64);
}
