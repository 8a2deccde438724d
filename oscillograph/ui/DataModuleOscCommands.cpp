// The shell's commands on the open windows: the command timer, printing and the clipboard,
// the value views and layouts, the ranges, the configuration, help, the window arrangement.

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinter>

#include <exception>

#include "graphlib/config/ConfigGraph.h"
#include "graphlib/config/ui/GraphConfigDialog.h"
#include "graphlib/core/SystemValue.h"
#include "graphlib/recwin/ui/FormChild.h"
#include "oscillograph/ui/DataModuleOsc.h"
#include "platform/BusyCursor.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "platform/qt/QtText.h"

// --- The command timer -------------------------------------------------------------------------

void TDataModuleOsc::tmCommandTimer() {
    // The pending command is taken and cleared before it runs. Opening a record can show dialogs,
    // whose event loops let the timer fire again; the nested tick then finds 0 and returns instead
    // of running the same command twice.
    const TOscCommand command = OscCommand;
    if (command == 0) return;
    OscCommand = 0;
    try {
        // Both commands go to the same hook, which gets the number to tell them apart. Without an
        // active record window or a hook the request is dropped, as it has already been cleared.
        if (command == 3 || command == 5) {
            TFormChild* w = ActiveRecordWindow();
            if (w && TableWindow) {
                BusyCursor busy;
                TableWindow(command, *w);
            }
        } else if (command == 4) {
            if (TFormChild* w = ActiveRecordWindow()) w->Display()->SetToolCursor(GraphToolMode);
        } else if (command == 12) {
            // The extension is compared in upper case, so "a.prv" is skipped just like "A.PRV". A
            // command line without a record name gives an empty string and opens nothing.
            const std::string name = CommandLineRecordName(commandLine_);
            if (!name.empty() && Q(ExtractFileExt(name)).toUpper() != ".PRV") OpenRecordFile(name);
        }
    } catch (const std::exception& e) {
        // Qt does not support exceptions that leave a slot through the event loop, so they end
        // here as a message.
        ShowError(e.what());
    }
    // A command set while this one was running is discarded here, after a failure too.
    OscCommand = 0;
}

// --- Printing and the clipboard ------------------------------------------------------------------

void TDataModuleOsc::acPrintExecute() {
    QPrinter printer(QPrinter::HighResolution);
    // Without the dialog hook the printer keeps its default settings. Cancelling the dialog ends
    // the command without a message.
    if (dlgPrint && !dlgPrint(printer)) return;
    if (!mdiArea_ || mdiArea_->subWindowList().isEmpty()) {
        ShowWarning(kNothingToPrintText);
        return;
    }
    TFormChild* w = ActiveRecordWindow();
    if (!w) return;
    if (!w->Print(printer)) ShowError("Печать не выполнена: принтер недоступен.");
}

void TDataModuleOsc::miCopyClick() {
    if (TFormChild* w = ActiveRecordWindow()) w->CopyToClipboard();
}

// --- Views ---------------------------------------------------------------------------------------

void TDataModuleOsc::ViewValueExecute(int view) {
    // The choice goes into the shared settings first. 1 checks the effective action, and whatever
    // other value the real one.
    ConfigGraph.ViewEffective = view;
    (view == 1 ? acViewEffective : acViewReal)->setChecked(true);
    for (TFormChild* w : RecordWindows()) {
        TPoleGraph& d = *w->Display();
        // Displays of another kind, and those with a source format of 4 or above, keep the view
        // they have.
        if (d.Kind != 1 || d.SourceFormat >= 4) continue;
        d.SetValueView(view);
        d.ApplyXRange();
        d.Arrange();
        d.Repaint();
    }
}

void TDataModuleOsc::ViewLayoutExecute(int layout) {
    // The shared setting also gives the layout of graph files loaded later.
    ConfigGraph.Layout = layout;
    SyncViewActions();
    for (TFormChild* w : RecordWindows()) {
        TPoleGraph& d = *w->Display();
        if (!d.Head || d.Kind != 1) continue;
        // RebuildWindows needs the layout being left, while Config must already hold the new one,
        // so the old value is saved before the assignment.
        const int old = d.Config.Layout;
        d.Config.Layout = layout;
        d.RebuildWindows(old);
        // The marker table is built after the windows have been rebuilt and updated once they are
        // drawn.
        d.BuildMarkerTable();
        d.ApplyXRange();
        d.Arrange();
        d.Repaint();
        d.UpdateMarkerTable();
    }
}

namespace {

/// The display of the active record window after its visible range changed: redrawn, and the
/// analyses that follow the range told.
void RangeChanged(TPoleGraph& d) {
    d.Rescale();
    d.Repaint();
    if (d.OnRangeChange) d.OnRangeChange();
}

}  // namespace

void TDataModuleOsc::acFullRangeXExecute() {
    if (TFormChild* w = ActiveRecordWindow()) {
        w->Display()->SetFullXRange();
        RangeChanged(*w->Display());
    }
}

void TDataModuleOsc::acZoomPredExecute() {
    if (TFormChild* w = ActiveRecordWindow()) {
        // With 2 to 5 shown and 0 to 10 remembered, the display goes to 0 to 10 and remembers 2 to
        // 5.
        TPoleGraph& d = *w->Display();
        // Each setter remembers the value it replaces: a second use goes back again.
        d.SetXStart(d.PrevXStart);
        d.SetXEnd(d.PrevXEnd);
        d.ApplyXRange();
        RangeChanged(d);
    }
}

void TDataModuleOsc::acFullRangeYExecute() {
    if (TFormChild* w = ActiveRecordWindow()) {
        TPoleGraph& d = *w->Display();
        // Only this display's own configuration changes; the shared settings and the other windows
        // keep their scale mode.
        d.Config.AxisY.ScaleMode = 0;
        d.ApplyWindowSettings();
        d.ApplyXRange();
        d.Arrange();
        d.Repaint();
    }
}

// --- Configuration, help, the program ----------------------------------------------------------

void TDataModuleOsc::miCfgGraphClick() {
    if (ExecuteGraphConfigDialog(ConfigGraph, 0, 0, false, DialogParent()) == mrOk)
        SyncViewActions();
}

void TDataModuleOsc::miAutoSaveCfgClick() {
    AutoSaveConfig = !AutoSaveConfig;
    miAutoSaveCfg->setChecked(AutoSaveConfig);
}

void TDataModuleOsc::miAboutClick() {
    if (ShowAboutBox) ShowAboutBox();
}

void TDataModuleOsc::miExitClick() {
    if (CloseMainWindow) CloseMainWindow();
}

void TDataModuleOsc::acHelpExecute() {
    // The file name is appended without a separator, so ProgramFolder has to end with one.
    const std::string path = SystemValue.ProgramFolder + kHelpFileName;
    if (!FileExists(path)) {
        ShowError(std::string("Файл справки не найден <") + kHelpFileName + ">!");
        return;
    }
    if (OpenDocument) OpenDocument(path);
}

// --- Windows -----------------------------------------------------------------------------------

void TDataModuleOsc::acWindowCascadeExecute() {
    if (mdiArea_) mdiArea_->cascadeSubWindows();
}

void TDataModuleOsc::acWindowTileExecute(bool horizontal) {
    if (!mdiArea_) return;
    // Minimised windows get no share of the area and stay as they are.
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* w : mdiArea_->subWindowList())
        if (!w->isMinimized()) windows.push_back(w);
    if (windows.isEmpty()) return;
    // Horizontally: one above the other, each the frame's width; vertically: side by side.
    const QRect area = mdiArea_->viewport()->rect();
    const int n = static_cast<int>(windows.size());
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow* w = windows[i];
        // A maximised window is restored first, so that the geometry set below is that of its
        // normal state.
        w->showNormal();
        if (horizontal) {
            // Both edges come from the index, so rounding leaves no gap: a height of 100 for three
            // windows gives edges 0, 33, 66, 100 and heights 33, 33, 34.
            const int top = area.height() * i / n, bottom = area.height() * (i + 1) / n;
            w->setGeometry(0, top, area.width(), bottom - top);
        } else {
            const int left = area.width() * i / n, right = area.width() * (i + 1) / n;
            w->setGeometry(left, 0, right - left, area.height());
        }
    }
}

void TDataModuleOsc::acWindowCloseAllExecute() {
    if (!mdiArea_) return;
    // Closing windows changes the area's own list, so the loop runs over a copy, from the last to
    // the first. The menu is updated once, after the loop.
    const QList<QMdiSubWindow*> windows = mdiArea_->subWindowList();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) (*it)->close();
    UpdateMenuState();
}
