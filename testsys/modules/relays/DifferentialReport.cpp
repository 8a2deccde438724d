// The differential test's protocol pages filled from the test object.

#include "testsys/modules/relays/DifferentialReport.h"

#include <cmath>
#include <memory>

#include "graphlib/core/TextUtils.h"
#include "testsys/modules/relays/FormReportConfigDiff.h"
#include "testsys/modules/relays/FormReportTestDiff.h"
#include "testsys/modules/relays/RelayReportParts.h"

// Turns the differential test object into two protocol pages, one with the settings and one with
// the results, and appends them to the caller's list. The object is only read: times and verdicts
// are printed as the run stored them, and nothing is judged again here. Both page methods allocate
// a page, start it with StartRelayPage, fill its fields and hand over ownership last. The results
// page takes its table from DifferentialResultLines, whose columns depend on TestKind.
std::vector<std::string> DifferentialResultLines(const TObjDifferential& o) {
    std::vector<std::string> lines;
    const double limit = o.MaxArmCurrent();
    // The magnitude is tested but the sign is printed: with a limit of 10, -12 gives the Imax text
    // and -8 prints as -8.000. That text is 10 characters long, like the number it replaces, so
    // the columns stay aligned.
    const auto current = [&](double i) {
        return std::fabs(i) > limit ? std::string("    > Imax") : ReportField(i, 10, 3);
    };
    const auto& points = o.ActivePoints();
    for (size_t k = 0; k < points.size(); ++k) {
        const TPointTestDiff& p = points[k];
        std::vector<std::string> fields = {ReportField(static_cast<double>(k + 1), 3, 0),
                                           ReportField(p.IBias, 10, 3), ReportField(p.IDiff, 10, 3),
                                           current(p.I1), current(p.I2)};
        if (o.TestKind != dtHarmonic) {
            // An expected time of -1 means there is none, while 0 is still printed as a number.
            fields.push_back(p.TUst == -1 ? ReportBlank(10) : ReportField(p.TUst, 10, 3));
            // The run stores 0 when the relay did not trip, so only a positive time is a
            // measurement.
            fields.push_back(p.TimeTrip > 0 ? ReportField(p.TimeTrip, 10, 3) : ReportBlank(10));
        }
        fields.push_back(PointResultMark(p.Result));
        lines.push_back(ReportJoin(fields));
    }
    return lines;
}

void TObjDifferential::AddConfigReport(TReportComment comments, TReportPages& reports) const {
    auto page = std::make_unique<TFormReportConfigDiff>();
    StartRelayPage(*page, comments);
    TFormReportConfigDiff& p = *page;
    p.rlbStation->Text = FitToWidth(Config.NameStation, 59);
    p.rlbFider->Text = FitToWidth(Config.NameFider, 59);
    p.rlbDevice->Text = FitToWidth(Config.NameDevice, 59);
    p.rlbTypRele->Text = ParamRele.Type;
    p.rlbNoteRele->Text = ParamRele.Note;
    p.rlbLocationRele->Text = ParamRele.Location;
    p.rlbNomValue->Text = ParamRele.Nominal;
    GetPhaseName(TypConect1, p.rlbConectI1->Text);
    GetPhaseName(TypConect2, p.rlbConectI2->Text);
    // NumContact counts from 0, the page from 1: input 0 prints as 1.
    p.rlbNumberContact->Text = std::to_string(NumContact + 1);
    p.rlbfNom->Text = ReportField(Config.FreqNom, 7, 2);
    p.rlbTolRI->Text = ReportField(Tolerance.TolIDiffR, 8, 3);
    p.rlbTolAI->Text = ReportField(Tolerance.TolIDiffA, 8, 3);
    p.rlbTolRT->Text = ReportField(Tolerance.TolTDiffR, 8, 3);
    p.rlbTolAT->Text = ReportField(Tolerance.TolTDiffA, 8, 3);
    p.rlbTolRIH->Text = ReportField(Bias.TolIHarmR, 8, 3);
    p.rlbTolAIH->Text = ReportField(Bias.TolIHarmA, 8, 3);
    p.rlbIdiffmin->Text = ReportField(IdiffMin, 8, 3);
    p.rlbIdiffmax->Text = ReportField(IdiffMax, 8, 3);
    p.rlbTdiffmin->Text = ReportField(TdiffMin, 8, 3);
    p.rlbTdiffmax->Text = ReportField(TdiffMax, 8, 3);
    GetBiasFormulaName(Bias.TypBias, p.rlbTypH->Text);
    // The maximum and minimum formulas print no divisor.
    p.rlbD->Text =
        Bias.TypBias == bfMax || Bias.TypBias == bfMin ? "" : ReportField(Bias.Divisor, 5, 1);
    p.rlbAngleI2vI1->Text = ReportField(AngleI2vsI1, 8, 2);
    // The reference p stays valid only as long as the page in the list, so the fields are filled
    // before this move.
    reports.push_back(std::move(page));
}

void TObjDifferential::AddTestReport(TReportComment comments, TGraphPreview* preview,
                                     TReportPages& reports) const {
    auto page = std::make_unique<TFormReportTestDiff>();
    StartRelayPage(*page, comments);
    TFormReportTestDiff& p = *page;
    p.rlbInom1->Text = ReportField(Windings[0].IBase, 8, 3);
    p.rlbInom2->Text = ReportField(Windings[1].IBase, 8, 3);

    // The graph is taken from the preview as it stands; nothing here fills or recolours it
    // beforehand.
    p.rimH->Picture = PreviewPicture(preview, kDiffPictureWidthPx, kDiffPictureHeightPx);

    const bool harmonic = TestKind == dtHarmonic;
    p.rlbIDiff->Text = "Iдиф, о.е";
    p.rlbIBias->Text = harmonic ? "Inf / Iдиф, %" : "Iт, о.е";
    // One flag enables exactly one band and also picks the memo and the bias caption, so these
    // choices must change together.
    p.rbandHH->Enabled = harmonic;
    p.rbandGH->Enabled = !harmonic;
    (harmonic ? p.rmResultHH : p.rmResultGH)->Lines = DifferentialResultLines(*this);
    p.rlbNameControl->Text = FitToWidth(Config.NameControl, 50);
    reports.push_back(std::move(page));
}
