/*
 * Completes the module window: it adds the coupling modes to the AC page, routes reports, saving
 * and the primary/secondary switch to the test object, and opens the window. The object owns the
 * configuration and the regimes, while the window keeps raw pointers to them that the inherited
 * pages use. OpenGeneralModule sets up sliders, displays, pointers and bindings before it reads
 * the object, then fills the pages from it and shows the window. The global FormGeneral limits the
 * module to one window at a time. A coupling change passes through one routine for both sides,
 * because the choice on one can reset the other.
 */
#include "testsys/testwin/ui/FormGeneral.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QMdiSubWindow>
#include <QTabWidget>

#include "graphlib/core/TextUtils.h"
#include "graphlib/record/PoleCreate.h"
#include "platform/MessageService.h"
#include "testsys/regimes/DiagramDirect.h"
#include "testsys/regimes/Digram.h"
#include "testsys/regimes/ListRegimsGeneral.h"
#include "testsys/regimes/RegimGeneratorAC.h"
#include "testsys/regimes/RegimGeneratorDC.h"
#include "testsys/regimes/VectDiagramGeneral.h"
#include "testsys/regimes/VectHarmonic.h"
#include "testsys/regimes/ui/VectControlsQt.h"
#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/shell/config/ui/ConfigTestDialog.h"
#include "testsys/shell/report/ReportConfig.h"
#include "testsys/shell/report/ReportResult.h"
#include "testsys/shell/results/DataResult.h"
#include "testsys/shell/results/ResultPole.h"
#include "testsys/shell/results/ui/ResultPoleView.h"
#include "testsys/shell/settings/Settings.h"
#include "testsys/testwin/ObjGeneral.h"
#include "testsys/testwin/ui/PageWidgets.h"

// The open module window, or null when there is none. OpenGeneralModule sets it and the destructor
// clears it.
TFormGeneral* FormGeneral = nullptr;

namespace {

/// The module's entry in the names file (its last object).
constexpr size_t kNameIndex = 0;
// Wide enough for the coupling controls added on the right: the label starts at 366 and is 128
// wide, so it ends at 494.
constexpr int kGroupWidth = 500;

/// Where the row texts of a side go for each coupling mode.
struct TSideLabels {
    // Names goes to the row label and Letters to the small label before the second edit. In power
    // mode the two hold P and Q of the same phase.
    const char* Names[3];
    const char* Letters[3];
};

}  // namespace

TFormGeneral::TFormGeneral(QWidget* parent) : TFormResult(parent) {
    ModuleName = kGeneralModuleTitle;
    // The tab is only hidden: the page stays in the tab widget and keeps its index.
    pageMain->setTabVisible(pageMain->indexOf(pageGeneral), false);
    for (QGroupBox* g : {gbU, gbI}) g->resize(kGroupWidth, g->height());
    // label and combo are references to the member pointers, so the lambda fills the members
    // themselves. The item order is the numbering of the coupling modes, because the combo index
    // is stored as the mode.
    auto build = [this](QGroupBox* g, QLabel*& label, QComboBox*& combo, const char* const* items) {
        label = PlaceLabel(g, "Режим изменения:", 366, 18, 128);
        combo = Place(new QComboBox, g, 366, 38, 126, 22);
        for (int k = 0; k < 6; ++k) combo->addItem(items[k]);
    };
    build(gbU, lbRegimU, cbRegimU, kCouplingItemsU);
    build(gbI, lbRegimI, cbRegimI, kCouplingItemsI);
    connect(cbRegimU, &QComboBox::activated, this, [this](int) { cbRegimUChange(); });
    connect(cbRegimI, &QComboBox::activated, this, [this](int) { cbRegimIChange(); });
    setWindowTitle(kGeneralModuleTitle);
    // Qt deletes the window once its close is accepted, so no pointer to it may be used after
    // that.
    setAttribute(Qt::WA_DeleteOnClose);
}

TFormGeneral::~TFormGeneral() {
    // The comparison keeps the destruction of one window from clearing a pointer that refers to
    // another.
    if (FormGeneral == this) FormGeneral = nullptr;
}

// ---- the main window's calls -----------------------------------------------------------------

void TFormGeneral::SetMainCaption() {
    ShowMainCaption(kGeneralModuleTitle);
}

std::string TFormGeneral::OpenRefusal(const std::string& fileName) const {
    return TObjGeneral::OpenRefusal(fileName);
}

TModuleFiles TFormGeneral::ObjectFiles() const {
    TModuleFiles files = TModuleFiles::Plain(kGeneralModuleTitle, "gnr");
    files.CloseSaveFilter = "*.gnr|*.gnr";
    return files;
}

bool TFormGeneral::WriteObject(const std::string& fileName) {
    return WriteObjectWithLibraries(fileName);
}

void TFormGeneral::ConfigureGraphics(QWidget* parent) {
    // Anything but OK leaves the colours and graphs as they are.
    if (ExecuteConfigTest(Settings, 0, parent) != mrOk) return;
    ApplyColors();
    ApplyAllGraphSettings();
}

bool TFormGeneral::SaveObject(const std::string& previous) {
    if (!Object) return false;
    // The libraries are saved only after the object's own file has been written; a failed write
    // returns false and leaves them alone.
    if (!Object->SaveToFile()) return false;
    SaveRegimeLibraries(previous, Object->FileName);
    return true;
}

int TFormGeneral::ReportPageCode() const {
    return GeneralPageCode(pageMain->currentWidget());
}

bool TFormGeneral::HasReportContent() const {
    if (!Object) return false;
    const int code = ReportPageCode();
    // For the composite regime, content means at least one active step; the other page codes are
    // judged by the parent.
    if (code == 8) return !Object->Composite->ActiveSteps().empty();
    return GeneralPageHasContent(code);
}

void TFormGeneral::AddReport(TReportComment comment, TReportPages& pages) {
    // An empty page adds nothing, so the cases below need no check of their own.
    if (!Object || !HasReportContent()) return;
    const std::string moduleName = std::string("(") + kGeneralModuleTitle + ")";
    TObjGeneral& o = *Object;
    const TConfigGeneral& c = *o.Config;
    // The code comes from the tab in front, so a report covers the regime of that page only. An
    // unlisted code adds nothing.
    switch (ReportPageCode()) {
        case 1:
            AddConfigReport(c, comment, moduleName, pages, true);
            break;
        case 2:
            o.VectDiagram->AddReport(comment, c, pages, false, moduleName);
            break;
        case 3:
            o.DiagramDirect->AddReport(comment, c, pages, moduleName);
            break;
        case 4:
            o.Harmonic->AddReport(comment, moduleName, pages, c);
            break;
        case 5:
            o.Digram->AddReport(comment, moduleName, pages, c);
            break;
        case 6:
            o.RampAC->AddReport(comment, c, pages, moduleName);
            break;
        case 7:
            o.RampDC->AddReport(comment, c, pages, moduleName);
            break;
        case 8:
            o.Composite->AddReport(comment, moduleName, pages, c);
            break;
        case 9:
            AddResultReport(*o.Result, comment, moduleName, pages, c);
            break;
        default:
            break;
    }
}

void TFormGeneral::SwitchPrimarySecondary(bool primary) {
    if (!Object) return;
    TObjGeneral& o = *Object;
    // When the mode is already the wanted one nothing is converted, since a second conversion
    // would scale the values twice. The labels and pages below are still refreshed.
    if (o.Config->Primary != primary) {
        // The configuration changes first, because the regimes further down are converted and
        // rebuilt with it as their argument.
        o.Config->SetPrimaryMode(primary);
        o.VectDiagram->SwitchPrimarySecondary(true);
        // The ramp's speeds go over with its diagrams: V/s to kV/s and A/s to kA/s.
        TRegimGeneratorAC& ramp = *o.RampAC;
        // The two branches are inverse to each other: with KU = 0.5 a speed of 10 becomes 5 in
        // primary mode and 10 again on the way back.
        if (primary) {
            ramp.dUdt *= o.Config->KU;
            ramp.dIdt *= o.Config->KI;
        } else {
            // A zero ratio cannot be divided by, so the speed then keeps its number.
            if (o.Config->KU != 0) ramp.dUdt /= o.Config->KU;
            if (o.Config->KI != 0) ramp.dIdt /= o.Config->KI;
        }
        // The shared controls of the ramp page follow the diagram they show, never the third.
        const bool rampShown = pageMain->currentWidget() == pageGenAC;
        ramp.StartDiagram->SwitchPrimarySecondary(rampShown && ActiveRampDiagram == 0);
        ramp.EndDiagram->SwitchPrimarySecondary(rampShown && ActiveRampDiagram == 1);
        ramp.CurrentDiagram->SwitchPrimarySecondary(false);
        o.Harmonic->SwitchPrimarySecondary(*o.Config);
        o.Digram->SwitchPrimarySecondary(*o.Config);
        // The graph is updated after the regime has gone over, so that it is drawn from the
        // converted values.
        o.Digram->UpdateGraph(*o.Config, false);
        o.Composite->BuildWaveform(WorkDir(), *o.Config, false);
    }
    ShowULabels();
    ShowILabels();
    ShowHarmonicRegime();
    // The level is named because the DC ramp level hides this method with one of the same name,
    // and it is the AC ramp's speeds and units that have changed.
    TFormGenAC::ShowRampRegime();
    o.VectDiagram->Paint();
}

// ---- the AC page's coupling ------------------------------------------------------------------

void TFormGeneral::ShowCouplingModes() {
    // VectDiagram has a more general type, and only TVectDiagramGeneral carries coupling modes.
    // With no diagram, or one of another type, the method does nothing.
    auto* d = dynamic_cast<TVectDiagramGeneral*>(VectDiagram);
    if (!d) return;
    // Both combos stay silent until the method returns, so showing the modes is not taken for a
    // change of them.
    const QSignalBlocker bu(cbRegimU), bi(cbRegimI);
    cbRegimU->setCurrentIndex(d->UCoupling);
    cbRegimI->setCurrentIndex(d->ICoupling);
    ShowFrequency();
}

void TFormGeneral::ShowSideLabels(bool voltage) {
    auto* d = dynamic_cast<TVectDiagramGeneral*>(VectDiagram);
    if (!d || !Config) return;
    const TCouplingModeAC mode = voltage ? d->UCoupling : d->ICoupling;
    const bool primary = Config->Primary;
    // The tables are static, so the reference chosen below stays valid and they are set up only
    // once.
    static const TSideLabels kPhaseU{{"Ua", "Ub", "Uc"}, {"a", "b", "c"}};
    static const TSideLabels kSeqU{{"U1", "U2", "U0"}, {"1", "2", "0"}};
    static const TSideLabels kPhaseI{{"Ia", "Ib", "Ic"}, {"a", "b", "c"}};
    static const TSideLabels kSeqI{{"I1", "I2", "I0"}, {"1", "2", "0"}};
    static const TSideLabels kPower{{"Pa", "Pb", "Pc"}, {"Qa", "Qb", "Qc"}};
    // Power is tested first and has one table for both sides; sequence mode has one for each side,
    // and the remaining modes use the phase names.
    const TSideLabels& labels = mode == cmPower      ? kPower
                                : mode == cmSequence ? (voltage ? kSeqU : kSeqI)
                                                     : (voltage ? kPhaseU : kPhaseI);
    const bool power = mode == cmPower;
    QGroupBox* group = voltage ? gbU : gbI;
    group->setTitle(power ? "Мощность" : voltage ? "Напряжение" : "Ток");
    // The label arrays hold the voltages at 0..2 and the currents at 3..5: row 2 of the current
    // side is k = 3 + 2 = 5, with top = 20 + 54 = 74.
    const size_t first = voltage ? 0 : 3;
    for (size_t r = 0; r < 3; ++r) {
        const size_t k = first + r;
        const int top = 20 + static_cast<int>(r) * 27;
        lbName[k]->setText(labels.Names[r]);
        // In power mode the second edit of a row holds reactive power and not an angle, so the
        // angle sign is hidden.
        lbFi[k]->setVisible(!power);
        lbPhase[k]->setText(labels.Letters[r]);
        // The label needs 24 pixels for two characters such as \"Qa\" but only 10 for \"a\", so it
        // moves left and grows in power mode.
        lbPhase[k]->setGeometry(power ? 142 : 152, top + (power ? 2 : 7), power ? 24 : 10,
                                power ? 18 : 14);
        const char* unit = power     ? (primary ? "МВт" : "Вт")
                           : voltage ? (primary ? "кВ" : "В")
                                     : (primary ? "кА" : "А");
        lbUnit[k]->setText(unit);
        QFont f = lbDegree[k]->font();
        // The same label shows either the degree sign or a unit of reactive power; the unit is
        // longer and gets a smaller font and a wider box.
        f.setPointSize(power ? 8 : 12);
        lbDegree[k]->setFont(f);
        lbDegree[k]->setText(power ? (primary ? "Мвар" : "вар") : "°");
        lbDegree[k]->setGeometry(242, top + (power ? 3 : 0), power ? 36 : 12, 18);
    }
}

void TFormGeneral::ShowULabels() {
    ShowSideLabels(true);
}
void TFormGeneral::ShowILabels() {
    ShowSideLabels(false);
}

void TFormGeneral::SyncUInputMode() {
    // The input mode is derived from the coupling, so this has to run after each place that
    // changes UCoupling; SyncIInputMode does the same for the currents.
    if (auto* d = dynamic_cast<TVectDiagramGeneral*>(VectDiagram))
        d->UInputMode = InputModeForCoupling(d->UCoupling);
}

void TFormGeneral::SyncIInputMode() {
    if (auto* d = dynamic_cast<TVectDiagramGeneral*>(VectDiagram))
        d->IInputMode = InputModeForCoupling(d->ICoupling);
}

void TFormGeneral::CouplingChanged(bool voltage) {
    auto* d = dynamic_cast<TVectDiagramGeneral*>(VectDiagram);
    if (!d) return;
    QComboBox* own = voltage ? cbRegimU : cbRegimI;
    QComboBox* other = voltage ? cbRegimI : cbRegimU;
    // References to the two modes let one body serve both sides; writing to mine or theirs changes
    // the diagram itself.
    TCouplingModeAC& mine = voltage ? d->UCoupling : d->ICoupling;
    TCouplingModeAC& theirs = voltage ? d->ICoupling : d->UCoupling;
    const int index = own->currentIndex();
    // Choosing the present mode again has no effect, so nothing is recalculated or sent.
    if (index < 0 || index == mine) return;
    // Stored before the calls below, because the input mode and the labels are worked out from the
    // diagram's mode and not from the combo.
    mine = index;
    // "P, Q" is chosen for one side only, the other then independent.
    const bool resetOther = mine == cmPower || (mine != cmIndependent && theirs == cmPower);
    // With \"P, Q\" chosen for the voltages, currents in sequence mode become independent.
    // Sequence mode for the voltages likewise ends \"P, Q\" on the currents, but independent
    // voltages leave it in place.
    if (resetOther && theirs != cmIndependent) {
        theirs = cmIndependent;
        // Item 0 is the independent mode. The other combo is set silently, since its side is
        // handled right here.
        const QSignalBlocker block(other);
        other->setCurrentIndex(0);
        voltage ? SyncIInputMode() : SyncUInputMode();
        ShowSideLabels(!voltage);
        if (mine == cmPower) voltage ? d->ApplyICoupling() : d->ApplyUCoupling();
    }
    // The own side follows the same order as the reset one: input mode and labels first, then the
    // diagram is bound again, and only then is the coupling applied.
    voltage ? SyncUInputMode() : SyncIInputMode();
    ShowSideLabels(voltage);
    BindVectDiagram();
    // The combo took the focus when it was used; it goes back to the edit the diagram has
    // selected. With none selected the cast gives null and the focus stays.
    if (auto* edit = dynamic_cast<TVectLineEdit*>(d->CurrentEdit)) edit->setFocus();
    voltage ? d->ApplyUCoupling() : d->ApplyICoupling();
    // Choosing the independent mode does not send the outputs from here; the other modes do so
    // after the coupling has been applied.
    if (mine != cmIndependent) d->SendOutputs(true);
    d->Paint();
}

void TFormGeneral::cbRegimUChange() {
    CouplingChanged(true);
}
void TFormGeneral::cbRegimIChange() {
    CouplingChanged(false);
}

// ---- the window menu -------------------------------------------------------------------------

void TFormGeneral::pageMainChange() {
    // The parent switches the page first, so the caption is made for the page now in front.
    TFormResult::pageMainChange();
    UpdateCaption(kGeneralModuleTitle);
}

void TFormGeneral::miSaveRegimClick() {
    TFormResult::miSaveRegimClick();
    UpdateCaption(kGeneralModuleTitle);
}

void TFormGeneral::miSaveRegimAsClick() {
    TFormResult::miSaveRegimAsClick();
    UpdateCaption(kGeneralModuleTitle);
}

void TFormGeneral::miLoadRegimClick() {
    TFormResult::miLoadRegimClick();
    UpdateCaption(kGeneralModuleTitle);
    // The regime just read can carry other coupling modes, so the combos, input modes and row
    // labels are all brought into line with the diagram.
    ShowCouplingModes();
    SyncUInputMode();
    SyncIInputMode();
    ShowULabels();
    ShowILabels();
}

// ---- opening and closing ---------------------------------------------------------------------

TFormGeneral* OpenGeneralModule(const std::string& fileName) {
    // A second request brings the open window forward and returns it; the file name passed is then
    // not used.
    if (FormGeneral) {
        FormGeneral->activateWindow();
        FormGeneral->setFocus();
        return FormGeneral;
    }
    auto* w = new TFormGeneral;
    FormGeneral = w;
    w->RunKind = -1;
    w->PageChangeAllowed = true;
    // The sliders are created before the diagrams are bound, because the ramp bindings pass on the
    // slider objects that refer to them.
    w->CreateDirectSlider(8, 54, 430);
    w->CreateRampSlider(9, 56, 323);
    w->CreateRampSliderDC(8, 54, 433);

    auto object = std::make_shared<TObjGeneral>();
    // OwnedObject shares ownership and keeps the object alive; Object and TestObject are plain
    // pointers to the same one.
    w->OwnedObject = object;
    w->Object = object.get();
    TObjGeneral& o = *object;
    // LoadFromFile takes no argument, so the name has to be in the object before it is called.
    o.FileName = fileName;
    w->TestObject = &o;

    // The displays exist before the object is read: its regimes read their settings.
    InitResultHead(6, 0);
    o.Digram->Preview =
        CreateResultPole(w->pnPreviewDigram, w->pmenuGraphTest, w->pMenuMarker2_DUZU);
    o.Composite->Preview =
        CreateResultPole(w->pnPreviewRegims, w->pmenuGraphTest, w->pMenuMarker2_DUZU);
    o.Result->Display = CreateResultPole(w->pnPreviewRes, w->pmenuGraphTest, w->pMenuMarker2_DUZU);

    // These are borrowed pointers to parts of the object and are valid only as long as it lives.
    // They come before the bindings, which do nothing for a ramp that is not set.
    w->Config = o.Config.get();
    w->VectDiagram = o.VectDiagram.get();
    w->DiagramDirect = o.DiagramDirect.get();
    w->VectHarmonic = o.Harmonic.get();
    w->Digram = o.Digram.get();
    w->RegimGeneratorAC = o.RampAC.get();
    w->RegimGeneratorDC = o.RampDC.get();
    w->ListRegimsGeneral = o.Composite.get();
    w->DataResult = o.Result.get();
    w->BindDirectDiagram();
    // Both ramp levels have a method of this name, so each call names its level; a plain call
    // would bind only the DC diagrams.
    w->TFormGenAC::BindRampDiagrams();
    w->TFormGenDC::BindRampDiagrams();

    // The libraries are read before the object and with its configuration.
    LoadRegimeLibraries(fileName, o.Config.get());
    o.LoadFromFile();

    w->ShowCurrentKindAC(false);
    w->ShowCurrentKindRamp(false);
    w->LastTopRow = 1;
    w->ShowConfig();
    // From here the pages are filled from what was read. Labels and input modes depend on the
    // coupling modes in the diagram, so they cannot be set before LoadFromFile.
    w->ShowULabels();
    w->ShowILabels();
    w->SyncUInputMode();
    w->SyncIInputMode();
    w->BindVectDiagram();
    o.VectDiagram->UpdateDerivedVectors();
    w->ShowCouplingModes();
    w->ShowHarmonicRegime();
    w->TFormGenAC::ShowRampRegime();
    w->TFormGenDC::ShowRampRegime();
    w->ShowCompositeRegime(false);
    w->ShowDigramChannels();
    // This is the DC page's method; the plain name used above is the one for the AC page.
    w->TFormVectorsDC::ShowCouplingModes();

    // The binary input and output settings go out only now, so that they are the ones read from
    // the file.
    o.Config->SendBinaryInputConfig();
    o.Config->SendBinaryOutputConfig(false);
    w->ApplyColors();
    w->ApplyAllGraphSettings();
    w->SetMainCaption();
    w->UpdateCaption(kGeneralModuleTitle);

    ShowModuleWindow(w);
    // The page is announced after the window is shown, and the link handlers are installed last,
    // when the window and its object are completely set up.
    w->PageShow(w->pageMain->currentWidget());
    w->InstallLinkHandlers(true);
    return w;
}

bool TFormGeneral::FormCloseQuery() {
    return LibraryCloseQuery();
}

void TFormGeneral::FormClose() {
    // The regime libraries were loaded for this window's object, so they are cleared when it
    // closes.
    ClearRegimeLibraries();
    EndModuleWindow(kNameIndex, Object ? Object->FileName : std::string(), FormGeneral);
}

void TFormGeneral::closeEvent(QCloseEvent* e) {
    ModuleCloseEvent(e);
}
