/*
 * Lays out one protocol sheet from a calibration record in two stages. The constructor fixes the
 * geometry and captions and keeps pointers to the labels and tables whose values vary.
 * AddCalibrationReport then creates such a page, formats the record into those items and moves the
 * page into the list. The four channel tables share one row order, so a row index means the same
 * channel in each of them.
 */
#include "testsys/shell/report/CalibrationReport.h"

namespace {

// Row order of the side tables. The value arrays in AddCalibrationReport must list the channels in
// this same order, voltages first, because cells are matched by index alone.
const char* const kChannels[6] = {"Ua", "Ub", "Uc", "Ia", "Ib", "Ic"};

TReportItem& SideTable(TReportBand& band, const char* name, double left, double top,
                       int valueColumns) {
    // Column 0 holds the channel name and the values start at column 1. With two value columns the
    // table is 10 + 26 + 26 = 62 mm wide.
    std::vector<TReportColumn> cols{{10, TReportAlign::Left, ""}};
    for (int i = 0; i < valueColumns; ++i) cols.push_back({26, TReportAlign::Right, ""});
    TReportItem& t =
        band.AddTable(name, left, top, std::move(cols), 6, 5, TFormReport::TableFont(10));
    // With no header row the six 5 mm rows of the AC table run from 8 to 38 mm, just clear of the
    // frequency label at 39.
    t.ShowHeader = false;
    for (size_t i = 0; i < 6; ++i) t.Cell(i, 0) = kChannels[i];
    return t;
}

std::string Fixed(double x, int digits, const char* unit = "") {
    return FormatFixed(x, digits) + unit;
}

}  // namespace

TFormReportCalibr::TFormReportCalibr() {
    rlbNameRegim->Text = "\"Калибровка\"";
    rlbNameModul->Visible = false;
    RemoveBinaryInputBand();
    // The break is carried out only when a later band is placed, so a calibration page that ends
    // the protocol leaves no blank sheet behind it.
    rbandDetail->NewPageAfter = true;

    TReportBand& d = *rbandDetail;
    const TReportFont head = BaseFont(10, true, true);
    d.AddLabel("rlbIVar", 1, 2, "Переменный ток:", head);
    rtabACSignal = &SideTable(d, "rtabACSignal", 6, 8, 2);
    d.AddLabel("rlbLF", 7, 39, "f", TableFont(10));
    rlbF = &d.AddLabel("rlbF", 17, 39, "", TableFont(10));
    d.AddLabel("rlbKIVar", 95, 2, "Коэффициенты калибровки:", head);
    rtabACCoefficients = &SideTable(d, "rtabACCoefficients", 100, 8, 2);
    d.AddLabel("rlbLKF", 101, 39, "Kf", TableFont(10));
    rlbKF = &d.AddLabel("rlbKF", 111, 39, "", TableFont(10));

    d.AddLabel("rlbIConst", 1, 48, "Постоянный ток:", head);
    rtabDCSignal = &SideTable(d, "rtabDCSignal", 6, 54, 1);
    d.AddLabel("rlbKIConst", 95, 48, "Коэффициенты калибровки:", head);
    rtabDCCoefficients = &SideTable(d, "rtabDCCoefficients", 100, 54, 1);

    d.AddLabel("rlbBinarOut", 1, 89, "Бинарные выходы:", head);
    rtabOutputs = &d.AddTable("rtabOutputs", 6, 95,
                              {{10, TReportAlign::Center, "№"},
                               {50, TReportAlign::Right, "Время срабатывания, мс"},
                               {50, TReportAlign::Right, "Время возврата, мс"}},
                              8, 4.5, TableFont(10));
    for (size_t i = 0; i < 8; ++i) rtabOutputs->Cell(i, 0) = std::to_string(i + 1);

    d.AddLabel("rlbControler", 1, 142, "Проверяющий:", BaseFont(10, true));
    rlbNameCalibr = &d.AddLabel("rlbNameCalibr", 35, 142, "", TableFont(10));
}

void AddCalibrationReport(TReportComment comment, TReportPages& reports, const TCalibration& c) {
    auto page = std::make_unique<TFormReportCalibr>();
    TFormReportCalibr& p = *page;
    p.SetComment(comment);
    p.StampDateTime();

    p.rlbF->Text = Fixed(c.F, 2, " Гц");
    const double mags[6] = {c.MUa, c.MUb, c.MUc, c.MIa, c.MIb, c.MIc};
    const double angles[6] = {c.FiUa, c.FiUb, c.FiUc, c.FiIa, c.FiIb, c.FiIc};
    const double k[6] = {c.KUa, c.KUb, c.KUc, c.KIa, c.KIb, c.KIc};
    const double kFi[6] = {c.KFiUa, c.KFiUb, c.KFiUc, c.KFiIa, c.KFiIb, c.KFiIc};
    const double dc[6] = {c.DUa, c.DUb, c.DUc, c.DIa, c.DIb, c.DIc};
    const double kd[6] = {c.KDUa, c.KDUb, c.KDUc, c.KDIa, c.KDIb, c.KDIc};
    for (size_t i = 0; i < 6; ++i) {
        // Rows 0 to 2 are voltages and rows 3 to 5 currents; the AC magnitude and the DC value of
        // a row share the unit.
        const char* unit = i < 3 ? " В" : " А";
        p.rtabACSignal->Cell(i, 1) = Fixed(mags[i], 2, unit);
        p.rtabACSignal->Cell(i, 2) = Fixed(angles[i], 2, " °");
        p.rtabACCoefficients->Cell(i, 1) = Fixed(k[i], 5);
        p.rtabACCoefficients->Cell(i, 2) = Fixed(kFi[i], 5);
        p.rtabDCSignal->Cell(i, 1) = Fixed(dc[i], 2, unit);
        p.rtabDCCoefficients->Cell(i, 1) = Fixed(kd[i], 5);
    }
    p.rlbKF->Text = Fixed(c.KF, 5);
    for (size_t i = 0; i < 8; ++i) {
        p.rtabOutputs->Cell(i, 1) = Fixed(c.TimeTripOut[i], 2);
        p.rtabOutputs->Cell(i, 2) = Fixed(c.TimeReturnOut[i], 2);
    }
    p.rlbNameCalibr->Text = FitToWidth(c.CalibratorName, 50);
    // The list takes ownership here, so the page has to be filled before this line.
    reports.push_back(std::move(page));
}
