/*
 * Builds the page in two stages. The constructor lays out the scheme picture, two one-row tables
 * and three labels, all without values. MakeModelReport then creates such a page, stamps it and
 * writes the model's numbers into it through the page's item pointers. The column enums of the
 * class tie both stages together, so a column that moves in one has to move in the other.
 */
#include "testsys/modules/distance/FormReportModel.h"

#include <vector>

#include "graphlib/core/NumericUtils.h"
#include "graphlib/core/TextUtils.h"
#include "testsys/modules/distance/ModelScheme.h"
#include "testsys/modules/distance/ParamDyst.h"
#include "testsys/shell/config/ConfigGeneral.h"

namespace {

constexpr double kMmPerPixel = 25.4 / 96;
// Value labels stand 7 pixels of the form to the right of their captions.
constexpr double kValueGap = 7 * kMmPerPixel;

// Columns are all 17 wide, so the ten of the system table take 170 from the left edge at 6.
TReportItem& OneRowTable(TReportBand& band, const char* name, double top,
                         const std::vector<const char*>& headers) {
    std::vector<TReportColumn> cols;
    for (const char* h : headers) cols.push_back({17, TReportAlign::Right, h});
    return band.AddTable(name, 6, top, std::move(cols), 1, 5, TFormReport::TableFont());
}

// The value hangs on the caption by name, so it follows the caption's right edge and its own left
// of 0 is only a placeholder.
TReportItem& ValueLabel(TReportBand& band, const char* name, const char* caption, double top) {
    TReportItem& cap = band.AddLabel(std::string(name) + "Caption", 1, top, caption,
                                     TFormReport::BaseFont(10, true));
    TReportItem& value = band.AddLabel(name, 0, top, "", TFormReport::BaseFont(10));
    value.AnchorRightOf = cap.Name;
    value.AnchorGap = kValueGap;
    return value;
}

std::string W83(double x) {
    return FormatFloatWidth(x, 8, 3);
}

// Re, Im, magnitude (8 wide, 3 decimals) and angle (3 decimals) of a complex factor.
void ComplexCells(TReportItem& table, size_t first, const TComplex& c) {
    // Needs four neighbouring columns in this order. A factor of 3 + 4i gives 3.000, 4.000, 5.000
    // and an angle of 53.130 degrees.
    table.Cell(0, first) = W83(c.Re);
    table.Cell(0, first + 1) = W83(c.Im);
    table.Cell(0, first + 2) = W83(CalcComplexMagnitude(c));
    table.Cell(0, first + 3) = FormatFixed(CalcComplexAngle(c), 3);
}

}  // namespace

TFormReportModel::TFormReportModel() {
    rlbNameRegim->Text = "\"Модель\"";
    RemoveBinaryInputBand();
    rbandDetail->NewPageAfter = true;

    TReportBand& d = *rbandDetail;
    const TReportFont head = BaseFont(10, true, true);
    d.AddLabel("rlbSchema", 1, 2, "Рассчетная схема:", head);
    rimSchema = &d.AddImage("rimSchema", 6, 8, kModelSchemeWidth * kMmPerPixel,
                            kModelSchemeHeight * kMmPerPixel);
    d.AddLabel("rlbSystem", 1, 84, "Система:", head);
    // Headers stand in SystemColumn order, because the cells are later filled by those indices.
    rtabSystem = &OneRowTable(d, "rtabSystem", 90,
                              {"RS, Ом", "XS, Ом", "ZS, Ом", "ZS, °", "EA, В", "EA, °", "Re(KS)",
                               "Im(KS)", "KS", "KS, °"});
    d.AddLabel("rlbLine", 1, 104, "Линия:", head);
    rtabLine =
        &OneRowTable(d, "rtabLine", 110, {"Re(KL)", "Im(KL)", "KL", "KL, °", "RE/RL", "XE/XL"});
    rlbTypModel = &ValueLabel(d, "rlbTypModel", "Тип модели:", 124);
    rlbAngleLine = &ValueLabel(d, "rlbAngleLine", "Угол линии:", 130);
    rlbDirectTA = &ValueLabel(d, "rlbDirectTA", "Направление трансформаторов тока:", 136);
}

std::unique_ptr<TFormReportModel> MakeModelReport(const TParamDyst& m, const TConfigGeneral& config,
                                                  const std::string& title,
                                                  TReportComment comment) {
    auto page = std::make_unique<TFormReportModel>();
    TFormReportModel& p = *page;
    p.rlbNameModul->Text = title;
    // Only the unit in the header changes. The EA value is printed as the model holds it, so it
    // must already be in that unit.
    p.rtabSystem->Columns[TFormReportModel::colEA].Header = config.Primary ? "EA, кВ" : "EA, В";
    p.SetComment(comment);
    p.StampDateTime();

    auto picture = std::make_shared<TReportMetafile>();
    {
        // The inner block ends the canvas's life before the picture goes to the page, so all
        // drawing is over by then.
        TMetafileCanvas canvas(*picture, kModelSchemeWidth, kModelSchemeHeight);
        DrawModelScheme(canvas);
    }
    p.rimSchema->Picture = picture;

    TReportItem& s = *p.rtabSystem;
    s.Cell(0, TFormReportModel::colRS) = W83(m.ZS.Re);
    s.Cell(0, TFormReportModel::colXS) = W83(m.ZS.Im);
    s.Cell(0, TFormReportModel::colZS) = W83(CalcComplexMagnitude(m.ZS));
    s.Cell(0, TFormReportModel::colZSAngle) = FormatFixed(CalcComplexAngle(m.ZS), 3);
    s.Cell(0, TFormReportModel::colEA) = FormatFixed(m.EA, 2);
    s.Cell(0, TFormReportModel::colEAAngle) = FormatFixed(m.EAAngle, 2);
    // Starts at column 6 and fills 6 to 9, the last four of the table.
    ComplexCells(s, TFormReportModel::colKSRe, m.KS);

    TReportItem& l = *p.rtabLine;
    // Fills columns 0 to 3 and leaves 4 and 5 for the two earth ratios below.
    ComplexCells(l, TFormReportModel::colKLRe, m.KL);
    l.Cell(0, TFormReportModel::colRERL) = W83(m.RERL);
    l.Cell(0, TFormReportModel::colXEXL) = W83(m.XEXL);

    // Any earth model other than kEarthModelRERL is labelled as KL; the transformer direction
    // below falls back to the line in the same way.
    p.rlbTypModel->Text = m.EarthModel == kEarthModelRERL ? "Модель RE/RL" : "Модель KL";
    p.rlbAngleLine->Text = FormatFixed(m.LineAngle, 2) + "°";
    p.rlbDirectTA->Text = m.CTDirection == kCTToBusbars ? "К шинам" : "В линию";
    return page;
}
