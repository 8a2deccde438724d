/*
 * Runs the window of the distance protection module on top of TFormBeat. OpenDystanceModule
 * creates the single window, loads a TObjDyst and binds the object's parts to the window's
 * pointers; after that the page handlers edit the shared fault model, recalculate the vector
 * diagram and redraw the fields that depend on it. The AC vector page shows the same model as the
 * impedance pages, so a change on one side is carried to the other. Vectors set by hand
 * (kFaultIndependent) are the exception: they follow no fault, and they must be given up before a
 * page built on the fault model is shown. Files are the module's own .dys or RIO, and regimes go
 * through libraries that keep them in secondary values.
 */
#include "testsys/modules/distance/ui/FormDystance.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>

#include "graphlib/core/NumericUtils.h"
#include "graphlib/core/TextUtils.h"
#include "graphlib/core/ui/ValidatedEditQt.h"
#include "graphlib/record/PoleCreate.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "testsys/modules/distance/DataAutoZones.h"
#include "testsys/modules/distance/DystLibraryEntry.h"
#include "testsys/modules/distance/ImpedanceTest.h"
#include "testsys/modules/distance/ParamDyst.h"
#include "testsys/modules/distance/VectDiagramDyst.h"
#include "testsys/modules/distance/ui/FormConfigDystance.h"
#include "testsys/regimes/DataBeat.h"
#include "testsys/regimes/Digram.h"
#include "testsys/regimes/ListRegimsGeneral.h"
#include "testsys/regimes/VectHarmonic.h"
#include "testsys/regimes/ui/VectControlsQt.h"
#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/shell/config/RioImport.h"
#include "testsys/shell/link/DataModuleCom.h"
#include "testsys/shell/report/ReportConfig.h"
#include "testsys/shell/report/ReportResult.h"
#include "testsys/shell/results/DataResult.h"
#include "testsys/shell/results/ResultPole.h"
#include "testsys/shell/results/ui/ResultPoleView.h"
#include "testsys/shell/settings/Settings.h"
#include "testsys/testwin/PageRules.h"
#include "testsys/testwin/ui/GraphPreviewWidget.h"
#include "testsys/testwin/ui/PageWidgets.h"
#include "testsys/testwin/ui/SpinButton.h"

// The one open window of the module, or null. OpenDystanceModule sets it and returns the existing
// window while it is set.
TFormDystance* FormDystance = nullptr;
// Hook that runs the zone editor. It may be empty; the constructor enables btBuild by its state at
// that moment, so it has to be assigned before the window is created.
TDystZoneEditor DystZoneEditor;

namespace {

/// The module's entry in the names file (its last object).
constexpr size_t kNameIndex = 1;
constexpr int kEditH = 22;
// Begins with a bar because ObjectFiles appends it to filters that already hold an entry.
constexpr const char* kRioPattern = "|Формат RIO (*.rio)|*.rio";

QString Fixed(double x, int digits) {
    return QString::fromStdString(FormatFixed(x, digits));
}

// Extension with its dot in capitals, so "line.dys" and "LINE.DYS" both give ".DYS". Only the
// letters a to z are changed; other bytes stay as they are.
std::string UpperExt(const std::string& name) {
    std::string ext = ExtractFileExt(name);
    for (char& c : ext)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return ext;
}

}  // namespace

TFormDystance::TFormDystance(QWidget* parent) : TFormBeat(parent) {
    ModuleName = kDystModuleTitle;
    TypCurrentADTag = 1;
    pageMain->setTabVisible(pageMain->indexOf(pageGeneral), false);
    // The DC ranges of the Configuration page do not concern this module.
    if (QWidget* dc = edRange[reUmaxC]->parentWidget()->parentWidget()) dc->hide();
    // The pages in the order the user works through them.
    QTabBar* bar = pageMain->tabBar();
    // Each move shifts the tabs, so the indices are asked for anew in each line. The result
    // depends on the order: pageModel is placed by pageConfig, and then pageImpendance by the new
    // place of pageModel.
    bar->moveTab(pageMain->indexOf(pageModel), pageMain->indexOf(pageConfig) + 1);
    bar->moveTab(pageMain->indexOf(pageImpendance), pageMain->indexOf(pageModel) + 1);
    bar->moveTab(pageMain->indexOf(pageBeat), pageMain->indexOf(pageRegims) + 1);
    BuildVectGroups();
    // The zone-determination dialog is not reached from this window.
    btAutoBuild->setEnabled(false);
    btBuild->setEnabled(static_cast<bool>(DystZoneEditor));
    // Headers go to columns 1 to 6, which needs at least seven columns; column 0 is left as it is.
    // The index c - 1 puts headers[0] over column 1.
    if (sgrRegims && sgrRegims->columnCount() >= 7) {
        const char* const headers[6] = {"№", "Наименование", "Тип", "T, сек", "Контакт", "dT, сек"};
        for (int c = 1; c <= 6; ++c)
            sgrRegims->setHorizontalHeaderItem(c, new QTableWidgetItem(headers[c - 1]));
    }
    OnLockVectPage = [this](bool locked, bool withTestPoint) {
        LockVectPage(locked, withTestPoint);
    };
    pageMain->setCurrentWidget(pageConfig);
    setWindowTitle("Дистанційний захист");
    setAttribute(Qt::WA_DeleteOnClose);
}

// The pointer is cleared only if it still names this window, so deleting an old window cannot wipe
// the pointer to a newer one.
TFormDystance::~TFormDystance() {
    if (FormDystance == this) FormDystance = nullptr;
}

// Builds the AC page's own copies of the fault type, fixed parameter and test point groups. They
// edit the same Model as the groups of the impedance page, which is why the ShowVect methods must
// run after a change made there.
void TFormDystance::BuildVectGroups() {
    QWidget* p = pageVectorsAC;
    gbTypKZVect = PlaceGroup(p, "Вид повреждения", 385, 5, 200, 52);
    cbTypKZVect = Place(new QComboBox, gbTypKZVect, 8, 20, 184, kEditH);
    for (const char* item : kVectFaultItems) cbTypKZVect->addItem(item);
    // The activated signal comes only from a choice of the user, so setting the index from code
    // does not start a recalculation. It also comes when the current item is picked again, which
    // the handler filters out.
    connect(cbTypKZVect, &QComboBox::activated, this, [this](int) { cbTypKZVectChange(); });

    const TFixedParamControls fixed = BuildFixedParamGroup(
        p, 385, 60, 100, 68, [this] { cbTypFixedVectChange(); }, [this] { edModFixedVectExit(); });
    gbFixVect = fixed.Group;
    cbTypFixedVect = fixed.Kind;
    pnZParam = fixed.SetTitle;
    pnRParam = fixed.RealTitle;
    edModFixedVect = fixed.Set;
    uFixParamVect = fixed.Unit;
    edModRealFixedVect = fixed.Real;
    uFixParamRealVect = fixed.RealUnit;

    gbZVect = PlaceGroup(p, "Точка тестирования", 385, 163, 290, 100);
    // The fields and the spin buttons are listed in the same order, and the same field order is
    // used again in ShowVectTestPoint and edVZExit. Changing it in one place would pair values
    // with the wrong fields.
    BuildTestPointRows(
        gbZVect, 38, {&edVR, &edVX, &edVMZ, &edVFZ}, {&sbVR, &sbVX, &sbVMZ, &sbVFZ},
        [this](QLineEdit* e) { edVZExit(e); }, [this](int k, bool up) { sbVZClick(k, up); });
}

// ---- the main window's calls -----------------------------------------------------------------

TModuleFiles TFormDystance::ObjectFiles() const {
    TModuleFiles files = TModuleFiles::Plain(kDystModuleTitle, "dys");
    files.SaveAsFilter += kRioPattern;
    files.OpenFilter += kRioPattern;
    files.CloseSaveFilter = "*.dys|*.dys";
    files.RioAsksForName = true;
    return files;
}

std::string TFormDystance::WrittenFileName(const std::string& fileName) const {
    return DystFileName(fileName);
}

std::string TFormDystance::SaveQuestionFileName() const {
    // A name with another extension is turned into one of the module's own: "line.rio" gives
    // "line.DYS".
    return ChangeFileExt(ObjectFileName(), ".DYS");
}

bool TFormDystance::WriteObject(const std::string& fileName) {
    return WriteObjectWithLibraries(fileName);
}

// The extension alone decides: .DYS saves the object, .RIO exports it, and any other name, or one
// without an extension, gives Nothing.
TSaveAsTarget TFormDystance::SaveAsTarget(const std::string& fileName) const {
    const std::string ext = UpperExt(fileName);
    if (ext == ".DYS") return TSaveAsTarget::Object;
    if (ext == ".RIO") return TSaveAsTarget::Export;
    return TSaveAsTarget::Nothing;
}

bool TFormDystance::ExportObject(const std::string& fileName) {
    return Object && Object->SaveRioProtectionDevice(fileName);
}

// Returns the text that explains why the file cannot be opened; an empty string means it can.
// PrepareOpen relies on this.
std::string TFormDystance::OpenRefusal(const std::string& fileName) const {
    const std::string ext = UpperExt(fileName);
    if (ext == ".DYS") return TObjDyst::OpenRefusal(fileName);
    if (ext == ".RIO") {
        const std::string refusal =
            RioFileRefusal(fileName, kDystReadError, {"PROTECTIONDEVICE", "TESTOBJECT"});
        int32_t kind = 0;
        // Two cases leave here: a refusal already found, or an empty one when the kind of RIO
        // block was recognised. Only a file that passed the first check but whose kind cannot be
        // read goes on to the text below.
        if (!refusal.empty() || TObjDyst::GetRioKind(fileName, kind)) return refusal;
        // The dialect's line must stand as the zone reader takes it ("BEGIN" and a blank).
        return RioNoBlockText(fileName, kDystReadError, {"PROTECTIONDEVICE", "TESTOBJECT"});
    }
    return ForeignObjectFileText(fileName, kDystReadError);
}

// Checks the file and fills args. A .DYS file passes on just its name and is read later by
// OpenDystanceModule, while a RIO file is read here into a new object handed over in
// args.Prepared. If the import fails, args stays unchanged.
bool TFormDystance::PrepareOpen(const std::string& fileName, TModuleOpenArgs& args) {
    if (const std::string refusal = OpenRefusal(fileName); !refusal.empty()) {
        ShowError(refusal);
        return false;
    }
    if (UpperExt(fileName) == ".DYS") {
        args.FileName = fileName;
        return true;
    }
    auto object = std::make_shared<TObjDyst>();
    int32_t kind = 0;
    if (!TObjDyst::GetRioKind(fileName, kind)) return false;
    const bool imported = kind == kDystRioProtectionDevice
                              ? object->LoadRioProtectionDevice(fileName)
                              : object->LoadRioTestObject(fileName);
    if (!imported) return false;
    args.FileName = fileName;
    args.Prepared = object;
    return true;
}

void TFormDystance::SetMainCaption() {
    ShowMainCaption(kDystModuleTitle);
}

// Number of the current page for the report. HasReportContent and AddReport both switch on it, so
// a new page needs its code in all three. Code 0 has no case in AddReport, which then adds
// nothing.
int TFormDystance::ReportPageCode() const {
    const QWidget* page = pageMain->currentWidget();
    if (page == pageImpendance) return 10;
    if (page == pageModel) return 11;
    if (page == pageBeat) return 19;
    // The DC diagram and the ramps are no pages of this module.
    if (page == pageVectorsDC || page == pageGenAC || page == pageGenDC) return 0;
    return GeneralPageCode(page);
}

// Codes 8 and 19 are judged by this module's own data: an empty list of AC steps or of swing times
// means there is nothing to print. Other codes go to the general check.
bool TFormDystance::HasReportContent() const {
    if (!Object) return false;
    switch (const int code = ReportPageCode()) {
        case 8:
            return !Object->Regimes->StepsAC.empty();
        case 19:
            return !Object->Swing->Times.empty();
        default:
            return GeneralPageHasContent(code);
    }
}

// Pages without content are turned away first, so each part is asked for its report only when it
// has something to show. The module title in brackets is handed to all of them as the name.
void TFormDystance::AddReport(TReportComment comment, TReportPages& pages) {
    if (!Object || !HasReportContent()) return;
    const std::string name = std::string("(") + kDystModuleTitle + ")";
    TObjDyst& o = *Object;
    const TConfigGeneral& c = *o.Config;
    switch (ReportPageCode()) {
        case 1:
            AddConfigReport(c, comment, name, pages, false);
            break;
        case 2:
            o.Diagram->AddReport(comment, c, pages, name);
            break;
        case 4:
            o.Harmonic->AddReport(comment, name, pages, c);
            break;
        case 5:
            o.Digram->AddReport(comment, name, pages, c);
            break;
        case 8:
            o.Regimes->AddReport(comment, name, pages, c);
            break;
        case 9:
            AddResultReport(*o.Result, comment, name, pages, c);
            break;
        case 10:
            TFormImpendance::AddReport(comment, name, pages);
            break;
        case 11:
            o.Model->AddReport(c, name, pages, comment);
            break;
        case 19:
            TFormBeat::AddReport(comment, name, pages);
            break;
        default:
            break;
    }
}

void TFormDystance::ConfigureGraphics(QWidget* parent) {
    if (!Object) return;
    // The colours live in the object and the rest in Settings, so they travel as a separate block.
    // It is written back only on OK, before the repaint that needs it.
    TDystColorBlock colors = TDystColorBlock::From(*Object->Impedance);
    if (ExecuteConfigDystance(Settings, colors, parent) != mrOk) return;
    colors.To(*Object->Impedance);
    ApplyDystColors();
    ApplyDystGraphSettings();
    UpdatePointList();
    PaintPlane();
}

// Converts the object's parts between primary and secondary values if the mode differs, and then
// refreshes the fields in either case.
void TFormDystance::SwitchPrimarySecondary(bool primary) {
    if (!Object) return;
    TObjDyst& o = *Object;
    if (o.Config->Primary != primary) {
        // The configuration changes first, because the parts below are given it to convert by;
        // called earlier, they would still see the old mode.
        o.Config->SetPrimaryMode(primary);
        o.Diagram->SwitchPrimarySecondary(true);
        o.Model->SwitchPrimarySecondary(o.Config.get());
        o.Impedance->SwitchPrimarySecondary(o.Config.get());
        o.Harmonic->SwitchPrimarySecondary(*o.Config);
        o.Digram->SwitchPrimarySecondary(*o.Config);
        o.Digram->UpdateGraph(*o.Config, false);
        o.Swing->SwitchPrimarySecondary(o.Config.get());
        o.Regimes->BuildWaveform(WorkDir(), *o.Config, false);
        // Vectors set by hand are not derived from the model, so only a real fault type has them
        // calculated again.
        if (o.Model->FaultType != kFaultIndependent) o.Diagram->CalcVectors();
    }
    ShowVectUnits();
    ShowVectTestPoint();
    ShowVectFixedParam();
    ShowVectFixedParamUnits();
    ShowHarmonicRegime();
    RefreshAllPages();
    o.Diagram->Paint();
}

// ---- saving and closing ----------------------------------------------------------------------

bool TFormDystance::SaveObject(const std::string& previous) {
    if (!Object) return false;
    // A failed write ends here, leaving the caption and the regime libraries alone. The libraries
    // get both the previous and the new name of the object.
    if (!Object->SaveToFile()) return false;
    SetMainCaption();
    SaveRegimeLibraries(previous, Object->FileName);
    return true;
}

bool TFormDystance::FormCloseQuery() {
    return LibraryCloseQuery();
}

void TFormDystance::FormClose() {
    if (DataModuleCom) DataModuleCom->CTDirection = 0;
    ClearRegimeLibraries();
    // A RIO import not saved as an object of its own has no file to come back to.
    const std::string name = ObjectFileName();
    EndModuleWindow(kNameIndex, name.empty() || IsRioFileName(name) ? std::string() : name,
                    FormDystance);
}

void TFormDystance::closeEvent(QCloseEvent* e) {
    ModuleCloseEvent(e);
}

// ---- the AC page's groups --------------------------------------------------------------------

void TFormDystance::ShowVectUnits() {
    // Without a configuration the labels fall back to secondary units. Labels 0 to 2 are voltages
    // and 3 to 5 currents, so k = 4 in primary mode shows "кА".
    const bool primary = Config && Config->Primary;
    gbU->setTitle("Напряжение");
    gbI->setTitle("Ток");
    for (int k = 0; k < 6; ++k)
        lbUnit[static_cast<size_t>(k)]->setText(k < 3 ? (primary ? "кВ" : "В")
                                                      : (primary ? "кА" : "А"));
}

void TFormDystance::ShowVectFaultType() {
    if (!Model) return;
    const QSignalBlocker block(cbTypKZVect);
    // A type outside 0 to 7 is shown as the nearest end, for example 9 as entry 7;
    // Model->FaultType itself is not changed.
    cbTypKZVect->setCurrentIndex(std::clamp(Model->FaultType, 0, 7));
}

void TFormDystance::ShowVectTestPoint() {
    ShowTestPointIn({edVR, edVX, edVMZ, edVFZ});
}

void TFormDystance::ShowVectFixedParam() {
    ShowFixedParamIn(cbTypFixedVect, edModFixedVect, edModRealFixedVect);
}

void TFormDystance::ShowVectFixedParamUnits() {
    ShowFixedParamUnitsIn(uFixParamVect, uFixParamRealVect);
}

// Carries the edit locks of the diagram's phases to the six value and angle fields. All locks are
// lifted first, since those of the previous fault type would otherwise remain; independent vectors
// then stay free, and a fault type sets its own. Call it after a change of the fault type or the
// fixed parameter.
void TFormDystance::UpdateVectEditLocks() {
    TVectDiagramDyst* d = DystDiagram();
    if (!d || !Model) return;
    d->UnlockAllVectors();
    if (Model->FaultType != kFaultIndependent) d->ApplyEditLocks();
    for (int k = 0; k < 6; ++k) {
        edValue[static_cast<size_t>(k)]->setEnabled(d->Phase(k).ValueEditable);
        edAngle[static_cast<size_t>(k)]->setEnabled(d->Phase(k).AngleEditable);
    }
}

// The test point group follows only when withTestPoint is set. Without it the group keeps its
// state both when locking and when unlocking, so a lock made with the flag must be lifted with it
// too.
void TFormDystance::LockVectPage(bool locked, bool withTestPoint) {
    gbTypKZVect->setEnabled(!locked);
    gbFixVect->setEnabled(!locked);
    if (withTestPoint) gbZVect->setEnabled(!locked);
}

// Takes a fault type chosen on the AC page into the model and brings the other page's fields into
// line. Changing to independent vectors only lifts the locks and leaves the vectors as they are,
// whereas a fault type recalculates them, the expected zone and the point list.
void TFormDystance::cbTypKZVectChange() {
    if (!Model) return;
    const int index = cbTypKZVect->currentIndex();
    if (index < 0 || index == Model->FaultType) return;
    // The test voltage the new fault type allows (a phase-to-earth loop no more than EA).
    if (index != kFaultIndependent) {
        // The limit depends on the new type, so the voltage is cut before the type is stored and
        // the vectors are calculated. With a limit of 60 a set voltage of 100 becomes 60, while 40
        // stays.
        const double limit = VoltageLimit(Model->EA, index);
        if (Model->SetVoltage > limit) Model->SetVoltage = limit;
    }
    Model->FaultType = index;
    if (index == kFaultIndependent) {
        if (TVectDiagramDyst* d = DystDiagram()) d->UnlockAllVectors();
    } else {
        ShowFaultType();
        ShowExpectedZone();
        if (TVectDiagramDyst* d = DystDiagram()) d->CalcVectors();
        UpdatePointList();
        PaintPlane();
    }
    UpdateVectEditLocks();
    ShowVectTestPoint();
    ShowFixedParam();
    ShowVectFixedParam();
    if (VectDiagram) VectDiagram->Paint();
    // When the first value is locked for this fault, the focus goes to its angle instead.
    if (!edValue[0]->isEnabled()) edAngle[0]->setFocus();
}

// Changes which quantity is held fixed. The vectors are calculated before the fields are filled,
// so that the values shown belong to the new kind.
void TFormDystance::cbTypFixedVectChange() {
    if (!Model) return;
    const int index = cbTypFixedVect->currentIndex();
    if (index < 0 || index == Model->FixedKind) return;
    Model->FixedKind = index;
    ShowVectFixedParamUnits();
    if (TVectDiagramDyst* d = DystDiagram()) d->CalcVectors();
    ShowVectFixedParam();
    UpdateVectEditLocks();
    if (VectDiagram) VectDiagram->Paint();
    if (!edValue[0]->isEnabled()) edAngle[0]->setFocus();
}

// The limit is worked out from the current fault type each time, because the same entry may be
// allowed for one type and too high for another. If TakeFixedParamEdit returns false, nothing is
// recalculated.
void TFormDystance::edModFixedVectExit() {
    if (!Model) return;
    // Independent vectors put no fault's bound on the voltage.
    const double limit =
        Model->FaultType == kFaultIndependent ? 1.7e308 : VoltageLimit(Model->EA, Model->FaultType);
    if (!TakeFixedParamEdit(edModFixedVect, limit)) return;
    if (TVectDiagramDyst* d = DystDiagram()) d->CalcVectors();
    ShowVectFixedParam();
    if (VectDiagram) VectDiagram->Paint();
}

// Common end of typing a test point and stepping it with the spin buttons. The model already holds
// the new point; the vectors come first and the drawing last, so the diagram is painted with the
// new values.
void TFormDystance::ApplyVectTestPointChange() {
    if (TVectDiagramDyst* d = DystDiagram()) d->CalcVectors();
    ShowVectTestPoint();
    ShowExpectedZone();
    ShowVectFixedParam();
    if (VectDiagram) VectDiagram->Paint();
}

void TFormDystance::edVZExit(QLineEdit* sender) {
    if (TakeTestPointEdit({edVR, edVX, edVMZ, edVFZ}, sender)) ApplyVectTestPointChange();
}

void TFormDystance::sbVZClick(int which, bool up) {
    if (StepTestPoint(which, up)) ApplyVectTestPointChange();
}

// Returns from vectors set by hand to a fault. The type is stored in the model before CalcVectors
// and UpdateVectEditLocks, which would otherwise still find the independent case.
void TFormDystance::EndIndependentVectors() {
    if (!Model || Model->FaultType != kFaultIndependent) return;
    // The type is taken from the other fault list, cbTypKZ. The clamp turns "no current item" (-1)
    // into 0 and anything above 6 into 6.
    const int type = std::clamp(cbTypKZ->currentIndex(), 0, 6);
    Model->FaultType = type;
    ShowVectFaultType();
    if (TVectDiagramDyst* d = DystDiagram()) d->CalcVectors();
    UpdateVectEditLocks();
    UpdatePointList();
    PaintPlane();
}

// True means the caller may go on: either there were no independent vectors, or the user agreed to
// lose them. Any answer but Yes keeps them and returns false.
bool TFormDystance::GiveUpIndependentVectors() {
    if (!Model || Model->FaultType != kFaultIndependent) return true;
    if (AskQuestion(kGiveUpIndependentVectorsText, mbYesNo) != mrYes) return false;
    EndIndependentVectors();
    return true;
}

// ---- the window ------------------------------------------------------------------------------

void TFormDystance::ApplyDystColors() {
    // The inherited colours go first, and the panels set below then take the module's own.
    ApplyColors();
    const TColor background = Settings.StoredConfigGraph.BackgroundColor;
    SetPanelColors(pnZona, background);
    SetPanelColors(pnGod, background);
    // Only an exactly white background gives white panels with dark green text; any other colour,
    // even a light one, gives black panels with lime text.
    const bool white = background == clWhite;
    const TColor panel = white ? clWhite : clBlack;
    const TColor text = white ? TColor(0x008000) : clLime;
    for (QLabel* p : {pnTimeImp, pnTimeBeat, pnTimeContactBeat}) SetPanelColors(p, panel, text);
    PaintPlane();
    PaintHodograph();
}

void TFormDystance::ApplyDystGraphSettings() {
    ApplyAllGraphSettings();
    // The swing display may be missing, as CreateResultPole's result is also checked for null when
    // the module opens.
    if (SwingRegime && SwingRegime->Preview) ApplyGraphSettings(SwingRegime->Preview);
}

void TFormDystance::UpdateDystCaption() {
    // The general caption is set first and stays for the pages without a case below. The plane and
    // swing pages add the name of their loaded regime, so this has to run again after a regime is
    // saved or loaded.
    UpdateCaption(kDystModuleTitle);
    const QWidget* page = pageMain->currentWidget();
    std::string caption;
    if (page == pageModel)
        caption = std::string(kDystModuleTitle) + " - модель";
    else if (page == pageImpendance)
        caption = std::string(kDystModuleTitle) + " - импедансная плоскость" +
                  CaptionName(VectDiagram ? VectDiagram->FileName : std::string());
    else if (page == pageBeat)
        caption = std::string(kDystModuleTitle) + " - качания" +
                  CaptionName(SwingRegime ? SwingRegime->FileName : std::string());
    else
        return;
    setWindowTitle(QString::fromStdString(caption));
}

// Fills the fields of the fault model and then redraws the plane. The point list is updated before
// the painting so that the plane shows the current points.
void TFormDystance::RefreshAllPages() {
    ShowFixedParam();
    ShowFixedParamUnits();
    ShowFaultType();
    ShowTestPoint();
    ShowExpectedZone();
    ShowModelParams();
    ShowTimes();
    UpdatePointList();
    PaintPlane();
}

// Fills the page about to be shown. The model, plane and swing pages work on a fault, so
// independent vectors must be given up first; if the user refuses, the requested page is not
// filled at all.
void TFormDystance::PageShow(QWidget* page) {
    const bool onFaultModel = page == pageModel || page == pageImpendance || page == pageBeat;
    if (onFaultModel && !GiveUpIndependentVectors()) {
        // The vectors set by hand are kept: back to the page that shows them.
        pageMain->setCurrentWidget(pageVectorsAC);
        return;
    }
    if (page == pageModel) {
        pageModelShow();
    } else if (page == pageImpendance) {
        pageImpendanceShow();
    } else if (page == pageBeat) {
        pageBeatShow();
        if (!beatShown_ && SwingRegime && Config) {
            // The first look at the swing page per window computes the swing once.
            beatShown_ = true;
            SwingRegime->Recalculate(*Config);
            edTimeRegim->setText(Fixed(SwingRegime->Duration, 2));
            pbGraphS->update();
            PaintHodograph();
        }
    } else {
        // The base class knows nothing of the groups built in BuildVectGroups, so they are filled
        // here after its own part.
        TFormBeat::PageShow(page);
        if (page == pageVectorsAC) {
            ShowVectTestPoint();
            ShowVectFixedParam();
            ShowVectFixedParamUnits();
        }
    }
}

void TFormDystance::pageMainChange() {
    // The base class runs first, so that the menu state set below is the one that remains for the
    // plane and swing pages.
    TFormBeat::pageMainChange();
    const QWidget* page = pageMain->currentWidget();
    if (page == pageImpendance || page == pageBeat) {
        miRegim->setEnabled(true);
        for (QAction* a : {miSaveRegim, miSaveRegimAs, miLoadRegim}) a->setVisible(true);
    }
    UpdateDystCaption();
}

// The page decides what is saved: the plane page the vector diagram, the swing page the swing, any
// other page whatever the base class saves. The caption follows because it may contain the
// regime's name.
void TFormDystance::miSaveRegimClick() {
    const QWidget* page = pageMain->currentWidget();
    if (page == pageImpendance)
        SaveVectDiagramRegime();
    else if (page == pageBeat)
        SaveSwingRegime(false);
    else
        TFormBeat::miSaveRegimClick();
    UpdateDystCaption();
}

void TFormDystance::miSaveRegimAsClick() {
    const QWidget* page = pageMain->currentWidget();
    if (page == pageImpendance)
        SaveVectDiagramRegimeAs();
    else if (page == pageBeat)
        SaveSwingRegime(true);
    else
        TFormBeat::miSaveRegimAsClick();
    UpdateDystCaption();
}

// Saves the swing to its library by two callbacks: the first builds a new entry, the second
// overwrites an existing one. Both must copy the same things, or a regime would depend on which
// way it was saved.
void TFormDystance::SaveSwingRegime(bool saveAs) {
    if (!SwingRegime || !Config) return;
    TConfigGeneral* config = Config;
    TDataBeat* regime = SwingRegime;
    SaveLibraryRegime(
        *regime, rkBeat, "Наименование режима качаний",
        [regime, config]() -> std::unique_ptr<TGeneral> {
            auto entry = std::make_unique<TDataBeat>();
            entry->Assign(*regime);
            entry->FileName = regime->FileName;
            // The conversion is done on the copy, after Assign; the working regime on the screen
            // keeps its own values. LoadSwingRegime makes the way back with ToPrimary.
            entry->ToSecondary(*config);
            return entry;
        },
        [regime, config](TGeneral& entry) {
            auto& b = static_cast<TDataBeat&>(entry);
            b.Assign(*regime);
            b.FileName = regime->FileName;
            b.ToSecondary(*config);
        },
        saveAs);
}

void TFormDystance::LoadSwingRegime() {
    if (!SwingRegime || !Config) return;
    // A cancelled choice and an entry of another type both give null here, and the current swing
    // stays untouched.
    auto* entry = dynamic_cast<TDataBeat*>(ChooseLibraryRegime(rkBeat, true));
    if (!entry) return;
    SwingRegime->Assign(*entry);
    SwingRegime->FileName = entry->FileName;
    SwingRegime->ToPrimary(*Config);
    // The trips recorded so far belong to the swing just replaced, so they are cleared before the
    // trip fields are shown again.
    SwingRegime->Trips.ClearTrips();
    ShowInputTripTimes(&SwingRegime->Trips, false);
    ShowSwingTrip(false);
    ShowSwingParams();
    RecalcAndShow();
}

void TFormDystance::miLoadRegimClick() {
    const QWidget* page = pageMain->currentWidget();
    if (page == pageImpendance) {
        // The loaded diagram can bring another fault type, test point and fixed parameter, so the
        // fields of both the plane and the AC page are filled again, and the edit locks are set
        // last from the new model.
        LoadVectDiagramRegime(false);
        ShowVectFaultType();
        RefreshAllPages();
        ShowVectTestPoint();
        ShowVectFixedParam();
        ShowVectFixedParamUnits();
        UpdateVectEditLocks();
    } else if (page == pageBeat) {
        LoadSwingRegime();
    } else {
        TFormBeat::miLoadRegimClick();
        if (page == pageVectorsAC) {
            ShowVectFaultType();
            ShowVectTestPoint();
            ShowVectFixedParam();
            UpdateVectEditLocks();
        }
    }
    UpdateDystCaption();
}

std::unique_ptr<TVectDiagram> TFormDystance::NewVectDiagramEntry() const {
    return std::make_unique<TLibVectDiagramDyst>(Config);
}

// Copies the fault model along with a diagram going to or from the library; without it the vectors
// would arrive without the fault they belong to. Entries keep secondary values and the working
// diagram is converted back. If either side is another kind of diagram or has no model, nothing is
// done.
void TFormDystance::DiagramEntryCopied(TVectDiagram& to, const TVectDiagram& from, bool toLibrary) {
    auto* target = dynamic_cast<TVectDiagramDyst*>(&to);
    const auto* source = dynamic_cast<const TVectDiagramDyst*>(&from);
    if (!target || !source || !target->Model || !source->Model || !Config) return;
    target->Model->Assign(*source->Model);
    if (toLibrary) {
        target->Model->ToSecondary(*Config);
        // Only a diagram with independent vectors is marked this way, since it depends on no fault
        // of this module.
        target->GeneralUse = target->Model->FaultType == kFaultIndependent;
    } else {
        target->Model->ToPrimary(*Config);
    }
}

void TFormDystance::RecordBinaryInputEvents() {
    TFormBeat::RecordBinaryInputEvents();
    if (!SwingRegime || SwingRegime->Contact < 1 || !DataModuleCom) return;
    // Contact counts from 1 and the event's Input from 0, so contact 3 answers to input 2. With
    // several events for the same input, the last one decides the lamp's colour.
    for (const TBinaryInputEvent& e : DataModuleCom->BinaryInputEvents)
        if (e.Input == SwingRegime->Contact - 1)
            SetPanelColors(imLampContactBeat, e.State > 0 ? clRed : clBlack);
    ShowSwingTrip(true);
}

// The base handler stores the choice made on the impedance side; the AC page's locks and fault
// list are then set from the changed model, so the order matters.
void TFormDystance::cbTypKZChange() {
    TFormBeat::cbTypKZChange();
    UpdateVectEditLocks();
    ShowVectFaultType();
}

void TFormDystance::cbTypFixedChange() {
    TFormBeat::cbTypFixedChange();
    UpdateVectEditLocks();
}

void TFormDystance::edParamExit(QLineEdit* sender) {
    TFormBeat::edParamExit(sender);
    UpdateVectEditLocks();
}

// The base class takes the picked point into the model, then the vectors are calculated from it,
// and only then is the fixed parameter shown.
void TFormDystance::PlanePicked(double r, double x, bool doubleClick) {
    TFormBeat::PlanePicked(r, x, doubleClick);
    if (TVectDiagramDyst* d = DystDiagram()) d->CalcVectors();
    ShowFixedParam();
}

void TFormDystance::btBuildClick() {
    if (!ImpedanceData || !DystZoneEditor) return;
    TZonaData& z = ImpedanceData->Zones;
    // Taken before the editor runs, because the editor changes z itself.
    const bool wasEmpty = z.Ellipses.empty() && z.PolyLines.empty();
    if (DystZoneEditor(z, ImpedanceData->ZonesPrimary, pboxImpendanceArea) != mrOk) return;
    // The view is fitted again if there are ellipses, or if lines appeared on an empty plane.
    // Adding a second line to an existing one keeps the user's scale. The swing gets the same
    // bounds, so both views show the same area.
    if (!z.Ellipses.empty() || (!z.PolyLines.empty() && wasEmpty)) {
        z.AutoScale = true;
        ImpedanceData->AutoScale = true;
        if (SwingRegime) SwingRegime->AutoScale = true;
        ImpedanceData->Bounds = z.Bounds;
        if (SwingRegime) SwingRegime->Bounds = z.Bounds;
    }
    ShowExpectedZone();
    if (ImpedanceData->CheckMode == kCheckPointSet) UpdatePointList();
    PaintPlane();
}

// ---- opening ---------------------------------------------------------------------------------

TFormDystance* OpenDystanceModule(const std::string& fileName, std::shared_ptr<TObjDyst> object) {
    // With a window already open, the arguments are not used: that window is brought forward and
    // returned.
    if (FormDystance) {
        FocusModuleWindow(FormDystance);
        return FormDystance;
    }
    auto* w = new TFormDystance;
    FormDystance = w;
    w->RunKind = -1;
    w->PageChangeAllowed = true;

    if (!object) object = std::make_shared<TObjDyst>();
    // OwnedObject keeps the object alive, while Object and the part pointers set below are plain
    // pointers into it.
    w->OwnedObject = object;
    w->Object = object.get();
    TObjDyst& o = *object;
    // Only a .DYS name is given to the object before loading. A RIO file was already read in
    // PrepareOpen, so its name is set after LoadFromFile.
    o.FileName = UpperExt(fileName) == ".DYS" ? fileName : std::string();
    w->TestObject = &o;

    // The displays exist before the object is read: its regimes read their settings.
    InitResultHead(6, 0);
    o.Digram->Preview =
        CreateResultPole(w->pnPreviewDigram, w->pmenuGraphTest, w->pMenuMarker2_DUZU);
    o.Regimes->Preview =
        CreateResultPole(w->pnPreviewRegims, w->pmenuGraphTest, w->pMenuMarker2_DUZU);
    o.Result->Display = CreateResultPole(w->pnPreviewRes, w->pmenuGraphTest, w->pMenuMarker2_DUZU);
    o.Swing->Preview = CreateResultPole(w->pnPreviewBeat, w->pmenuGraphTest, w->pMenuMarker2_DUZU);
    if (o.Swing->Preview) o.Swing->Preview->OnRangeChange = [w] { w->SyncLocusWindow(); };

    w->Config = o.Config.get();
    w->VectDiagram = o.Diagram.get();
    w->VectHarmonic = o.Harmonic.get();
    w->Digram = o.Digram.get();
    w->ListRegimsGeneral = o.Regimes.get();
    w->DataResult = o.Result.get();

    LoadRegimeLibraries(fileName, o.Config.get());
    // When nothing was loaded, the vectors are calculated from the model as it stands, either with
    // its defaults or as imported.
    if (!o.LoadFromFile()) o.Diagram->CalcVectors();
    if (IsRioFileName(fileName)) {
        o.FileName = fileName;
        // Said where the other modules say it: while the window opens with the file, after
        // the window it replaces asked about its changes.
        ShowRioLimits(fileName, o.RioLimits);
        // Emptied once told, so the same limits are not reported again.
        o.RioLimits = {};
    }

    // The parts the loading may have replaced are bound after it.
    w->Model = o.Model.get();
    w->ImpedanceData = o.Impedance.get();
    w->AutoZones = o.AutoZones.get();
    w->SwingRegime = o.Swing.get();
    // Done after loading, so that the links lead to the parts that are now in place.
    o.LinkParts();
    o.Diagram->OnChange = [w] { w->ShowVectTestPoint(); };

    w->ShowVectUnits();
    w->BindVectDiagram();
    w->LastTopRow = 1;
    w->ShowConfig();
    w->ShowVectFaultType();
    w->ShowFrequency();
    w->ShowVectTestPoint();
    w->ShowVectFixedParam();
    w->ShowVectFixedParamUnits();
    w->ShowHarmonicRegime();
    w->ShowCompositeRegime(false);
    w->ShowDigramChannels();
    SetPanelColors(w->pnColorGod, o.Swing->Colour);
    w->ShowSwingParams();
    // Set after the fields have been filled for the first time; until then the page counts as not
    // ready.
    w->PageReady = true;

    o.Config->SendBinaryInputConfig();
    o.Config->SendBinaryOutputConfig(false);
    w->ApplyDystColors();
    w->ApplyDystGraphSettings();
    w->SetMainCaption();
    w->UpdateDystCaption();

    ShowModuleWindow(w);
    w->InstallLinkHandlers(true);
    if (DataModuleCom) {
        // Assigned after InstallLinkHandlers, so these two callbacks are the ones in force.
        DataModuleCom->OnBinaryInputEvents = [w] { w->RecordBinaryInputEvents(); };
        DataModuleCom->OnRegimeEnd = [w] { w->StopByBinaryInput(); };
    }
    w->UpdateVectEditLocks();

    TImpendansZona& d = *o.Impedance;
    {
        // The index is set from the loaded mode; blocked signals keep it from being taken for a
        // change made by the user.
        const QSignalBlocker block(w->cbTypControl);
        w->cbTypControl->setCurrentIndex(d.CheckMode == kCheckPointSet ? 1 : 0);
    }
    const bool set = d.CheckMode == kCheckPointSet;
    w->SetupPointGrid();
    w->gbZonaTrip->setVisible(!set);
    w->gbParam->setVisible(set);
    w->edTmax->setEnabled(set);
    w->edTpause->setEnabled(set);
    if (set) {
        w->UpdatePointList();
        // The first point is selected only if the list has one; with an empty list the selection
        // keeps its loaded value.
        if (d.CurrentList && !d.CurrentList->empty()) d.Zones.SelectedPoint = 0;
    } else {
        // In the zone mode the current list must lead to the object's own single points before the
        // plane is refreshed from it.
        d.CurrentList = &d.SinglePoints;
        w->RefreshPlanePoints(false);
    }
    w->RefreshAllPages();
    // Called directly, because the current page was chosen in the constructor, before there was an
    // object to fill it from.
    w->PageShow(w->pageMain->currentWidget());
    return w;
}
