// The overcurrent test's protocol pages filled from the test object.

#include "testsys/modules/relays/OvercurrentReport.h"

#include <cmath>
#include <memory>
#include <numbers>

#include "graphlib/core/TextUtils.h"
#include "testsys/modules/relays/FormReportConfigOC.h"
#include "testsys/modules/relays/FormReportTestOC.h"
#include "testsys/modules/relays/RelayReportParts.h"

std::string OvercurrentResultMark(TPointResult result) {
    return PointResultMark(result);
}

// Every stage gets a line, and the number printed is its position in Stages counted from 1.
std::vector<std::string> OvercurrentStageLines(const TDataComplexHIT* hit) {
    std::vector<std::string> lines;
    if (!hit) return lines;
    for (size_t k = 0; k < hit->Stages.size(); ++k) {
        const TDataOneHIT& s = *hit->Stages[k];
        // A stage without a curve gets empty texts, which FitToWidth still sets to the column
        // width, so the set values stay in their columns.
        const std::string name = s.Curve ? s.Curve->Name : std::string();
        const std::string kind =
            s.Curve ? TDataComplexHIT::KindName(s.Curve->GetKind()) : std::string();
        lines.push_back(ReportJoin({ReportField(static_cast<double>(k + 1), 3, 0),
                                    FitToWidth(name, 20), FitToWidth(kind, 17),
                                    ReportField(s.ISet, 8, 3), ReportField(s.TSet, 10, 4)}));
    }
    return lines;
}

std::vector<std::string> OvercurrentResultLines(const TObjOvercurrent& o) {
    std::vector<std::string> lines;
    // Amperes that correspond to a relative current of 1. With a nominal current of 5 A and a
    // first stage set at 2, unit is 10, and a point at 25 A prints as 2.500.
    const double unit = o.ActiveHIT ? o.NominalCurrent() * o.ActiveHIT->GetFirstStageCurrent() : 0;
    for (size_t k = 0; k < o.Points.size(); ++k) {
        const TPointITRange& p = o.Points[k];
        // A zero unit gives NAN instead of a division by zero, and the isfinite test below turns
        // that into a blank column.
        const double relative = unit != 0 ? p.Current / unit : NAN;
        // Both times must be above 0: the nominal one is the divisor, and a measured one that is
        // not positive is no result. A nominal 1.00 s and a measured 1.05 s print 5.00; a faster
        // operation gives a negative figure.
        const bool deviation = p.TimeMeasured > 0 && p.TimeNom > 0;
        lines.push_back(ReportJoin({
            ReportField(static_cast<double>(k + 1), 3, 0),
            o.ActiveHIT && std::isfinite(relative) ? ReportField(relative, 7, 3) : ReportBlank(7),
            ReportField(p.Current, 8, 2),
            p.TimeNom >= 0 ? ReportField(p.TimeNom, 11, 4) : ReportBlank(11),
            MeasuredTimeShown(p) ? ReportField(p.TimeMeasured, 11, 4) : ReportBlank(11),
            deviation ? ReportField((p.TimeMeasured - p.TimeNom) / p.TimeNom * 100, 9, 2)
                      : ReportBlank(9),
            p.TimeMin >= 0 ? ReportField(p.TimeMin, 10, 4) : ReportBlank(10),
            p.TimeMax >= 0 ? ReportField(p.TimeMax, 10, 4) : ReportBlank(10),
            OvercurrentResultMark(p.Result),
        }));
    }
    return lines;
}

void TObjOvercurrent::AddConfigReport(TReportComment comments, TReportPages& reports) const {
    // The page is owned here while it is filled and passes to reports at the end, so pages appear
    // in the order in which these methods are called.
    auto page = std::make_unique<TFormReportConfigOC>();
    StartRelayPage(*page, comments);
    TFormReportConfigOC& p = *page;
    p.rlbStation->Text = FitToWidth(Config.NameStation, 59);
    p.rlbFider->Text = FitToWidth(Config.NameFider, 59);
    p.rlbDevice->Text = FitToWidth(Config.NameDevice, 59);
    // The default of the AC voltage range is taken as the phase voltage, and the line voltage is
    // derived from it by the factor √3: 57.735 V per phase prints as 100.00 V between phases.
    const double uPhase = Config.RangeAC.URange.Default;
    p.rlbFnom->Text = FormatFixed(Config.FreqNom, 2) + " Гц";
    p.rlbUnomL->Text = FormatFixed(uPhase * std::numbers::sqrt3, 2) + " В";
    p.rlbUnomF->Text = FormatFixed(uPhase, 2) + " В";
    p.rlbInom->Text = FormatFixed(NominalCurrent(), 2) + " А";
    // The absolute current tolerance is held in amperes, not in multiples of the nominal current,
    // so it is printed without conversion.
    p.rlbTolIA->Text = ReportField(Tolerance.CurrentAbs, 8, 2) + " A";
    p.rlbTolIR->Text = ReportField(Tolerance.CurrentPercent, 8, 2) + " %";
    p.rlbTolTA->Text = ReportField(Tolerance.TimeAbs, 8, 4) + " с";
    p.rlbTolTR->Text = ReportField(Tolerance.TimePercent, 8, 2) + " %";
    p.rlbPreI->Text = FormatFixed(PreFaultCurrent, 2) + " A";
    p.rlbPreAngleI->Text = FormatFixed(PreFaultAngle, 2) + " °";
    p.rlbPreTime->Text = ReportField(PreFaultTime, 8, 2) + " с";
    reports.push_back(std::move(page));
}

void TObjOvercurrent::AddTestReport(TReportComment comments, TGraphPreview* preview,
                                    TReportPages& reports) const {
    auto page = std::make_unique<TFormReportTestOC>();
    StartRelayPage(*page, comments);
    TFormReportTestOC& p = *page;
    // The name is written straight into the label's text through the argument.
    GetFaultTypeName(p.rlbTypKZ->Text);
    p.rlbUf->Text = FormatFixed(PhaseVoltage, 2) + " В";
    p.rlbAngleI->Text = FormatFixed(CurrentAngle, 2) + " °";
    // Without an active characteristic the stage list is empty, while the result lines below still
    // appear with their relative current blank.
    p.rmHIT->Lines = OvercurrentStageLines(ActiveHIT);

    p.rimHIT->Picture = PreviewPicture(preview, kOcPictureWidthPx, kOcPictureHeightPx);
    // Units picks the axis caption by the same rule as in SetupOvercurrentPreview, so it matches
    // the picture's X scale. The result lines do not depend on Units: they carry both the relative
    // current and the amperes.
    p.rplI->Text = Units == 1 ? "I, A" : "I, о.е";

    p.rmResult->Lines = OvercurrentResultLines(*this);
    p.rlbNameControl->Text = FitToWidth(Config.NameControl, 50);
    reports.push_back(std::move(page));
}
