// The overcurrent window's life and settings: the opener, the main window's calls (caption,
// colours), filling the controls, the edits and choices of the parameter and characteristic
// pages, the characteristic library, and closing.

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>

#include <numbers>

#include "graphlib/config/ConfigGraph.h"
#include "graphlib/core/TextUtils.h"
#include "graphlib/drawing/ui/ScrollTimeWidget.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "platform/qt/QtText.h"
#include "testsys/modules/relays/OvercurrentGraphs.h"
#include "testsys/modules/relays/ui/FormCharacteristicLibrary.h"
#include "testsys/modules/relays/ui/FormConfigOC.h"
#include "testsys/modules/relays/ui/FormOvercurrent.h"
#include "testsys/modules/relays/ui/RelayModuleClose.h"
#include "testsys/modules/relays/ui/RelayModuleOpen.h"
#include "testsys/regimes/VectDiagram.h"
#include "testsys/shell/link/DataModuleCom.h"
#include "testsys/shell/settings/Settings.h"
#include "testsys/testwin/ui/DataModPreview.h"
#include "testsys/testwin/ui/GraphPreviewWidget.h"
#include "testsys/testwin/ui/PageWidgets.h"

// Ties the controls to the test object and keeps grid, graphs and fault regime in step with it.
// OpenWith binds and loads the object, creates the previews and the run, and fills the controls.
// After that a handler typically returns early while filling_ is set or no object is bound, stores
// the new value in the object, and then refreshes only what depends on it, with the repaint last.
// Changes that make earlier measurements meaningless also clear the results. The global pointer
// below names the open window, and the destructor resets it.
TFormOvercurrent* FormOvercurrent = nullptr;

TFormOvercurrent::~TFormOvercurrent() {
    // The comparison keeps the destruction of one window from clearing the pointer to another.
    if (FormOvercurrent == this) FormOvercurrent = nullptr;
    // The run and the previews go before the object they refer to.
    Run.reset();
    Preview.reset();
    PreviewKZ.reset();
    UnbindVectDiagram(VectDiagram);
    VectDiagram = nullptr;
}

// ---- opening ---------------------------------------------------------------------------------

TFormOvercurrent*& TFormOvercurrent::OpenWindow() {
    // Returned by reference, so the caller can set the global pointer as well as read it.
    return FormOvercurrent;
}

TFormOvercurrent* OpenOvercurrentModule(const std::string& fileName) {
    return OpenSingleModule<TFormOvercurrent, TObjOvercurrent>(FormOvercurrent, fileName);
}

// The order matters. Binding comes first because all later steps use Object, and loading comes
// before anything is derived from the settings. The run takes references to the object and to this
// window, so the object must be in place, and InstallLinkHandlers needs the run. FillSettings
// follows CreatePreviews because it also passes the unit to the preview.
void TFormOvercurrent::OpenWith(std::unique_ptr<TObjOvercurrent> object,
                                const std::string& fileName) {
    BindObject(std::move(object), fileName, &TObjOvercurrent::FaultRegime);

    Object->LoadFromFile();
    // Cleared after loading, so the fault regime is built from zero current whatever the load left
    // in this field.
    Object->TestCurrent = 0;
    Object->BuildFaultRegime();

    ShowConfig();
    Object->FaultRegime.SetColors(Settings.DisplayColors);
    // Both configurations sent here are taken back in ModuleClosing.
    Object->Config.SendBinaryInputConfig();
    Object->Config.SendBinaryOutputConfig(false);

    SetupPointsGrid();
    ShowModuleWindow();

    CreatePreviews();
    Run = std::make_unique<TOvercurrentRun>(*Object, *this);
    // The active characteristic has to be chosen before the graphs are built from it.
    Object->SelectActiveCharacteristic();
    BuildCharacteristicGraphs(false);

    // The sample starts with the single-phase group, and the two fields must be set together: one
    // names the characteristic drawn, the other decides which radio button FillSettings checks.
    Object->ShownHIT = Object->HitLN;
    Object->ShownGroup = ocGroupLN;
    BuildSampleGraph();
    ApplyColors(false);
    FillSettings();
    Run->InstallLinkHandlers();
}

void TFormOvercurrent::CreatePreviews() {
    TObjOvercurrent& o = *Object;
    Preview = std::make_unique<TGraphPreview>(pboxPreview, LineEditReadout(edICursor),
                                              LineEditReadout(edTCursor), TDrawBounds{0, 0, 1, 1});
    SetupOvercurrentPreview(*Preview, o);
    CreateOvercurrentSeries(*Preview, o.Colors);
    // The widget gets a plain pointer; ownership stays with the Preview member.
    AttachPreview(pboxPreview, Preview.get());

    PreviewKZ = std::make_unique<TGraphPreview>(pboxPreviewKZ, TPreviewReadout{}, TPreviewReadout{},
                                                TDrawBounds{0, 0, 1, 1});
    // The scale is copied here because cbTypScaleChange reacts only to a new choice by the user,
    // and FillSettings sets just the combo box.
    PreviewKZ->AxisKind = o.ScaleType;
    PreviewKZ->MouseMode = pmmNone;
}

std::string TFormOvercurrent::SaveQuestionFileName() const {
    // Only the extension is replaced: an object read from relay.rio is offered as relay.OVC.
    return ChangeFileExt(ObjectFileName(), ".OVC");
}

int TFormOvercurrent::ReportPageCode() const {
    // Pages are compared by pointer and not by tab index, so hidden or inserted tabs do not affect
    // the result.
    QWidget* page = pageMain->currentWidget();
    if (page == pageConfig) return kOcReportConfig;
    if (page == pageTest) return kOcReportTest;
    return 0;
}

void TFormOvercurrent::ConfigureGraphics(QWidget* parent) {
    // The object is tested first because its colours are passed to the dialog. Any result other
    // than OK leaves the drawings as they are.
    if (Object && ExecuteConfigOC(Settings, Object->Colors, parent) == mrOk) ApplyColors(false);
}

bool TFormOvercurrent::ConfigurationShown() const {
    // This differs from ReportPageCode on the parameters page: the answer here is true, while the
    // page code there is 0.
    QWidget* page = pageMain->currentWidget();
    return page == pageConfig || page == pageParam;
}

void TFormOvercurrent::ApplyColors(bool forReport) {
    // Before CreatePreviews has run there is nothing to colour, so an early call does nothing.
    if (!Object || !Preview) return;
    TObjOvercurrent& o = *Object;
    if (forReport) {
        // The report branch touches only the characteristic preview and returns before any
        // repaint, so the sample, the AC diagram and the panels keep their screen colours. The
        // scope operator is needed because the member of the same name hides the free function.
        ApplyOvercurrentSeriesColors(*Preview, o.Colors, true);
        ::BuildCharacteristicGraphs(*Preview, o, true);
        return;
    }
    o.FaultRegime.SetColors(Settings.DisplayColors);
    ApplyOvercurrentSeriesColors(*Preview, o.Colors, false);
    if (PreviewKZ) PreviewKZ->UseColorSet(false);
    const TColor background = ConfigGraph.BackgroundColor;
    for (QWidget* w : std::initializer_list<QWidget*>{pboxPreview, pboxPreviewKZ, pnVectDiagram})
        SetPanelColors(w, background);
    BuildCharacteristicGraphs(false);
    BuildSampleGraph();
    // The time panel does not take over the background colour itself: white gives green on white,
    // and any other background, grey for instance, gives lime on black.
    const bool white = background == clWhite;
    SetPanelColors(pnTime, white ? clWhite : clBlack, white ? clGreen : clLime);
    RepaintPreview();
}

// ---- showing the object ----------------------------------------------------------------------

void TFormOvercurrent::FillSettings() {
    if (!Object) return;
    const TObjOvercurrent& o = *Object;
    // While the flag is set, handlers started by these changes return at once and do not write
    // half-filled values back into the object.
    filling_ = true;
    cbTypKZ->setCurrentIndex(o.FaultType);
    cbTol->setChecked(o.Tolerance.ShowBand);
    for (int e = 0; e < kOcEditCount; ++e)
        edits[static_cast<size_t>(e)]->setText(Q(OvercurrentFieldText(o, e)));
    cbDirectional->setChecked(o.Directional);
    cbDirectTA->setCurrentIndex(o.CTDirection);
    cbDirectTV->setCurrentIndex(o.VTDirection);
    cbTypScale->setCurrentIndex(o.ScaleType);
    cbUnit->setCurrentIndex(o.Units);
    cbNumContact->setCurrentIndex(o.ContactNumber);
    if (QAbstractButton* rb = GroupButton(o.ShownGroup)) rb->setChecked(true);
    filling_ = false;
    EnableDirectionControls(o.Directional);
    ShowUnitLabels();
    FillPointsGrid();
}

void TFormOvercurrent::EnableDirectionControls(bool enabled) {
    // The check box is left out of the list, since it must stay usable to switch the direction on
    // again.
    for (QWidget* w : std::initializer_list<QWidget*>{cbDirectTA, cbDirectTV, edUf, edUl, edAngleI})
        w->setEnabled(enabled);
}

void TFormOvercurrent::ShowUnitLabels() {
    // Without an object the labels fall back to relative units.
    const bool amperes = Object && Object->Units == 1;
    const QString axis = amperes ? "I, А" : "I, о.е";
    lbIKZ->setText(axis);
    lbIT->setText(axis);
    lbucI->setText(amperes ? "А" : "о.е");
    if (Preview) Preview->XUnit = amperes ? "А" : "о.е";
}

void TFormOvercurrent::ResetTestCurrent() {
    // Object, edit and marker are reset together so that they cannot disagree. The method needs a
    // bound object and does not repaint; that is left to the caller.
    Object->TestCurrent = 0;
    edITest->setText("0.000");
    if (Preview) Preview->ShowTestPoint = false;
}

// ---- edits -----------------------------------------------------------------------------------

void TFormOvercurrent::ShowEditResult(QLineEdit* edit, const TOcEditResult& r) {
    // The text is replaced before any message appears, so the edit already shows the resulting
    // value when the user reads it.
    edit->setText(Q(r.Text));
    for (const std::string& m : r.Messages) ShowError(m);
}

void TFormOvercurrent::edParamExit(QLineEdit* edit) {
    if (filling_ || !Object) return;
    int index = -1;
    for (int e = 0; e < kOcEditCount; ++e)
        if (edits[static_cast<size_t>(e)] == edit) index = e;
    if (index < 0) return;  // the read-outs share the handler and are ignored
    // The rules for the field lie in EditOvercurrentField. Its result carries the text to show,
    // the messages and the kind of refresh, so this handler needs no knowledge of single fields.
    const TOcEditResult r = EditOvercurrentField(*Object, index, edit->text().toStdString());
    ShowEditResult(edit, r);
    ApplyEditRefresh(edit, r);
}

void TFormOvercurrent::ApplyEditRefresh(QLineEdit* edit, const TOcEditResult& r) {
    TObjOvercurrent& o = *Object;
    switch (r.Refresh) {
        case TOcRefresh::None:
            break;
        case TOcRefresh::Characteristic:
            FillPointsGrid();
            BuildCharacteristicGraphs(false);
            RepaintPreview();
            break;
        // A new maximum time also affects the sample graph, and the test current is set back to
        // zero.
        case TOcRefresh::MaxTime:
            ResetTestCurrent();
            FillPointsGrid();
            BuildCharacteristicGraphs(false);
            BuildSampleGraph();
            RepaintPreview();
            break;
        case TOcRefresh::FaultRegime:
            // The edited field already has its text from ShowEditResult, so only its partner is
            // rewritten.
            if (edit == edUf) edUl->setText(Q(OvercurrentFieldText(o, oeUl)));
            if (edit == edUl) edUf->setText(Q(OvercurrentFieldText(o, oeUf)));
            o.BuildFaultRegime();
            break;
        case TOcRefresh::TestCurrent:
            UpdateTestCurrentMarker();
            RepaintPreview();
            o.BuildFaultRegime();
            break;
    }
}

void TFormOvercurrent::edCfgRangeExit(int tag) {
    // The base handles the edit first, so the range flag and the limits below are read after it
    // has finished.
    TFormVectorsAC::edCfgRangeExit(tag);
    if (!Object) return;
    TObjOvercurrent& o = *Object;
    if (ACRangeChanged) o.PreFaultRegime.SetRangeFromConfig(true);
    // The entered test current is dropped and not rescaled to the new nominal value.
    if (tag == reINom) {
        ResetTestCurrent();
        FillPointsGrid();
        BuildCharacteristicGraphs(false);
        BuildSampleGraph();
        RepaintPreview();
    } else if (tag == reUmax) {
        // The voltage is only ever lowered: at 100 with a new limit of 80 it becomes 80 and the
        // controls are refilled, while 60 stays as it is.
        if (o.PhaseVoltage > o.MaxPhaseVoltage()) {
            o.PhaseVoltage = o.MaxPhaseVoltage();
            FillSettings();
        }
    } else if (tag == reImax) {
        // The two currents are limited independently. With a pre-fault current of 12, a test
        // current of 15 and a new limit of 10, both become 10. Only the test current also moves
        // the marker and rebuilds the fault regime.
        if (o.PreFaultCurrent > o.MaxCurrent()) {
            o.PreFaultCurrent = o.MaxCurrent();
            FillSettings();
        }
        if (o.TestCurrent > o.MaxCurrent()) {
            o.TestCurrent = o.MaxCurrent();
            FillSettings();
            UpdateTestCurrentMarker();
            RepaintPreview();
            o.BuildFaultRegime();
        }
        // Grid and graphs are rebuilt even if neither current had to be limited.
        FillPointsGrid();
        BuildCharacteristicGraphs(false);
        RepaintPreview();
    }
}

// ---- choices ---------------------------------------------------------------------------------

void TFormOvercurrent::cbDirectionalClick() {
    if (filling_ || !Object) return;
    Object->Directional = cbDirectional->isChecked();
    EnableDirectionControls(Object->Directional);
    Object->BuildFaultRegime();
}

void TFormOvercurrent::cbDirectTAChange(int index) {
    if (!filling_ && Object) Object->CTDirection = index;
}

void TFormOvercurrent::cbDirectTVChange(int index) {
    if (!filling_ && Object) Object->VTDirection = index;
}

void TFormOvercurrent::cbTolClick() {
    if (filling_ || !Object) return;
    Object->Tolerance.ShowBand = cbTol->isChecked();
    BuildCharacteristicGraphs(false);
    RepaintPreview();
}

void TFormOvercurrent::cbNumContactChange(int index) {
    if (!filling_ && Object) Object->ContactNumber = index;
}

void TFormOvercurrent::cbTypKZChange(int index) {
    // activated also comes when the same item is picked again; returning here keeps the measured
    // results in that case.
    if (filling_ || !Object || index == Object->FaultType) return;
    TObjOvercurrent& o = *Object;
    ResetTestCurrent();
    o.FaultType = index;
    // The fault type decides which characteristic is active, so this has to follow the assignment
    // above and precede the fitting of the maximum time to that characteristic.
    o.SelectActiveCharacteristic();
    o.BuildFaultRegime();
    FitMaxTimeToCharacteristic(o);
    // The fitting may change the maximum time in the object without passing through the edit, so
    // its text is renewed here.
    edTMax->setText(Q(OvercurrentFieldText(o, oeTMax)));
    // The stored results belong to the previous fault type and must not be judged against the new
    // characteristic.
    o.ClearResults(0);
    FillPointsGrid();
    BuildCharacteristicGraphs(false);
    RepaintPreview();
}

void TFormOvercurrent::rbGroupClick(int32_t group) {
    // Only the sample changes with the group. The active characteristic follows the fault type, so
    // test points and results stay untouched.
    if (filling_ || !Object || Object->ShownGroup == group) return;
    Object->ShownGroup = group;
    Object->SelectShownCharacteristic();
    BuildSampleGraph();
}

void TFormOvercurrent::btLibHITClick() {
    if (!Object || !LibraryDialog) return;
    TObjOvercurrent& o = *Object;
    // Starts as "nothing chosen", so a dialog that leaves it alone and returns OK clears the
    // assignment.
    int index = -1;
    const int result =
        LibraryDialog(o.Library, index, o.ScaleType, o.Colors.Item(occCurve), o.MaxTime);
    // The dialog works on the library itself, so entries can be gone even after a cancel. The
    // assignments are plain pointers into the library, and this call must run whatever the result
    // and before they are used again.
    const bool dropped = o.DropMissingAssignments();
    const bool confirmed = result == mrOk;
    // An index outside the library removes the group's assignment. With three entries, 2 assigns
    // the last one, while -1 or 3 stores null.
    if (confirmed)
        if (THITRef* a = o.GroupAssignment(o.ShownGroup))
            *a = index >= 0 && index < static_cast<int>(o.Library.size())
                     ? o.Library[static_cast<size_t>(index)].get()
                     : nullptr;
    // The assignments are unchanged here, so results and test current are kept. The graphs are
    // still redrawn, because the dialog had access to the library they are drawn from.
    if (!confirmed && !dropped) {
        BuildSampleGraph();
        BuildCharacteristicGraphs(false);
        RepaintPreview();
        return;
    }
    ResetTestCurrent();
    // Both selections are renewed because an assignment can have changed for the shown group, the
    // active one or both.
    o.SelectShownCharacteristic();
    o.SelectActiveCharacteristic();
    FitMaxTimeToCharacteristic(o);
    edTMax->setText(Q(OvercurrentFieldText(o, oeTMax)));
    o.ClearResults(0);
    FillPointsGrid();
    BuildSampleGraph();
    BuildCharacteristicGraphs(false);
    RepaintPreview();
}

void TFormOvercurrent::cbTypScaleChange(int index) {
    if (filling_ || !Object || index == Object->ScaleType) return;
    Object->ScaleType = index;
    // Only the axes change and the series keep their values, so a repaint is enough and no graph
    // is rebuilt.
    for (TGraphPreview* p : {Preview.get(), PreviewKZ.get()})
        if (p) {
            p->AxisKind = index;
            p->Paint();
        }
}

void TFormOvercurrent::cbUnitChange(int index) {
    if (filling_ || !Object || index == Object->Units) return;
    TObjOvercurrent& o = *Object;
    o.Units = index;
    ShowUnitLabels();
    ResetTestCurrent();
    // The mark is hidden and not converted to the new unit. The selected-point circle is placed
    // anew instead, which needs an active characteristic and at least one point.
    if (Preview) Preview->ShowMark = false;
    if (o.ActiveHIT && !o.Points.empty()) PlaceSelectedCircle();
    BuildCharacteristicGraphs(false);
    BuildSampleGraph();
    RepaintPreview();
}

// ---- closing ---------------------------------------------------------------------------------

void TFormOvercurrent::ModuleClosing() {
    // The link module may already be gone when the window closes, so it is tested first.
    if (DataModuleCom) {
        DataModuleCom->ClearBinaryInputConfig();
        DataModuleCom->ClearBinaryOutputConfig();
    }
}
