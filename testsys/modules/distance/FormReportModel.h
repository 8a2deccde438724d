#pragma once
// The protocol page of the fault model (TFormReportModel): the calculation scheme, the source
// (ZS, EA, kS), the line (kL, RE/RL, XE/XL), the earth model, the line angle and the direction
// of the current transformers. A new sheet follows the page.

#include <memory>
#include <string>

#include "testsys/shell/report/ReportPage.h"

class TConfigGeneral;
class TParamDyst;

class TFormReportModel : public TFormReport {
public:
    TFormReportModel();

    TReportItem* rimSchema;  // the scheme picture
    /// One row: RS, XS, |ZS|, angle of ZS, EA, angle of EA, Re, Im, |kS|, angle of kS.
    TReportItem* rtabSystem;
    /// One row: Re, Im, |kL|, angle of kL, RE/RL, XE/XL.
    TReportItem* rtabLine;
    TReportItem* rlbTypModel;   // "Модель KL" or "Модель RE/RL"
    TReportItem* rlbAngleLine;  // the line angle with the degree sign
    TReportItem* rlbDirectTA;   // "В линию" or "К шинам"

    enum SystemColumn {
        colRS,
        colXS,
        colZS,
        colZSAngle,
        colEA,
        colEAAngle,
        colKSRe,
        colKSIm,
        colKS,
        colKSAngle
    };
    enum LineColumn { colKLRe, colKLIm, colKL, colKLAngle, colRERL, colXEXL };
};

/// The model's page with its values: module label `title`, the EA column in kV when `config`
/// works in primary values.
std::unique_ptr<TFormReportModel> MakeModelReport(const TParamDyst& model,
                                                  const TConfigGeneral& config,
                                                  const std::string& title, TReportComment comment);
