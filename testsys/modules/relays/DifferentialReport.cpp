// The differential test's protocol pages filled from the test object.

#include "testsys/modules/relays/DifferentialReport.h"

#include <cmath>
#include <memory>

#include "graphlib/core/TextUtils.h"
#include "testsys/modules/relays/FormReportConfigDiff.h"
#include "testsys/modules/relays/FormReportTestDiff.h"
#include "testsys/shell/ReportMetafile.h"
#include "testsys/testwin/GraphPreview.h"

namespace {

std::string W(double x, int width, int decimals) {
    return FormatFloatWidth(x, width, decimals);
}
std::string Blank(int width) {
    return std::string(static_cast<size_t>(width), ' ');
}

std::string Join(const std::vector<std::string>& fields) {
    std::string line;
    for (size_t k = 0; k < fields.size(); ++k) {
        if (k > 0) line += "|";
        line += fields[k];
    }
    return line;
}

void StartPage(TFormReport& page, TReportComment comments) {
    page.SetComment(comments);
    page.StampDateTime();
}

}  // namespace

std::vector<std::string> DifferentialResultLines(const TObjDifferential& o) {
    std::vector<std::string> lines;
    const double limit = o.MaxArmCurrent();
    const auto current = [&](double i) {
        return std::fabs(i) > limit ? std::string("    > Imax") : W(i, 10, 3);
    };
    const auto& points = o.ActivePoints();
    for (size_t k = 0; k < points.size(); ++k) {
        const TPointTestDiff& p = points[k];
        std::vector<std::string> fields = {W(static_cast<double>(k + 1), 3, 0), W(p.IBias, 10, 3),
                                           W(p.IDiff, 10, 3), current(p.I1), current(p.I2)};
        if (o.TestKind != dtHarmonic) {
            fields.push_back(p.TUst == -1 ? Blank(10) : W(p.TUst, 10, 3));
            fields.push_back(p.TimeTrip > 0 ? W(p.TimeTrip, 10, 3) : Blank(10));
        }
        fields.push_back(PointResultMark(p.Result));
        lines.push_back(Join(fields));
    }
    return lines;
}

void TObjDifferential::AddConfigReport(TReportComment comments, TReportPages& reports) const {
    auto page = std::make_unique<TFormReportConfigDiff>();
    StartPage(*page, comments);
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
    p.rlbNumberContact->Text = std::to_string(NumContact + 1);
    p.rlbfNom->Text = W(Config.FreqNom, 7, 2);
    p.rlbTolRI->Text = W(Tolerance.TolIDiffR, 8, 3);
    p.rlbTolAI->Text = W(Tolerance.TolIDiffA, 8, 3);
    p.rlbTolRT->Text = W(Tolerance.TolTDiffR, 8, 3);
    p.rlbTolAT->Text = W(Tolerance.TolTDiffA, 8, 3);
    p.rlbTolRIH->Text = W(Bias.TolIHarmR, 8, 3);
    p.rlbTolAIH->Text = W(Bias.TolIHarmA, 8, 3);
    p.rlbIdiffmin->Text = W(IdiffMin, 8, 3);
    p.rlbIdiffmax->Text = W(IdiffMax, 8, 3);
    p.rlbTdiffmin->Text = W(TdiffMin, 8, 3);
    p.rlbTdiffmax->Text = W(TdiffMax, 8, 3);
    GetBiasFormulaName(Bias.TypBias, p.rlbTypH->Text);
    p.rlbD->Text = Bias.TypBias == bfMax || Bias.TypBias == bfMin ? "" : W(Bias.Divisor, 5, 1);
    p.rlbAngleI2vI1->Text = W(AngleI2vsI1, 8, 2);
    reports.push_back(std::move(page));
}

void TObjDifferential::AddTestReport(TReportComment comments, TGraphPreview* preview,
                                     TReportPages& reports) const {
    auto page = std::make_unique<TFormReportTestDiff>();
    StartPage(*page, comments);
    TFormReportTestDiff& p = *page;
    p.rlbInom1->Text = W(Windings[0].IBase, 8, 3);
    p.rlbInom2->Text = W(Windings[1].IBase, 8, 3);

    auto picture = std::make_shared<TReportMetafile>();
    picture->Width = kDiffPictureWidthPx;
    picture->Height = kDiffPictureHeightPx;
    if (preview) {
        preview->TargetMetafile = picture.get();
        preview->Paint();
        preview->TargetMetafile = nullptr;
    }
    p.rimH->Picture = std::move(picture);

    const bool harmonic = TestKind == dtHarmonic;
    p.rlbIDiff->Text = "Iдиф, о.е";
    p.rlbIBias->Text = harmonic ? "Inf / Iдиф, %" : "Iт, о.е";
    p.rbandHH->Enabled = harmonic;
    p.rbandGH->Enabled = !harmonic;
    (harmonic ? p.rmResultHH : p.rmResultGH)->Lines = DifferentialResultLines(*this);
    p.rlbNameControl->Text = FitToWidth(Config.NameControl, 50);
    reports.push_back(std::move(page));
}
