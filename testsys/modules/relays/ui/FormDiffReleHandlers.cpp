// The differential window's life and settings: the opener, the main window's calls (caption,
// colours, protocol), filling the controls, the edits and choices of the configuration and
// parameter pages, the test kind, and closing.

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>

#include "graphlib/config/ConfigGraph.h"
#include "graphlib/core/TextUtils.h"
#include "graphlib/drawing/ui/ScrollTimeWidget.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "platform/qt/QtText.h"
#include "testsys/modules/relays/DifferentialGraphs.h"
#include "testsys/modules/relays/ui/FormConfigDiffRele.h"
#include "testsys/modules/relays/ui/FormCoordDiffH.h"
#include "testsys/modules/relays/ui/FormDiffH.h"
#include "testsys/modules/relays/ui/FormDiffRele.h"
#include "testsys/modules/relays/ui/RelayModuleClose.h"
#include "testsys/modules/relays/ui/RelayModuleOpen.h"
#include "testsys/regimes/VectDiagram.h"
#include "testsys/regimes/ui/DiagramDirectControlsQt.h"
#include "testsys/shell/link/DataModuleCom.h"
#include "testsys/shell/settings/Settings.h"
#include "testsys/testwin/ui/DataModPreview.h"
#include "testsys/testwin/ui/GraphPreviewWidget.h"
#include "testsys/testwin/ui/PageWidgets.h"

// Keeps the pointer to the open window and moves values between the controls and the relay object
// behind them. OpenWith binds and loads the object, creates the preview and the run that refer to
// it, then fills and shows the window; the destructor takes these apart in reverse dependency. An
// edit or choice is written to the object first, and then the graphs, the point grid or the placed
// point are refreshed as needed. The flag filling_ is raised while code sets controls, and
// handlers that test it return at once.
TFormDiffRele* FormDiffRele = nullptr;

namespace {

// One click changes the frequency by one unit of the second decimal, which matches the two digits
// used for rounding and display in sbFSClick.
constexpr double kFrequencyStep = 0.01;

}  // namespace

TFormDiffRele::~TFormDiffRele() {
    // Cleared only if it still points to this window, so destroying another instance would not
    // lose the open one.
    if (FormDiffRele == this) FormDiffRele = nullptr;
    // The run and the previews go before the object they refer to.
    Run.reset();
    BiasPreview.reset();
    PreviewGH.reset();
    PreviewHH.reset();
    // VectHarmonic points into the object, which is held by the base class and so outlives this
    // body. The shared pointers are dropped here, before the object goes.
    UnbindVectDiagram(VectDiagram);
    VectDiagram = nullptr;
    VectHarmonic = nullptr;
}

// ---- opening ---------------------------------------------------------------------------------

TFormDiffRele*& TFormDiffRele::OpenWindow() {
    // Returned by reference, so a caller can set the pointer as well as read it.
    return FormDiffRele;
}

TFormDiffRele* OpenDiffReleModule(const std::string& fileName) {
    return OpenSingleModule<TFormDiffRele, TObjDifferential>(FormDiffRele, fileName);
}

void TFormDiffRele::OpenWith(std::unique_ptr<TObjDifferential> object,
                             const std::string& fileName) {
    // The address is taken before the move, which leaves object empty. Moving a unique_ptr hands
    // over ownership without relocating the object, so the pointer stays valid.
    VectHarmonic = &object->Harmonic;
    BindObject(std::move(object), fileName, &TObjDifferential::Diagram);
    // Both dialog hooks are set unconditionally, so a replacement has to be assigned after
    // OpenWith; one assigned earlier is overwritten.
    CharacteristicDialog = [this](int kind, TColor color, TLibDiffHaracter& c, double fNom) {
        return ExecuteDiffH(kind, color, c, fNom, this);
    };
    PointDialog = [this](int kind, int mode, double& first, double& second) {
        return ExecuteCoordDiffH(kind, mode, first, second, this);
    };

    // Everything below reads the object, so loading has to come first.
    Object->LoadFromFile();

    ShowConfig();
    Object->Diagram.SetColors(Settings.DisplayColors);
    SetupCharacteristicLists();

    // Must exist before SetTestKind and ApplyColors: the first skips the preview setup without it,
    // and the second returns without doing anything.
    BiasPreview =
        std::make_unique<TGraphPreview>(pboxPreviewH, LineEditReadout(edIbiasView),
                                        LineEditReadout(edIdiffView), TDrawBounds{0, 0, 0, 0});
    CreateDifferentialSeries(*BiasPreview);
    AttachPreview(pboxPreviewH, BiasPreview.get());
    // The run gets the object and this window, as its view, by reference, which is why the
    // destructor resets it first.
    Run = std::make_unique<TDifferentialRun>(*Object, *this);

    // Passing the object's own kind back in corrects an unknown value and brings captions, preview
    // and grid columns into line with it.
    SetTestKind(Object->TestKind);
    FillSettings();
    ApplyColors(false);
    BuildCharacteristicGraphs();
    PlaceCurrentPoint();
    ShowModuleWindow();
    RepaintPreview();
    // Comes last, when the controls, preview and graphs that the run reports to are ready.
    Run->InstallLinkHandlers();
}

int TFormDiffRele::ReportPageCode() const {
    QWidget* page = pageMain->currentWidget();
    if (page == pageConfig || page == pageParam) return kDiffReportConfig;
    if (page == pageTest) return kDiffReportTest;
    return 0;
}

bool TFormDiffRele::HasReportContent() const {
    // Only the test page can answer false. Pages with code 0 also give true, so this result alone
    // does not mean that the page has a report.
    return ReportPageCode() != kDiffReportTest || (Object && !Object->ActivePoints().empty());
}

void TFormDiffRele::ConfigureGraphics(QWidget* parent) {
    // The dialog works on the object's own colours; the window is recoloured only when it is
    // closed with OK.
    if (Object && ExecuteConfigDiffRele(Settings, Object->Colors, parent) == mrOk)
        ApplyColors(false);
}

void TFormDiffRele::ApplyColors(bool forReport) {
    if (!Object || !BiasPreview) return;
    TObjDifferential& o = *Object;
    // The report branch changes nothing but the test preview and its points, so a later call with
    // false, which sets both again, is enough to undo it.
    if (forReport) {
        ApplyDifferentialColors(*BiasPreview, o.Colors, true);
        FillPointsSeries(true);
        return;
    }
    o.Diagram.SetColors(Settings.DisplayColors);
    ApplyDifferentialColors(*BiasPreview, o.Colors, false);
    for (TGraphPreview* p : {PreviewGH.get(), PreviewHH.get()}) {
        // A library preview may not exist yet, or may have no series; both cases are skipped,
        // since front() needs a non-empty list.
        if (!p) continue;
        p->UseColorSet(false);
        p->MarkColor = o.Colors.Cell(dcSelectedPoint);
        if (!p->Series.empty()) {
            p->Series.front()->Color = o.Colors.Cell(dcCurve);
            // Points carry a colour of their own, so recolouring the series alone would leave them
            // in the old one.
            for (TPreviewPoint& q : p->Series.front()->Points) q.Color = o.Colors.Cell(dcCurve);
        }
    }
    FillPointsSeries(false);
    const TColor background = ConfigGraph.BackgroundColor;
    for (QWidget* w : std::initializer_list<QWidget*>{pboxPreviewH, pboxPreviewGH, pboxPreviewHH,
                                                      pnVectDiagram, pnI})
        SetPanelColors(w, background);
    TFormVectorsAC::ApplyLabelColors();
    TFormPHarmonic::ApplyLabelColors();
    const bool white = background == clWhite;
    // The time panel knows two looks: green on white for a white background, lime on black for
    // every other, so a grey background also gives a black panel.
    SetPanelColors(pnTime, white ? clWhite : clBlack, white ? clGreen : clLime);
    for (TGraphPreview* p : {PreviewGH.get(), PreviewHH.get(), BiasPreview.get()})
        if (p) p->Paint();
    pbGarI->update();
}

// ---- showing the object ----------------------------------------------------------------------

void TFormDiffRele::SetTestKind(int kind) {
    if (!Object) return;
    // Any value other than dtHarmonic becomes dtBias, so the rest of the window has just two kinds
    // to deal with.
    Object->TestKind = kind == dtHarmonic ? dtHarmonic : dtBias;
    const bool harmonic = Object->TestKind == dtHarmonic;
    lbIBiasTest->setText(harmonic ? "Inf / Iдиф:" : "Iт:");
    lbIBiasCoord->setText(harmonic ? "Inf / Iдиф:" : "Iт:");
    lbIBiasTestU->setText(harmonic ? "%" : "о.е");
    lbIBiasCoordU->setText(harmonic ? "%" : "о.е");
    lbIbiasG->setText(harmonic ? "Inf / Iдиф, %" : "Iт, о.е");
    if (BiasPreview) SetupDifferentialPreview(*BiasPreview, Object->TestKind);
    SetupPointsGrid(Object->TestKind);
}

void TFormDiffRele::FillSettings() {
    if (!Object) return;
    const TObjDifferential& o = *Object;
    filling_ = true;
    edTypRele->setText(Q(o.ParamRele.Type));
    edNoteRele->setText(Q(o.ParamRele.Note));
    edLocationRele->setText(Q(o.ParamRele.Location));
    edNomValue->setText(Q(o.ParamRele.Nominal));
    cbTypConect1->setCurrentIndex(o.TypConect1);
    cbTypConect2->setCurrentIndex(o.TypConect2);
    cbNumContact->setCurrentIndex(o.NumContact);
    cbTypBias->setCurrentIndex(o.Bias.TypBias);
    // The divisor occurs in the two sum formulas only; cbTypBiasChange applies the same rule when
    // the formula changes.
    edits[deDivisor]->setEnabled(o.Bias.TypBias == bfSum || o.Bias.TypBias == bfAbsSum);
    cbVisibleTol->setChecked(o.Tolerance.VisibleTol);
    // The index that selects the text here is the one edParamExit passes to EditDifferentialField,
    // so display and editing refer to the same field.
    for (int e = 0; e < kDiffEditCount; ++e)
        edits[static_cast<size_t>(e)]->setText(Q(DifferentialFieldText(o, e)));
    // The flag is lowered outright, not restored to its earlier value, so a caller that raised it
    // cannot count on it after this call.
    filling_ = false;
}

// ---- edits -----------------------------------------------------------------------------------

void TFormDiffRele::edParamTextExit(QLineEdit* edit) {
    if (filling_ || !Object) return;
    TParamRele& p = Object->ParamRele;
    // The text is stored exactly as typed, and nothing else is refreshed.
    const std::string text = S(edit->text());
    if (edit == edTypRele) p.Type = text;
    if (edit == edNoteRele) p.Note = text;
    if (edit == edLocationRele) p.Location = text;
    if (edit == edNomValue) p.Nominal = text;
}

void TFormDiffRele::edParamExit(QLineEdit* edit) {
    if (filling_ || !Object) return;
    // Stays -1 for an edit that is not in the table, and the call then ends without touching the
    // object.
    int index = -1;
    for (int e = 0; e < kDiffEditCount; ++e)
        if (edits[static_cast<size_t>(e)] == edit) index = e;
    if (index < 0) return;
    const TDiffEditResult r = EditDifferentialField(*Object, index, S(edit->text()));
    // The returned text replaces the typed one before any message appears, so the edit already
    // shows it while the user reads the error.
    edit->setText(Q(r.Text));
    for (const std::string& m : r.Messages) ShowError(m);
    ApplyEditRefresh(r);
}

void TFormDiffRele::ApplyEditRefresh(const TDiffEditResult& r) {
    // Each case runs only the refreshes named by its value. There is no default, so a new
    // TDiffRefresh value does nothing until it gets a case here.
    switch (r.Refresh) {
        case TDiffRefresh::None:
            break;
        case TDiffRefresh::Graphs:
            BuildCharacteristicGraphs();
            RepaintPreview();
            break;
        case TDiffRefresh::Grid:
            FillPointsGrid();
            break;
        case TDiffRefresh::GridAndPoint:
            FillPointsGrid();
            PlaceCurrentPoint();
            break;
        case TDiffRefresh::Point:
            PlaceCurrentPoint();
            break;
        case TDiffRefresh::GraphsAndPoint:
            BuildCharacteristicGraphs();
            RepaintPreview();
            PlaceCurrentPoint();
            break;
    }
}

// ---- choices ---------------------------------------------------------------------------------

void TFormDiffRele::cbTypConect1Change(int index) {
    // The combo box also signals when the current item is chosen again; comparing with the stored
    // index avoids placing the same point twice.
    if (filling_ || !Object || index == Object->TypConect1) return;
    Object->TypConect1 = index;
    PlaceCurrentPoint();
}

void TFormDiffRele::cbTypConect2Change(int index) {
    if (filling_ || !Object || index == Object->TypConect2) return;
    Object->TypConect2 = index;
    PlaceCurrentPoint();
}

void TFormDiffRele::cbNumContactChange(int index) {
    // The stored number is zero-based, as FillSettings expects: choosing "3" stores 2.
    if (!filling_ && Object) Object->NumContact = index;
}

void TFormDiffRele::cbTypBiasChange(int index) {
    if (filling_ || !Object || index == Object->Bias.TypBias) return;
    Object->Bias.TypBias = index;
    edits[deDivisor]->setEnabled(index == bfSum || index == bfAbsSum);
    // The arm currents follow the formula at once: the grid and the point on the test set.
    FillPointsGrid();
    PlaceCurrentPoint();
}

void TFormDiffRele::sbFSClick(bool up) {
    if (!Object) return;
    double& f = Object->Config.FreqNom;
    const double next = up ? f + kFrequencyStep : f - kFrequencyStep;
    // The margin of 1e-9 absorbs binary rounding: with a limit of 70, a sum of 70.00000000000001
    // still counts as reaching it. A step beyond the limit leaves the frequency as it was.
    // Rounding to two digits keeps repeated clicks from building up an error.
    if (up ? next <= DeviceRangeTable.FreqMax + 1e-9 : next >= DeviceRangeTable.FreqMin - 1e-9)
        f = RoundToDigits(next, 2);
    edits[deFS]->setText(Q(FormatFixed(f, 2)));
}

void TFormDiffRele::cbVisibleTolClick() {
    if (filling_ || !Object) return;
    Object->Tolerance.VisibleTol = cbVisibleTol->isChecked();
    // The tolerance band is built together with the curves, so showing or hiding it takes a full
    // rebuild and a repaint.
    BuildCharacteristicGraphs();
    RepaintPreview();
}

void TFormDiffRele::pageHaracterChange(int index) {
    if (filling_ || !Object) return;
    SetTestKind(index == 1 ? dtHarmonic : dtBias);
    // The point grid now belongs to the other kind, so the selection returns to the first cell.
    // The flag silences the selection handler, because the calls below refresh everything once.
    filling_ = true;
    sgPointsTest->setCurrentCell(0, 0);
    filling_ = false;
    FillSettings();
    BuildCharacteristicGraphs();
    RepaintPreview();
    PlaceCurrentPoint();
}

void TFormDiffRele::pageMainChange(int) {
    // The rebuild happens only on entering the test page, so it picks up what was changed on the
    // others. The null checks cover tab changes that arrive before OpenWith has finished.
    if (pageMain->currentWidget() != pageTest || !Object || !BiasPreview) return;
    BuildCharacteristicGraphs();
    RepaintPreview();
}
