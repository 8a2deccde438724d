// The power-relay window's handlers: filling the controls, the edits and choices, the graph,
// what the run reports, the opener and the close.

#include <algorithm>

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include "graphlib/config/ConfigGraph.h"
#include "graphlib/core/TextUtils.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "platform/qt/QtCanvas.h"
#include "testsys/modules/relays/ui/FormConfigPRele.h"
#include "testsys/modules/relays/ui/FormPRele.h"
#include "testsys/modules/relays/ui/RelayModuleClose.h"
#include "testsys/shell/cfgdevice/ui/ContactStateBox.h"
#include "testsys/shell/link/DataModuleCom.h"
#include "testsys/shell/settings/Settings.h"

namespace {

// Carries data between the relay test object, the window's controls and the test run. The fill
// methods copy object fields into controls, the edit and choice handlers write the user's input
// back and refresh what depends on it, and Changed turns each part the run reports into an update
// of the controls showing it. These paths share filling_: while it is set, the edit and choice
// handlers return at once, so values set by the program are not written back. Opening names and
// loads the object before any control is filled; closing stops the timers before the object is
// freed.
constexpr int kNameIndex = 7;  // the power relay's entry of the names file
constexpr TColor kWhite = 16777215;

// Changes two roles on a copy of the widget's palette, so its other colours stay. The Window
// colour shows only on a widget that fills its own background.
void SetPanelColors(QWidget* w, TColor background, TColor text) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, ToQColor(background));
    p.setColor(QPalette::WindowText, ToQColor(text));
    w->setPalette(p);
}

}  // namespace

// ---- what the main window calls ------------------------------------------------------------

void TFormPRele::SetMainCaption() {
    // FormClose frees the object, so a call after that leaves the caption alone.
    if (!Object) return;
    SetHostCaption(this, ModuleHost.ProgramTitle + " - Реле мощности [" + Object->FileName + "]");
}

// Asks the data class rather than the open object, so the answer depends on the file name and not
// on what the window holds.
std::string TFormPRele::OpenRefusal(const std::string& fileName) const {
    return TDataPowerRele::OpenRefusal(fileName);
}

TModuleFiles TFormPRele::ObjectFiles() const {
    TModuleFiles files = TModuleFiles::Plain("Реле мощности", "pwr");
    files.CloseSaveFilter = kPowerReleFilter;
    return files;
}

bool TFormPRele::HasReportContent() const {
    return Object && !Object->Results.empty();
}

// Object must exist here; HasReportContent returning true guarantees it.
void TFormPRele::AddReport(TReportComment comment, TReportPages& pages) {
    Object->AddReport(comment, pages);
}

void TFormPRele::ConfigureGraphics(QWidget* parent) {
    if (Object && ExecuteConfigPRele(Settings, Object->Colors, parent) == mrOk) ApplyColors();
}

void TFormPRele::ApplyColors() {
    SetPanelColors(pnGraph, ConfigGraph.BackgroundColor, ConfigGraph.TextColor);
    // The match is exact: 16777215 selects the white panels, while 16777214, though it looks the
    // same, gives black panels with lime text.
    const bool white = ConfigGraph.BackgroundColor == kWhite;
    for (QLabel* panel : {pnTime, pnTimeManual})
        SetPanelColors(panel, white ? clWhite : clBlack, white ? clGreen : clLime);
    RepaintGraph();
}

// ---- filling -------------------------------------------------------------------------------

void TFormPRele::FillControls() {
    if (!Object) return;
    const TDataPowerRele& d = *Object;
    // Setting a combo or check box from code can emit its change signals. The flag keeps the
    // handlers from storing values while the controls are only partly filled.
    filling_ = true;
    edTypRele->setText(QString::fromStdString(d.ParamRele.Type));
    edNoteRele->setText(QString::fromStdString(d.ParamRele.Note));
    edLocationRele->setText(QString::fromStdString(d.ParamRele.Location));
    edNomValue->setText(QString::fromStdString(d.ParamRele.Nominal));
    cbTypConectU->setCurrentIndex(d.TypConectU);
    cbTypConectI->setCurrentIndex(d.TypConectI);
    cbNumContact->setCurrentIndex(d.NumContact);
    for (int e = 0; e < kPrEditCount; ++e)
        edits[static_cast<size_t>(e)]->setText(QString::fromStdString(PowerFieldText(d, e)));
    // Has to run before the flag is cleared, because it ticks and unticks the test boxes.
    ApplyBoxRules();
    cbTypH->setCurrentIndex(d.GraphKind);
    cbMTTypH->setCurrentIndex(d.MTKind);
    filling_ = false;
    FillManualTestEdits();
    SetManualTestLabels();
    RepaintGraph();
}

void TFormPRele::ApplyBoxRules() {
    // The rules may clear flags in the object itself, so they run before TestFlags is read below;
    // otherwise a box could stay ticked for a test that is no longer selected.
    const auto enabled = ApplyCheckBoxRules(*Object);
    for (size_t k = 0; k < cbTest.size(); ++k) {
        cbTest[k]->setEnabled(enabled[k]);
        cbTest[k]->setChecked(Object->TestFlags[k]);
    }
}

// Refreshes only the four manual edits, which is enough after a change of the manual kind and
// leaves the other fields untouched.
void TFormPRele::FillManualTestEdits() {
    for (int e : {peMTMin, peMTMax, peMTdelta, peMTValue})
        edits[static_cast<size_t>(e)]->setText(QString::fromStdString(PowerFieldText(*Object, e)));
}

void TFormPRele::SetManualTestLabels() {
    const TManualLabels l = ManualTestLabels(Object->MTKind);
    for (size_t k = 0; k < 4; ++k) {
        lbMT[k]->setText(l.Captions[k]);
        lbMTUnit[k]->setText(l.Units[k]);
    }
}

void TFormPRele::FillResultGrid() {
    const auto& results = Object->Results;
    // Deletes the old cells but keeps the column headings; the new items set below become the
    // table's property.
    sgResult->clearContents();
    // One row per result; without results one empty row under the headings.
    sgResult->setRowCount(results.empty() ? 1 : static_cast<int>(results.size()));
    for (size_t i = 0; i < results.size(); ++i) {
        std::string text;
        results[i]->GetText(text);
        const int row = static_cast<int>(i);
        sgResult->setItem(row, 0, new QTableWidgetItem(QString::number(i + 1)));
        sgResult->setItem(row, 1,
                          new QTableWidgetItem(QString::fromStdString(
                              TDataPowerRele::GetTestKindName(results[i]->Kind))));
        sgResult->setItem(row, 2, new QTableWidgetItem(QString::fromStdString(text)));
    }
    // Moves to the last row so the newest result is in view: with 3 results that is row 2, and
    // with none it is row 0, the single empty row.
    sgResult->setCurrentCell(sgResult->rowCount() - 1, 0);
}

// ---- edits and choices ---------------------------------------------------------------------

void TFormPRele::ShowMessages(const TPrEditResult& r) {
    for (const std::string& m : r.Errors) ShowError(m);
    for (const std::string& m : r.Warnings) ShowWarning(m);
}

// Passes the typed text to EditPowerField, which updates the object and returns the text to show,
// the messages and whether anything changed.
void TFormPRele::edParamExit(int edit) {
    if (filling_ || !Object) return;
    QLineEdit* e = edits[static_cast<size_t>(edit)];
    const TPrEditResult r = EditPowerField(*Object, edit, e->text().toStdString());
    // Written back before the messages appear, so the user reads them with the resulting value
    // already in the field.
    e->setText(QString::fromStdString(r.Text));
    ShowMessages(r);
    // The box rules are run again after this field even when r.Changed is false.
    if (edit == peFiMax) ApplyBoxRules();
    if (r.Changed) RepaintGraph();
}

// Finds the target field by comparing the edit's address, and stores the text without any check.
void TFormPRele::edTextExit(QLineEdit* edit) {
    if (filling_ || !Object) return;
    TParamRele& p = Object->ParamRele;
    const std::string text = edit->text().toStdString();
    if (edit == edTypRele) p.Type = text;
    if (edit == edNoteRele) p.Note = text;
    if (edit == edLocationRele) p.Location = text;
    if (edit == edNomValue) p.Nominal = text;
}

void TFormPRele::cbTestClick(int kind) {
    if (filling_ || !Object) return;
    Object->TestFlags[static_cast<size_t>(kind)] = cbTest[static_cast<size_t>(kind)]->isChecked();
    // The zone flag affects which other boxes are allowed, so only this kind reruns the rules.
    if (kind == ptkZona) ApplyBoxRules();
}

void TFormPRele::cbTypConectUChange(int index) {
    // Index -1 means no selection in Qt. Choosing the current item again stops here too, which
    // avoids a needless refill of the window.
    if (filling_ || !Object || index < 0 || index == Object->TypConectU) return;
    Object->TypConectU = index;
    // The new connection is stored first, because the clamp works on the object as it stands. It
    // may alter several values, hence the full refill afterwards.
    ClampValuesToRange(*Object);
    FillControls();
}

void TFormPRele::cbTypConectIChange(int index) {
    if (filling_ || !Object || index < 0 || index == Object->TypConectI) return;
    Object->TypConectI = index;
    // As for the voltage connection: store, clamp, then show the adjusted values.
    ClampValuesToRange(*Object);
    FillControls();
}

void TFormPRele::cbNumContactChange(int index) {
    if (filling_ || !Object || index < 0) return;
    Object->NumContact = index;
}

void TFormPRele::cbTypHChange(int index) {
    if (filling_ || !Object || index < 0 || index == Object->GraphKind) return;
    Object->GraphKind = index;
    RepaintGraph();
}

void TFormPRele::cbMTTypHChange(int index) {
    if (filling_ || !Object) return;
    // A false return means the kind was not changed, so the edits and captions stay as they are.
    if (!SetManualKind(*Object, index)) return;
    FillManualTestEdits();
    SetManualTestLabels();
}

// ---- graph ---------------------------------------------------------------------------------

void TFormPRele::RepaintGraph() {
    // update() only queues a paint, and several calls before the next event pass merge into one.
    // The check allows a call before the panel is built.
    if (pbGraph) pbGraph->update();
}

void TFormPRele::pbGraphPaint(QtCanvas& canvas, int w, int h) {
    // The background is filled before the object check, so an empty window still gets a clean
    // panel in the chosen colour.
    canvas.brush = {ConfigGraph.BackgroundColor, BrushStyle::Solid};
    canvas.FillRect({0, 0, w, h});
    if (!Object) return;
    const TDataPowerRele& d = *Object;
    switch (d.GraphKind) {
        case 0:
            d.DrawZone(canvas, w, h, false);
            break;
        case 1:
            d.DrawZoneMessages(canvas, w, h);
            break;
        case 2:
            d.DrawCharacteristic(canvas, w, h, false, ptkSUforFi);
            break;
        case 3:
            d.DrawCharacteristic(canvas, w, h, false, ptkSIforFi);
            break;
        case 4:
            d.DrawCharacteristic(canvas, w, h, false, ptkUforI);
            break;
        case 5:
            // Manual test kinds follow one another from ptkManualUforI: MTKind 0 draws that kind
            // itself, and MTKind 2 draws the one two places after it.
            d.DrawCharacteristic(canvas, w, h, false, ptkManualUforI + d.MTKind);
            break;
        default:
            break;
    }
}

// ---- what the run reports ------------------------------------------------------------------

void TFormPRele::pageControlShow() {
    if (DataModuleCom) DataModuleCom->SendStateRequest();
}

bool TFormPRele::ControlPageShown() const {
    return pageMain->currentWidget() == pageControl;
}

void TFormPRele::ShowLamps() {
    imLamp->setPixmap(LampPixmap(LampRed[prAutomatic]));
    imLampManual->setPixmap(LampPixmap(LampRed[prManual]));
}

void TFormPRele::ShowStartButtons() {
    QPushButton* buttons[2] = {btStart, btStartManual};
    for (int k = 0; k < 2; ++k) {
        buttons[k]->setText(QString::fromStdString(StartText[static_cast<size_t>(k)]));
        QPalette p = buttons[k]->palette();
        // Red needs both conditions: with ActiveButton 1 and StartRed set, only btStartManual
        // turns red. The order of buttons must therefore match the values of ActiveButton and the
        // entries of StartText.
        p.setColor(QPalette::ButtonText, k == ActiveButton && StartRed ? Qt::red : Qt::black);
        buttons[k]->setPalette(p);
    }
}

void TFormPRele::ShowProgressPart() {
    // Keeps the range at least one unit wide: a minimum and maximum of 5 give 5..6. A range of
    // 0..0 would switch the bar to its busy animation, and std::clamp needs lo not above hi.
    const int lo = ProgressMin, hi = std::max(ProgressMax, ProgressMin + 1);
    pbProcess->setRange(lo, hi);
    // QProgressBar ignores a value outside its range, so the position is clamped: 20 in a range of
    // 0..10 shows as 10.
    pbProcess->setValue(std::clamp(ProgressPosition, lo, hi));
    edViewMin->setText(QString::fromStdString(ViewMinText));
    edViewMax->setText(QString::fromStdString(ViewMaxText));
    edViewValue->setText(QString::fromStdString(ViewValueText));
}

void TFormPRele::ShowRunControls() {
    const bool running = Active;
    // FormCloseQuery reads this flag, so the window refuses to close until the controls are
    // released again.
    mainFormDisabled_ = running;
    if (ModuleHost.EnableMainForm) ModuleHost.EnableMainForm(!running);
    PageChangeAllowed = !running;
    // The current tab is left enabled, since disabling it would make the tab widget move to
    // another page.
    for (int i = 0; i < pageMain->count(); ++i)
        if (i != pageMain->currentIndex()) pageMain->setTabEnabled(i, !running);
    for (QGroupBox* g : {gbHaracter, gbTypH, gbParamAnalys, gbResult}) g->setEnabled(!running);
    const bool manual = Object && Object->ManualRun;
    // Disabling a group disables everything in it, so during a manual run the group stays enabled
    // and its combo and four edits are locked one by one below. An automatic run disables the
    // whole group.
    gbManualTest->setEnabled(!running || manual);
    cbMTTypH->setEnabled(!running);
    for (int e : {peMTMin, peMTMax, peMTdelta, peMTValue})
        edits[static_cast<size_t>(e)]->setEnabled(!running);
}

void TFormPRele::Changed(TPrPart part) {
    switch (part) {
        case TPrPart::Elapsed:
            pnTime->setText(QString::fromStdString(TimeText[prAutomatic]));
            pnTimeManual->setText(QString::fromStdString(TimeText[prManual]));
            break;
        case TPrPart::Progress:
            ShowProgressPart();
            break;
        case TPrPart::Quantity:
            lbVar->setText(QString::fromStdString(QuantityName));
            lbUnitVar->setText(QString::fromStdString(QuantityUnit));
            lbVar->setVisible(QuantityVisible);
            lbUnitVar->setVisible(QuantityVisible);
            break;
        case TPrPart::TestName:
            edHaracter->setText(QString::fromStdString(TestName));
            break;
        case TPrPart::Graph:
            RepaintGraph();
            break;
        case TPrPart::GraphKind:
            // The run has already stored the new kind in the object. The combo's handler is muted
            // while it catches up, so the repaint is requested here directly.
            filling_ = true;
            cbTypH->setCurrentIndex(Object->GraphKind);
            filling_ = false;
            RepaintGraph();
            break;
        case TPrPart::Results:
            FillResultGrid();
            break;
        case TPrPart::Lamp:
            ShowLamps();
            break;
        case TPrPart::StartButton:
            ShowStartButtons();
            break;
        case TPrPart::Controls:
            ShowRunControls();
            // Goes one level deep only, as the Quantity branch does not call Changed again.
            Changed(TPrPart::Quantity);
            break;
    }
}

// ---- open and close ------------------------------------------------------------------------

TFormPRele* OpenPReleModule(const std::string& fileName) {
    // With a window already open, fileName is not used: the open object stays.
    if (FormPRele) {
        FocusModuleWindow(FormPRele);
        return FormPRele;
    }
    auto* w = new TFormPRele;
    FormPRele = w;
    w->PageChangeAllowed = true;
    // LoadFromFile takes no argument and works from this name, so it must be set first.
    w->Object->FileName = fileName;
    w->Config = w->Object->Config.get();
    w->Object->LoadFromFile();
    w->ShowConfig();
    w->FillControls();
    w->FillResultGrid();
    w->SetMainCaption();
    w->ApplyColors();
    if (ModuleHost.ShowWindow)
        ModuleHost.ShowWindow(w);
    else
        w->show();
    // The link handlers go in after the object is loaded and the controls filled, so their events
    // meet a complete window.
    w->InstallLinkHandlers();
    w->LampRed = {};
    w->ActiveButton = prAutomatic;
    w->ShowLamps();
    return w;
}

void TFormPRele::miCloseClick() {
    CloseModule();
}

bool TFormPRele::FormCloseQuery() {
    // A running test blocks closing outright, without the question about saving.
    if (mainFormDisabled_ || Active) return false;  // a run goes
    return !Object || ModuleCloseQuery();
}

void TFormPRele::FormClose() {
    closed_ = true;
    // The file name has to be taken before Object is reset below.
    NameObj[kNameIndex] = Object ? Object->FileName : std::string();
    // Both timers stop before the object is freed, so no tick can run against a missing object.
    tmTimePn.SetEnabled(false);
    tmBlincBt.SetEnabled(false);
    Data = nullptr;
    Object.reset();
    SetHostCaption(this, ModuleHost.ProgramTitle);
    RemoveLinkHandlers();
    if (OnModuleClose) OnModuleClose();
    // From here on OpenPReleModule creates a new window instead of focusing this one.
    if (FormPRele == this) FormPRele = nullptr;
}

void TFormPRele::closeEvent(QCloseEvent* e) {
    HandleModuleCloseEvent(
        e, closed_, [this] { return FormCloseQuery(); }, [this] { FormClose(); });
}
