// The overcurrent test's protocol pages filled from the test object.

#include "testsys/modules/relays/OvercurrentReport.h"

#include <cmath>
#include <memory>
#include <numbers>

#include "graphlib/core/TextUtils.h"
#include "testsys/modules/relays/FormReportConfigOC.h"
#include "testsys/modules/relays/FormReportTestOC.h"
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

/// The common start of a page: the comment and the date.
void StartPage(TFormReport& page, TReportComment comments) {
    page.SetComment(comments);
    page.StampDateTime();
}

}  // namespace

std::string OvercurrentResultMark(TPointResult result) {
    return PointResultMark(result);
}

std::vector<std::string> OvercurrentStageLines(const TDataComplexHIT* hit) {
    std::vector<std::string> lines;
    if (!hit) return lines;
    for (size_t k = 0; k < hit->Stages.size(); ++k) {
        const TDataOneHIT& s = *hit->Stages[k];
        const std::string name = s.Curve ? s.Curve->Name : std::string();
        const std::string kind =
            s.Curve ? TDataComplexHIT::KindName(s.Curve->GetKind()) : std::string();
        lines.push_back(Join({W(static_cast<double>(k + 1), 3, 0), FitToWidth(name, 20),
                              FitToWidth(kind, 17), W(s.ISet, 8, 3), W(s.TSet, 10, 4)}));
    }
    return lines;
}

std::vector<std::string> OvercurrentResultLines(const TObjOvercurrent& o) {
    std::vector<std::string> lines;
    const double unit = o.ActiveHIT ? o.NominalCurrent() * o.ActiveHIT->GetFirstStageCurrent() : 0;
    for (size_t k = 0; k < o.Points.size(); ++k) {
        const TPointITRange& p = o.Points[k];
        const double relative = unit != 0 ? p.Current / unit : NAN;
        const bool deviation = p.TimeMeasured > 0 && p.TimeNom > 0;
        lines.push_back(Join({
            W(static_cast<double>(k + 1), 3, 0),
            o.ActiveHIT && std::isfinite(relative) ? W(relative, 7, 3) : Blank(7),
            W(p.Current, 8, 2),
            p.TimeNom >= 0 ? W(p.TimeNom, 11, 4) : Blank(11),
            MeasuredTimeShown(p) ? W(p.TimeMeasured, 11, 4) : Blank(11),
            deviation ? W((p.TimeMeasured - p.TimeNom) / p.TimeNom * 100, 9, 2) : Blank(9),
            p.TimeMin >= 0 ? W(p.TimeMin, 10, 4) : Blank(10),
            p.TimeMax >= 0 ? W(p.TimeMax, 10, 4) : Blank(10),
            OvercurrentResultMark(p.Result),
        }));
    }
    return lines;
}

void TObjOvercurrent::AddConfigReport(TReportComment comments, TReportPages& reports) const {
    auto page = std::make_unique<TFormReportConfigOC>();
    StartPage(*page, comments);
    TFormReportConfigOC& p = *page;
    p.rlbStation->Text = FitToWidth(Config.NameStation, 59);
    p.rlbFider->Text = FitToWidth(Config.NameFider, 59);
    p.rlbDevice->Text = FitToWidth(Config.NameDevice, 59);
    const double uPhase = Config.RangeAC.URange.Default;
    p.rlbFnom->Text = FormatFixed(Config.FreqNom, 2) + " Гц";
    p.rlbUnomL->Text = FormatFixed(uPhase * std::numbers::sqrt3, 2) + " В";
    p.rlbUnomF->Text = FormatFixed(uPhase, 2) + " В";
    p.rlbInom->Text = FormatFixed(NominalCurrent(), 2) + " А";
    p.rlbTolIA->Text = W(Tolerance.CurrentAbs, 8, 2) + " A";
    p.rlbTolIR->Text = W(Tolerance.CurrentPercent, 8, 2) + " %";
    p.rlbTolTA->Text = W(Tolerance.TimeAbs, 8, 4) + " с";
    p.rlbTolTR->Text = W(Tolerance.TimePercent, 8, 2) + " %";
    p.rlbPreI->Text = FormatFixed(PreFaultCurrent, 2) + " A";
    p.rlbPreAngleI->Text = FormatFixed(PreFaultAngle, 2) + " °";
    p.rlbPreTime->Text = W(PreFaultTime, 8, 2) + " с";
    reports.push_back(std::move(page));
}

void TObjOvercurrent::AddTestReport(TReportComment comments, TGraphPreview* preview,
                                    TReportPages& reports) const {
    auto page = std::make_unique<TFormReportTestOC>();
    StartPage(*page, comments);
    TFormReportTestOC& p = *page;
    GetFaultTypeName(p.rlbTypKZ->Text);
    p.rlbUf->Text = FormatFixed(PhaseVoltage, 2) + " В";
    p.rlbAngleI->Text = FormatFixed(CurrentAngle, 2) + " °";
    p.rmHIT->Lines = OvercurrentStageLines(ActiveHIT);

    auto picture = std::make_shared<TReportMetafile>();
    picture->Width = kOcPictureWidthPx;
    picture->Height = kOcPictureHeightPx;
    if (preview) {
        preview->TargetMetafile = picture.get();
        preview->Paint();
        preview->TargetMetafile = nullptr;
    }
    p.rimHIT->Picture = std::move(picture);
    p.rplI->Text = Units == 1 ? "I, A" : "I, о.е";

    p.rmResult->Lines = OvercurrentResultLines(*this);
    p.rlbNameControl->Text = FitToWidth(Config.NameControl, 50);
    reports.push_back(std::move(page));
}
