// The synchronizer's protocol pages filled from the test object.

#include <memory>

#include "graphlib/core/TextUtils.h"
#include "testsys/modules/synchro/FormReportConfigSyn.h"
#include "testsys/modules/synchro/FormReportTestSyn.h"
#include "testsys/modules/synchro/ObjSynchro.h"
#include "testsys/modules/synchro/SynchroReportLines.h"
#include "testsys/shell/report/ReportMetafile.h"
#include "testsys/testwin/GraphPreview.h"

namespace {

// Builds the synchronizer's protocol pages from the settings and points of the test object. Each
// TObjSynchro method here makes one page, stamps it with comment and date, fills its labels and
// appends it to the caller's list, which then owns it. The test and trajectory pages share a head
// with the mode, system 1 and the plane picture; their table rows come from the line builders of
// SynchroReportLines.
std::string W(double x, int width, int decimals) {
    return FormatFloatWidth(x, width, decimals);
}

// Lets a naming function that writes into its second argument be used as an expression; the text
// stays empty if the function writes nothing.
std::string Name(void (*naming)(int32_t, std::string&), int32_t code) {
    std::string text;
    naming(code, text);
    return text;
}

/// The common start of a page: the comment and the date.
void StartPage(TFormReport& page, TReportComment comments) {
    page.SetComment(comments);
    page.StampDateTime();
}

/// The mode, system 1 and the picture of the plane, drawn by the preview when given.
void FillTestHead(TFormReportSynBase& page, const TObjSynchro& o, TGraphPreview* preview) {
    page.rlbRegimTest->Text = SynchroModeReportName(o.Mode);
    page.rlbU1->Text = W(o.U1, 7, 2);
    page.rlbPhi1->Text = W(o.Phi1, 7, 2);
    page.rlbF1->Text = W(o.F1, 7, 3);
    auto picture = std::make_shared<TReportMetafile>();
    // Without a preview the page still gets a picture of this size, left undrawn.
    picture->Width = kSynchroPictureWidthPx;
    picture->Height = kSynchroPictureHeightPx;
    if (preview) {
        // The preview borrows the metafile for this one paint; the target is cleared so that it
        // keeps no pointer to the page's picture.
        preview->TargetMetafile = picture.get();
        preview->Paint();
        preview->TargetMetafile = nullptr;
    }
    page.rimWindowSynchro->Picture = std::move(picture);
}

}  // namespace

void TObjSynchro::AddConfigReport(TReportComment Comments, TReportPages& Reports) const {
    auto page = std::make_unique<TFormReportConfigSyn>();
    StartPage(*page, Comments);
    TFormReportConfigSyn& p = *page;
    p.rlbStation->Text = FitToWidth(Config.NameStation, 59);
    p.rlbFider->Text = FitToWidth(Config.NameFider, 59);
    p.rlbDevice->Text = FitToWidth(Config.NameDevice, 59);
    p.rlbUmaxf->Text = W(Config.RangeAC.URange.Max, 7, 2);
    p.rlbImax->Text = W(Config.RangeAC.IRange.Max, 6, 2);
    p.rlbfNom->Text = W(Config.FreqNom, 6, 2);
    p.rlbUNom->Text = W(Config.RangeAC.URange.Default, 7, 2);
    p.rlbUSys1->Text = Name(VoltageOutputName, UOutSys1);
    p.rlbUSys2->Text = Name(VoltageOutputName, UOutSys2);
    p.rlbUSys1_2->Text = Name(SecondVoltageOutputName, UOutSys1Second);
    p.rlbUSys2_2->Text = Name(SecondVoltageOutputName, UOutSys2Second);
    // Inputs and outputs are stored counting from 0 and printed counting from 1: an InUUp of 0
    // shows as 1, and an index of -1 shows as 0.
    p.rlbUH->Text = std::to_string(InUUp + 1);
    p.rlbUL->Text = std::to_string(InUDown + 1);
    p.rlbfH->Text = std::to_string(InFUp + 1);
    p.rlbfL->Text = std::to_string(InFDown + 1);
    p.rlbQ->Text = std::to_string(InCBClose + 1);
    p.rlbStart->Text = std::to_string(OutStart + 1);
    p.rlbDown->Text = std::to_string(OutRelease + 1);
    p.rlbdUmin->Text = W(dUmin, 7, 2);
    p.rlbdUmax->Text = W(dUmax, 7, 2);
    p.rlbdfMin->Text = W(dfmin, 7, 3);
    p.rlbdfMax->Text = W(dfmax, 7, 3);
    p.rlbAngleTrip->Text = W(CloseAngle, 7, 2);
    p.rlbDdfMin->Text = W(DeadZoneInner, 7, 3);
    p.rlbDdfMax->Text = W(DeadZoneOuter, 7, 3);
    p.rlbTolRU->Text = W(UTolRel, 7, 2);
    p.rlbTolAU->Text = W(UTolAbs, 7, 2);
    p.rlbTolRF->Text = W(FTolRel, 7, 2);
    // Three decimals, because this tolerance can be small: the import's fallback of 0.003 would
    // read 0.00 with two.
    p.rlbTolAF->Text = W(FTolAbs, 7, 3);
    p.rlbTolRAngle->Text = W(AngleTolRel, 7, 2);
    p.rlbTolAAngle->Text = W(AngleTolAbs, 7, 2);
    p.rlbABCSys1->Text = Name(PhaseSequenceName, PhaseSequence1);
    p.rlbNUSys1->Text = Name(PhaseSystemName, PhaseSystem1);
    p.rlbABCSys2->Text = Name(PhaseSequenceName, PhaseSequence2);
    p.rlbNUSys2->Text = Name(PhaseSystemName, PhaseSystem2);
    p.rlbTtrip->Text = W(CBCloseTime, 7, 3);
    p.rlbShiftFaz->Text = W(PhaseShift, 7, 2);
    p.rlbSygnal->Text = Name(OutputSignalName, OutputSignal);
    Reports.push_back(std::move(page));
}

void TObjSynchro::AddTestReport(TReportComment Comments, TGraphPreview* Preview,
                                TReportPages& Reports, TDataGraph* /*PointsSeries*/) const {
    auto page = std::make_unique<TFormReportTestSyn>();
    StartPage(*page, Comments);
    TFormReportTestSyn& p = *page;
    // Any mode but the two models takes the window layout. The same flag picks the band to switch
    // off and later the table to fill, so the two choices must stay in step.
    const bool model = Mode == smLinearModel || Mode == smNonlinearModel;
    if (!model) {
        p.rbandModel->Enabled = false;
        p.rlbSpeed->Visible = false;
        for (TReportItem* item : p.RateItems) item->Visible = false;
    } else {
        p.rbandWindow->Enabled = false;
        p.rlbdUdt->Text = W(dUdt, 7, 3);
        p.rlbdfdt->Text = W(dfdt, 7, 3);
    }
    if (Mode == smNonlinearModel) {
        p.rlbTurbine->Visible = p.rlbGenerator->Visible = true;
        const auto params = ModelParams.ToArray();
        // Captions and values are indexed by the parameter's place in ToArray, so both need at
        // least as many entries, in the same order.
        for (size_t k = 0; k < params.size(); ++k) {
            p.ModelCaptions[k]->Visible = p.ModelValues[k]->Visible = true;
            p.ModelValues[k]->Text = W(params[k], 7, 2);
        }
    }
    FillTestHead(p, *this, Preview);
    if (model)
        p.rmTPM->Lines = ModelTableLines(*this);
    else
        p.rmTP->Lines = WindowTableLines(*this);
    p.rlbNameControl->Text = FitToWidth(Config.NameControl, 50);
    Reports.push_back(std::move(page));
}

void TObjSynchro::AddManualReport(TReportComment Comments, TGraphPreview* Preview,
                                  TReportPages& Reports, TDataGraph* /*PointsSeries*/) const {
    auto page = std::make_unique<TFormReportManualSyn>();
    StartPage(*page, Comments);
    TFormReportManualSyn& p = *page;
    FillTestHead(p, *this, Preview);
    // Replaces the mode text FillTestHead has just written from o.Mode, so it must stay after that
    // call.
    p.rlbRegimTest->Text = SynchroModeReportName(smTrajectory);
    ManualTableLines(*this, p.rmTP1->Lines, p.rmTP2->Lines);
    p.rlbNameControl->Text = FitToWidth(Config.NameControl, 50);
    Reports.push_back(std::move(page));
}
