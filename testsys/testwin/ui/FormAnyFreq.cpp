/*
 * Runs the window in which each of the six outputs has a frequency of its own. The constructor
 * hides the inherited pages it does not use and adds an edit, a spin button and labels per output.
 * OpenAnyFreqModule creates the window and its object, binds the diagram, loads the file and then
 * shows the values. Edits and spin clicks meet in SetPhaseFrequency, which stores the value in the
 * diagram's vector and sends the outputs. FormAnyFreq points at the open window, and the
 * destructor clears it so that the next opening builds a new one.
 */
#include "testsys/testwin/ui/FormAnyFreq.h"

#include <QAction>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>

#include "graphlib/core/TextUtils.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "testsys/regimes/VectDiagramGeneral.h"
#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/shell/config/ui/ConfigTestDialog.h"
#include "testsys/shell/report/ReportConfig.h"
#include "testsys/shell/report/ReportResult.h"
#include "testsys/shell/results/DataResult.h"
#include "testsys/shell/results/ResultPole.h"
#include "testsys/shell/results/ui/ResultPoleView.h"
#include "testsys/shell/settings/Settings.h"
#include "testsys/testwin/ObjAnyFreq.h"
#include "testsys/testwin/PageRules.h"
#include "testsys/testwin/ui/PageWidgets.h"
#include "testsys/testwin/ui/SpinButton.h"

TFormAnyFreq* FormAnyFreq = nullptr;

namespace {

constexpr size_t kNameIndex = 9;
constexpr int kGroupWidth = 370;
constexpr const char* kPhaseFrequencyNames[3] = {"fa", "fb", "fc"};
constexpr TColor kPhaseFrequencyColors[3] = {clYellow, clLime, clRed};

}  // namespace

TFormAnyFreq::TFormAnyFreq(QWidget* parent) : TFormResult(parent) {
    ModuleName = kAnyFreqModuleTitle;
    TypCurrentADTag = 1;
    for (QWidget* page :
         {pageGeneral, pageVectorsDC, pageHarmonic, pageDigram, pageGenAC, pageGenDC, pageRegims})
        pageMain->setTabVisible(pageMain->indexOf(page), false);
    // The DC ranges of the Configuration page do not concern this module.
    if (QWidget* dc = edRange[reUmaxC]->parentWidget()->parentWidget()) dc->hide();
    for (QWidget* w : {static_cast<QWidget*>(gbFVD), static_cast<QWidget*>(btStopVD),
                       static_cast<QWidget*>(btRegimsVD)})
        w->hide();
    gbU->setTitle("Напряжение");
    gbI->setTitle("Ток");
    // Outputs 0 to 2 go to the voltage group and 3 to 5 to the current group. For k = 4 that gives
    // gbI, r = 1 and y = 20 + 27 = 47, with the name "fb" in lime.
    for (int k = 0; k < 6; ++k) {
        QGroupBox* g = k < 3 ? gbU : gbI;
        const int r = k % 3;
        const int y = 20 + r * 27;
        lbFreq[k] = PlaceLabel(g, kPhaseFrequencyNames[r], 262, y + 2, 16);
        SetLabelColor(lbFreq[k], kPhaseFrequencyColors[r]);
        edFreq[k] = Place(new QLineEdit, g, 280, y, 52, 22);
        edFreq[k]->setAlignment(Qt::AlignRight);
        sbFreq[k] = Place(new TSpinButton, g, 333, y - 1, 16, 24);
        lbUnitF[k] = PlaceLabel(g, "Гц", 351, y + 2, 18);
        // Qt emits editingFinished on Enter and again when the focus leaves, so edParamExit can
        // run more than once for one entry and must cope with an unchanged text.
        connect(edFreq[k], &QLineEdit::editingFinished, this, [this, k] { edParamExit(k); });
        connect(sbFreq[k], &TSpinButton::downClick, this, [this, k] { sbFreqDownClick(k); });
        connect(sbFreq[k], &TSpinButton::upClick, this, [this, k] { sbFreqUpClick(k); });
    }
    for (QGroupBox* g : {gbU, gbI}) g->resize(kGroupWidth, g->height());
    pageMain->setCurrentWidget(pageConfig);
    setWindowTitle(kAnyFreqModuleTitle);
    // Closing destroys the window, so no pointer to it may be used after an accepted close.
    setAttribute(Qt::WA_DeleteOnClose);
}

TFormAnyFreq::~TFormAnyFreq() {
    // The check keeps the destruction of another instance from clearing the pointer to the open
    // window.
    if (FormAnyFreq == this) FormAnyFreq = nullptr;
}

// ---- the main window's calls -----------------------------------------------------------------

void TFormAnyFreq::SetMainCaption() {
    ShowMainCaption(kAnyFreqModuleTitle);
}

std::string TFormAnyFreq::OpenRefusal(const std::string& fileName) const {
    return TObjAnyFreq::OpenRefusal(fileName);
}

TModuleFiles TFormAnyFreq::ObjectFiles() const {
    TModuleFiles files = TModuleFiles::Plain(kAnyFreqModuleTitle, "anf");
    // Only the filter offered when saving on close is replaced; the rest stays as Plain fills it.
    files.CloseSaveFilter = "Незалежна частота (*.anf)|*.anf";
    return files;
}

std::string TFormAnyFreq::WrittenFileName(const std::string& fileName) const {
    return ChangeFileExt(fileName, kAnyFreqExt);
}

int TFormAnyFreq::ReportPageCode() const {
    const QWidget* page = pageMain->currentWidget();
    if (page == pageConfig) return 1;
    if (page == pageVectorsAC) return 2;
    if (page == pageResult) return 9;
    return 0;
}

bool TFormAnyFreq::HasReportContent() const {
    if (!Object) return false;
    const int page = ReportPageCode();
    // The configuration and diagram pages can be reported whenever there is an object, the results
    // page only when it has curves, and code 0 never.
    if (page != 9) return page != 0;
    return HasResultCurves(*Object->Result);
}

void TFormAnyFreq::AddReport(TReportComment comment, TReportPages& pages) {
    // This test also guarantees that Object is not null for the dereferences below.
    if (!HasReportContent()) return;
    const std::string moduleName = std::string("(") + kAnyFreqModuleTitle + ")";
    const TConfigGeneral& c = *Object->Config;
    switch (ReportPageCode()) {
        case 1:
            AddConfigReport(c, comment, moduleName, pages, false);
            break;
        case 2:
            Object->Diagram->AddReport(comment, c, pages, true, moduleName);
            break;
        case 9:
            AddResultReport(*Object->Result, comment, moduleName, pages, c);
            break;
        default:
            break;
    }
}

void TFormAnyFreq::ConfigureGraphics(QWidget* parent) {
    // A cancelled dialog ends here, before any colour or graph setting is applied again.
    if (ExecuteConfigTest(Settings, 0, parent) != mrOk) return;
    ApplyColors();
    if (VectDiagram) VectDiagram->SetColors(Settings.DisplayColors);
    ApplyAllGraphSettings();
}

void TFormAnyFreq::SwitchPrimarySecondary(bool primary) {
    if (!Object) return;
    // Both calls run only when the mode really changes; asking for the current mode again just
    // repaints.
    if (Object->Config->Primary != primary) {
        Object->Config->SetPrimaryMode(primary);
        Object->Diagram->SwitchPrimarySecondary(true);
    }
    Object->Diagram->Paint();
}

// ---- the frequencies -------------------------------------------------------------------------

void TFormAnyFreq::ShowFrequencies() {
    if (!VectDiagram) return;
    for (int k = 0; k < 6; ++k)
        edFreq[static_cast<size_t>(k)]->setText(
            QString::fromStdString(FormatFixed(VectDiagram->Phase(k).Frequency, 2)));
}

void TFormAnyFreq::SetPhaseFrequency(int k, double f) {
    // The caller must have checked that VectDiagram is set and k lies in 0..5, as the edit and
    // spin handlers do. The exact comparison below lets an unchanged value return without sending
    // anything.
    TVector& v = VectDiagram->Phase(k);
    if (v.Frequency == f) return;
    v.Frequency = f;
    VectDiagram->SendOutputs(true);
}

void TFormAnyFreq::edParamExit(int k) {
    if (!VectDiagram || k < 0 || k > 5) return;
    QLineEdit* edit = edFreq[static_cast<size_t>(k)];
    // The result has three independent parts: a text to put back into the edit, messages to show,
    // and a value that counts only when Changed is set.
    const TFrequencyEdit r =
        EditFrequency(edit->text().toStdString(), VectDiagram->Phase(k).Frequency,
                      DeviceRangeTable.FreqMin, DeviceRangeTable.FreqMax, RussianFrequencyTexts());
    if (r.Text) edit->setText(QString::fromStdString(*r.Text));
    for (const std::string& m : r.Messages) ShowError(m);
    if (r.Changed) SetPhaseFrequency(k, r.Value);
}

void TFormAnyFreq::sbFreqDownClick(int k) {
    if (!VectDiagram || !Config || k < 0 || k > 5) return;
    // The step works on a copy. If it changed the stored frequency directly, SetPhaseFrequency
    // would find the two values equal and return without sending the outputs.
    double f = VectDiagram->Phase(k).Frequency;
    if (!StepFrequency(f, Config->FreqDeviation, false, DeviceRangeTable.FreqMin,
                       DeviceRangeTable.FreqMax))
        return;
    // The edit shows two decimals, while the diagram gets the unrounded value of f.
    edFreq[static_cast<size_t>(k)]->setText(QString::fromStdString(FormatFixed(f, 2)));
    SetPhaseFrequency(k, f);
}

void TFormAnyFreq::sbFreqUpClick(int k) {
    if (!VectDiagram || !Config || k < 0 || k > 5) return;
    // As in sbFreqDownClick, a copy is stepped so that SetPhaseFrequency still sees a difference.
    // When StepFrequency returns false, neither the edit nor the output changes.
    double f = VectDiagram->Phase(k).Frequency;
    if (!StepFrequency(f, Config->FreqDeviation, true, DeviceRangeTable.FreqMin,
                       DeviceRangeTable.FreqMax))
        return;
    edFreq[static_cast<size_t>(k)]->setText(QString::fromStdString(FormatFixed(f, 2)));
    SetPhaseFrequency(k, f);
}

// ---- the window menu -------------------------------------------------------------------------

void TFormAnyFreq::pageMainChange() {
    const bool results = pageMain->currentWidget() == pageResult;
    miRegim->setEnabled(results);
    miSaveRegim->setVisible(false);
    miLoadRegim->setVisible(false);
    miSaveRegimAs->setVisible(results);
    UpdateCaption(kAnyFreqModuleTitle);
}

// ---- opening and closing ---------------------------------------------------------------------

TFormAnyFreq* OpenAnyFreqModule(const std::string& fileName) {
    // There is at most one such window at a time. A second call only brings it to the front, and
    // `fileName` plays no part in it.
    if (FormAnyFreq) {
        FormAnyFreq->activateWindow();
        FormAnyFreq->setFocus();
        return FormAnyFreq;
    }
    auto* w = new TFormAnyFreq;
    FormAnyFreq = w;
    // -1 stands for no run; FormCloseQuery refuses to close the window with any other value.
    w->RunKind = -1;
    w->PageChangeAllowed = true;
    auto object = std::make_shared<TObjAnyFreq>();
    // OwnedObject shares the ownership and keeps the object alive after the local pointer goes.
    // Object, Config, VectDiagram and DataResult are plain pointers into it and are valid only as
    // long as it lives.
    w->OwnedObject = object;
    w->Object = object.get();
    TObjAnyFreq& o = *object;
    o.FileName = fileName;

    InitResultHead(6, 0);
    o.Result->Display = CreateResultPole(w->pnPreviewRes, w->pmenuGraphTest, w->pMenuMarker2_DUZU);
    w->Config = o.Config.get();
    // Set before the diagram is bound, filled and loaded, so that these steps already run with a
    // frequency per phase.
    o.Diagram->PerPhaseFrequency = true;
    w->VectDiagram = o.Diagram.get();
    w->DataResult = o.Result.get();
    w->BindVectDiagram();
    // The default vectors go in before the load, so that the values from the file come last and
    // are the ones that stay.
    o.SetDefaultVectors();
    o.LoadFromFile();

    w->ShowConfig();
    o.Diagram->SetColors(Settings.DisplayColors);
    o.Config->SendBinaryInputConfig();
    o.Config->SendBinaryOutputConfig(false);
    w->ApplyColors();
    w->ApplyAllGraphSettings();
    w->SetMainCaption();
    w->UpdateCaption(kAnyFreqModuleTitle);
    ShowModuleWindow(w);
    // Reads the frequencies from the diagram, so it has to come after LoadFromFile.
    w->ShowFrequencies();
    // Called directly so that the menu and caption fit the page shown at opening, without waiting
    // for a page change.
    w->pageMainChange();
    w->InstallLinkHandlers(false);
    return w;
}

bool TFormAnyFreq::FormCloseQuery() {
    if (RunKind != -1) return false;  // a run goes
    // Without an object there is nothing to ask about, and the window may close at once.
    return !Object || ModuleCloseQuery();
}

void TFormAnyFreq::FormClose() {
    EndModuleWindow(kNameIndex, Object ? Object->FileName : std::string(), FormAnyFreq);
}

void TFormAnyFreq::closeEvent(QCloseEvent* e) {
    ModuleCloseEvent(e);
}
