// The results page and the commands of the window's three graphs (the recorded-waveform
// preview, the composite preview and the run result): the graph popup (signals, shown range,
// mouse tool, COMTRADE export), the marker popup, and saving the result as a graph file.

#include <QAction>
#include <QActionGroup>
#include <QColorDialog>
#include <QMenu>
#include <QTabWidget>

#include "graphlib/core/SystemValue.h"
#include "graphlib/core/TextUtils.h"
#include "graphlib/core/ui/WorkProgress.h"
#include "graphlib/files/ComtradeExport.h"
#include "graphlib/files/DataComtrade.h"
#include "graphlib/files/GraphFile.h"
#include "graphlib/files/ui/ComtradeExportDialog.h"
#include "graphlib/files/ui/FormDataCreate.h"
#include "graphlib/markers/ui/FormRangeGraph.h"
#include "graphlib/record/FileHeadGraph.h"
#include "graphlib/record/PoleCreate.h"
#include "graphlib/recwin/RecordWindowCommands.h"
#include "platform/BusyCursor.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "testsys/regimes/Digram.h"
#include "testsys/regimes/ListRegimsGeneral.h"
#include "testsys/shell/module/ui/ModuleWindow.h"
#include "testsys/shell/results/DataResult.h"
#include "testsys/testwin/ui/FormResult.h"

namespace {

/// Mouse tools of the graph popup.
constexpr int kToolRange = 0;
// These numbers go unchanged into GraphToolMode and SetToolCursor, so renumbering one changes what
// the graphs receive, not just the menu.
constexpr int kToolValues = 2;
constexpr int kToolMeasure = 17;

// The host's AskFileName takes precedence when it is set, and the widget is used as the parent
// only for the window's own dialog. Callers read FileName from the answer and treat a blank one as
// a cancel.
TFileDialogAnswer AskFile(const TFileDialogRequest& r, QWidget* w) {
    return ModuleHost.AskFileName ? ModuleHost.AskFileName(r) : ExecuteFileDialog(r, w);
}

}  // namespace

// Creates both popups and fills the four dialog hooks that the graph commands call. It has to run
// before SetGraphTool, which checks one of the tool actions made here, and before the commands
// that return at once while their hook is empty.
void TFormResult::BuildGraphMenus() {
    pmenuGraphTest = new QMenu(this);
    miSelect = pmenuGraphTest->addAction("Редактирование сигналов...");
    pmenuGraphTest->addSeparator();
    miRange = pmenuGraphTest->addAction("Диапазон...");
    miConfig = pmenuGraphTest->addAction("Конфигурация...");
    miConfig->setVisible(false);
    pmenuGraphTest->addSeparator();
    // A QActionGroup is exclusive by default, so checking one tool unchecks the other two.
    // SetGraphTool relies on this and only ever checks the new one.
    auto* tools = new QActionGroup(this);
    miSelectRange = pmenuGraphTest->addAction("Выбор отрезка");
    miCurrentValue = pmenuGraphTest->addAction("Мгновенные значения");
    miMeasureTime = pmenuGraphTest->addAction("Измерение времени");
    for (QAction* a : {miSelectRange, miCurrentValue, miMeasureTime}) {
        a->setCheckable(true);
        tools->addAction(a);
    }
    // setChecked does not emit triggered, so this marks the menu entry without running
    // SetGraphTool; GraphToolMode and the graphs' cursors are not touched here.
    miSelectRange->setChecked(true);
    pmenuGraphTest->addSeparator();
    miExpComtrade = pmenuGraphTest->addAction("Экспорт в Comtrade...");
    connect(miSelect, &QAction::triggered, this, [this] { miSelectClick(); });
    connect(miRange, &QAction::triggered, this, [this] { miRangeClick(); });
    connect(miSelectRange, &QAction::triggered, this, [this] { SetGraphTool(kToolRange); });
    connect(miCurrentValue, &QAction::triggered, this, [this] { SetGraphTool(kToolValues); });
    connect(miMeasureTime, &QAction::triggered, this, [this] { SetGraphTool(kToolMeasure); });
    connect(miExpComtrade, &QAction::triggered, this, [this] { miExpComtradeClick(); });

    pMenuMarker2_DUZU = new QMenu(this);
    miTimeMarker2 = pMenuMarker2_DUZU->addAction("Значение времени...");
    miNameMarker2 = pMenuMarker2_DUZU->addAction("Название...");
    miColorMarker2 = pMenuMarker2_DUZU->addAction("Цвет...");
    miDelMarker2 = pMenuMarker2_DUZU->addAction("Удалить");
    miDelMarker2All = pMenuMarker2_DUZU->addAction("Удалить все...");
    pMenuMarker2_DUZU->addSeparator();
    miShowCoord2 = pMenuMarker2_DUZU->addAction("Значение сигналов");
    // A click flips the check mark by itself before triggered arrives; miShowCoord2Click then sets
    // it to the state the graph reports.
    miShowCoord2->setCheckable(true);
    connect(miTimeMarker2, &QAction::triggered, this, [this] { miTimeMarker2Click(); });
    connect(miNameMarker2, &QAction::triggered, this, [this] { miNameMarker2Click(); });
    connect(miColorMarker2, &QAction::triggered, this, [this] { miColorMarker2Click(); });
    connect(miDelMarker2, &QAction::triggered, this, [this] { miDelMarker2Click(); });
    connect(miDelMarker2All, &QAction::triggered, this, [this] { miDelMarker2AllClick(); });
    connect(miShowCoord2, &QAction::triggered, this, [this] { miShowCoord2Click(); });

    EditSignalsDialog = [this](TFileHeadGraph* head, int32_t lock) {
        return ExecuteEditSignalsDialog(head, lock, this);
    };
    TimeRangeDialog = [this](double& start, double& end, double min, double max) {
        return ExecuteTimeRangeDialog(start, end, min, max, this);
    };
    ComtradeDialog = [this](TDataComtrade& data) { return ExecuteComtradeDialog(data, this); };
    PickColor = [this](TColor initial) -> std::optional<TColor> {
        // TColor holds red in its lowest byte, then green, then blue. For example 0xFF8000 opens
        // the dialog with red 0, green 128 and blue 255. Swapping the shifts would swap red and
        // blue.
        const QColor c = QColorDialog::getColor(
            QColor(initial & 0xFF, (initial >> 8) & 0xFF, (initial >> 16) & 0xFF), this);
        // Qt returns an invalid colour when the dialog is cancelled. It becomes nullopt because 0
        // is itself a colour, black, and could not mark a cancel.
        if (!c.isValid()) return std::nullopt;
        return RGB(c.red(), c.green(), c.blue());
    };
}

// Picks the graph by the page being shown. The result is null on a page without a graph and also
// when the page's object does not exist yet, so the commands test it before use.
TPoleCreate* TFormResult::GetActiveGraph() {
    const QWidget* page = pageMain->currentWidget();
    if (page == pageDigram) return Digram ? Digram->Preview : nullptr;
    if (page == pageRegims) return CompositePreview();
    if (page == pageResult) return DataResult ? DataResult->Display : nullptr;
    return nullptr;
}

// ---- graph popup -----------------------------------------------------------------------------

void TFormResult::miSelectClick() {
    TPoleCreate* graph = GetActiveGraph();
    if (!graph || !graph->Head || !EditSignalsDialog) return;
    BusyCursor busy;
    // Digram is tested first because GetActiveGraph may have returned the graph of another page
    // while Digram is null.
    const bool digram = Digram && graph == Digram->Preview;
    if (EditSignalsDialog(graph->Head.get(), digram ? 1 : 7) != mrOk) return;
    // With no signal left selected the rebuild below is skipped, and the graph keeps the windows
    // it already has.
    if (graph->Head->CountSelected() == 0) return;
    // The recorded waveform is updated before its windows are cleared and loaded again, so that
    // the loading below follows the new selection.
    if (digram && Config) Digram->UpdateGraph(*Config, false);
    // The steps depend on their order: old windows go first, the data is loaded for the new
    // selection, the shown X range is applied to it, the windows are laid out, and the repaint
    // comes last.
    graph->ClearWindows();
    graph->LoadData();
    graph->ApplyXRange();
    graph->Arrange();
    graph->Repaint();
}

void TFormResult::miRangeClick() {
    TPoleCreate* graph = GetActiveGraph();
    if (!graph || !TimeRangeDialog) return;
    // The dialog edits these copies, so a cancel leaves the graph's XStart and XEnd as they were.
    double start = graph->XStart, end = graph->XEnd;
    if (TimeRangeDialog(start, end, graph->GetMinX(), graph->GetMaxX()) != mrOk) return;
    // When the range is not applied, neither the redraw nor the OnRangeChange callback below runs.
    if (!ApplyTimeRange(*graph, start, end)) return;
    // The recorded-waveform preview is updated for the new range, and since that update comes in
    // between, the X range is applied again before rescaling and repainting.
    if (Digram && graph == Digram->Preview && Config) {
        Digram->UpdateGraph(*Config, false);
        graph->ApplyXRange();
        graph->Rescale();
        graph->Repaint();
    }
    if (graph->OnRangeChange) graph->OnRangeChange();
}

// One tool is shared by the three graphs. In the menu a number other than kToolMeasure and
// kToolValues checks the range entry, while the graphs still receive the number as it was passed.
void TFormResult::SetGraphTool(int tool) {
    GraphToolMode = tool;
    (tool == kToolMeasure  ? miMeasureTime
     : tool == kToolValues ? miCurrentValue
                           : miSelectRange)
        ->setChecked(true);
    // The cursor is set on each graph that exists, not just the shown one, so the tool stays the
    // same when the user changes pages.
    for (TPoleCreate* g : {Digram ? Digram->Preview : nullptr, CompositePreview(),
                           DataResult ? DataResult->Display : nullptr})
        if (g) g->SetToolCursor(tool);
}

void TFormResult::miExpComtradeClick() {
    TPoleCreate* graph = GetActiveGraph();
    if (!graph || !ComtradeDialog) return;
    TDataComtrade data;
    // The export settings start from the graph's present contents and are then edited in the
    // dialog. A cancel there or in the file dialog ends the command before ExportComtrade is
    // called.
    data.FillFromPole(*graph);
    if (ComtradeDialog(data) != mrOk) return;
    TFileDialogRequest r;
    r.Save = true;
    r.Filter = "COMTRADE (*.cfg *.CFG)|*.cfg;*.CFG|Все файлы (*)|*";
    const std::string name = AskFile(r, this).FileName;
    if (RemoveSpaces(name).empty()) return;
    // The progress object has to live until ExportComtrade returns, because the export is handed
    // what its Progress() gives.
    TWorkProgress work(this, ComtradeExportCaption(name), true);
    ExportComtrade(*graph, data, name, work.Progress());
}

// ---- marker popup ----------------------------------------------------------------------------

void TFormResult::miTimeMarker2Click() {
    if (TPoleCreate* g = GetActiveGraph()) g->EditMarkerTime();
}

void TFormResult::miNameMarker2Click() {
    if (TPoleCreate* g = GetActiveGraph()) g->EditMarkerName();
}

void TFormResult::miColorMarker2Click() {
    TPoleCreate* g = GetActiveGraph();
    // PopupMarker2 is an index into Markers2. A negative value means no marker, and an index past
    // the end is rejected too, so the access below stays within the list.
    if (!g || !PickColor || g->PopupMarker2 < 0 ||
        g->PopupMarker2 >= static_cast<int>(g->Markers2.size()))
        return;
    TDataMarker2& m = *g->Markers2[static_cast<size_t>(g->PopupMarker2)];
    const std::optional<TColor> colour = PickColor(m.Colour);
    // A cancelled colour dialog leaves the marker as it was and causes no repaint.
    if (!colour) return;
    m.Colour = *colour;
    g->Repaint();
}

void TFormResult::miDelMarker2Click() {
    if (TPoleCreate* g = GetActiveGraph()) g->DeleteMarker();
}

void TFormResult::miDelMarker2AllClick() {
    if (TPoleCreate* g = GetActiveGraph()) g->DeleteAllMarkers();
}

void TFormResult::miShowCoord2Click() {
    // The check mark follows the value returned by ToggleMarker2Values, not the click. setChecked
    // does not emit triggered, so this handler is not entered again.
    if (TPoleCreate* g = GetActiveGraph()) miShowCoord2->setChecked(g->ToggleMarker2Values());
}

// ---- the result as a graph file --------------------------------------------------------------

void TFormResult::SaveResultGraph() {
    // Saves the run result's graph through DataResult, without asking which page is shown;
    // miSaveRegimAsClick makes that choice.
    if (!DataResult || !DataResult->Display) return;
    TFileDialogRequest r;
    r.Save = true;
    r.DefaultExt = "prv";
    r.Filter = "Файлы осцилограмм(*.PRV)|*.PRV";
    const std::string name = AskFile(r, this).FileName;
    if (RemoveSpaces(name).empty()) return;
    // The result takes its new name before the graph is written, and the caption is refreshed
    // after it.
    DataResult->Name = ExtractFileName(name);
    SaveToFile(*DataResult->Display, name);
    UpdateCaption(ModuleName);
}
